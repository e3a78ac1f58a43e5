// Figures of the Send and Receive commands with every log item on, against the virtual CNC run
// as a program of its own (so that the memory figures are this program's alone): the rate
// achieved on a line paced at 115200 baud as a share of the line's rate, the bytes lost, the
// peak memory, and the CPU used while a receive waits for data that does not come.
// Usage: bench_rssession [all|send|receive|idle|unpaced|send_unpaced|receive_unpaced]
//                         [megabytes, default 10]
//                         [seconds of the idle receive, default 10]
// Prints key=value lines.
#include "config/RSCfgmng.h"
#include "log/RSLog.h"
#include "tests/DefaultTexts.h"
#include "tools/vcnc/ServedCnc.h"
#include "transfer/RSSession.h"
#include "transfer/RSTrans.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr double LineRate = 115200.0 / 10.0; // bytes/s of 115200 baud, 8N1

double CpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

long PeakKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// The front end of a command line without a terminal: nothing to show.
class TQuietFrontEnd : public TTransferFrontEnd
{
public:
    void PrepareTransfer(TKind) override {}
    void SetTransferState(bool) override {}
    void AddFollowup(const QString &Line) override { Lines << Line; }
    void ShowPrompt(const QString &) override {}
    void ShowSendError(const QString &, const QStringList &) override {}
    void FileDone(const QString &) override {}
    void TransferFinished(TKind) override {}
    void PortClosed() override {}
    void PortFailed(const QString &Message) override { Lines << Message; }
    QStringList Lines;
};

// vespira-vcnc as a child process; it ends when the program closes the line.
class TCncProcess
{
public:
    TCncProcess(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(VESPIRA_VCNC));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(10000))
            qFatal("the virtual CNC did not start");
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("device="))
            qFatal("the virtual CNC said %s", line.constData());
        Device = QString::fromLocal8Bit(line.mid(7));
    }
    ~TCncProcess()
    {
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    void WaitForEnd() { m_process.waitForFinished(60000); }

    QString Device;

private:
    QProcess m_process;
};

QMap<QString, QString> ReadFigures(const QString &path)
{
    QMap<QString, QString> figures;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                figures.insert(QString::fromLatin1(line.left(eq)),
                               QString::fromLatin1(line.mid(eq + 1)));
        }
    }
    return figures;
}

TCfgSerial Config(const QString &port)
{
    TCfgSerial cfg = VcncRecord(port);
    cfg.ConfigName = u"Bench"_s;
    return cfg;
}

TRSLog::TITLArray EveryItem()
{
    return TRSLog::itlStatus | TRSLog::itlTiming | TRSLog::itlCode | TRSLog::itlData;
}

// Writes a part program of about Size bytes to Path: "%", lines of CR LF, "M30", "%" CR LF.
// It is written in pieces, so that the benchmark's own memory stays small beside the
// program's. Returns its size.
qint64 WriteProgram(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the part program");
    QByteArray piece = "%\r\nO1\r\n";
    qint64 written = 0;
    const auto flush = [&] {
        if (f.write(piece) != piece.size())
            qFatal("cannot write the part program");
        written += piece.size();
        piece.clear();
    };
    for (int n = 10; written + piece.size() < size - 16; n += 10) {
        piece += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number(n % 997) + ".5 Y-" +
                 QByteArray::number(n % 311) + ".25 F1200\r\n";
        if (piece.size() > 65536)
            flush();
    }
    piece += "M30\r\n%\r\n";
    flush();
    return written;
}

// Bytes that differ between the first Length bytes of Expected and the file Got (length
// differences included), read in pieces.
qint64 Differences(const QString &expected, qint64 length, const QString &got)
{
    QFile a(expected);
    QFile b(got);
    if (!a.open(QIODevice::ReadOnly))
        return length;
    if (!b.open(QIODevice::ReadOnly))
        return length;
    qint64 n = std::abs(length - b.size());
    qint64 left = std::min(length, b.size());
    while (left > 0) {
        const QByteArray x = a.read(std::min<qint64>(left, 1 << 20));
        const QByteArray y = b.read(x.size());
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
            n += x.at(i) != y.at(i);
        if (x.isEmpty() || y.size() != x.size())
            break;
        left -= x.size();
    }
    return n;
}

