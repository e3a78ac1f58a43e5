/*
 * Applies language files to the program's main window through TMainLngTarget and checks which
 * elements show which texts. Each case builds its own TFMain from an executable path inside a
 * fresh temporary folder, which also fixes ProgramFolder, so the language files written or copied
 * there are the ones LoadLanguage finds. One case replaces every window entry of the English file
 * with a mark of its number and looks for each mark among all the texts the window shows. The
 * other cases check particular elements, switching languages, the return value of SetElementText,
 * and how the help commands follow a help file next to the language file.
 */
#include "app/window/RSMain.h"
#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"
#include "lang/RSLngWindow.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "tests/Captions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// Reads a view's column title from its model's horizontal header; the view must have a model.
QString columnTitle(QAbstractItemView *View, int Column)
{
    return View->model()->headerData(Column, Qt::Horizontal).toString();
}

QString englishFile()
{
    return QStringLiteral(VESPIRA_TEST_DATA "/../../lang/English.lng");
}

// Every text that the window's elements show: captions, titles, hints and column titles.
QStringList shownTexts(QWidget *Window)
{
    QStringList texts;
    // Actions give their caption and both hints.
    for (QAction *action : Window->findChildren<QAction *>())
        texts << action->text() << action->toolTip() << action->statusTip();
    // findChildren finds every descendant, menus included; the else-if chain takes only the first
    // kind a widget matches, and a view counts only when it has a model.
    for (QWidget *widget : Window->findChildren<QWidget *>()) {
        texts << widget->toolTip() << widget->statusTip();
        if (auto *menu = qobject_cast<QMenu *>(widget))
            texts << menu->title();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model())
            for (int column = 0; column < view->model()->columnCount(); ++column)
                texts << columnTitle(view, column);
    }
    return texts;
}

} // namespace

// The texts reach the program's own main window, whose elements are found by the names the
// loader looks for.
class TestRSLngWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFMain> FMain;

    // Logs the missing name and returns nullptr instead of failing, so the warning names the
    // element in the test log.
    template <typename T> T *find(const char *Name)
    {
        T *element = FMain->findChild<T *>(QLatin1StringView(Name));
        if (!element)
            qWarning("the main window has no %s", Name);
        return element;
    }

