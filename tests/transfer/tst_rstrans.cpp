// The transfer engine end to end: the real QSerialPort on a pseudo-terminal, the virtual CNC on
// the other side, so that what is checked is the bytes a CNC would see.
#include "transfer/RSTrans.h"

#include "config/RSCfgmng.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "tests/TestFiles.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/PortModel.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

// Opens the byte machinery to the test, as the send and receive procedures use it.
class TTestSerialCom : public TMySerialCom
{
public:
    using TMySerialCom::CheckXon;
    using TMySerialCom::SendByte;
    using TMySerialCom::TMySerialCom;

    QByteArray &In() { return InBuffer; }
    void SetReceiving(bool on) { Receiving = on; }
    void SetWaitingForSignal(bool on) { WaitingForSignal = on; }
    bool IsWaitingForSignal() const { return WaitingForSignal; }
    std::uint8_t Mode() const { return FlowMode; }
    bool Xoff() const { return XoffActive; }
};

TVcncOptions Plain()
{
    TVcncOptions o;
    o.FlowControl = false;
    return o;
}

// The engine alone: no start or end code.
TCfgSerial Config(const QString &port, std::uint8_t flowControl = 0)
{
    TCfgSerial cfg = VcncRecord(port);
    cfg.ConfigName = u"Test"_s;
    cfg.StartCode.clear();
    cfg.EndCode.clear();
    cfg.FlowControl = flowControl;
    return cfg;
}

QByteArray AllBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

QByteArray Pattern(int size)
{
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b.append(char('A' + i % 26));
    return b;
}

// A line whose driver still holds Queued bytes for the wire; it tells what the engine asked of
// it, in order.
class TQueueLine : public TComPort
{
public:
    using TComPort::TComPort;
    void ApplySettings(const TComSettings &settings) override { m_settings = settings; }
    void Open() override { m_open = true; }
    void Close() override
    {
        calls << u"close"_s + (Queued > 0 ? u" with output"_s : QString());
        m_open = false;
    }
    bool IsOpen() const override { return m_open; }
    void Purge() override
    {
        calls << u"purge"_s;
        Queued = 0;
    }
    void PurgeInput() override { calls << u"purge input"_s; }
    qint64 OutputQueued() const override { return Queued; }
    bool WriteByte(std::uint8_t) override { return m_open; }
    bool WritePending() const override { return false; }
    QByteArray ReadAll() override { return {}; }
    TModemSignals ModemSignals() override { return {}; }

    qint64 Queued = 0;
    QStringList calls;

private:
    bool m_open = false;
};

// An engine on the model of a real port, with the port open.
struct TModelRig {
    TModelRig(const QString &speed, std::uint8_t flowControl)
        : cfg(WithSpeed(Config(u"model"_s, flowControl), speed)), line(new TPortModel),
          engine(&cfg, line)
    {
        engine.SetupComPort();
        engine.OpenComPort();
    }
    static TCfgSerial WithSpeed(TCfgSerial c, const QString &speed)
    {
        c.Speed = speed;
        return c;
    }
    TCfgSerial cfg;
    TPortModel *line; // owned by the engine
    TTestSerialCom engine;
};

// Collects the status codes an engine raises.
struct Statuses {
    explicit Statuses(TMySerialCom &engine)
    {
        QObject::connect(&engine, &TMySerialCom::OnStatusChange, &engine,
                         [this](TStatusCode code) { codes.append(int(code)); });
    }
    int Count(int code) const { return int(codes.count(code)); }
    QList<int> codes;
};

} // namespace

class TstRsTrans : public QObject
{
    Q_OBJECT
private slots:
    void setupComPort_data();
    void setupComPort();
    void openAndClose();
    void newPortNameReopens();
    void openErrors_data();
    void openErrors();
    void portInUse_data();
    void portInUse();
    void permissionDenied();
    void sendByteExact_data();
    void sendByteExact();
    void controlCodesOutsideSoftwareFlow_data();
    void controlCodesOutsideSoftwareFlow();
    void xoffHoldsSend();
    void softwareFlowAgainstSmallBuffer_data();
    void softwareFlowAgainstSmallBuffer();
    void stopEndsXonWait();
    void storeSendsXoffAndXon();
    void xonOfTheReceiveLoop_data();
    void xonOfTheReceiveLoop();
    void watchForRequestCode_data();
    void watchForRequestCode();
    void deviceVanishesDuringWait();
    void deviceVanishesWhileIdle();
    void closeAfterSendKeepsTail_data();
    void closeAfterSendKeepsTail();
    void closeWithHeldOutput_data();
    void closeWithHeldOutput();
    void closeWaitsForDriverQueue_data();
    void closeWaitsForDriverQueue();
    void outputLimit_data();
    void outputLimit();
    void realPortKeepsQueueShort_data();
    void realPortKeepsQueueShort();
    void realPortXoffBound_data();
    void realPortXoffBound();
    void pseudoTerminalXoffBound();
    void staleXoffBeforeRequest_data();
    void staleXoffBeforeRequest();
    void idleInputOnlyOnHeldLine_data();
    void idleInputOnlyOnHeldLine();
};

