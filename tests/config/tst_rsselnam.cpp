/*
 * Drives the configuration-name dialog TFSelectName through its modal Execute and checks two
 * things: its captions against catalogue numbers, and the names it accepts or refuses. Each
 * execute row lists what is typed before each OK press. WhenModal hands the lambda the dialog once
 * it is shown modal, and the lambda types and clicks; Execute returns only after OK with a valid
 * name, or after Cancel. AnswerMessage is set up before a press that must be refused, so the
 * message box is answered and its text recorded for comparison. The existing names are Default and
 * Fresa in both driven tests.
 */
#include "config/RSSelnam.h"
#include "tests/WidgetTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRSSelnam : public QObject
{
    Q_OBJECT

private slots:
    // Loads the Italian texts, so the caption numbers below and the quoted refusal messages
    // resolve to the Italian catalogue.
    void initTestCase() { LoadItalianTexts(); }

    void captions()
    {
        TFSelectName picker;
        // Each pair ties a widget's text to the catalogue entry it must show. This includes the
        // name field, which starts out holding entry 1107 before Execute runs.
        CompareCaptions({{picker.windowTitle(), 1101},
                         {picker.LblCfgNameTitle->text(), 1102},
                         {picker.EdtCfgName->text(), 1107},
                         {picker.BtnOK->text(), 1103},
                         {picker.BtnOK->toolTip(), 1104},
                         {picker.BtnCancel->text(), 1105},
                         {picker.BtnCancel->toolTip(), 1106}});
        // No title-bar buttons.
        QVERIFY(!(picker.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(picker.windowFlags() & Qt::WindowSystemMenuHint));
    }

    // The user types a name (or keeps the proposal) and presses OK; each refused name shows its
    // message, and the dialog stays until a valid name or Cancel.
    void execute_data()
    {
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QStringList>("typed");    // one name per OK; "<keep>" keeps the text
        QTest::addColumn<QStringList>("messages"); // shown for the refused ones
        QTest::addColumn<bool>("cancelAtEnd");
        QTest::addColumn<QString>("result");
        const QStringList none;
        // An empty proposal leaves the default name in the field, so keeping it returns NuovoNome.
        QTest::newRow("the default proposal")
            << QString() << QStringList{u"<keep>"_s} << none << false << u"NuovoNome"_s;
        QTest::newRow("a proposal")
            << u"Tornio"_s << QStringList{u"<keep>"_s} << none << false << u"Tornio"_s;
        // The name comes back as the store will read it: without the blanks at its ends.
        QTest::newRow("commas and # pass, end blanks go")
            << QString() << QStringList{u" a, b # c "_s} << none << false << u"a, b # c"_s;
        // Blanks only trim to nothing and are refused with catalogue text 1213, the same message
        // an empty field gets below.
        QTest::newRow("blanks only, then a name")
            << QString() << QStringList{u"   "_s, u"Fresa 2"_s} << QStringList{CatalogueText(1213)}
            << false << u"Fresa 2"_s;
        // The name is trimmed before it is compared, so "Default " clashes with Default, and the
        // message quotes the trimmed name.
        QTest::newRow("a name in use but for a trailing blank")
            << QString() << QStringList{u"Default "_s, u"Default 2"_s}
            << QStringList{u"\"Default\" è un nome già utilizzato!"_s} << false << u"Default 2"_s;
        // A proposal is checked like a typed name: kept as it is, its control character is
        // refused, and a new name has to be typed.
        QTest::newRow("an imported name with an escape sequence")
            << u"Fresa\x1b[1m"_s << QStringList{u"<keep>"_s, u"Fresa 3"_s}
            << QStringList{u"A configuration name cannot hold control characters (such as a "
                           "tab or a line break)."_s}
            << false << u"Fresa 3"_s;
        QTest::newRow("empty, then a name")
            << QString() << QStringList{QString(), u"Fresa 2"_s} << QStringList{CatalogueText(1213)}
            << false << u"Fresa 2"_s;
        // Names are compared without regard to case; the message quotes what was typed.
        QTest::newRow("a name in use in another case")
            << QString() << QStringList{u"default"_s, u"Default 2"_s}
            << QStringList{u"\"default\" è un nome già utilizzato!"_s} << false << u"Default 2"_s;
        QTest::newRow("an imported name in use")
            << u"Fresa"_s << QStringList{u"<keep>"_s, u"Fresa bis"_s}
            << QStringList{u"\"Fresa\" è un nome già utilizzato!"_s} << false << u"Fresa bis"_s;
        // After a refusal the dialog stays open, and Cancel gives an empty result.
        QTest::newRow("cancel after a refused name")
            << QString() << QStringList{u"DEFAULT"_s}
            << QStringList{u"\"DEFAULT\" è un nome già utilizzato!"_s} << true << QString();
        // No OK press at all: Cancel straight away.
        QTest::newRow("cancel at once") << QString() << none << none << true << QString();
    }
    void execute()
    {
        QFETCH(QString, proposal);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        QFETCH(bool, cancelAtEnd);
        QFETCH(QString, result);
        const QStringList names{u"Default"_s, u"Fresa"_s};

        TFSelectName picker;
        QStringList shown;
        bool stayed = true;
        bool done = false;
        // The lambda acts on this dialog only and returns false for any other modal window.
        WhenModal([&](QWidget *modal) {
            if (modal != &picker)
                return false;
            for (const QString &name : typed) {
                if (name != u"<keep>"_s) {
                    picker.EdtCfgName->clear();
                    QTest::keyClicks(picker.EdtCfgName, name);
                }
                // The refused names come first in each row. For the first messages.size() presses
                // a message is expected, answered with its OK button and recorded; any later press
                // must close the dialog.
                if (shown.size() < messages.size()) {
                    QString text;
                    AnswerMessage("BtnOk", &text);
                    QTest::mouseClick(picker.BtnOK, Qt::LeftButton);
                    shown << text;
                    // The focus is back in the name, and the dialog is still open.
                    stayed &= picker.isVisible() && picker.focusWidget() == picker.EdtCfgName;
                } else {
                    QTest::mouseClick(picker.BtnOK, Qt::LeftButton);
                }
            }
            // Cancel comes after all typed names, which fits only rows whose names were all
            // refused.
            if (cancelAtEnd)
                QTest::mouseClick(picker.BtnCancel, Qt::LeftButton);
            done = true;
            return true;
        });
        // Execute blocks while the dialog is modal, so all the lambda did is checked after it
        // returns; done proves the lambda ran at all.
        QCOMPARE(picker.Execute(names, proposal), result);
        QVERIFY(done);
        QCOMPARE(shown, messages);
        QVERIFY(stayed);
        // Accepted follows the outcome in these rows: true after an accepted name, false after
        // Cancel.
        QCOMPARE(picker.Accepted, !result.isEmpty());
    }

    // The first Enter in the name is OK, with OK's checks; Escape cancels.
    void enterAcceptsEscapeCancels_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message"); // of a refused name, then Escape
        QTest::addColumn<QString>("result");
        QTest::newRow("Enter") << u"Fresa 2"_s << int(Qt::Key_Return) << QString() << u"Fresa 2"_s;
        QTest::newRow("keypad Enter")
            << u"Fresa 2"_s << int(Qt::Key_Enter) << QString() << u"Fresa 2"_s;
        QTest::newRow("Enter on a name in use")
            << u"fresa"_s << int(Qt::Key_Return) << u"\"fresa\" è un nome già utilizzato!"_s
            << QString();
        QTest::newRow("Escape") << u"Fresa 2"_s << int(Qt::Key_Escape) << QString() << QString();
    }
    void enterAcceptsEscapeCancels()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, message);
        QFETCH(QString, result);
        TFSelectName picker;
        QString shown;
        WhenModal([&](QWidget *modal) {
            if (modal != &picker)
                return false;
            // Focus goes to the name field first, so the key press lands in the field.
            picker.EdtCfgName->setFocus();
            picker.EdtCfgName->clear();
            QTest::keyClicks(picker.EdtCfgName, typed);
            // Only the refused row arms an answer for the message box; in the other rows shown
            // stays empty.
            if (!message.isEmpty())
                AnswerMessage("BtnOk", &shown);
            QTest::keyClick(picker.EdtCfgName, Qt::Key(key));
            // If the key left the dialog open, as after a refused name, Escape closes it and
            // Execute returns an empty name.
            if (picker.isVisible())
                QTest::keyClick(&picker, Qt::Key_Escape);
            return true;
        });
        // Execute gets no proposal argument here.
        QCOMPARE(picker.Execute({u"Default"_s, u"Fresa"_s}), result);
        QCOMPARE(shown, message);
    }
};

QTEST_MAIN(TestRSSelnam)
#include "tst_rsselnam.moc"
