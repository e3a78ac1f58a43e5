/*
 * Start-up and main-window tests that build TFMain in a fresh program folder and check where data
 * files go, which machine and language are loaded, what closing writes back to the settings file,
 * and how the configuration dialog and the machine button change the current machine. Installation
 * gives each case its own temporary program folder under a chosen executable base name, and
 * start() creates and shows the window. Dialogs are driven by WhenModal callbacks registered
 * before the action that opens them. Every reported error is collected in m_errors, and cleanup
 * fails any case that leaves one there, so cases that expect an error clear the list themselves.
 */
#include "app/RSCommon.h"
#include "app/RSMain.h"
#include "app/RSPCPanel.h"
#include "config/RSCfgmng.h"
#include "config/RSConfig.h"
#include "config/RSSelnam.h"
#include "platform/ErrorReport.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"
#include "tests/TestFiles.h"
#include "tests/WidgetTest.h"
#include "tools/vcnc/ServedCnc.h"
#include "transfer/RSComLed.h"
#include "transfer/RSMachinePanel.h"
#include "transfer/RSTrans.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace
{

// A program folder of its own for each start, with the executable's base name given.
class Installation
{
public:
    // The base name sets the settings and store file names, such as vespira_first.ini and
    // vespira_first.crs, and the per-user folder name looked up under AppDataFolder.
    explicit Installation(const QString &baseName = QStringLiteral("vespira"))
        : m_baseName(baseName)
    {
        // Only prog/ is made; the executable file itself is never created, only its path is passed
        // to TFMain.
        QDir(m_dir.path()).mkpath(QStringLiteral("prog"));
    }

    // The trailing slash matches what ProgramFolder and DataFolder return, so comparisons with
    // them are plain string equality.
    QString programFolder() const { return m_dir.path() + QStringLiteral("/prog/"); }
    QString executable() const { return programFolder() + m_baseName; }
    QString file(const QString &name) const { return programFolder() + name; }

    void write(const QString &name, const QStringList &lines) const
    {
        TextFile::writeLines(file(name), lines);
    }

    // The window is shown before it is returned, so visibility and geometry checks see a shown
    // window; the unique_ptr destroys it when the case's scope ends.
    std::unique_ptr<TFMain> start(const QStringList &arguments = {}) const
    {
        auto window = std::make_unique<TFMain>(executable(), arguments);
        window->show();
        return window;
    }

private:
    // Removed with its contents when the Installation is destroyed; each case declares the window
    // after inst, so the window is destroyed first.
    QTemporaryDir m_dir;
    QString m_baseName;
};

QString settingsValue(const QString &path, const QString &key)
{
    // Reads from the Values section; <missing> marks an absent key so a case can tell absence
    // apart from an empty value.
    return IniFile(path).readString(QStringLiteral("Values"), key, QStringLiteral("<missing>"));
}

} // namespace

class TestRSMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Replaces the reporter for the whole run so errors are collected instead of shown; the
        // lambda captures this, and the test object outlives every case.
        SetErrorReporter([this](const QString &message) { m_errors << message; });
    }
    void init() { m_errors.clear(); }
    // Any error a case did not expect fails it here; cases that expect errors clear m_errors after
    // checking them.
    void cleanup() { QCOMPARE(m_errors, QStringList()); }

    void firstStartInAnEmptyProgramFolder()
    {
        const Installation inst(QStringLiteral("vespira_first"));
        auto window = inst.start();

        // With no per-user folder and no switch, data goes to the program folder; start-up creates
        // the settings file, the machine store and the Italian language file there and makes no
        // per-user folder.
        QCOMPARE(DataFolder(), inst.programFolder());
        QVERIFY(QFile::exists(inst.file(QStringLiteral("vespira_first.ini"))));
        QVERIFY(QFile::exists(inst.file(QStringLiteral("vespira_first.crs"))));
        QVERIFY(QFile::exists(inst.file(QStringLiteral("Italiano.lng"))));
        QVERIFY(!QDir(AppDataFolder() + QStringLiteral("Kelmar/vespira_first")).exists());

        // A new store holds the single machine Default, which is selected and loaded; the file
        // browser opens on the program folder in list style 0.
        QCOMPARE(window->PnlMachine->CbxMachine->currentText(), QStringLiteral("Default"));
        QCOMPARE(window->CurrentCfg().ConfigName, QStringLiteral("Default"));
        QCOMPARE(window->PnlPC->CurrentFolder(), inst.programFolder());
        QCOMPARE(window->PnlPC->FileListDisplay(), 0);
        // The language menu stays hidden while the written Italian file is the only language file.
        QVERIFY(!window->MnuLanguage->menuAction()->isVisible());
        // Italian captions come from the language file written at start-up.
        QCOMPARE(window->PnlMachine->ActSend->text(), QStringLiteral("&Invia"));

        // With no saved bounds the window gets 640×480 centred on the primary screen; one pixel of
        // slack allows for rounding when the difference is odd.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window->size(), QSize(640, 480));
        QVERIFY(qAbs(window->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window->geometry().center().y() - screen.center().y()) <= 1);
    }

    // Only a real local switch overrides an existing per-user folder; L alone and -Lx are not
    // switches.
    void dataFolderSwitch_data()
    {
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
        // The per-user folder is created so that the switch alone decides each row; the scope
        // guard removes it even when a check returns early.
        const QString userFolder = AppDataFolder() + QStringLiteral("Kelmar/vespira_switch/");
        QVERIFY(QDir().mkpath(userFolder));
        auto removeUserFolder = qScopeGuard([&] { QDir(userFolder).removeRecursively(); });

        auto window = inst.start(arguments);
        const QString expected = inProgramFolder ? inst.programFolder() : userFolder;
        QCOMPARE(DataFolder(), expected);
        // Both data files are written to whichever folder was chosen.
        QVERIFY(QFile::exists(expected + QStringLiteral("vespira_switch.ini")));
        QVERIFY(QFile::exists(expected + QStringLiteral("vespira_switch.crs")));
        // Language files stay beside the program whatever the data folder.
        QVERIFY(QFile::exists(inst.file(QStringLiteral("Italiano.lng"))));
    }

    // saved is the Machine value in the settings file, shown the combo text and loaded the loaded
    // configuration's name. A saved name differing only in case selects the stored entry; an
    // unknown name shows empty text and loads a configuration with an empty name.
    void savedMachine_data()
    {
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
        // Creates the store with its Default machine, then adds Lathe with a distinct speed so its
        // load can be told apart from Default.
        CreateDefaultConfigFile(inst.file(QStringLiteral("vespira.crs")));
        TCfgSerial lathe;
        lathe.SetDefaults();
        lathe.ConfigName = QStringLiteral("Lathe");
        lathe.Speed = QStringLiteral("4800");
        lathe.SaveConfig(inst.file(QStringLiteral("vespira.crs")), lathe.ConfigName);
        // The Preference flags are left out, so SaveMachine keeps its default and the saved
        // machine name is used.
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Values]"), QStringLiteral("Machine=") + saved});

        auto window = inst.start();
        QCOMPARE(window->PnlMachine->CbxMachine->currentText(), shown);
        QCOMPARE(window->CurrentCfg().ConfigName, loaded);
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
        // All three flags are set on or off together; the saved machine Old is not in the store,
        // and list style 1 is saved.
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"), QStringLiteral("Machine=") + flag,
                    QStringLiteral("Window=") + flag, QStringLiteral("FileListDisplay=") + flag,
                    QStringLiteral("[Values]"), QStringLiteral("Machine=Old"),
                    QStringLiteral("FileListDisplay=1")});
        {
            auto window = inst.start();
            // "Old" is no machine of the store; without its flag the machine is "Default".
            QCOMPARE(window->PnlMachine->CbxMachine->currentText(),
                     saveFlags ? QString() : QStringLiteral("Default"));
            // Index 0 is Default, the only machine of a new store; selecting it, switching to
            // detail view and moving the window give new values for closing to write.
            window->PnlMachine->CbxMachine->setCurrentIndex(0);
            window->PnlPC->ActDetail->trigger();
            // setGeometry takes left, top, width and height; the file stores the right edge as
            // left plus width, 10 + 700 = 710.
            window->setGeometry(10, 20, 700, 500);
            // close() must return true; leaving the inner block then destroys the window before
            // the file is read.
            QVERIFY(window->close());
        }
        // With the flags off the values from before the run stay and no window keys are written,
        // even though the window moved and the style changed.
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
            // The next start restores the exact geometry and the detail style written on close.
            QCOMPARE(window->geometry(), QRect(10, 20, 700, 500));
            QCOMPARE(window->PnlPC->FileListDisplay(), 2);
        }
    }

    // A settings file that can't be written is reported once with its path, and close still
    // succeeds.
    void unwritableSettingsDoNotKeepTheWindowOpen()
    {
        const Installation inst;
        auto window = inst.start();
        const QString ini = inst.file(QStringLiteral("vespira.ini"));
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkdir(ini)); // a folder in the file's place cannot be written
        QVERIFY(window->close());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().contains(ini));
        m_errors.clear();
    }

    void languageMenu()
    {
        const Installation inst;
        // A second language file makes the menu visible; its entry's caption is the file name with
        // its first letter in capitals.
        inst.write(QStringLiteral("english.lng"),
                   {QStringLiteral("0309#&Send"), QStringLiteral("1231#Set the CNC to receive.")});
        {
            auto window = inst.start();
            QVERIFY(window->MnuLanguage->menuAction()->isVisible());
            QStringList captions;
            QAction *english = nullptr;
            for (QAction *entry : window->LanguageGroup->actions()) {
                captions << entry->text();
                if (entry->text() == QStringLiteral("English"))
                    english = entry;
            }
            // Sorted because the order of the menu entries is not what this case checks.
            captions.sort();
            QCOMPARE(captions,
                     (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
            QVERIFY(english);
            // Triggering the entry switches the captions at once and sets the language in the
            // settings, which closing then writes.
            english->trigger();
            QCOMPARE(window->PnlMachine->ActSend->text(), QStringLiteral("&Send"));
            QCOMPARE(window->AppliCfg().Language, QStringLiteral("english"));
            window->close();
        }
        QCOMPARE(
            settingsValue(inst.file(QStringLiteral("vespira.ini")), QStringLiteral("Language")),
            QStringLiteral("english"));
        // The next start reads the saved language, applies its captions and checks only its own
        // menu entry.
        auto window = inst.start();
        QCOMPARE(window->AppliCfg().Language, QStringLiteral("english"));
        QCOMPARE(window->PnlMachine->ActSend->text(), QStringLiteral("&Send"));
        for (QAction *entry : window->LanguageGroup->actions())
            QCOMPARE(entry->isChecked(), entry->text() == QStringLiteral("English"));
    }

    void malformedLanguageIsReportedAndStartUpGoesOn()
    {
        const Installation inst;
        // The second line has no numeric code; it is reported with its text while the valid line
        // still applies, and start-up goes on to select Default.
        inst.write(QStringLiteral("broken.lng"),
                   {QStringLiteral("0309#&Send"), QStringLiteral("x#bad")});
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Values]"), QStringLiteral("Language=broken")});
        auto window = inst.start();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().contains(QStringLiteral("x#bad")));
        m_errors.clear();
        QCOMPARE(window->PnlMachine->ActSend->text(), QStringLiteral("&Send"));
        QCOMPARE(window->PnlMachine->CbxMachine->currentText(), QStringLiteral("Default"));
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
        // QString::number on a bool writes 1 or 0, the form the settings file expects for a flag.
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"),
                    QStringLiteral("InfoSignals=") + QString::number(infoSignals)});
        auto window = inst.start();
        // The InfoSignals preference alone decides whether the lamp panel is visible.
        QCOMPARE(window->PnlPC->PnlInfo->isVisible(), infoSignals);
        // Shown or not, every lamp follows the engine's port.
        const QList<TComLed *> lamps = window->PnlPC->PnlInfo->findChildren<TComLed *>();
        // Seven lamps are expected in the panel; each is checked against the engine's port.
        QCOMPARE(lamps.size(), 7);
        for (const TComLed *lamp : lamps)
            QCOMPARE(lamp->ComPort(), window->Engine()->ComPort());
        // The connection label carries the Italian caption for connected at start-up.
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("LblConn"))->text(),
                 QStringLiteral("Collegato"));
    }

    // Saved bounds far off every screen are not used as they are; the window ends up centred
    // horizontally instead.
    void offScreenWindowIsCentred()
    {
        const Installation inst;
        inst.write(QStringLiteral("vespira.ini"),
                   {QStringLiteral("[Preference]"), QStringLiteral("Window=1"),
                    QStringLiteral("[Values]"), QStringLiteral("WindowLeft=50000"),
                    QStringLiteral("WindowTop=0"), QStringLiteral("WindowRight=50640"),
                    QStringLiteral("WindowBottom=480")});
        auto window = inst.start();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(qAbs(window->geometry().center().x() - screen.center().x()) <= 1);
    }

    // The configuration command: the edit copy reaches the current machine only after OK on
    // that same machine; the machine list follows the store in every case.
    void configurationCommand_data()
    {
        QTest::addColumn<bool>("switchToOther");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("endNulls"); // of the current machine afterwards
        // endNulls is Default's EndNullChar after the dialog: 42 is kept only after OK with
        // Default shown; switching to Fresa before OK, or cancelling, leaves it at 0.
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
        // Fresa is written straight into the store file, so the dialog's list holds two entries;
        // storeBefore is taken after this write.
        other.SaveConfig(window->StoreFileName(), QStringLiteral("Fresa"));
        const QByteArray storeBefore = readBytes(window->StoreFileName());

        // Starts false so the check below fails if the dialog never opened.
        bool listEnabled = false;
        // Registered before the trigger; the callback returns false for any modal widget that is
        // not the configuration dialog.
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFConfig *>(modal);
            if (!dialog)
                return false;
            listEnabled = dialog->CbxConfigName->isEnabled();
            dialog->EdtEndNullChar->setText(QStringLiteral("42"));
            if (switchToOther) {
                dialog->CbxConfigName->setCurrentIndex(1);
                // setCurrentIndex does not emit activated, which Qt sends only for user actions,
                // so the test emits it to run the dialog's switch to Fresa.
                emit dialog->CbxConfigName->activated(1);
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
            // New opens the name picker handled above, adds Nuova to the store and shows it in the
            // dialog.
            dialog->MnuItemNew->trigger();
            // New shows the new configuration; go back to where the test left off.
            dialog->CbxConfigName->setCurrentIndex(switchToOther ? 1 : 0);
            emit dialog->CbxConfigName->activated(switchToOther ? 1 : 0);
            // Set again after switching back, so the value the row expects is in the field when OK
            // or Cancel runs.
            dialog->EdtEndNullChar->setText(switchToOther ? QStringLiteral("43")
                                                          : QStringLiteral("42"));
            if (ok)
                QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
            else
                dialog->reject();
            return true;
        });
        window->ActConfigSerial->trigger();
        // The configuration command leaves the machine list enabled, unlike the machine button.
        QVERIFY(listEnabled);
        QCOMPARE(window->CurrentCfg().ConfigName, QStringLiteral("Default"));
        QCOMPARE(window->CurrentCfg().EndNullChar, endNulls);
        QComboBox *box = window->PnlMachine->CbxMachine;
        QCOMPARE(box->currentText(), QStringLiteral("Default"));
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        // Nuova appears in the main list whether or not OK was pressed, because New writes it to
        // the store at once.
        QCOMPARE(listed, (QStringList{QStringLiteral("Default"), QStringLiteral("Fresa"),
                                      QStringLiteral("Nuova")}));
        // Nothing but the new block was written: OK does not save.
        QVERIFY(readBytes(window->StoreFileName()).startsWith(storeBefore));
    }

    // The machine button edits the current machine only; OK writes no store and the file
    // browser goes to a working folder that changed.
    void machineButton_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void machineButton()
    {
        QFETCH(bool, ok);
        const Installation inst;
        auto window = inst.start();
        const QString parts = inst.programFolder() + QStringLiteral("parts/");
        QVERIFY(QDir().mkpath(parts));
        const QByteArray storeBefore = readBytes(window->StoreFileName());
        // Starts true so the check below fails if the dialog never opened.
        bool listEnabled = true;
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFConfig *>(modal);
            if (!dialog)
                return false;
            listEnabled = dialog->CbxConfigName->isEnabled();
            dialog->EdtWorkingDir->setText(parts);
            dialog->ChbStayOpen->setChecked(true);
            if (ok)
                QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
            else
                dialog->reject();
            return true;
        });
        QTest::mouseClick(window->PnlMachine->SbnConfig, Qt::LeftButton);
        // The machine button locks the machine list in the dialog to the current machine.
        QVERIFY(!listEnabled);
        QCOMPARE(window->CurrentCfg().StayOpen, ok);
        // OK applies the new working folder and StayOpen to the current machine; Cancel keeps the
        // program folder as working folder.
        QCOMPARE(window->CurrentCfg().WorkingDir, ok ? parts : inst.programFolder());
        QCOMPARE(window->PnlPC->CurrentFolder(), ok ? parts : inst.programFolder());
        // The store file is byte-for-byte unchanged after either button.
        QCOMPARE(readBytes(window->StoreFileName()), storeBefore);
    }

    // The port typed into the dialog is the line the send goes out on.
    void sendOnThePortTypedInTheDialog()
    {
        // A served virtual CNC without flow control, listening on the port path it offers; the
        // window will send to that path.
        TVcncOptions options;
        options.FlowControl = false;
        TServedCnc cnc(options);
        const Installation inst;
        auto window = inst.start();
        window->activateWindow();
        // The window must be active before the mouse clicks below can reach it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QString parts = inst.programFolder() + QStringLiteral("parts/");
        QVERIFY(QDir().mkpath(parts));
        // The CNC has to receive exactly these bytes, CRLF endings and % lines included.
        const QByteArray program = "%\r\nO1000\r\nG0 X0 Y0\r\nM30\r\n%\r\n";
        writeBytes(parts + QStringLiteral("O1000.NC"), program);

        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFConfig *>(modal);
            if (!dialog)
                return false;
            // The port combo is editable; its text is selected and replaced by typing, as a user
            // would do, rather than picked from the list.
            dialog->PgCtrlConfig->setCurrentWidget(dialog->TshComPort);
            dialog->CbxComPort->lineEdit()->selectAll();
            QTest::keyClicks(dialog->CbxComPort->lineEdit(), cnc.Path());
            dialog->CbxSpeed->setCurrentText(QStringLiteral("115200"));
            // Save writes the port to the store before OK closes the dialog, which the stored
            // check at the end relies on.
            QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
            QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
            return true;
        });
        window->ActConfigSerial->trigger();
        QCOMPARE(window->CurrentCfg().ComPort, cnc.Path());

        window->GoToFolder(parts);
        TFileListView *view = window->PnlPC->LvFileList;
        QAbstractItemModel *model = view->model();
        QModelIndexList found;
        // The file list may fill after GoToFolder returns, so the case polls until the file
        // appears before clicking it.
        QVERIFY(QTest::qWaitFor([&] {
            found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("O1000.NC"), 1,
                                 Qt::MatchExactly);
            return !found.isEmpty();
        }));
        // Scrolled into view so its visual rectangle lies inside the viewport when clicked.
        view->scrollTo(found.first());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(found.first()).center());
        QTest::mouseClick(window->PnlMachine->BbnSend, Qt::LeftButton);
        // Waits up to 10 s for at least the program's length, then requires an exact match, so
        // extra or changed bytes fail the case.
        QVERIFY(QTest::qWaitFor([&] { return cnc.Received().size() >= program.size(); }, 10000));
        QCOMPARE(cnc.Received(), program);
        // The store keeps the port as typed.
        TCfgSerial stored;
        stored.LoadConfig(window->StoreFileName(), QStringLiteral("Default"));
        QCOMPARE(stored.ComPort, cnc.Path());
    }

private:
    // Filled by the reporter set in initTestCase and checked empty after each case.
    QStringList m_errors;
};

// QTEST_MAIN creates a full QApplication, which the widget cases need.
QTEST_MAIN(TestRSMain)
#include "tst_rsmain.moc"