// A command of one machine with every log item on, logged to LogFile (none: kept in memory).
struct TBenchSession {
    TBenchSession(const TCfgSerial &cfg, const QString &logFile = QString())
        : engine(&cfg), session(&engine, &log, &front)
    {
        log.LogItems = EveryItem();
        if (!logFile.isEmpty()) {
            log.Filename = logFile;
            log.Reset();
        }
    }
    TMySerialCom engine;
    TRSLog log;
    TQuietFrontEnd front;
    TTransferSession session;
};

// When the first and the last byte of a command went by, from the start of the clock.
struct TByteTimes {
    void Seen()
    {
        last = clock.nsecsElapsed();
        if (first < 0)
            first = last;
    }
    QElapsedTimer clock;
    qint64 first = -1;
    qint64 last = -1;
};

void Send(const QTemporaryDir &dir, qint64 size, const QString &baud, const char *name)
{
    const QString file = dir.filePath(u"send.nc"_s);
    const QString output = dir.filePath(u"send.out"_s);
    const QString stats = dir.filePath(u"send.stats"_s);
    const qint64 programSize = WriteProgram(file, size);
    const long peakBefore = PeakKb();
    TCncProcess cnc({u"--baud"_s, baud, u"--no-flow"_s, u"--realtime"_s, u"--output"_s, output,
                     u"--stats"_s, stats});
    const TCfgSerial cfg = Config(cnc.Device);
    TBenchSession bench(cfg, dir.filePath(u"send.log"_s));
    TByteTimes times;
    QObject::connect(&bench.engine, &TMySerialCom::OnProcessTxValue, &bench.engine,
                     [&](int) { times.Seen(); });
    times.clock.start();
    const double cpu0 = CpuSeconds();
    const bool sent = bench.session.Send({file});
    const double cpu = CpuSeconds() - cpu0;
    const double seconds = double(times.clock.nsecsElapsed()) / 1e9;
    const long peak = PeakKb();
    cnc.WaitForEnd();

    const QMap<QString, QString> figures = ReadFigures(stats);
    // The line's time: from the first byte written to the last; each write waits for the line.
    const double lineSeconds = double(times.last - times.first) / 1e9 + 1.0 / LineRate;
    const double rate = double(programSize) / lineSeconds;
    std::printf("%s_bytes=%lld\n", name, (long long)programSize);
    std::printf("%s_completed=%d\n", name, sent ? 1 : 0);
    std::printf("%s_command_s=%.1f\n", name, seconds);
    std::printf("%s_rate_bytes_per_s=%.1f\n", name, rate);
    std::printf("%s_rate_share_of_line=%.4f\n", name, rate / LineRate);
    std::printf("%s_bytes_received_by_cnc=%lld\n", name, (long long)QFile(output).size());
    std::printf("%s_bytes_lost_or_wrong=%lld\n", name,
                (long long)Differences(file, programSize, output));
    std::printf("%s_cnc_overflows=%s\n", name, qPrintable(figures.value(u"overflows"_s, u"?"_s)));
    std::printf("%s_cpu_share=%.3f\n", name, cpu / seconds);
    std::printf("%s_log_file_bytes=%lld\n", name, (long long)QFile(bench.log.Filename).size());
    std::printf("%s_peak_rss_kb=%ld\n", name, peak);
    std::printf("%s_peak_rss_growth_kb=%ld\n", name, peak - peakBefore);
    std::fflush(stdout);
}

