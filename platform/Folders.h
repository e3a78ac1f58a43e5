#pragma once

#include <QString>
#include <QStringList>

// The folders the program keeps its files in, settled once at start-up, and the path helpers
// that build on them. Every folder path ends with "/".

// The folder of the program's own files: the language and help files, the store's backup. It is
// the folder of the program's executable, except for an installed copy (below), whose
// executable's folder is no place for files: there it is the per-user data folder.
QString ProgramFolder();
// The folder of the settings, store and log files.
QString DataFolder();
// The executable's file name without its extension: it names the data files.
QString BaseName();

// The folder of the files an installed copy ships read-only, beside the program folder's own:
// the language files it comes with. It is the data folder of the installation prefix
// (<prefix>/share/vespira/ for an executable in <prefix>/bin/) when that folder exists;
// otherwise the executable's folder when this user cannot write it (a copy in a folder of its
// own, installed by someone else, counts as installed too); empty for a program that runs from
// its build or from a folder of its own that its user may write.
QString SharedFolder();

// Sets the values directly (tests, and SettleFolders).
void SetFolders(const QString &programFolder, const QString &baseName, const QString &dataFolder,
                const QString &sharedFolder = QString());

// The per-user application-data folder (the XDG data home), with a trailing "/"; empty when
// the platform gives none.
QString AppDataFolder();

// True when one of the arguments is the switch L: "-L", "/L", "-l" or "/l".
bool HasLocalSwitch(const QStringList &arguments);

// Settles the program folder and base name from the executable's path, and the data folder
// from the switch L and the per-user folder AppDataFolder() + "Kelmar/" + base name + "/",
// which is used only when it exists and is never created. arguments excludes the program.
// An installed copy (one that has a SharedFolder()) keeps no file beside its executable: its
// program and data folders are both the per-user folder, created when missing (no installer
// can make it for every user), with or without the switch L.
void SettleFolders(const QString &executablePath, const QStringList &arguments);

// Adds a trailing "/" when the path has none.
QString WithBackslash(const QString &path);

// The folder above a folder path that ends with "/": "/a/b/" gives "/a/", "/a/" gives "/".
// The root stays the root.
QString ParentFolder(const QString &path);
