/*
 * Runs the program from the command line: parses the arguments against the command table, answers
 * help and the version without touching the program's files, and otherwise names the application,
 * sends every error report to standard error with the program name in front and counts it, then
 * runs the chosen command in a context, choosing its machine first when the command needs one.
 */
#include "app/cli/RSCli.h"

#include "app/cli/RSCliCommands.h"
#include "app/cli/RSCliConsole.h"
#include "app/cli/RSCliHelp.h"
#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <unistd.h>

using namespace Qt::StringLiterals;

void PrintStartUpNote(const QStringList &arguments)
{
    // The note is written only when standard error is a terminal, so redirected output stays free
    // of it.
    if (::isatty(STDERR_FILENO) != 1)
        return;
    if (const QString note = StartUpNote(CliCommands(), arguments); !note.isEmpty())
        PrintLine(stderr, note);
}

int RunCommandLine(const QString &executablePath, const QStringList &arguments)
{
    TCliRequest request;
    QString problem;
    if (!ParseCommandLine(CliCommands(), arguments, request, problem))
        return CommandLineUsageError(problem);
    // Help and the version open no file of the program.
    if (request.IsHelp()) {
        WriteText(stdout,
                  CommandLineHelp(CliCommands(), FindCliCommand(CliCommands(), request.Topic)));
        return ExitDone;
    }
    if (request.Version) {
        PrintLine(stdout, u"vespira 1.0"_s);
        return ExitDone;
    }

    QCoreApplication::setApplicationName(u"vespira"_s);
    QCoreApplication::setApplicationVersion(u"1.0"_s);
    // Counted by the reporter below; the context holds a pointer to it, so commands can see
    // whether errors were reported.
    int reported = 0;
    const ErrorReporter previous = SetErrorReporter([&reported](const QString &message) {
        ++reported;
        PrintLine(stderr, ProgramName() + ": "_L1 + message);
    });
    // Puts back the previous reporter on every exit, also when the command throws.
    const auto restore = qScopeGuard([&previous] { SetErrorReporter(previous); });

    // Stays at failure if the body throws before a status is assigned.
    int status = ExitFailed;
    Guarded([&] {
        TCliContext context(executablePath, arguments);
        context.Reported = &reported;
        if (request.Command->OnMachine && !context.ChooseMachine(request, problem)) {
            status = CommandLineUsageError(problem);
            return;
        }
        status = request.Command->Run(context, request);
    });
    return status;
}
