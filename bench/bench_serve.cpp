// A shop served at once: the built program runs `vespira serve` for 32 machines, each a virtual
// CNC on a pseudo-terminal at 115200 baud in this process, whose operator punches a program,
// waits until it is stored, asks for it back with a request program and waits for the answer,
// over and over for the given time (seconds, default 60). Every program stored and every answer
// received is compared byte for byte. Figures: the server's CPU (user + system time over the
// wall time, as cores; and per program stored or answered, and per byte moved) and its memory: the
// resident size with 32 machines, and what each machine adds to it (the resident size of a server
// of one machine taken off).
//
//     bench_serve [SECONDS] [MACHINES]
//
// The server starts under the open-file limits the bench was started with: under a shop PC's
// usual soft limit (ulimit -Sn 1024) 256 machines need the server to raise its own.
//
// A request from a block of a large program (megabytes, default 100): the server reads the
// program a piece at a time, so its peak resident size grows by little whatever the size. The
// answer (the program's head and its last few thousand blocks) is compared byte for byte.
//
//     bench_serve block [MEGABYTES]
//
// A punch far beyond the machine's size limit (megabytes, default 200; the limit is the default
// 64 MB), unpaced on the pseudo-terminal or through socat over raw TCP: the server keeps the
// first 64 MB apart and drops the rest as it comes, so its peak resident size grows by little
// whatever the size.
//
//     bench_serve punch [MEGABYTES] [tcp]
//
// The shop's web page open: the same workload twice, once served plainly and once with
// --http and a client that asks what the open page asks (the machines and the new events)
// twice a second; the server's CPU of each. Then the memory of the event history: a history
// of the default bound filled many times over, its bytes and the resident size it adds.
//
//     bench_serve page [SECONDS] [MACHINES]
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "platform/ProcessLimits.h"
#include "serve/RSShopState.h"
#include "tests/TestFiles.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/SerialServer.h"
#include "tools/vcnc/ServedCnc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Baud = 115200;

// The open-file limits the bench was started with: the server gets them as a shop's PC gives
// them, while the bench, which holds the line of every CNC, takes what it may.
rlimit StartLimits{};

// Kilobytes of a field of /proc/PID/status (VmRSS, VmHWM); -1 when unknown.
long StatusKb(qint64 pid, const char *field)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// User plus system time of the process, in seconds.
double CpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

// A program of about 3 KB, different for every machine and turn.
QByteArray MakeProgram(int number, int machine)
{
    QByteArray p = "%\r\nO" + QByteArray::number(number) + " (BENCH " +
                   QByteArray::number(machine) + ")\r\nG21 G90 G54\r\n";
    for (int i = 1; p.size() < 3000; ++i)
        p += "N" + QByteArray::number(i * 10) + " G1 X" +
             QByteArray::number((i * 7 + machine) % 211) + ". Y" +
             QByteArray::number((i * 13 + number) % 97) + ". F" + QByteArray::number(100 + i % 50) +
             "\r\n";
    return p + "M30\r\n%\r\n";
}

// The program folder of the server: the built program linked into it, its store of machines
// marked as served, settings with the log on.
class TServerFolder
{
public:
    // Port, when given, stands for the first machine's device.
    TServerFolder(const std::vector<std::unique_ptr<TServedCnc>> &cncs, int count,
                  const QString &port = QString())
    {
        m_folder = m_dir.path() + "/prog/"_L1;
        QDir().mkpath(m_folder);
        QDir().mkpath(m_dir.path() + "/home"_L1);
        const QByteArray exe = QFile::encodeName(m_folder + "vespira"_L1);
        if (::link(VESPIRA_EXECUTABLE, exe.constData()) != 0)
            QFile::copy(QStringLiteral(VESPIRA_EXECUTABLE), QFile::decodeName(exe));
        QFile ini(m_folder + "vespira.ini"_L1);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Preference]\r\nLogFile=1\r\nLogStatus=1\r\n");

