#pragma once

// What the fuzz targets share: a program and data folder of their own, and the input written
// as the file that a reader takes.

#include "platform/Folders.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The folder, made once per run; it serves as program and data folder ("vespira" files).
inline QString FuzzFolder()
{
    static QTemporaryDir dir;
    static const bool settled = [] {
        SetFolders(dir.path() + QLatin1Char('/'), QStringLiteral("vespira"),
                   dir.path() + QLatin1Char('/'));
        return true;
    }();
    (void)settled;
    return ProgramFolder();
}

// Writes the input as the file name of the folder and returns its path.
inline QString WriteInput(const QString &name, const std::uint8_t *data, std::size_t size)
{
    const QString path = FuzzFolder() + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}