void TstRsTrans::setupComPort_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expParity");
    QTest::addColumn<int>("expDataBits");
    QTest::addColumn<int>("expStopBits");
    QTest::addColumn<int>("expFlow");
    QTest::addColumn<int>("flowMode");

    QTest::newRow("defaults") << u"9600"_s << 0 << u"8"_s << u"1"_s << 0 << 9600 << int(prNone)
                              << int(dbEight) << int(sbOneStopBit) << int(fcNone) << 0;
    QTest::newRow("even 7 2 hardware")
        << u"19200"_s << 1 << u"7"_s << u"2"_s << 1 << 19200 << int(prEven) << int(dbSeven)
        << int(sbTwoStopBits) << int(fcHardware) << 2;
    QTest::newRow("odd 5 1.5 software")
        << u"110"_s << 2 << u"5"_s << u"1.5"_s << 2 << 110 << int(prOdd) << int(dbFive)
        << int(sbOne5StopBits) << int(fcNone) << 1;
    QTest::newRow("256000, six bits")
        << u"256000"_s << 0 << u"6"_s << u"1"_s << 0 << 256000 << int(prNone) << int(dbSix)
        << int(sbOneStopBit) << int(fcNone) << 0;
    QTest::newRow("31250 falls back to 9600")
        << u"31250"_s << 0 << u"8"_s << u"1"_s << 0 << 9600 << int(prNone) << int(dbEight)
        << int(sbOneStopBit) << int(fcNone) << 0;
    QTest::newRow("custom, any case")
        << u"cUSTOM"_s << 0 << u"8"_s << u"1"_s << 0 << 9600 << int(prNone) << int(dbEight)
        << int(sbOneStopBit) << int(fcNone) << 0;
    QTest::newRow("unknown texts fall back")
        << u"fast"_s << 3 << u"9"_s << u"3"_s << 3 << 9600 << int(prNone) << int(dbEight)
        << int(sbOneStopBit) << int(fcNone) << 0;
    QTest::newRow("empty texts fall back")
        << QString() << 0 << QString() << QString() << 0 << 9600 << int(prNone) << int(dbEight)
        << int(sbOneStopBit) << int(fcNone) << 0;
}

void TstRsTrans::setupComPort()
{
    QFETCH(QString, speed);
    QFETCH(int, parity);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(int, flowControl);

    TServedCnc cnc(Plain());
    TCfgSerial cfg = Config(cnc.Path(), std::uint8_t(flowControl));
    cfg.Speed = speed;
    cfg.Parity = std::uint8_t(parity);
    cfg.DataBits = dataBits;
    cfg.StopBits = stopBits;
    TTestSerialCom engine(&cfg);
    engine.SetupComPort();

    const TComSettings &s = engine.ComPort()->Settings();
    QCOMPARE(s.Port, cnc.Path());
    QTEST(int(s.BaudRate), "rate");
    QTEST(int(s.Parity), "expParity");
    QTEST(int(s.DataBits), "expDataBits");
    QTEST(int(s.StopBits), "expStopBits");
    QTEST(int(s.FlowControl), "expFlow");
    QTEST(int(engine.Mode()), "flowMode");

    // The real port takes the settings.
    QVERIFY(engine.OpenComPort());
    engine.CloseComPort();
}

void TstRsTrans::openAndClose()
{
    TServedCnc cnc(Plain());
    TCfgSerial cfg = Config(cnc.Path());
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    QSignalSpy opened(engine.ComPort(), &TComPort::OpenChanged);

    // Bytes the CNC sent before the port opened are stale and discarded.
    cnc->Send("stale");
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Stats().TxBytes, 5u, Long);

    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QVERIFY(engine.OpenComPort()); // not reopened, but reported and purged again
    QCOMPARE(opened.count(), 1);
    QCOMPARE(status.codes, (QList<int>{scConnected, scConnected}));

    QList<int> received;
    connect(&engine, &TMySerialCom::OnProcessRxValue, this,
            [&](int value) { received.append(value); });
    // Received bytes are reported while no procedure runs.
    cnc->Send("ab");
    QTRY_COMPARE_WITH_TIMEOUT(received, (QList<int>{'a', 'b'}), Long);

    engine.CloseComPort();
    QVERIFY(!engine.ComPort()->IsOpen());
    engine.CloseComPort();
    QCOMPARE(status.codes, (QList<int>{scConnected, scConnected, scDisconnected, scDisconnected}));
    QCOMPARE(opened.count(), 2);
}

void TstRsTrans::newPortNameReopens()
{
    TServedCnc first(Plain());
    TServedCnc second(Plain());
    TCfgSerial cfg = Config(first.Path());
    TTestSerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());

    cfg.ComPort = second.Path();
    engine.SetupComPort();
    QVERIFY(engine.ComPort()->IsOpen());
    engine.SendByte('x', false);
    QTRY_COMPARE_WITH_TIMEOUT(second->Received(), std::string("x"), Long);
    QCOMPARE(first->Stats().RxBytes, 0u);
    QTRY_COMPARE_WITH_TIMEOUT(first->PeerOpens(), 0, Long);
}

void TstRsTrans::openErrors_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing path") << u"/dev/vespira-no-such-port"_s << u"does not exist"_s;
    // COMn opens the n-th serial port; one that this computer lacks is named in the message.
    QTest::newRow("windows name") << u"COM250"_s << u"(/dev/ttyS249 not found)"_s;
    QTest::newRow("empty") << QString() << u"does not exist"_s;
    QTest::newRow("not a terminal") << u"/dev/null"_s << u"cannot be opened"_s;
}

void TstRsTrans::openErrors()
{
    QFETCH(QString, port);
    QFETCH(QString, expected);
    TCfgSerial cfg = Config(port);
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    engine.SetupComPort();
    try {
        engine.OpenComPort();
        QFAIL("the port opened");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u'"' + port + u'"'), qPrintable(e.message()));
    }
    QVERIFY(status.codes.isEmpty());
    QVERIFY(!engine.ComPort()->IsOpen());
}

void TstRsTrans::portInUse_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("same path") << false;
    // Another name for the same device; the refusal must not hang on the user running the test.
    QTest::newRow("symlink") << true;
}

