#include "app/cli/RSCli.h"
#include "app/cli/RSCliCommands.h"
#include "app/window/RSApplication.h"
#include "app/window/RSMain.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QString problem;
    const QStringList arguments = DecodeArguments(argc, argv, problem);
    // A command runs without a window, so that it also works on a PC without a screen.
    if (IsCommandLine(CliCommands(), arguments)) {
        if (!problem.isEmpty())
            return CommandLineUsageError(problem);
        QCoreApplication app(argc, argv);
        return RunCommandLine(QCoreApplication::applicationFilePath(), arguments);
    }

    PrintStartUpNote(arguments);
    TApplication app(argc, argv);
    TFMain window(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    window.show();
    return TApplication::exec();
}