void Receive(const QTemporaryDir &dir, qint64 size, const QString &baud, const char *name)
{
    const QString punch = dir.filePath(u"punch.nc"_s);
    const QString target = dir.filePath(u"received.nc"_s);
    const QString stats = dir.filePath(u"receive.stats"_s);
    const qint64 programSize = WriteProgram(punch, size);
    const long peakBefore = PeakKb();
    TCncProcess cnc({u"--baud"_s, baud, u"--no-flow"_s, u"--realtime"_s, u"--send"_s, punch,
                     u"--delay"_s, u"300"_s, u"--trailing-nuls"_s, u"10"_s, u"--stats"_s, stats});
    TCfgSerial cfg = Config(cnc.Device);
    cfg.ReceiveFindStartEnd = true;
    TBenchSession bench(cfg, dir.filePath(u"receive.log"_s));
    TByteTimes times;
    QObject::connect(&bench.engine, &TMySerialCom::OnProcessRxValue, &bench.engine,
                     [&](int) { times.Seen(); });
    times.clock.start();
    const double cpu0 = CpuSeconds();
    const bool ended = bench.session.Receive(target);
    const double cpu = CpuSeconds() - cpu0;
    const double seconds = double(times.clock.nsecsElapsed()) / 1e9;
    const long peak = PeakKb();
    cnc.WaitForEnd();

    // The program ends with "%" CR LF: what is stored ends at the "%".
    const qint64 expected = programSize - 2;
    // Bytes arrive in the bursts the port reads; the first and last burst bound the line time.
    const double lineSeconds = double(times.last - times.first) / 1e9;
    const double rate = double(programSize + 10) / lineSeconds;
    const QMap<QString, QString> figures = ReadFigures(stats);
    std::printf("%s_bytes=%lld\n", name, (long long)programSize);
    std::printf("%s_ended_at_end_code=%d\n", name, ended ? 1 : 0);
    std::printf("%s_command_s=%.1f\n", name, seconds);
    std::printf("%s_rate_bytes_per_s=%.1f\n", name, rate);
    std::printf("%s_rate_share_of_line=%.4f\n", name, rate / LineRate);
    std::printf("%s_cnc_tx_bytes=%s\n", name, qPrintable(figures.value(u"tx_bytes"_s, u"?"_s)));
    std::printf("%s_file_bytes=%lld\n", name, (long long)QFile(target).size());
    std::printf("%s_bytes_lost_or_wrong=%lld\n", name,
                (long long)Differences(punch, expected, target));
    std::printf("%s_cpu_share=%.3f\n", name, cpu / seconds);
    std::printf("%s_log_file_bytes=%lld\n", name, (long long)QFile(bench.log.Filename).size());
    std::printf("%s_peak_rss_kb=%ld\n", name, peak);
    std::printf("%s_peak_rss_growth_kb=%ld\n", name, peak - peakBefore);
    std::fflush(stdout);
}

void IdleReceive(const QTemporaryDir &dir, int seconds)
{
    TCncProcess cnc({u"--baud"_s, u"115200"_s, u"--no-flow"_s});
    const TCfgSerial cfg = Config(cnc.Device);
    TBenchSession bench(cfg);
    TTransferSession &session = bench.session;
    // The window's counter looks at the transfer every 100 ms.
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, &counter, [&] { session.Progress(); });
    counter.start(100);
    QTimer::singleShot(seconds * 1000, &bench.engine, [&] { session.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = CpuSeconds();
    session.Receive(dir.filePath(u"idle.nc"_s));
    const double cpu = CpuSeconds() - cpu0;
    const double wall = double(clock.elapsed()) / 1000.0;
    std::printf("idle_receive_wall_s=%.2f\n", wall);
    std::printf("idle_receive_cpu_ms=%.1f\n", cpu * 1000.0);
    std::printf("idle_receive_cpu_share=%.5f\n", cpu / wall);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The session's messages come from the texts, as in the program.
    LoadItalianTexts();
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"all"_s;
    const QByteArray size = argc > 2 ? QByteArray(argv[2]) : QByteArray("10");
    const QByteArray idle = argc > 3 ? QByteArray(argv[3]) : QByteArray("10");
    if (part == u"all"_s) {
        // Each part in a process of its own, so that each peak memory figure is its own.
        for (const QString &one : {u"idle"_s, u"send"_s, u"receive"_s, u"unpaced"_s}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {one, QString::fromLatin1(size), QString::fromLatin1(idle)});
            child.waitForFinished(-1);
        }
        return 0;
    }
    QTemporaryDir dir;
    if (part == u"idle"_s) {
        IdleReceive(dir, idle.toInt());
        return 0;
    }
    const qint64 program = qint64(size.toDouble() * 1024 * 1024);
    std::printf("line_rate_bytes_per_s=%.0f\n", LineRate);
    std::printf("%s_start_peak_rss_kb=%ld\n", qPrintable(part), PeakKb());
    if (part == u"send"_s)
        Send(dir, program, u"115200"_s, "send");
    else if (part == u"receive"_s)
        Receive(dir, program, u"115200"_s, "receive");
    // The line as fast as the system goes: what the program itself can carry.
    else if (part == u"send_unpaced"_s)
        Send(dir, program, u"0"_s, "send_unpaced");
    else if (part == u"receive_unpaced"_s)
        Receive(dir, program, u"0"_s, "receive_unpaced");
    else {
        Send(dir, program, u"0"_s, "send_unpaced");
        Receive(dir, program, u"0"_s, "receive_unpaced");
    }
    return 0;
}
