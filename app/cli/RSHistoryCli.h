#pragma once

#include <QString>
#include <QStringList>

// vespira history, diff and restore: the versions of a file in the git repository that holds
// its folder, as the window's History dialog shows them. Each takes the command's words (the
// file, then versions) and returns the exit status; a repository or version that cannot be
// read raises Error, which the command line reports.

// history FILE: one line per version, newest first: short id, date and time, author, size,
// message.
int RunHistoryList(const QStringList &Words);
// diff FILE [VERSION [VERSION]]: the unified difference, as git diff prints it, from the last
// version (or the first VERSION) to the file (or the second VERSION); nothing when they are the
// same. IgnoreBlanks passes over changes of blanks within lines.
int RunHistoryDiff(const QStringList &Words, bool IgnoreBlanks);
// restore FILE VERSION: the file as it was in the version, committed as a new version by Author
// (an edit made since is kept first).
int RunHistoryRestore(const QStringList &Words, const QString &Author);
