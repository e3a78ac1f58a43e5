// The Send and Receive commands end to end: the transfer session drives the engine on the real
// QSerialPort, a virtual CNC sits on the other end of a pseudo-terminal, and what is checked is
// what a CNC would see on the line, what lands in the received file, the follow-up lines and the
// log file.
#include "transfer/RSSession.h"

#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "log/RSLog.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/FileError.h"
#include "tests/TestFiles.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/PortModel.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSCoding.h"
#include "transfer/RSLocalPort.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

// A line whose CNC answers at once: when the port opens, and when the engine writes certain
// bytes, the answer is there at the very next look at the event queue, as fast as any line could
// bring it. It may also punch in bursts with pauses between them.
class TAnsweringPort : public TComPort
{
public:
    // Answers[byte] comes once after the engine wrote that byte; Answers[-1] once at the open.
    // Each of Bursts comes PauseMs after the open or the burst before it.
    explicit TAnsweringPort(QMap<int, QByteArray> answers, QList<QByteArray> bursts = {},
                            int pauseMs = 0)
        : m_answers(std::move(answers)), m_bursts(std::move(bursts)), m_pauseMs(pauseMs)
    {
    }
    void ApplySettings(const TComSettings &settings) override { m_settings = settings; }
    void Open() override
    {
        m_open = true;
        NextBurst();
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    void Purge() override
    {
        m_waiting.clear();
        Answer(-1);
    }
    bool WriteByte(std::uint8_t value) override
    {
        Written.append(char(value));
        Answer(value);
        return true;
    }
    bool WritePending() const override { return false; }
    QByteArray ReadAll() override { return std::exchange(m_waiting, QByteArray()); }
    TModemSignals ModemSignals() override { return {}; }

    QByteArray Written;

private:
    void Answer(int key)
    {
        if (!m_answers.contains(key))
            return;
        m_waiting += m_answers.take(key);
        QMetaObject::invokeMethod(this, &TComPort::RxChar, Qt::QueuedConnection);
    }
    void NextBurst()
    {
        if (m_bursts.isEmpty())
            return;
        QTimer::singleShot(m_pauseMs, this, [this] {
            if (!m_open)
                return;
            m_waiting += m_bursts.takeFirst();
            emit RxChar();
            NextBurst();
        });
    }
    QMap<int, QByteArray> m_answers;
    QList<QByteArray> m_bursts;
    int m_pauseMs;
    QByteArray m_waiting;
    bool m_open = false;
};

TVcncOptions Plain()
{
    TVcncOptions o;
    o.FlowControl = false;
    return o;
}

// A CNC that punches Data (as given, no coding) 150 ms after the PC opened the line, after the
// request code when there is one.
// Writes Content to Path and returns Path; the test stops when it cannot.
QString Written(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

TVcncOptions Puncher(const QString &file, int requestCode = -1)
{
    TVcncOptions o = Plain();
    o.SendFile = file.toStdString();
    o.RequestCode = requestCode;
    o.StartDelayMs = 150;
    return o;
}

// Records what the session shows to its user.
class TFakeFrontEnd : public TTransferFrontEnd
{
public:
    void PrepareTransfer(TKind Kind) override
    {
        Events << (Kind == TKind::Send ? u"prepare send"_s : u"prepare receive"_s);
    }
    void SetTransferState(bool Active) override
    {
        Events << (Active ? u"active"_s : u"idle"_s);
        this->Active = Active;
    }
    void AddFollowup(const QString &Line) override { Followup << Line; }
    void ShowPrompt(const QString &Text) override
    {
        Events << u"prompt "_s + Text;
        if (OnPrompt)
            OnPrompt();
    }
    void ShowSendError(const QString &Text, const QStringList &Args) override
    {
        Errors << FillText(Text, Args);
    }
    void FileDone(const QString &Path) override { Done << Path; }
    void TransferFinished(TKind) override { Events << u"finished"_s; }
    void PortClosed() override { ++Closed; }
    void PortFailed(const QString &Message) override { Failures << Message; }

    QStringList Events;
    QStringList Followup;
    QStringList Errors;
    QStringList Done;
    QStringList Failures;
    bool Active = false;
    int Closed = 0;
    std::function<void()> OnPrompt;
};

// Collects the status codes an engine raises.
struct Statuses {
    explicit Statuses(TMySerialCom &engine)
    {
        QObject::connect(&engine, &TMySerialCom::OnStatusChange, &engine,
                         [this](TStatusCode code) { codes.append(int(code)); });
    }
    QList<int> codes;
};

TCfgSerial Config(const QString &port)
{
    TCfgSerial cfg = VcncRecord(port);
    cfg.ConfigName = u"Test"_s;
    cfg.WorkingDir = u"/tmp/"_s;
    return cfg;
}

// Everything a command needs, on one CNC.
struct Rig {
    explicit Rig(TVcncOptions options = Plain())
        : cnc(std::make_unique<TServedCnc>(std::move(options))), cfg(Config(cnc->Path())),
          line(new TPortModel(new TLocalComPort)), engine(&cfg, line),
          session(&engine, &log, &front)
    {
        log.Filename = dir.filePath(u"vespira.log"_s);
        log.LogItems = TRSLog::itlStatus | TRSLog::itlCode | TRSLog::itlData;
        log.Reset();
        // A command that does not end by itself fails its test instead of hanging it.
        watchdog.setSingleShot(true);
        watchdog.setInterval(60000);
        QObject::connect(&watchdog, &QTimer::timeout, &engine, [this] { session.Cancel(); });
        watchdog.start();
    }
    QString File(const QString &name, const QByteArray &content) const
    {
        return Written(dir.filePath(name), content);
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    QStringList LogLines() const
    {
        QFile f(log.Filename);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
    }
    // Cancels once the engine has put Count bytes of the given kind on the line.
    void CancelAtTx(bool code, int count)
    {
        auto seen = std::make_shared<int>(0);
        auto handler = [this, seen, count](int) {
            if (++*seen == count)
                session.Cancel();
        };
        if (code)
            QObject::connect(&engine, &TMySerialCom::OnProcessTxCode, &engine, handler);
        else
            QObject::connect(&engine, &TMySerialCom::OnProcessTxValue, &engine, handler);
    }
    // Cancels Delay ms after Count bytes have arrived from the line; with a negative Delay as
    // the last of them arrives, before the engine has taken it.
    void CancelAtRx(int count, int delay = 100)
    {
        auto seen = std::make_shared<int>(0);
        QObject::connect(&engine, &TMySerialCom::OnProcessRxValue, &engine,
                         [this, seen, count, delay](int) {
                             if (++*seen != count)
                                 return;
                             if (delay < 0)
                                 session.Cancel();
                             else
                                 QTimer::singleShot(delay, &engine, [this] { session.Cancel(); });
                         });
    }

    QTemporaryDir dir;
    std::unique_ptr<TServedCnc> cnc;
    TCfgSerial cfg;
    // The real port on the pseudo-terminal, behind the queue of a real port's driver, which a
    // pseudo-terminal lacks: what a stopped transfer discards is then really lost.
    TPortModel *line; // owned by the engine
    TMySerialCom engine;
    TRSLog log;
    TFakeFrontEnd front;
    TTransferSession session;
    QTimer watchdog;
};

QString Sending(const QString &name)
{
    return u"Trasmissione di: \""_s + name + u'"';
}
const QString Sent = u"Trasmissione terminata."_s;
const QString SendStopped = u"Trasmissione interrotta!"_s;
const QString Received = u"Ricezione terminata."_s;
const QString ReceiveStopped = u"Ricezione interrotta!"_s;

// Applies a "Field=value;Field=value" list to a record: the tables stay readable.
void Apply(TCfgSerial &cfg, const QString &changes)
{
    for (const QString &change : changes.split(u';', Qt::SkipEmptyParts)) {
        const QString key = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        const bool on = value == u"1"_s;
        if (key == u"StartNullChar"_s)
            cfg.StartNullChar = value;
        else if (key == u"EndNullChar"_s)
            cfg.EndNullChar = value;
        else if (key == u"SendRemoveLines"_s)
            cfg.SendRemoveLines = value;
        else if (key == u"ReceiveRemoveLines"_s)
            cfg.ReceiveRemoveLines = value;
        else if (key == u"StartCode"_s)
            cfg.StartCode = value;
        else if (key == u"EndCode"_s)
            cfg.EndCode = value;
        else if (key == u"SendCode"_s)
            cfg.SendCode = value;
        else if (key == u"Coding"_s)
            cfg.Coding = std::uint8_t(value.toInt());
        else if (key == u"FlowControl"_s)
            cfg.FlowControl = std::uint8_t(value.toInt());
        else if (key == u"SendFindStartEnd"_s)
            cfg.SendFindStartEnd = on;
        else if (key == u"ReceiveFindStartEnd"_s)
            cfg.ReceiveFindStartEnd = on;
        else if (key == u"ReceiveWaitSignal"_s)
            cfg.ReceiveWaitSignal = on;
        else if (key == u"StayOpen"_s)
            cfg.StayOpen = on;
        else
            qFatal("unknown field %s", qPrintable(key));
    }
}

// A command on a line that a test scripts (TAnsweringPort), into a file of its own; Cancel
// comes after CancelMs at the latest.
struct AnsweringRig {
    AnsweringRig(const QString &changes, TAnsweringPort *line, int cancelMs)
        : cfg(Config(u"answering"_s)), port(line), engine(&cfg, line),
          session(&engine, &log, &front), target(dir.filePath(u"r.txt"_s))
    {
        Apply(cfg, changes);
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &engine, [this] { session.Cancel(); });
        watchdog.start(cancelMs);
    }

    TCfgSerial cfg;
    TAnsweringPort *port;
    TMySerialCom engine;
    TRSLog log;
    TFakeFrontEnd front;
    TTransferSession session;
    QTemporaryDir dir;
    const QString target;
    QTimer watchdog;
};

const QByteArray Program = "%\r\nO1\r\nM30\r\n%\r\nrest";

} // namespace

class TstRsSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendLine_data();
    void sendLine();
    void sendRefused_data();
    void sendRefused();
    void sendFailures_data();
    void sendFailures();
    void fileShrinksDuringSend();
    void stopLineThatCannotBeFilled();
    void sendWaitsForRequestCode();
    void cancelSend_data();
    void cancelSend();
    void stayOpenThenDisconnect();
    void commandsWaitForDisconnect();
    void promptOncePerCommand();
    void languageSwitchDuringACommand();
    void multiFileWithXonXoffAgainstSmallBuffer();
    void deviceVanishesDuringSend();
    void receiveFile_data();
    void receiveFile();
    void receiveRequest_data();
    void receiveRequest();
    void requestAnsweredAtOnce();
    void endCodeArrivingWithTheXon();
    void pausesOfTheLine_data();
    void pausesOfTheLine();
    void howAReceiveEnds_data();
    void howAReceiveEnds();
    void idleTime_data();
    void idleTime();
    void cancelReceive_data();
    void cancelReceive();
    void receiveFailures_data();
    void receiveFailures();
    void receiveDiskFull();
    void deviceVanishesDuringReceive();
    void logOfASend();
    void progress();
    void receiveRateFromTheFirstByte();
    void rateMeter();
};

