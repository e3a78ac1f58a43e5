#pragma once

#include "platform/ErrorReport.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

// What the window benchmarks share: the test mode of the data folders, errors printed on
// standard error, positive whole-number arguments and the median of the runs.

inline void StartBenchmark()
{
    QStandardPaths::setTestModeEnabled(true);
    SetErrorReporter(
        [](const QString &message) { std::fprintf(stderr, "error: %s\n", qPrintable(message)); });
}

// Argument index as a whole number of at least 1, or fallback when it is not given.
inline int CountArgument(int argc, char *argv[], int index, int fallback)
{
    return argc > index ? std::max(1, QString::fromLocal8Bit(argv[index]).toInt()) : fallback;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