void TstRsTrans::portInUse()
{
    QFETCH(bool, throughLink);
    TServedCnc cnc(Plain());
    QTemporaryDir dir;
    const QString link = dir.filePath(u"cnc"_s);
    QVERIFY(QFile::link(cnc.Path(), link));
    TCfgSerial cfg = Config(cnc.Path());
    TCfgSerial other = Config(throughLink ? link : cnc.Path());
    TTestSerialCom first(&cfg);
    TTestSerialCom second(&other);
    first.SetupComPort();
    second.SetupComPort();
    // Output of the first port that the line has not taken yet: a second open must neither
    // discard it nor change the line. (Held before the first open, which makes the device
    // exclusive for other users.)
    THeldOutput hold(cnc.Path());
    QVERIFY(hold.IsValid());
    QVERIFY(first.OpenComPort());
    for (const char c : QByteArray("kept"))
        first.ComPort()->WriteByte(std::uint8_t(c));
    try {
        second.OpenComPort();
        QFAIL("the port opened twice");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(u"already in use"_s), qPrintable(e.message()));
    }
    QVERIFY(!second.ComPort()->IsOpen());
    hold.Release();
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received(), std::string("kept"), Long);
    first.SendByte('k', false);
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received(), std::string("keptk"), Long);
    hold.Close();
    first.CloseComPort();
    QVERIFY(second.OpenComPort());
}

void TstRsTrans::permissionDenied()
{
    if (::geteuid() == 0)
        QSKIP("root may open any device");
    TServedCnc cnc(Plain());
    const QByteArray path = cnc.Path().toLocal8Bit();
    QCOMPARE(::chmod(path.constData(), 0), 0);
    TCfgSerial cfg = Config(cnc.Path());
    TTestSerialCom engine(&cfg);
    engine.SetupComPort();
    try {
        engine.OpenComPort();
        QFAIL("the port opened");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(u"permission denied"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"group"_s), qPrintable(e.message()));
    }
}

void TstRsTrans::sendByteExact_data()
{
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<long>("baud");
    QTest::newRow("none, unpaced") << 0 << 0L;
    QTest::newRow("hardware, unpaced") << 1 << 0L;
    QTest::newRow("software, unpaced") << 2 << 0L;
    QTest::newRow("software, 115200 paced") << 2 << 115200L;
}

void TstRsTrans::sendByteExact()
{
    QFETCH(int, flowControl);
    QFETCH(long, baud);
    TVcncOptions options = Plain();
    options.Baud = baud;
    TServedCnc cnc(options);
    TCfgSerial cfg = Config(cnc.Path(), std::uint8_t(flowControl));
    TTestSerialCom engine(&cfg);
    QList<int> values;
    QList<int> codes;
    connect(&engine, &TMySerialCom::OnProcessTxValue, this, [&](int v) { values.append(v); });
    connect(&engine, &TMySerialCom::OnProcessTxCode, this, [&](int v) { codes.append(v); });
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());

    // Every byte value as data, 17 and 19 included, then NULs as control codes.
    const QByteArray data = AllBytes();
    for (const char c : data)
        engine.SendByte(std::uint8_t(c), false);
    engine.SendByte(0, true);
    engine.SendByte(0, true);

    const std::string expected = data.toStdString() + std::string(2, '\0');
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received().size(), expected.size(), Long);
    QCOMPARE(QByteArray::fromStdString(cnc->Received()), QByteArray::fromStdString(expected));
    QCOMPARE(values.size(), 256);
    QCOMPARE(values.at(19), 19);
    QCOMPARE(codes, (QList<int>{0, 0}));
    QCOMPARE(engine.NbTransmittedChar(), 258);

    // A stopped engine writes nothing and counts nothing.
    engine.SetStopped(true);
    engine.SendByte('z', false);
    QCOMPARE(engine.NbTransmittedChar(), 258);
    QVERIFY(LineDrained(cnc));
    QCOMPARE(cnc->Stats().RxBytes, 259u); // with the marker
}

void TstRsTrans::controlCodesOutsideSoftwareFlow_data()
{
    QTest::addColumn<int>("flowControl");
    QTest::newRow("none") << 0;
    QTest::newRow("hardware") << 1;
    QTest::newRow("unknown value") << 7;
}

void TstRsTrans::controlCodesOutsideSoftwareFlow()
{
    QFETCH(int, flowControl);
    TServedCnc cnc(Plain());
    TCfgSerial cfg = Config(cnc.Path(), std::uint8_t(flowControl));
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    QList<int> received;
    connect(&engine, &TMySerialCom::OnProcessRxValue, this,
            [&](int value) { received.append(value); });
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());

    // An XOFF from the CNC holds nothing: the send goes on.
    cnc->Send("\x13");
    QTRY_COMPARE_WITH_TIMEOUT(received, (QList<int>{19}), Long);
    QVERIFY(!engine.Xoff());
    for (const char c : Pattern(100))
        engine.SendByte(std::uint8_t(c), false);
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Stats().RxBytes, 100u, Long);

    // During a receive the engine sends neither XOFF nor XON, however much waits.
    engine.SetReceiving(true);
    cnc->Send(std::string(2100, 'r'));
    QTRY_COMPARE_WITH_TIMEOUT(engine.In().size(), 2100, Long);
    QVERIFY(LineDrained(cnc));
    QCOMPARE(cnc->Stats().RxBytes, 101u); // with the marker
    QCOMPARE(status.codes, (QList<int>{scConnected}));
}

