/*
 * Reads, writes and deletes each machine's extra settings in an INI file, and turns them into
 * display lines and a comma-joined export line. Reads open one IniFile and check each value:
 * integers against their ranges (IdleTime is only floored at 0), the extension with
 * IsPlainExtension. Anything that fails takes the matching field of a fresh TMachineExtra. Every
 * operation maps the machine name through SectionName, so reading, writing and deleting all find
 * the same section. Writing first compares with what is stored, then changes only the keys it
 * must, and ends with one updateFile.
 */
#include "config/RSCfgext.h"

#include "platform/IniFile.h"

#include <QFileInfo>

#include <limits>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace
{

const QString IdleTimeKey = u"IdleTime"_s;
const QString ServedKey = u"Served"_s;
const QString AutoReceiveKey = u"AutoReceive"_s;
const QString RemoteRequestKey = u"RemoteRequest"_s;
const QString RequestNumberKey = u"RequestNumber"_s;
const QString RequestDelayKey = u"RequestDelay"_s;
const QString ExtensionKey = u"Extension"_s;
const QString MaxProgramSizeKey = u"MaxProgramSize"_s;
const QString MaxListEntriesKey = u"MaxListEntries"_s;
const QString MaxBackupsKey = u"MaxBackups"_s;

// Counts the leading ".", so an extension has at most 15 further characters.
constexpr qsizetype MaxExtensionLength = 16;

// An integer key within [Low, High]; the default outside it.
std::int32_t ReadBounded(const IniFile &ini, const QString &section, const QString &key,
                         std::int32_t low, std::int32_t high, std::int32_t defaultValue)
{
    // A stored value outside the range gives the default, not the nearest bound: RequestNumber 0
    // with low 1 reads as 9999.
    const std::int32_t value = ini.readInteger(section, key, defaultValue);
    return value >= low && value <= high ? value : defaultValue;
}

// The section of a machine. An INI section name ends at its first "]" and loses its outer
// blanks, which a machine name may hold: those are written as "%" and their code.
QString SectionName(const QString &machine)
{
    QString section;
    section.reserve(machine.size());
    for (qsizetype i = 0; i < machine.size(); ++i) {
        const QChar c = machine.at(i);
        // Only the first and last characters count as outer blanks; inner blanks stay. Escapes use
        // two upper-case hex digits: " A]B" becomes "%20A%5DB" and a leading tab becomes "%09".
        // "%" is escaped as well, so a name that already holds "%20" becomes "%2520" and stays
        // distinct from one with a real blank.
        const bool outerBlank = (c == u' ' || c == u'\t') && (i == 0 || i == machine.size() - 1);
        if (c == u'%' || c == u']' || outerBlank)
            section += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            section += c;
    }
    return section;
}

} // namespace

