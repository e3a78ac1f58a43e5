#include "lang/RSLngDefault.h"

#include "app/RSCommon.h"
#include "lang/RSLng.h"
#include "platform/TextFile.h"

QStringList DefaultLanguageLines()
{
    return {};
}

void WriteDefaultLanguageFile()
{
    QString path = FindProgramFile(QStringLiteral("Italiano"), QStringLiteral(".lng"));
    if (path.isEmpty())
        path = ProgramFolder() + QStringLiteral("Italiano.lng");
    TextFile::writeLines(path, DefaultLanguageLines());
}
