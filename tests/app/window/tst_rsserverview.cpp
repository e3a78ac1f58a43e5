// The server view of the main window, driven as a user would: the machines of the store are
// served on virtual CNCs, and the manual transfer commands keep off a served machine's line.
#include "app/window/RSMachinePanel.h"
#include "app/window/RSMain.h"
#include "app/window/RSPCPanel.h"
#include "app/window/RSServerView.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "platform/Folders.h"
#include "prefs/RSAppliCfg.h"
#include "tests/ErrorReports.h"
#include "tests/MainWindow.h"
#include "tests/TestFiles.h"
#include "tests/WidgetTest.h"
#include "tests/shopview/ShopTools.h"
#include "tools/vcnc/ServedCnc.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

const QByteArray Part = "%\r\nO1000\r\nM30\r\n%\r\n"; // on the PC, to send
const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nM30\r\n%\r\n";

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
        MakeServedStore(Store());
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
        AddServedMachine(Store(), cfg, served);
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
TServerWindow *OpenServerView(TFMain *window)
{
    auto *command = window->findChild<QAction *>(u"ActServer"_s);
    if (!command || !Named<QMenu>(window, "MnuTools")->actions().contains(command))
        return nullptr;
    command->trigger();
    return window->findChild<TServerWindow *>();
}

// The text of a machine's cell, as the view shows it; "<none>" when the machine has no row.
QString Cell(const TServerWindow *view, const QString &machine, int column)
{
    const int row = view->Model()->Row(machine);
    return row < 0 ? u"<none>"_s : view->Model()->index(row, column).data().toString();
}

void SelectMachine(TServerWindow *view, const QString &machine)
{
    const int row = view->Model()->Row(machine);
    QVERIFY(row >= 0);
    const QRect cell = view->GrdMachines->visualRect(view->Model()->index(row, 0));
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

bool WaitForState(const TServerWindow *view, const QString &machine, TServeState state)
{
    return QTest::qWaitFor(
        [&] { return Cell(view, machine, TServerTableModel::ColState) == ServeStateText(state); },
        Long);
}

// The percentage a machine's transfer cell draws as a bar; -1 when it draws none.
int Percent(const TServerWindow *view, const QString &machine)
{
    const int row = view->Model()->Row(machine);
    const QVariant percent = row < 0 ? QVariant()
                                     : view->Model()
                                           ->index(row, TServerTableModel::ColTransfer)
                                           .data(TServerTableModel::PercentRole);
    return percent.isValid() ? percent.toInt() : -1;
}

// A question box that showed while a command ran: its text and default button.
struct TQuestion {
    bool Shown = false;
    QString Text;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
};

// Runs command and answers the question box that shows meanwhile with Answer.
TQuestion QuestionDuring(QMessageBox::StandardButton answer, const std::function<void()> &command)
{
    TQuestion seen;
    seen.Shown = AnswerDuring(
        [&seen, answer](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->isVisible() || !box->button(answer))
                return false;
            seen.Text = box->text();
            seen.Default = box->standardButton(box->defaultButton());
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
            return true;
        },
        command);
    return seen;
}

} // namespace

class TestRSServerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { m_errors.messages.clear(); }
    void cleanup() { QCOMPARE(m_errors.messages, QStringList()); }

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
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), u"Server"_s);
        QCOMPARE(view->BtnStart->text(), u"&Avvia"_s);
        QVERIFY(!view->isModal());
        QCOMPARE(view->Model()->rowCount(), 2);
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColServed),
                 TServerTableModel::tr("yes"));
        QCOMPARE(Cell(view, u"LATHE"_s, TServerTableModel::ColServed), TServerTableModel::tr("no"));
        for (const QString &machine : {u"MILL 1"_s, u"LATHE"_s}) {
            QCOMPARE(Cell(view, machine, TServerTableModel::ColState),
                     ServeStateText(TServeState::Stopped));
            QCOMPARE(Cell(view, machine, TServerTableModel::ColProgram), QString());
        }
        QCOMPARE(OpenServerView(window.get()), view);
        QCOMPARE(window->findChildren<TServerWindow *>().size(), 1);

        // The store is read again when it changed, not at every activation.
        QSignalSpy reread(view->Model(), &QAbstractItemModel::modelReset);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(OpenServerView(window.get()));
        QVERIFY(QTest::qWaitForWindowActive(view));
        QCOMPARE(reread.size(), 0);

        // A machine marked served meanwhile shows so when the view comes back to the front.
        TMachineExtra extra = ReadMachineExtra(MachineExtraFile(inst.Store()), u"LATHE"_s);
        extra.Served = true;
        WriteMachineExtra(MachineExtraFile(inst.Store()), u"LATHE"_s, extra);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(OpenServerView(window.get()));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return Cell(view, u"LATHE"_s, TServerTableModel::ColServed) ==
                       TServerTableModel::tr("yes");
            },
            Long));
        QCOMPARE(reread.size(), 1);
    }

    // The web page of the settings comes with the first machine served, and shows it.
    void servesTheShopPageOfTheSettings()
    {
        TCncShop shop(true);
        TAppliCfg settings;
        settings.ShopView.Http = QString::number(FreePort());
        settings.WriteToFile(shop.Inst.ProgramFolder() + u"vespira.ini"_s);
        auto window = shop.Inst.Start();
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        const quint16 port = settings.ShopView.Http.toUShort();
        QTRY_COMPARE_WITH_TIMEOUT(
            Object(HttpGet(port, u"/api/machines/MILL%201"_s).Body)[u"state"_s].toString(),
            u"open"_s, Long);
        QVERIFY(HttpGet(port, u"/"_s).Body.contains("<html lang=\"it\">"));
        QTest::mouseClick(view->BtnStopAll, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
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
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);

        SelectMachine(view, u"MILL 1"_s);
        QTest::mouseClick(view->BtnStart, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QVERIFY(window->Server()->Server()->IsServed(u"MILL 1"_s));
        QVERIFY(QTest::qWaitFor([&] { return cnc->PeerOpens() > 0; }, Long));

        cnc->Punch(Program.toStdString());
        QVERIFY(QTest::qWaitFor(
            [&] { return Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram) == u"O1234.NC"_s; },
            Long));
        QVERIFY(!Cell(view, u"MILL 1"_s, TServerTableModel::ColTime).isEmpty());
        QCOMPARE(readBytes(inst.Folder(u"MILL 1"_s) + u"O1234.NC"_s), Program);
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColError), QString());

        // Once the receive has ended, Stop asks nothing.
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QTest::mouseClick(view->BtnStop, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
        QVERIFY(!window->Server()->Server()->IsServed(u"MILL 1"_s));
        QVERIFY(QTest::qWaitFor([&] { return cnc->PeerOpens() == 0; }, Long));
        // The machine kept its own log, beside the program's, with the log settings in force.
        QVERIFY(QFile::exists(inst.ProgramFolder() + u"vespira-MILL_1.log"_s));
        // The last program stays on show, also once the view is closed and opened again.
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram), u"O1234.NC"_s);
        QTest::mouseClick(view->BtnClose, Qt::LeftButton);
        QVERIFY(!view->isVisible());
        QCOMPARE(OpenServerView(window.get()), view);
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram), u"O1234.NC"_s);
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
        TServerWindow *view = OpenServerView(window.get());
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
        // Both ways of ending it ask first, a program coming in; Yes ends it.
        if (closeWindow) {
            QVERIFY(QuestionDuring(QMessageBox::Yes, [&] { window->close(); }).Shown);
            QVERIFY(!window->isVisible());
            QVERIFY(!window->Server()->Server()->IsRunning());
        } else {
            QVERIFY(QuestionDuring(QMessageBox::Yes, [&] {
                        QTest::mouseClick(view->BtnStopAll, Qt::LeftButton);
                    }).Shown);
            QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
        }

        QCOMPARE(readBytes(folder + u"O2000.NC"_s), good);
        const QStringList apart = QDir(folder + u"Incomplete"_s).entryList(QDir::Files);
        QCOMPARE(apart.size(), 1);
        QVERIFY2(apart.first().startsWith(u"O2000."_s), qPrintable(apart.first()));
        const QByteArray kept = readBytes(folder + u"Incomplete/"_s + apart.first());
        QVERIFY(kept.size() > 1000 && kept.size() < punch.size());
        QCOMPARE(kept, punch.left(kept.size()));
        QVERIFY(QDir(folder)
                    .entryList({u".vespira-receive-*"_s}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        if (closeWindow)
            return;
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram),
                 TServerTableModel::tr("%1 incomplete: %2")
                     .arg(apart.first(), TMachineServer::tr("stopped")));
        QVERIFY(!Cell(view, u"MILL 1"_s, TServerTableModel::ColTime).isEmpty());
        // The window's file list, on the machine's folder, shows where the part went.
        SelectFile(window.get(), u"Incomplete"_s);
    }

    // A port that cannot be opened shows the machine in error, with the cause; once the port is
    // there and opens, the error goes.
    void aPortThatCannotBeOpenedShowsTheError()
    {
        TServedCnc cnc(TCncShop::Options(0));
        TShopInstallation inst;
        const QString port = inst.ProgramFolder() + u"no-such-port"_s;
        inst.AddMachine(u"MILL 1"_s, port, true);
        auto window = inst.Start();
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Error));
        QVERIFY(!Cell(view, u"MILL 1"_s, TServerTableModel::ColError).isEmpty());

        QVERIFY(QFile::link(cnc.Path(), port));
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColError), QString());
        QTest::mouseClick(view->BtnStopAll, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
    }

    // Closing the window while machines are served asks first, No being the default: No keeps
    // them served, Yes stops them and the window closes. The status bar shows which machines
    // are served, and how they stand.
    void quittingWhileServingAsks_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("No keeps serving") << false;
        QTest::newRow("Yes stops and quits") << true;
    }

    void quittingWhileServingAsks()
    {
        QFETCH(bool, quit);
        TCncShop shop(true);
        TServedCnc lathe(TCncShop::Options(0));
        shop.Inst.AddMachine(u"LATHE"_s, lathe.Path(), true);
        auto window = shop.Inst.Start();
        auto *served = Named<QToolButton>(window.get(), "BtnServed");
        QVERIFY(!served->isVisible());
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QVERIFY(WaitForState(view, u"LATHE"_s, TServeState::Open));
        const QString open = ServeStateText(TServeState::Open);
        QTRY_COMPARE_WITH_TIMEOUT(served->text(),
                                  TServerFront::tr("Served: %1")
                                      .arg(u"%1 (%2)"_s.arg(u"LATHE"_s, open) + u", "_s +
                                           u"%1 (%2)"_s.arg(u"MILL 1"_s, open)),
                                  Long);
        QVERIFY(served->isVisible());
        QTest::mouseClick(view->BtnClose, Qt::LeftButton);
        // The status bar opens the view.
        QTest::mouseClick(served, Qt::LeftButton);
        QVERIFY(view->isVisible());

        const TQuestion asked =
            QuestionDuring(quit ? QMessageBox::Yes : QMessageBox::No, [&] { window->close(); });
        QVERIFY(asked.Shown);
        QCOMPARE(
            asked.Text,
            TServerFront::tr("%n machine(s) are being served; stop serving and quit?", nullptr, 2));
        QCOMPARE(asked.Default, QMessageBox::No);
        QCOMPARE(window->isVisible(), !quit);
        QCOMPARE(window->Server()->Server()->IsRunning(), !quit);
        if (quit) {
            QVERIFY(QTest::qWaitFor([&] { return shop.Cnc->PeerOpens() == 0; }, Long));
            return;
        }
        QVERIFY(shop.Cnc->PeerOpens() > 0);
        // Still served: what the machine punches is stored.
        shop.Cnc->Punch(Program.toStdString());
        QVERIFY(QTest::qWaitFor(
            [&] { return Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram) == u"O1234.NC"_s; },
            Long));
        // Once the receive has ended, Stop all asks nothing.
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QTest::mouseClick(view->BtnStopAll, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Stopped));
        QVERIFY(WaitForState(view, u"LATHE"_s, TServeState::Stopped));
        QTRY_VERIFY_WITH_TIMEOUT(!served->isVisible(), Long);
        // Nothing served, nothing asked.
        QVERIFY(!QuestionDuring(QMessageBox::No, [&] { window->close(); }).Shown);
        QVERIFY(!window->isVisible());
    }

    // While a program comes in or goes out, its row shows the bytes and how far it is (a bar for
    // a send); Stop or Stop all asks first, and No lets the transfer go on to its end, whose
    // bytes stay on show.
    void aTransferUnderWayShowsItsProgressAndAsksBeforeAStop_data()
    {
        QTest::addColumn<bool>("answer"); // false: a punch
        QTest::addColumn<QString>("button");
        QTest::newRow("punch, Stop") << false << u"BtnStop"_s;
        QTest::newRow("punch, Stop all") << false << u"BtnStopAll"_s;
        QTest::newRow("answer, Stop") << true << u"BtnStop"_s;
    }

    void aTransferUnderWayShowsItsProgressAndAsksBeforeAStop()
    {
        QFETCH(bool, answer);
        QFETCH(QString, button);
        // A pseudo-terminal takes about 12 kB from the PC at once: an answer must be longer for
        // its send to take a while, so the line is faster.
        TCncShop shop(true, false, answer ? 115200 : 9600);
        const QString folder = shop.Inst.Folder(u"MILL 1"_s);
        QByteArray program = "%\r\nO3000\r\n";
        while (program.size() < (answer ? 48000 : 8000))
            program += "G1 X10. Y20.\r\n";
        program += "M30\r\n%\r\n";
        if (answer)
            writeBytes(folder + u"O3000.NC"_s, program);
        auto window = shop.Inst.Start();
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        SelectMachine(view, u"MILL 1"_s);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));

        if (answer)
            shop.Cnc->PunchRequest("O3000");
        else
            shop.Cnc->Punch(program.toStdString());
        const TServeState moving = answer ? TServeState::Sending : TServeState::Receiving;
        // The figures come while it moves (the cell is empty when it begins): a send's share as
        // a bar, short of its end.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return Cell(view, u"MILL 1"_s, TServerTableModel::ColState) ==
                           ServeStateText(moving) &&
                       !Cell(view, u"MILL 1"_s, TServerTableModel::ColTransfer).isEmpty();
            },
            Long));
        QVERIFY(Cell(view, u"MILL 1"_s, TServerTableModel::ColTransfer) !=
                TServerTableModel::tr("%Ln byte(s)", nullptr, int(program.size())));
        if (answer)
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const int percent = Percent(view, u"MILL 1"_s);
                    return percent > 0 && percent < 100;
                },
                Long));
        else
            QCOMPARE(Percent(view, u"MILL 1"_s), -1);

        const TQuestion asked = QuestionDuring(QMessageBox::No, [&] {
            QTest::mouseClick(Named<QPushButton>(view, qPrintable(button)), Qt::LeftButton);
        });
        QVERIFY(asked.Shown);
        QCOMPARE(asked.Default, QMessageBox::No);
        QVERIFY2(asked.Text.contains(u"\"MILL 1\""_s), qPrintable(asked.Text));

        // Whole, to its end.
        QVERIFY(QTest::qWaitFor(
            [&] { return Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram) == u"O3000.NC"_s; },
            Long));
        if (answer)
            QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc.Received(), program, Long);
        else
            QCOMPARE(readBytes(folder + u"O3000.NC"_s), program);
        QVERIFY(window->Server()->Server()->IsServed(u"MILL 1"_s));
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColTransfer),
                 TServerTableModel::tr("%Ln byte(s)", nullptr, int(program.size())));
        QCOMPARE(Percent(view, u"MILL 1"_s), -1);
    }

    // A request that cannot be served shows what was asked and why it was refused; one that is
    // served shows the program sent.
    void aRequestShowsWhatWasAsked_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("sent"); // empty: refused
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("why");
        const auto request = [](const char *comment) {
            return QByteArray::fromStdString(TVirtualCnc::RequestProgram(comment));
        };
        QTest::newRow("served") << request("O1000") << u"O1000.NC"_s << QString() << QString();
        QTest::newRow("no such program")
            << request("O7777") << QString() << u"O7777"_s << u"NOT FOUND"_s;
        QTest::newRow("no block") << request("O1000 N900") << QString() << u"O1000 N900"_s
                                  << u"NOT FOUND"_s;
        QTest::newRow("no comment") << QByteArray("%\r\nO9999\r\nM30\r\n%\r\n") << QString()
                                    << QString() << u"NO COMMENT"_s;
    }

    void aRequestShowsWhatWasAsked()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, sent);
        QFETCH(QString, asked);
        QFETCH(QString, why);
        TCncShop shop(true);
        auto window = shop.Inst.Start();
        // In the window's language.
        const QString shown = !sent.isEmpty() ? sent
                              : asked.isEmpty()
                                  ? TServerTableModel::tr("request refused: %1").arg(why)
                                  : TServerTableModel::tr("request %1 refused: %2").arg(asked, why);
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        shop.Cnc->Punch(request.toStdString());
        // The answer has gone out.
        QVERIFY(QTest::qWaitFor([&] { return shop.Cnc.Received().endsWith("%\r\n"); }, Long));
        QTRY_COMPARE_WITH_TIMEOUT(Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram), shown,
                                  Long);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColProgram), shown);
    }

    // Every column is as wide as its header at least, the whole header in sight, and the view
    // opens over the middle of the main window.
    void theViewFitsItsHeadersOverTheWindow()
    {
        TShopInstallation inst;
        inst.AddMachine(u"MILL 1"_s, u"/nonexistent/a"_s, true);
        auto window = inst.Start();
        window->setGeometry(100, 80, 640, 480);
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QHeaderView *header = view->GrdMachines->horizontalHeader();
        QCOMPARE(
            view->GrdMachines->model()->headerData(TServerTableModel::ColProgram, Qt::Horizontal),
            TServerTableModel::tr("Last program"));
        for (int column = 0; column < TServerTableModel::ColCount; ++column) {
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(QString::number(column)));
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                         view->GrdMachines->viewport()->width(),
                     qPrintable(QString::number(column)));
        }
        const QPoint offset = view->geometry().center() - window->geometry().center();
        QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
                 qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));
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
        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        QTest::mouseClick(view->BtnStartServed, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));

        SelectFile(window.get(), u"O1000.NC"_s);
        const QString followup = Machine(*window)->MemFollowup->toPlainText();
        const QString expected =
            TServerFront::tr("The machine \"%s\" is being served; stop serving it before "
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

        QVERIFY(QuestionDuring(QMessageBox::Yes, [&] { window->close(); }).Shown);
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

        TServerWindow *view = OpenServerView(window.get());
        QVERIFY(view);
        SelectMachine(view, u"MILL 1"_s);
        QTest::mouseClick(view->BtnStart, Qt::LeftButton);
        QCOMPARE(m_errors.messages.size(), 1);
        QVERIFY2(m_errors.messages.first().contains(u"\"MILL 1\""_s),
                 qPrintable(m_errors.messages.first()));
        m_errors.messages.clear();
        QVERIFY(!window->Server()->Server()->IsServed(u"MILL 1"_s));
        QCOMPARE(Cell(view, u"MILL 1"_s, TServerTableModel::ColState),
                 ServeStateText(TServeState::Stopped));

        QTest::mouseClick(Machine(*window)->BbnDisconnect, Qt::LeftButton);
        QTest::mouseClick(view->BtnStart, Qt::LeftButton);
        QVERIFY(WaitForState(view, u"MILL 1"_s, TServeState::Open));
    }

private:
    Reports m_errors;
};

QTEST_MAIN(TestRSServerView)
#include "tst_rsserverview.moc"
