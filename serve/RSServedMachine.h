#pragma once

#include "log/RSLog.h"
#include "serve/RSServer.h"

#include <QString>

// Where the served machines keep their own transfer logs, and what these logs hold: the
// program's log settings, as the window's and the command line's log follow them.
struct TServeLogSettings {
    QString Folder;   // the data folder, with its trailing slash
    QString BaseName; // the program's base name ("vespira")
    bool Enabled = true;
    TRSLog::TLogItems Items;
};

// A machine of the store as the server serves it: its record as the store holds it now (its
// folder as the store names it, also when it is missing), its extra settings from the file
// beside the store (marked served), a log file of its own and a folder in the data folder for
// the programs its own folder cannot take. Raises
// Error when the store holds no machine of that name, or a file cannot be read.
TServedMachine LoadServedMachine(const QString &storeFile, const QString &name,
                                 const TServeLogSettings &log);
