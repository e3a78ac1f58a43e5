// Two machines served at once, each by an engine of its own in a thread of its own: a send and
// a receive run side by side against two virtual CNCs on pseudo-terminals, every object of a
// transfer (record, engine, port, log, session, front end) made in the thread that runs it, and
// the main thread's event loop carries on meanwhile.
#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "log/RSLog.h"
#include "platform/Error.h"
#include "tests/ErrorReports.h"
#include "tests/TestFiles.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/ServedCnc.h"
#include "transfer/RSCoding.h"
#include "transfer/RSSession.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 60000; // ms: generous, for a loaded machine

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What one machine's transfer shows, kept in its own thread.
class TMachineFrontEnd : public TTransferFrontEnd
{
public:
    explicit TMachineFrontEnd(std::atomic<bool> &active) : m_active(active) {}
    void PrepareTransfer(TKind) override {}
    void SetTransferState(bool Active) override { m_active = Active; }
    void AddFollowup(const QString &Line) override { Followup << Line; }
    void ShowPrompt(const QString &) override {}
    void ShowSendError(const QString &Text, const QStringList &Args) override
    {
        Followup << FillText(Text, Args);
    }
    void FileDone(const QString &) override {}
    void TransferFinished(TKind) override {}
    void PortClosed() override {}
    void PortFailed(const QString &Message) override { Followup << Message; }

    QStringList Followup;

private:
    std::atomic<bool> &m_active;
};

// One machine's transfer: how it is set up and run, and what it gave. The results are read
// once its thread has ended.
struct TMachineRun {
    QString Name;
    QString Port;
    QString LogPath;
    QString Changes; // "send" or "receive" settings of the record
    std::function<bool(TTransferSession &)> Command;

    std::atomic<bool> Active{false};
    // The session while its command runs, for a Cancel from another thread.
    std::atomic<TTransferSession *> Session{nullptr};
    bool Result = false;
    QString Error;
    QStringList Followup;
    QThread *Thread = nullptr;
    bool OwnThread = false; // the engine, its port and the session belong to Thread
    double Start = 0;
    double End = 0;
    // Set last: what the run gave may be read once it is.
    std::atomic<bool> Done{false};
};

// Builds the machine's objects in a thread of its own and runs its command there.
std::unique_ptr<QThread> StartMachine(TMachineRun &run)
{
    std::unique_ptr<QThread> thread(QThread::create([&run] {
        TCfgSerial cfg = VcncRecord(run.Port);
        cfg.ConfigName = run.Name;
        cfg.Coding = 1;      // ISO, both ways
        cfg.FlowControl = 2; // XON/XOFF by the engine
        cfg.ReceiveFindStartEnd = true;
        TMySerialCom engine(&cfg);
        TRSLog log;
        log.Filename = run.LogPath;
        log.LogItems = TRSLog::itlStatus | TRSLog::itlCode | TRSLog::itlData;
        log.Reset();
        TMachineFrontEnd front(run.Active);
        TTransferSession session(&engine, &log, &front);
        // A command that does not end fails the test instead of hanging it.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &session, [&session] { session.Cancel(); });
        watchdog.start(Long);

        QThread *self = QThread::currentThread();
        run.OwnThread = engine.thread() == self && engine.ComPort()->thread() == self &&
                        session.thread() == self && self != QCoreApplication::instance()->thread();
        run.Start = Now();
        run.Session = &session;
        try {
            run.Result = run.Command(session);
        } catch (const Error &e) {
            run.Error = e.message();
        }
        run.Session = nullptr;
        run.End = Now();
        run.Followup = front.Followup;
        run.Done = true;
    }));
    run.Thread = thread.get();
    thread->start();
    return thread;
}

// The bytes a CNC gets for File in ISO code.
QByteArray IsoCoded(QByteArray file)
{
    QByteArray coded;
    while (!file.isEmpty())
        EncodeStep(1, file, coded);
    return coded;
}

} // namespace

class TstRsThreads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendAndReceiveAtOnce();
    void cancelFromTheMainThread();
};

void TstRsThreads::initTestCase()
{
    LoadItalianTexts();
}

