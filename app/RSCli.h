#pragma once

#include <QString>
#include <QStringList>

// The program's command line: sends and receives part programs, lists and shows machine
// configurations, without a window and without a screen. It starts like the window (data
// folder, settings, language, store, log) and transfers through the same engine and the same
// send and receive procedures, so that the bytes on the line are those of the window's
// commands. Follow-up lines go to standard output; errors, the prompt before sending and the
// progress line (on a terminal only) go to standard error. Nothing here writes the settings or
// the store, apart from the default files that a first start creates.

// Exit statuses of the command line.
constexpr int ExitDone = 0;   // every file sent, or the receive ended as asked
constexpr int ExitFailed = 1; // stopped or failed
constexpr int ExitUsage = 2;  // the arguments name something wrong; nothing was done

// One run of the command line as the arguments ask for it.
struct TCliRequest {
    enum TCommand { None, Send, Receive, Machines, Show, Help, Export, Import, Ports, Serve };
    TCommand Command = None;
    QString Topic; // the command whose help is asked for, empty for the general help
    bool Version = false;
    bool Local = false; // the switch L
    QString Machine;    // -m/--machine; empty: the machine saved in the settings
    bool HasMachine = false;
    QStringList MachineNames; // every -m, in order (serve takes several)
    QString Port;             // --port; empty: the configuration's port
    bool Yes = false;
    bool Force = false;
    bool HasIdle = false;   // --idle (receive); without it the machine's own idle time
    double IdleSeconds = 0; // 0: no idle time
    QString NewName;        // --name (import); empty: the name the file carries
    bool HasNewName = false;
    QStringList Files;
};

// True when the arguments (without the program) ask for the command line: they hold a command
// word or an option other than the switch L and Qt's own (an unknown option is the command
// line's usage error). Otherwise the window starts: with no arguments, the switch L, options
// of Qt's own (-platform ...) and words that are no command.
bool IsCommandLine(const QStringList &arguments);

// The line that tells, when the window starts, that the first plain word of the arguments is
// no command; empty when the arguments hold none or ask for the command line.
QString StartUpNote(const QStringList &arguments);
// Writes that line on standard error when it is a terminal.
void PrintStartUpNote(const QStringList &arguments);

// Takes the arguments apart. False with a one-line Problem when an option is unknown or lacks
// its value, the command is unknown or missing, or the command gets files or options it does
// not take. A help or version request is never a problem.
bool ParseCommandLine(const QStringList &arguments, TCliRequest &request, QString &problem);

// The help text of a command (Help with an empty topic, or None: the general text).
QString CommandLineHelp(TCliRequest::TCommand command);

// The program's arguments (argv without the program) as text, in the file-name encoding of the
// system. Problem names the first argument whose bytes that text cannot give back (a file name
// that is not valid UTF-8), its bytes shown escaped: a command would reach another file under
// such a name, so it is refused. Empty when every argument is whole.
QStringList DecodeArguments(int argc, const char *const *argv, QString &problem);

// Writes the usage error (one line on standard error) and returns ExitUsage.
int CommandLineUsageError(const QString &problem);

// Runs the command that the arguments (without the program) ask for, on the QCoreApplication
// that the caller has created, and returns the exit status. executablePath names the program
// folder and the base name, as for the window.
int RunCommandLine(const QString &executablePath, const QStringList &arguments);
