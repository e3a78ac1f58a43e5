// The network ports: the Telnet codec on its own, then the engine end to end through real
// device servers on the loopback network (socat for raw TCP, ser2net for RFC 2217) with the
// virtual CNC on their pseudo-terminal, and a scripted server for what ser2net never does.
#include "transfer/RSNetPort.h"

#include "config/RSCfgmng.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "tests/TestFiles.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/FloodingServer.h"
#include "tools/vcnc/SerialServer.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSCoding.h"
#include "transfer/RSLocalPort.h"
#include "transfer/RSNamedPort.h"
#include "transfer/RSTrans.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

// Opens the engine's byte machinery to the test.
class TTestSerialCom : public TMySerialCom
{
public:
    using TMySerialCom::SendByte;
    using TMySerialCom::TMySerialCom;
    bool Xoff() const { return XoffActive; }
};

TVcncOptions Plain(long baud = 115200)
{
    TVcncOptions o;
    o.FlowControl = false;
    o.Baud = baud;
    return o;
}

QByteArray FromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray AllBytes(bool withoutCtrlZ)
{
    QByteArray b;
    for (int i = 0; i < 256; ++i) {
        if (!(withoutCtrlZ && i == 26))
            b.append(char(i));
    }
    return b;
}

QByteArray Coded(int coding, QByteArray text)
{
    QByteArray out;
    while (!text.isEmpty())
        EncodeStep(coding, text, out);
    return out;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The message of the error that opening the engine's port raises, or empty.
QString OpenError(TMySerialCom &engine)
{
    try {
        engine.SetupComPort();
        engine.OpenComPort();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

termios DeviceTermios(const QString &path)
{
    termios t{};
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::tcgetattr(fd, &t);
        ::close(fd);
    }
    return t;
}

// One row for each kind of server.
void ServerRows()
{
    QTest::addColumn<int>("server");
    QTest::newRow("raw TCP") << int(TSerialServer::Socat);
    QTest::newRow("RFC 2217") << int(TSerialServer::Ser2net);
}

// A virtual CNC behind a device server.
struct Rig {
    Rig(TSerialServer::TKind kind, TVcncOptions options, bool once = false)
        : cnc(std::make_unique<TServedCnc>(std::move(options))),
          server(std::make_unique<TSerialServer>(kind, cnc->Path(), once))
    {
        QString error;
        started = server->Start(error);
        if (!started)
            qWarning("%s", qPrintable(error));
        cfg = VcncRecord(server->PortName());
    }
    std::unique_ptr<TServedCnc> cnc;
    std::unique_ptr<TSerialServer> server;
    bool started = false;
    TCfgSerial cfg;
};

// A server written for the test, for what the real ones never do (SUSPEND, modem lines, a
// changed setting, a line held with little room in front of it). With Telnet it agrees to the
// COM port option and answers every setting with Answer(setting); it keeps everything the
// client sent. With a buffer size, the system and the server hold no more than about that
// much that the server has not read.
class TScriptedServer : public QObject
{
public:
    explicit TScriptedServer(bool telnet = true, int buffer = 0) : m_telnet(telnet)
    {
        if (buffer > 0) {
            // The size of the receive buffer is taken over from the listening socket.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
                ::listen(fd, 1) != 0 || !m_server.setSocketDescriptor(fd))
                qFatal("cannot listen on the loopback network");
        } else {
            m_server.listen(QHostAddress::LocalHost, 0);
        }
        connect(&m_server, &QTcpServer::newConnection, this, [this, buffer] {
            m_client = m_server.nextPendingConnection();
            if (buffer > 0)
                m_client->setReadBufferSize(buffer);
            connect(m_client, &QTcpSocket::readyRead, this, &TScriptedServer::Read);
            connect(m_client, &QTcpSocket::disconnected, this, [this] { Gone = true; });
        });
    }
    QString PortName() const
    {
        return (m_telnet ? u"rfc2217://127.0.0.1:"_s : u"tcp://127.0.0.1:"_s) +
               QString::number(m_server.serverPort());
    }
    // A held server reads nothing, as one whose line is held by its device.
    void Hold(bool held)
    {
        m_held = held;
        if (!held && m_client)
            Read();
    }
    // What reached the server: read by it, or waiting in its system.
    qsizetype Arrived() const
    {
        int waiting = 0;
        if (m_client)
            ::ioctl(int(m_client->socketDescriptor()), FIONREAD, &waiting);
        return Received.size() + (m_client ? m_client->bytesAvailable() : 0) + waiting;
    }
    bool Gone = false;
    void Send(const QByteArray &bytes)
    {
        m_client->write(bytes);
        m_client->flush();
    }
    void Notify(std::uint8_t command, std::uint8_t value)
    {
        Send(TComPortTelnet::Command(command + TComPortTelnet::ServerOffset, value));
    }
    // Asks the client for an option it refuses, and waits for the refusal: by then it has
    // handled all that was sent to it before, and all it sent before has arrived. A raw TCP
    // client answers nothing, and is sent nothing to handle.
    bool Settled()
    {
        if (!m_telnet)
            return true;
        const char option = char(m_nextOption++);
        const qsizetype from = Received.size();
        Send(FromHex("fffd") + option);                      // DO
        const QByteArray refusal = FromHex("fffc") + option; // WONT
        return QTest::qWaitFor([&] { return Received.indexOf(refusal, from) >= 0; }, Long);
    }
    QByteArray Received;
    std::function<QByteArray(std::uint8_t command, const QByteArray &value)> Answer =
        [](std::uint8_t, const QByteArray &value) { return value; };

private:
    void Read()
    {
        if (m_held)
            return;
        const QByteArray in = m_client->readAll();
        Received += in;
        if (!m_telnet)
            return;
        m_pending += in;
        if (m_pending.contains(FromHex("fffb2c")))
            Send(FromHex("fffd2c"));
        // Answers every COM port command that is complete.
        for (;;) {
            const qsizetype start = m_pending.indexOf(FromHex("fffa2c"));
            const qsizetype end = m_pending.indexOf(FromHex("fff0"), start);
            if (start < 0 || end < 0)
                break;
            const QByteArray sub =
                m_pending.mid(start + 3, end - start - 3).replace("\xff\xff", "\xff");
            m_pending.remove(0, end + 2);
            const auto command = std::uint8_t(sub.at(0));
            if (command >= 1 && command <= 5)
                Send(TComPortTelnet::Command(command + TComPortTelnet::ServerOffset,
                                             Answer(command, sub.mid(1))));
        }
    }
    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    QByteArray m_pending;
    bool m_telnet;
    int m_nextOption = 200; // options that no client takes
    bool m_held = false;
};

// A program of about size bytes, without byte 255.
QByteArray Program(int size)
{
    QByteArray p;
    for (int n = 10; p.size() < size; n += 10)
        p += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 500) + "\r\n";
    return p;
}

} // namespace

