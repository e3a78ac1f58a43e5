// The shop server end to end: each served machine is a virtual CNC on a pseudo-terminal that
// punches programs and requests as an operator would; what is checked is what lands in the
// machine's folder, what the CNC receives back, and the events the server reports.
#include "serve/RSServer.h"

#include "serve/RSRequest.h"
#include "tests/TestFiles.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/ServedCnc.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

using TKind = TServeEvent::TKind;

const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN100 G1 X10\r\n"
                           "N500 G1 Y20\r\nN510 X0\r\nM30\r\n%\r\n";
// Written without blanks, as most controls and CAM posts write programs.
const QByteArray Packed = "%\r\nO2222\r\nG21G90\r\nN10G0X0.\r\nN500G1X10.\r\nM30\r\n%\r\n";

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Served machines on virtual CNCs, each with a folder of its own, and the events they report.
class TShop
{
public:
    explicit TShop(int machines, TVcncOptions options = {})
    {
        options.FlowControl = false;
        m_options = options;
        for (int i = 0; i < machines; ++i) {
            m_cncs.push_back(std::make_unique<TServedCnc>(options));
            QDir(m_dir.path()).mkdir(u"m%1"_s.arg(i));
        }
        TServeTiming timing;
        timing.RetryMs = 100;
        Server.SetTiming(timing);
        QObject::connect(&Server, &TShopServer::Event, &Server,
                         [this](const TServeEvent &e) { Events << e; });
    }

    // The ports go before their CNCs do.
    ~TShop() { Server.StopAndWait(); }

    TServedMachine Machine(int i, const QString &port = QString()) const
    {
        TServedMachine m;
        TCfgSerial &c = m.Config;
        c = CncRecord(port.isNull() ? Cnc(i).Path() : port);
        c.ConfigName = u"MILL %1"_s.arg(i);
        c.WorkingDir = Folder(i);
        m.Extra.Served = true;
        m.Extra.IdleTime = 1;
        m.Extra.RequestDelay = 0;
        m.LogFile = m_dir.filePath(u"log%1.log"_s.arg(i));
        m.LogItems = TRSLog::itlStatus;
        return m;
    }

    void Start(int count)
    {
        QList<TServedMachine> machines;
        for (int i = 0; i < count; ++i)
            machines << Machine(i);
        Server.Start(machines);
    }

    TServedCnc &Cnc(int i) const { return *m_cncs.at(std::size_t(i)); }
    // The machine's device goes away (unplugged, switched off); Plug puts a new one in.
    void Unplug(int i) { m_cncs.at(std::size_t(i)).reset(); }
    void Plug(int i) { m_cncs.at(std::size_t(i)) = std::make_unique<TServedCnc>(m_options); }
    QString Folder(int i) const { return m_dir.filePath(u"m%1"_s.arg(i)); }
    QString File(int i, const QString &name) const { return Folder(i) + u'/' + name; }
    QString Root() const { return m_dir.path(); }

    // Events of a kind, of one machine (all machines for -1).
    QList<TServeEvent> Of(TKind kind, int machine = -1) const
    {
        QList<TServeEvent> found;
        for (const TServeEvent &e : Events) {
            if (e.Kind == kind && (machine < 0 || e.Machine == u"MILL %1"_s.arg(machine)))
                found << e;
        }
        return found;
    }

    // The names in a machine's folder. Hidden files are only those of the receive that
    // listens for the next program: empty.
    QStringList Entries(int i) const
    {
        const QDir folder(Folder(i));
        for (const QFileInfo &hidden : folder.entryInfoList(QDir::Hidden | QDir::System)) {
            if (hidden.isHidden() && hidden.size() > 0)
                return {u"left: "_s + hidden.fileName()};
        }
        return folder.entryList(QDir::Files, QDir::Name);
    }

    // Waits until the machine holds its port.
    bool Opened(int i) const
    {
        return QTest::qWaitFor([&] { return !Of(TKind::Opened, i).isEmpty(); }, Long);
    }

    QList<TServeEvent> Events;
    TShopServer Server;

private:
    QTemporaryDir m_dir;
    TVcncOptions m_options;
    std::vector<std::unique_ptr<TServedCnc>> m_cncs;
};

} // namespace

class TstRsServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storesPunchedProgram_data();
    void storesPunchedProgram();
    void storesProgramsPunchedBackToBack();
    void keepsExistingFileAsBackup();
    void answersRequest_data();
    void answersRequest();
    void blockOfAProgramOverTheFileCap();
    void fileSwappedDuringTheDelay_data();
    void fileSwappedDuringTheDelay();
    void punchWhileAnswerWaits_data();
    void punchWhileAnswerWaits();
    void twoMachinesAtOnce();
    void portRetriedAndReportedOnce();
    void portGoesAwayAndComesBack();
    void fullDiskKeepsPartialData();
    void stopKeepsWhatCameAndLetsPortGo();
    void eventLine();
};

void TstRsServer::initTestCase()
{
    LoadItalianTexts();
    std::signal(SIGXFSZ, SIG_IGN);
}

void TstRsServer::storesPunchedProgram_data()
{
    QTest::addColumn<QByteArray>("punch");
    QTest::addColumn<QString>("name"); // empty: a name from the date and time
    QTest::newRow("O number") << Program << u"O1234.NC"_s;
    QTest::newRow("colon number, bytes of any value")
        << QByteArray("%\r\n:0077\r\nG0 X1\r\n\x01\xff\x80\r\nM30\r\n%\r\n") << u"O0077.NC"_s;
    QTest::newRow("number in a comment only")
        << QByteArray("%\r\n(O5555)\r\nG0 X1\r\n%\r\n") << QString();
    // Named by the number at its start only: a program under the request number later on is a
    // sub-program, and the program is no request.
    QTest::newRow("no number, a sub-program under the request number later")
        << QByteArray("%\r\nG0 X0\r\nM98 P9999\r\nM30\r\nO9999\r\n(O1234)\r\nM99\r\n%\r\n")
        << QString();
    QTest::newRow("nine digits, a sub-program later")
        << QByteArray("%\r\nO123456789\r\nM98 P2\r\nM30\r\nO2\r\nM99\r\n%\r\n") << QString();
    QTest::newRow("CR only") << QByteArray("%\rO1234\rG0 X0\rM30\r%\r") << u"O1234.NC"_s;
}

void TstRsServer::storesPunchedProgram()
{
    QFETCH(QByteArray, punch);
    QFETCH(QString, name);
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(punch.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);

    const TServeEvent stored = shop.Of(TKind::Stored).first();
    const QStringList entries = shop.Entries(0);
    QCOMPARE(entries.size(), 1); // no temporary file left
    if (name.isEmpty())
        QVERIFY2(entries.first().startsWith(u'R') && entries.first().endsWith(".NC"_L1),
                 qPrintable(entries.first()));
    else
        QCOMPARE(entries.first(), name);
    QCOMPARE(stored.File, shop.File(0, entries.first()));
    QCOMPARE(stored.Bytes, punch.size());
    QCOMPARE(ReadFile(stored.File), punch);
    QCOMPARE(shop.Of(TKind::Received).size(), 1);
    QVERIFY(shop.Of(TKind::Error).isEmpty());
    // Nothing goes back to a machine that punched.
    QVERIFY(shop.Cnc(0).Received().isEmpty());
}

void TstRsServer::storesProgramsPunchedBackToBack()
{
    // The second program follows the first one's end code at once, in the same read: it is
    // the start of the next receive, not lost with the first one's tail.
    TShop shop(1);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = true;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    const QByteArray second = "%\r\nO42\r\nM30\r\n%\r\n";
    shop.Cnc(0)->Punch(QByteArray(Program + second).toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 2, Long);
    // Each from its start code to its end code.
    QCOMPARE(ReadFile(shop.File(0, u"O1234.NC"_s)), Program.chopped(2));
    QCOMPARE(ReadFile(shop.File(0, u"O0042.NC"_s)), second.chopped(2));
    QVERIFY(shop.Of(TKind::Error).isEmpty());
}

