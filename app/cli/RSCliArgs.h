#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

// The command line's arguments: one table of the options and one of the commands, from which
// the parsing, the usage errors and the general help all come. An option is one row of
// CliOptions() and a field of TCliRequest; a command one row of the table that the caller
// passes in (the program's is CliCommands(), app/cli/RSCliCommands.h), so that this unit
// knows the commands' shape and not the commands.

class TCliContext;
struct TCliRequest;

// The options that commands take; a command's row names those it takes.
enum TCliOption : unsigned {
    OptMachine = 0x01, // -m, --machine NAME
    OptPort = 0x02,    // --port NAME
    OptYes = 0x04,     // --yes
    OptForce = 0x08,   // --force
    OptIdle = 0x10,    // --idle SECONDS
    OptName = 0x20,    // --name NAME
    // Not an option of its own: -m may be given several times.
    OptMachines = 0x40,
};
using TCliOptions = unsigned;

// One option: its names, its value and what it sets in the request. An option with a value
// takes it from the next argument, or after "=" in its long form.
struct TCliOptionRow {
    TCliOption Id;
    QLatin1StringView Short; // empty when it has none
    QLatin1StringView Long;
    // What the value is, for the usage error of a missing one; null for an option without.
    const char *Value;
    // Takes the value into the request; false with the problem when it is not valid.
    bool (*Take)(TCliRequest &request, const QString &value, QString &problem);
    // Its line in the general help: the synopsis, then the text (lines after the first are
    // indented under it).
    QLatin1StringView Synopsis;
    QLatin1StringView Summary;

    // The name that the usage errors give it.
    QLatin1StringView Shown() const { return Short.isEmpty() ? Long : Short; }
};
std::span<const TCliOptionRow> CliOptions();

// The files (or other plain words) that a command takes after its name.
enum class TCliFiles { None, One, OneOrMore };

// One command: a row of the command table.
struct TCliCommand {
    QLatin1StringView Name;
    // Its line in the general help.
    QLatin1StringView Synopsis;
    QLatin1StringView Summary;
    TCliOptions Options;
    TCliFiles Files;
    // What a missing file is, for the usage error ("send needs at least one file").
    QLatin1StringView FilesWanted;
    // The machine (-m, or the one saved in the settings) is chosen and loaded before it runs.
    bool OnMachine;
    // Runs the command and returns the exit status; null for help, which runs before
    // anything is opened.
    int (*Run)(TCliContext &context, const TCliRequest &request);
    // Its text for vespira COMMAND --help (app/RSCliHelp.h); null: the general text.
    const char16_t *Help;
};
using TCliCommands = std::span<const TCliCommand>;
// The row of the command word; null when it is none.
const TCliCommand *FindCliCommand(TCliCommands commands, QStringView word);

// One run of the command line as the arguments ask for it.
struct TCliRequest {
    const TCliCommand *Command = nullptr; // null with --version alone
    QString Topic; // the command whose help is asked for, empty for the general help
    bool Version = false;
    bool Local = false;      // the switch L
    QList<TCliOption> Given; // the options given, in the order of the arguments
    QString Machine;         // -m/--machine; without it the machine saved in the settings
    QStringList Machines;    // every -m, in order (serve takes several)
    QString Port;            // --port; empty: the configuration's port
    bool Yes = false;
    bool Force = false;
    double IdleSeconds = 0; // --idle (receive); 0: no idle time
    QString NewName;        // --name (import); without it the name the file carries
    QStringList Files;

    bool Has(TCliOption option) const { return Given.contains(option); }
    bool IsHelp() const { return Command && !Command->Run; }
};

// True when the arguments (without the program) ask for the command line: they hold a command
// word or an option other than the switch L and Qt's own (an unknown option is the command
// line's usage error). Otherwise the window starts: with no arguments, the switch L, options
// of Qt's own (-platform ...) and words that are no command.
bool IsCommandLine(TCliCommands commands, const QStringList &arguments);

// The line that tells, when the window starts, that the first plain word of the arguments is
// no command; empty when the arguments hold none or ask for the command line.
QString StartUpNote(TCliCommands commands, const QStringList &arguments);

// Takes the arguments apart. False with a one-line Problem when an option is unknown or lacks
// its value, the command is unknown or missing, or the command gets files or options it does
// not take (the first of them in the order of the arguments, then the files). A help or
// version request is never a problem.
bool ParseCommandLine(TCliCommands commands, const QStringList &arguments, TCliRequest &request,
                      QString &problem);

// The program's arguments (argv without the program) as text, in the file-name encoding of the
// system. Problem names the first argument whose bytes that text cannot give back (a file name
// that is not valid UTF-8), its bytes shown escaped: a command would reach another file under
// such a name, so it is refused. Empty when every argument is whole.
QStringList DecodeArguments(int argc, const char *const *argv, QString &problem);
