/*
 * Settles and holds the program, base-name and data folder paths, converts between file-system
 * times and day-count date values, and reads and writes the settings object through IniFile.
 * SettleFolders computes the three paths and stores them through SetFolders in one function-local
 * record that ProgramFolder, DataFolder and BaseName read, so those return empty strings until
 * SetFolders or SettleFolders has run. TAppliCfg reads its four save flags first, and each flag
 * decides whether its restorable value comes from the file or from a fixed default. Writing
 * follows the same flags, and a name holding a line break is refused both when reading and when
 * writing.
 */
#include "app/RSCommon.h"

#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimeZone>

namespace
{

struct Folders {
    QString program;
    QString baseName;
    QString data;
};

// A function-local static, built on the first call; every accessor and SetFolders share this one
// record.
Folders &folders()
{
    static Folders f;
    return f;
}

} // namespace

QString ProgramFolder()
{
    return folders().program;
}
QString DataFolder()
{
    return folders().data;
}
QString BaseName()
{
    return folders().baseName;
}

void SetFolders(const QString &programFolder, const QString &baseName, const QString &dataFolder)
{
    folders() = {programFolder, baseName, dataFolder};
}

QString AppDataFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The empty check comes first because WithBackslash on an empty path gives "/", which
    // SettleFolders would then use as the per-user folder.
    return path.isEmpty() ? QString() : WithBackslash(path);
}

bool HasLocalSwitch(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        // Exactly two characters must match: "-L" and "/l" count, "-Lx" and "--L" do not.
        if (arg.size() == 2 && (arg[0] == QLatin1Char('-') || arg[0] == QLatin1Char('/')) &&
            arg[1].toUpper() == QLatin1Char('L'))
            return true;
    }
    return false;
}

void SettleFolders(const QString &executablePath, const QStringList &arguments)
{
    const QFileInfo exe(executablePath);
    const QString program = WithBackslash(exe.absolutePath());
    const QString baseName = exe.completeBaseName();
    // The data folder stays the program folder in three cases: the switch L is given, there is no
    // per-user folder, or the candidate is not an existing folder. For example, base name "rs"
    // with per-user folder "/home/u/.local/share/" tries "/home/u/.local/share/Kelmar/rs/".
    QString data = program;
    const QString appData = AppDataFolder();
    if (!appData.isEmpty() && !HasLocalSwitch(arguments)) {
        const QString candidate = appData + QStringLiteral("Kelmar/") + baseName + QLatin1Char('/');
        if (QFileInfo(candidate).isDir())
            data = candidate;
    }
    SetFolders(program, baseName, data);
}