void TstRsServer::keepsExistingFileAsBackup()
{
    TShop shop(1);
    WriteFile(shop.File(0, u"O1234.NC"_s), "old program");
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    // Twice: the second backup of the same second gets a name of its own.
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    const QByteArray second = QByteArray(Program).replace("X10", "X11");
    shop.Cnc(0)->Punch(second.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 2, Long);

    QCOMPARE(ReadFile(shop.File(0, u"O1234.NC"_s)), second);
    const QList<TServeEvent> backups = shop.Of(TKind::Backup);
    QCOMPARE(backups.size(), 2);
    QCOMPARE(ReadFile(backups.at(0).File), QByteArray("old program"));
    QCOMPARE(ReadFile(backups.at(1).File), Program);
    QVERIFY(backups.at(0).File != backups.at(1).File);
    QCOMPARE(shop.Entries(0).size(), 3);
}

void TstRsServer::answersRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("lineEnd"); // of the request program
    QTest::addColumn<QByteArray>("answer");  // empty: the list
    QTest::addColumn<bool>("refused");
    const QByteArray crlf("\r\n");
    QTest::newRow("O number") << u"O1234"_s << crlf << Program << false;
    QTest::newRow("number alone") << u"1234"_s << crlf << Program << false;
    QTest::newRow("file name, other case, no extension")
        << u"flange-2"_s << crlf << QByteArray("%\r\nO2\r\nM30\r\n%\r\n") << false;
    QTest::newRow("from block N500")
        << u"O1234 N500"_s << crlf
        << QByteArray(
               "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN500 G1 Y20\r\nN510 X0\r\nM30\r\n%\r\n")
        << false;
    QTest::newRow("from a block, no blanks")
        << u"O2222 N500"_s << crlf
        << QByteArray("%\r\nO2222\r\nG21G90\r\nN500G1X10.\r\nM30\r\n%\r\n") << false;
    QTest::newRow("request with CR only") << u"O1234"_s << QByteArray("\r") << Program << false;
    QTest::newRow("request with LF only") << u"O2222 N10"_s << QByteArray("\n") << Packed << false;
    QTest::newRow("list") << u"LIST"_s << crlf << QByteArray() << false;
    QTest::newRow("missing program")
        << u"O7777"_s << crlf << AnswerProgram(9999, u"O7777 NOT FOUND"_s) << true;
    QTest::newRow("missing block")
        << u"O1234 N900"_s << crlf << AnswerProgram(9999, u"O1234 N900 NOT FOUND"_s) << true;
    QTest::newRow("name that leaves the folder")
        << u"../O1234.NC"_s << crlf << AnswerProgram(9999, u"BAD NAME"_s) << true;
}

void TstRsServer::answersRequest()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, answer);
    QFETCH(bool, refused);
    TShop shop(1);
    WriteFile(shop.File(0, u"O1234.NC"_s), Program);
    WriteFile(shop.File(0, u"O2222.NC"_s), Packed);
    WriteFile(shop.File(0, u"FLANGE-2.NC"_s), "%\r\nO2\r\nM30\r\n%\r\n");
    if (answer.isEmpty())
        answer = ListProgram(9999, shop.Folder(0));
    shop.Start(1);
    QVERIFY(shop.Opened(0));

    const QByteArray punch =
        QByteArray::fromStdString(TVirtualCnc::RequestProgram(request.toStdString()))
            .replace("\r\n", lineEnd);
    shop.Cnc(0)->Punch(punch.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), answer, Long);
    QCOMPARE(shop.Of(TKind::Request).size(), 1);
    QCOMPARE(shop.Of(TKind::Refused).size(), refused ? 1 : 0);
    QCOMPARE(shop.Of(TKind::Sent).first().Bytes, answer.size());
    // The request itself is not stored, and the folder is as it was.
    QCOMPARE(shop.Entries(0), (QStringList{u"FLANGE-2.NC"_s, u"O1234.NC"_s, u"O2222.NC"_s}));
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    QVERIFY(shop.Of(TKind::Error).isEmpty());

    // The port stays held: the next program punched is stored.
    shop.Cnc(0)->Punch("%\r\nO42\r\nM30\r\n%\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(shop.Of(TKind::Opened).size(), 1);
}

