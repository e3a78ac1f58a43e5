#pragma once

#include <QString>
#include <QStringList>

// The loaded language: the table of numbered texts that every window and message reads, and
// the loader of the language files (Windows-1252, CR LF) kept in the program folder.
//
// A language file holds one item per line: comments that begin with "{", and entries
// "number#text". Numbers below 1000 name an element of the main window and are put on it at
// once; numbers above 1000 are stored in the table under the remainder of the number divided
// by 1000. A load starts from the table loaded before, so a file that lacks a number leaves
// the text of the language loaded before.

// The numbered texts of a language (1001..1300). Copies share their texts and cost a
// reference count; a copy that is changed leaves the others as they were. The loader builds a
// table aside and makes it the current one in one step, so another thread never sees a table
// half-way through a load, and a transfer that took a table at its start keeps its texts when
// the user switches the language meanwhile.
class TLngTable
{
public:
    TLngTable();

    // The text of catalogue number Number (1001..1300), or the empty string.
    QString Text(int Number) const;
    // Stores Text under Number mod 1000.
    void SetText(int Number, const QString &Text);

    void swap(TLngTable &Other) noexcept { m_texts.swap(Other.m_texts); }

private:
    QStringList m_texts;
};

// The current table, the one the windows show. Any thread may take it.
TLngTable CurrentLngTable();
// Makes Table the current one.
void PublishLngTable(const TLngTable &Table);

// The text of catalogue number Number in the current table, or the empty string.
QString GetLngText(int Number);
// Stores Text under Number mod 1000 in the current table.
void SetLngText(int Number, const QString &Text);

// The one way to fill a language text: each "%s" takes the next of Args, "%%" gives a percent
// sign and the two characters "\n" give a line break. Language files are outside input, so the
// text never reaches printf-style formatting, and values are inserted as they are, never read
// as format text. A placeholder without a value, a value without a placeholder or any other
// "%" raises Error naming the text.
QString FillText(const QString &Text, const QStringList &Args = {});

// What the loader needs of the main window, kept abstract so that the language stays free of
// widgets.
class TLngTarget
{
public:
    virtual ~TLngTarget();
    // Puts Text on the main-window element that Number (1..999) names. Returns false when no
    // element goes with that number.
    virtual bool SetElementText(int Number, const QString &Text) = 0;
    // The language's help file, or the empty string when the language has none: the help
    // commands are shown only while there is one.
    virtual void SetHelpFile(const QString &Path) = 0;
};

// One entry line taken apart.
struct TLngLine {
    int Number = 0;
    QString Text;
};

// Removes the characters of code 32 or less at both ends (and nothing else).
QString TrimLngLine(const QString &Line);

// The path of the file Name + Extension in Folder (which ends with "/"), matched without regard
// to case (english.lng, English.LNG and ENGLISH.lng name the same file); empty when there is
// none. Name is a plain file name: it never reaches another folder.
QString FindFileIn(const QString &Folder, const QString &Name, const QString &Extension);

// The same in the program folder or, when that has none, in the shared folder of an installed
// copy (SharedFolder()).
QString FindProgramFile(const QString &Name, const QString &Extension);

// True when the program folder, or the shared folder, holds the language file Name + ".lng"
// (case ignored).
bool LanguageFileExists(const QString &Name);

// The names (without folder) of the ".lng" files of the program folder, extension matched
// without regard to case, then those of the shared folder that the program folder does not
// hold under any spelling.
QStringList LanguageFileNames();

// Number and text of an entry line: the number is what stands before the first "#", the text
// everything after it. A line without "#" gives Number 0 and an empty text. Raises Error when
// the part before "#" is not a whole decimal number.
TLngLine SplitLngLine(const QString &Line);

// Splits Line and does what its number asks: 1..999 go to Target (when there is one), numbers
// above 1000 to Table; the others change nothing.
void ApplyLngLine(const QString &Line, TLngTarget *Target, TLngTable &Table);
// Same, on the current table.
void ApplyLngLine(const QString &Line, TLngTarget *Target);

// Loads the language Name (any case; Italiano when it has no file). Raises Error naming the
// file, the line number and the line when an entry's number is no whole number: the entries
// before it stay applied. Raises Error when the file cannot be read. Target may be null.
// The texts become current together, once the file has been read (or has stopped the load).
void LoadLanguage(const QString &Name, TLngTarget *Target);
