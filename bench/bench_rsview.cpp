// Opening a large part program in the viewer, as the View command does, until its text has been
// painted; the peak memory of it against the file's size; and searches that find nothing.
// Arguments: [megabytes] [runs]. Prints medians.
#include "bench/BenchCommon.h"
#include "viewer/RSView.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Kilobytes of a field of /proc/self/status (VmRSS, VmHWM).
qint64 StatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Milliseconds of processor time (user and system) that this process has used.
double CpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Makes the peak resident size start again from the present one.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A mould maker's program: numbered blocks of three-axis moves with feeds, now and then a comment.
bool WriteProgram(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    qint64 written = 0;
    file.write("%\r\nO1000 (MOULD CAVITY)\r\n");
    for (qint64 n = 1; written < bytes; ++n) {
        chunk += "N" + QByteArray::number(n) + " G01 X" +
                 QByteArray::number(double(n % 5000) / 7, 'f', 3) + " Y-" +
                 QByteArray::number(double(n % 3000) / 3, 'f', 3) + " Z-" +
                 QByteArray::number(double(n % 90) / 10, 'f', 3) + " F1500";
        chunk += (n % 1000) ? "\r\n" : " (PASS)\r\n";
        if (chunk.size() > (1 << 20)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    file.write("M30\r\n%\r\n");
    return file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PrepareWindowBench();
    const qint64 megabytes = IntArgument(argc, argv, 1, 100, 1);
    const int runs = IntArgument(argc, argv, 2, 3, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o1000.nc"));
    if (!dir.isValid() || !WriteProgram(path, megabytes << 20)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 size = QFile(path).size();

    std::vector<double> openTimes;
    std::vector<double> openCpu;
    std::vector<double> searchCase;
    std::vector<double> searchNoCase;
    std::vector<double> searchWord;
    std::vector<double> searchCpu;
    double peakRatio = 0;
    long lines = 0;
    for (int run = 0; run < runs; ++run) {
        TFView view;
        QCoreApplication::processEvents();
        ResetPeak();
        const qint64 baseKb = StatusKb("VmRSS");
        QElapsedTimer clock;
        double openMs = -1;
        double cpuStart = 0;
        QTimer::singleShot(0, &view, [&] {
            // The window is up; the text counts as shown once the editor has painted it.
            view.SynEdit->viewport()->repaint();
            openMs = double(clock.nsecsElapsed()) / 1e6;
            openCpu.push_back(CpuMs() - cpuStart);
            const qint64 peakKb = StatusKb("VmHWM");
            peakRatio = std::max(peakRatio, double(peakKb - baseKb) * 1024 / double(size));
            lines = view.SynEdit->lines();
            const auto timeSearch = [&view, &searchCpu](int options) {
                view.SynEdit->setCursorPosition(0, 0);
                QElapsedTimer search;
                const double cpu = CpuMs();
                search.start();
                const int found = view.SearchReplace(QStringLiteral("Q9999"), QString(), options);
                const double ms = double(search.nsecsElapsed()) / 1e6;
                searchCpu.push_back(CpuMs() - cpu);
                return found == 0 ? ms : -1;
            };
            searchCase.push_back(timeSearch(TFView::MatchCase));
            searchNoCase.push_back(timeSearch(0));
            searchWord.push_back(timeSearch(TFView::MatchCase | TFView::WholeWord));
            view.close();
        });
        cpuStart = CpuMs();
        clock.start();
        view.ShowFile(path);
        openTimes.push_back(openMs);
    }
    std::printf("viewer on a %.1f MB part program of %ld lines (%s platform)\n",
                double(size) / (1 << 20), lines, qPrintable(QGuiApplication::platformName()));
    // On a machine shared with other work the wall time grows; the processor time much less.
    std::printf("runs=%d open_to_shown_median_ms=%.0f (cpu_ms=%.0f) peak_memory_over_file=%.2f\n",
                runs, Median(openTimes), Median(openCpu), peakRatio);
    std::printf("search_not_found_median_ms: match_case=%.0f ignore_case=%.0f whole_word=%.0f "
                "(cpu_ms of all=%.0f)\n",
                Median(searchCase), Median(searchNoCase), Median(searchWord), Median(searchCpu));
    return 0;
}
