/*
 * Loads and saves TAppliCfg in the settings INI file through IniFile. The four save flags in
 * Preference decide which restorable values are read into the object or written out, while the
 * viewer's bounds and the other preferences are handled whatever the flags say, and the Server
 * keys go through one shared table. Reading a missing file writes a default one instead. Writing
 * collects the names it must leave out, saves everything else with updateFile, and only then
 * raises Error.
 */
#include "prefs/RSAppliCfg.h"

#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace
{
const QString kPreference = QStringLiteral("Preference");
const QString kValues = QStringLiteral("Values");
const QString kLanguage = QStringLiteral("Language");
const QString kMachine = QStringLiteral("Machine");
const QString kWindow = QStringLiteral("Window");
const QString kFileListDisplay = QStringLiteral("FileListDisplay");
const QString kViewer = QStringLiteral("Viewer");

// A CR alone counts too, since either character would split the name's line in the file.
bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Bounds as the four keys Prefix + Left, Top, Right and Bottom of section Values.
TRect readRect(const IniFile &ini, const QString &prefix, const TRect &defaultValue)
{
    // Each key falls back on its own default, so a file that holds only Left and Top still takes
    // Right and Bottom from defaultValue.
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
    // A stored "A CR LF B" gives defaultValue, the same as a missing key.
    return holdsLineBreak(name) ? defaultValue : name;
}
// The server's web page and MQTT settings, by key of section Server.
const std::pair<const char *, QString TShopViewSettings::*> kShopViewKeys[] = {
    {"Http", &TShopViewSettings::Http},
    {"HttpTokenFile", &TShopViewSettings::HttpTokenFile},
    {"Mqtt", &TShopViewSettings::Mqtt},
    {"MqttCaFile", &TShopViewSettings::MqttCaFile},
    {"MqttUser", &TShopViewSettings::MqttUser},
    {"MqttPasswordFile", &TShopViewSettings::MqttPasswordFile},
};

void ReadShopView(const IniFile &ini, TShopViewSettings &settings)
{
    // One table serves both directions, so a key added to it is read and written alike; a missing
    // key reads as an empty string.
    for (const auto &[key, field] : kShopViewKeys)
        settings.*field = ini.readString(QStringLiteral("Server"), QLatin1StringView(key), {});
}

void WriteShopView(IniFile &ini, const TShopViewSettings &settings)
{
    for (const auto &[key, field] : kShopViewKeys) {
        // An empty value is written only over a key already in the file, so clearing a setting
        // empties its line while an unset one adds none.
        if (!(settings.*field).isEmpty() ||
            ini.valueExists(QStringLiteral("Server"), QLatin1StringView(key)))
            ini.writeString(QStringLiteral("Server"), QLatin1StringView(key), settings.*field);
    }
}

} // namespace

void TAppliCfg::WriteDefaultFile(const QString &FileName)
{
    *this = TAppliCfg();
    // The object itself takes the defaults too, so after the call it matches the file.
    WriteToFile(FileName);
}

void TAppliCfg::ReadFromFile(const QString &FileName)
{
    // Only a file that does not exist is written afresh, and the fields then hold the defaults.
    if (!QFileInfo::exists(FileName)) {
        WriteDefaultFile(FileName);
        return;
    }
    const IniFile ini(FileName);
    SaveLanguage = ini.readBool(kPreference, kLanguage, true);
    SaveMachine = ini.readBool(kPreference, kMachine, true);
    SaveWindow = ini.readBool(kPreference, kWindow, false);
    SaveFileListDisplay = ini.readBool(kPreference, kFileListDisplay, true);

    const QString italian = QStringLiteral("Italiano");
    // With its flag off, a value takes its default here instead of the file's; the machine's
    // default here is "Default", while a new object holds an empty name.
    Language = SaveLanguage ? readName(ini, kLanguage, italian) : italian;
    const QString defaultMachine = QStringLiteral("Default");
    Machine = SaveMachine ? readName(ini, kMachine, defaultMachine) : defaultMachine;
    // Without SaveWindow the bounds are all zero, not the 640 by 480 of a new object.
    WindowRect = SaveWindow ? readRect(ini, kWindow, TRect{0, 0, 640, 480}) : TRect{};
    FileListDisplay = SaveFileListDisplay ? ini.readInteger(kValues, kFileListDisplay, 0) : 0;
    // Read whatever the flags say; absent keys leave the all-zero rect.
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
    ReadShopView(ini, ShopView);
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
    // With the flag on and a line break in the name, no key is written, so the file keeps its
    // previous value; with the flag off, nothing is written either.
    if (SaveLanguage && holdsLineBreak(Language))
        refused.append(QCoreApplication::translate("TAppliCfg", "the language"));
    else if (SaveLanguage)
        ini.writeString(kValues, kLanguage, Language);
    if (SaveMachine && holdsLineBreak(Machine))
        refused.append(QCoreApplication::translate("TAppliCfg", "the machine"));
    else if (SaveMachine)
        ini.writeString(kValues, kMachine, Machine);
    if (SaveWindow)
        writeRect(ini, kWindow, WindowRect);
    if (SaveFileListDisplay)
        ini.writeInteger(kValues, kFileListDisplay, FileListDisplay);
    // An all-zero rect writes nothing, so while the viewer has never been closed its keys stay out
    // of the file.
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
    WriteShopView(ini, ShopView);
    // The file is updated before the refusal is raised, so a rejected name costs no other setting;
    // two refusals read "the language and the machine".
    ini.updateFile();
    if (!refused.isEmpty())
        throw Error(
            QCoreApplication::translate(
                "TAppliCfg", "The settings were saved in \"%1\" without %2: a name cannot hold a "
                             "line break.")
                .arg(FileName, refused.join(QCoreApplication::translate("TAppliCfg", " and "))));
}
