#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// The git command, as a shop would look at a history with it: run in a folder, with no
// configuration of the computer's or the user's, its output or "<failed: ...>".
inline QByteArray Git(const QString &folder, const QStringList &arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Programmer"));
    environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("p@example.com"));
    environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Programmer"));
    environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("p@example.com"));
    git.setProcessEnvironment(environment);
    git.start(QStringLiteral("git"), arguments);
    if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit ||
        git.exitCode() != 0)
        return "<failed: " + git.readAllStandardError() + '>';
    return git.readAllStandardOutput();
}