void TstRsServer::blockOfAProgramOverTheFileCap()
{
    // Larger than any file that is read whole: the program is searched and sent a piece at a
    // time, and the answer is the program from the block, byte for byte.
    TShop shop(1);
    QByteArray big = "%\r\nO3000 (LARGE)\r\nG21 G90\r\n";
    int lines = 0;
    while (big.size() < 4 * 1024 * 1024 + 100000) {
        ++lines;
        big += "N" + QByteArray::number(lines) + "G1X" + QByteArray::number(lines % 97) + ".\r\n";
    }
    big += "M30\r\n%\r\n";
    WriteFile(shop.File(0, u"O3000.NC"_s), big);
    const int from = lines - 2000;
    const QByteArray answer =
        "%\r\nO3000 (LARGE)\r\nG21 G90\r\n" +
        big.mid(big.indexOf(QByteArray("\nN" + QByteArray::number(from) + "G1")) + 1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));

    shop.Cnc(0)->PunchRequest("O3000 N" + std::to_string(from));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received().size(), answer.size(), Long);
    QVERIFY(shop.Cnc(0).Received() == answer);
    const TServeEvent sent = shop.Of(TKind::Sent).first();
    QCOMPARE(sent.File, shop.File(0, u"O3000.NC"_s));
    QCOMPARE(sent.Bytes, answer.size());
    QVERIFY(shop.Of(TKind::Refused).isEmpty());
    QVERIFY(shop.Of(TKind::Error).isEmpty());
    // The request's own file is gone.
    QCOMPARE(shop.Entries(0), QStringList{u"O3000.NC"_s});
}

void TstRsServer::fileSwappedDuringTheDelay_data()
{
    QTest::addColumn<QString>("swap");  // what takes the program's name
    QTest::addColumn<bool>("atLookup"); // already there when the request comes
    QTest::newRow("link out of the folder, during the delay") << u"link"_s << false;
    QTest::newRow("FIFO, during the delay") << u"fifo"_s << false;
    QTest::newRow("link out of the folder, at the lookup") << u"link"_s << true;
    QTest::newRow("FIFO, at the lookup") << u"fifo"_s << true;
}

void TstRsServer::fileSwappedDuringTheDelay()
{
    // The file that answers is opened when the request is looked up: whatever takes its name
    // during the request delay is not sent, and nothing waits on it.
    QFETCH(QString, swap);
    QFETCH(bool, atLookup);
    TShop shop(1);
    QTemporaryDir outside;
    WriteFile(outside.filePath(u"SECRET.NC"_s), "%\r\nO1234\r\n(SECRET)\r\nM30\r\n%\r\n");
    const QString name = shop.File(0, u"O1234.NC"_s);
    WriteFile(name, Program);
    const auto swapIn = [&] {
        QVERIFY(QFile::remove(name));
        if (swap == "link"_L1)
            QVERIFY(QFile::link(outside.filePath(u"SECRET.NC"_s), name));
        else
            QVERIFY(makeFifo(name));
    };
    TServedMachine machine = shop.Machine(0);
    machine.Extra.RequestDelay = 2;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    if (atLookup)
        swapIn();

    shop.Cnc(0)->PunchRequest("O1234");
    if (!atLookup) {
        QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Waiting, Long);
        swapIn();
    }
    const QByteArray answer = atLookup ? AnswerProgram(9999, u"O1234 NOT A FILE"_s) : Program;
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), answer, Long);
    QCOMPARE(shop.Of(TKind::Refused).size(), atLookup ? 1 : 0);

    // The server ends as a SIGTERM ends it.
    QSignalSpy finished(&shop.Server, &TShopServer::Finished);
    shop.Server.Stop();
    QVERIFY(finished.wait(Long));
    QCOMPARE(shop.Cnc(0).Received(), answer);
}

