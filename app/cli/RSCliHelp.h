#pragma once

#include "app/cli/RSCliArgs.h"

#include <QString>

// The command line's help: a text for each command, and the general text, whose lists of
// commands and options come from their tables. The command line installs no translation: its
// own texts stay English, since scripts read them.

namespace CliHelp
{
extern const char16_t Send[];
extern const char16_t Receive[];
extern const char16_t Machines[];
extern const char16_t Show[];
extern const char16_t Export[];
extern const char16_t Import[];
extern const char16_t Ports[];
extern const char16_t Serve[];
} // namespace CliHelp

// The help text of a command; the general text, listing the commands of the table, for a null
// command or one without a text.
QString CommandLineHelp(TCliCommands commands, const TCliCommand *command);