QString WithBackslash(const QString &path)
{
    // An empty path gives "/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ParentFolder(const QString &path)
{
    // Worked example: "/a/b/" loses its final "/" and becomes "/a/b", then characters are chopped
    // until it ends with "/", giving "/a/". A relative "a/" chops down to empty and returns empty.
    QString parent = path;
    if (parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    while (!parent.isEmpty() && !parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    // Above the root there is nothing: the root stays.
    if (parent.isEmpty() && path.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    return parent;
}

QString SizeText(qint64 size)
{
    return QString::number(size) + QLatin1Char(' ');
}

namespace
{
// 86400 seconds a day times 10^7 units of 100 nanoseconds a second.
constexpr double kFileTimeUnitsPerDay = 864000000000.0;
// Days from 1 January 1601 to 30 December 1899.
constexpr double kDaysTo1899 = 109205.0;
// 100-nanosecond units from 1 January 1601 to 1 January 1970.
constexpr qint64 kFileTimeAtUnixEpoch = 116444736000000000LL;
} // namespace

double FileTimeToDate(qint64 fileTime)
{
    // Check: the Unix-epoch file time 116444736000000000 divided by 864000000000 is 134774 days;
    // less 109205 that gives 25569, the day number DateToDateTime uses for 1 January 1970.
    return double(fileTime) / kFileTimeUnitsPerDay - kDaysTo1899;
}

qint64 FileTimeOf(const QDateTime &moment)
{
    // Milliseconds times 10000 give 100-nanosecond units, so the result is always a whole multiple
    // of 10000 above the epoch constant.
    return moment.toMSecsSinceEpoch() * 10000 + kFileTimeAtUnixEpoch;
}

QDateTime DateToDateTime(double date)
{
    // 25569 days from 30 December 1899 to 1 January 1970.
    const double msecs = (date - 25569.0) * 86400000.0;
    // The result is always in UTC and is rounded to the nearest millisecond.
    return QDateTime::fromMSecsSinceEpoch(qRound64(msecs), QTimeZone::utc());
}

QString Capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Only the first character is raised, and all the rest is lowered: "mIXED Case" gives "Mixed
    // case".
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString MenuCaptionToName(const QString &caption)
{
    QString name = caption;
    // Only the first "&" goes: "A&&B" gives "a&b".
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        name.remove(amp, 1);
    return name.toLower();
}

namespace
{
const QString kPreference = QStringLiteral("Preference");
const QString kValues = QStringLiteral("Values");
const QString kLanguage = QStringLiteral("Language");
const QString kMachine = QStringLiteral("Machine");
const QString kWindow = QStringLiteral("Window");
const QString kFileListDisplay = QStringLiteral("FileListDisplay");
const QString kViewer = QStringLiteral("Viewer");

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Bounds as the four keys Prefix + Left, Top, Right and Bottom of section Values.
TRect readRect(const IniFile &ini, const QString &prefix, const TRect &defaultValue)
{
    // Each key falls back on its own, so a file holding only the Left key takes the other three
    // coordinates from defaultValue.
    return {ini.readInteger(kValues, prefix + QStringLiteral("Left"), defaultValue.Left),
            ini.readInteger(kValues, prefix + QStringLiteral("Top"), defaultValue.Top),
            ini.readInteger(kValues, prefix + QStringLiteral("Right"), defaultValue.Right),
            ini.readInteger(kValues, prefix + QStringLiteral("Bottom"), defaultValue.Bottom)};
}

void writeRect(IniFile &ini, const QString &prefix, const TRect &rect)
{
    ini.writeInteger(kValues, prefix + QStringLiteral("Left"), rect.Left);
    ini.writeInteger(kValues, prefix + QStringLiteral("Top"), rect.Top);
    ini.writeInteger(kValues, prefix + QStringLiteral("Right"), rect.Right);
    ini.writeInteger(kValues, prefix + QStringLiteral("Bottom"), rect.Bottom);
}

// A name as the settings file holds it: one that holds a line break names no language or
// machine and cannot be written back, so it counts as missing.
QString readName(const IniFile &ini, const QString &key, const QString &defaultValue)
{
    const QString name = ini.readString(kValues, key, defaultValue);
    // The whole default is returned rather than a trimmed name, so the value reads exactly as if
    // the key were absent.
    return holdsLineBreak(name) ? defaultValue : name;
}
} // namespace

void TAppliCfg::WriteDefaultFile(const QString &FileName)
{
    *this = TAppliCfg();
    // The reset first returns every field, the flags included, to its member default. As a result
    // Machine is empty in a freshly written file, whereas a file that merely lacks the key reads
    // as "Default".
    WriteToFile(FileName);
}

void TAppliCfg::ReadFromFile(const QString &FileName)
{
    if (!QFileInfo::exists(FileName)) {
        // After this call the object holds the member defaults, because WriteDefaultFile resets
        // it.
        WriteDefaultFile(FileName);
        return;
    }
    const IniFile ini(FileName);
    // The flags are read before the values because each flag chooses whether its value is taken
    // from the file.
    SaveLanguage = ini.readBool(kPreference, kLanguage, true);
    SaveMachine = ini.readBool(kPreference, kMachine, true);
    SaveWindow = ini.readBool(kPreference, kWindow, false);
    SaveFileListDisplay = ini.readBool(kPreference, kFileListDisplay, true);

    const QString italian = QStringLiteral("Italiano");
    Language = SaveLanguage ? readName(ini, kLanguage, italian) : italian;
    const QString defaultMachine = QStringLiteral("Default");
    Machine = SaveMachine ? readName(ini, kMachine, defaultMachine) : defaultMachine;
    // With SaveWindow off the bounds become all zero, not the member default of 640 by 480.
    WindowRect = SaveWindow ? readRect(ini, kWindow, TRect{0, 0, 640, 480}) : TRect{};
    FileListDisplay = SaveFileListDisplay ? ini.readInteger(kValues, kFileListDisplay, 0) : 0;
    // Read whatever the flags say; an absent key gives all zero, the state before the viewer has
    // first been closed.
    ViewerRect = readRect(ini, kViewer, TRect{});

    LogFile = ini.readBool(kPreference, QStringLiteral("LogFile"), false);
    LogStatus = ini.readBool(kPreference, QStringLiteral("LogStatus"), false);
    LogTiming = ini.readBool(kPreference, QStringLiteral("LogTiming"), false);
    LogCode = ini.readBool(kPreference, QStringLiteral("LogCode"), false);
    LogData = ini.readBool(kPreference, QStringLiteral("LogData"), false);
    InfoSignals = ini.readBool(kPreference, QStringLiteral("InfoSignals"), false);
    Thumbnails = ini.readBool(kPreference, QStringLiteral("Thumbnails"), false);
    ThumbWidth = ini.readInteger(kPreference, QStringLiteral("ThumbWidth"), 300);
    ThumbHeight = ini.readInteger(kPreference, QStringLiteral("ThumbHeight"), 200);
}

void TAppliCfg::WriteToFile(const QString &FileName) const
{
    IniFile ini(FileName);
    ini.writeBool(kPreference, kLanguage, SaveLanguage);
    ini.writeBool(kPreference, kMachine, SaveMachine);
    ini.writeBool(kPreference, kWindow, SaveWindow);
    ini.writeBool(kPreference, kFileListDisplay, SaveFileListDisplay);

    // A name with a line break would split its line of the file: it is left out, and every
    // other setting is still saved.
    QStringList refused;
    // The else-if keeps a refused name from being written, so that key keeps whatever the file
    // already held.
    if (SaveLanguage && holdsLineBreak(Language))
        refused.append(QStringLiteral("the language"));
    else if (SaveLanguage)
        ini.writeString(kValues, kLanguage, Language);
    if (SaveMachine && holdsLineBreak(Machine))
        refused.append(QStringLiteral("the machine"));
    else if (SaveMachine)
        ini.writeString(kValues, kMachine, Machine);
    if (SaveWindow)
        writeRect(ini, kWindow, WindowRect);
    if (SaveFileListDisplay)
        ini.writeInteger(kValues, kFileListDisplay, FileListDisplay);
    // An all-zero viewer rectangle is not written, which matches the all-zero default used on
    // reading.
    if (ViewerRect != TRect{})
        writeRect(ini, kViewer, ViewerRect);

    ini.writeBool(kPreference, QStringLiteral("LogFile"), LogFile);
    ini.writeBool(kPreference, QStringLiteral("LogStatus"), LogStatus);
    ini.writeBool(kPreference, QStringLiteral("LogTiming"), LogTiming);
    ini.writeBool(kPreference, QStringLiteral("LogCode"), LogCode);
    ini.writeBool(kPreference, QStringLiteral("LogData"), LogData);
    ini.writeBool(kPreference, QStringLiteral("InfoSignals"), InfoSignals);
    ini.writeBool(kPreference, QStringLiteral("Thumbnails"), Thumbnails);
    ini.writeInteger(kPreference, QStringLiteral("ThumbWidth"), ThumbWidth);
    ini.writeInteger(kPreference, QStringLiteral("ThumbHeight"), ThumbHeight);
    // The file is updated before the Error is raised, so every accepted setting is already saved
    // when the caller catches it.
    ini.updateFile();
    if (!refused.isEmpty())
        throw Error(QStringLiteral("The settings were saved in \"") + FileName +
                    QStringLiteral("\" without ") + refused.join(QStringLiteral(" and ")) +
                    QStringLiteral(": a name cannot hold a line break."));
}
