/*
 * Drives the preferences dialog TFPreference with mouse and key input and checks the TAppliCfg it
 * was given. Run builds the dialog on a settings object, registers an action that runs while the
 * dialog is modal, and returns what Execute returned. Ok writes the controls into the settings,
 * while Cancel and the close box leave them as they were. The tests start from Unusual, so a value
 * the dialog fails to show or store stands out against the defaults.
 */
#include "lang/RSLng.h"
#include "prefs/RSAppliCfg.h"
#include "prefs/RSPref.h"
#include "tests/TestPrint.h"
#include "tests/WidgetTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

// Lets a data column name which bool field of the settings a row toggles.
Q_DECLARE_METATYPE(bool TAppliCfg::*)

namespace
{

using Action = std::function<void(TFPreference *)>;

// Opens the dialog on Settings, lets Act work on it, and returns what Execute returned.
bool Run(TAppliCfg &settings, const Action &act)
{
    TFPreference dialog(settings, nullptr);
    // The action has to be registered before Execute, which returns only after the action has
    // closed the dialog.
    WhenModal<TFPreference>(act);
    return dialog.Execute();
}

// A click on a check box's square, as the user aims at it.
void Click(QCheckBox *box)
{
    // The click lands 6 pixels from the left edge at mid-height, on the indicator rather than the
    // text; for a 20-pixel-high box that is the point (6, 10).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void Ok(TFPreference *d)
{
    // A plain click at the button's centre, as on any push button.
    QTest::mouseClick(d->BtnOk, Qt::LeftButton);
}

// Settings that differ from the defaults in every field.
TAppliCfg Unusual()
{
    TAppliCfg c;
    c.SaveLanguage = false;
    c.SaveWindow = true;
    c.LogStatus = true;
    c.LogCode = true;
    c.InfoSignals = true;
    c.ThumbWidth = 320;
    c.ThumbHeight = 240;
    return c;
}

} // namespace

class TestRSPref : public QObject
{
    Q_OBJECT

private slots:
    void captionsFromTheLanguage();
    void showValues_data();
    void showValues();
    void logItemsFollowTheLogBox();
    void okStoresEachBox_data();
    void okStoresEachBox();
    void sizeFields_data();
    void sizeFields();
    void closedOtherwiseChangesNothing_data();
    void closedOtherwiseChangesNothing();
};

void TestRSPref::captionsFromTheLanguage()
{
    // The language files' texts in English, the program's own in Italian: each caption shows
    // where it comes from.
    LoadCatalogue(u"English"_qs);
    InstallTranslations(u"Italiano"_qs);
    TAppliCfg settings;
    TFPreference d(settings, nullptr);
    // The four tabs are saving, log, info and thumbnails, in the order their captions are checked
    // below.
    QCOMPARE(d.PctrlPref->count(), 4);
    // Each caption is paired with its catalogue number and checked against the English catalogue.
    CompareCaptions({{d.windowTitle(), 1141},         {d.PctrlPref->tabText(0), 1142},
                     {d.GbxSave->title(), 1143},      {d.ChbLanguage->text(), 1144},
                     {d.ChbMachine->text(), 1145},    {d.ChbMainWindow->text(), 1146},
                     {d.ChbLvFileList->text(), 1147}, {d.PctrlPref->tabText(1), 1151},
                     {d.GbxLog->title(), 1152},       {d.ChbLogfile->text(), 1153},
                     {d.ChbLogStatus->text(), 1154},  {d.ChbLogTiming->text(), 1155},
                     {d.ChbLogCode->text(), 1156},    {d.ChbLogData->text(), 1157},
                     {d.PctrlPref->tabText(2), 1158}, {d.GbxInfo->title(), 1159},
                     {d.ChbSignals->text(), 1160},    {d.PctrlPref->tabText(3), 1161},
                     {d.GbxThumb->title(), 1162},     {d.CbxDisplayThumb->text(), 1163},
                     {d.LblThumbWidth->text(), 1164}, {d.LblThumbHeight->text(), 1165}},
                    u"English"_qs);
    // No catalogue text captions the buttons: they follow the program's own translation. Neither
    // is the default.
    QCOMPARE(d.BtnOk->text(), u"&Ok"_qs);
    // Italian text from the installed Qt translation.
    QCOMPARE(d.BtnCancel->text(), u"&Annulla"_qs);
    // With no default button, Enter in a field closes nothing; sizeFields checks this.
    QVERIFY(!d.BtnOk->isDefault() && !d.BtnOk->autoDefault());
    QVERIFY(!d.BtnCancel->isDefault() && !d.BtnCancel->autoDefault());
    // Minimum size of the dialog.
    QVERIFY(d.width() >= 271 && d.height() >= 252);
}

void TestRSPref::showValues_data()
{
    QTest::addColumn<bool>("logFile");
    QTest::addColumn<bool>("thumbnails");
    QTest::newRow("log off, thumbnails off") << false << false;
    QTest::newRow("log on, thumbnails on") << true << true;
    QTest::newRow("log on, thumbnails off") << true << false;
}

void TestRSPref::showValues()
{
    QFETCH(bool, logFile);
    QFETCH(bool, thumbnails);
    TAppliCfg settings = Unusual();
    settings.LogFile = logFile;
    settings.Thumbnails = thumbnails;
    TFPreference d(settings, nullptr);
    // Before the values are shown the thumbnail fields are disabled.
    QVERIFY(!d.EdtThumbWidth->isEnabled() && !d.LblThumbWidth->isEnabled());
    // The thumbnail tab is chosen first, so the check below shows that ShowValues returns to the
    // first tab.
    d.PctrlPref->setCurrentWidget(d.TshThumb);
    d.ShowValues();

    QCOMPARE(d.PctrlPref->currentWidget(), d.TshSave);
    // Unchecked because Unusual turns SaveLanguage off; Machine and file list keep their default
    // of on.
    QCOMPARE(d.ChbLanguage->isChecked(), false);
    QCOMPARE(d.ChbMachine->isChecked(), true);
    QCOMPARE(d.ChbMainWindow->isChecked(), true);
    QCOMPARE(d.ChbLvFileList->isChecked(), true);
    QCOMPARE(d.ChbLogfile->isChecked(), logFile);
    QCOMPARE(d.ChbLogStatus->isChecked(), true);
    QCOMPARE(d.ChbLogTiming->isChecked(), false);
    QCOMPARE(d.ChbLogCode->isChecked(), true);
    QCOMPARE(d.ChbLogData->isChecked(), false);
    QCOMPARE(d.ChbSignals->isChecked(), true);
    QCOMPARE(d.CbxDisplayThumb->isChecked(), thumbnails);
    QCOMPARE(d.EdtThumbWidth->text(), u"320"_qs);
    QCOMPARE(d.EdtThumbHeight->text(), u"240"_qs);
    // The four log items are enabled only when the log file is on.
    for (QCheckBox *box : {d.ChbLogStatus, d.ChbLogTiming, d.ChbLogCode, d.ChbLogData})
        QCOMPARE(box->isEnabled(), logFile);
    // The thumbnail labels and fields are enabled only when thumbnails are shown.
    for (QWidget *control : std::initializer_list<QWidget *>{d.LblThumbWidth, d.LblThumbHeight,
                                                             d.EdtThumbWidth, d.EdtThumbHeight})
        QCOMPARE(control->isEnabled(), thumbnails);
}

void TestRSPref::logItemsFollowTheLogBox()
{
    TAppliCfg settings = Unusual();
    const bool ok = Run(settings, [](TFPreference *d) {
        d->PctrlPref->setCurrentWidget(d->TshLog);
        // Unusual leaves LogFile off, so the log items start disabled.
        QVERIFY(!d->ChbLogStatus->isEnabled());
        Click(d->ChbLogfile);
        QVERIFY(d->ChbLogfile->isChecked());
        for (QCheckBox *box : {d->ChbLogStatus, d->ChbLogTiming, d->ChbLogCode, d->ChbLogData})
            QVERIFY(box->isEnabled());
        Click(d->ChbLogTiming);
        // The second click turns the log off again.
        Click(d->ChbLogfile);
        // Switched off again: the items are disabled and keep their checks.
        QVERIFY(!d->ChbLogTiming->isEnabled());
        QVERIFY(d->ChbLogTiming->isChecked());
        d->PctrlPref->setCurrentWidget(d->TshThumb);
        QVERIFY(!d->EdtThumbWidth->isEnabled());
        Click(d->CbxDisplayThumb);
        for (QWidget *control : std::initializer_list<QWidget *>{
                 d->LblThumbWidth, d->LblThumbHeight, d->EdtThumbWidth, d->EdtThumbHeight})
            QVERIFY(control->isEnabled());
        Ok(d);
    });
    QVERIFY(ok);
    TAppliCfg expected = Unusual();
    // LogTiming is stored even though its box was disabled when OK was pressed.
    expected.LogTiming = true;
    expected.Thumbnails = true;
    QCOMPARE(settings, expected);
}

void TestRSPref::okStoresEachBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool TAppliCfg::*>("field");
    QTest::newRow("language") << u"ChbLanguage"_qs << &TAppliCfg::SaveLanguage;
    QTest::newRow("machine") << u"ChbMachine"_qs << &TAppliCfg::SaveMachine;
    QTest::newRow("window") << u"ChbMainWindow"_qs << &TAppliCfg::SaveWindow;
    QTest::newRow("file list") << u"ChbLvFileList"_qs << &TAppliCfg::SaveFileListDisplay;
    QTest::newRow("log") << u"ChbLogfile"_qs << &TAppliCfg::LogFile;
    QTest::newRow("status") << u"ChbLogStatus"_qs << &TAppliCfg::LogStatus;
    QTest::newRow("timing") << u"ChbLogTiming"_qs << &TAppliCfg::LogTiming;
    QTest::newRow("codes") << u"ChbLogCode"_qs << &TAppliCfg::LogCode;
    QTest::newRow("data") << u"ChbLogData"_qs << &TAppliCfg::LogData;
    QTest::newRow("signals") << u"ChbSignals"_qs << &TAppliCfg::InfoSignals;
    QTest::newRow("thumbnails") << u"CbxDisplayThumb"_qs << &TAppliCfg::Thumbnails;
}