void TstRsTrans::xoffHoldsSend()
{
    TServedCnc cnc(Plain());
    TCfgSerial cfg = Config(cnc.Path(), 2);
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    engine.SendByte('a', false);
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Stats().RxBytes, 1u, Long);

    // XOFF, then other bytes (another XOFF among them) that leave it in force, then XON.
    cnc->Send("\x13");
    QTRY_VERIFY_WITH_TIMEOUT(engine.Xoff(), Long);
    QTimer::singleShot(100, this, [&] { cnc->Send("x\x13y"); });
    bool heldAfterOthers = false;
    QTimer::singleShot(600, this, [&] {
        heldAfterOthers = engine.Xoff() && cnc->Stats().RxBytes == 2;
        cnc->Send("\x11");
    });
    engine.SendByte('b', false); // written, then held until XON
    QVERIFY(heldAfterOthers);
    QVERIFY(!engine.Xoff());
    QCOMPARE(status.codes, (QList<int>{scConnected, scXoffReceived, scXonReceived}));
    engine.SendByte('c', false);
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received(), std::string("abc"), Long);
}

void TstRsTrans::softwareFlowAgainstSmallBuffer_data()
{
    QTest::addColumn<long>("baud");
    QTest::newRow("unpaced") << 0L;
    QTest::newRow("115200 paced") << 115200L;
    QTest::newRow("9600 paced") << 9600L;
}

void TstRsTrans::softwareFlowAgainstSmallBuffer()
{
    QFETCH(long, baud);
    TVcncOptions options;
    options.Baud = baud;
    // The headroom above the XOFF mark takes what the pseudo-terminal still delivers after
    // it: the kernel hands written bytes on later, so a CNC thread that wakes late sees a
    // burst (on a serial port the engine keeps this to a few bytes, see OutputLimit). Unpaced,
    // the engine writes a byte every few microseconds until the XOFF reaches it.
    options.BufferSize = baud > 0 ? 1024 : 4096;
    options.HighWater = 256;
    options.LowWater = 64;
    // The CNC works at half the line, and never faster than a loaded machine surely sends, so
    // that its buffer does reach the XOFF mark.
    options.DrainRate = baud > 0 ? std::min(baud / 10.0 / 2, 1500.0) : 4000;
    TServedCnc cnc(options);
    TCfgSerial cfg = Config(cnc.Path(), 2);
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());

    const QByteArray data = Pattern(baud == 9600 ? 800 : 3000);
    for (const char c : data)
        engine.SendByte(std::uint8_t(c), false);
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received().size(), std::size_t(data.size()), Long);

    const TVcncStats stats = cnc->Stats();
    QCOMPARE(QByteArray::fromStdString(cnc->Received()), data);
    QCOMPARE(stats.Overflows, 0u);
    QVERIFY(stats.XoffSent > 0);
    // An XOFF that the last bytes set off is still on its way to the engine.
    QTRY_COMPARE_WITH_TIMEOUT(std::uint64_t(status.Count(scXoffReceived)), cnc->Stats().XoffSent,
                              Long);
    QTRY_COMPARE_WITH_TIMEOUT(std::uint64_t(status.Count(scXonReceived)), cnc->Stats().XonSent,
                              Long);
}

void TstRsTrans::stopEndsXonWait()
{
    TServedCnc cnc(Plain());
    TCfgSerial cfg = Config(cnc.Path(), 2);
    TTestSerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    cnc->Send("\x13");
    QTRY_VERIFY_WITH_TIMEOUT(engine.Xoff(), Long);

    QTimer::singleShot(200, this, [&] { engine.SetStopped(true); });
    engine.SendByte('w', false); // written, then the wait for XON ends at the stop
    QVERIFY(engine.Stopped());
    QVERIFY(engine.Xoff());
    engine.SendByte('n', false); // not written any more
    QVERIFY(LineDrained(cnc));
    QCOMPARE(cnc->Received(), std::string("w#"));
    QCOMPARE(engine.NbTransmittedChar(), 1);
}

void TstRsTrans::storeSendsXoffAndXon()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"punch.txt"_s);
    // Well past the XOFF mark: the test looks at the line between sleeps of 10 ms, and a paced
    // 115200 baud line brings 115 characters in that time.
    const QByteArray data = Pattern(2600);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    TVcncOptions options;
    options.Baud = 115200;
    options.SendFile = file.toStdString();
    options.RequestCode = 'G';
    TServedCnc cnc(options);
    TCfgSerial cfg = Config(cnc.Path(), 2);
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    QList<int> sizesAtXoff;
    connect(&engine, &TMySerialCom::OnStatusChange, this, [&](TStatusCode code) {
        if (code == scXoffSent)
            sizesAtXoff.append(int(engine.In().size()));
    });
    QList<int> codes;
    connect(&engine, &TMySerialCom::OnProcessTxCode, this, [&](int v) { codes.append(v); });
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    engine.SetReceiving(true);
    engine.SendByte('G', true); // the CNC starts punching

    QTRY_VERIFY_WITH_TIMEOUT(!sizesAtXoff.isEmpty(), Long);
    // The CNC has stopped, and whatever was on its way has arrived: every byte it sent is
    // counted, and every XOFF sent for one has reached it.
    QTRY_VERIFY_WITH_TIMEOUT(
        cnc->Stats().XoffReceived > 0 &&
            cnc->Stats().TxBytes == std::uint64_t(engine.NbTransmittedChar()) &&
            cnc->Stats().XoffReceived == std::uint64_t(status.Count(scXoffSent)),
        Long);
    // The 2049th waiting character sends XOFF, and so does each one after it.
    QCOMPARE(sizesAtXoff.first(), 2049);
    const int waiting = int(engine.In().size());
    QVERIFY(waiting < 2600);
    QCOMPARE(sizesAtXoff.size(), waiting - 2048);
    QCOMPARE(status.Count(scXoffSent), waiting - 2048);
    QCOMPARE(codes.count(19), waiting - 2048);
    QCOMPARE(cnc->Stats().XoffReceived, std::uint64_t(waiting - 2048));
    QCOMPARE(engine.NbTransmittedChar(), waiting); // the request byte of a receive is not counted
    QVERIFY(engine.Xoff());

    // The receive loop takes characters; the next one that arrives with fewer than 50 waiting
    // sends XON, once.
    QByteArray stored = engine.In().left(waiting - 10);
    engine.In().remove(0, waiting - 10);
    QCOMPARE(status.Count(scXonSent), 0);
    cnc->Send("!");
    QTRY_COMPARE_WITH_TIMEOUT(status.Count(scXonSent), 1, Long);
    QVERIFY(!engine.Xoff());
    QCOMPARE(codes.count(17), 1);

    // The punch goes on to its end, in order.
    QTRY_COMPARE_WITH_TIMEOUT(engine.NbTransmittedChar(), 2601, Long);
    QCOMPARE(status.Count(scXonSent), 1);
    stored += engine.In();
    QVERIFY(stored.contains('!'));
    stored.remove(stored.indexOf('!'), 1);
    QCOMPARE(stored, data);
}