private slots:
    // Test mode keeps QStandardPaths away from the user's real locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A main window of its own for each case, started from a fresh program folder.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("prog")));
        // The window derives its program folder from the executable path it is given, here prog
        // inside the temporary folder.
        FMain = std::make_unique<TFMain>(FDir->path() + u"/prog/vespira"_qs, QStringList());
        QCOMPARE(ProgramFolder(), WithBackslash(FDir->path() + u"/prog"_qs));
    }
    void cleanup()
    {
        // The window is released first, while the folder it was started from still exists.
        FMain.reset();
        FDir.reset();
    }

    // Each text of the window's part of the language, a mark of its number in place of the
    // English, lands on an element of the main window.
    void everyWindowTextReachesTheWindow()
    {
        // Captures the four digits of an entry number.
        static const QRegularExpression windowLine(u"^(\\d{4})#"_qs);
        QStringList lines = TextFile::readLines(englishFile());
        QStringList numbers;
        for (QString &line : lines) {
            const QRegularExpressionMatch match = windowLine.match(line);
            // Only entries numbered below 1000 are marked; all other lines are left as they are.
            if (!match.hasMatch() || match.captured(1).toInt() >= 1000)
                continue;
            numbers << match.captured(1);
            // An entry 0001#... becomes 0001#<0001>; the mark keeps the four digits as written.
            line = match.captured(0) + u"<"_qs + match.captured(1) + u">"_qs;
        }
        QVERIFY(!numbers.isEmpty());
        // Written as Marks.lng in the program folder, so LoadLanguage finds it by the name Marks.
        TextFile::writeLines(ProgramFolder() + u"Marks.lng"_qs, lines);
        TMainLngTarget target(FMain.get());
        LoadLanguage(u"Marks"_qs, &target);

        // Joining the texts lets one contains check search every shown text.
        const QString shown = shownTexts(FMain.get()).join(u'\n');
        QStringList missing;
        for (const QString &number : std::as_const(numbers)) {
            if (!shown.contains(u"<"_qs + number + u">"_qs))
                missing << number;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(u"no element shows "_qs + missing.join(u' ')));
    }

    void italianReachesEveryKindOfElement()
    {
        WriteDefaultLanguageFile();
        // Copied as English.lng but loaded below as english, so the loader matches language names
        // without regard to case.
        QVERIFY(QFile::copy(englishFile(), ProgramFolder() + u"English.lng"_qs));
        TMainLngTarget target(FMain.get());
        // From English, so that every Italian text below is the loader's work.
        LoadLanguage(u"english"_qs, &target);
        // Each pair is a shown text and the entry number it should carry; this one checks against
        // English that the first load took effect.
        CompareCaptions({{find<QMenu>("MnuHelp")->title(), 21}}, u"English"_qs);
        LoadLanguage(u"Italiano"_qs, &target);

        auto *quit = find<QAction>("ActFileQuit");
        auto *drives = find<QComboBox>("DcbPCDriveList");
        auto *files = find<QAbstractItemView>("LvFileList");
        // The Italian texts come from the file written above, and the pairs cover menus, actions
        // with their caption and both hints, labels, a combo box, view columns, a plain text edit
        // and push buttons.
        CompareCaptions({
            {find<QMenu>("MnuFile")->title(), 1},
            {find<QMenu>("MnuHelp")->title(), 21},
            {quit->text(), 9},
            {quit->toolTip(), 10},
            {quit->statusTip(), 10},
            // A submenu: caption on the menu, hint on the entry that opens it.
            {find<QMenu>("MnuLanguage")->title(), 14},
            {find<QMenu>("MnuLanguage")->menuAction()->statusTip(), 15},
            // Menu entries built as commands are found under the command's name.
            {find<QAction>("ActPreference")->text(), 16},
            {find<QAction>("ActHelpAbout")->statusTip(), 27},
            {find<QLabel>("PnlPCTitle")->text(), 101},
            {find<QLabel>("LblConn")->text(), 114},
            {drives->toolTip(), 102},
            {drives->statusTip(), 102},
            {find<QAction>("ActReadDir")->statusTip(), 108},
            {columnTitle(files, 0), 111},
            {columnTitle(files, 1), 112},
            {columnTitle(files, 2), 113},
            {find<QAction>("PmnuRefresh")->text(), 201},
            {find<QAction>("PmnuRefresh")->statusTip(), 202},
            // The machine box shares the hint of the command it runs.
            {find<QComboBox>("CbxMachine")->toolTip(), 303},
            {find<QAction>("ActChangeMachine")->toolTip(), 303},
            {find<QPlainTextEdit>("MemFollowup")->statusTip(), 306},
            {find<QAction>("ActReceive")->text(), 307},
            {find<QPushButton>("BbnReceive")->text(), 307},
            {find<QPushButton>("BbnReceive")->toolTip(), 308},
        });
    }

    void switchingLanguageChangesTheWindowAtOnce()
    {
        WriteDefaultLanguageFile();
        QVERIFY(QFile::copy(englishFile(), ProgramFolder() + u"English.lng"_qs));
        TMainLngTarget target(FMain.get());
        // Italian is loaded first, then English, so each element and GetLngText must return to
        // English rather than keep the earlier text.
        LoadLanguage(u"Italiano"_qs, &target);
        LoadLanguage(u"english"_qs, &target);
        CompareCaptions({{find<QAction>("ActFileQuit")->text(), 9},
                         {columnTitle(find<QAbstractItemView>("LvFileList"), 1), 112},
                         {GetLngText(1201), 1201}},
                        u"English"_qs);
    }

    void elementNumbersAndMissingElements()
    {
        QWidget bare;
        // On a window that lacks the element, the number is still accepted and the text is
        // dropped.
        QVERIFY(TMainLngTarget(&bare).SetElementText(302, u"no such label here"_qs)); // skipped
        TMainLngTarget target(FMain.get());
        // The result is false for numbers the window assigns to no element, here 2 and 116.
        QVERIFY(!target.SetElementText(2, u"no element has this number"_qs));
        QVERIFY(!target.SetElementText(116, u"x"_qs));
        // This number sets the header of the file list's third column.
        QVERIFY(target.SetElementText(113, u"Date"_qs));
        QCOMPARE(columnTitle(find<QAbstractItemView>("LvFileList"), 2), u"Date"_qs);

        // With no window at all, texts are still accepted and the help file is still stored.
        TMainLngTarget orphan(nullptr);
        QVERIFY(orphan.SetElementText(1, u"&File"_qs));
        orphan.SetHelpFile(u"x.hlp"_qs);
        QCOMPARE(orphan.HelpFile(), u"x.hlp"_qs);
    }

    void helpCommandsFollowTheHelpFile()
    {
        WriteDefaultLanguageFile();
        TMainLngTarget target(FMain.get());

        LoadLanguage(u"Italiano"_qs, &target);
        // Without Italiano.hlp next to the language file, both help commands are hidden, HelpFile
        // is empty and OpenHelpFile fails.
        QVERIFY(!find<QAction>("ActHelpChapter")->isVisible());
        QVERIFY(!find<QAction>("ActHelpFind")->isVisible());
        QCOMPARE(target.HelpFile(), QString());
        QVERIFY(!target.OpenHelpFile());

        // An empty file is enough: only its presence matters, and loading again picks it up.
        QFile help(ProgramFolder() + u"Italiano.hlp"_qs);
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        LoadLanguage(u"Italiano"_qs, &target);
        QVERIFY(find<QAction>("ActHelpChapter")->isVisible());
        QVERIFY(find<QAction>("ActHelpFind")->isVisible());
        QCOMPARE(target.HelpFile(), ProgramFolder() + u"Italiano.hlp"_qs);
    }
};

// Widgets need a full QApplication, so the GUI test main is used.
QTEST_MAIN(TestRSLngWindow)
#include "tst_rslngwindow.moc"
