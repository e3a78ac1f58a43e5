/*
 * Drives the main window end to end: start-up, settings, languages, lamps, thumbnail preview,
 * viewer and configuration dialogs, each test in a fresh temporary program folder. Installation
 * builds that folder and starts a TFMain on an executable path inside it. The data folder, the ini
 * file, the .crs store and the language files all land there unless an argument or the installed
 * layout moves them. Modal dialogs are answered by callbacks registered with WhenModal or
 * MessageDuring before the action that opens them. init clears the collected error reports and
 * cleanup requires them empty, so a test that expects an error must check it and clear it itself.
 */
#include "app/window/RSComLed.h"
#include "app/window/RSMachinePanel.h"
#include "app/window/RSMain.h"
#include "app/window/RSPCPanel.h"
#include "app/window/RSThumb.h"
#include "config/RSCfgmng.h"
#include "config/RSConfig.h"
#include "config/RSSelnam.h"
#include "lang/RSLngDefault.h"
#include "log/RSLog.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "prefs/RSAppliCfg.h"
#include "prefs/RSPref.h"
#include "tests/ErrorReports.h"
#include "tests/MainWindow.h"
#include "tests/TestFiles.h"
#include "tests/WhenModal.h"
#include "tests/WidgetTest.h"
#include "tools/vcnc/ServedCnc.h"
#include "transfer/RSTrans.h"
#include "viewer/RSView.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

// A program folder of its own for each start, with the executable's base name given.
class Installation
{
public:
    // The base name becomes the executable's name and, as the tests check, the stem of the .ini
    // and .crs files that start-up creates.
    explicit Installation(const QString &baseName = QStringLiteral("vespira"))
        : m_baseName(baseName)
    {
        // Only the folder is made; the executable path inside prog/ is never written as a file.
        QDir(m_dir.path()).mkpath(QStringLiteral("prog"));
    }

    // Ends with a slash, the form that DataFolder() and CurrentFolder() are compared against.
    QString programFolder() const { return m_dir.path() + QStringLiteral("/prog/"); }
    QString executable() const { return programFolder() + m_baseName; }
    QString file(const QString &name) const { return programFolder() + name; }

    void write(const QString &name, const QStringList &lines) const
    {
        TextFile::writeLines(file(name), lines);
    }

    // The window is shown so that geometry, visibility and modal dialogs behave as they do for a
    // user; the caller owns it, and destroying it ends that start.
    std::unique_ptr<TFMain> start(const QStringList &arguments = {}) const
    {
        auto window = std::make_unique<TFMain>(executable(), arguments);
        window->show();
        return window;
    }

private:
    // Deleted with the Installation, together with every file a start wrote into the program
    // folder.
    QTemporaryDir m_dir;
    QString m_baseName;
};

// Moves the mouse over the entry Name of the file list, or over the empty part of the list when
// Name is empty.
void Hover(TFMain *window, const QString &name)
{
    TFileListView *list = PC(*window)->LvFileList;
    // The default point is 10 px in and 5 px above the viewport's bottom, empty list space when
    // only a few files are listed.
    QPoint point(10, list->viewport()->height() - 5);
    if (!name.isEmpty()) {
        // Exact match on the display text of column 0; the test fails here if the file is not
        // listed.
        const QModelIndexList hits = list->model()->match(
            list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        QVERIFY(!hits.isEmpty());
        point = list->visualRect(hits.first()).center();
    }
    QTest::mouseMove(list->viewport(), point);
    // Lets the hover reach the list before the caller looks at the preview.
    QCoreApplication::processEvents();
}

// Opens the preferences from the Tools menu and lets Act answer the dialog.
void Preferences(TFMain *window, std::function<void(TFPreference *)> act)
{
    // Registered before the trigger because the dialog is modal: trigger() returns only after act
    // has closed it.
    WhenModal<TFPreference>(std::move(act));
    Named<QAction>(window, "ActPreference")->trigger();
}

QString settingsValue(const QString &path, const QString &key)
{
    // Reads the [Values] section; the '<missing>' default lets a test tell an absent key from an
    // empty value.
    return IniFile(path).readString(QStringLiteral("Values"), key, QStringLiteral("<missing>"));
}

} // namespace

