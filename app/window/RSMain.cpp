#include "app/window/RSMain.h"

#include "app/start/RSStartup.h"
#include "app/window/RSAbout.h"
#include "app/window/RSComLed.h"
#include "app/window/RSDialogLocale.h"
#include "app/window/RSHistoryDlg.h"
#include "app/window/RSMachinePanel.h"
#include "app/window/RSPCPanel.h"
#include "app/window/RSServerView.h"
#include "app/window/RSThumb.h"
#include "app/window/RSTransferController.h"
#include "config/RSCfgmng.h"
#include "config/RSConfig.h"
#include "lang/RSCaption.h"
#include "lang/RSLng.h"
#include "lang/RSLngWindow.h"
#include "lang/RSTranslator.h"
#include "log/RSLog.h"
#include "platform/ErrorReport.h"
#include "platform/Folders.h"
#include "prefs/RSAppliCfg.h"
#include "prefs/RSPref.h"
#include "serve/RSServer.h"
#include "transfer/RSTrans.h"
#include "viewer/RSView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace
{

// Bounds from the settings file kept wholly on the first screen, the primary one first, on
// which they lie: a larger window would never be seen whole (or, too large, never painted), and
// it would be saved again as it is. A null rectangle when the bounds are empty or lie on no
// screen.
QRect OnScreen(const TRect &saved)
{
    // The bounds come from a file: any 32-bit values, so they are worked out in 64 bits.
    const qint64 left = saved.Left;
    const qint64 top = saved.Top;
    const qint64 savedWidth = qint64(saved.Right) - left;
    const qint64 savedHeight = qint64(saved.Bottom) - top;
    if (savedWidth <= 0 || savedHeight <= 0)
        return QRect();
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen *screen : std::as_const(screens)) {
        const QRect area = screen->availableGeometry();
        const bool off = qint64(area.x()) + area.width() < left || qint64(saved.Right) < area.x() ||
                         qint64(area.y()) + area.height() < top || qint64(saved.Bottom) < area.y();
        if (off)
            continue;
        const int w = int(std::min<qint64>(savedWidth, area.width()));
        const int h = int(std::min<qint64>(savedHeight, area.height()));
        const int x = int(std::clamp<qint64>(left, area.x(), qint64(area.x()) + area.width() - w));
        const int y = int(std::clamp<qint64>(top, area.y(), qint64(area.y()) + area.height() - h));
        return QRect(x, y, w, h);
    }
    return QRect();
}

