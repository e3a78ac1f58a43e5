// The network ports through real device servers on the loopback network (ser2net with RFC 2217,
// socat as raw TCP) with the virtual CNC on their pseudo-terminal, beside the same figures on
// the pseudo-terminal itself: send and receive rate as a fraction of the line, and the bytes
// that still reach the CNC after its XOFF; and the memory taken against a server that floods
// the open. Prints key=value lines. An argument runs only the figures whose names start with it
// (send_ser2net_rfc2217, after_xoff_pty_9600, flood, ...).
#include "config/RSCfgmng.h"
#include "tools/vcnc/FloodingServer.h"
#include "tools/vcnc/SerialServer.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSNetPort.h"
#include "transfer/RSTrans.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

constexpr long Baud = 115200;
constexpr double LineRate = Baud / 10.0; // bytes/s of an 8N1 line at Baud

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

template <typename Done> void Settle(Done done)
{
    const double end = Now() + 120;
    while (!done() && Now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

enum class TVia { Pty, RawTcp, Rfc2217 };

const char *Name(TVia via)
{
    switch (via) {
    case TVia::Pty:
        return "pty";
    case TVia::RawTcp:
        return "socat_tcp";
    case TVia::Rfc2217:
        return "ser2net_rfc2217";
    }
    return "";
}

// A virtual CNC, behind a server unless the line is the pseudo-terminal itself.
struct TLine {
    TLine(TVia via, TVcncOptions options)
        : cnc(options), cfg(VcncRecord(cnc.Path(), QString::number(options.Baud)))
    {
        if (via == TVia::Pty)
            return;
        server.emplace(via == TVia::RawTcp ? TSerialServer::Socat : TSerialServer::Ser2net,
                       cnc.Path());
        QString error;
        if (!server->Start(error))
            qFatal("%s", qPrintable(error));
        cfg.ComPort = server->PortName();
    }
    TServedCnc cnc;
    std::optional<TSerialServer> server;
    TCfgSerial cfg;
};

QByteArray Program(int size)
{
    QByteArray p = "%\r\n";
    for (int n = 10; p.size() < size; n += 10)
        p += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number((n * 7) % 500) + ".25 Y-" +
             QByteArray::number((n * 13) % 300) + ".5 F1200\r\n";
    return p + "M30\r\n%\r\n";
}

QString Write(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(u"program.nc"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void SendRate(TVia via, int size)
{
    TVcncOptions o;
    o.FlowControl = false;
    o.Baud = Baud;
    o.Realtime = true;
    TLine line(via, o);
    QTemporaryDir dir;
    const QByteArray content = Program(size);
    const QString path = Write(dir, content);
    TMySerialCom engine(&line.cfg);
    engine.SetupComPort();
    engine.OpenComPort();
    const double t0 = Now();
    engine.SendFile(path);
    engine.CloseComPort();
    Settle([&] { return line.cnc.Stats().RxBytes >= std::uint64_t(content.size()); });
    const double t1 = Now();
    const char *n = Name(via);
    std::printf("send_%s_bytes=%lld\n", n, (long long)content.size());
    std::printf("send_%s_bytes_per_s=%.0f\n", n, content.size() / (t1 - t0));
    std::printf("send_%s_of_line=%.3f\n", n, content.size() / (t1 - t0) / LineRate);
    std::printf("send_%s_received_ok=%d\n", n, line.cnc.Received() == content ? 1 : 0);
    std::fflush(stdout);
}

void ReceiveRate(TVia via, int size)
{
    QTemporaryDir dir;
    const QByteArray content = Program(size);
    TVcncOptions o;
    o.FlowControl = false;
    o.Baud = Baud;
    o.Realtime = true;
    o.SendFile = Write(dir, content).toStdString();
    o.StartDelayMs = 300;
    o.TrailingNuls = 10;
    TLine line(via, o);
    line.cfg.ReceiveFindStartEnd = true;
    TMySerialCom engine(&line.cfg);
    double first = 0;
    QObject::connect(&engine, &TMySerialCom::OnProcessRxValue, &engine, [&](int) {
        if (first == 0)
            first = Now();
    });
    const QString target = dir.filePath(u"received.nc"_s);
    engine.SetupComPort();
    engine.OpenComPort();
    engine.ReceiveFile(target);
    const double t1 = Now();
    engine.CloseComPort();
    // The punch runs on to its NULs; the rate counts what arrived up to the end code.
    const double bytes = double(content.size() - 2);
    const char *n = Name(via);
    QFile f(target);
    const bool ok = f.open(QIODevice::ReadOnly) && f.readAll() == content.left(content.size() - 2);
    std::printf("receive_%s_bytes=%lld\n", n, (long long)content.size());
    std::printf("receive_%s_bytes_per_s=%.0f\n", n, bytes / (t1 - first));
    std::printf("receive_%s_of_line=%.3f\n", n, bytes / (t1 - first) / LineRate);
    std::printf("receive_%s_file_ok=%d\n", n, ok ? 1 : 0);
    std::fflush(stdout);
}

void AfterXoff(TVia via, long baud, int size)
{
    TVcncOptions o;
    o.Baud = baud;
    o.Realtime = true;
    o.BufferSize = 4096;
    o.HighWater = 1024;
    o.LowWater = 256;
    o.DrainRate = baud / 10.0 / 2; // the CNC works at half the line's pace
    TLine line(via, o);
    line.cfg.FlowControl = 2;
    QTemporaryDir dir;
    const QByteArray content = Program(size);
    const QString path = Write(dir, content);
    TMySerialCom engine(&line.cfg);
    std::vector<double> xoffSeen;
    QObject::connect(&engine, &TMySerialCom::OnStatusChange, &engine, [&](TStatusCode code) {
        if (code == scXoffReceived)
            xoffSeen.push_back(Now());
    });
    engine.SetupComPort();
    engine.OpenComPort();
    engine.SendFile(path);
    engine.CloseComPort();
    Settle([&] { return line.cnc.Stats().RxBytes >= std::uint64_t(content.size()); });

    const TVcncStats s = line.cnc.Stats();
    double latencyMax = 0;
    double latencySum = 0;
    int latencies = 0;
    for (const double t : line.cnc->XoffTimes()) {
        const auto seen = std::lower_bound(xoffSeen.begin(), xoffSeen.end(), t);
        if (seen == xoffSeen.end())
            continue;
        latencyMax = std::max(latencyMax, *seen - t);
        latencySum += *seen - t;
        ++latencies;
    }
    const double episodes = double(std::max<std::uint64_t>(1, s.XoffSent));
    const QByteArray name = QByteArray(Name(via)) + "_" + QByteArray::number(qint64(baud));
    const char *n = name.constData();
    std::printf("after_xoff_%s_xoff_sent=%llu\n", n, (unsigned long long)s.XoffSent);
    std::printf("after_xoff_%s_overflows=%llu\n", n, (unsigned long long)s.Overflows);
    std::printf("after_xoff_%s_cnc_mean=%.1f\n", n, double(s.BytesAfterXoff) / episodes);
    std::printf("after_xoff_%s_cnc_max=%llu\n", n, (unsigned long long)s.MaxBytesAfterXoff);
    std::printf("after_xoff_%s_xoff_to_engine_ms_mean=%.2f\n", n,
                latencies ? latencySum / latencies * 1e3 : 0.0);
    std::printf("after_xoff_%s_xoff_to_engine_ms_max=%.2f\n", n, latencyMax * 1e3);
    std::printf("after_xoff_%s_received_ok=%d\n", n, line.cnc.Received() == content ? 1 : 0);
    std::fflush(stdout);
}

// A send stopped while the CNC holds the server's line (its output held on the device): what
// the program had counted as sent, and what still reaches the CNC once the line moves again
// (what the server had taken before the stop).
void CancelWhileHeld(TVia via)
{
    TVcncOptions o;
    o.FlowControl = false;
    o.Baud = Baud;
    TLine line(via, o);
    QTemporaryDir dir;
    const QString path = Write(dir, Program(600000));
    TMySerialCom engine(&line.cfg);
    engine.SetupComPort();
    engine.OpenComPort();
    THeldOutput held(line.cnc.Path());
    std::int32_t counted = 0;
    QTimer::singleShot(8000, &engine, [&] {
        counted = engine.NbTransmittedChar();
        engine.SetStopped(true);
    });
    engine.SendFile(path);
    engine.CloseComPort();
    held.Release();
    // Until nothing more has come for a second.
    std::uint64_t arrived = 0;
    double quietSince = Now();
    while (Now() - quietSince < 1) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (line.cnc.Stats().RxBytes != arrived) {
            arrived = line.cnc.Stats().RxBytes;
            quietSince = Now();
        }
    }
    const char *n = Name(via);
    std::printf("cancel_held_%s_counted_sent=%d\n", n, counted);
    std::printf("cancel_held_%s_reached_cnc_after=%llu\n", n, (unsigned long long)arrived);
    std::fflush(stdout);
}

// The open against a server that floods it: how long until it fails, and how far the memory
// of the program grew meanwhile.
void Flood(const char *name, const QByteArray &pattern)
{
    TFloodingServer flooding(pattern);
    TCfgSerial cfg = VcncRecord(flooding.PortName());
    TMySerialCom engine(&cfg);
    QString error;
    const double t0 = Now();
    const qint64 growth = ResidentGrowthDuring([&] {
        try {
            engine.SetupComPort();
            engine.OpenComPort();
        } catch (const Error &e) {
            error = e.message();
        }
    });
    std::printf("flood_%s_ms_to_error=%.0f\n", name, (Now() - t0) * 1e3);
    std::printf("flood_%s_memory_growth_kb=%lld\n", name, (long long)(growth / 1024));
    std::printf("flood_%s_error=%s\n", name, qPrintable(error));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const auto wanted = [&](const QByteArray &name) { return name.startsWith(only); };
    TComSettings line;
    line.BaudRate = 115200;
    std::printf("line_bytes_per_s=%.0f\n", LineRate);
    std::printf("net_in_flight_bytes_115200=%d\n", TNetComPort::InFlightBytes(line));
    line.BaudRate = 9600;
    std::printf("net_in_flight_bytes_9600=%d\n", TNetComPort::InFlightBytes(line));
    for (const TVia via : {TVia::Rfc2217, TVia::RawTcp, TVia::Pty}) {
        const QByteArray n(Name(via));
        if (wanted("send_" + n))
            SendRate(via, 60000);
        if (wanted("receive_" + n))
            ReceiveRate(via, 60000);
        if (wanted("after_xoff_" + n + "_115200"))
            AfterXoff(via, Baud, 40000);
        if (wanted("after_xoff_" + n + "_9600"))
            AfterXoff(via, 9600, 5000);
        if (via != TVia::Pty && wanted("cancel_held_" + n))
            CancelWhileHeld(via);
    }
    if (wanted("flood_options"))
        Flood("options", TFloodingServer::OptionRequests());
    if (wanted("flood_data"))
        Flood("data", "N10 G1 X1\r\n");
    return 0;
}