void TstRsSession::initTestCase()
{
    LoadItalianTexts();
}

// Files are given as name=content pairs separated by "|".
void TstRsSession::sendLine_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QByteArray>("line");

    const QByteArray block = "%\r\nO1\r\nM30\r\n";
    QTest::newRow("NULs around the whole file")
        << u"StartNullChar=3;EndNullChar=2"_s << QList<QByteArray>{"G1\r\nM30\r\n"}
        << QByteArray("\0\0\0G1\r\nM30\r\n\0\0", 14);
    QTest::newRow("start and end codes, one file")
        << u"SendFindStartEnd=1"_s << QList<QByteArray>{Program} << QByteArray(block + "%");
    QTest::newRow("two files are one program")
        << u"SendFindStartEnd=1"_s << QList<QByteArray>{Program, Program}
        << QByteArray(block + block.mid(1) + "%");
    QTest::newRow("three files: first, middle, last")
        << u"SendFindStartEnd=1;StartNullChar=1;EndNullChar=1"_s
        << QList<QByteArray>{Program, Program, Program}
        << QByteArray("\0", 1) + block + QByteArray("\0\0", 2) + block.mid(1) +
               QByteArray("\0\0", 2) + block.mid(1) + "%" + QByteArray("\0", 1);
    QTest::newRow("characters before the start code")
        << u"SendFindStartEnd=1"_s << QList<QByteArray>{"junk\r\n" + Program}
        << QByteArray(block + "%");
    QTest::newRow("end code missing: sent to the end")
        << u"SendFindStartEnd=1"_s << QList<QByteArray>{"%\r\nG1\r\n"} << QByteArray("%\r\nG1\r\n");
    QTest::newRow("other codes") << u"SendFindStartEnd=1;StartCode=40;EndCode=41"_s
                                 << QList<QByteArray>{"a(b%c)d"} << QByteArray("(b%c)");
    QTest::newRow("lines dropped")
        << u"SendRemoveLines=2"_s << QList<QByteArray>{"L1\r\nL2\r\nL3\r\n"}
        << QByteArray("L3\r\n");
    QTest::newRow("as many lines as dropped")
        << u"SendRemoveLines=2"_s << QList<QByteArray>{"L1\nL2\n"} << QByteArray();
    QTest::newRow("SUB ends the file") << QString()
                                       << QList<QByteArray>{"AB\x1a"
                                                            "CD"}
                                       << QByteArray("AB");
    QTest::newRow("ISO") << u"Coding=1"_s << QList<QByteArray>{"%\r\nO1000\r\n%\nO2\n"}
                         << QByteArray("%\nO1000\n%\n:2\n");
    QTest::newRow("EIA") << u"Coding=2"_s << QList<QByteArray>{"G01 X-5.\r\n"}
                         << QByteArray("\x67\x20\x01\x10\x37\x40\x15\x6B\x80");
    QTest::newRow("XON and XOFF are data without software flow")
        << u"FlowControl=0"_s << QList<QByteArray>{"a\x11\x13z"} << QByteArray("a\x11\x13z");
    QTest::newRow("empty file with NULs")
        << u"StartNullChar=1;EndNullChar=1"_s << QList<QByteArray>{QByteArray()}
        << QByteArray("\0\0", 2);
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i == 26 ? 25 : i));
    QTest::newRow("every byte but SUB") << QString() << QList<QByteArray>{all} << all;
}