void TestRSPref::okStoresEachBox()
{
    QFETCH(QString, box);
    QFETCH(bool TAppliCfg::*, field);
    TAppliCfg settings = Unusual();
    // With the log file on, the log items start enabled, as a user would see them before clicking.
    settings.LogFile = true;
    QVERIFY(Run(settings, [box](TFPreference *d) {
        // Looks the box up by object name, so every row's name must match a control; the QVERIFY
        // catches a renamed one.
        auto *check = d->findChild<QCheckBox *>(box);
        QVERIFY(check);
        check->toggle();
        Ok(d);
    }));
    TAppliCfg expected = Unusual();
    expected.LogFile = true;
    // Only the field named by the row flips; in the log row that makes LogFile false.
    expected.*field = !(expected.*field);
    QCOMPARE(settings, expected);
}

void TestRSPref::sizeFields_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The defaults here are 300 by 200: a cleared field, or text that is no number or too large
    // for an int, leaves those values stored.
    QTest::newRow("digits") << u"150"_qs << QString() << u"150"_qs << 150 << 150;
    // Typed letters and signs are dropped, so only the digits appear.
    QTest::newRow("letters do not appear") << u"1a5 x0!"_qs << QString() << u"150"_qs << 150 << 150;
    QTest::newRow("cleared") << QString() << QString() << QString() << 300 << 200;
    QTest::newRow("zero") << u"0"_qs << QString() << u"0"_qs << 0 << 0;
    // Pasted text bypasses the typing filter and is shown, but it is not stored.
    QTest::newRow("pasted text") << QString() << u"abc"_qs << u"abc"_qs << 300 << 200;
    QTest::newRow("pasted, too large")
        << QString() << u"99999999999"_qs << u"99999999999"_qs << 300 << 200;
    // The \b in the data stands for a Backspace key press.
    QTest::newRow("backspace") << u"12\b5"_qs << QString() << u"15"_qs << 15 << 15;
}