void TstRsThreads::sendAndReceiveAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Reports reports;

    // The mill takes a program on a paced line with a buffer that it empties slower than the
    // line fills it, so it holds the sender with XOFF again and again.
    const QByteArray program = PartProgram(1001, 30000);
    const QString programPath = dir.filePath(u"O1001.nc"_s);
    writeBytes(programPath, program);
    TVcncOptions millOptions;
    millOptions.Baud = 115200;
    // Room above the XOFF mark for what a pseudo-terminal lets through on a loaded machine
    // before the XOFF is read (the bound on it is the engine's own test).
    millOptions.BufferSize = 65536;
    millOptions.HighWater = 2048;
    millOptions.LowWater = 512;
    millOptions.DrainRate = 9000;
    millOptions.Realtime = true;
    TServedCnc mill(millOptions);

    // The lathe punches a program that ends at its end code.
    QByteArray punched = PartProgram(2002, 30000);
    punched.chop(2); // nothing after the end code
    const QString punchPath = dir.filePath(u"punch.nc"_s);
    writeBytes(punchPath, punched);
    TVcncOptions latheOptions;
    latheOptions.Baud = 115200;
    latheOptions.SendFile = punchPath.toStdString();
    latheOptions.Coding = 1;
    latheOptions.StartDelayMs = 150;
    TServedCnc lathe(latheOptions);
    const QString receivedPath = dir.filePath(u"O2002.nc"_s);

    TMachineRun send;
    send.Name = u"Mill"_s;
    send.Port = mill.Path();
    send.LogPath = dir.filePath(u"mill.log"_s);
    send.Command = [programPath](TTransferSession &s) { return s.Send({programPath}); };
    TMachineRun receive;
    receive.Name = u"Lathe"_s;
    receive.Port = lathe.Path();
    receive.LogPath = dir.filePath(u"lathe.log"_s);
    receive.Command = [receivedPath](TTransferSession &s) { return s.Receive(receivedPath); };

    // The main thread's loop keeps running: its timer fires, and a language switch made while
    // both transfers run changes neither of them.
    int ticks = 0;
    bool switched = false;
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, this, [&] {
        ++ticks;
        if (!switched && send.Active && receive.Active) {
            TLngTable english = CurrentLngTable();
            english.SetText(1235, u"Sent."_s);
            english.SetText(1238, u"Received."_s);
            PublishLngTable(english);
            switched = true;
        }
    });
    tick.start();
    const TLngTable italian = CurrentLngTable();
    const auto restoreLanguage = qScopeGuard([&italian] { PublishLngTable(italian); });

    const std::unique_ptr<QThread> sendThread = StartMachine(send);
    const std::unique_ptr<QThread> receiveThread = StartMachine(receive);
    QTRY_VERIFY_WITH_TIMEOUT(send.Done && receive.Done, 2 * Long);
    sendThread->wait();
    receiveThread->wait();
    tick.stop();

    QVERIFY2(send.Error.isEmpty(), qPrintable(send.Error));
    QVERIFY2(receive.Error.isEmpty(), qPrintable(receive.Error));
    QVERIFY(send.Result);
    QVERIFY(receive.Result);
    QVERIFY(send.OwnThread);
    QVERIFY(receive.OwnThread);
    // Side by side, not one after the other.
    QVERIFY(send.Start < receive.End && receive.Start < send.End);

    // Byte for byte on both lines.
    QTRY_COMPARE_WITH_TIMEOUT(mill.Received().size(), IsoCoded(program).size(), Long);
    QVERIFY(mill.Received() == IsoCoded(program));
    QCOMPARE(mill.Stats().Overflows, std::uint64_t(0));
    QVERIFY(mill.Stats().XoffSent > 0);
    QCOMPARE(readBytes(receivedPath).size(), punched.size());
    QVERIFY(readBytes(receivedPath) == punched);

    QVERIFY(switched);
    QCOMPARE(send.Followup,
             (QStringList{u"Trasmissione di: \"O1001.nc\""_s, u"Trasmissione terminata."_s}));
    QCOMPARE(receive.Followup,
             (QStringList{u"Ricezione di: \""_s + receivedPath + u'"', u"Ricezione terminata."_s}));
    QCOMPARE(GetLngText(1235), u"Sent."_s);

    // Each log holds its own machine's transfer only.
    const QString millLog = QString::fromLatin1(readBytes(send.LogPath));
    const QString latheLog = QString::fromLatin1(readBytes(receive.LogPath));
    QVERIFY(millLog.contains(u"General: Mill"_s) && !millLog.contains(u"General: Lathe"_s));
    QVERIFY(latheLog.contains(u"General: Lathe"_s) && !latheLog.contains(u"General: Mill"_s));
    QVERIFY(millLog.contains(u"Sending file: O1001.nc"_s));
    QVERIFY(latheLog.contains(u"Receiving file: "_s));

    QVERIFY(ticks >= 10);
    QCOMPARE(reports.messages, QStringList());
}

// The window stops a machine's receive that waits for a CNC that never punches.
void TstRsThreads::cancelFromTheMainThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TServedCnc silent(TVcncOptions{});
    TMachineRun receive;
    receive.Name = u"Lathe"_s;
    receive.Port = silent.Path();
    receive.LogPath = dir.filePath(u"lathe.log"_s);
    const QString receivedPath = dir.filePath(u"O3003.nc"_s);
    receive.Command = [receivedPath](TTransferSession &s) { return s.Receive(receivedPath); };

    const std::unique_ptr<QThread> thread = StartMachine(receive);
    QTRY_VERIFY_WITH_TIMEOUT(receive.Active, Long);
    TTransferSession *session = receive.Session;
    QVERIFY(session);
    QMetaObject::invokeMethod(session, &TTransferSession::Cancel, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(receive.Done, Long);
    thread->wait();

    QVERIFY2(receive.Error.isEmpty(), qPrintable(receive.Error));
    QVERIFY(!receive.Result);
    QCOMPARE(receive.Followup, (QStringList{u"Ricezione di: \""_s + receivedPath + u'"',
                                            u"Ricezione interrotta!"_s}));
    QVERIFY(
        QString::fromLatin1(readBytes(receive.LogPath)).contains(u"-> Stop requested by user"_s));
}

QTEST_GUILESS_MAIN(TstRsThreads)
#include "tst_rsthreads.moc"