void TstRsSession::sendLine()
{
    QFETCH(QString, config);
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, line);

    Rig rig;
    Apply(rig.cfg, config);
    QStringList paths;
    QStringList followup;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = u"P"_s + QString::number(i + 1) + u".nc"_s;
        paths << rig.File(name, files.at(i));
        followup << Sending(name) << Sent;
    }

    QVERIFY(rig.session.Send(paths));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), line, Long);
    QCOMPARE(rig.front.Followup, followup);
    QCOMPARE(rig.front.Done, paths);
    QVERIFY(rig.front.Errors.isEmpty());
    QCOMPARE(rig.front.Events,
             (QStringList{u"prepare send"_s, u"active"_s, u"idle"_s, u"finished"_s}));
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QVERIFY(!rig.session.Busy());
}

// A file the send refuses: the error box, the follow-up, and the files after it not sent. What
// went to the port before the refusal (a whole file before it, the leading NULs) still reaches
// the CNC, although a driver's queue still held it when the send stopped.
void TstRsSession::sendRefused_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QByteArray>("good"); // a file sent before the refused one; none if empty
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");

    const QString tooFewLines =
        u"Impossibile cancellare \"2\" linee.\n Il file è troppo piccolo."_s;
    const QString noStartCode = u"Il codice \"37 (%)\" non è presente nel file"_s;
    QTest::newRow("too few lines to drop")
        << u"SendRemoveLines=2;StartNullChar=2"_s << QByteArray() << QByteArray("one line\r\n")
        << QByteArray("\0\0", 2) << tooFewLines;
    QTest::newRow("start code missing")
        << u"SendFindStartEnd=1;StartNullChar=1;EndNullChar=1"_s << QByteArray()
        << QByteArray("G1\r\nM30\r\n") << QByteArray("\0", 1) << noStartCode;
    // Long enough that its end still waits in the driver when the next file is refused.
    const QByteArray good = PartProgram(1000, 3000);
    QTest::newRow("a whole file, then too few lines to drop")
        << u"SendRemoveLines=2;StartNullChar=2;EndNullChar=3"_s << good
        << QByteArray("one line\r\n")
        << QByteArray(2, '\0') + good.mid(good.indexOf("\r\n(") + 2) + QByteArray(3 + 2, '\0')
        << tooFewLines;
    QTest::newRow("a whole file, then no start code")
        << u"SendFindStartEnd=1;StartNullChar=4"_s << good << QByteArray("G1\r\nM30\r\n")
        << QByteArray(4, '\0') + good.first(good.lastIndexOf('%')) + QByteArray(4, '\0')
        << noStartCode;
}

void TstRsSession::sendRefused()
{
    QFETCH(QString, config);
    QFETCH(QByteArray, good);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, line);
    QFETCH(QString, error);

    Rig rig;
    Apply(rig.cfg, config);
    QStringList paths;
    QStringList followup;
    if (!good.isEmpty()) {
        paths << rig.File(u"G.nc"_s, good);
        followup << Sending(u"G.nc"_s) << Sent;
    }
    paths << rig.File(u"A.nc"_s, file);
    followup << Sending(u"A.nc"_s) << SendStopped;
    const QStringList done = paths;
    paths << rig.File(u"B.nc"_s, Program);

    QVERIFY(!rig.session.Send(paths));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received().size(), line.size(), Long);
    QCOMPARE(rig.cnc->Received(), line);
    QCOMPARE(rig.line->SentBytes(), line);
    QCOMPARE(rig.front.Followup, followup);
    QCOMPARE(rig.front.Errors, QStringList{error});
    QCOMPARE(rig.front.Done, done);
    QVERIFY(!rig.front.Active);
    QVERIFY(!rig.engine.ComPort()->IsOpen());
}

// Failures end the command through the general error report, with the window idle again and
// nothing sent that should not be.
void TstRsSession::sendFailures_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("vanish");
    QTest::addColumn<bool>("badPort");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("followup");

    const QStringList firstSentSecondFailed{Sending(u"A.nc"_s), Sent, Sending(u"B.nc"_s),
                                            SendStopped};
    QTest::newRow("file vanished after the list was read")
        << QString() << true << false << u"B.nc\" cannot be read"_s << QByteArray("first")
        << firstSentSecondFailed;
    QTest::newRow("NUL count no number")
        << u"StartNullChar=x"_s << false << false << u"\"x\" of the machine \"Test\""_s
        << QByteArray() << QStringList{Sending(u"A.nc"_s), SendStopped};
    QTest::newRow("trailing NUL count no number: nothing sent")
        << u"EndNullChar=3a"_s << false << false << u"NUL characters after a file \"3a\""_s
        << QByteArray() << QStringList{Sending(u"A.nc"_s), SendStopped};
    QTest::newRow("end code empty")
        << u"SendFindStartEnd=1;EndCode="_s << false << false << u"end code \"\""_s << QByteArray()
        << QStringList{Sending(u"A.nc"_s), SendStopped};
    QTest::newRow("port cannot be opened")
        << QString() << false << true << u"does not exist"_s << QByteArray() << QStringList();
}

// A file cut short while it is being sent fails the send: the CNC has not got the program.
void TstRsSession::fileShrinksDuringSend()
{
    Rig rig;
    const QString path = rig.File(u"A.nc"_s, QByteArray(20000, 'a'));
    QObject::connect(&rig.engine, &TMySerialCom::OnProcessTxValue, &rig.engine,
                     [&, n = 0](int) mutable {
                         if (++n == 100)
                             QFile::resize(path, 3000);
                     });
    try {
        rig.session.Send({path});
        QFAIL("the send did not fail");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(path) && e.message().contains(u"shorter"_s),
                 qPrintable(e.message()));
    }
    QCOMPARE(rig.front.Followup, (QStringList{Sending(u"A.nc"_s), SendStopped}));
}

void TstRsSession::sendFailures()
{
    QFETCH(QString, config);
    QFETCH(bool, vanish);
    QFETCH(bool, badPort);
    QFETCH(QString, message);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, followup);

    Rig rig;
    Apply(rig.cfg, config);
    if (badPort)
        rig.cfg.ComPort = u"/dev/vespira-no-such-port"_s;
    QStringList paths{rig.File(u"A.nc"_s, "first"), rig.File(u"B.nc"_s, "second"),
                      rig.File(u"C.nc"_s, "third")};
    if (vanish)
        QVERIFY(QFile::remove(paths.at(1)));

    try {
        rig.session.Send(paths);
        QFAIL("the send did not fail");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(LineDrained(*rig.cnc));
    QCOMPARE(rig.cnc->Received(), line + '#');
    QCOMPARE(rig.front.Followup, followup);
    QCOMPARE(rig.front.Events.last(), u"finished"_s);
    QVERIFY(!rig.front.Active);
    QVERIFY(rig.engine.Stopped());
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QVERIFY(!rig.session.Busy());
    // The log got its block and the closing separator.
    QCOMPARE(rig.LogLines().at(rig.LogLines().size() - 2), QString(43, u'-'));
}

// A stop line that the language file spoils does not hide the error that stopped the send.
void TstRsSession::stopLineThatCannotBeFilled()
{
    const QString kept = GetLngText(1236);
    const auto restore = qScopeGuard([&kept] { SetLngText(1236, kept); });
    SetLngText(1236, u"50% fatto"_s);
    Rig rig;
    Apply(rig.cfg, u"StartNullChar=x"_s);
    try {
        rig.session.Send({rig.File(u"A.nc"_s, "first")});
        QFAIL("the send did not fail");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(u"\"x\" of the machine \"Test\""_s), qPrintable(e.message()));
    }
    QCOMPARE(rig.front.Followup, QStringList{Sending(u"A.nc"_s)});
    QVERIFY(!rig.session.Busy());
}