class TstRsNetPort : public QObject
{
    Q_OBJECT
private slots:
    void parseName_data();
    void parseName();
    void telnetFeed_data();
    void telnetFeed();
    void telnetCommands();
    void settingsCommands_data();
    void settingsCommands();

    void sendThroughServer_data();
    void sendThroughServer();
    void receiveThroughServer_data();
    void receiveThroughServer();
    void xonXoffAcrossTheNetwork_data();
    void xonXoffAcrossTheNetwork();
    void requestCodeThroughServer_data();
    void requestCodeThroughServer();
    void settingsReachTheDevice();
    void modemLines();
    void droppedMidSend_data();
    void droppedMidSend();
    void droppedMidReceive_data();
    void droppedMidReceive();
    void connectFailures_data();
    void connectFailures();
    void hostDoesNotAnswer();
    void negotiationFailures_data();
    void negotiationFailures();

    void heldServerHoldsTheSend_data();
    void heldServerHoldsTheSend();
    void stopDropsWhatTheServerHasNotTaken_data();
    void stopDropsWhatTheServerHasNotTaken();
    void floodingServerIsBounded_data();
    void floodingServerIsBounded();
    void stopWhileOpening();
    void deadConnection();

    void serverHoldsOutput_data();
    void serverHoldsOutput();
    void purgeWhereTheEnginePurges();
    void settingChangedByServer();
    void portKindFollowsTheName();
};

void TstRsNetPort::parseName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("tcp") << u"tcp://192.168.1.20:4001"_s << true << int(TNetAddress::Tcp)
                         << u"192.168.1.20"_s << 4001;
    QTest::newRow("rfc2217, name, upper case")
        << u"RFC2217://nport-3.shop:950"_s << true << int(TNetAddress::Rfc2217) << u"nport-3.shop"_s
        << 950;
    QTest::newRow("IPv6 in brackets")
        << u"tcp://[fd00::5]:2217"_s << true << int(TNetAddress::Tcp) << u"fd00::5"_s << 2217;
    QTest::newRow("no port") << u"tcp://host"_s << false << 0 << QString() << 0;
    QTest::newRow("empty port") << u"tcp://host:"_s << false << 0 << QString() << 0;
    QTest::newRow("port 0") << u"tcp://host:0"_s << false << 0 << QString() << 0;
    QTest::newRow("port too big") << u"tcp://host:65536"_s << false << 0 << QString() << 0;
    QTest::newRow("port not a number") << u"tcp://host:telnet"_s << false << 0 << QString() << 0;
    QTest::newRow("no host") << u"rfc2217://:23"_s << false << 0 << QString() << 0;
    QTest::newRow("bare IPv6") << u"tcp://fd00::5:23"_s << false << 0 << QString() << 0;
    QTest::newRow("path after the port") << u"tcp://host:23/x"_s << false << 0 << QString() << 0;
    QTest::newRow("serial port") << u"/dev/ttyUSB0"_s << false << 0 << QString() << 0;
    QTest::newRow("other scheme") << u"telnet://host:23"_s << false << 0 << QString() << 0;
}

void TstRsNetPort::parseName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    TNetAddress a;
    QCOMPARE(ParseNetPortName(name, a), valid);
    if (!valid)
        return;
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QVERIFY(IsNetPortName(name));
    QCOMPARE(int(a.Kind), kind);
    QCOMPARE(a.Host, host);
    QCOMPARE(int(a.Port), port);
}