TRect BoundsOf(const QRect &rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

TFMain::TFMain(const QString &executablePath, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Vespira"));
    resize(640, 480);

    PnlPC = new TPCPanel(this);
    PnlMachine = new TMachinePanel(this);
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(PnlPC, 1);
    layout->addWidget(PnlMachine);
    setCentralWidget(central);

    SbrMain = named(new QStatusBar(this), "SbrMain");
    setStatusBar(SbrMain);
    CreateMenus();

    connect(PnlMachine->ActChangeMachine, &QAction::triggered, this,
            [this] { Guarded([this] { ActChangeMachineExecute(); }); });
    connect(PnlMachine->ActEditMachine, &QAction::triggered, this,
            [this] { Guarded([this] { ActEditMachineExecute(); }); });
    // The viewer shows the file modally; the list is read again afterwards, so that it shows
    // what the viewer saved, also when the file could not be shown.
    connect(PnlPC, &TPCPanel::ViewFileRequested, this, [this](const QString &path) {
        {
            TFView view(this, OnScreen(m_appliCfg->ViewerRect));
            Guarded([&view, &path] { view.ShowFile(path); });
            if (view.Bounds().isValid())
                m_appliCfg->ViewerRect = BoundsOf(view.Bounds());
        }
        PnlPC->ActReadDir->trigger();
    });
    connect(PnlPC, &TPCPanel::HistoryRequested, this, [this](const QString &path) {
        Guarded([&] {
            TFHistory history(path, m_currentCfg->ConfigName, this);
            history.exec();
        });
        PnlPC->ActReadDir->trigger();
    });

    FormCreate(executablePath, arguments);

    FThumb = new TFThumb(*m_appliCfg, this);
    connect(PnlPC, &TPCPanel::FileListMouseMove, this,
            [this](const QString &name) { Guarded([this, &name] { LvFileListMouseMove(name); }); });
}

TFMain::~TFMain() = default;

void TFMain::CreateMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MnuMain"));

    MnuFile = named(bar->addMenu(QStringLiteral("&File")), "MnuFile");
    MnuFile->addSeparator();
    ActFileQuit = named(MnuFile->addAction(QStringLiteral("&Esci")), "ActFileQuit");
    ActFileQuit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    MnuTools = named(bar->addMenu(QStringLiteral("&Strumenti")), "MnuTools");
    ActConfigSerial =
        named(MnuTools->addAction(QStringLiteral("&Configurazione macchine")), "ActConfigSerial");
    MnuLanguage = named(MnuTools->addMenu(QStringLiteral("&Lingua")), "MnuLanguage");
    LanguageGroup = new QActionGroup(this);
    LanguageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    QAction *italian = MnuLanguage->addAction(QStringLiteral("Italiano"));
    italian->setCheckable(true);
    italian->setChecked(true);
    LanguageGroup->addAction(italian);
    ActPreference = named(MnuTools->addAction(QStringLiteral("&Preferenze")), "ActPreference");

    MnuHelp = named(bar->addMenu(QStringLiteral("&?")), "MnuHelp");
    ActHelpChapter = named(MnuHelp->addAction(QStringLiteral("&Sommario")), "ActHelpChapter");
    ActHelpFind = named(MnuHelp->addAction(QStringLiteral("&Cerca")), "ActHelpFind");
    MnuHelp->addSeparator();
    ActHelpAbout = named(MnuHelp->addAction(QStringLiteral("&Informazioni su...")), "ActHelpAbout");
    ActHelpChapter->setVisible(false);
    ActHelpFind->setVisible(false);

    // Each command reports its own failure and the program carries on.
    const auto guard = [this](void (TFMain::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ActFileQuit, &QAction::triggered, this, guard(&TFMain::ActFileQuitExecute));
    connect(ActConfigSerial, &QAction::triggered, this, guard(&TFMain::ActConfigSerialExecute));
    connect(ActPreference, &QAction::triggered, this, guard(&TFMain::ActPreferenceExecute));
    connect(ActHelpChapter, &QAction::triggered, this, guard(&TFMain::ActHelpChapterExecute));
    connect(ActHelpFind, &QAction::triggered, this, guard(&TFMain::ActHelpFindExecute));
    connect(ActHelpAbout, &QAction::triggered, this, guard(&TFMain::ActHelpAboutExecute));
    connect(LanguageGroup, &QActionGroup::triggered, this,
            [this](QAction *entry) { Guarded([this, entry] { SelectLanguage(entry); }); });
}

void TFMain::FormCreate(const QString &executablePath, const QStringList &arguments)
{
    m_appliCfg = std::make_unique<TAppliCfg>();
    m_log = new TRSLog(this);
    connect(m_log, &TRSLog::Beep, this, [] { QApplication::beep(); });
    m_currentCfg = std::make_unique<TCfgSerial>();
    m_editCfg = std::make_unique<TCfgSerial>();

    m_engine = new TMySerialCom(m_currentCfg.get(), this);
    CreateLamps();

    m_lngTarget = std::make_unique<TMainLngTarget>(this);
    m_translator = new TTranslator(this);
    new TDialogLocale(this);

    // Start-up reports each step that fails and goes on with what it has: a window with
    // defaults is more use to the user than none.
    const TDataFiles files =
        OpenProgramData(executablePath, arguments, *m_appliCfg, *m_log, m_lngTarget.get());
    m_settingsFile = files.Settings;
    m_logFile = files.Log;
    m_storeFile = files.Store;
    // The controller and the server read the machines' extra settings beside the store.
    CreateTransferController();
    CreateServer();
    Guarded([this] { BuildLanguageMenu(); });
    ApplySettings();
}

void TFMain::CreateLamps()
{
    // The seven lamps follow the engine's port whether the panel is shown or not.
    auto *layout = new QHBoxLayout(PnlPC->PnlInfo);
    layout->setContentsMargins(4, 2, 4, 2);
    const struct {
        TComLedSignal signal;
        const char *ledName;
        const char *labelName;
        const char *caption;
    } lamps[] = {
        {lsConn, "ComLedConn", "LblConn", "Collegato"},
        {lsRing, "ComLedRI", "LblRI", "RI"},
        {lsRLSD, "ComLedCD", "LblCD", "CD"},
        {lsDSR, "ComLedDSR", "LblDSR", "DSR"},
        {lsCTS, "ComLedCTS", "LblCTS", "CTS"},
        {lsTx, "ComLedTx", "LblTx", "Tx"},
        {lsRx, "ComLedRx", "LblRx", "Rx"},
    };
    for (const auto &lamp : lamps) {
        auto *led = named(new TComLed(lamp.signal, PnlPC->PnlInfo), lamp.ledName);
        led->SetComPort(m_engine->ComPort());
        layout->addWidget(led);
        layout->addWidget(
            named(new QLabel(QLatin1String(lamp.caption), PnlPC->PnlInfo), lamp.labelName));
    }
    layout->addStretch(1);
}

void TFMain::CreateTransferController()
{
    m_transfer = new TTransferController(PnlMachine, PnlPC, m_engine, m_log, m_storeFile, this);
    connect(m_transfer, &TTransferController::TransferStateChanged, this,
            &TFMain::SetTransferState);
    connect(m_transfer, &TTransferController::CloseConfirmed, this, &QWidget::close);
}

void TFMain::CreateServer()
{
    // A served machine's line is the server's: a manual transfer is told so before it starts.
    m_server = new TServerFront(this, MnuTools, MnuLanguage->menuAction(), m_storeFile, [this] {
        return TServeLogSettings{DataFolder(), BaseName(), m_log->Enabled, m_log->LogItems};
    });
    m_server->ShowServedIn(SbrMain);
    m_server->SetShopView([this] { return m_appliCfg->ShopView; });
    m_transfer->SetPortCheck([this] {
        return m_server->MachineFree(this, m_currentCfg->ConfigName) &&
               m_portCheck.MayUse(this, *m_currentCfg, m_storeFile, m_server->Server()->Machines());
    });
    m_server->SetLineInUse([this](const QString &machine) {
        return machine == m_currentCfg->ConfigName &&
               (m_transfer->Session()->Busy() || m_engine->ComPort()->IsOpen());
    });
}

void TFMain::SetTransferState(bool active)
{
    MnuTools->setEnabled(!active);
    MnuTools->menuAction()->setEnabled(!active);
    PnlPC->TbrPC->setEnabled(!active);
    PnlPC->SetFollowing(!active);
    PnlMachine->CbxMachine->setEnabled(!active);
    PnlMachine->SbnConfig->setEnabled(!active);
    // The button follows its command, so the command goes too.
    PnlMachine->ActEditMachine->setEnabled(!active);
}

void TFMain::ApplySettings()
{
    // Start-up has loaded the language file; texts beyond it, Qt's dialogs among them, follow
    // the language in force.
    const QString &language = m_appliCfg->Language;
    m_translator->SetLanguage(LanguageFileExists(language) ? language : QStringLiteral("Italiano"));
    CheckLanguageEntry(language);

    QStringList names;
    Guarded([this, &names] { ReadConfigNames(m_storeFile, names); });
    QComboBox *box = PnlMachine->CbxMachine;
    {
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(names);
        const int index = int(ChooseMachine(names, *m_appliCfg));
        box->setCurrentIndex(index);
        if (index < 0)
            box->setEditText(QString());
    }
    Guarded([this] { ActChangeMachineExecute(); });

    PlaceWindow();
    PnlPC->SetFileListDisplay(m_appliCfg->FileListDisplay);
    PnlPC->PnlInfo->setVisible(m_appliCfg->InfoSignals);
}

void TFMain::PlaceWindow()
{
    const QRect bounds = m_appliCfg->SaveWindow ? OnScreen(m_appliCfg->WindowRect) : QRect();
    if (!bounds.isNull()) {
        setGeometry(bounds);
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    resize(640, 480);
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TFMain::CheckLanguageEntry(const QString &name)
{
    for (QAction *entry : LanguageGroup->actions())
        entry->setChecked(MenuCaptionToName(entry->text()) == name.toLower());
}

void TFMain::BuildLanguageMenu()
{
    const QStringList files = LanguageFileNames();
    if (!files.isEmpty()) {
        for (QAction *entry : LanguageGroup->actions()) {
            LanguageGroup->removeAction(entry);
            delete entry;
        }
    }
    for (const QString &file : files) {
        QAction *entry = MnuLanguage->addAction(Capitalize(file.left(file.size() - 4)));
        entry->setCheckable(true);
        LanguageGroup->addAction(entry);
    }
    MnuLanguage->menuAction()->setVisible(files.size() >= 2);
}

void TFMain::SelectLanguage(QAction *entry)
{
    const QString name = MenuCaptionToName(entry->text());
    for (QAction *other : LanguageGroup->actions())
        other->setChecked(other == entry);
    // The choice is kept only once its file has loaded: a damaged file is reported now and
    // not again at every start, and the menu shows the language still in force.
    try {
        ::LoadLanguage(name, m_lngTarget.get());
    } catch (...) {
        CheckLanguageEntry(m_appliCfg->Language);
        throw;
    }
    m_appliCfg->Language = name;
    m_translator->SetLanguage(name);
}

void TFMain::ApplyLogSettings()
{
    ::ApplyLogSettings(*m_appliCfg, *m_log);
}

void TFMain::GoToFolder(const QString &folder)
{
    PnlPC->GoToFolder(folder);
}

void TFMain::ActChangeMachineExecute()
{
    m_currentCfg->LoadConfig(m_storeFile, PnlMachine->CbxMachine->currentText());
    GoToFolder(m_currentCfg->WorkingDir);
}

void TFMain::ActEditMachineExecute()
{
    // Only the current machine can be edited from its button.
    TFConfig dialog(m_storeFile, m_currentCfg.get(), this);
    if (dialog.EditConfig(*m_currentCfg, false) &&
        WithBackslash(m_currentCfg->WorkingDir) != PnlPC->CurrentFolder())
        GoToFolder(m_currentCfg->WorkingDir);
}

void TFMain::ActConfigSerialExecute()
{
    // The edit copy reaches the current machine only when the dialog ended on that machine;
    // the list is refilled in every case, also after an error, keeping the text the box shows.
    const auto refill = qScopeGuard([this] { Guarded([this] { RefillMachineList(); }); });
    TFConfig dialog(m_storeFile, m_currentCfg.get(), this);
    m_currentCfg->AssignTo(*m_editCfg);
    if (dialog.EditConfig(*m_editCfg, true) && m_editCfg->ConfigName == m_currentCfg->ConfigName)
        m_editCfg->AssignTo(*m_currentCfg);
}

void TFMain::RefillMachineList()
{
    QComboBox *box = PnlMachine->CbxMachine;
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    QStringList names;
    ReadConfigNames(m_storeFile, names);
    box->addItems(names);
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

void TFMain::ActPreferenceExecute()
{
    // Whatever closed the dialog, and even when it failed, the log and the lamps follow at
    // once what the settings then hold.
    Guarded([this] {
        TFPreference dialog(*m_appliCfg, this);
        dialog.Execute();
    });
    ApplyLogSettings();
    PnlPC->PnlInfo->setVisible(m_appliCfg->InfoSignals);
}

void TFMain::ActHelpAboutExecute()
{
    TFAbout about(this);
    about.exec();
}

void TFMain::ActHelpChapterExecute()
{
    m_lngTarget->OpenHelpFile();
}

void TFMain::ActHelpFindExecute()
{
    m_lngTarget->OpenHelpFile();
}

void TFMain::ActFileQuitExecute()
{
    close();
}

void TFMain::LvFileListMouseMove(const QString &name)
{
    if (!m_appliCfg->Thumbnails || name.isEmpty()) {
        FThumb->hide();
        return;
    }
    FThumb->ShowThumbnail(PnlPC->CurrentFolder(), name);
    if (!FThumb->isVisible())
        return;
    // Level with the top of the file list, and beside the machine panel rather than over it: the
    // follow-up list and the transfer buttons stay in sight, during a transfer too.
    const int machineLeft = PnlMachine->mapToGlobal(QPoint()).x();
    FThumb->move(machineLeft - 10 - FThumb->frameGeometry().width(),
                 frameGeometry().y() + PnlPC->LvFileList->y() + 50);
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TFMain::FormShow()
{
    SbrMain->clearMessage();
    PnlMachine->SbnConfig->setText(QString());
    PnlMachine->LblTransmittedCharTitle->hide();
    m_shown = true;
    PnlPC->SetShown(true);
    PnlPC->LvFileList->setFocus();
    m_log->Filename = m_logFile;
    m_log->RemoveStaleSpills();
    m_log->Reset();
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // A running transfer is stopped only when the user says so.
    if (m_transfer && !m_transfer->CloseQuery()) {
        event->ignore();
        return;
    }
    // Nor does serving end without a word.
    if (!m_server->CloseQuery()) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    // The served machines let their lines go before the window frees what they were given.
    m_server->StopAndWait();
    event->accept();
}

void TFMain::FormCloseQuery()
{
    m_engine->SetStopped(true);
    m_appliCfg->Machine = PnlMachine->CbxMachine->currentText();
    m_appliCfg->WindowRect = BoundsOf(geometry());
    m_appliCfg->FileListDisplay = PnlPC->FileListDisplay();
    // A settings file that cannot be written never keeps the program from closing.
    Guarded([this] { m_appliCfg->WriteToFile(m_settingsFile); });
}