void TstRsSession::sendWaitsForRequestCode()
{
    Rig rig;
    rig.cfg.SendWaitSignal = true;
    rig.cfg.FlowControl = 2;
    Statuses status(rig.engine);
    const QString path = rig.File(u"A.nc"_s, "DATA");

    // Before the request code, other bytes (an XOFF among them) do nothing.
    QTimer::singleShot(200, &rig.engine, [&] { rig.cnc->Send("ab\x13"); });
    QTimer::singleShot(400, &rig.engine, [&] {
        QCOMPARE(rig.cnc->Received(), QByteArray());
        rig.cnc->Send("\x11");
    });
    QVERIFY(rig.session.Send({path}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), QByteArray("DATA"), Long);
    QCOMPARE(status.codes,
             (QList<int>{scWaitingForSignal, scConnected, scSignalReceived, scDisconnected,
                         scConnected, scSendingFile, scDisconnected}));
    QVERIFY(rig.LogLines().contains(u"Waiting code for sending"_s));
    QVERIFY(rig.LogLines().contains(u"Received start to send signal"_s));
}

void TstRsSession::cancelSend_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QByteArray>("line"); // what the engine put out before the stop
    QTest::newRow("waiting for the request code") << u"wait"_s << QByteArray();
    QTest::newRow("leading NULs") << u"nuls"_s << QByteArray(3, '\0');
    QTest::newRow("data") << u"data"_s << QByteArray(5, '\0') + "ABCDEFGHIJ";
}

void TstRsSession::cancelSend()
{
    QFETCH(QString, stage);
    QFETCH(QByteArray, line);

    Rig rig;
    Apply(rig.cfg, u"StartNullChar=5;EndNullChar=5"_s);
    Statuses status(rig.engine);
    const QByteArray data = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QStringList paths{rig.File(u"A.nc"_s, data), rig.File(u"B.nc"_s, data)};
    if (stage == u"wait"_s) {
        rig.cfg.SendWaitSignal = true;
        QTimer::singleShot(200, &rig.engine, [&] { rig.session.Cancel(); });
    } else if (stage == u"nuls"_s) {
        rig.CancelAtTx(true, 3);
    } else {
        rig.CancelAtTx(false, 10);
    }

    QVERIFY(!rig.session.Send(paths));
    // The discard drops what the driver still held: the CNC gets what had begun on the wire
    // by then, and nothing after it.
    const QByteArray wire = rig.line->SentBytes();
    QVERIFY2(line.startsWith(wire), wire.toHex().constData());
    QVERIFY(LineDrained(*rig.cnc));
    QCOMPARE(rig.cnc->Received(), wire + '#');
    QVERIFY(rig.front.Errors.isEmpty());
    if (stage == u"wait"_s) {
        QVERIFY(rig.front.Followup.isEmpty());
        QCOMPARE(status.codes, (QList<int>{scWaitingForSignal, scConnected, scDisconnected}));
    } else {
        QCOMPARE(rig.front.Followup, (QStringList{Sending(u"A.nc"_s), SendStopped}));
        QCOMPARE(rig.front.Done, QStringList{paths.first()});
    }
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QVERIFY(rig.LogLines().contains(u"-> Stop requested by user"_s));
}

void TstRsSession::stayOpenThenDisconnect()
{
    Rig rig;
    rig.cfg.StayOpen = true;
    Statuses status(rig.engine);
    QVERIFY(rig.session.Send({rig.File(u"A.nc"_s, "G1")}));
    QVERIFY(rig.engine.ComPort()->IsOpen());
    QCOMPARE(status.codes, (QList<int>{scConnected, scSendingFile}));
    QCOMPARE(rig.front.Closed, 0);

    // What the CNC sends afterwards is still reported, and logged with the next save.
    rig.cnc->Send("ok");
    QTRY_COMPARE_WITH_TIMEOUT(
        rig.log.Save() && rig.LogLines().contains(u"\tRX\t   \t107\t$6B\tk\t"_s), true, Long);

    rig.session.Disconnect();
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QCOMPARE(rig.front.Closed, 1);
    QVERIFY(rig.log.Save());
    const QStringList lines = rig.LogLines();
    const qsizetype at = lines.indexOf(u"-> Disconnection requested by user"_s);
    QVERIFY(at > 0);
    QCOMPARE(lines.at(at + 1), u"Disconnected"_s);

    // Disconnect on a closed port only writes its line.
    rig.session.Disconnect();
    QCOMPARE(rig.front.Closed, 1);
}

// While Disconnect waits for the last characters of a send, the front end is in its transfer
// state and neither command starts: its open would discard them.
void TstRsSession::commandsWaitForDisconnect()
{
    Rig rig;
    Apply(rig.cfg, u"StayOpen=1;EndNullChar=3"_s);
    rig.cfg.Speed = u"110"_s; // a tenth of a second a character
    const QString path = rig.File(u"A.nc"_s, "G1\r\n");
    QVERIFY(rig.session.Send({path}));
    rig.front.Events.clear();

    bool sendStarted = true;
    bool receiveStarted = true;
    bool busy = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            busy = rig.session.Busy();
            sendStarted = rig.session.Send({path});
            receiveStarted = rig.session.Receive(rig.Path(u"r.nc"_s), 0.1);
        },
        Qt::QueuedConnection);
    QVERIFY2(rig.line->OutputQueued() > 0, "the characters left before Disconnect");
    rig.session.Disconnect();
    QVERIFY(busy);
    QVERIFY(!sendStarted);
    QVERIFY(!receiveStarted);
    QVERIFY(!rig.session.Busy());
    QCOMPARE(rig.front.Events, (QStringList{u"active"_s, u"idle"_s}));
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), QByteArray("G1\r\n\0\0\0", 7), Long);
    QVERIFY(!QFile::exists(rig.Path(u"r.nc"_s)));
}

void TstRsSession::promptOncePerCommand()
{
    Rig rig;
    rig.cfg.MessageBefore = true;
    bool openAtPrompt = false;
    qint64 bytesAtPrompt = -1;
    rig.front.OnPrompt = [&] {
        openAtPrompt = rig.engine.ComPort()->IsOpen();
        bytesAtPrompt = rig.cnc->Stats().RxBytes;
    };
    QVERIFY(rig.session.Send({rig.File(u"A.nc"_s, "a"), rig.File(u"B.nc"_s, "b")}));
    QCOMPARE(rig.front.Events.filter(u"prompt"_s),
             QStringList{u"prompt Predisponi il CNC in ricezione."_s});
    QVERIFY(openAtPrompt);
    QCOMPARE(bytesAtPrompt, qint64(0));
}

// The language switched while a command runs changes the next command, not the running one.
void TstRsSession::languageSwitchDuringACommand()
{
    const TLngTable before = CurrentLngTable();
    const auto restore = qScopeGuard([&before] { PublishLngTable(before); });
    Rig rig;
    rig.cfg.MessageBefore = true;
    rig.front.OnPrompt = [] {
        TLngTable english = CurrentLngTable();
        english.SetText(1234, u"Sending: \"%s\""_s);
        english.SetText(1235, u"Sent."_s);
        PublishLngTable(english);
    };
    QVERIFY(rig.session.Send({rig.File(u"A.nc"_s, "a")}));
    QCOMPARE(rig.front.Followup, (QStringList{Sending(u"A.nc"_s), Sent}));

    rig.front.OnPrompt = nullptr;
    rig.front.Followup.clear();
    QVERIFY(rig.session.Send({rig.File(u"B.nc"_s, "b")}));
    QCOMPARE(rig.front.Followup, (QStringList{u"Sending: \"B.nc\""_s, u"Sent."_s}));
}

