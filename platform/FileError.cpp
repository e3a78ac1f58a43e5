#include "platform/FileError.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cstring>

QString SystemErrorText(int errnum)
{
    return QString::fromLocal8Bit(std::strerror(errnum));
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
