// Memory and time of the transfer log with one data line per byte: what the pending lines hold
// in memory against the size of the text that Save writes, and what the same lines would cost
// held as one QString each. Usage: bench_rslog [lines] (default 1000000).

#include "log/RSLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

// Heap bytes in use, large blocks served by mmap included; 0 where the C library cannot tell.
qint64 heapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

void report(const char *what, qint64 heap, qint64 text, qint64 lines)
{
    std::printf("%-34s %12lld bytes  %7.2f bytes/line  overhead %+7.2f bytes/line (%.3fx text)\n",
                what, static_cast<long long>(heap), double(heap) / double(lines),
                double(heap - text) / double(lines), double(heap) / double(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    if (!dir.isValid() || lines <= 0)
        return 1;

    const QString file = dir.filePath(QStringLiteral("bench.log"));
    qint64 text = 0;
    {
        TRSLog log;
        log.Filename = file;
        log.LogItems = TRSLog::itlStatus | TRSLog::itlTiming | TRSLog::itlCode | TRSLog::itlData;
        if (!log.Reset())
            return 1;
        const qint64 heapBefore = heapInUse();

        QElapsedTimer clock;
        clock.start();
        for (qint64 i = 0; i < lines; ++i)
            log.Write(quint32(i * 3), quint8(i % 256), QString(), TRSLog::wkRxData);
        const qint64 writeNs = clock.nsecsElapsed();
        const qint64 held = heapInUse() - heapBefore;

        clock.restart();
        if (!log.Save())
            return 1;
        const qint64 saveMs = clock.elapsed();
        const qint64 heapAfterSave = heapInUse() - heapBefore;

        text = QFileInfo(file).size() - qint64(sizeof("Vespira 1.0 log file\r\n") - 1);
        std::printf("%lld data lines with timing, %lld bytes of log text (%.2f bytes/line)\n",
                    static_cast<long long>(lines), static_cast<long long>(text),
                    double(text) / double(lines));
        report("pending lines (one byte buffer)", held, text, lines);
        std::printf("Write: %.1f ns/line; Save: %lld ms; heap left after Save: %lld bytes\n",
                    double(writeNs) / double(lines), static_cast<long long>(saveMs),
                    static_cast<long long>(heapAfterSave));
    }

    // For comparison: the same lines held as a list of strings, one per line.
    {
        const qint64 heapBefore = heapInUse();
        QStringList list;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        in.readLine(); // header
        while (!in.atEnd()) {
            QByteArray line = in.readLine();
            line.chop(2);
            list.append(QString::fromLatin1(line));
        }
        const qint64 held = heapInUse() - heapBefore;
        report("reference: one QString per line", held, text, lines);
    }
    return 0;
}
