// The thumbnail preview of a 24-megapixel JPEG photo: the time from a mouse move over its part
// program in the file list of the main window to the shown preview, cold (the picture not yet
// decoded: its file is touched before each move) and from the cache of decoded pictures,
// against a full decode of the same picture scaled to the same box. The file itself stays in
// the system's disk cache throughout, as it does once the folder has been browsed.
// Wall-clock and processor time (of the program's one thread) are both given: on a loaded
// machine the first includes the waits for a processor.
// Arguments: [runs] [width] [height] [grain]. Prints the medians.
#include "app/window/RSMain.h"
#include "app/window/RSPCPanel.h"
#include "app/window/RSPicture.h"
#include "app/window/RSThumb.h"
#include "bench/BenchCommon.h"
#include "prefs/RSAppliCfg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

// Milliseconds of processor time used by this thread.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> Wall;
    std::vector<double> Cpu;
    void Add(double wall, double cpu)
    {
        Wall.push_back(wall);
        Cpu.push_back(cpu);
    }
};

// A photo's worth of detail: colour ramps, a few shapes and grain (of +/- Grain levels), so
// that the JPEG holds as much data as a phone's picture of a set-up.
QImage Photo(int width, int height, int grainLevels)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(quint32(2 * grainLevels + 1))) - grainLevels;
            const int shape = ((x / 400 + y / 300) % 3) * 40;
            line[x] = qRgb(std::clamp(80 + 120 * x / width + grain + shape, 0, 255),
                           std::clamp(60 + 140 * y / height + grain, 0, 255),
                           std::clamp(150 - shape + grain, 0, 255));
        }
    }
    return image;
}

TFileListView *List(TFMain &window)
{
    return window.findChild<TPCPanel *>(QStringLiteral("PnlPC"))->LvFileList;
}

// Moves the mouse over the entry Name and returns the milliseconds until the preview shows
// (or hides, when Shown is false), -1 when it does not; Cpu receives the processor time.
double Hover(TFMain &window, const QString &name, bool shown, double *cpu = nullptr)
{
    TFileListView *list = List(window);
    const QModelIndexList hits = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                      name, 1, Qt::MatchExactly);
    if (hits.isEmpty())
        return -1;
    const QPoint point = list->visualRect(hits.first()).center();
    const double cpuStart = CpuMs();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseMove(list->viewport(), point);
    while (window.findChild<TFThumb *>(QStringLiteral("FThumb"))->isVisible() != shown) {
        if (clock.elapsed() > 10000)
            return -1;
        QCoreApplication::processEvents();
    }
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = CpuMs() - cpuStart;
    return wall;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PrepareWindowBench();
    const int runs = IntArgument(argc, argv, 1, 11, 1);
    const int width = IntArgument(argc, argv, 2, 6000, 1);
    const int height = IntArgument(argc, argv, 3, 4000, 1);
    const int grain = IntArgument(argc, argv, 4, 12, 0);

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/prog/");
    QDir().mkpath(folder);
    const QString picture = folder + QStringLiteral("PROG.jpg");
    if (!Photo(width, height, grain).save(picture, "jpg", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
        return 1;
    }
    for (const char *name : {"PROG.NC", "O1.NC"}) {
        QFile file(folder + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("%\r\nG0 X0\r\n%\r\n") < 0)
            return 1;
    }

    // The program folder is the working folder of the default machine.
    TFMain window(folder + QStringLiteral("vespira"), {});
    window.AppliCfg().Thumbnails = true;
    window.show();
    window.findChild<TPCPanel *>(QStringLiteral("PnlPC"))->ActReadDir->trigger();
    QCoreApplication::processEvents();

    Times cold;
    Times cached;
    double cpu = 0;
    for (int i = 0; i < runs; ++i) {
        // Saved again: the cache no longer holds it.
        QFile file(picture);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-i - 1),
                              QFileDevice::FileModificationTime))
            return 1;
        file.close();
        if (Hover(window, QStringLiteral("O1.NC"), false) < 0)
            return 1;
        const double coldWall = Hover(window, QStringLiteral("PROG.NC"), true, &cpu);
        cold.Add(coldWall, cpu);
        if (Hover(window, QStringLiteral("O1.NC"), false) < 0)
            return 1;
        const double cachedWall = Hover(window, QStringLiteral("PROG.NC"), true, &cpu);
        cached.Add(cachedWall, cpu);
    }

    QFile file(picture);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray data = file.readAll();
    const QSize shown =
        window.findChild<TFThumb *>(QStringLiteral("FThumb"))->ImgThumb->pixmap().size();
    Times full;
    for (int i = 0; i < std::max(3, runs / 3); ++i) {
        const double cpuStart = CpuMs();
        QElapsedTimer clock;
        clock.start();
        const QImage image = DecodeJpeg(data, {});
        const QImage scaled = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        full.Add(scaled.isNull() ? -1 : double(clock.nsecsElapsed()) / 1e6, CpuMs() - cpuStart);
    }

    std::printf("thumbnail of a %d x %d JPEG (%.1f MB, grain %d), box %d x %d, shown at %d x %d "
                "(%s platform)\n",
                width, height, double(data.size()) / 1e6, grain, window.AppliCfg().ThumbWidth,
                window.AppliCfg().ThumbHeight, shown.width(), shown.height(),
                qPrintable(QGuiApplication::platformName()));
    std::printf("runs=%d decodes=%d\n", runs,
                window.findChild<TFThumb *>(QStringLiteral("FThumb"))->Pictures().Decodes());
    const std::pair<const char *, const Times *> rows[] = {
        {"cold", &cold}, {"cached", &cached}, {"full_decode", &full}};
    for (const auto &[name, times] : rows)
        std::printf("%s_median_ms wall=%.2f cpu=%.2f\n", name, Median(times->Wall),
                    Median(times->Cpu));
    return *std::min_element(cold.Wall.begin(), cold.Wall.end()) < 0 ? 1 : 0;
}
