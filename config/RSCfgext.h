#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Settings of a machine that its block in the store does not hold. They live in a file of their
// own beside the store (its folder and base name, extension ".ers"), so that the store keeps
// the format that every program reading it expects: an INI file, Windows-1252 with CR LF, one
// section per machine named after it. A machine without a section, and a key that is missing
// or holds no valid value, has the defaults. Nothing is kept in memory: every operation reads
// the file anew. Operations do nothing when FileName is empty (no store), and raise Error naming
// the file and the reason when it exists and cannot be read, or cannot be written.
struct TMachineExtra {
    // Seconds without a byte after which a receive that has begun ends as complete; 0: never.
    std::int32_t IdleTime = 0;

    // Serving: the machine's line is held open and what it punches is taken in without anyone at
    // the PC.
    bool Served = false;
    bool AutoReceive = true;   // a punched program is stored under its number
    bool RemoteRequest = true; // a program under RequestNumber asks for a program to be sent
    std::int32_t RequestNumber = 9999;         // 1 to MaxRequestNumber
    std::int32_t RequestDelay = 3;             // seconds between a request and the answer, to 3600
    QString Extension = QStringLiteral(".NC"); // of the files that received programs make
    // Megabytes of a punched program beyond which the rest is dropped and the part kept apart.
    std::int32_t MaxProgramSize = 64;
    std::int32_t MaxListEntries = 200; // programs that the answer to "(LIST)" names
    std::int32_t MaxBackups = 10;      // dated backups kept of each program, the newest

    static constexpr std::int32_t MaxRequestNumber = 9999;
    static constexpr std::int32_t MaxRequestDelay = 3600;
    static constexpr std::int32_t MostProgramSize = 65536;
    static constexpr std::int32_t MostListEntries = 10000;
    static constexpr std::int32_t MostBackups = 1000;

    bool operator==(const TMachineExtra &) const = default;
};

// An extension that names files of the machine's folder and nothing else: "." and up to 15
// further characters, none of them a ".", a slash or backslash, a blank or a control character.
bool IsPlainExtension(const QString &Extension);

// The lines that show the serving settings, a name and its value each, in the layout of the
// machine's other fields ("Served              yes", "RequestDelay        3 s").
QStringList MachineExtraLines(const TMachineExtra &Extra);

// The settings as one line of an export file: IdleTime, Served, AutoReceive, RemoteRequest,
// RequestNumber, RequestDelay, MaxProgramSize, MaxListEntries, MaxBackups and Extension joined
// with commas, the flags as "1" or "0". Read
// back, a field that is missing or holds no valid value takes its default; the extension, last,
// takes the rest of the line.
QString MachineExtraPayload(const TMachineExtra &Extra);
TMachineExtra ParseMachineExtraPayload(const QString &Payload);

// The file beside the store: the store's path with ".ers" in place of its ".crs"; empty for an
// empty StoreFile.
QString MachineExtraFile(const QString &StoreFile);

TMachineExtra ReadMachineExtra(const QString &FileName, const QString &Machine);
// The settings of each of Machines, in their order, from one reading of the file.
QList<TMachineExtra> ReadMachineExtras(const QString &FileName, const QStringList &Machines);
// Writes the file only when the machine's settings change, and of them only the values that
// differ from the defaults or that the file holds already: a machine that keeps its defaults
// adds nothing, and no file is made for it.
void WriteMachineExtra(const QString &FileName, const QString &Machine, const TMachineExtra &Extra);
// Removes the machine's section, with any key of it that this version does not know, and any
// further section of the same name.
void DeleteMachineExtra(const QString &FileName, const QString &Machine);
