#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct TMachineExtra;

// One machine's configuration: its serial settings and the rules of a transfer. Codes and
// counts stay decimal text exactly as typed or read; their users convert them when they use them.
//
// The store file (".crs") holds one block per machine. Nothing of it is kept in memory: every
// operation reads the file from the start. Before the store is rewritten its previous content
// is copied to old.crs in the program folder, and the new content replaces the store only once
// it is complete. Every operation does nothing when FileName is empty, and raises Error naming
// the file and the reason when the file cannot be read or written, or naming the file, the
// line and the text when a line key or a coding is no integer.
class TCfgSerial
{
public:
    QString ConfigName;
    QString WorkingDir;
    QString StartCode;
    QString EndCode;
    QString SendCode;
    std::uint8_t Coding = 0;
    QString ComPort;
    QString Speed;
    std::uint8_t Parity = 0;
    QString DataBits;
    QString StopBits;
    std::uint8_t FlowControl = 0;
    QString StartNullChar;
    QString EndNullChar;
    bool MessageBefore = false;
    QString SendRemoveLines;
    bool SendFindStartEnd = false;
    bool SendWaitSignal = false;
    bool StayOpen = false;
    QString ReceiveRemoveLines;
    bool ReceiveFindStartEnd = false;
    bool ReceiveWaitSignal = false;

    bool operator==(const TCfgSerial &) const = default;

    // Every field to its default: machine "Default" in the program folder, COM1 at 9600 8N1.
    void SetDefaults();
    // Fills the record from the block named Name (exact comparison, letter case included).
    // When no block has that name, or Name holds a line break, the record is left untouched.
    void LoadConfig(const QString &FileName, const QString &Name);
    // Writes the record as the block named Name, in place of the first block of that name or
    // at the end of the store.
    void SaveConfig(const QString &FileName, const QString &Name) const;
    // Whether the first block named Name gives back what this record would give back once
    // saved under Name, so that a save would change nothing; false when there is no such block.
    bool SavedIn(const QString &FileName, const QString &Name) const;
    // Removes the first block named Name, with the lines that follow it up to the next block.
    void DeleteConfig(const QString &FileName, const QString &Name) const;
    // Copies every field into Dest.
    void AssignTo(TCfgSerial &Dest) const;
    // Writes the export file (".xrs"): a header box of its own and the record as a block named
    // Name, replacing any file of that name. Extra, when given, goes into the block as a line
    // of key 6, which readers that know only the keys 1 to 5 pass over.
    void ExportConfig(const QString &FileName, const QString &Name,
                      const TMachineExtra *Extra = nullptr) const;
    // Fills the record from the first block after the version line of an export file (a store
    // file carries one too) and tells whether the file is valid: false when it has no version
    // line of version 1.0, or when FileName is empty. A valid file without any block leaves the
    // record as it was. Extra, when given, takes the block's line of key 6, or the defaults
    // when it has none (a file of an older program).
    bool ImportConfig(const QString &FileName, TMachineExtra *Extra = nullptr);
};

// Writes the default store (one machine "Default" on Port), replacing any file of that name. A
// port that a store line cannot hold gives "COM1".
void CreateDefaultConfigFile(const QString &FileName, const QString &Port = QStringLiteral("COM1"));

// The names of the store's machines, other than Except, whose port reaches the same line as
// Port (SameDevice), in file order.
QStringList ConfigsOnPort(const QString &FileName, const QString &Port, const QString &Except);

// Clears Names and adds the name of every block of the store, in file order, duplicates
// included; a name that holds a line break is left out.
void ReadConfigNames(const QString &FileName, QStringList &Names);

// The working folder of the first block named Name as the store writes it, whether or not it
// exists (LoadConfig puts the program folder in place of one that does not); empty when the
// store has no such block or the block names none.
QString StoredWorkingDir(const QString &FileName, const QString &Name);

// The file to which the store is copied before each rewrite: old.crs in the program folder.
QString ConfigBackupFile();

// A name given for a new configuration (New, Copy, Import), cleaned: the blanks at its ends go,
// as the store drops them when it reads the name back. Problem says why the name cannot be
// used: nothing is left, or it holds a control character (a line break would split the
// block, an escape sequence would act on a terminal that lists the names).
struct TConfigName {
    enum TProblem { None, Blank, ControlCharacter };
    QString Name;
    TProblem Problem = None;
};
TConfigName CleanConfigName(const QString &Name);

// The name of Names that Name would clash with (letter case ignored, as the machine box
// matches names); a null string when there is none.
QString ConfigNameInUse(const QStringList &Names, const QString &Name);