// What the server sends (hex), and what the client makes of it: line data, its answers, the
// COM port messages (command in hex, then the value).
void TstRsNetPort::telnetFeed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QByteArray>>("notices");
    QTest::addColumn<int>("option"); // TOption afterwards

    const int asked = int(TComPortTelnet::TOption::Asked);
    const int accepted = int(TComPortTelnet::TOption::Accepted);
    const int refused = int(TComPortTelnet::TOption::Refused);
    QTest::newRow("plain data") << FromHex("41420d0a") << FromHex("41420d0a") << QByteArray()
                                << QList<QByteArray>{} << asked;
    QTest::newRow("doubled 255 is one data byte")
        << FromHex("41ffff42ffffff") << FromHex("41ff42ff") << QByteArray() << QList<QByteArray>{}
        << asked;
    QTest::newRow("the server agrees to what was asked: no answer")
        << FromHex("fffd2cfffd00fffb00fffd03fffb03") << QByteArray() << QByteArray()
        << QList<QByteArray>{} << accepted;
    QTest::newRow("echo and terminal type declined, once")
        << FromHex("fffb01fffd18fffe01") << QByteArray() << FromHex("fffe01fffc18")
        << QList<QByteArray>{} << asked;
    QTest::newRow("requests asked again are refused once only")
        << FromHex("fffb01fffd18fffb01fffd18fffb01") << QByteArray() << FromHex("fffe01fffc18")
        << QList<QByteArray>{} << asked;
    QTest::newRow("COM port option refused")
        << FromHex("fffe2c") << QByteArray() << QByteArray() << QList<QByteArray>{} << refused;
    QTest::newRow("accepted, then withdrawn")
        << FromHex("fffd2cfffe2c") << QByteArray() << FromHex("fffc2c") << QList<QByteArray>{}
        << refused;
    QTest::newRow("modem state between data")
        << FromHex("61fffa2c6b30fff062") << FromHex("6162") << QByteArray()
        << QList<QByteArray>{FromHex("0730")} << asked;
    QTest::newRow("baud rate answer with a doubled 255")
        << FromHex("fffa2c650001ffffc2fff0") << QByteArray() << QByteArray()
        << QList<QByteArray>{FromHex("010001ffc2")} << asked;
    QTest::newRow("suspend and resume")
        << FromHex("fffa2c6cfff0fffa2c6dfff0") << QByteArray() << QByteArray()
        << QList<QByteArray>{FromHex("08"), FromHex("09")} << asked;
    QTest::newRow("client commands and other options carry nothing")
        << FromHex("fffa2c0530fff0fffa1801fff041") << FromHex("41") << QByteArray()
        << QList<QByteArray>{} << asked;
    QTest::newRow("NOP, data mark, go-ahead") << FromHex("41fff1fff2fff942") << FromHex("4142")
                                              << QByteArray() << QList<QByteArray>{} << asked;
    QTest::newRow("a command cuts a sub-negotiation short")
        << FromHex("fffa2c6b30fff141") << FromHex("41") << QByteArray() << QList<QByteArray>{}
        << asked;
    QTest::newRow("an endless sub-negotiation is cut, the data after it kept")
        << FromHex("fffa2c6b") + QByteArray(5000, 'x') + FromHex("fff041") << FromHex("41")
        << QByteArray() << QList<QByteArray>{FromHex("07") + QByteArray(62, 'x')} << asked;
}

void TstRsNetPort::telnetFeed()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, reply);
    QFETCH(QList<QByteArray>, notices);
    QFETCH(int, option);

    // In one piece, and a byte at a time: a message may arrive in any number of pieces.
    for (const bool bytewise : {false, true}) {
        TComPortTelnet telnet;
        const QByteArray start = telnet.Start();
        QByteArray gotData;
        QByteArray gotReply;
        QList<TComPortTelnet::TNotice> gotNotices;
        if (bytewise) {
            for (const char c : input)
                telnet.Feed(QByteArray(1, c), gotData, gotReply, gotNotices);
        } else {
            telnet.Feed(input, gotData, gotReply, gotNotices);
        }
        QCOMPARE(gotData.toHex(), data.toHex());
        QCOMPARE(gotReply.toHex(), reply.toHex());
        QList<QByteArray> got;
        for (const TComPortTelnet::TNotice &n : std::as_const(gotNotices))
            got << QByteArray(1, char(n.Command)) + n.Value;
        QCOMPARE(got, notices);
        QCOMPARE(int(telnet.ComPortOption()), option);
    }
}

void TstRsNetPort::telnetCommands()
{
    TComPortTelnet telnet;
    // WILL COM-PORT-OPTION, WILL BINARY, DO BINARY, WILL SGA, DO SGA; asked once only.
    QCOMPARE(telnet.Start().toHex(), QByteArray("fffb2cfffb00fffb03fffd00fffd03"));
    QCOMPARE(telnet.Start(), QByteArray());

    QByteArray out;
    for (const std::uint8_t b : {0x41, 0xff, 0x00, 0xff})
        TComPortTelnet::AppendData(out, b);
    QCOMPARE(out.toHex(), QByteArray("41ffff00ffff"));
    QCOMPARE(
        TComPortTelnet::Command(TComPortTelnet::cpPurgeData, TComPortTelnet::PurgeBoth).toHex(),
        QByteArray("fffa2c0c03fff0"));
    QCOMPARE(TComPortTelnet::Command(TComPortTelnet::cpSetBaudRate, FromHex("0000ff00")).toHex(),
             QByteArray("fffa2c010000ffff00fff0"));
}

void TstRsNetPort::settingsCommands_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("flow");
    QTest::addColumn<QByteArray>("values"); // baud (4), size, parity, stop, control

    QTest::newRow("115200 8N1") << 115200 << int(dbEight) << int(prNone) << int(sbOneStopBit)
                                << int(fcNone) << FromHex("0001c20008010101");
    QTest::newRow("9600 7E2 hardware") << 9600 << int(dbSeven) << int(prEven) << int(sbTwoStopBits)
                                       << int(fcHardware) << FromHex("0000258007030203");
    QTest::newRow("110 5O1.5") << 110 << int(dbFive) << int(prOdd) << int(sbOne5StopBits)
                               << int(fcNone) << FromHex("0000006e05020301");
    QTest::newRow("mark, space") << 256000 << int(dbSix) << int(prMark) << int(sbOneStopBit)
                                 << int(fcNone) << FromHex("0003e80006040101");
}

void TstRsNetPort::settingsCommands()
{
    QFETCH(int, rate);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(int, flow);
    QFETCH(QByteArray, values);
    TComSettings s;
    s.BaudRate = rate;
    s.DataBits = TDataBits(dataBits);
    s.Parity = TParityBits(parity);
    s.StopBits = TStopBits(stopBits);
    s.FlowControl = TFlowControl(flow);
    const QList<TComPortTelnet::TNotice> commands = TComPortTelnet::SettingsCommands(s);
    QCOMPARE(commands.size(), 5);
    QByteArray got;
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(int(commands.at(i).Command), i + 1);
        got += commands.at(i).Value;
    }
    QCOMPARE(got.toHex(), values.toHex());
}