void TstRsTrans::xonOfTheReceiveLoop_data()
{
    QTest::addColumn<QByteArray>("arriving"); // comes in while the XON goes out
    QTest::addColumn<QByteArray>("written");  // on the line, from the first XOFF on
    QTest::newRow("a few characters: one XON") << QByteArray("abc") << QByteArray("\x13\x11");
    // The CNC went on after the XON: every character over the mark sends XOFF, and no XON of
    // the loop follows them and undoes the last.
    QTest::newRow("more than the mark: XOFFs after the XON")
        << Pattern(2100) << QByteArray("\x13\x11") + QByteArray(2100 - 2048, '\x13');
}

// The receive loop has taken what waited after its XOFF: the XON goes out once, and the
// characters that come meanwhile answer for themselves after it.
void TstRsTrans::xonOfTheReceiveLoop()
{
    QFETCH(QByteArray, arriving);
    QFETCH(QByteArray, written);
    TModelRig rig(u"115200"_s, 2);
    TPortModel *line = rig.line;
    TTestSerialCom &engine = rig.engine;
    QByteArray codes;
    connect(&engine, &TMySerialCom::OnProcessTxCode, this, [&](int v) { codes.append(char(v)); });
    engine.SetReceiving(true);
    line->Receive(Pattern(2049));
    QCOMPARE(line->SentBytes(), QByteArray("\x13"));
    engine.In().clear();

    // The characters are there at the next look at the event queue.
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { line->Receive(arriving); }, Qt::QueuedConnection);
    engine.CheckXon();
    QTRY_COMPARE_WITH_TIMEOUT(engine.In().size(), arriving.size(), Long);
    QCOMPARE(line->SentBytes(), written);
    QCOMPARE(codes, written);
    QCOMPARE(engine.Xoff(), written.endsWith('\x13'));
}

void TstRsTrans::watchForRequestCode_data()
{
    QTest::addColumn<QString>("sendCode");
    QTest::addColumn<bool>("found");
    QTest::newRow("17") << u"17"_s << true;
    QTest::newRow("blanks around") << u" 17 "_s << true;
    QTest::newRow("not a number") << u"x"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("above a byte") << u"273"_s << false;
}

void TstRsTrans::watchForRequestCode()
{
    QFETCH(QString, sendCode);
    QFETCH(bool, found);
    TServedCnc cnc(Plain());
    TCfgSerial cfg = Config(cnc.Path(), 2);
    cfg.SendCode = sendCode;
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    QList<int> received;
    connect(&engine, &TMySerialCom::OnProcessRxValue, this, [&](int v) { received.append(v); });
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    engine.SetWaitingForSignal(true);

    // While waiting, XOFF is no XOFF and other bytes do nothing.
    cnc->Send("\x13"
              "a\x11");
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, Long);
    QCOMPARE(engine.IsWaitingForSignal(), !found);
    QVERIFY(!engine.Xoff());
    QCOMPARE(status.codes,
             found ? (QList<int>{scConnected, scSignalReceived}) : (QList<int>{scConnected}));
}

void TstRsTrans::deviceVanishesDuringWait()
{
    auto cnc = std::make_unique<TServedCnc>(Plain());
    TCfgSerial cfg = Config(cnc->Path(), 2);
    TTestSerialCom engine(&cfg);
    QSignalSpy failures(&engine, &TMySerialCom::PortFailed);
    Statuses status(engine);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    (*cnc)->Send("\x13");
    QTRY_VERIFY_WITH_TIMEOUT(engine.Xoff(), Long);

    // The device goes away while the send waits for XON: the wait ends, nothing hangs.
    QTimer::singleShot(200, this, [&] { cnc.reset(); });
    engine.SendByte('v', false);
    QVERIFY(engine.Stopped());
    QVERIFY(!engine.ComPort()->IsOpen());
    QCOMPARE(status.codes.last(), int(scDisconnected));
    // Told to whoever runs the engine, once.
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, Long);
    const QString failure = failures.first().first().toString();
    QVERIFY2(failure.contains(u"stopped working"_s), qPrintable(failure));

    // Further bytes go nowhere; the procedure that tries ends as stopped.
    engine.SetStopped(false);
    engine.SendByte('w', false);
    QVERIFY(engine.Stopped());
    engine.CloseComPort();
    QCOMPARE(status.codes.last(), int(scDisconnected));
}

void TstRsTrans::deviceVanishesWhileIdle()
{
    auto cnc = std::make_unique<TServedCnc>(Plain());
    TCfgSerial cfg = Config(cnc->Path());
    TTestSerialCom engine(&cfg);
    QSignalSpy failures(&engine, &TMySerialCom::PortFailed);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    cnc.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!engine.ComPort()->IsOpen(), Long);
    QVERIFY(engine.Stopped());
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, Long);
}