void TstRsServer::punchWhileAnswerWaits_data()
{
    QTest::addColumn<QByteArray>("punch"); // after the request
    QTest::addColumn<bool>("whileSent");   // once the answer has begun, else while it waits
    QTest::addColumn<qint64>("dropped");   // bytes reported, -1: none
    const QByteArray program = "%\r\nO42\r\nM30\r\n%\r\n";
    QTest::newRow("a program, while the answer waits") << program << false << qint64(8);
    QTest::newRow("tape feed and controls, while the answer waits")
        << QByteArray("\r\n\0\0\x7f\x14\x80 \x8a", 9) << false << qint64(-1);
    QTest::newRow("a program, while the answer is sent") << program << true << qint64(8);
    QTest::newRow("tape feed and controls, while the answer is sent")
        << QByteArray("\r\n\0\0\x7f\x14\x80 \x8a", 9) << true << qint64(-1);
}

void TstRsServer::punchWhileAnswerWaits()
{
    // The operator punches instead of switching the control to read, or while it reads: it is
    // no reply and is not stored, and the journal says how much of a program was dropped.
    QFETCH(QByteArray, punch);
    QFETCH(bool, whileSent);
    QFETCH(qint64, dropped);
    TVcncOptions paced;
    paced.Baud = 115200;
    TShop shop(1, whileSent ? paced : TVcncOptions());
    // Some seconds of line beyond what the pseudo-terminal holds: the send is still under way
    // when the punch comes.
    QByteArray answer = "%\r\nO1234\r\n";
    while (answer.size() < 128 * 1024)
        answer += "G1 X" + QByteArray::number(answer.size() % 100) + "\r\n";
    answer += "M30\r\n%\r\n";
    WriteFile(shop.File(0, u"O1234.NC"_s), answer);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = true; // the request ends at its end code
    machine.Extra.RequestDelay = whileSent ? 0 : 1;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    shop.Cnc(0)->PunchRequest("O1234");
    if (whileSent)
        QTRY_VERIFY_WITH_TIMEOUT(!shop.Cnc(0).Received().isEmpty(), Long);
    shop.Cnc(0)->Punch(punch.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), answer, Long);
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    const QList<TServeEvent> errors = shop.Of(TKind::Error);
    QCOMPARE(errors.size(), dropped < 0 ? 0 : 1);
    if (dropped >= 0) {
        QCOMPARE(errors.first().Bytes, dropped);
        QVERIFY2(errors.first().Text.contains(whileSent ? u"was sent"_s : u"waited"_s),
                 qPrintable(errors.first().Text));
    }
}

void TstRsServer::twoMachinesAtOnce()
{
    // A slow line: the answer takes some twenty seconds to reach the CNC, so that the other
    // machine is served meanwhile even on a loaded computer.
    TVcncOptions slow;
    slow.Baud = 9600;
    TShop shop(2, slow);
    QByteArray big = "%\r\nO1000\r\n";
    for (int i = 0; big.size() < 20000; ++i)
        big += "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i % 100) + "\r\n";
    big += "M30\r\n%\r\n";
    WriteFile(shop.File(0, u"O1000.NC"_s), big);
    shop.Start(2);
    QVERIFY(shop.Opened(0));
    QVERIFY(shop.Opened(1));

    shop.Cnc(0)->PunchRequest("O1000");
    QTRY_VERIFY_WITH_TIMEOUT(!shop.Cnc(0).Received().isEmpty(), Long);
    shop.Cnc(1)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored, 1).size(), 1, Long);
    // The first CNC is still taking in its program when the second one's is stored.
    QVERIFY(shop.Cnc(0).Received().size() < big.size());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), big, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent, 0).size(), 1, Long);
    QCOMPARE(ReadFile(shop.File(1, u"O1234.NC"_s)), Program);
}

void TstRsServer::portRetriedAndReportedOnce()
{
    TShop shop(2);
    const QString link = shop.Root() + u"/ttyLATE"_s;
    shop.Server.Start({shop.Machine(0, link), shop.Machine(1)});
    QVERIFY(shop.Opened(1));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Error, Long);
    // Tried again every 100 ms, told once.
    QTest::qWait(500);
    QCOMPARE(shop.Of(TKind::Error, 0).size(), 1);
    QVERIFY(shop.Of(TKind::Opened, 0).isEmpty());

    // The other machine carries on meanwhile.
    shop.Cnc(1)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored, 1).size(), 1, Long);

    // The port appears: it is held, and serves.
    QVERIFY(QFile::link(shop.Cnc(0).Path(), link));
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored, 0).size(), 1, Long);
    QCOMPARE(ReadFile(shop.File(0, u"O1234.NC"_s)), Program);
}