// A file goes to the CNC through each server, in each coding, byte for byte.
void TstRsNetPort::sendThroughServer_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("coding");
    QTest::addColumn<QByteArray>("file");

    const QByteArray program = "%\r\nO1000\r\nG1 X10.5 Y-3\r\nM30\r\n%\r\n";
    for (const auto &[name, kind] : {std::pair{"raw TCP", TSerialServer::Socat},
                                     std::pair{"RFC 2217", TSerialServer::Ser2net}}) {
        QTest::addRow("%s, no coding, every byte but 26", name)
            << int(kind) << 0 << AllBytes(true) + AllBytes(true);
        QTest::addRow("%s, ISO", name) << int(kind) << 1 << program;
        QTest::addRow("%s, EIA", name) << int(kind) << 2 << program;
    }
}

void TstRsNetPort::sendThroughServer()
{
    QFETCH(int, server);
    QFETCH(int, coding);
    QFETCH(QByteArray, file);
    Reports reports;
    Rig rig(TSerialServer::TKind(server), Plain());
    QVERIFY(rig.started);
    rig.cfg.Coding = std::uint8_t(coding);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, u"o1000.nc"_s, file);

    TMySerialCom engine(&rig.cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QCOMPARE(engine.SendFile(path), std::uint8_t(0));
    engine.CloseComPort();
    QVERIFY(!engine.Stopped());
    QVERIFY(!engine.ComPort()->IsOpen());
    const QByteArray expected = Coded(coding, file);
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received().size(), expected.size(), Long);
    QCOMPARE(rig.cnc->Received().toHex(), expected.toHex());
    QCOMPARE(reports.messages, QStringList());
}

// The CNC punches through each server; the file holds the decoded program.
void TstRsNetPort::receiveThroughServer_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("config"); // Coding; the codes looked for; request code
    QTest::addColumn<QByteArray>("punch");
    QTest::addColumn<QByteArray>("file"); // empty: the whole punch, received until a stop

    for (const auto &[name, kind] : {std::pair{"raw TCP", TSerialServer::Socat},
                                     std::pair{"RFC 2217", TSerialServer::Ser2net}}) {
        QTest::addRow("%s, no coding, every byte", name)
            << int(kind) << u"0"_s << AllBytes(false) + AllBytes(false) << QByteArray();
        QTest::addRow("%s, ISO, codes, request code", name)
            << int(kind) << u"1 codes request"_s
            << QByteArray("abc\n%\n:1000\nM30\n%\n") + QByteArray(10, '\0')
            << QByteArray("%\r\nO1000\r\nM30\r\n%");
        QTest::addRow("%s, EIA, codes", name)
            << int(kind) << u"2 codes"_s << FromHex("010b670180 0b20202020")
            << QByteArray("%G1\r\n%");
    }
}

void TstRsNetPort::receiveThroughServer()
{
    QFETCH(int, server);
    QFETCH(QString, config);
    QFETCH(QByteArray, punch);
    QFETCH(QByteArray, file);
    Reports reports;
    QTemporaryDir dir;
    TVcncOptions options = Plain();
    options.SendFile = WriteFile(dir, u"punch"_s, punch).toStdString();
    options.StartDelayMs = 300;
    const bool request = config.contains(u"request"_s);
    if (request)
        options.RequestCode = 17;
    Rig rig(TSerialServer::TKind(server), options);
    QVERIFY(rig.started);
    rig.cfg.Coding = std::uint8_t(config.left(1).toInt());
    rig.cfg.ReceiveFindStartEnd = config.contains(u"codes"_s);
    rig.cfg.ReceiveWaitSignal = request;

    TMySerialCom engine(&rig.cfg);
    const bool untilStop = file.isEmpty();
    if (untilStop) {
        // Without codes a receive ends at a stop: once the whole punch is in.
        QObject::connect(&engine, &TMySerialCom::OnProcessRxValue, &engine,
                         [&, n = qsizetype(0)](int) mutable {
                             if (++n == punch.size())
                                 QTimer::singleShot(100, &engine, [&] { engine.SetStopped(true); });
                         });
    }
    const QString target = dir.filePath(u"received.nc"_s);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    if (request)
        engine.AskForData();
    engine.ReceiveFile(target);
    engine.CloseComPort();
    QCOMPARE(engine.Stopped(), untilStop);
    QCOMPARE(readBytes(target).toHex(), (untilStop ? punch : file).toHex());
    if (request)
        QCOMPARE(rig.cnc->Received().toHex(), QByteArray("1311"));
    QCOMPARE(reports.messages, QStringList());
}

// A CNC that works slower than the line holds the send with XOFF: nothing is lost, and what
// still reaches it after its XOFF fits in what its buffer has left.
void TstRsNetPort::xonXoffAcrossTheNetwork_data()
{
    ServerRows();
}

void TstRsNetPort::xonXoffAcrossTheNetwork()
{
    QFETCH(int, server);
    TVcncOptions options;
    options.Baud = 115200;
    options.BufferSize = 4096;
    options.HighWater = 1024;
    options.LowWater = 256;
    options.DrainRate = 4000;
    options.FlowControl = true;
    Rig rig(TSerialServer::TKind(server), options);
    QVERIFY(rig.started);
    rig.cfg.FlowControl = 2;
    QByteArray content;
    for (int i = 0; content.size() < 8000; ++i)
        content += "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i % 97) + "\r\n";
    QTemporaryDir dir;
    const QString path = WriteFile(dir, u"big.nc"_s, content);

    TMySerialCom engine(&rig.cfg);
    int xoffs = 0;
    QObject::connect(&engine, &TMySerialCom::OnStatusChange, &engine,
                     [&](TStatusCode code) { xoffs += code == scXoffReceived; });
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QCOMPARE(engine.SendFile(path), std::uint8_t(0));
    engine.CloseComPort();
    QVERIFY(!engine.Stopped());
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received().size(), content.size(), Long);
    QCOMPARE(rig.cnc->Received(), content);
    const TVcncStats stats = rig.cnc->Stats();
    QVERIFY(stats.XoffSent > 0);
    QVERIFY(xoffs > 0);
    QCOMPARE(stats.Overflows, std::uint64_t(0));
    QVERIFY2(stats.MaxBytesAfterXoff < options.BufferSize - options.HighWater,
             qPrintable(QString::number(stats.MaxBytesAfterXoff)));
}

