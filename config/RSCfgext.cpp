#include "config/RSCfgext.h"

#include "platform/IniFile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace
{

const QString IdleTimeKey = u"IdleTime"_s;

// The section of a machine. An INI section name ends at its first "]" and loses its outer
// blanks, which a machine name may hold: those are written as "%" and their code.
QString SectionName(const QString &machine)
{
    QString section;
    section.reserve(machine.size());
    for (qsizetype i = 0; i < machine.size(); ++i) {
        const QChar c = machine.at(i);
        const bool outerBlank = (c == u' ' || c == u'\t') && (i == 0 || i == machine.size() - 1);
        if (c == u'%' || c == u']' || outerBlank)
            section += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            section += c;
    }
    return section;
}

} // namespace

QString MachineExtraFile(const QString &StoreFile)
{
    if (StoreFile.isEmpty())
        return QString();
    const QFileInfo store(StoreFile);
    QString name = StoreFile;
    if (store.suffix().compare("crs"_L1, Qt::CaseInsensitive) == 0)
        name.chop(3);
    else
        name += u'.';
    return name + "ers"_L1;
}

TMachineExtra ReadMachineExtra(const QString &FileName, const QString &Machine)
{
    TMachineExtra extra;
    if (FileName.isEmpty())
        return extra;
    const IniFile ini(FileName);
    const QString section = SectionName(Machine);
    extra.IdleTime = std::max(0, ini.readInteger(section, IdleTimeKey, 0));
    return extra;
}

void WriteMachineExtra(const QString &FileName, const QString &Machine, const TMachineExtra &Extra)
{
    if (FileName.isEmpty() || ReadMachineExtra(FileName, Machine) == Extra)
        return;
    IniFile ini(FileName);
    ini.writeInteger(SectionName(Machine), IdleTimeKey, Extra.IdleTime);
    ini.updateFile();
}

void DeleteMachineExtra(const QString &FileName, const QString &Machine)
{
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return;
    IniFile ini(FileName);
    const QString section = SectionName(Machine);
    if (!ini.sectionExists(section))
        return;
    ini.eraseSection(section);
    ini.updateFile();
}