void TstRsServer::portGoesAwayAndComesBack()
{
    TShop shop(1);
    const QString link = shop.Root() + u"/ttyMILL"_s;
    QVERIFY(QFile::link(shop.Cnc(0).Path(), link));
    shop.Server.Start({shop.Machine(0, link)});
    QVERIFY(shop.Opened(0));

    // The device goes with its node, as an unplugged adapter's does: a path left behind could
    // meanwhile name another program's terminal.
    QVERIFY(QFile::remove(link));
    shop.Unplug(0);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Error, Long);
    // The failure, then the port that cannot be opened: each told once, however often tried.
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Error).size(), 2, Long);
    QTest::qWait(500);
    QCOMPARE(shop.Of(TKind::Error).size(), 2);

    shop.Plug(0);
    QVERIFY(QFile::link(shop.Cnc(0).Path(), link));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Opened).size(), 2, Long);
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(ReadFile(shop.File(0, u"O1234.NC"_s)), Program);
}

void TstRsServer::fullDiskKeepsPartialData()
{
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    QByteArray big = "%\r\nO1\r\n" + QByteArray(6000, 'X') + "\r\n%\r\n";

    // The file size limit stands for a full disk: the write fails with the system's reason.
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    shop.Cnc(0)->Punch(big.toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(!shop.Of(TKind::Error).isEmpty(), Long);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);

    const TServeEvent error = shop.Of(TKind::Error).first();
    QVERIFY2(error.Text.contains(u"too large"_s, Qt::CaseInsensitive), qPrintable(error.Text));
    QVERIFY(QFileInfo(error.File).fileName().startsWith(u'.'));
    QCOMPARE(ReadFile(error.File), big.left(4096));
    QVERIFY(shop.Of(TKind::Stored).isEmpty());

    // The server carries on.
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(ReadFile(shop.File(0, u"O1234.NC"_s)), Program);
}

void TstRsServer::stopKeepsWhatCameAndLetsPortGo()
{
    TVcncOptions slow;
    slow.Baud = 9600;
    TShop shop(1, slow);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    const QByteArray big = "%\r\nO77\r\n" + QByteArray(20000, 'Y');
    shop.Cnc(0)->Punch(big.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Receiving, Long);
    QTest::qWait(300);

    QSignalSpy finished(&shop.Server, &TShopServer::Finished);
    shop.Server.Stop();
    QVERIFY(finished.wait(Long));
    QVERIFY(!shop.Server.IsServed(u"MILL 0"_s));
    QCOMPARE(shop.Of(TKind::Closed).size(), 1);
    const QList<TServeEvent> stored = shop.Of(TKind::Stored);
    QCOMPARE(stored.size(), 1);
    const QByteArray kept = ReadFile(stored.first().File);
    QVERIFY(kept.size() > 8 && kept.size() < big.size());
    QCOMPARE(kept, big.left(kept.size()));
    // The device is free again.
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0)->PeerOpens(), 0, Long);
}

void TstRsServer::eventLine()
{
    TServeEvent e;
    e.Kind = TKind::Stored;
    e.Machine = u"MILL \"1\"\x1b"_s;
    e.Time = QDateTime(QDate(2026, 12, 14), QTime(16, 30, 5, 123), Qt::OffsetFromUTC, 3600);
    e.File = u"/shop/a b\\O1234.NC"_s;
    e.Bytes = 1234;
    e.Text = u"two\nlines"_s;
    QCOMPARE(ServeEventLine(e),
             u"time=2026-12-14T16:30:05.123+01:00 machine=\"MILL \\\"1\\\"\\x1b\" event=stored "
             "file=\"/shop/a b\\\\O1234.NC\" bytes=1234 text=\"two\\nlines\""_s);
}

QTEST_GUILESS_MAIN(TstRsServer)
#include "tst_rsserver.moc"