// A send that waits for the CNC's transmit-request code: the wait opens the port, the code ends
// it, and the send opens the port again, all through the server.
void TstRsNetPort::requestCodeThroughServer_data()
{
    ServerRows();
}

void TstRsNetPort::requestCodeThroughServer()
{
    QFETCH(int, server);
    Reports reports;
    Rig rig(TSerialServer::TKind(server), Plain());
    QVERIFY(rig.started);
    rig.cfg.SendWaitSignal = true;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, u"o1.nc"_s, "%\r\nO1\r\nM30\r\n%\r\n");
    TMySerialCom engine(&rig.cfg);
    QList<int> codes;
    QObject::connect(&engine, &TMySerialCom::OnStatusChange, &engine, [&](TStatusCode code) {
        codes << int(code);
        if (code == scConnected && codes.count(int(scConnected)) == 1)
            QTimer::singleShot(300, &engine, [&] { rig.cnc->Send("\x11"); });
    });
    engine.WaitForSending();
    QVERIFY(!engine.Stopped());
    QCOMPARE(codes,
             (QList<int>{scWaitingForSignal, scConnected, scSignalReceived, scDisconnected}));
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QCOMPARE(engine.SendFile(path), std::uint8_t(0));
    engine.CloseComPort();
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), QByteArray("%\r\nO1\r\nM30\r\n%\r\n"), Long);
    QCOMPARE(reports.messages, QStringList());
}

// The settings of the machine's record reach the server's device, on the open and when they
// change while the port is open. (A pseudo-terminal keeps 8 bits and no parity whatever it is
// told; the server's confirmation of those is checked by the open itself.)
void TstRsNetPort::settingsReachTheDevice()
{
    Rig rig(TSerialServer::Ser2net, Plain(0));
    QVERIFY(rig.started);
    rig.cfg.Speed = u"19200"_s;
    rig.cfg.Parity = 1;
    rig.cfg.DataBits = u"7"_s;
    rig.cfg.StopBits = u"2"_s;
    rig.cfg.FlowControl = 1;
    TMySerialCom engine(&rig.cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    termios t = DeviceTermios(rig.cnc->Path());
    QCOMPARE(cfgetospeed(&t), speed_t(B19200));
    QVERIFY(t.c_cflag & CSTOPB);
    QVERIFY(t.c_cflag & CRTSCTS);

    rig.cfg.Speed = u"4800"_s;
    rig.cfg.StopBits = u"1"_s;
    rig.cfg.FlowControl = 2;
    engine.SetupComPort();
    QVERIFY(engine.ComPort()->IsOpen());
    t = DeviceTermios(rig.cnc->Path());
    QCOMPARE(cfgetospeed(&t), speed_t(B4800));
    QVERIFY(!(t.c_cflag & CSTOPB));
    QVERIFY(!(t.c_cflag & CRTSCTS));
    // XON/XOFF stays the engine's: the device passes 17 and 19 through.
    QVERIFY(!(t.c_iflag & IXON));
    engine.CloseComPort();
}

// The lamps follow the server's modem state; a raw TCP server has none to tell.
void TstRsNetPort::modemLines()
{
    TScriptedServer scripted;
    TCfgSerial cfg = VcncRecord(scripted.PortName());
    TMySerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QVERIFY(engine.ComPort()->ModemSignals().Available);
    QVERIFY(!engine.ComPort()->ModemSignals().CTS);
    scripted.Notify(TComPortTelnet::cpNotifyModemState,
                    TComPortTelnet::ModemCts | TComPortTelnet::ModemCd | 0x01);
    QTRY_VERIFY_WITH_TIMEOUT(engine.ComPort()->ModemSignals().CTS, Long);
    const TModemSignals s = engine.ComPort()->ModemSignals();
    QVERIFY(s.RLSD);
    QVERIFY(!s.DSR);
    QVERIFY(!s.Ring);
    engine.CloseComPort();
    QVERIFY(!engine.ComPort()->ModemSignals().Available);

    Rig rig(TSerialServer::Socat, Plain(0));
    QVERIFY(rig.started);
    TMySerialCom raw(&rig.cfg);
    raw.SetupComPort();
    QVERIFY(raw.OpenComPort());
    QVERIFY(!raw.ComPort()->ModemSignals().Available);
    raw.CloseComPort();
}

// The server goes away in the middle of a send: the send stops, the loss is reported as a
// device that went away, and nothing hangs.
void TstRsNetPort::droppedMidSend_data()
{
    ServerRows();
}

void TstRsNetPort::droppedMidSend()
{
    QFETCH(int, server);
    Rig rig(TSerialServer::TKind(server), Plain(9600), true);
    QVERIFY(rig.started);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, u"long.nc"_s, QByteArray(3000, 'x'));
    TMySerialCom engine(&rig.cfg);
    QSignalSpy failures(&engine, &TMySerialCom::PortFailed);
    QObject::connect(&engine, &TMySerialCom::OnProcessTxValue, &engine, [&, n = 0](int) mutable {
        if (++n == 50)
            QTimer::singleShot(0, &engine, [&] { rig.server->Kill(); });
    });
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    engine.SendFile(path);
    QVERIFY(engine.Stopped());
    QVERIFY(!engine.ComPort()->IsOpen());
    engine.CloseComPort();
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, Long);
    QVERIFY2(failures.first().first().toString().contains(u"stopped working"_s),
             qPrintable(failures.first().first().toString()));
    QVERIFY(rig.cnc->Received().size() < 3000);
}

