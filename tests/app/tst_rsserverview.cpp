// The server view of the main window, driven as a user would: the machines of the store are
// served on virtual CNCs, and the manual transfer commands keep off a served machine's line.
#include "app/RSMain.h"
#include "app/RSPCPanel.h"
#include "app/RSServerView.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "platform/ErrorReport.h"
#include "platform/Folders.h"
#include "prefs/RSAppliCfg.h"
#include "tests/MainWindow.h"
#include "tests/TestFiles.h"
#include "tests/WidgetTest.h"
#include "tools/vcnc/ServedCnc.h"
#include "transfer/RSMachinePanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

const QByteArray Part = "%\r\nO1000\r\nM30\r\n%\r\n"; // on the PC, to send
const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nM30\r\n%\r\n";

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A program folder with its store of machines, each with a folder of its own; the window starts
// on the first machine.
class TShopInstallation
{
public:
    TShopInstallation()
    {
        QDir(m_dir.path()).mkpath(u"prog"_s);
        // The store's backup goes to the program folder, as when the window runs.
        SettleFolders(ProgramFolder() + u"vespira"_s, {});
        CreateDefaultConfigFile(Store());
        TCfgSerial().DeleteConfig(Store(), u"Default"_s);
    }

    QString ProgramFolder() const { return m_dir.path() + u"/prog/"_s; }
    QString Store() const { return ProgramFolder() + u"vespira.crs"_s; }
    QString Folder(const QString &machine) const { return ProgramFolder() + machine + u'/'; }

    void AddMachine(const QString &name, const QString &port, bool served, bool stayOpen = false)
    {
        TCfgSerial cfg = VcncRecord(port);
        cfg.StayOpen = stayOpen;
        cfg.ConfigName = name;
        cfg.WorkingDir = Folder(name);
        QVERIFY(QDir().mkpath(cfg.WorkingDir));
        cfg.SaveConfig(Store(), name);
        TMachineExtra extra;
        extra.Served = served;
        extra.IdleTime = 1;
        extra.RequestDelay = 0;
        WriteMachineExtra(MachineExtraFile(Store()), name, extra);
    }

    std::unique_ptr<TFMain> Start() const
    {
        auto window = std::make_unique<TFMain>(ProgramFolder() + u"vespira"_s, QStringList());
        window->show();
        return window;
    }

private:
    QTemporaryDir m_dir;
};

// The machine "MILL 1" of a store, on a virtual CNC (at Baud, 0: as fast as it goes).
struct TCncShop {
    explicit TCncShop(bool served, bool stayOpen = false, long baud = 0) : Cnc(Options(baud))
    {
        Inst.AddMachine(u"MILL 1"_s, Cnc.Path(), served, stayOpen);
        QFile file(Inst.Folder(u"MILL 1"_s) + u"O1000.NC"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Part);
    }

    static TVcncOptions Options(long baud)
    {
        TVcncOptions options;
        options.FlowControl = false;
        options.Baud = baud;
        return options;
    }

    TServedCnc Cnc;
    TShopInstallation Inst;
};

// Opens the server view from the Tools menu.
TFServer *OpenServerView(TFMain *window)
{
    auto *command = window->findChild<QAction *>(u"ActServer"_s);
    if (!command || !Named<QMenu>(window, "MnuTools")->actions().contains(command))
        return nullptr;
    command->trigger();
    return window->findChild<TFServer *>();
}

int RowOf(const TFServer *view, const QString &machine)
{
    for (int row = 0; row < view->GrdMachines->rowCount(); ++row) {
        if (view->GrdMachines->item(row, TFServer::ColMachine)->text() == machine)
            return row;
    }
    return -1;
}

QString Cell(const TFServer *view, const QString &machine, int column)
{
    const int row = RowOf(view, machine);
    const QTableWidgetItem *item = row < 0 ? nullptr : view->GrdMachines->item(row, column);
    return item ? item->text() : u"<none>"_s;
}

