// Transfer engine figures. On the model of a real port's transmit side: the send rate as a share
// of the line rate, the same with a drain after every byte (as the engine once did), the CPU of
// a send, and the bytes that follow an XOFF of the CNC. Through a pseudo-terminal with the
// virtual CNC on the other side taking the bytes as they come: the rate of a file sent (which
// the engine paces at the line's 256000 baud) and of a program received and the engine's CPU
// per byte (user and system time over the bytes); then the CPU used while a send waits for
// XON, and the bytes that still reach the CNC after its XOFF. Prints key=value lines.
// Usage: bench_rstrans [all|model|pty|cpu] (cpu: the CPU per byte sent and received alone)
#include "config/RSCfgmng.h"
#include "tools/vcnc/PortModel.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSTrans.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr double LineRate256000 = 25600.0; // bytes/s of a 256000 baud 8N1 line

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds(int who)
{
    rusage r{};
    getrusage(who, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

class TBenchSerialCom : public TMySerialCom
{
public:
    using TMySerialCom::SendByte;
    using TMySerialCom::TMySerialCom;
    bool Xoff() const { return XoffActive; }
};

TCfgSerial Config(const QString &port, std::uint8_t flow, const QString &speed)
{
    TCfgSerial cfg;
    cfg.ComPort = port;
    cfg.Speed = speed;
    cfg.DataBits = u"8"_s;
    cfg.StopBits = u"1"_s;
    cfg.FlowControl = flow;
    return cfg;
}

template <typename Done> void Settle(Done done)
{
    const double end = Now() + 60;
    while (!done() && Now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A part program of about `size` bytes: "%", numbered lines, "%".
QByteArray Program(int size)
{
    QByteArray b("%\n");
    for (int n = 1; b.size() < size - 2; ++n)
        b += "N" + QByteArray::number(n) + " G01 X12.345 Y-6.789 F300\n";
    b.truncate(size - 2);
    b += "\n%";
    return b;
}

QString WriteProgram(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"program.nc"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}

// A send of a file through the pseudo-terminal, to a CNC that takes it as it comes: the rate,
// which the engine keeps to the line's, and the CPU that the engine's thread takes per byte
// (user and system time over the bytes sent).
void Throughput(const char *name, std::uint8_t flow, int count)
{
    TVcncOptions o;
    o.FlowControl = flow == 2;
    TServedCnc cnc(o);
    TCfgSerial cfg = VcncRecord(cnc.Path(), u"256000"_s);
    cfg.FlowControl = flow;
    QTemporaryDir dir;
    const QByteArray program = Program(count);
    const QString file = WriteProgram(dir, program);
    TBenchSerialCom engine(&cfg);
    engine.SetupComPort();
    engine.OpenComPort();
    const double cpu0 = CpuSeconds(RUSAGE_THREAD);
    const double t0 = Now();
    engine.SendFile(file);
    const double written = Now();
    const double cpu1 = CpuSeconds(RUSAGE_THREAD);
    Settle([&] { return cnc->Stats().RxBytes >= std::uint64_t(count); });
    const double t1 = Now();
    const double rate = count / (t1 - t0);
    std::printf("throughput_%s_bytes_per_s=%.0f\n", name, rate);
    std::printf("throughput_%s_vs_256000_baud=%.1f\n", name, rate / LineRate256000);
    std::printf("throughput_%s_engine_us_per_byte=%.2f\n", name, (written - t0) * 1e6 / count);
    std::printf("throughput_%s_engine_cpu_us_per_byte=%.2f\n", name, (cpu1 - cpu0) * 1e6 / count);
    std::printf("throughput_%s_received_ok=%d\n", name, cnc.Received() == program ? 1 : 0);
    engine.CloseComPort();
    std::fflush(stdout);
}

// A receive through the pseudo-terminal, the CNC punching unpaced after the request code: the
// CPU that the engine's thread takes per byte received, from the request to the end code.
void ReceiveThroughput(const char *name, std::uint8_t flow, int count)
{
    QTemporaryDir dir;
    const QByteArray program = Program(count);
    TVcncOptions o;
    o.FlowControl = flow == 2;
    o.SendFile = WriteProgram(dir, program).toStdString();
    o.RequestCode = 17;
    TServedCnc cnc(o);
    TCfgSerial cfg = VcncRecord(cnc.Path(), u"256000"_s);
    cfg.FlowControl = flow;
    cfg.ReceiveFindStartEnd = true;
    const QString target = dir.filePath(u"received.nc"_s);
    TBenchSerialCom engine(&cfg);
    engine.SetupComPort();
    engine.OpenComPort();
    const double cpu0 = CpuSeconds(RUSAGE_THREAD);
    const double t0 = Now();
    engine.AskForData();
    engine.ReceiveFile(target);
    const double t1 = Now();
    const double cpu1 = CpuSeconds(RUSAGE_THREAD);
    engine.CloseComPort();
    QFile f(target);
    const bool ok = f.open(QIODevice::ReadOnly) && f.readAll() == program;
    std::printf("receive_%s_bytes_per_s=%.0f\n", name, count / (t1 - t0));
    std::printf("receive_%s_engine_cpu_us_per_byte=%.2f\n", name, (cpu1 - cpu0) * 1e6 / count);
    std::printf("receive_%s_received_ok=%d\n", name, ok ? 1 : 0);
    std::printf("receive_%s_xoff_received_by_cnc=%llu\n", name,
                (unsigned long long)cnc->Stats().XoffReceived);
    std::fflush(stdout);
}

void XonWait(int seconds)
{
    TVcncOptions o;
    o.FlowControl = false;
    TServedCnc cnc(o);
    const TCfgSerial cfg = Config(cnc.Path(), 2, u"9600"_s);
    TBenchSerialCom engine(&cfg);
    engine.SetupComPort();
    engine.OpenComPort();
    cnc->Send("\x13");
    Settle([&] { return engine.Xoff(); });

    QTimer::singleShot(seconds * 1000, &engine, [&] { cnc->Send("\x11"); });
    const double cpuThread0 = CpuSeconds(RUSAGE_THREAD);
    const double cpuProcess0 = CpuSeconds(RUSAGE_SELF);
    const double t0 = Now();
    engine.SendByte('w', false); // written, then held until the XON
    const double wall = Now() - t0;
    std::printf("xon_wait_wall_s=%.2f\n", wall);
    std::printf("xon_wait_engine_cpu_ms=%.2f\n", (CpuSeconds(RUSAGE_THREAD) - cpuThread0) * 1e3);
    std::printf("xon_wait_process_cpu_ms=%.2f\n", (CpuSeconds(RUSAGE_SELF) - cpuProcess0) * 1e3);
    engine.CloseComPort();
}

void AfterXoff(long baud, int count, bool realtime)
{
    TVcncOptions o;
    o.Realtime = realtime;
    o.Baud = baud;
    o.BufferSize = 1024;
    o.HighWater = 256;
    o.LowWater = 64;
    o.DrainRate = baud / 10.0 / 2; // the CNC works at half the line's pace
    TServedCnc cnc(o);
    const TCfgSerial cfg = Config(cnc.Path(), 2, QString::number(baud));
    TBenchSerialCom engine(&cfg);
    std::vector<double> txTimes;
    std::vector<double> xoffSeen;
    QObject::connect(&engine, &TMySerialCom::OnProcessTxValue, &engine,
                     [&](int) { txTimes.push_back(Now()); });
    QObject::connect(&engine, &TMySerialCom::OnStatusChange, &engine, [&](TStatusCode code) {
        if (code == scXoffReceived)
            xoffSeen.push_back(Now());
    });
    engine.SetupComPort();
    engine.OpenComPort();
    const double t0 = Now();
    for (int i = 0; i < count; ++i)
        engine.SendByte(std::uint8_t('A' + i % 26), false);
    Settle([&] { return cnc->Stats().RxBytes >= std::uint64_t(count); });
    const double t1 = Now();

    const TVcncStats s = cnc->Stats();
    const std::vector<double> sent = cnc->XoffTimes();
    // Bytes the engine began to write after the CNC had sent XOFF, until it took the XOFF in.
    std::uint64_t engineAfter = 0;
    std::uint64_t engineMax = 0;
    double latencyMax = 0;
    for (const double t : sent) {
        const auto seen = std::lower_bound(xoffSeen.begin(), xoffSeen.end(), t);
        if (seen == xoffSeen.end())
            continue;
        const auto from = std::upper_bound(txTimes.begin(), txTimes.end(), t);
        const auto to = std::lower_bound(txTimes.begin(), txTimes.end(), *seen);
        const auto n = std::uint64_t(std::max<std::ptrdiff_t>(0, to - from));
        engineAfter += n;
        engineMax = std::max(engineMax, n);
        latencyMax = std::max(latencyMax, *seen - t);
    }
    const double episodes = double(std::max<std::uint64_t>(1, s.XoffSent));
    std::printf("after_xoff_%ld_bytes=%d\n", baud, count);
    std::printf("after_xoff_%ld_rate_bytes_per_s=%.0f\n", baud, count / (t1 - t0));
    std::printf("after_xoff_%ld_xoff_sent=%llu\n", baud, (unsigned long long)s.XoffSent);
    std::printf("after_xoff_%ld_overflows=%llu\n", baud, (unsigned long long)s.Overflows);
    std::printf("after_xoff_%ld_cnc_mean=%.2f\n", baud, double(s.BytesAfterXoff) / episodes);
    std::printf("after_xoff_%ld_cnc_max=%llu\n", baud, (unsigned long long)s.MaxBytesAfterXoff);
    std::printf("after_xoff_%ld_engine_mean=%.2f\n", baud, double(engineAfter) / episodes);
    std::printf("after_xoff_%ld_engine_max=%llu\n", baud, (unsigned long long)engineMax);
    std::printf("after_xoff_%ld_xoff_latency_max_ms=%.3f\n", baud, latencyMax * 1e3);
    engine.CloseComPort();
}

// A send of `seconds` of line on the model of a real port: the share of the line rate it keeps
// (the wire busy from the first byte's start to the last byte's end) and the CPU it takes.
void ModelRate(long baud, std::uint8_t flow, bool drainEveryByte, double seconds)
{
    const TCfgSerial cfg = Config(u"model"_s, flow, QString::number(baud));
    auto *line = new TPortModel;
    line->DrainEveryByte = drainEveryByte;
    TBenchSerialCom engine(&cfg, line);
    engine.SetupComPort();
    engine.OpenComPort();
    const int count = int(seconds / CharacterTime(line->Settings()));
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    const double t0 = Now();
    for (int i = 0; i < count; ++i)
        engine.SendByte(std::uint8_t('A' + i % 26), false);
    engine.CloseComPort(); // waits for the tail, as at the end of a send
    const double wall = Now() - t0;
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    const char *mode = flow == 2 ? "xonxoff" : "none";
    const char *how = drainEveryByte ? "_drain_per_byte" : "";
    std::printf("model_rate_%ld_%s%s=%.3f\n", baud, mode, how, line->LineUse());
    if (!drainEveryByte) {
        std::printf("model_cpu_%ld_%s_percent_of_core=%.1f\n", baud, mode, 100 * cpu / wall);
        std::printf("model_most_queued_%ld_%s=%lld (limit %lld)\n", baud, mode,
                    (long long)line->MostQueued(),
                    (long long)OutputLimit(line->Settings(), flow == 2));
        std::printf("model_ok_%ld_%s=%d\n", baud, mode, line->Sent().size() == std::size_t(count));
    }
    std::fflush(stdout);
}

// The CNC says XOFF and, 15 ms later, XON, again and again while the engine keeps the line full;
// counted are the bytes that had not fully left on the wire when the XOFF reached the program.
void ModelAfterXoff(long baud, int episodes)
{
    const TCfgSerial cfg = Config(u"model"_s, 2, QString::number(baud));
    auto *line = new TPortModel;
    TBenchSerialCom engine(&cfg, line);
    engine.SetupComPort();
    engine.OpenComPort();
    std::vector<double> xon;
    // Each XOFF 22 ms after the last XON (a moment that does not follow the engine's own
    // rhythm), each XON 15 ms after its XOFF: one after the other even when this process is
    // held up, so that every XON ends its own XOFF.
    QTimer xoffTimer;
    xoffTimer.setTimerType(Qt::PreciseTimer);
    xoffTimer.setSingleShot(true);
    QTimer xonTimer;
    xonTimer.setTimerType(Qt::PreciseTimer);
    xonTimer.setSingleShot(true);
    QObject::connect(&xoffTimer, &QTimer::timeout, &engine, [&] {
        line->Receive("\x13");
        xonTimer.start(15);
    });
    QObject::connect(&xonTimer, &QTimer::timeout, &engine, [&] {
        xon.push_back(TPortModel::Now());
        line->Receive("\x11");
        xoffTimer.start(22);
    });
    xoffTimer.start(22);
    int i = 0;
    while (int(xon.size()) < episodes)
        engine.SendByte(std::uint8_t('A' + i++ % 26), false);
    engine.CloseComPort();
    const std::vector<double> &xoff = line->XoffTimes();
    qint64 most = 0;
    double total = 0;
    for (std::size_t k = 0; k < xon.size() && k < xoff.size(); ++k) {
        const qint64 after = line->SentAfter(xoff[k], xon[k]);
        most = std::max(most, after);
        total += double(after);
    }
    std::printf("model_after_xoff_%ld_max=%lld\n", baud, (long long)most);
    std::printf("model_after_xoff_%ld_mean=%.2f\n", baud, total / double(xon.size()));
    std::printf("model_after_xoff_%ld_bound=%lld\n", baud,
                (long long)OutputLimit(line->Settings(), true) + 1);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"all"_s;
    if (what == "all"_L1 || what == "model"_L1) {
        for (const long baud : {9600L, 38400L, 115200L}) {
            ModelRate(baud, 0, true, 1);
            ModelRate(baud, 0, false, 3);
            ModelRate(baud, 2, false, 3);
        }
        ModelAfterXoff(9600, 30);
        ModelAfterXoff(115200, 30);
    }
    if (what == "all"_L1 || what == "pty"_L1 || what == "cpu"_L1) {
        Throughput("none", 0, 200000);
        Throughput("hardware", 1, 200000);
        Throughput("software", 2, 200000);
        ReceiveThroughput("none", 0, 400000);
        ReceiveThroughput("software", 2, 400000);
    }
    if (what != "all"_L1 && what != "pty"_L1)
        return 0;
    AfterXoff(9600, 3000, false);
    AfterXoff(115200, 20000, false);
    std::printf("(the virtual CNC at real-time priority)\n");
    AfterXoff(9600, 3000, true);
    AfterXoff(115200, 20000, true);
    std::fflush(stdout);
    XonWait(10);
    return 0;
}