// The server goes away in the middle of a receive: what came is kept in the file.
void TstRsNetPort::droppedMidReceive_data()
{
    ServerRows();
}

void TstRsNetPort::droppedMidReceive()
{
    QFETCH(int, server);
    QTemporaryDir dir;
    QByteArray punch = "%\r\n";
    for (int i = 0; punch.size() < 3000; ++i)
        punch += "N" + QByteArray::number(i) + " G1 X1\r\n";
    TVcncOptions options = Plain(9600);
    options.SendFile = WriteFile(dir, u"punch"_s, punch).toStdString();
    options.StartDelayMs = 300;
    Rig rig(TSerialServer::TKind(server), options, true);
    QVERIFY(rig.started);
    rig.cfg.ReceiveFindStartEnd = true;
    TMySerialCom engine(&rig.cfg);
    QSignalSpy failures(&engine, &TMySerialCom::PortFailed);
    qsizetype arrived = 0;
    QObject::connect(&engine, &TMySerialCom::OnProcessRxValue, &engine, [&](int) {
        if (++arrived == 200)
            QTimer::singleShot(0, &engine, [&] { rig.server->Kill(); });
    });
    const QString target = dir.filePath(u"r.nc"_s);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    engine.ReceiveFile(target);
    QVERIFY(engine.Stopped());
    engine.CloseComPort();
    const QByteArray kept = readBytes(target);
    QVERIFY2(kept.size() >= 200 && kept.size() == arrived,
             qPrintable(QString::number(kept.size())));
    QCOMPARE(kept, punch.left(kept.size()));
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, Long);
    QVERIFY2(failures.first().first().toString().contains(u"stopped working"_s),
             qPrintable(failures.first().first().toString()));
}

void TstRsNetPort::connectFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    const QString free = QString::number(TSerialServer::FreePort());
    QTest::newRow("refused") << u"tcp://127.0.0.1:"_s + free << u"refused the connection"_s;
    QTest::newRow("refused, RFC 2217")
        << u"rfc2217://127.0.0.1:"_s + free << u"refused the connection"_s;
    // A name the system's resolver turns down by itself (no query leaves the computer).
    QTest::newRow("unknown host") << u"tcp://-no-such-host:23"_s << u"is unknown"_s;
    QTest::newRow("not an address") << u"tcp://host"_s << u"no network address"_s;
}

void TstRsNetPort::connectFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    TCfgSerial cfg = VcncRecord(name);
    TMySerialCom engine(&cfg);
    const QString error = OpenError(engine);
    QVERIFY2(error.contains(cause), qPrintable(error));
    QVERIFY2(error.contains(name), qPrintable(error));
    QVERIFY(!engine.ComPort()->IsOpen());
}

// A host that takes no connection at all (its queue of connections full): the open gives up
// after a few seconds.
void TstRsNetPort::hostDoesNotAnswer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&a), size) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &size) == 0);
    const int port = ntohs(a.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(filler.waitForConnected(Long));

    TCfgSerial cfg = VcncRecord(u"tcp://127.0.0.1:"_s + QString::number(port));
    TMySerialCom engine(&cfg);
    QElapsedTimer waited;
    waited.start();
    const QString error = OpenError(engine);
    ::close(listener);
    QVERIFY2(error.contains(u"did not answer within 5 seconds"_s), qPrintable(error));
    QVERIFY(waited.elapsed() >= TNetComPort::ConnectTimeout - 100);
}

// Servers that do not speak RFC 2217: one passes the negotiation through to the line and
// never answers, one refuses the option. Both are named, neither waited on for ever.
void TstRsNetPort::negotiationFailures_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("cause");
    QTest::newRow("raw TCP server")
        << int(TSerialServer::Socat) << u"did not answer the RFC 2217 negotiation"_s;
    QTest::newRow("plain Telnet server")
        << int(TSerialServer::Ser2netPlainTelnet) << u"does not offer RFC 2217"_s;
}

void TstRsNetPort::negotiationFailures()
{
    QFETCH(int, server);
    QFETCH(QString, cause);
    Rig rig(TSerialServer::TKind(server), Plain(0));
    QVERIFY(rig.started);
    rig.cfg.ComPort = u"rfc2217://127.0.0.1:"_s + QString::number(rig.server->Port());
    TMySerialCom engine(&rig.cfg);
    const QString error = OpenError(engine);
    QVERIFY2(error.contains(cause), qPrintable(error));
    QVERIFY2(error.contains(u"tcp://127.0.0.1:"_s), qPrintable(error));
    QVERIFY(!engine.ComPort()->IsOpen());
}

// The server's SUSPEND holds the output until its RESUME, and so does its CTS, once seen on,
// under hardware flow control; Cancel ends the wait.
void TstRsNetPort::serverHoldsOutput_data()
{
    QTest::addColumn<int>("flow"); // of the machine's record
    QTest::addColumn<int>("hold"); // command, value
    QTest::addColumn<int>("holdValue");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("releaseValue");
    QTest::newRow("SUSPEND, RESUME") << 0 << int(TComPortTelnet::cpFlowControlSuspend) << 0
                                     << int(TComPortTelnet::cpFlowControlResume) << 0;
    QTest::newRow("CTS under hardware flow control")
        << 1 << int(TComPortTelnet::cpNotifyModemState) << int(TComPortTelnet::ModemDsr)
        << int(TComPortTelnet::cpNotifyModemState)
        << int(TComPortTelnet::ModemCts | TComPortTelnet::ModemDsr);
}

