#pragma once

#include <QString>

#include <cstdint>

// Bounds of a window in screen pixels: Right is Left + width, Bottom is Top + height.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TRect &, const TRect &) = default;
};

// What the shop's server shows of itself beyond its journal, section "Server": the web page
// and its JSON interface and metrics (Http "[ADDRESS:]PORT", empty for none, and the file of
// its access token), and MQTT (Mqtt "mqtt://HOST[:PORT]/PREFIX" or mqtts://, empty for none,
// with the CA file, the user and the file of the password).
struct TShopViewSettings {
    QString Http;
    QString HttpTokenFile;
    QString Mqtt;
    QString MqttCaFile;
    QString MqttUser;
    QString MqttPasswordFile;

    friend bool operator==(const TShopViewSettings &, const TShopViewSettings &) = default;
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

    // Section "Server".
    TShopViewSettings ShopView;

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

    friend bool operator==(const TAppliCfg &, const TAppliCfg &) = default;
};