        const QString store = m_folder + "vespira.crs"_L1;
        MakeServedStore(store);
        for (int i = 0; i < count; ++i) {
            // Stored and sent as they stand, so that every byte can be compared.
            TCfgSerial c =
                VcncRecord(i == 0 && !port.isEmpty() ? port : cncs.at(std::size_t(i))->Path());
            c.ConfigName = u"M%1"_s.arg(i, 2, 10, QChar(u'0'));
            c.WorkingDir = Folder(i);
            QDir().mkpath(c.WorkingDir);
            c.Speed = QString::number(Baud);
            AddServedMachine(store, c);
        }
    }

    QString Folder(int i) const { return m_dir.path() + u"/m%1"_s.arg(i); }

    void Start(QProcess &server, const QStringList &options = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, m_dir.path() + "/home"_L1);
        server.setProcessEnvironment(env);
        server.setWorkingDirectory(m_folder);
        server.setProgram(m_folder + "vespira"_L1);
        server.setArguments(QStringList{u"serve"_s} + options);
        server.setChildProcessModifier([] { ::setrlimit(RLIMIT_NOFILE, &StartLimits); });
        server.start();
        server.waitForStarted();
    }

    // Starts a server of one machine and waits until it holds the port; false, and says so,
    // when it does not.
    bool StartOne(QProcess &server, QByteArray &out) const
    {
        Start(server);
        if (WaitOpened(server, 1, out))
            return true;
        std::fprintf(stderr, "bench_serve: the server did not open its port:\n%s\n",
                     out.constData());
        return false;
    }

    // Waits until count machines have their port; false after a minute.
    static bool WaitOpened(QProcess &server, int count, QByteArray &out)
    {
        QElapsedTimer clock;
        clock.start();
        while (out.count("event=opened") < count && clock.elapsed() < 60000) {
            server.waitForReadyRead(200);
            out += server.readAllStandardOutput();
        }
        return out.count("event=opened") >= count;
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

// One operator: punch, see it stored, ask for it back, see the answer.
struct TOperator {
    enum class TStep { Punch, Stored, Request, Answer };
    TServedCnc *Cnc = nullptr;
    QString Folder;
    int Machine = 0;
    int Number = 1;
    TStep Step = TStep::Punch;
    QByteArray Program;
    int Stored = 0;
    int Answered = 0;
    int Wrong = 0;
    qint64 Bytes = 0;

    // One look: the next step when the last one is done.
    void Turn()
    {
        switch (Step) {
        case TStep::Punch:
            Program = MakeProgram(Number, Machine);
            (*Cnc)->Punch(Program.toStdString());
            Step = TStep::Stored;
            break;
        case TStep::Stored: {
            const QString path = Folder + u"/O%1.NC"_s.arg(Number, 4, 10, QChar(u'0'));
            if (!QFile::exists(path))
                return;
            if (readBytes(path) != Program)
                ++Wrong;
            ++Stored;
            Bytes += Program.size();
            Step = TStep::Request;
            break;
        }
        case TStep::Request:
            (*Cnc)->ClearReceived();
            (*Cnc)->PunchRequest("O" + std::to_string(Number));
            Step = TStep::Answer;
            break;
        case TStep::Answer: {
            const QByteArray received = Cnc->Received();
            if (received.size() < Program.size())
                return;
            if (received != Program)
                ++Wrong;
            ++Answered;
            Bytes += Program.size();
            ++Number;
            Step = TStep::Punch;
            break;
        }
        }
    }
};

// The resident size of a server of one machine once its port is held.
long OneMachineRssKb()
{
    TVcncOptions options;
    options.Baud = Baud;
    options.FlowControl = false;
    std::vector<std::unique_ptr<TServedCnc>> cncs;
    cncs.push_back(std::make_unique<TServedCnc>(options));
    TServerFolder folder(cncs, 1);
    QProcess server;
    folder.Start(server);
    QByteArray out;
    const bool opened = TServerFolder::WaitOpened(server, 1, out);
    QThread::msleep(500);
    const long rss = opened ? StatusKb(server.processId(), "VmRSS:") : -1;
    server.terminate();
    server.waitForFinished(30000);
    return rss;
}

// Serves one machine whose folder holds a program of the given size, and asks for it from a
// block near its end.
int BlockOfALargeProgram(int megabytes)
{
    TVcncOptions options;
    options.FlowControl = false;
    std::vector<std::unique_ptr<TServedCnc>> cncs;
    cncs.push_back(std::make_unique<TServedCnc>(options));
    TServerFolder folder(cncs, 1);

    const QByteArray head = "%\r\nO3000 (LARGE)\r\nG21 G90\r\n";
    QByteArray tail;
    int lines = 0;
    qint64 size = 0;
    {
        QFile program(folder.Folder(0) + "/O3000.NC"_L1);
        if (!program.open(QIODevice::WriteOnly))
            return 1;
        program.write(head);
        size = head.size();
        const qint64 target = qint64(megabytes) * 1024 * 1024;
        QByteArray piece;
        while (size < target) {
            piece.clear();
            for (int i = 0; i < 1000; ++i) {
                ++lines;
                piece += "N" + QByteArray::number(lines) + "G1X" + QByteArray::number(lines % 97) +
                         ".Y" + QByteArray::number(lines % 89) + ".\r\n";
            }
            program.write(piece);
            size += piece.size();
            tail = piece; // the last thousand blocks
        }
        program.write("M30\r\n%\r\n");
        size += 9;
        tail += "M30\r\n%\r\n";
    }
    const int from = lines - 999;
    const QByteArray answer = head + tail;

    QProcess server;
    QByteArray out;
    if (!folder.StartOne(server, out))
        return 1;
    const long peakBefore = StatusKb(server.processId(), "VmHWM:");
    QElapsedTimer clock;
    clock.start();
    cncs.front()->operator->()->PunchRequest("O3000 N" + std::to_string(from));
    while (cncs.front()->Received().size() < answer.size() && clock.elapsed() < 600000) {
        QThread::msleep(50);
        out += server.readAllStandardOutput();
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    const long peakAfter = StatusKb(server.processId(), "VmHWM:");
    const bool exact = cncs.front()->Received() == answer;
    server.terminate();
    server.waitForFinished(60000);

    std::printf("block_program_bytes=%lld\n", (long long)size);
    std::printf("block_answer_bytes=%lld\n", (long long)answer.size());
    std::printf("block_answer_exact=%d\n", exact ? 1 : 0);
    std::printf("block_answer_seconds=%.1f\n", seconds);
    std::printf("block_server_peak_rss_before_kb=%ld\n", peakBefore);
    std::printf("block_server_peak_rss_after_kb=%ld\n", peakAfter);
    std::printf("block_server_peak_rss_growth_kb=%ld\n", peakAfter - peakBefore);
    return exact ? 0 : 1;
}

// Serves one machine that punches a program of the given size, unpaced, over the
// pseudo-terminal or through socat over raw TCP.
int PunchOverTheLimit(int megabytes, bool tcp)
{
    TVcncOptions options;
    options.FlowControl = false;
    std::vector<std::unique_ptr<TServedCnc>> cncs;
    cncs.push_back(std::make_unique<TServedCnc>(options));
    TSerialServer network(TSerialServer::Socat, cncs.front()->Path());
    QString error;
    if (tcp && !network.Start(error)) {
        std::fprintf(stderr, "bench_serve: %s\n", qPrintable(error));
        return 1;
    }
    TServerFolder folder(cncs, 1, tcp ? network.PortName() : QString());
    const QByteArray program = PartProgram(5000, megabytes * 1024 * 1024);

    QProcess server;
    QByteArray out;
    if (!folder.StartOne(server, out))
        return 1;
    const long peakBefore = StatusKb(server.processId(), "VmHWM:");
    QElapsedTimer clock;
    clock.start();
    cncs.front()->operator->()->Punch(program.toStdString());
    while (!out.contains("event=incomplete") && clock.elapsed() < 600000) {
        server.waitForReadyRead(200);
        out += server.readAllStandardOutput();
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    const long peakAfter = StatusKb(server.processId(), "VmHWM:");
    server.terminate();
    server.waitForFinished(60000);
    out += server.readAllStandardOutput();

    const QStringList kept = QDir(folder.Folder(0) + "/Incomplete"_L1).entryList(QDir::Files);
    const QByteArray part = kept.size() == 1
                                ? readBytes(folder.Folder(0) + "/Incomplete/"_L1 + kept.first())
                                : QByteArray();
    const bool exact = part.size() == 64 * 1024 * 1024 && program.startsWith(part);
    const char *line = tcp ? "tcp" : "pty";
    std::printf("punch_%s_bytes=%lld\n", line, (long long)program.size());
    std::printf("punch_%s_kept_bytes=%lld\n", line, (long long)part.size());
    std::printf("punch_%s_kept_exact=%d\n", line, exact ? 1 : 0);
    std::printf("punch_%s_seconds=%.1f\n", line, seconds);
    std::printf("punch_%s_stored_files=%lld\n", line,
                (long long)QDir(folder.Folder(0)).entryList(QDir::Files).size());
    std::printf("punch_%s_server_peak_rss_before_kb=%ld\n", line, peakBefore);
    std::printf("punch_%s_server_peak_rss_after_kb=%ld\n", line, peakAfter);
    std::printf("punch_%s_server_peak_rss_growth_kb=%ld\n", line, peakAfter - peakBefore);
    return exact ? 0 : 1;
}

} // namespace

// The shop's workload for Seconds with Count machines; Page: served with --http, a client asking
// what an open page asks.
static int Workload(int seconds, int count, long oneRss, bool page)
{

    TVcncOptions options;
    options.Baud = Baud;
    options.FlowControl = false;
    std::vector<std::unique_ptr<TServedCnc>> cncs;
    for (int i = 0; i < count; ++i)
        cncs.push_back(std::make_unique<TServedCnc>(options));
    TServerFolder folder(cncs, count);
    QProcess server;
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    folder.Start(server, page ? QStringList{u"--http"_s, QString::number(port)} : QStringList());
    QByteArray out;
    if (!TServerFolder::WaitOpened(server, count, out)) {
        std::fprintf(stderr, "bench_serve: the server did not open every port:\n%s%s\n",
                     out.constData(), server.readAllStandardError().constData());
        return 1;
    }
    const long openedRss = StatusKb(server.processId(), "VmRSS:");
    // Held ports with nothing on their lines cost nothing but the wake-ups of the event loops.
    const double idleBefore = CpuSeconds(server.processId());
    QThread::sleep(3);
    const double idleCpu = (CpuSeconds(server.processId()) - idleBefore) / 3.0;

    std::vector<TOperator> operators(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TOperator &o = operators[std::size_t(i)];
        o.Cnc = cncs[std::size_t(i)].get();
        o.Folder = folder.Folder(i);
        o.Machine = i;
    }
    // The open page: the machines and the events since the last seen, twice a second.
    std::atomic_bool pageOpen{page};
    std::atomic<qint64> pageRequests{0};
    std::thread client([&] {
        httplib::Client http("127.0.0.1", port);
        long long last = 0;
        while (pageOpen) {
            if (auto r = http.Get("/api/machines"))
                pageRequests += r->status == 200;
            if (auto r = http.Get("/api/events?since=" + std::to_string(last))) {
                pageRequests += r->status == 200;
                const auto at = r->body.find("\"lastEvent\":");
                if (at != std::string::npos)
                    last = std::atoll(r->body.c_str() + at + 12);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    const double cpuBefore = CpuSeconds(server.processId());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        for (TOperator &o : operators)
            o.Turn();
        QThread::msleep(20);
        out += server.readAllStandardOutput();
    }
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = CpuSeconds(server.processId()) - cpuBefore;
    const long rss = StatusKb(server.processId(), "VmRSS:");
    const long peak = StatusKb(server.processId(), "VmHWM:");
    pageOpen = false;
    client.join();

    server.terminate();
    server.waitForFinished(60000);
    out += server.readAllStandardOutput();

    int stored = 0, answered = 0, wrong = 0;
    qint64 bytes = 0;
    for (const TOperator &o : operators) {
        stored += o.Stored;
        answered += o.Answered;
        wrong += o.Wrong;
        bytes += o.Bytes;
    }
    std::printf("page_open=%d\n", int(page));
    if (page)
        std::printf("page_requests_answered=%lld\n", (long long)pageRequests.load());
    std::printf("machines=%d\n", count);
    std::printf("seconds=%.1f\n", wall);
    std::printf("programs_stored=%d\n", stored);
    std::printf("programs_answered=%d\n", answered);
    std::printf("programs_wrong=%d\n", wrong);
    std::printf("bytes_moved=%lld\n", (long long)bytes);
    std::printf("server_errors=%lld\n", (long long)out.count("event=error"));
    std::printf("server_exit_status=%d\n",
                server.exitStatus() == QProcess::NormalExit ? server.exitCode() : -1);
    std::printf("server_idle_cpu_cores=%.3f\n", idleCpu);
    std::printf("server_cpu_cores=%.3f\n", cpu / wall);
    std::printf("server_cpu_ms_per_program=%.3f\n",
                stored + answered > 0 ? cpu * 1000.0 / double(stored + answered) : 0.0);
    std::printf("server_cpu_us_per_byte=%.3f\n", bytes > 0 ? cpu * 1e6 / double(bytes) : 0.0);
    std::printf("server_rss_one_machine_kb=%ld\n", oneRss);
    std::printf("server_rss_opened_kb=%ld\n", openedRss);
    std::printf("server_rss_end_kb=%ld\n", rss);
    std::printf("server_peak_rss_kb=%ld\n", peak);
    std::printf("server_rss_per_machine_kb=%.0f\n",
                count > 1 ? double(peak - oneRss) / double(count - 1) : double(peak));
    return wrong == 0 ? 0 : 1;
}

// A history of the default bound filled ten times over: what it holds, and what it adds to the
// resident size.
static int HistoryMemory()
{
    const long before = StatusKb(::getpid(), "VmRSS:");
    TShopState state(u"bench"_s);
    const QString machine = u"MILL 12"_s;
    for (int i = 0; i < 10000; ++i)
        state.EventCame(TServeEvent::Now(
            TServeEvent::TKind::Stored, machine, QString(),
            u"/var/lib/vespira/programs/MILL 12/O%1.NC"_s.arg(i % 10000, 4, 10, QChar(u'0')),
            123456));
    const long after = StatusKb(::getpid(), "VmRSS:");
    std::printf("history_events_told=%lld\n", (long long)state.LastEventId());
    std::printf("history_events_kept=%lld\n", (long long)state.EventsSince(0).size());
    std::printf("history_bytes=%lld\n", (long long)state.HistoryBytes());
    std::printf("history_rss_growth_kb=%ld\n", after - before);
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ::getrlimit(RLIMIT_NOFILE, &StartLimits);
    RaiseOpenFileLimit();
    if (argc > 1 && qstrcmp(argv[1], "punch") == 0)
        return PunchOverTheLimit(argc > 2 ? std::max(65, atoi(argv[2])) : 200,
                                 argc > 3 && qstrcmp(argv[3], "tcp") == 0);
    if (argc > 1 && qstrcmp(argv[1], "block") == 0)
        return BlockOfALargeProgram(argc > 2 ? std::max(1, atoi(argv[2])) : 100);
    const bool pageMode = argc > 1 && qstrcmp(argv[1], "page") == 0;
    const int first = pageMode ? 2 : 1;
    const int seconds = argc > first ? std::max(1, atoi(argv[first])) : 60;
    const int count = argc > first + 1 ? std::max(1, atoi(argv[first + 1])) : 32;
    const long oneRss = OneMachineRssKb();
    if (!pageMode)
        return Workload(seconds, count, oneRss, false);
    const int plain = Workload(seconds, count, oneRss, false);
    const int withPage = Workload(seconds, count, oneRss, true);
    return std::max({plain, withPage, HistoryMemory()});
}