void TestRSPref::sizeFields()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, width);
    QFETCH(int, height);
    TAppliCfg settings;
    settings.Thumbnails = true;
    QVERIFY(Run(settings, [&](TFPreference *d) {
        d->PctrlPref->setCurrentWidget(d->TshThumb);
        for (QLineEdit *field : {d->EdtThumbWidth, d->EdtThumbHeight}) {
            field->setFocus();
            // Selecting all and pressing Backspace clears the default value before typing.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            for (const QChar c : typed) {
                if (c == u'\b')
                    QTest::keyClick(field, Qt::Key_Backspace);
                else
                    QTest::keyClicks(field, QString(c));
            }
            if (!pasted.isEmpty()) {
                QApplication::clipboard()->setText(pasted);
                field->paste();
            }
            QCOMPARE(field->text(), shown);
        }
        // Enter presses no button.
        QTest::keyClick(d->EdtThumbHeight, Qt::Key_Return);
        QVERIFY(d->isVisible());
        Ok(d);
    }));
    TAppliCfg expected;
    expected.Thumbnails = true;
    expected.ThumbWidth = width;
    expected.ThumbHeight = height;
    QCOMPARE(settings, expected);
}

void TestRSPref::closedOtherwiseChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << u"cancel"_qs;
    QTest::newRow("close box") << u"close"_qs;
}

void TestRSPref::closedOtherwiseChangesNothing()
{
    QFETCH(QString, how);
    TAppliCfg settings = Unusual();
    const bool ok = Run(settings, [how](TFPreference *d) {
        // Every check box is toggled and both fields are edited, so any value leaking into the
        // settings would show.
        for (QCheckBox *box : d->findChildren<QCheckBox *>())
            box->toggle();
        d->EdtThumbWidth->setText(u"17"_qs);
        d->EdtThumbHeight->setText(QString());
        if (how == u"cancel")
            QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
        else
            d->close();
    });
    // Cancel and the close box both make Execute return false and leave the settings exactly as
    // Unusual made them.
    QVERIFY(!ok);
    QCOMPARE(settings, Unusual());
}

QTEST_MAIN(TestRSPref)
#include "tst_rspref.moc"
