// Start-up to the first shown main window, in an empty program folder each time: settings,
// language file, store and window are all created from nothing. Prints the median of the runs.
#include "app/window/RSMain.h"
#include "bench/BenchCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PrepareWindowBench();
    const int runs = IntArgument(argc, argv, 1, 21, 1);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        QElapsedTimer clock;
        clock.start();
        TFMain window(dir.filePath(QStringLiteral("vespira")), {});
        window.show();
        QCoreApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to first shown window, empty program folder (%s platform)\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("runs=%d median_ms=%.2f min_ms=%.2f max_ms=%.2f\n", runs, times[times.size() / 2],
                times.front(), times.back());
    return 0;
}
