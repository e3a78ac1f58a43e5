#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

// Folder paths settled once at start-up, the settings object, and small helpers shared by the
// whole program. Every folder path ends with "/".

// The folder of the program's executable: it holds the language and help files.
QString ProgramFolder();
// The folder of the settings, store and log files.
QString DataFolder();
// The executable's file name without its extension: it names the data files.
QString BaseName();

// Sets the three values directly (tests, and SettleFolders).
void SetFolders(const QString &programFolder, const QString &baseName, const QString &dataFolder);

// The per-user application-data folder (the XDG data home), with a trailing "/"; empty when
// the platform gives none.
QString AppDataFolder();

// True when one of the arguments is the switch L: "-L", "/L", "-l" or "/l".
bool HasLocalSwitch(const QStringList &arguments);

// Settles the program folder and base name from the executable's path, and the data folder
// from the switch L and the per-user folder AppDataFolder() + "Kelmar/" + base name + "/",
// which is used only when it exists and is never created. arguments excludes the program.
void SettleFolders(const QString &executablePath, const QStringList &arguments);

// Adds a trailing "/" when the path has none.
QString WithBackslash(const QString &path);

// The folder above a folder path that ends with "/": "/a/b/" gives "/a/", "/a/" gives "/".
// The root stays the root.
QString ParentFolder(const QString &path);

// A file size as the size column shows it: the decimal number followed by one blank.
QString SizeText(qint64 size);

// A file-system time (100-nanosecond units since 1 January 1601, UTC) as a date-time value:
// days since 30 December 1899, the time of day as fraction.
double FileTimeToDate(qint64 fileTime);

// The file-system time of a moment, in the units FileTimeToDate takes.
qint64 FileTimeOf(const QDateTime &moment);

// A date-time value of FileTimeToDate back as a UTC QDateTime (to the millisecond).
QDateTime DateToDateTime(double date);

// First character upper case, the rest lower case: "ENGLISH" and "english" give "English".
QString Capitalize(const QString &text);

// The name behind a menu caption: lower case, the first "&" removed ("&English" gives
// "english").
QString MenuCaptionToName(const QString &caption);

// Bounds of a window in screen pixels: Right is Left + width, Bottom is Top + height.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TRect &, const TRect &) = default;
};

// The user's preferences and the state restored at the next start, kept in the settings
// file (an INI file in the data folder). Four save flags decide which of the restorable
// values (language, machine, window bounds, file-list style) are read and written at all:
// a value whose flag is off keeps in the file whatever was saved while the flag was on.
class TAppliCfg
{
public:
    // Save-at-exit flags, section "Preference".
    bool SaveLanguage = true;
    bool SaveMachine = true;
    bool SaveWindow = false;
    bool SaveFileListDisplay = true;

    // Restorable values, section "Values".
    QString Language = QStringLiteral("Italiano");
    QString Machine;
    TRect WindowRect{0, 0, 640, 480};
    // 0 small icons, 1 list, 2 details, 3 large icons; any other code shows details.
    std::int32_t FileListDisplay = 0;
    // The viewer's bounds, section "Values", kept whatever the flags say; empty (nothing in the
    // file) until the viewer has been closed once.
    TRect ViewerRect{};

    // Preferences, section "Preference".
    bool LogFile = false;
    bool LogStatus = false;
    bool LogTiming = false;
    bool LogCode = false;
    bool LogData = false;
    bool InfoSignals = false;
    bool Thumbnails = false;
    std::int32_t ThumbWidth = 300;
    std::int32_t ThumbHeight = 200;

    // Every field takes its default, then the file is written.
    void WriteDefaultFile(const QString &FileName);
    // A missing file is written with the defaults; otherwise every field is read, the
    // restorable values only when their flag is on. Raises Error when the file cannot be read.
    void ReadFromFile(const QString &FileName);
    // Writes the flags, the values whose flag is on and the preferences, leaving every other
    // line of the file as it was. Raises Error naming the file and the reason when it cannot
    // be written; the file then keeps its previous content. A language or machine name that
    // holds a line break is left out (the file keeps its previous value); everything else is
    // written, then Error tells what was left out. Names with a line break read as missing.
    void WriteToFile(const QString &FileName) const;
};