void TstRsTrans::closeAfterSendKeepsTail_data()
{
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<long>("baud");
    QTest::addColumn<bool>("slowCnc"); // works at half the line, with XON/XOFF
    QTest::newRow("none, 19200 paced") << 0 << 19200L << false;
    QTest::newRow("hardware, 19200 paced") << 1 << 19200L << false;
    QTest::newRow("software, 19200 paced, XOFF") << 2 << 19200L << true;
    QTest::newRow("none, unpaced") << 0 << 0L << false;
}

void TstRsTrans::closeAfterSendKeepsTail()
{
    QFETCH(int, flowControl);
    QFETCH(long, baud);
    QFETCH(bool, slowCnc);
    TVcncOptions options = Plain();
    options.Baud = baud;
    if (slowCnc) {
        // Room above the XOFF mark for the whole program: a CNC thread that wakes late on a
        // busy machine takes a burst, which must not overflow it here.
        options.FlowControl = true;
        options.BufferSize = 4096;
        options.HighWater = 256;
        options.LowWater = 64;
        options.DrainRate = baud / 10.0 / 2;
    }
    TServedCnc cnc(options);
    TCfgSerial cfg = Config(cnc.Path(), std::uint8_t(flowControl));
    cfg.Speed = QString::number(baud > 0 ? baud : 115200);
    TTestSerialCom engine(&cfg);
    Statuses status(engine);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());

    const QByteArray data = Pattern(2000);
    for (const char c : data)
        engine.SendByte(std::uint8_t(c), false);
    // The port closes right after the last byte, as at the end of a send.
    engine.CloseComPort();
    QVERIFY(!engine.ComPort()->IsOpen());
    QCOMPARE(status.codes.last(), int(scDisconnected));

    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received().size(), std::size_t(data.size()), Long);
    QCOMPARE(QByteArray::fromStdString(cnc->Received()), data);
    if (slowCnc) {
        QVERIFY(cnc->Stats().XoffSent > 0);
        QCOMPARE(cnc->Stats().Overflows, 0u);
    }
}

void TstRsTrans::closeWithHeldOutput_data()
{
    QTest::addColumn<QString>("end"); // what ends the hold
    QTest::addColumn<bool>("delivered");
    QTest::newRow("the CNC takes it") << u"release"_s << true;
    QTest::newRow("stopped while held") << u"stop"_s << false;
    QTest::newRow("stopped before the close") << u"stopped"_s << false;
    QTest::newRow("device vanishes while held") << u"vanish"_s << false;
}

void TstRsTrans::closeWithHeldOutput()
{
    QFETCH(QString, end);
    QFETCH(bool, delivered);
    auto cnc = std::make_unique<TServedCnc>(Plain());
    TCfgSerial cfg = Config(cnc->Path(), 1);
    TTestSerialCom engine(&cfg);
    QSignalSpy failures(&engine, &TMySerialCom::PortFailed);
    Statuses status(engine);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    THeldOutput hold(cnc->Path());
    QVERIFY(hold.IsValid());

    // The end of a file that the line has not taken yet.
    for (const char c : QByteArray("tail"))
        engine.ComPort()->WriteByte(std::uint8_t(c));
    QVERIFY(engine.ComPort()->WritePending());

    bool released = false;
    QObject timers; // the timers go with the test
    QTimer::singleShot(300, &timers, [&] {
        if (end == "stop"_L1)
            engine.SetStopped(true);
        else if (end == "vanish"_L1)
            cnc.reset();
    });
    QTimer::singleShot(end == "release"_L1 ? 300 : 600, &timers, [&] {
        hold.Release();
        released = true;
    });
    if (end == "stopped"_L1)
        engine.SetStopped(true);
    engine.CloseComPort();

    QVERIFY(!engine.ComPort()->IsOpen());
    QCOMPARE(status.codes.last(), int(scDisconnected));
    // The close waited for the line only when the send was neither stopped nor cut off.
    QCOMPARE(released, end == "release"_L1);
    if (end == "vanish"_L1) {
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, Long);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(released, Long);
    if (delivered) {
        QTRY_COMPARE_WITH_TIMEOUT((*cnc)->Received(), std::string("tail"), Long);
    } else {
        QVERIFY(LineDrained(*cnc));
        QCOMPARE((*cnc)->Received(), std::string("#"));
    }
    QCOMPARE(failures.size(), 0);
}

void TstRsTrans::closeWaitsForDriverQueue_data()
{
    QTest::addColumn<QString>("during"); // what happens while the queue is held
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("the queue empties") << u"empty"_s << QStringList{u"purge input"_s, u"close"_s};
    QTest::newRow("stopped") << u"stop"_s << QStringList{u"purge"_s, u"close"_s};
    QTest::newRow("closed again (Disconnect twice)")
        << u"close again"_s << QStringList{u"purge"_s, u"close"_s};
}

void TstRsTrans::closeWaitsForDriverQueue()
{
    QFETCH(QString, during);
    QFETCH(QStringList, calls);
    TCfgSerial cfg = Config(u"line"_s, 1);
    auto *line = new TQueueLine;
    TTestSerialCom engine(&cfg, line);
    Statuses status(engine);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    line->calls.clear();
    line->Queued = 100;

    bool acted = false;
    QObject timers;
    QTimer::singleShot(200, &timers, [&] {
        acted = true;
        if (during == "empty"_L1)
            line->Queued = 0;
        else if (during == "stop"_L1)
            engine.SetStopped(true);
        else
            engine.CloseComPort();
    });
    engine.CloseComPort();
    QVERIFY(acted);
    QCOMPARE(line->calls, calls);
    QCOMPARE(status.codes, (QList<int>{scConnected, scDisconnected}));

    // A stopped engine closes at once, whatever waits.
    line->calls.clear();
    QVERIFY(engine.OpenComPort());
    line->calls.clear();
    line->Queued = 100;
    engine.SetStopped(true);
    engine.CloseComPort();
    QCOMPARE(line->calls, (QStringList{u"purge"_s, u"close"_s}));
}