void SelectMachine(TFServer *view, const QString &machine)
{
    const int row = RowOf(view, machine);
    QVERIFY(row >= 0);
    const QRect cell = view->GrdMachines->visualItemRect(view->GrdMachines->item(row, 0));
    QTest::mouseClick(view->GrdMachines->viewport(), Qt::LeftButton, {}, cell.center());
}

// Clicks the file Name in the PC's list.
void SelectFile(TFMain *window, const QString &name)
{
    TFileListView *list = PC(*window)->LvFileList;
    QAbstractItemModel *model = list->model();
    QModelIndexList found;
    QVERIFY(QTest::qWaitFor(
        [&] {
            found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            return !found.isEmpty();
        },
        Long));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(found.first()).center());
}

bool WaitForState(const TFServer *view, const QString &machine, TServeState state)
{
    return QTest::qWaitFor(
        [&] { return Cell(view, machine, TFServer::ColState) == ServeStateText(state); }, Long);
}

} // namespace

class TestRSServerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SetErrorReporter([this](const QString &message) { m_errors << message; });
    }
    void init() { m_errors.clear(); }
    void cleanup() { QCOMPARE(m_errors, QStringList()); }

    // Every machine of the store is listed, with its served flag, stopped; one window only.
    void listsTheMachinesOfTheStore()
    {
        TShopInstallation inst;
        inst.AddMachine(u"MILL 1"_s, u"/nonexistent/a"_s, true);
        inst.AddMachine(u"LATHE"_s, u"/nonexistent/b"_s, false);
        auto window = inst.Start();
        // The command follows the window's language, Italian here.
        auto *command = window->findChild<QAction *>(u"ActServer"_s);
        QVERIFY(command);
        QTRY_COMPARE_WITH_TIMEOUT(command->text(), u"&Server..."_s, Long);
        TFServer *view = OpenServerView(window.get());
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), u"Server"_s);
        QCOMPARE(view->BtnStart->text(), u"&Avvia"_s);
        QVERIFY(!view->isModal());
        QCOMPARE(view->GrdMachines->rowCount(), 2);
        QCOMPARE(Cell(view, u"MILL 1"_s, TFServer::ColServed), TFServer::tr("yes"));
        QCOMPARE(Cell(view, u"LATHE"_s, TFServer::ColServed), TFServer::tr("no"));
        for (const QString &machine : {u"MILL 1"_s, u"LATHE"_s}) {
            QCOMPARE(Cell(view, machine, TFServer::ColState), ServeStateText(TServeState::Stopped));
            QCOMPARE(Cell(view, machine, TFServer::ColProgram), QString());
        }
        QCOMPARE(OpenServerView(window.get()), view);
        QCOMPARE(window->findChildren<TFServer *>().size(), 1);

        // A machine marked served meanwhile shows so when the view comes back to the front.
        TMachineExtra extra = ReadMachineExtra(MachineExtraFile(inst.Store()), u"LATHE"_s);
        extra.Served = true;
        WriteMachineExtra(MachineExtraFile(inst.Store()), u"LATHE"_s, extra);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(OpenServerView(window.get()));
        QVERIFY(QTest::qWaitFor(
            [&] { return Cell(view, u"LATHE"_s, TFServer::ColServed) == TFServer::tr("yes"); },
            Long));
    }

    // A selected machine is served: its line is held, what it punches is stored and shown as its
    // last program, and Stop lets the line go.
    void servesTheSelectedMachine()
    {
        TCncShop shop(false);
        TServedCnc &cnc = shop.Cnc;
        const TShopInstallation &inst = shop.Inst;
        // The machines' own logs follow the program's log settings.
        TAppliCfg settings;
        settings.LogFile = true;
        settings.WriteToFile(inst.ProgramFolder() + u"vespira.ini"_s);
        auto window = inst.Start();
        TFServer *view = OpenServerView(window.get());
        QVERIFY(view);

        SelectMachine(view, u"MILL 1"_s);
        QTest::mouseClick(view->BtnStart, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QVERIFY(window->Server()->Server()->IsServed(u"MILL 1"_s));
        QVERIFY(QTest::qWaitFor([&] { return cnc->PeerOpens() > 0; }, Long));

        cnc->Punch(Program.toStdString());
        QVERIFY(QTest::qWaitFor(
            [&] { return Cell(view, u"MILL 1"_s, TFServer::ColProgram) == u"O1234.NC"_s; }, Long));
        QVERIFY(!Cell(view, u"MILL 1"_s, TFServer::ColTime).isEmpty());
        QCOMPARE(ReadFile(inst.Folder(u"MILL 1"_s) + u"O1234.NC"_s), Program);
        QCOMPARE(Cell(view, u"MILL 1"_s, TFServer::ColError), QString());

        QTest::mouseClick(view->BtnStop, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
        QVERIFY(!window->Server()->Server()->IsServed(u"MILL 1"_s));
        QVERIFY(QTest::qWaitFor([&] { return cnc->PeerOpens() == 0; }, Long));
        // The machine kept its own log, beside the program's, with the log settings in force.
        QVERIFY(QFile::exists(inst.ProgramFolder() + u"vespira-MILL_1.log"_s));
        // The last program stays on show, also once the view is closed and opened again.
        QCOMPARE(Cell(view, u"MILL 1"_s, TFServer::ColProgram), u"O1234.NC"_s);
        QTest::mouseClick(view->BtnClose, Qt::LeftButton);
        QVERIFY(!view->isVisible());
        QCOMPARE(OpenServerView(window.get()), view);
        QCOMPARE(Cell(view, u"MILL 1"_s, TFServer::ColProgram), u"O1234.NC"_s);
    }

    void aPunchCutShortIsKeptApart_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("Stop") << false;
        QTest::newRow("the window closes") << true;
    }

    // A program punched while the machine stops being served is not whole: the program of its
    // number stays, the part that came is kept apart, and the view and the file list say so.
    void aPunchCutShortIsKeptApart()
    {
        QFETCH(bool, closeWindow);
        TCncShop shop(true, false, 9600);
        const TShopInstallation &inst = shop.Inst;
        const QString folder = inst.Folder(u"MILL 1"_s);
        const QByteArray good = "%\r\nO2000\r\n(GOOD)\r\nM30\r\n%\r\n";
        writeBytes(folder + u"O2000.NC"_s, good);
        auto window = inst.Start();
        TFServer *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));

        const QByteArray punch = "%\r\nO2000\r\n" + QByteArray(20000, 'G');
        shop.Cnc->Punch(punch.toStdString());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QFileInfoList part = QDir(folder).entryInfoList({u".vespira-receive-*"_s},
                                                                      QDir::Files | QDir::Hidden);
                return !part.isEmpty() && part.first().size() > 1000;
            },
            Long));
        if (closeWindow) {
            window->close();
            QVERIFY(!window->Server()->Server()->IsRunning());
        } else {
            QTest::mouseClick(view->BtnStopAll, Qt::LeftButton);
            QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
        }

        QCOMPARE(ReadFile(folder + u"O2000.NC"_s), good);
        const QStringList apart = QDir(folder + u"Incomplete"_s).entryList(QDir::Files);
        QCOMPARE(apart.size(), 1);
        QVERIFY2(apart.first().startsWith(u"O2000."_s), qPrintable(apart.first()));
        const QByteArray kept = ReadFile(folder + u"Incomplete/"_s + apart.first());
        QVERIFY(kept.size() > 1000 && kept.size() < punch.size());
        QCOMPARE(kept, punch.left(kept.size()));
        QVERIFY(QDir(folder)
                    .entryList({u".vespira-receive-*"_s}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        if (closeWindow)
            return;
        QCOMPARE(
            Cell(view, u"MILL 1"_s, TFServer::ColProgram),
            TFServer::tr("%1 incomplete: %2").arg(apart.first(), TMachineServer::tr("stopped")));
        QVERIFY(!Cell(view, u"MILL 1"_s, TFServer::ColTime).isEmpty());
        // The window's file list, on the machine's folder, shows where the part went.
        SelectFile(window.get(), u"Incomplete"_s);
    }

    // A port that cannot be opened shows the machine in error, with the cause.
    void aPortThatCannotBeOpenedShowsTheError()
    {
        TShopInstallation inst;
        inst.AddMachine(u"MILL 1"_s, inst.ProgramFolder() + u"no-such-port"_s, true);
        auto window = inst.Start();
        TFServer *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Error));
        QVERIFY(!Cell(view, u"MILL 1"_s, TFServer::ColError).isEmpty());
        QTest::mouseClick(view->BtnStopAll, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
    }

    // Send and Receive on a served machine say so and move nothing; closing the window stops
    // the server and lets the line go.
    void manualTransferOnAServedMachineIsRefused()
    {
        TCncShop shop(true);
        TServedCnc &cnc = shop.Cnc;
        const TShopInstallation &inst = shop.Inst;
        auto window = inst.Start();
        QCOMPARE(window->CurrentCfg().ConfigName, u"MILL 1"_s);
        TFServer *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));

        SelectFile(window.get(), u"O1000.NC"_s);
        const QString followup = Machine(*window)->MemFollowup->toPlainText();
        const QString expected =
            TServerCommand::tr("The machine \"%s\" is being served; stop serving it before "
                               "sending or receiving by hand.")
                .replace(u"%s"_s, u"MILL 1"_s);
        QCOMPARE(
            MessageDuring("BtnOk",
                          [&] { QTest::mouseClick(Machine(*window)->BbnSend, Qt::LeftButton); }),
            expected);
        // Receive asks for no file either.
        QCOMPARE(
            MessageDuring("BtnOk",
                          [&] { QTest::mouseClick(Machine(*window)->BbnReceive, Qt::LeftButton); }),
            expected);
        QCOMPARE(Machine(*window)->MemFollowup->toPlainText(), followup);
        QTest::qWait(300);
        QCOMPARE(cnc.Received(), QByteArray());
        QVERIFY(window->Server()->Server()->IsServed(u"MILL 1"_s));

        // Another machine's transfer is no business of the server's check.
        QVERIFY(window->Server()->MachineFree(window.get(), u"LATHE"_s));

        window->close();
        QVERIFY(!window->Server()->Server()->IsRunning());
        QVERIFY(QTest::qWaitFor([&] { return cnc->PeerOpens() == 0; }, Long));
    }

    // A line that the window's own send keeps open is not served until it is let go.
    void aLineTheWindowHoldsIsNotServed()
    {
        TCncShop shop(false, true);
        TServedCnc &cnc = shop.Cnc;
        auto window = shop.Inst.Start();
        SelectFile(window.get(), u"O1000.NC"_s);
        QTest::mouseClick(Machine(*window)->BbnSend, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return cnc.Received() == Part; }, Long));
        // The send ends after the last byte is out.
        QTRY_VERIFY_WITH_TIMEOUT(Machine(*window)->BbnDisconnect->isVisible(), Long);

        TFServer *view = OpenServerView(window.get());
        QVERIFY(view);
        SelectMachine(view, u"MILL 1"_s);
        QTest::mouseClick(view->BtnStart, Qt::LeftButton);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(u"\"MILL 1\""_s), qPrintable(m_errors.first()));
        m_errors.clear();
        QVERIFY(!window->Server()->Server()->IsServed(u"MILL 1"_s));
        QCOMPARE(Cell(view, u"MILL 1"_s, TFServer::ColState), ServeStateText(TServeState::Stopped));

        QTest::mouseClick(Machine(*window)->BbnDisconnect, Qt::LeftButton);
        QTest::mouseClick(view->BtnStart, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
    }

private:
    QStringList m_errors;
};

QTEST_MAIN(TestRSServerView)
#include "tst_rsserverview.moc"
