#pragma once

#include "platform/ErrorReport.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

// Small helpers shared by the benchmarks of the window.

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The command-line argument at Index as a whole number, no smaller than Minimum; Default when
// it is missing.
inline int IntArgument(int argc, char *argv[], int index, int defaultValue, int minimum = INT_MIN)
{
    return argc > index ? std::max(minimum, QString::fromLocal8Bit(argv[index]).toInt())
                        : defaultValue;
}

// A window benchmark runs as the window tests do: the per-user folders of the test mode, and
// every error printed on standard error rather than shown in a box.
inline void PrepareWindowBench()
{
    QStandardPaths::setTestModeEnabled(true);
    SetErrorReporter(
        [](const QString &message) { std::fprintf(stderr, "error: %s\n", qPrintable(message)); });
}
