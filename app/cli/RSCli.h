#pragma once

#include "app/cli/RSCliArgs.h"
#include "app/cli/RSCliConsole.h"

#include <QString>
#include <QStringList>

// The program's command line: sends and receives part programs, lists and shows machine
// configurations, without a window and without a screen. It starts like the window (data
// folder, settings, language, store, log) and transfers through the same engine and the same
// send and receive procedures, so that the bytes on the line are those of the window's
// commands. Follow-up lines go to standard output; errors, the prompt before sending and the
// progress line (on a terminal only) go to standard error. Nothing here writes the settings or
// the store, apart from the default files that a first start creates.
//
// Its units: the tables of commands and options with the parsing (RSCliArgs), the commands
// (RSCliCommands), the help texts (RSCliHelp) and the console (RSCliConsole).

// Writes the line that tells, when the window starts, that the first plain word of the
// arguments is no command (StartUpNote) on standard error when it is a terminal.
void PrintStartUpNote(const QStringList &arguments);

// Runs the command that the arguments (without the program) ask for, on the QCoreApplication
// that the caller has created, and returns the exit status. executablePath names the program
// folder and the base name, as for the window.
int RunCommandLine(const QString &executablePath, const QStringList &arguments);