void TstRsTrans::outputLimit_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("withoutXonXoff");
    // With XON/XOFF at least 3 bytes, else one fewer than 2 ms of line carry; without it,
    // 50 ms of line.
    const auto row = [](const char *name, int rate, int limit, int without) {
        QTest::newRow(name) << int(rate) << int(dbEight) << int(prNone) << int(sbOneStopBit)
                            << limit << without;
    };
    row("110", 110, 3, 3);
    row("9600", 9600, 3, 48);
    row("19200", 19200, 3, 96);
    row("38400", 38400, 6, 192);
    row("115200", 115200, 22, 576);
    row("256000", 256000, 50, 1280);
    // 7E2 is 11 bits a character: 20.9 characters in 2 ms.
    QTest::newRow("115200 7E2") << 115200 << int(dbSeven) << int(prEven) << int(sbTwoStopBits) << 19
                                << 523;
}

void TstRsTrans::outputLimit()
{
    QFETCH(int, rate);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    TComSettings s;
    s.BaudRate = rate;
    s.DataBits = TDataBits(dataBits);
    s.Parity = TParityBits(parity);
    s.StopBits = TStopBits(stopBits);
    QTEST(int(OutputLimit(s, true)), "limit");
    QTEST(int(OutputLimit(s, false)), "withoutXonXoff");
}

void TstRsTrans::realPortKeepsQueueShort_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("flowControl");
    QTest::newRow("9600") << u"9600"_s << 0;
    QTest::newRow("9600, XON/XOFF") << u"9600"_s << 2;
    QTest::newRow("38400, XON/XOFF") << u"38400"_s << 2;
    QTest::newRow("115200") << u"115200"_s << 0;
    QTest::newRow("115200, hardware") << u"115200"_s << 1;
}

// A port whose drain sleeps in clock ticks: a send that drained after every byte would crawl
// at 250 bytes per second. The engine never drains, and never lets more than its limit wait.
void TstRsTrans::realPortKeepsQueueShort()
{
    QFETCH(QString, speed);
    QFETCH(int, flowControl);
    TModelRig rig(speed, std::uint8_t(flowControl));
    TPortModel *line = rig.line;
    TTestSerialCom &engine = rig.engine;
    QVERIFY(line->IsOpen());

    const QByteArray data = AllBytes() + Pattern(speed == "9600"_L1 ? 44 : 744);
    for (const char c : data)
        engine.SendByte(std::uint8_t(c), false);
    QVERIFY(line->OutputQueued() > 0); // still on its way: the bytes were not drained
    engine.CloseComPort();
    QCOMPARE(line->OutputQueued(), 0); // the close waited for the tail
    QCOMPARE(line->SentBytes(), data);
    QCOMPARE(line->Drains(), 0);
    QVERIFY2(line->MostQueued() <= OutputLimit(line->Settings(), flowControl == 2),
             qPrintable(QString::number(line->MostQueued())));
    QVERIFY(line->MostQueued() >= 2); // and the line was kept fed ahead
}

void TstRsTrans::realPortXoffBound_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("bound"); // the most bytes that may follow the XOFF
    QTest::newRow("9600") << u"9600"_s << 10;
    QTest::newRow("19200") << u"19200"_s << 10;
    QTest::newRow("115200: 2 ms of line") << u"115200"_s << 23;
}

void TstRsTrans::realPortXoffBound()
{
    QFETCH(QString, speed);
    QFETCH(int, bound);
    TModelRig rig(speed, 2);
    TPortModel *line = rig.line;
    TTestSerialCom &engine = rig.engine;
    Statuses status(engine);
    const qint64 limit = OutputLimit(line->Settings(), true);
    QVERIFY(limit + 1 <= bound);

    // The CNC stops the line three times while the engine keeps it full: the data lasts about
    // 0.6 s of line at full speed, well past the third XOFF.
    const TComSettings &settings = line->Settings();
    const QByteArray data = Pattern(settings.BaudRate * 6 / 100);
    QList<double> xon;
    QObject timers;
    for (int i = 0; i < 3; ++i) {
        QTimer::singleShot(60 + 120 * i, &timers, [&] { line->Receive("\x13"); });
        QTimer::singleShot(120 + 120 * i, &timers, [&] {
            xon.append(TPortModel::Now());
            line->Receive("\x11");
        });
    }
    for (const char c : data)
        engine.SendByte(std::uint8_t(c), false);
    QTRY_COMPARE_WITH_TIMEOUT(xon.size(), 3, Long);
    engine.CloseComPort();

    QCOMPARE(line->SentBytes(), data);
    QCOMPARE(status.Count(scXoffReceived), 3);
    QCOMPARE(status.Count(scXonReceived), 3);
    const std::vector<double> &xoff = line->XoffTimes();
    QCOMPARE(int(xoff.size()), 3);
    for (int i = 0; i < 3; ++i) {
        const qint64 after = line->SentAfter(xoff[std::size_t(i)], xon.at(i));
        QVERIFY2(after <= limit + 1, qPrintable(QString::number(after)));
        // The XOFF came while the line was busy, not after the end of the data.
        QVERIFY(line->SentAfter(xon.at(i), 1e300) > 0);
    }
}

