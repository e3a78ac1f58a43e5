#pragma once

#include <QString>
#include <QStringList>

class TAppliCfg;
class TLngTarget;
class TRSLog;

// The program's data files, in the data folder, named after the executable.
struct TDataFiles {
    QString Settings; // base name + ".ini"
    QString Store;    // base name + ".crs"
    QString Log;      // base name + ".log"
    QString Extra;    // the machines' settings that the store does not hold, beside it
};

// Opens the program's data as every run starts, the window's and a command's alike, into
// objects that the caller owns, in this order: the program folder, base name and data folder
// (switch L); the settings, written with their defaults when the file is missing, then read;
// the Italian language file, written when missing; Italiano as language when the settings
// name none; the Italian file again when the program folder holds no language file at all;
// the log's switch and items from the settings; the machine store, written with its default
// machine when missing; then the language of the settings, whose texts of the window's
// elements go to target (a command has none). A step that fails is reported (Guarded) and the
// next ones go on with what they have: a window with defaults is more use than none, and a
// command finds out for itself what it lacks. The log's file name is left to the caller: the
// window starts it anew when it is shown, a command appends to it.
TDataFiles OpenProgramData(const QString &executablePath, const QStringList &arguments,
                           TAppliCfg &settings, TRSLog &log, TLngTarget *target);

// The log's switch and items as the settings ask (at start-up and after the preferences).
void ApplyLogSettings(const TAppliCfg &settings, TRSLog &log);

// The machine a run starts on, as its index among the store's names (file order); -1 when
// there is none. It is the one named, exactly as the store spells it, when named is given;
// otherwise the one of the settings, letter case ignored as the window's machine box matches
// it. Settings that name no machine take the store's first one, and keep its name.
qsizetype ChooseMachine(const QStringList &names, TAppliCfg &settings,
                        const QString *named = nullptr);
