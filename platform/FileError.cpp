#include "platform/FileError.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cstring>

QString SystemErrorText(int errnum)
{
    // strerror may write the text into one buffer of the whole process; transfers that run
    // in threads of their own fail at the same time.
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(errnum, buffer, sizeof buffer));
}

QString FileErrorText(const QFileDevice &file, int errnum)
{
    const QString own = file.errorString();
    const bool vague = file.error() == QFileDevice::NoError || own.isEmpty() ||
                       own == QLatin1String("Unknown error") ||
                       own == QCoreApplication::translate("QIODevice", "Unknown error");
    if (vague && errnum != 0)
        return SystemErrorText(errnum);
    return own;
}