bool IsPlainExtension(const QString &Extension)
{
    // Under two characters rejects both "" and a lone ".".
    if (Extension.size() < 2 || Extension.size() > MaxExtensionLength ||
        !Extension.startsWith(u'.'))
        return false;
    // The check starts after the leading dot, so any further dot fails: ".tar.gz" is refused.
    for (const QChar c : QStringView(Extension).mid(1)) {
        if (c == u'.' || c == u'/' || c == u'\\' || c.isSpace() ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QStringList MachineExtraLines(const TMachineExtra &Extra)
{
    // The names are those of the keys in the file.
    const auto line = [](const QString &name, const QString &value) -> QString {
        // Pads the name to 20 columns, so the values line up under each other; a longer name is
        // not cut.
        return name.leftJustified(20) + value;
    };
    const auto yesNo = [](bool value) { return value ? u"yes"_s : u"no"_s; };
    return {
        line(ServedKey, yesNo(Extra.Served)),
        line(AutoReceiveKey, yesNo(Extra.AutoReceive)),
        line(RemoteRequestKey, yesNo(Extra.RemoteRequest)),
        line(RequestNumberKey, QString::number(Extra.RequestNumber)),
        line(RequestDelayKey, QString::number(Extra.RequestDelay) + " s"_L1),
        line(ExtensionKey, Extra.Extension),
        line(MaxProgramSizeKey, QString::number(Extra.MaxProgramSize) + " MB"_L1),
        line(MaxListEntriesKey, QString::number(Extra.MaxListEntries)),
        line(MaxBackupsKey, QString::number(Extra.MaxBackups)),
    };
}

QString MachineExtraPayload(const TMachineExtra &Extra)
{
    const auto flag = [](bool value) { return value ? u"1"_s : u"0"_s; };
    // The order here must match the indexes that ParseMachineExtraPayload reads. The extension
    // comes last so that the parser can give it the rest of the line.
    return QStringList{QString::number(Extra.IdleTime),
                       flag(Extra.Served),
                       flag(Extra.AutoReceive),
                       flag(Extra.RemoteRequest),
                       QString::number(Extra.RequestNumber),
                       QString::number(Extra.RequestDelay),
                       QString::number(Extra.MaxProgramSize),
                       QString::number(Extra.MaxListEntries),
                       QString::number(Extra.MaxBackups),
                       Extra.Extension}
        .join(u',');
}

TMachineExtra ParseMachineExtraPayload(const QString &Payload)
{
    const TMachineExtra defaults;
    TMachineExtra extra;
    // An empty payload splits into one empty field, so every field then takes its default.
    const QStringList f = Payload.split(u',');
    const auto field = [&f](qsizetype i) { return i < f.size() ? f[i].trimmed() : QString(); };
    const auto number = [&](qsizetype i, std::int32_t low, std::int32_t high,
                            std::int32_t defaultValue) {
        bool ok = false;
        const int value = field(i).toInt(&ok);
        // The text is trimmed before conversion. "5,1,0,1,0,3" gives IdleTime 5, but RequestNumber
        // 0 falls outside 1 to 9999 and becomes 9999.
        return ok && value >= low && value <= high ? value : defaultValue;
    };
    const auto flag = [&](qsizetype i, bool defaultValue) {
        const QString text = field(i);
        // Only an exact "1" or "0" counts; "yes" or an empty field keeps the default.
        return text == "1"_L1 ? true : text == "0"_L1 ? false : defaultValue;
    };
    extra.IdleTime = number(0, 0, std::numeric_limits<std::int32_t>::max(), defaults.IdleTime);
    extra.Served = flag(1, defaults.Served);
    extra.AutoReceive = flag(2, defaults.AutoReceive);
    extra.RemoteRequest = flag(3, defaults.RemoteRequest);
    extra.RequestNumber = number(4, 1, TMachineExtra::MaxRequestNumber, defaults.RequestNumber);
    extra.RequestDelay = number(5, 0, TMachineExtra::MaxRequestDelay, defaults.RequestDelay);
    extra.MaxProgramSize = number(6, 1, TMachineExtra::MostProgramSize, defaults.MaxProgramSize);
    extra.MaxListEntries = number(7, 1, TMachineExtra::MostListEntries, defaults.MaxListEntries);
    extra.MaxBackups = number(8, 1, TMachineExtra::MostBackups, defaults.MaxBackups);
    // Joins fields 9 onward back with commas, so an extension that holds a comma is read whole
    // before IsPlainExtension judges it.
    const QString extension = f.size() > 9 ? f.mid(9).join(u',').trimmed() : QString();
    extra.Extension = IsPlainExtension(extension) ? extension : defaults.Extension;
    return extra;
}

QString MachineExtraFile(const QString &StoreFile)
{
    if (StoreFile.isEmpty())
        return QString();
    const QFileInfo store(StoreFile);
    QString name = StoreFile;
    // The suffix is compared case-insensitively. "dir/store.crs" and "dir/store.CRS" both give
    // "dir/store.ers", "store.ini" gives "store.ini.ers", and "store" gives "store.ers".
    if (store.suffix().compare("crs"_L1, Qt::CaseInsensitive) == 0)
        name.chop(3);
    else
        name += u'.';
    return name + "ers"_L1;
}

namespace
{

TMachineExtra ReadExtra(const IniFile &ini, const QString &Machine)
{
    TMachineExtra extra;
    const QString section = SectionName(Machine);
    const TMachineExtra defaults;
    // A negative IdleTime becomes 0 rather than the default, and it has no upper bound, unlike the
    // ReadBounded fields.
    extra.IdleTime = std::max(0, ini.readInteger(section, IdleTimeKey, defaults.IdleTime));
    extra.Served = ini.readBool(section, ServedKey, defaults.Served);
    extra.AutoReceive = ini.readBool(section, AutoReceiveKey, defaults.AutoReceive);
    extra.RemoteRequest = ini.readBool(section, RemoteRequestKey, defaults.RemoteRequest);
    extra.RequestNumber = ReadBounded(ini, section, RequestNumberKey, 1,
                                      TMachineExtra::MaxRequestNumber, defaults.RequestNumber);
    extra.RequestDelay = ReadBounded(ini, section, RequestDelayKey, 0,
                                     TMachineExtra::MaxRequestDelay, defaults.RequestDelay);
    const QString extension = ini.readString(section, ExtensionKey, defaults.Extension);
    extra.Extension = IsPlainExtension(extension) ? extension : defaults.Extension;
    extra.MaxProgramSize = ReadBounded(ini, section, MaxProgramSizeKey, 1,
                                       TMachineExtra::MostProgramSize, defaults.MaxProgramSize);
    extra.MaxListEntries = ReadBounded(ini, section, MaxListEntriesKey, 1,
                                       TMachineExtra::MostListEntries, defaults.MaxListEntries);
    extra.MaxBackups = ReadBounded(ini, section, MaxBackupsKey, 1, TMachineExtra::MostBackups,
                                   defaults.MaxBackups);
    return extra;
}

} // namespace

TMachineExtra ReadMachineExtra(const QString &FileName, const QString &Machine)
{
    // An empty file name returns the defaults without opening any file.
    return FileName.isEmpty() ? TMachineExtra() : ReadExtra(IniFile(FileName), Machine);
}

QList<TMachineExtra> ReadMachineExtras(const QString &FileName, const QStringList &Machines)
{
    QList<TMachineExtra> extras;
    extras.reserve(Machines.size());
    if (FileName.isEmpty()) {
        // Fills the list with default settings, one for each machine, so it still lines up with
        // Machines.
        extras.resize(Machines.size());
        return extras;
    }
    // One IniFile serves every machine, so the file is read once for the whole list.
    const IniFile ini(FileName);
    for (const QString &machine : Machines)
        extras << ReadExtra(ini, machine);
    return extras;
}

void WriteMachineExtra(const QString &FileName, const QString &Machine, const TMachineExtra &Extra)
{
    // Settings equal to what reading already gives cause no write at all.
    if (FileName.isEmpty() || ReadMachineExtra(FileName, Machine) == Extra)
        return;
    IniFile ini(FileName);
    const QString section = SectionName(Machine);
    const TMachineExtra defaults;
    // A key that the file lacks stays out as long as its value is the default.
    const auto put = [&]<typename T>(const QString &key, T TMachineExtra::*field) {
        const T &value = Extra.*field;
        // A default value is skipped only if the key is absent. A key that holds 20 while the new
        // value is the default 10 is rewritten as 10, so the stale 20 does not survive.
        if (value == defaults.*field && !ini.valueExists(section, key))
            return;
        if constexpr (std::is_same_v<T, bool>)
            ini.writeBool(section, key, value);
        else if constexpr (std::is_same_v<T, QString>)
            ini.writeString(section, key, value);
        else
            ini.writeInteger(section, key, value);
    };
    put(IdleTimeKey, &TMachineExtra::IdleTime);
    put(ServedKey, &TMachineExtra::Served);
    put(AutoReceiveKey, &TMachineExtra::AutoReceive);
    put(RemoteRequestKey, &TMachineExtra::RemoteRequest);
    put(RequestNumberKey, &TMachineExtra::RequestNumber);
    put(RequestDelayKey, &TMachineExtra::RequestDelay);
    put(ExtensionKey, &TMachineExtra::Extension);
    put(MaxProgramSizeKey, &TMachineExtra::MaxProgramSize);
    put(MaxListEntriesKey, &TMachineExtra::MaxListEntries);
    put(MaxBackupsKey, &TMachineExtra::MaxBackups);
    // The puts above change only ini; this single call follows all of them.
    ini.updateFile();
}

void DeleteMachineExtra(const QString &FileName, const QString &Machine)
{
    // With no file there is nothing to remove, and no file is created.
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return;
    IniFile ini(FileName);
    const QString section = SectionName(Machine);
    if (!ini.sectionExists(section))
        return;
    // A section written twice by hand would otherwise hand its second copy to the next machine
    // of that name.
    while (ini.sectionExists(section))
        ini.eraseSection(section);
    // Reached only after the loop has erased every section of that name.
    ini.updateFile();
}