void TstRsSession::multiFileWithXonXoffAgainstSmallBuffer()
{
    TVcncOptions options;
    options.Baud = 115200;
    // A buffer far smaller than the programs, with room above the XOFF mark for the bytes that a
    // busy machine lets through a pseudo-terminal in one go before the CNC reads them.
    options.BufferSize = 2048;
    options.HighWater = 256;
    options.LowWater = 64;
    options.DrainRate = 4000;
    options.Realtime = true; // keeps the paced line exact on a busy machine, where allowed
    Rig rig(options);
    Apply(rig.cfg, u"FlowControl=2;SendFindStartEnd=1;StartNullChar=10;EndNullChar=10"_s);
    const QByteArray a = PartProgram(1001, 3000);
    const QByteArray b = PartProgram(1002, 2000);
    const QByteArray c = PartProgram(1003, 2500);
    const QStringList paths{rig.File(u"O1001.nc"_s, a), rig.File(u"O1002.nc"_s, b),
                            rig.File(u"O1003.nc"_s, c)};
    // One program: one start code, the three bodies, one end code.
    const auto body = [](const QByteArray &p) { return p.mid(1, p.lastIndexOf('%') - 1); };
    const QByteArray nuls(10, '\0');
    const QByteArray expected =
        nuls + "%" + body(a) + nuls + nuls + body(b) + nuls + nuls + body(c) + "%" + nuls;

    QVERIFY(rig.session.Send(paths));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received().size(), expected.size(), Long);
    QCOMPARE(rig.cnc->Received(), expected);
    const TVcncStats stats = rig.cnc->Stats();
    QCOMPARE(stats.Overflows, 0u);
    // The CNC held the send several times; how many bytes still came after each XOFF is the
    // engine's own test, and depends on the machine's load here.
    QVERIFY(stats.XoffSent > 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Stats().XonSent, stats.XoffSent, Long);
    QCOMPARE(rig.front.Followup.size(), 6);
}

void TstRsSession::deviceVanishesDuringSend()
{
    Reports reports;
    TVcncOptions options = Plain();
    options.Baud = 9600;
    Rig rig(options);
    const QStringList paths{rig.File(u"A.nc"_s, QByteArray(2000, 'x')),
                            rig.File(u"B.nc"_s, "never")};
    QObject::connect(&rig.engine, &TMySerialCom::OnProcessTxValue, &rig.engine,
                     [&, n = 0](int) mutable {
                         if (++n == 20)
                             QTimer::singleShot(0, &rig.engine, [&] { rig.cnc.reset(); });
                     });
    QVERIFY(!rig.session.Send(paths));
    QCOMPARE(rig.front.Followup, (QStringList{Sending(u"A.nc"_s), SendStopped}));
    QVERIFY(!rig.front.Active);
    // Told to the front end, and to no one else.
    QCOMPARE(rig.front.Failures.size(), 1);
    QVERIFY2(rig.front.Failures.first().contains(u"stopped working: the device went away"_s),
             qPrintable(rig.front.Failures.first()));
    QCOMPARE(reports.messages, QStringList());
}

// The CNC punches Punch (raw line bytes); the received file must hold File.
void TstRsSession::receiveFile_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QByteArray>("punch");
    QTest::addColumn<bool>("endsItself");
    QTest::addColumn<QByteArray>("file");

    const QByteArray iso = "abc\n%\n:1000\nM30\n%\n";
    const QByteArray isoFile = "%\r\nO1000\r\nM30\r\n%";
    QTest::newRow("ISO, codes, ten NULs after")
        << u"Coding=1;ReceiveFindStartEnd=1"_s << iso + QByteArray(10, '\0') << true << isoFile;
    // A CNC sends nothing after its end code: the quiet line ends the receive.
    QTest::newRow("ISO, codes, nothing after the end code")
        << u"Coding=1;ReceiveFindStartEnd=1"_s << iso << true << isoFile;
    QTest::newRow("end code, CR LF and nothing more")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("%\r\nO1\r\nM30\r\n%\r\n") << true
        << QByteArray("%\r\nO1\r\nM30\r\n%");
    QTest::newRow("two characters after the end code")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("x%AB%12") << true << QByteArray("%AB%");
    QTest::newRow("other codes (STX, ETX), nothing after the end code")
        << u"ReceiveFindStartEnd=1;StartCode=2;EndCode=3"_s
        << QByteArray(2, '\0') + "\x02%\nO1\nM30\n%\n\x03" << true
        << QByteArray("\x02%\nO1\nM30\n%\n\x03");
    QTest::newRow("EIA, nothing after the end code")
        << u"Coding=2;ReceiveFindStartEnd=1"_s << QByteArray("\x01\x0B\x67\x01\x80\x0B") << true
        << QByteArray("%G1\r\n%");
    QTest::newRow("three characters after the end code")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("x%AB%123") << true << QByteArray("%AB%");
    QTest::newRow("no codes: everything until Cancel")
        << QString() << QByteArray("abc\n%\n") << false << QByteArray("abc\n%\n");
    QTest::newRow("one line dropped")
        << u"ReceiveRemoveLines=1"_s << QByteArray("first\nsecond\nthird") << false
        << QByteArray("second\nthird");
    QTest::newRow("EIA, end code compared decoded")
        << u"Coding=2;ReceiveFindStartEnd=1"_s
        << QByteArray("\x01\x0B\x67\x01\x80\x0B\x20\x20\x20\x20") << true << QByteArray("%G1\r\n%");
    QTest::newRow("EIA, a line dropped at its end-of-block code")
        << u"Coding=2;ReceiveRemoveLines=1"_s << QByteArray("\x01\x80\x67\x02\x80\x20\x20\x20\x20")
        << false << QByteArray("G2\r\n0000");
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("every byte, flow none") << QString() << all << false << all;
    QTest::newRow("software flow: XON and XOFF are data too")
        << u"FlowControl=2"_s << QByteArray("a\x11\x13z") << false << QByteArray("a\x11\x13z");
}

void TstRsSession::receiveFile()
{
    QFETCH(QString, config);
    QFETCH(QByteArray, punch);
    QFETCH(bool, endsItself);
    QFETCH(QByteArray, file);

    QTemporaryDir punchDir;
    const QString punchFile = Written(punchDir.filePath(u"punch"_s), punch);
    Rig rig(Puncher(punchFile));
    Apply(rig.cfg, config);
    const QString target = rig.Path(u"received.txt"_s);
    rig.File(u"received.txt"_s, "old content that must go");
    if (!endsItself)
        rig.CancelAtRx(int(punch.size()));

    QCOMPARE(rig.session.Receive(target), endsItself);
    QCOMPARE(readBytes(target), file);
    QCOMPARE(rig.front.Followup, (QStringList{u"Ricezione di: \""_s + target + u'"',
                                              endsItself ? Received : ReceiveStopped}));
    QCOMPARE(rig.front.Events,
             (QStringList{u"prepare receive"_s, u"active"_s, u"idle"_s, u"finished"_s}));
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QCOMPARE(rig.engine.NbTransmittedChar(), 0);
}

