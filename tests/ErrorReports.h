#pragma once

#include "platform/ErrorReport.h"

#include <QString>
#include <QStringList>

// Captures the general error report while it lives, and puts the previous reporter back after.
struct Reports {
    Reports()
    {
        previous = SetErrorReporter([this](const QString &m) { messages.append(m); });
    }
    ~Reports() { SetErrorReporter(previous); }
    Reports(const Reports &) = delete;
    Reports &operator=(const Reports &) = delete;

    QStringList messages;
    ErrorReporter previous;
};
