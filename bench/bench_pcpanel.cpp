// Reading a folder of 20,000 files into the file list, details style, sorted by name, until the
// list has been laid out and painted; compared in the same run with `ls -l` of the same folder.
// Then, with every entry selected, a file is added to the folder a few times: the time until
// the list shows it, the gathering delay of the folder's changes included.
// Arguments: [runs] [files] [sort column] [display style code]. Prints the medians.
#include "app/window/RSPCPanel.h"
#include "bench/BenchCommon.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// A shop's folder: numbered part programs with a few kinds of extension, some without one, and
// sizes spread from empty to a few kilobytes.
bool FillFolder(const QString &folder, int files)
{
    static const char *const extensions[] = {".nc", ".iso", ".txt", "",
                                             ".NC", ".png", ".h",   ".cnc"};
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("O%1%2")
                                 .arg(i, 5, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(extensions[i % 8]));
        QFile file(folder + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray((i * 37) % 4096, 'G'));
    }
    return true;
}

double TimeLs(const QString &folder)
{
    QProcess ls;
    QElapsedTimer clock;
    clock.start();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
    ls.waitForFinished(-1);
    const QByteArray output = ls.readAllStandardOutput();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return output.isEmpty() ? -1 : ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PrepareWindowBench();
    const int runs = IntArgument(argc, argv, 1, 11, 1);
    const int files = IntArgument(argc, argv, 2, 20000, 1);
    const int sortColumn = IntArgument(argc, argv, 3, 0);
    const int style = IntArgument(argc, argv, 4, 2);

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    if (!dir.isValid() || !FillFolder(folder, files)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(folder));
        return 1;
    }

    TPCPanel panel;
    panel.resize(500, 700);
    panel.show();
    panel.SetFileListDisplay(style);
    panel.SetSortColumn(sortColumn);
    panel.GoToFolder(folder); // warms the icon cache and the disk cache, like ls's first run
    QCoreApplication::processEvents();
    TimeLs(folder);

    std::vector<double> panelTimes;
    std::vector<double> lsTimes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        panel.ActReadDir->trigger();
        QCoreApplication::processEvents();
        panelTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        lsTimes.push_back(TimeLs(folder));
    }
    const int rows = panel.LvFileList->model()->rowCount();

    panel.LvFileList->selectAll();
    std::vector<double> followTimes;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        QElapsedTimer clock;
        clock.start();
        QFile added(folder + QStringLiteral("new%1.nc").arg(i));
        if (!added.open(QIODevice::WriteOnly))
            return 1;
        added.close();
        while (panel.LvFileList->model()->rowCount() != rows + i + 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        followTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const bool selectionKept = panel.LvFileList->selectionModel()->selectedIndexes().size() >= rows;

    const double panelMs = Median(panelTimes);
    const double lsMs = Median(lsTimes);
    std::printf("folder of %d files read into the list, display style %d, sort column %d (%s "
                "platform)\n",
                files, style, sortColumn, qPrintable(QGuiApplication::platformName()));
    std::printf("runs=%d rows=%d panel_median_ms=%.2f ls_l_median_ms=%.2f ratio=%.2f\n", runs, rows,
                panelMs, lsMs, panelMs / lsMs);
    std::printf("file added, all selected: listed after median_ms=%.2f, selection kept=%s\n",
                Median(followTimes), selectionKept ? "yes" : "no");
    return rows == files && selectionKept ? 0 : 1;
}