void TstRsSession::receiveRequest_data()
{
    QTest::addColumn<QString>("sendCode");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("17: XOFF then XON") << u"17"_s << 17 << 0 << QByteArray("\x13\x11");
    QTest::newRow("17 with software flow") << u"17"_s << 17 << 2 << QByteArray("\x13\x11");
    QTest::newRow("18 alone") << u"18"_s << 18 << 0 << QByteArray("\x12");
}

void TstRsSession::receiveRequest()
{
    QFETCH(QString, sendCode);
    QFETCH(int, request);
    QFETCH(int, flowControl);
    QFETCH(QByteArray, line);

    QTemporaryDir punchDir;
    const QByteArray program = PartProgram(7, 3000) + QByteArray(8, '\0');
    const QString punchFile = Written(punchDir.filePath(u"punch"_s), program);
    // The CNC answers at once: the first byte of its answer must not be lost.
    TVcncOptions options = Puncher(punchFile, request);
    options.StartDelayMs = 0;
    options.Baud = 115200;
    Rig rig(options);
    Apply(rig.cfg, u"ReceiveFindStartEnd=1;ReceiveWaitSignal=1;FlowControl="_s +
                       QString::number(flowControl));
    rig.cfg.SendCode = sendCode;
    Statuses status(rig.engine);
    const QString target = rig.Path(u"r.txt"_s);

    QVERIFY(rig.session.Receive(target));
    QCOMPARE(rig.cnc->Received(), line);
    QCOMPARE(readBytes(target), program.left(program.lastIndexOf('%') + 1));
    QCOMPARE(status.codes.mid(0, 3), (QList<int>{scConnected, scRequestingData, scReceivingFile}));
    // The request bytes count with what was received (the count of the window's counter).
    QVERIFY(rig.LogLines().contains(u"Requesting data"_s));
}

void TstRsSession::requestAnsweredAtOnce()
{
    // With software flow control a sent byte is followed by a look at the queue for an XOFF;
    // after the request that look must not take the answer away from the receive.
    AnsweringRig rig(u"FlowControl=2;ReceiveWaitSignal=1"_s,
                     new TAnsweringPort({{17, "%G1 X1\nM30\n"}}), 200);
    QVERIFY(!rig.session.Receive(rig.target));
    QCOMPARE(rig.port->Written, QByteArray("\x13\x11"));
    QCOMPARE(readBytes(rig.target), QByteArray("%G1 X1\nM30\n"));
}

void TstRsSession::endCodeArrivingWithTheXon()
{
    // The line outruns the receive (a whole burst at once): XOFF goes out, and the CNC's last
    // characters, end code included, come in while the receive sends its XON. The receive must
    // take them in without waiting for any further event.
    const QByteArray burst = "%" + QByteArray(2100, 'x');
    AnsweringRig rig(u"FlowControl=2;ReceiveFindStartEnd=1"_s,
                     new TAnsweringPort({{-1, burst}, {19, "y%\r\n\r\n"}}), 3000);
    QVERIFY(rig.session.Receive(rig.target));
    QVERIFY(rig.port->Written.startsWith("\x13"));
    QVERIFY(rig.port->Written.endsWith("\x11"));
    QCOMPARE(readBytes(rig.target), burst + "y%");
}

void TstRsSession::pausesOfTheLine_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QList<QByteArray>>("bursts");
    QTest::addColumn<double>("idle");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("a pause after the start code, the same code as the end code")
        << u"ReceiveFindStartEnd=1"_s << QList<QByteArray>{"x%", "\nO1\nM30\n%"} << 0.0
        << QByteArray("%\nO1\nM30\n%");
    QTest::newRow("ISO, a pause after a line end: the next \":\" is still an \"O\"")
        << u"Coding=1;ReceiveFindStartEnd=1"_s << QList<QByteArray>{"%\nG1\n", ":2\nM30\n%\n"}
        << 0.0 << QByteArray("%\r\nG1\r\nO2\r\nM30\r\n%");
    QTest::newRow("a pause shorter than the idle time")
        << QString() << QList<QByteArray>{"G1\n", "M30\n"} << 2.0 << QByteArray("G1\nM30\n");
}

void TstRsSession::pausesOfTheLine()
{
    QFETCH(QString, config);
    QFETCH(QList<QByteArray>, bursts);
    QFETCH(double, idle);
    QFETCH(QByteArray, file);

    // The pauses are far longer than the quiet time of the line (20 ms at 115200 baud).
    AnsweringRig rig(config, new TAnsweringPort({}, bursts, 200), Long);
    QVERIFY(rig.session.Receive(rig.target, idle));
    QCOMPARE(readBytes(rig.target), file);
    QCOMPARE(rig.front.Followup.last(), Received);
}

void TstRsSession::howAReceiveEnds_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QList<QByteArray>>("bursts");
    QTest::addColumn<QByteArray>("file"); // "<unreadable>": none is made
    QTest::addColumn<int>("end");         // a TReceiveEnd
    QTest::addColumn<bool>("onlyFeed");
    const QString codes = u"ReceiveFindStartEnd=1"_s;
    QTest::newRow("codes: at the end code")
        << codes << QList<QByteArray>{"x%\nG1\n%\n"} << QByteArray("%\nG1\n%")
        << int(TReceiveEnd::EndCode) << false;
    QTest::newRow("codes: the idle time before the end code")
        << codes << QList<QByteArray>{"%\nG1\n"} << QByteArray("%\nG1\n") << int(TReceiveEnd::Idle)
        << false;
    QTest::newRow("no codes: the idle time")
        << QString() << QList<QByteArray>{"G1\n"} << QByteArray("G1\n") << int(TReceiveEnd::Idle)
        << false;
    // The tail of a program cut short ends with its end code: it frames nothing.
    QTest::newRow("the tail of a program cut short, then the next program")
        << codes << QList<QByteArray>{"G1 X1\nM30\n%\n", "%\nO2\nM30\n%\n"}
        << QByteArray("%\nO2\nM30\n%") << int(TReceiveEnd::EndCode) << false;
    QTest::newRow("the tail and the next program in one burst")
        << codes << QList<QByteArray>{"M30\n%\r\n\x12 \0%\nO2\nM30\n%\n"_ba}
        << QByteArray("%\nO2\nM30\n%") << int(TReceiveEnd::EndCode) << false;
    QTest::newRow("the tail, then the idle time")
        << codes << QList<QByteArray>{"M30\n%\r\n"} << QByteArray("<unreadable>")
        << int(TReceiveEnd::Idle) << true;
    QTest::newRow("the CNC's XOFF and XON")
        << u"FlowControl=2"_s << QList<QByteArray>{"\x13\x11"} << QByteArray("<unreadable>")
        << int(TReceiveEnd::Idle) << true;
    QTest::newRow("tape feed and blanks")
        << QString() << QList<QByteArray>{"\0\0\x7f \r\n\x94\x8a"_ba} << QByteArray("<unreadable>")
        << int(TReceiveEnd::Idle) << true;
    // Held back in memory up to a point only: a line without end of it goes to the file.
    QTest::newRow("NULs without end (a break on the line)")
        << QString() << QList<QByteArray>{QByteArray(70000, '\0')} << QByteArray(70000, '\0')
        << int(TReceiveEnd::Idle) << false;
    // Feed before a program is the program's, as it always was.
    QTest::newRow("a leader of NULs, then the program")
        << QString() << QList<QByteArray>{QByteArray(5, '\0'), "G1\n"}
        << QByteArray(5, '\0') + "G1\n"
        << int(TReceiveEnd::Idle) << false;
}

