#pragma once

#include "app/cli/RSCliArgs.h"
#include "app/start/RSStartup.h"
#include "config/RSCfgmng.h"
#include "log/RSLog.h"
#include "prefs/RSAppliCfg.h"

// The program's commands, in the order of the general help: the table that the parsing and the
// help are given.
TCliCommands CliCommands();

// What a command works with: the settings, the log and the current machine's record, opened
// by the same start-up as the window's from the same files.
class TCliContext
{
public:
    TCliContext(const QString &executablePath, const QStringList &arguments);

    // Loads the machine that the request names (exactly), or the one saved in the settings
    // (letter case ignored, as the window's machine box matches it), with the request's port.
    // False with the problem when there is no such machine. Raises Error when the store cannot
    // be read.
    bool ChooseMachine(const TCliRequest &request, QString &problem);

    // The settings and the log come first: the files are opened into them.
    TAppliCfg AppliCfg;
    TRSLog Log;
    const TDataFiles Files;
    TCfgSerial Current;
    // The number of errors reported so far, kept by the command line's error report.
    const int *Reported = nullptr;
};
