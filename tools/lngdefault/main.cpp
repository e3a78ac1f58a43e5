// vespira-default-language FOLDER: writes the default language file, Italiano.lng, into FOLDER,
// as the program writes it when it is missing, so that an installation ships it ready.
#include "lang/RSLngDefault.h"
#include "platform/Error.h"
#include "platform/Folders.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("Usage: vespira-default-language FOLDER\n", stderr);
        return 2;
    }
    SetFolders(WithBackslash(args[1]), QStringLiteral("vespira"), WithBackslash(args[1]));
    try {
        WriteDefaultLanguageFile();
    } catch (const Error &e) {
        std::fprintf(stderr, "vespira-default-language: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