void TstRsSession::howAReceiveEnds()
{
    QFETCH(QString, config);
    QFETCH(QList<QByteArray>, bursts);
    QFETCH(QByteArray, file);
    QFETCH(int, end);
    QFETCH(bool, onlyFeed);

    AnsweringRig rig(config, new TAnsweringPort({}, bursts, 100), Long);
    QVERIFY(rig.session.Receive(rig.target, 0.5));
    QCOMPARE(readBytes(rig.target), file);
    QCOMPARE(int(rig.engine.ReceiveEnd()), end);
    QCOMPARE(rig.engine.ReceivedOnlyFeed(), onlyFeed);
    QCOMPARE(rig.session.Received(), file != "<unreadable>");
}

void TstRsSession::idleTime_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QByteArray>("punch"); // empty: the CNC sends nothing
    QTest::addColumn<bool>("endsItself");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no codes: the program, then the idle time")
        << QString() << QByteArray("G1 X1\nM30\n") << true << QByteArray("G1 X1\nM30\n");
    QTest::newRow("codes, the end code never comes")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("x%\nG1\nM30\n") << true
        << QByteArray("%\nG1\nM30\n");
    // A receive that brings nothing creates no file.
    QTest::newRow("nothing comes: only Cancel ends it")
        << QString() << QByteArray() << false << QByteArray("<unreadable>");
    QTest::newRow("no start code comes: only Cancel ends it")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("no start code") << false
        << QByteArray("<unreadable>");
}

void TstRsSession::idleTime()
{
    QFETCH(QString, config);
    QFETCH(QByteArray, punch);
    QFETCH(bool, endsItself);
    QFETCH(QByteArray, file);

    // The CNC starts long after the idle time has passed: it runs from the program's first
    // byte.
    QTemporaryDir punchDir;
    TVcncOptions options = Plain();
    if (!punch.isEmpty()) {
        options = Puncher(Written(punchDir.filePath(u"punch"_s), punch));
        options.StartDelayMs = 1500;
    }
    Rig rig(options);
    Apply(rig.cfg, config);
    if (!endsItself)
        QTimer::singleShot(3000, &rig.engine, [&] { rig.session.Cancel(); });
    const QString target = rig.Path(u"r.txt"_s);
    QCOMPARE(rig.session.Receive(target, 0.5), endsItself);
    QCOMPARE(readBytes(target), file);
    QCOMPARE(rig.front.Followup.last(), endsItself ? Received : ReceiveStopped);
}

void TstRsSession::cancelReceive_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QByteArray>("punch");
    QTest::addColumn<int>("delay"); // ms after the last byte; -1: as it arrives
    QTest::addColumn<QByteArray>("file");
    // Until the first bytes of the program come, the file keeps what it held.
    QTest::newRow("while dropping lines: the old file stays")
        << u"ReceiveRemoveLines=3"_s << QByteArray("one\ntwo\n") << 100
        << QByteArray("old program");
    QTest::newRow("while looking for the start code")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("no start code here") << 100
        << QByteArray("old program");
    QTest::newRow("looking for the start code, a byte arriving with the stop")
        << u"ReceiveFindStartEnd=1"_s << QByteArray("no start code here") << -1
        << QByteArray("old program");
    QTest::newRow("in the data: everything received is kept")
        << u"ReceiveFindStartEnd=1;Coding=1"_s << QByteArray("x%\n:12\nG1") << 100
        << QByteArray("%\r\nO12\r\nG1");
}

void TstRsSession::cancelReceive()
{
    QFETCH(QString, config);
    QFETCH(QByteArray, punch);
    QFETCH(int, delay);
    QFETCH(QByteArray, file);

    QTemporaryDir punchDir;
    const QString punchFile = Written(punchDir.filePath(u"punch"_s), punch);
    Rig rig(Puncher(punchFile));
    Apply(rig.cfg, config);
    rig.CancelAtRx(int(punch.size()), delay);
    const QString target = rig.File(u"r.txt"_s, "old program");
    QVERIFY(!rig.session.Receive(target));
    QCOMPARE(readBytes(target), file);
    QCOMPARE(rig.session.Received(), file != "old program");
    QCOMPARE(rig.front.Followup.last(), ReceiveStopped);
    QVERIFY(rig.LogLines().contains(u"-> Stop requested by user"_s));
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList({u".r.txt*"_s}, QDir::Hidden | QDir::Files),
             QStringList());
}

void TstRsSession::receiveFailures_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("badPort");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("followup");
    const QStringList stopped{u"Ricezione di: \"%1\""_s, ReceiveStopped};
    QTest::newRow("line count no number") << u"ReceiveRemoveLines=one"_s << false
                                          << u"lines to remove on receiving \"one\""_s << stopped;
    QTest::newRow("start code no number")
        << u"ReceiveFindStartEnd=1;StartCode=%"_s << false << u"start code \"%\""_s << stopped;
    QTest::newRow("request code no number")
        << u"ReceiveWaitSignal=1;SendCode=DC1"_s << false << u"request code \"DC1\""_s << stopped;
    QTest::newRow("request code no byte")
        << u"ReceiveWaitSignal=1;SendCode=300"_s << false << u"0 to 255"_s << stopped;
    QTest::newRow("port cannot be opened")
        << QString() << true << u"does not exist"_s << QStringList();
}

void TstRsSession::receiveFailures()
{
    QFETCH(QString, config);
    QFETCH(bool, badPort);
    QFETCH(QString, message);
    QFETCH(QStringList, followup);

    Rig rig;
    Apply(rig.cfg, config);
    if (badPort)
        rig.cfg.ComPort = u"/dev/vespira-no-such-port"_s;
    const QString target = rig.File(u"r.txt"_s, "keep me");
    try {
        rig.session.Receive(target);
        QFAIL("the receive did not fail");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // A record that cannot be used leaves an existing file alone.
    QCOMPARE(readBytes(target), QByteArray("keep me"));
    for (QString &line : followup)
        line.replace(u"%1"_s, target);
    QCOMPARE(rig.front.Followup, followup);
    QVERIFY(!rig.front.Active);
    QVERIFY(!rig.engine.ComPort()->IsOpen());
    QCOMPARE(rig.front.Events.last(), u"finished"_s);
}

void TstRsSession::receiveDiskFull()
{
    Reports reports;
    QTemporaryDir punchDir;
    QByteArray punch;
    for (int i = 0; i < 6000; ++i)
        punch.append(char('a' + i % 26));
    const QString punchFile = Written(punchDir.filePath(u"punch"_s), punch);
    Rig rig(Puncher(punchFile));
    const QString target = rig.Path(u"r.txt"_s);

    // The disk fills at 1000 bytes: what came before stays on disk.
    QString message;
    try {
        const TFileSizeLimit full(1000);
        rig.session.Receive(target);
    } catch (const Error &e) {
        message = e.message();
    }

    QVERIFY2(message.contains(target) && message.contains(u"cannot be written"_s),
             qPrintable(message));
    // The cause is named, not left an "Unknown error".
    QVERIFY2(message.contains(SystemErrorText(EFBIG)), qPrintable(message));
    QCOMPARE(readBytes(target), punch.left(1000));
    QCOMPARE(rig.front.Followup.last(), ReceiveStopped);
    QVERIFY(!rig.front.Active);
    QVERIFY(!rig.engine.ComPort()->IsOpen());

    // A device that takes nothing at all.
    Rig full(Puncher(punchFile));
    try {
        full.session.Receive(u"/dev/full"_s);
        QFAIL("the receive did not fail");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(u"/dev/full"_s), qPrintable(e.message()));
    }
}

