#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The way from the executable's folder to the shared folder of an installation; the build
// system gives it from its install folders, and the usual layout of a prefix stands otherwise.
#ifndef VESPIRA_SHARED_FROM_BIN
#define VESPIRA_SHARED_FROM_BIN "../share/vespira"
#endif

namespace
{

struct Folders {
    QString program;
    QString baseName;
    QString data;
    QString shared;
};

Folders &folders()
{
    static Folders f;
    return f;
}

} // namespace

QString ProgramFolder()
{
    return folders().program;
}
QString DataFolder()
{
    return folders().data;
}
QString BaseName()
{
    return folders().baseName;
}
QString SharedFolder()
{
    return folders().shared;
}

void SetFolders(const QString &programFolder, const QString &baseName, const QString &dataFolder,
                const QString &sharedFolder)
{
    folders() = {programFolder, baseName, dataFolder, sharedFolder};
}

QString AppDataFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return path.isEmpty() ? QString() : WithBackslash(path);
}

bool HasLocalSwitch(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        if (arg.size() == 2 && (arg[0] == QLatin1Char('-') || arg[0] == QLatin1Char('/')) &&
            arg[1].toUpper() == QLatin1Char('L'))
            return true;
    }
    return false;
}

void SettleFolders(const QString &executablePath, const QStringList &arguments)
{
    const QFileInfo exe(executablePath);
    const QString executableFolder = WithBackslash(exe.absolutePath());
    const QString baseName = exe.completeBaseName();
    // Relative, so that a copy installed under any prefix finds its own.
    QString shared =
        WithBackslash(QDir::cleanPath(executableFolder + QStringLiteral(VESPIRA_SHARED_FROM_BIN)));
    if (!QFileInfo(shared).isDir()) {
        // A folder of its own that this user cannot write serves the same way.
        const QFileInfo folder(executableFolder);
        shared = folder.isDir() && !folder.isWritable() ? executableFolder : QString();
    }
    QString program = executableFolder;
    QString data = program;
    const QString appData = AppDataFolder();
    if (!appData.isEmpty()) {
        const QString perUser = appData + QStringLiteral("Kelmar/") + baseName + QLatin1Char('/');
        if (!shared.isEmpty() && QDir().mkpath(perUser))
            program = data = perUser;
        else if (!HasLocalSwitch(arguments) && QFileInfo(perUser).isDir())
            data = perUser;
    }
    SetFolders(program, baseName, data, shared);
}

QString WithBackslash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ParentFolder(const QString &path)
{
    QString parent = path;
    if (parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    while (!parent.isEmpty() && !parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    // Above the root there is nothing: the root stays.
    if (parent.isEmpty() && path.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    return parent;
}