class TestRSMain : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths return test-only locations, so the tests never touch the real
    // user's files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { m_errors.messages.clear(); }
    // Any error report that the test did not check and clear fails it here.
    void cleanup() { QCOMPARE(m_errors.messages, QStringList()); }

    void firstStartInAnEmptyProgramFolder()
    {
        // No per-user folder exists for this base name, so the data goes to the program folder,
        // and start-up writes the .ini, the .crs and the default language file there.
        const Installation inst(QStringLiteral("vespira_first"));
        auto window = inst.start();

        QCOMPARE(DataFolder(), inst.programFolder());
        QVERIFY(QFile::exists(inst.file(QStringLiteral("vespira_first.ini"))));
        QVERIFY(QFile::exists(inst.file(QStringLiteral("vespira_first.crs"))));
        QVERIFY(QFile::exists(inst.file(QStringLiteral("Italiano.lng"))));
        QVERIFY(!QDir(AppDataFolder() + QStringLiteral("Kelmar/vespira_first")).exists());

        QCOMPARE(Machine(*window)->CbxMachine->currentText(), QStringLiteral("Default"));
        QCOMPARE(window->CurrentCfg().ConfigName, QStringLiteral("Default"));
        QCOMPARE(PC(*window)->CurrentFolder(), inst.programFolder());
        // Display 0 at first start; ActDetail switches it to 2 in later tests.
        QCOMPARE(PC(*window)->FileListDisplay(), 0);
        QVERIFY(!Named<QMenu>(window.get(), "MnuLanguage")->menuAction()->isVisible());
        // Italian captions come from the language file written at start-up.
        CompareCaptions({{Machine(*window)->ActSend->text(), 309}});

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Built-in size 640 × 480, centred on the primary screen within one pixel to allow for
        // rounding.
        QCOMPARE(window->size(), QSize(640, 480));
        QVERIFY(qAbs(window->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window->geometry().center().y() - screen.center().y()) <= 1);
    }

    void dataFolderSwitch_data()
    {
        // Only a whole argument -l or /L switches, in either case and in any position; a bare 'L'
        // or '-Lx' does not, so the existing per-user folder is used.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("-l") << QStringList{QStringLiteral("-l")} << true;
        QTest::newRow("/L second")
            << QStringList{QStringLiteral("x"), QStringLiteral("/L")} << true;
        QTest::newRow("L alone") << QStringList{QStringLiteral("L")} << false;
        QTest::newRow("-Lx") << QStringList{QStringLiteral("-Lx")} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void dataFolderSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, inProgramFolder);
        const Installation inst(QStringLiteral("vespira_switch"));
        const QString userFolder = AppDataFolder() + QStringLiteral("Kelmar/vespira_switch/");
        // Made beforehand: without a switch, the folder's existence is what makes it the data
        // folder.
        QVERIFY(QDir().mkpath(userFolder));
        // Removed on every exit, failed checks included, so later rows and tests start without it.
        auto removeUserFolder = qScopeGuard([&] { QDir(userFolder).removeRecursively(); });

        auto window = inst.start(arguments);
        const QString expected = inProgramFolder ? inst.programFolder() : userFolder;
        QCOMPARE(DataFolder(), expected);
        QVERIFY(QFile::exists(expected + QStringLiteral("vespira_switch.ini")));
        QVERIFY(QFile::exists(expected + QStringLiteral("vespira_switch.crs")));
        // Language files stay beside the program whatever the data folder.
        QVERIFY(QFile::exists(inst.file(QStringLiteral("Italiano.lng"))));
    }

    void savedMachine_data()
    {
        // saved is the ini's Machine value; it matches a store name without regard to case and the
        // store's spelling is shown, while a name not in the store leaves the box empty and no
        // configuration loaded.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("other case") << "lathe"
                                    << "Lathe"
                                    << "Lathe";
        QTest::newRow("exact") << "Default"
                               << "Default"
                               << "Default";
        QTest::newRow("not in list") << "Mill"
                                     << ""
                                     << "";
    }
    void savedMachine()
    {
        QFETCH(QString, saved);
        QFETCH(QString, shown);
        QFETCH(QString, loaded);
        const Installation inst;
        // The store keeps its backup in the program folder, as the window will.
        SetFolders(inst.programFolder(), QStringLiteral("vespira"), inst.programFolder());
        CreateDefaultConfigFile(inst.file(QStringLiteral("vespira.crs")));
        // The store holds Default first, then Lathe at 4800 baud, so the Lathe row can be told
        // from the defaults by its speed.
        TCfgSerial lathe;
        lathe.SetDefaults();
        lathe.ConfigName = QStringLiteral("Lathe");
        lathe.Speed = QStringLiteral("4800");
        lathe.SaveConfig(inst.file(QStringLiteral("vespira.crs")), lathe.ConfigName);
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Values]"), QStringLiteral("Machine=") + saved});

        auto window = inst.start();
        QCOMPARE(Machine(*window)->CbxMachine->currentText(), shown);
        QCOMPARE(window->CurrentCfg().ConfigName, loaded);
        // Speed is checked only for Lathe, the one machine saved with a non-default value.
        if (loaded == QStringLiteral("Lathe"))
            QCOMPARE(window->CurrentCfg().Speed, QStringLiteral("4800"));
    }

    void closingWritesTheSettings_data()
    {
        QTest::addColumn<bool>("saveFlags");
        QTest::newRow("flags on") << true;
        QTest::newRow("flags off") << false;
    }
    void closingWritesTheSettings()
    {
        QFETCH(bool, saveFlags);
        const Installation inst;
        const QString ini = inst.file(QStringLiteral("vespira.ini"));
        const QString flag = saveFlags ? QStringLiteral("1") : QStringLiteral("0");
        // Each [Preference] flag decides whether its value is written at close; all three flags
        // take the same value here.
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"), QStringLiteral("Machine=") + flag,
                    QStringLiteral("Window=") + flag, QStringLiteral("FileListDisplay=") + flag,
                    QStringLiteral("[Values]"), QStringLiteral("Machine=Old"),
                    QStringLiteral("FileListDisplay=1")});
        {
            auto window = inst.start();
            // "Old" is no machine of the store; without its flag the machine is "Default".
            QCOMPARE(Machine(*window)->CbxMachine->currentText(),
                     saveFlags ? QString() : QStringLiteral("Default"));
            // Index 0 is Default, the store's first entry.
            Machine(*window)->CbxMachine->setCurrentIndex(0);
            // ActDetail sets the file list display to 2.
            PC(*window)->ActDetail->trigger();
            // Left 10 and width 700 give WindowRight 710: the saved right is left plus width, not
            // QRect's inclusive right of 709.
            window->setGeometry(10, 20, 700, 500);
            QVERIFY(window->close());
        }
        // With the flags off, the old Machine and FileListDisplay values stay as written and no
        // window bounds are added.
        QCOMPARE(settingsValue(ini, QStringLiteral("Machine")),
                 saveFlags ? QStringLiteral("Default") : QStringLiteral("Old"));
        QCOMPARE(settingsValue(ini, QStringLiteral("FileListDisplay")),
                 saveFlags ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(settingsValue(ini, QStringLiteral("WindowLeft")),
                 saveFlags ? QStringLiteral("10") : QStringLiteral("<missing>"));
        QCOMPARE(settingsValue(ini, QStringLiteral("WindowRight")),
                 saveFlags ? QStringLiteral("710") : QStringLiteral("<missing>"));

        if (saveFlags) {
            // The saved bounds and style come back at the next start.
            auto window = inst.start();
            // The saved 10,20 with 700 × 500 comes back as the exact geometry.
            QCOMPARE(window->geometry(), QRect(10, 20, 700, 500));
            QCOMPARE(PC(*window)->FileListDisplay(), 2);
        }
    }

    void unwritableSettingsDoNotKeepTheWindowOpen()
    {
        // A folder in place of the ini makes the write at close fail; close() must still succeed,
        // with exactly one error naming the file, which is then cleared for cleanup.
        const Installation inst;
        auto window = inst.start();
        const QString ini = inst.file(QStringLiteral("vespira.ini"));
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkdir(ini)); // a folder in the file's place cannot be written
        QVERIFY(window->close());
        QCOMPARE(m_errors.messages.size(), 1);
        QVERIFY(m_errors.messages.first().contains(ini));
        m_errors.messages.clear();
    }

    // An installed copy lists the languages it ships in its shared folder, speaks the one
    // chosen from the menu, and keeps its own files in the per-user folder.
    void installedCopyOffersItsLanguages()
    {
        const QTemporaryDir prefix;
        const QString bin = prefix.path() + QStringLiteral("/bin/");
        // The shared-folder macro is relative to bin; cleanPath resolves it to the shared folder
        // of an installed layout.
        const QString shared =
            QDir::cleanPath(bin + QStringLiteral(VESPIRA_SHARED_FROM_BIN)) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QFile::copy(QStringLiteral(VESPIRA_TEST_DATA "/../../lang/English.lng"),
                            shared + QStringLiteral("English.lng")));
        // Italiano.lng gets the built-in lines, the same ones start-up writes into a program
        // folder.
        TextFile::writeLines(shared + QStringLiteral("Italiano.lng"), DefaultLanguageLines());
        const QString perUser = AppDataFolder() + QStringLiteral("Kelmar/vespira/");
        // Cleared before and after, so the test sees only what this start writes there.
        QDir(perUser).removeRecursively();
        const auto removePerUser = qScopeGuard([&] { QDir(perUser).removeRecursively(); });

        TFMain window(bin + QStringLiteral("vespira"), {});
        window.show();
        QMenu *menu = Named<QMenu>(&window, "MnuLanguage");
        QVERIFY(menu->menuAction()->isVisible());
        QStringList captions;
        for (QAction *entry : menu->actions())
            captions << entry->text();
        // Entries are named after the .lng files found in the shared folder.
        QCOMPARE(captions, (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
        CompareCaptions({{Machine(window)->ActSend->text(), 309}});
        // Start-up speaks Italian; triggering the first entry, English, switches the captions.
        menu->actions().constFirst()->trigger();
        CompareCaptions({{Machine(window)->ActSend->text(), 309}}, QStringLiteral("English"));
        window.close();

        // The settings go to the per-user folder, no language file is copied there, and bin holds
        // no files.
        QVERIFY(QFile::exists(perUser + QStringLiteral("vespira.ini")));
        QVERIFY(!QFile::exists(perUser + QStringLiteral("Italiano.lng")));
        QCOMPARE(QDir(bin).entryList(QDir::Files), QStringList());
    }

    void languageMenu()
    {
        const Installation inst;
        // The lowercase file shows as 'English' in the menu but is saved by its stem, 'english'.
        inst.write(QStringLiteral("english.lng"),
                   {QStringLiteral("0309#&Send"), QStringLiteral("1231#Set the CNC to receive.")});
        {
            auto window = inst.start();
            QVERIFY(Named<QMenu>(window.get(), "MnuLanguage")->menuAction()->isVisible());
            QStringList captions;
            QAction *english = nullptr;
            for (QAction *entry : Named<QMenu>(window.get(), "MnuLanguage")->actions()) {
                captions << entry->text();
                if (entry->text() == QStringLiteral("English"))
                    english = entry;
            }
            // Sorted, because the menu's order is not what is checked here.
            captions.sort();
            QCOMPARE(captions,
                     (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
            QVERIFY(english);
            english->trigger();
            QCOMPARE(Machine(*window)->ActSend->text(), QStringLiteral("&Send"));
            QCOMPARE(window->AppliCfg().Language, QStringLiteral("english"));
            window->close();
        }
        QCOMPARE(
            settingsValue(inst.file(QStringLiteral("vespira.ini")), QStringLiteral("Language")),
            QStringLiteral("english"));
        auto window = inst.start();
        QCOMPARE(window->AppliCfg().Language, QStringLiteral("english"));
        QCOMPARE(Machine(*window)->ActSend->text(), QStringLiteral("&Send"));
        // After a restart the saved language is the only checked entry.
        for (QAction *entry : Named<QMenu>(window.get(), "MnuLanguage")->actions())
            QCOMPARE(entry->isChecked(), entry->text() == QStringLiteral("English"));
    }

    void malformedLanguageIsReportedAndStartUpGoesOn()
    {
        const Installation inst;
        // The line 'x#bad' does not follow the number#text form of the first line, so loading
        // reports it.
        inst.write(QStringLiteral("broken.lng"),
                   {QStringLiteral("0309#&Send"), QStringLiteral("x#bad")});
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Values]"), QStringLiteral("Language=broken")});
        auto window = inst.start();
        QCOMPARE(m_errors.messages.size(), 1);
        QVERIFY(m_errors.messages.first().contains(QStringLiteral("x#bad")));
        m_errors.messages.clear();
        // The valid line still applies, and start-up goes on to the Default machine.
        QCOMPARE(Machine(*window)->ActSend->text(), QStringLiteral("&Send"));
        QCOMPARE(Machine(*window)->CbxMachine->currentText(), QStringLiteral("Default"));
    }

    // A language whose file fails to load is reported and not kept as the choice: the menu
    // and the settings keep the language in force.
    void damagedLanguageIsNotChosen()
    {
        const Installation inst;
        inst.write(QStringLiteral("broken.lng"),
                   {QStringLiteral("0309#&Send"), QStringLiteral("x#bad")});
        {
            auto window = inst.start();
            QAction *broken = nullptr;
            QAction *italian = nullptr;
            for (QAction *entry : Named<QMenu>(window.get(), "MnuLanguage")->actions()) {
                // Menu names capitalise the file stem, so broken.lng shows as 'Broken'.
                if (entry->text() == QStringLiteral("Broken"))
                    broken = entry;
                if (entry->text() == QStringLiteral("Italiano"))
                    italian = entry;
            }
            QVERIFY(broken && italian);
            broken->trigger();
            QCOMPARE(m_errors.messages.size(), 1);
            QVERIFY(m_errors.messages.first().contains(QStringLiteral("x#bad")));
            m_errors.messages.clear();
            // After the failed load the language stays Italiano, and that entry keeps the check
            // mark.
            QCOMPARE(window->AppliCfg().Language, QStringLiteral("Italiano"));
            QVERIFY(italian->isChecked());
            QVERIFY(!broken->isChecked());
            window->close();
        }
        QCOMPARE(
            settingsValue(inst.file(QStringLiteral("vespira.ini")), QStringLiteral("Language")),
            QStringLiteral("Italiano"));
        // The next start shows no error.
        auto window = inst.start();
        // The broken choice was never saved, so it is not loaded again.
        QCOMPARE(m_errors.messages, QStringList());
    }

    // Texts beyond the language files follow the chosen language: the program's own and those
    // of Qt's standard dialogs.
    void translationsFollowTheLanguage()
    {
        const Installation inst;
        inst.write(QStringLiteral("english.lng"), {QStringLiteral("0309#&Send")});
        auto window = inst.start();
        // Both texts go through QCoreApplication::translate, so they show which translators are
        // installed for the current language.
        const auto own = [] {
            return QCoreApplication::translate("TTransferController", "%1 left");
        };
        const auto qt = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
        QCOMPARE(own(), QStringLiteral("mancano %1"));
        QCOMPARE(qt(), QStringLiteral("&S\u00ec"));
        for (QAction *entry : Named<QMenu>(window.get(), "MnuLanguage")->actions()) {
            if (entry->text() == QStringLiteral("English"))
                entry->trigger();
        }
        QCOMPARE(own(), QStringLiteral("%1 left"));
        QCOMPARE(qt(), QStringLiteral("&Yes"));
        for (QAction *entry : Named<QMenu>(window.get(), "MnuLanguage")->actions()) {
            if (entry->text() == QStringLiteral("Italiano"))
                entry->trigger();
        }
        // Switching back reinstalls the Italian translators, so a switch works both ways.
        QCOMPARE(own(), QStringLiteral("mancano %1"));
    }

    void lampsPanelFollowsInfoSignals_data()
    {
        QTest::addColumn<bool>("infoSignals");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    void lampsPanelFollowsInfoSignals()
    {
        QFETCH(bool, infoSignals);
        const Installation inst;
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"),
                    QStringLiteral("InfoSignals=") + QString::number(infoSignals)});
        auto window = inst.start();
        // Visibility follows InfoSignals from the ini.
        QCOMPARE(PC(*window)->PnlInfo->isVisible(), infoSignals);
        // Shown or not, every lamp follows the engine's port.
        const QList<TComLed *> lamps = PC(*window)->PnlInfo->findChildren<TComLed *>();
        // Seven lamps in the panel, whether it is shown or hidden.
        QCOMPARE(lamps.size(), 7);
        for (const TComLed *lamp : lamps)
            QCOMPARE(lamp->ComPort(), window->Engine()->ComPort());
        CompareCaptions({{window->findChild<QLabel *>(QStringLiteral("LblConn"))->text(), 114}});
    }

    // A data file that is a FIFO neither blocks start-up nor the close: it is reported.
    void dataFileThatIsAFifo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("settings") << QStringLiteral("vespira.ini");
        QTest::newRow("store") << QStringLiteral("vespira.crs");
        QTest::newRow("language") << QStringLiteral("Italiano.lng");
    }
    void dataFileThatIsAFifo()
    {
        QFETCH(QString, name);
        const Installation inst;
        // A named pipe stands where the data file should be; opening a FIFO for reading can wait
        // for a writer, so start-up must detect it and report both the path and the word FIFO.
        QVERIFY(makeFifo(inst.file(name)));
        auto window = inst.start();
        QVERIFY(!m_errors.messages.isEmpty());
        QVERIFY2(m_errors.messages.first().contains(inst.file(name)),
                 qPrintable(m_errors.messages.first()));
        QVERIFY2(m_errors.messages.first().contains(QStringLiteral("FIFO")),
                 qPrintable(m_errors.messages.first()));
        // Closing must also return while the FIFO is still in place.
        QVERIFY(window->close());
        m_errors.messages.clear();
    }

    // Saved bounds from the settings file: kept on the screen or, when they are not on it,
    // replaced by the built-in size, centred. What the window shows is saved again at close.
    void savedGeometry_data()
    {
        QTest::addColumn<QList<qint64>>("saved"); // left, top, right, bottom
        QTest::addColumn<QString>("placed");      // "exact", "centred" or "clamped"
        QTest::newRow("on the screen") << QList<qint64>{10, 20, 710, 520} << u"exact"_qs;
        // Left 50000 lies beyond any screen, so the built-in 640 × 480 is used, centred.
        QTest::newRow("off the screen") << QList<qint64>{50000, 0, 50640, 480} << u"centred"_qs;
        // The 32-bit extremes, a 100000 square and a box partly off the screen are clamped into
        // the available area rather than replaced.
        QTest::newRow("extreme values")
            << QList<qint64>{-2147483648LL, -2147483648LL, 2147483647, 2147483647} << u"clamped"_qs;
        QTest::newRow("100000 x 100000") << QList<qint64>{0, 0, 100000, 100000} << u"clamped"_qs;
        QTest::newRow("partly off") << QList<qint64>{-300, -200, 340, 280} << u"clamped"_qs;
        // A right edge before the left is an impossible box and falls back to the centred default.
        QTest::newRow("right before left") << QList<qint64>{500, 0, 100, 480} << u"centred"_qs;
    }
    void savedGeometry()
    {
        QFETCH(QList<qint64>, saved);
        QFETCH(QString, placed);
        const Installation inst;
        const QString ini = inst.file(QStringLiteral("vespira.ini"));
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"), QStringLiteral("Window=1"),
                    QStringLiteral("[Values]"),
                    QStringLiteral("WindowLeft=") + QString::number(saved[0]),
                    QStringLiteral("WindowTop=") + QString::number(saved[1]),
                    QStringLiteral("WindowRight=") + QString::number(saved[2]),
                    QStringLiteral("WindowBottom=") + QString::number(saved[3])});
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QRect shown;
        {
            auto window = inst.start();
            shown = window->geometry();
            if (placed == u"exact"_qs) {
                // Saved right and bottom are exclusive: 10,20 to 710,520 is the QRect with
                // inclusive corner 709,519, size 700 × 500.
                QCOMPARE(shown, QRect(QPoint(int(saved[0]), int(saved[1])),
                                      QPoint(int(saved[2]) - 1, int(saved[3]) - 1)));
            } else if (placed == u"centred"_qs) {
                QCOMPARE(shown.size(), QSize(640, 480));
                QVERIFY(qAbs(shown.center().x() - area.center().x()) <= 1);
                QVERIFY(qAbs(shown.center().y() - area.center().y()) <= 1);
            } else {
                // The platform may add its frame around the bounds it was given.
                const QString bounds = u"%1,%2 %3x%4"_qs.arg(shown.x())
                                           .arg(shown.y())
                                           .arg(shown.width())
                                           .arg(shown.height());
                // The window may be no larger than the area, must lie within it give or take 8 px,
                // and must be at least 640 wide unless the area is narrower.
                QVERIFY2(shown.width() <= area.width() && shown.height() <= area.height(),
                         qPrintable(bounds));
                QVERIFY2(area.adjusted(-8, -8, 8, 8).contains(shown), qPrintable(bounds));
                QVERIFY(shown.width() >= qMin<qint64>(640, area.width()));
            }
            QVERIFY(window->close());
        }
        // Whatever the placement, the saved bounds are the ones shown, with right written as left
        // plus width.
        QCOMPARE(settingsValue(ini, QStringLiteral("WindowLeft")), QString::number(shown.left()));
        QCOMPARE(settingsValue(ini, QStringLiteral("WindowRight")),
                 QString::number(shown.left() + shown.width()));
    }

    // A machine name with a line break cannot be saved; everything else is.
    void settingsAreSavedWithoutABrokenMachineName()
    {
        const Installation inst;
        const QString ini = inst.file(QStringLiteral("vespira.ini"));
        {
            auto window = inst.start();
            PC(*window)->ActDetail->trigger();
            // The '\r' is the line break; ActDetail beforehand gives a value, 2, that must still
            // be saved.
            Machine(*window)->CbxMachine->setEditText(u"Mill\r1"_qs);
            QVERIFY(window->close());
        }
        QCOMPARE(m_errors.messages.size(), 1);
        // In the window's language.
        QVERIFY2(m_errors.messages.first().contains(u"senza la macchina"_qs),
                 qPrintable(m_errors.messages.first()));
        m_errors.messages.clear();
        QCOMPARE(settingsValue(ini, QStringLiteral("FileListDisplay")), QStringLiteral("2"));
        // Machine is written empty rather than with the broken name.
        QCOMPARE(settingsValue(ini, QStringLiteral("Machine")), QString());
    }

    void preferencesAppliedWhateverClosesThem_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void preferencesAppliedWhateverClosesThem()
    {
        QFETCH(bool, ok);
        const Installation inst;
        auto window = inst.start();
        QVERIFY(!PC(*window)->PnlInfo->isVisible());
        QVERIFY(!window->Log()->Enabled);
        // Not the dialog's doing, but what the settings hold when it closes: it applies too.
        window->AppliCfg().LogFile = true;
        Preferences(window.get(), [ok](TFPreference *d) {
            d->ChbSignals->setChecked(true);
            d->ChbLogData->setChecked(true);
            QTest::mouseClick(ok ? d->BtnOk : d->BtnCancel, Qt::LeftButton);
        });
        // InfoSignals, the panel and the data log item follow the dialog only on OK.
        QCOMPARE(window->AppliCfg().InfoSignals, ok);
        QCOMPARE(PC(*window)->PnlInfo->isVisible(), ok);
        QVERIFY(window->Log()->Enabled);
        QCOMPARE(window->Log()->LogItems,
                 ok ? TRSLog::TLogItems(TRSLog::itlData) : TRSLog::TLogItems());
    }

    void thumbnailFollowsTheMouse()
    {
        const Installation inst;
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"), QStringLiteral("Thumbnails=1")});
        // The default machine works in the program folder.
        inst.write(QStringLiteral("PROG.NC"), {QStringLiteral("%")});
        inst.write(QStringLiteral("O1.NC"), {QStringLiteral("%")});
        // A 3:2 picture: shown at 300 × 200 by default and at 150 × 100 after the width is set to
        // 150.
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "png");
        writeBytes(inst.file(QStringLiteral("prog.PNG")), png);

        auto window = inst.start();
        // Reading the folder fills the list before the mouse hovers over it.
        PC(*window)->ActReadDir->trigger();
        TFThumb *thumb = Named<TFThumb>(window.get(), "FThumb");
        QVERIFY(!thumb->isVisible());

        Hover(window.get(), QStringLiteral("PROG.NC"));
        QTRY_VERIFY(thumb->isVisible());
        QCOMPARE(thumb->windowTitle(), QStringLiteral("prog.PNG"));
        QCOMPARE(thumb->ImgThumb->size(), QSize(300, 200));
        // Beside the machine panel, never over it, level with the top of the file list.
        const QRect frame = window->frameGeometry();
        const QRect machine(Machine(*window)->mapToGlobal(QPoint()), Machine(*window)->size());
        QVERIFY(!thumb->frameGeometry().intersects(machine));
        // The right edge lies 11 px left of the machine panel, leaving a 10 px gap, and the top
        // lies 50 px below the file list's top within the frame.
        QCOMPARE(thumb->frameGeometry().right(), machine.left() - 11);
        QCOMPARE(thumb->frameGeometry().top(), frame.top() + PC(*window)->LvFileList->y() + 50);
        // The mouse goes through the preview to the list under it.
        QVERIFY(thumb->windowFlags().testFlag(Qt::WindowTransparentForInput));

        // Out of the list, sideways onto the machine panel, the preview goes.
        QTest::mouseMove(Machine(*window)->MemFollowup->viewport());
        // Leave is sent to the list by hand, so the list sees the mouse go even if the move alone
        // produces no such event.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(PC(*window)->LvFileList->viewport(), &leave);
        QTRY_VERIFY(!thumb->isVisible());
        Hover(window.get(), QStringLiteral("PROG.NC"));
        QTRY_VERIFY(thumb->isVisible());

        Hover(window.get(), QStringLiteral("O1.NC"));
        // O1.NC has no picture, so hovering it hides the preview; hovering the picture file itself
        // shows it.
        QTRY_VERIFY(!thumb->isVisible());
        Hover(window.get(), QStringLiteral("prog.PNG"));
        QTRY_VERIFY(thumb->isVisible());
        Hover(window.get(), QString());
        // Empty list space hides it as well.
        QTRY_VERIFY(!thumb->isVisible());

        // A narrower box set in the preferences shows at the next move.
        Preferences(window.get(), [](TFPreference *d) {
            d->EdtThumbWidth->setText(QStringLiteral("150"));
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        Hover(window.get(), QStringLiteral("PROG.NC"));
        QTRY_VERIFY(thumb->isVisible());
        QCOMPARE(thumb->ImgThumb->size(), QSize(150, 100));

        // Switched off, the preview no longer shows.
        Preferences(window.get(), [](TFPreference *d) {
            d->CbxDisplayThumb->setChecked(false);
            QTest::mouseClick(d->BtnOk, Qt::LeftButton);
        });
        Hover(window.get(), QStringLiteral("prog.PNG"));
        // Checked at once, without a retry: with previews off, nothing shows at any time.
        QVERIFY(!thumb->isVisible());
    }

    // The View command shows the file in the viewer, modally, owned by the main window.
    void viewFileShowsTheViewer()
    {
        const Installation inst;
        auto window = inst.start();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("o1.nc"));
        TextFile::writeLines(path, {QStringLiteral("G0")});
        window->GoToFolder(dir.path() + QLatin1Char('/'));
        QString title;
        // Queued before the request is emitted, because the viewer runs modally and the emit
        // returns only after the viewer is closed.
        QTimer::singleShot(0, window.get(), [&] {
            auto *view = qobject_cast<TFView *>(qApp->activeModalWidget());
            QVERIFY(view);
            // The guard closes the viewer even when a check inside fails, so the modal loop always
            // ends.
            const auto closer = qScopeGuard([view] { view->close(); });
            QCOMPARE(view->parentWidget(), window.get());
            title = view->windowTitle();
            // Clearing read-only lets 'N1 ' be typed before G0, so Save writes 'N1 G0'.
            view->ChbxReadOnly->click();
            QTest::keyClicks(view->SynEdit, QStringLiteral("N1 "));
            view->TbnSave->trigger();
        });
        emit PC(*window)->ViewFileRequested(path);
        QCOMPARE(title, path);
        QCOMPARE(TextFile::readLines(path), QStringList{QStringLiteral("N1 G0")});
        // Once closed, the viewer is no longer among the main window's children.
        QVERIFY(window->findChildren<TFView *>().isEmpty());
    }

    // The viewer opens where and as large as the user left the one before, also after a new
    // start of the program: its bounds go to the settings file.
    void viewerKeepsItsBounds()
    {
        const Installation inst;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("o1.nc"));
        TextFile::writeLines(path, {QStringLiteral("G0")});
        // 30,40 with 600 × 420 gives a bottom of 460, the value the settings must hold.
        const QRect moved(30, 40, 600, 420);
        const auto view = [&path](TFMain *window, const std::function<void(TFView *)> &act) {
            WhenModal<TFView>(act);
            emit PC(*window)->ViewFileRequested(path);
        };
        QRect second;
        QString ini;
        {
            auto window = inst.start();
            ini = window->SettingsFileName();
            view(window.get(), [&](TFView *v) {
                v->setGeometry(moved);
                QTest::mouseClick(v->BtnQuit, Qt::LeftButton);
            });
            view(window.get(), [&](TFView *v) {
                second = v->geometry();
                QTest::mouseClick(v->BtnQuit, Qt::LeftButton);
            });
            // The second viewer opens at the bounds the first was left with.
            QCOMPARE(second, moved);
            QVERIFY(window->close());
        }
        QCOMPARE(settingsValue(ini, QStringLiteral("ViewerLeft")), QStringLiteral("30"));
        QCOMPARE(settingsValue(ini, QStringLiteral("ViewerBottom")), QStringLiteral("460"));

        // Reset, so the check after the restart can pass only if the bounds came from the settings
        // file.
        second = QRect();
        auto window = inst.start();
        view(window.get(), [&](TFView *v) {
            second = v->geometry();
            QTest::mouseClick(v->BtnQuit, Qt::LeftButton);
        });
        QCOMPARE(second, moved);
    }

    // The configuration command: the edit copy reaches the current machine only after OK on
    // that same machine; the machine list follows the store in every case.
    void configurationCommand_data()
    {
        QTest::addColumn<bool>("switchToOther");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("endNulls"); // of the current machine afterwards
        // OK on the current machine puts 42 into EndNullChar; OK after switching to Fresa, or
        // Cancel, leaves it at 0.
        QTest::newRow("OK on the current machine") << false << true << QStringLiteral("42");
        QTest::newRow("OK on another machine") << true << true << QStringLiteral("0");
        QTest::newRow("Cancel") << false << false << QStringLiteral("0");
    }
    void configurationCommand()
    {
        QFETCH(bool, switchToOther);
        QFETCH(bool, ok);
        QFETCH(QString, endNulls);
        const Installation inst;
        auto window = inst.start();
        TCfgSerial other;
        other.SetDefaults();
        // Fresa is added after Default, so it is index 1 in the dialog's list.
        other.SaveConfig(window->StoreFileName(), QStringLiteral("Fresa"));
        // The store's bytes before the dialog, to show later that only an appended block was
        // written.
        const QByteArray storeBefore = readBytes(window->StoreFileName());

        bool listEnabled = false;
        // The outer handler answers the configuration dialog; nested WhenModal and MessageDuring
        // calls answer the dialogs it opens in turn.
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFConfig *>(modal);
            if (!dialog)
                return false;
            listEnabled = dialog->CbxConfigName->isEnabled();
            dialog->EdtEndNullChar->setText(QStringLiteral("42"));
            if (switchToOther) {
                dialog->CbxConfigName->setCurrentIndex(1);
                // Asked whether to save the change first: No drops it.
                MessageDuring("BtnCancel", [dialog] { emit dialog->CbxConfigName->activated(1); });
                dialog->EdtEndNullChar->setText(QStringLiteral("43"));
            }
            // A new configuration reaches the store and the main window's list at once.
            WhenModal([](QWidget *picker) {
                auto *names = qobject_cast<TFSelectName *>(picker);
                if (!names)
                    return false;
                names->EdtCfgName->setText(QStringLiteral("Nuova"));
                QTest::mouseClick(names->BtnOK, Qt::LeftButton);
                return true;
            });
            // New opens the name picker registered just before, which names the configuration
            // Nuova.
            dialog->MnuItemNew->trigger();
            // New shows the new configuration, saved; go back to where the test left off.
            dialog->CbxConfigName->setCurrentIndex(switchToOther ? 1 : 0);
            emit dialog->CbxConfigName->activated(switchToOther ? 1 : 0);
            dialog->EdtEndNullChar->setText(switchToOther ? QStringLiteral("43")
                                                          : QStringLiteral("42"));
            // Asked whether to save the changes too: No.
            if (ok)
                MessageDuring("BtnCancel",
                              [dialog] { QTest::mouseClick(dialog->BtnOk, Qt::LeftButton); });
            else
                // Asked whether to undo New too: No keeps it.
                MessageDuring("BtnCancel", [dialog] { dialog->reject(); });
            return true;
        });
        Named<QAction>(window.get(), "ActConfigSerial")->trigger();
        // Opened from the menu command, the dialog keeps its list of configurations enabled.
        QVERIFY(listEnabled);
        QCOMPARE(window->CurrentCfg().ConfigName, QStringLiteral("Default"));
        QCOMPARE(window->CurrentCfg().EndNullChar, endNulls);
        QComboBox *box = Machine(*window)->CbxMachine;
        QCOMPARE(box->currentText(), QStringLiteral("Default"));
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        // Nuova follows Default and Fresa in the main window's list, even after Cancel.
        QCOMPARE(listed, (QStringList{QStringLiteral("Default"), QStringLiteral("Fresa"),
                                      QStringLiteral("Nuova")}));
        // Nothing but the new block was written: OK does not save.
        QVERIFY(readBytes(window->StoreFileName()).startsWith(storeBefore));
    }

    // The machine button edits the current machine only; OK writes the store only when the
    // user answers that the changes be saved too, and the file browser goes to a working folder
    // that changed.
    void machineButton_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("save");
        QTest::newRow("OK, for this session") << true << false;
        QTest::newRow("OK and saved") << true << true;
        QTest::newRow("Cancel") << false << false;
    }
    void machineButton()
    {
        QFETCH(bool, ok);
        QFETCH(bool, save);
        const Installation inst;
        auto window = inst.start();
        const QString parts = inst.programFolder() + QStringLiteral("parts/");
        QVERIFY(QDir().mkpath(parts));
        const QByteArray storeBefore = readBytes(window->StoreFileName());
        // Starts true, so the check proves that the dialog disabled the list.
        bool listEnabled = true;
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFConfig *>(modal);
            if (!dialog)
                return false;
            listEnabled = dialog->CbxConfigName->isEnabled();
            // Only the working folder and StayOpen change, so the store afterwards shows whether
            // OK saved.
            dialog->EdtWorkingDir->setText(parts);
            dialog->ChbStayOpen->setChecked(true);
            if (ok)
                MessageDuring(save ? "BtnOk" : "BtnCancel",
                              [dialog] { QTest::mouseClick(dialog->BtnOk, Qt::LeftButton); });
            else
                dialog->reject();
            return true;
        });
        QTest::mouseClick(Machine(*window)->SbnConfig, Qt::LeftButton);
        QVERIFY(!listEnabled);
        QCOMPARE(window->CurrentCfg().StayOpen, ok);
        // Without OK, the working folder and the file browser stay in the program folder.
        QCOMPARE(window->CurrentCfg().WorkingDir, ok ? parts : inst.programFolder());
        QCOMPARE(PC(*window)->CurrentFolder(), ok ? parts : inst.programFolder());
        // The store file changes exactly when the answer was to save.
        QCOMPARE(readBytes(window->StoreFileName()) != storeBefore, save);
        TCfgSerial stored;
        stored.LoadConfig(window->StoreFileName(), window->CurrentCfg().ConfigName);
        QCOMPARE(stored.StayOpen, save);
    }

    // The port typed into the dialog is the line the send goes out on.
    void sendOnThePortTypedInTheDialog()
    {
        TVcncOptions options;
        options.FlowControl = false;
        TServedCnc cnc(options);
        const Installation inst;
        auto window = inst.start();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QString parts = inst.programFolder() + QStringLiteral("parts/");
        QVERIFY(QDir().mkpath(parts));
        const QByteArray program = "%\r\nO1000\r\nG0 X0 Y0\r\nM30\r\n%\r\n";
        writeBytes(parts + QStringLiteral("O1000.NC"), program);

        QString asked;
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFConfig *>(modal);
            if (!dialog)
                return false;
            dialog->PgCtrlConfig->setCurrentWidget(dialog->TshComPort);
            // Everything is selected first, so the typed path replaces the current port instead of
            // being appended to it.
            dialog->CbxComPort->lineEdit()->selectAll();
            QTest::keyClicks(dialog->CbxComPort->lineEdit(), cnc.Path());
            dialog->CbxSpeed->setCurrentText(QStringLiteral("115200"));
            // Save writes the store first; OK then finds nothing unsaved, so no question is asked
            // and MessageDuring returns an empty string.
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            asked = MessageDuring("BtnCancel",
                                  [dialog] { QTest::mouseClick(dialog->BtnOk, Qt::LeftButton); });
            return true;
        });
        Named<QAction>(window.get(), "ActConfigSerial")->trigger();
        QCOMPARE(asked, QString()); // saved just before: nothing to ask
        QCOMPARE(window->CurrentCfg().ComPort, cnc.Path());

        window->GoToFolder(parts);
        TFileListView *view = PC(*window)->LvFileList;
        QAbstractItemModel *model = view->model();
        QModelIndexList found;
        // The listing may lag behind GoToFolder, so the test waits until O1000.NC is listed.
        QVERIFY(QTest::qWaitFor([&] {
            found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("O1000.NC"), 1,
                                 Qt::MatchExactly);
            return !found.isEmpty();
        }));
        view->scrollTo(found.first());
        // Clicking selects the file, making it the one that Send transmits.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(found.first()).center());
        QTest::mouseClick(Machine(*window)->BbnSend, Qt::LeftButton);
        // Waits up to 10 s for enough bytes, then requires an exact match, CR LF included.
        QVERIFY(QTest::qWaitFor([&] { return cnc.Received().size() >= program.size(); }, 10000));
        QCOMPARE(cnc.Received(), program);
        // The store keeps the port as typed.
        TCfgSerial stored;
        stored.LoadConfig(window->StoreFileName(), QStringLiteral("Default"));
        QCOMPARE(stored.ComPort, cnc.Path());
    }

private:
    // Collects every error report during a test.
    Reports m_errors;
};

QTEST_MAIN(TestRSMain)
#include "tst_rsmain.moc"