// A pseudo-terminal (a bridge to a network serial server, a virtual serial driver) reports no
// output queue and takes kilobytes at once: the engine paces its runs by the line's clock there,
// so that a slow CNC's XOFF finds as few bytes on their way as on a real port.
void TstRsTrans::pseudoTerminalXoffBound()
{
    TVcncOptions options;
    options.Baud = 115200;
    options.Realtime = true;
    options.BufferSize = 4096;
    options.HighWater = 1024;
    options.LowWater = 256;
    options.DrainRate = 115200 / 10.0 / 2; // the CNC works at half the line's pace
    TServedCnc cnc(options);
    TCfgSerial cfg = VcncRecord(cnc.Path());
    cfg.FlowControl = 2;
    TTestSerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());

    QTemporaryDir dir;
    const QByteArray data = Pattern(12000);
    const QString file = dir.filePath(u"program.nc"_s);
    writeBytes(file, data);
    QCOMPARE(engine.SendFile(file), std::uint8_t(0));
    engine.CloseComPort();
    QTRY_COMPARE_WITH_TIMEOUT(cnc->Received().size(), std::size_t(data.size()), Long);

    const TVcncStats stats = cnc->Stats();
    QCOMPARE(QByteArray::fromStdString(cnc->Received()), data);
    QCOMPARE(stats.Overflows, 0u);
    QVERIFY(stats.XoffSent >= 3);
    // What the engine lets wait, and the byte at hand, once the XOFF has reached it; as much
    // again for the XOFF's way through the pseudo-terminal on a busy machine.
    const qint64 bound = 2 * (OutputLimit(engine.ComPort()->Settings(), true) + 1);
    QVERIFY2(qint64(stats.MaxBytesAfterXoff) <= bound,
             qPrintable(QString::number(stats.MaxBytesAfterXoff)));
}

void TstRsTrans::staleXoffBeforeRequest_data()
{
    QTest::addColumn<bool>("afterSend"); // else after a receive
    QTest::newRow("a send cancelled under the CNC's XOFF") << true;
    QTest::newRow("a receive ended after the engine's XOFF") << false;
}

// An XOFF left in force by the last transfer once held the XOFF that goes before request code
// 17: the request waited for an XON that no CNC sends, and 17 never left.
void TstRsTrans::staleXoffBeforeRequest()
{
    QFETCH(bool, afterSend);
    TModelRig rig(u"9600"_s, 2); // request code 17
    TPortModel *line = rig.line;
    TTestSerialCom &engine = rig.engine;
    QObject timers;
    if (afterSend) {
        line->Receive("\x13");
        QVERIFY(engine.Xoff());
        QTimer::singleShot(50, &timers, [&] { engine.SetStopped(true); });
        engine.SendByte('a', false); // held until Cancel
    } else {
        engine.SetReceiving(true);
        line->Receive(Pattern(2049));
        engine.SetReceiving(false);
        QCOMPARE(line->SentBytes(), QByteArray("\x13"));
    }
    QVERIFY(engine.Xoff());
    engine.CloseComPort();

    // The next receive: the port opens again and the request goes out whole.
    engine.SetStopped(false);
    line->ClearRecord();
    QVERIFY(engine.OpenComPort());
    bool hung = false;
    QTimer::singleShot(3000, &timers, [&] {
        hung = true;
        engine.SetStopped(true);
    });
    engine.AskForData();
    QVERIFY(!hung);
    QVERIFY(!engine.Stopped());
    QVERIFY(line->SentBytes().endsWith("\x13\x11"));
}

void TstRsTrans::idleInputOnlyOnHeldLine_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("afterProgram"); // the bytes follow a program's end code in one read
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kept");
    const int most = int(TMySerialCom::MaxIdleInput);
    QTest::newRow("held, between commands") << true << false << 1000 << 1000;
    QTest::newRow("held, between commands, beyond the bound") << true << false << 3 * most << most;
    QTest::newRow("held, after an end code") << true << true << 1000 << 1000;
    QTest::newRow("held, after an end code, beyond the bound") << true << true << 3 * most << most;
    QTest::newRow("not held, between commands") << false << false << 1000 << 0;
    QTest::newRow("not held, after an end code") << false << true << 1000 << 0;
}

void TstRsTrans::idleInputOnlyOnHeldLine()
{
    // What comes between commands waits for the next receive of a served machine's held line,
    // the first bytes of it up to the bound; an open line that is not held keeps nothing.
    QFETCH(bool, held);
    QFETCH(bool, afterProgram);
    QFETCH(int, size);
    QFETCH(int, kept);
    TModelRig rig(u"115200"_s, 0);
    rig.cfg.StartCode = u"37"_s;
    rig.cfg.EndCode = u"37"_s;
    rig.cfg.ReceiveFindStartEnd = true;
    rig.cfg.ReceiveRemoveLines = u"0"_s;
    rig.engine.SetKeepPortBetweenCommands(held);
    const QByteArray rest = Pattern(size);
    if (afterProgram) {
        QTemporaryDir dir;
        const QByteArray program = "%\r\nO1\r\nM30\r\n%";
        QTimer::singleShot(0, rig.line, [&] { rig.line->Receive(program + rest); });
        QVERIFY(rig.engine.ReceiveFile(dir.filePath(u"O1.NC"_s)));
        QCOMPARE(rig.engine.ReceiveEnd(), TReceiveEnd::EndCode);
    } else {
        rig.line->Receive(rest);
    }
    QCOMPARE(rig.engine.IdleInput().size(), kept);
    QVERIFY(rest.startsWith(rig.engine.IdleInput()));
}

QTEST_GUILESS_MAIN(TstRsTrans)
#include "tst_rstrans.moc"