void TstRsNetPort::serverHoldsOutput()
{
    QFETCH(int, flow);
    QFETCH(int, hold);
    QFETCH(int, holdValue);
    QFETCH(int, release);
    QFETCH(int, releaseValue);
    TScriptedServer scripted;
    TCfgSerial cfg = VcncRecord(scripted.PortName());
    cfg.FlowControl = std::uint8_t(flow);
    TTestSerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    scripted.Notify(std::uint8_t(release), std::uint8_t(releaseValue));
    scripted.Notify(std::uint8_t(hold), std::uint8_t(holdValue));
    QVERIFY(scripted.Settled());
    const qsizetype before = scripted.Received.size();
    QByteArray seenAtResume;
    QTimer::singleShot(500, &engine, [&] {
        seenAtResume = scripted.Received.mid(before);
        scripted.Notify(std::uint8_t(release), std::uint8_t(releaseValue));
    });
    engine.SendByte(0xff, false);
    QVERIFY(!engine.Stopped());
    QCOMPARE(seenAtResume, QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(scripted.Received.mid(before).toHex(), QByteArray("ffff"), Long);

    scripted.Notify(std::uint8_t(hold), std::uint8_t(holdValue));
    QVERIFY(scripted.Settled());
    QTimer::singleShot(300, &engine, [&] { engine.SetStopped(true); });
    engine.SendByte('a', false);
    QVERIFY(engine.Stopped());
    engine.CloseComPort();
    QVERIFY(!scripted.Received.mid(before).contains('a'));
}

void ServerKindRows()
{
    QTest::addColumn<bool>("telnet");
    QTest::newRow("raw TCP") << false;
    QTest::newRow("RFC 2217") << true;
}

// A server whose line is held, with little room in front of it: the send is finished only once
// the server has taken its last byte, and nothing is lost.
void TstRsNetPort::heldServerHoldsTheSend_data()
{
    QTest::addColumn<bool>("telnet");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("raw TCP, held past the 10 s in which an unanswering server counts as lost")
        << false << 12000;
    QTest::newRow("RFC 2217") << true << 3000;
}

void TstRsNetPort::heldServerHoldsTheSend()
{
    QFETCH(bool, telnet);
    QFETCH(int, holdMs);
    Reports reports;
    TScriptedServer scripted(telnet, 4096);
    TCfgSerial cfg = VcncRecord(scripted.PortName());
    QTemporaryDir dir;
    const QByteArray content = Program(20000);
    const QString path = WriteFile(dir, u"held.nc"_s, content);
    TMySerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QVERIFY(scripted.Settled());
    const qsizetype before = scripted.Received.size();
    scripted.Hold(true);
    // Released once the line's pace would long have carried the whole file.
    bool released = false;
    QTimer::singleShot(holdMs, &engine, [&] {
        released = true;
        scripted.Hold(false);
    });
    QCOMPARE(engine.SendFile(path), std::uint8_t(0));
    engine.CloseComPort();
    QVERIFY(!engine.Stopped());
    QVERIFY(released);
    QTRY_VERIFY_WITH_TIMEOUT(scripted.Received.size() - before >= content.size(), Long);
    QCOMPARE(scripted.Received.mid(before, content.size()), content);
    QCOMPARE(reports.messages, QStringList());
}

// A stop while the server holds its line: what it had not taken when the user stopped never
// reaches it.
void TstRsNetPort::stopDropsWhatTheServerHasNotTaken_data()
{
    ServerKindRows();
}

void TstRsNetPort::stopDropsWhatTheServerHasNotTaken()
{
    QFETCH(bool, telnet);
    TScriptedServer scripted(telnet, 4096);
    TCfgSerial cfg = VcncRecord(scripted.PortName());
    QTemporaryDir dir;
    const QString path = WriteFile(dir, u"long.nc"_s, Program(60000));
    TMySerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QVERIFY(scripted.Settled());
    scripted.Hold(true);
    qsizetype atStop = -1;
    QTimer::singleShot(2000, &engine, [&] {
        engine.SetStopped(true);
        atStop = scripted.Arrived();
    });
    engine.SendFile(path);
    QVERIFY(engine.Stopped());
    engine.CloseComPort();
    QVERIFY(!engine.ComPort()->IsOpen());
    scripted.Hold(false);
    QTRY_VERIFY_WITH_TIMEOUT(scripted.Gone, Long);
    QVERIFY(atStop > 0);
    QVERIFY2(scripted.Received.size() <= atStop,
             qPrintable(u"%1 after %2"_s.arg(scripted.Received.size()).arg(atStop)));
}

// A server that floods the open, reading next to nothing: the program's memory stays bounded
// and the open ends with the reason.
void TstRsNetPort::floodingServerIsBounded_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("option requests") << TFloodingServer::OptionRequests();
    QTest::newRow("line data") << QByteArray("N10 G1 X1\r\n");
}

void TstRsNetPort::floodingServerIsBounded()
{
    QFETCH(QByteArray, pattern);
    TFloodingServer flooding(pattern);
    TCfgSerial cfg = VcncRecord(flooding.PortName());
    TMySerialCom engine(&cfg);
    QString error;
    const qint64 growth = ResidentGrowthDuring([&] { error = OpenError(engine); });
    QVERIFY2(error.contains(u"without ending the RFC 2217 negotiation"_s), qPrintable(error));
    QVERIFY(!engine.ComPort()->IsOpen());
    QVERIFY2(growth < 32 * 1024 * 1024, qPrintable(QString::number(growth)));
}

