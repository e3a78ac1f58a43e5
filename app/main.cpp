#include "app/RSApplication.h"
#include "app/RSCli.h"
#include "app/RSMain.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A command runs without a window, so that it also works on a PC without a screen.
    if (IsCommandLine(arguments)) {
        QCoreApplication app(argc, argv);
        return RunCommandLine(QCoreApplication::applicationFilePath(),
                              QCoreApplication::arguments().mid(1));
    }

    PrintStartUpNote(arguments);
    TApplication app(argc, argv);
    TFMain window(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    window.show();
    return TApplication::exec();
}