void TstRsSession::deviceVanishesDuringReceive()
{
    Reports reports;
    QTemporaryDir punchDir;
    const QString punchFile = Written(punchDir.filePath(u"punch"_s), "%\r\nG1 X1\r\nG1 X2\r\n");
    Rig rig(Puncher(punchFile));
    Apply(rig.cfg, u"ReceiveFindStartEnd=1"_s);
    QObject::connect(&rig.engine, &TMySerialCom::OnProcessRxValue, &rig.engine,
                     [&, n = 0](int) mutable {
                         if (++n == 17)
                             QTimer::singleShot(100, &rig.engine, [&] { rig.cnc.reset(); });
                     });
    const QString target = rig.Path(u"r.txt"_s);
    QVERIFY(!rig.session.Receive(target));
    QCOMPARE(readBytes(target), QByteArray("%\r\nG1 X1\r\nG1 X2\r\n"));
    QCOMPARE(rig.front.Followup.last(), ReceiveStopped);
    // Told to the front end, and to no one else.
    QCOMPARE(rig.front.Failures.size(), 1);
    QVERIFY2(rig.front.Failures.first().contains(u"stopped working: the device went away"_s),
             qPrintable(rig.front.Failures.first()));
    QCOMPARE(reports.messages, QStringList());
}

// The whole log of a send: configuration block, status lines, code and data lines, separator.
void TstRsSession::logOfASend()
{
    Rig rig;
    Apply(rig.cfg, u"StartNullChar=1;EndNullChar=0;SendFindStartEnd=1"_s);
    rig.cfg.MessageBefore = false;
    rig.cfg.Parity = 1;
    rig.cfg.DataBits = u"7"_s;
    rig.cfg.FlowControl = 0;
    QVERIFY(rig.session.Send({rig.File(u"A.nc"_s, "x%G\n%y")}));
    const QString sep(43, u'-');
    const QStringList expected{
        u"Vespira 1.0 log file"_s,
        sep,
        u"General: Test, /tmp/, 37, 37, 17"_s,
        u"Serial port: 0, "_s + rig.cfg.ComPort + u", 115200, 1, 7, 1, 0"_s,
        u"Send: 1, 0, no, 0, yes, no"_s,
        u"Receive: 0, no, no"_s,
        sep,
        u"Connected"_s,
        u"Sending file: A.nc"_s,
        u"\tTX\tNUL\t000\t$00\t"_s,
        u"\tTX\t   \t037\t$25\t%\t"_s,
        u"\tTX\t   \t071\t$47\tG\t"_s,
        u"\tTX\t   \t010\t$0A\t"_s,
        u"\tTX\t   \t037\t$25\t%\t"_s,
        u"Disconnected"_s,
        sep,
        QString(),
    };
    QCOMPARE(rig.LogLines(), expected);
}

void TstRsSession::progress()
{
    TVcncOptions options = Plain();
    options.Baud = 9600;
    Rig rig(options);
    rig.cfg.Speed = u"9600"_s;
    const QStringList paths{rig.File(u"A.nc"_s, QByteArray(300, 'a')),
                            rig.File(u"B.nc"_s, QByteArray(100, 'b'))};
    QList<TTransferProgress> seen;
    QObject::connect(&rig.engine, &TMySerialCom::OnProcessTxValue, &rig.engine,
                     [&](int) { seen << rig.session.Progress(); });
    QVERIFY(rig.session.Send(paths));
    QCOMPARE(seen.size(), 400);
    QVERIFY(seen.first().Active);
    QCOMPARE(seen.first().Total, 400);
    // The bytes counted are those that have gone to the line, never more: the share follows the
    // counter, not the reading of the file, less what the driver's queue still holds.
    const qint64 queue = OutputLimit(rig.line->Settings(), false);
    for (qsizetype i = 0; i < seen.size(); ++i) {
        QVERIFY2(seen.at(i).Done <= i + 1, qPrintable(QString::number(i)));
        QVERIFY2(seen.at(i).Done >= i + 1 - queue, qPrintable(QString::number(i)));
    }
    QVERIFY(seen.at(150).Percent() > 25);
    QVERIFY(seen.at(150).Percent() <= 38);
    QVERIFY(seen.at(250).MsLeft() > 0);
    QVERIFY(seen.at(300).Rate() > 0);
    QVERIFY(!rig.session.Progress().Active);
}

// A receive's rate runs from the first byte of the CNC, however long the operator took to
// start the punch.
void TstRsSession::receiveRateFromTheFirstByte()
{
    QTemporaryDir punchDir;
    const QString punchFile = Written(punchDir.filePath(u"punch"_s), QByteArray(600, 'p'));
    TVcncOptions options = Puncher(punchFile, -1);
    options.StartDelayMs = 1500;
    options.Baud = 9600;
    Rig rig(options);
    TTransferProgress atByte;
    quint32 sessionMs = 0;
    QObject::connect(&rig.engine, &TMySerialCom::OnProcessRxValue, &rig.engine,
                     [&, seen = 0](int) mutable {
                         if (++seen == 500) {
                             atByte = rig.session.Progress();
                             sessionMs = rig.session.ElapsedMs();
                             rig.session.Cancel();
                         }
                     });
    rig.session.Receive(rig.Path(u"r.txt"_s));
    QVERIFY(sessionMs >= 1500);
    // The 1.5 s before the first byte do not count; the line's half second or so does.
    QVERIFY2(atByte.ElapsedMs > 0 && atByte.ElapsedMs + 1400 <= sessionMs,
             qPrintable(u"%1 of %2 ms"_s.arg(atByte.ElapsedMs).arg(sessionMs)));
    QVERIFY(atByte.Rate() > 500.0 * 1000 / sessionMs);
}

// The rate of the last seconds: unknown for the first second, steady within a pace, and at a
// new pace within the window.
void TstRsSession::rateMeter()
{
    TRateMeter meter;
    qint64 done = 0;
    quint32 ms = 0;
    const auto run = [&](int seconds, int bytesPerSecond) {
        double rate = -1;
        for (int step = 0; step < seconds * 10; ++step) {
            ms += 100;
            done += bytesPerSecond / 10;
            rate = meter.Sample(ms, done);
        }
        return rate;
    };
    QCOMPARE(meter.Sample(0, 0), -1.0);
    ms += 500;
    QCOMPARE(meter.Sample(ms, 0), -1.0);
    QCOMPARE(run(10, 1000), 1000.0);
    // Half the pace: after the window the figure is the new pace, not the average.
    QCOMPARE(run(int(TRateMeter::WindowMs / 1000) + 1, 500), 500.0);
    // A new command starts the clock anew.
    QCOMPARE(meter.Sample(100, 10), -1.0);
    TTransferProgress p;
    p.Kind = TTransferFrontEnd::TKind::Send;
    p.Total = 10000;
    p.Done = 5000;
    p.ElapsedMs = 1000;
    p.RecentRate = 1000;
    QCOMPARE(p.MsLeft(), 5000);
    p.RecentRate = -1;
    QCOMPARE(p.MsLeft(), 1000);
}

QTEST_GUILESS_MAIN(TstRsSession)
#include "tst_rssession.moc"
