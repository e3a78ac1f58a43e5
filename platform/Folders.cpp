#include "platform/Folders.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace
{

struct Folders {
    QString program;
    QString baseName;
    QString data;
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

void SetFolders(const QString &programFolder, const QString &baseName, const QString &dataFolder)
{
    folders() = {programFolder, baseName, dataFolder};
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
    const QString program = WithBackslash(exe.absolutePath());
    const QString baseName = exe.completeBaseName();
    QString data = program;
    const QString appData = AppDataFolder();
    if (!appData.isEmpty() && !HasLocalSwitch(arguments)) {
        const QString candidate = appData + QStringLiteral("Kelmar/") + baseName + QLatin1Char('/');
        if (QFileInfo(candidate).isDir())
            data = candidate;
    }
    SetFolders(program, baseName, data);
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