// The user stops while the port connects or negotiates: the open ends at once, the port closed,
// without an error.
void TstRsNetPort::stopWhileOpening()
{
    // A server that accepts and then never answers the negotiation.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    TCfgSerial cfg = VcncRecord(u"rfc2217://127.0.0.1:"_s + QString::number(silent.serverPort()));
    TMySerialCom engine(&cfg);
    QTimer::singleShot(300, &engine, [&] { engine.SetStopped(true); });
    // Waited to its end, the negotiation would fail with its reason.
    QCOMPARE(OpenError(engine), QString());
    QVERIFY(!engine.ComPort()->IsOpen());
}

// The server's buffers are emptied where the engine empties the port's: both at the open and at
// a stopped close, the input only at a close after a completed transfer.
void TstRsNetPort::purgeWhereTheEnginePurges()
{
    const QByteArray both = FromHex("fffa2c0c03fff0");
    const QByteArray input = FromHex("fffa2c0c01fff0");
    TScriptedServer scripted;
    TCfgSerial cfg = VcncRecord(scripted.PortName());
    TMySerialCom engine(&cfg);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QTRY_VERIFY_WITH_TIMEOUT(scripted.Received.contains(both), Long);
    engine.CloseComPort();
    QTRY_VERIFY_WITH_TIMEOUT(scripted.Received.contains(input), Long);
    QCOMPARE(scripted.Received.count(both), 1);

    TScriptedServer again;
    cfg.ComPort = again.PortName();
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    engine.SetStopped(true);
    engine.CloseComPort();
    QTRY_COMPARE_WITH_TIMEOUT(again.Received.count(both), 2, Long);
    QVERIFY(!again.Received.contains(input));
}

// A server that sets another value than the one asked for: the port does not open on a line
// that runs otherwise than the machine's record says.
void TstRsNetPort::settingChangedByServer()
{
    TScriptedServer scripted;
    scripted.Answer = [](std::uint8_t command, const QByteArray &value) {
        return command == TComPortTelnet::cpSetBaudRate ? FromHex("00002580") : value;
    };
    TCfgSerial cfg = VcncRecord(scripted.PortName());
    TMySerialCom engine(&cfg);
    const QString error = OpenError(engine);
    QVERIFY2(error.contains(u"baud rate to 9600 instead of 115200"_s), qPrintable(error));
    QVERIFY(!engine.ComPort()->IsOpen());
}

// One engine, one port object for the lamps: the name decides the line behind it, also while
// it is open.
void TstRsNetPort::portKindFollowsTheName()
{
    Rig rig(TSerialServer::Socat, Plain(0));
    QVERIFY(rig.started);
    TTestSerialCom engine(&rig.cfg);
    auto *port = qobject_cast<TNamedComPort *>(engine.ComPort());
    QVERIFY(port);
    QSignalSpy opened(port, &TComPort::OpenChanged);
    engine.SetupComPort();
    QVERIFY(engine.OpenComPort());
    QVERIFY(qobject_cast<TNetComPort *>(port->Line()));

    rig.cfg.ComPort = rig.cnc->Path();
    engine.SetupComPort();
    QVERIFY(qobject_cast<TLocalComPort *>(port->Line()));
    QVERIFY(port->IsOpen());
    engine.SendByte('z', false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), QByteArray("z"), Long);
    engine.CloseComPort();
    QCOMPARE(opened.count(), 4); // open, closed for the change, open, closed
    QCOMPARE(opened.last().first().toBool(), false);
}

namespace
{

constexpr char DeadConnectionArgument[] = "--dead-connection";

// Brings this network namespace's loopback interface up or down.
bool SetLoopback(bool up)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool done = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (done) {
        if (up)
            request.ifr_flags |= IFF_UP;
        else
            request.ifr_flags &= ~IFF_UP;
        done = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return done;
}

// Run in a network namespace of its own: the connection to the server dies in the middle of a
// send (its packets go nowhere), and the send ends with the reason. Prints what happened.
int DeadConnection()
{
    if (!SetLoopback(true)) {
        std::puts("no loopback");
        return 1;
    }
    TScriptedServer server(false);
    TCfgSerial cfg = VcncRecord(server.PortName());
    QTemporaryDir dir;
    const QString path = WriteFile(dir, u"long.nc"_s, Program(60000));
    TMySerialCom engine(&cfg);
    QStringList failures;
    QObject::connect(&engine, &TMySerialCom::PortFailed, &engine,
                     [&failures](const QString &message) { failures << message; });
    QObject::connect(&engine, &TMySerialCom::OnProcessTxValue, &engine, [](int) {
        static int sent = 0;
        if (++sent == 2000)
            SetLoopback(false);
    });
    engine.SetupComPort();
    engine.OpenComPort();
    engine.SendFile(path);
    engine.CloseComPort();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    std::puts(qPrintable(failures.join(u'\n')));
    return engine.Stopped() ? 0 : 1;
}

} // namespace

// A connection that dies without a word (a cable pulled out): the packets of this test go
// nowhere in a network namespace of its own, where the loopback interface is taken down.
void TstRsNetPort::deadConnection()
{
    QProcess inside;
    inside.start(u"unshare"_s,
                 {u"--net"_s, u"--map-root-user"_s, QCoreApplication::applicationFilePath(),
                  QString::fromLatin1(DeadConnectionArgument)});
    if (!inside.waitForFinished(60000)) {
        inside.kill();
        inside.waitForFinished();
        QFAIL("the send in the namespace did not end");
    }
    const QString output = QString::fromLocal8Bit(inside.readAllStandardOutput());
    if (output.isEmpty())
        QSKIP(qPrintable(u"no network namespace here: "_s +
                         QString::fromLocal8Bit(inside.readAllStandardError())));
    QVERIFY2(inside.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(u"has not answered for 10 seconds"_s), qPrintable(output));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], DeadConnectionArgument) == 0)
        return DeadConnection();
    TstRsNetPort test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rsnetport.moc"
