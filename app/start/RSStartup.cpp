/*
 * Opens the program's data for every run and picks the machine a run starts on. Each step of
 * OpenProgramData runs inside Guarded, so a failing step does not stop the later ones. The default
 * language is set outside any guard, so it holds even if reading the settings failed.
 */
#include "app/start/RSStartup.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"
#include "log/RSLog.h"
#include "platform/ErrorReport.h"
#include "platform/Folders.h"
#include "platform/PortName.h"
#include "prefs/RSAppliCfg.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TDataFiles OpenProgramData(const QString &executablePath, const QStringList &arguments,
                           TAppliCfg &settings, TRSLog &log, TLngTarget *target)
{
    // Must come first, because DataFolder() and BaseName() below give the folder and name that it
    // settles.
    SettleFolders(executablePath, arguments);
    TDataFiles files;
    files.Settings = DataFolder() + BaseName() + ".ini"_L1;
    files.Store = DataFolder() + BaseName() + ".crs"_L1;
    files.Log = DataFolder() + BaseName() + ".log"_L1;
    files.Extra = MachineExtraFile(files.Store);

    Guarded([&] {
        if (!QFileInfo::exists(files.Settings))
            settings.WriteDefaultFile(files.Settings);
        settings.ReadFromFile(files.Settings);
    });
    Guarded([] {
        if (!LanguageFileExists(u"Italiano"_s))
            WriteDefaultLanguageFile();
    });
    // Runs after the settings are read, so only settings that name no language fall back to
    // Italiano.
    if (settings.Language.isEmpty())
        settings.Language = u"Italiano"_s;
    Guarded([] {
        if (LanguageFileNames().isEmpty())
            WriteDefaultLanguageFile();
    });
    // Runs after the settings are read, so the log follows the file's switches rather than the
    // object's initial values.
    ApplyLogSettings(settings, log);
    Guarded([&] {
        if (!QFileInfo::exists(files.Store))
            CreateDefaultConfigFile(files.Store, PreferredPort(SerialPortList()));
    });
    Guarded([&] { LoadLanguage(settings.Language, target); });
    return files;
}

void ApplyLogSettings(const TAppliCfg &settings, TRSLog &log)
{
    log.Enabled = settings.LogFile;
    // Starts empty and the whole value is replaced, so an item switched off in the settings is
    // cleared. For example, only LogStatus and LogData set gives itlStatus|itlData.
    TRSLog::TLogItems items;
    if (settings.LogStatus)
        items |= TRSLog::itlStatus;
    if (settings.LogTiming)
        items |= TRSLog::itlTiming;
    if (settings.LogCode)
        items |= TRSLog::itlCode;
    if (settings.LogData)
        items |= TRSLog::itlData;
    log.LogItems = items;
}

qsizetype ChooseMachine(const QStringList &names, TAppliCfg &settings, const QString *named)
{
    // Exact, case-sensitive match; an unknown name gives -1 and leaves the settings unchanged.
    if (named)
        return names.indexOf(*named);
    // An empty store leaves Machine empty, and the loop below then returns -1.
    if (settings.Machine.isEmpty() && !names.isEmpty())
        settings.Machine = names.first();
    // The first match in file order wins, so "mill 1" in the settings picks "MILL 1".
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(settings.Machine, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
