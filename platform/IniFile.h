#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// An INI file edited the way the Windows profile functions edit one, so that a settings file
// stays as the user or an older version left it: sections and keys are matched without regard
// to case, the first of duplicates counts, a written key changes its line in place, a new key
// goes at the end of its section and a new section at the end of the file. Every other line
// (comments, unknown keys, blank lines) stays as it was. The file is Windows-1252 with CR LF.
//
// The file is read when the object is made and written only by updateFile(), as a whole.
class IniFile
{
public:
    // Reads the file when it exists. Raises Error naming the file and the reason when it
    // exists but cannot be read.
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }
    // The lines as they stand, without their line ends.
    const QStringList &lines() const { return m_lines; }

    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;

    // The value with its surrounding blanks trimmed, cut to 2047 characters; defaultValue when
    // the key is missing. A key present with an empty value reads as the empty string.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // A decimal integer, or a hexadecimal one after "0x" or "$"; defaultValue when the key is
    // missing or its value is no 32-bit integer (an empty value included).
    std::int32_t readInteger(const QString &section, const QString &key,
                             std::int32_t defaultValue) const;
    // True when the value is an integer other than 0; defaultValue when it is no integer.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Raise Error when the key or the value holds a line break, or the key an "=".
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, std::int32_t value);
    // Written as "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);
    // Removes the first section of that name: its header and every line up to the next one.
    void eraseSection(const QString &section);

    // Writes the file as a whole: until the new content is complete the old one stays. When
    // the folder takes no new file (read-only) but the file may be written, it is overwritten
    // in place. A byte-order mark that the file began with is not written back. Raises Error
    // naming the file and the reason.
    void updateFile() const;

    // The integer reading of readInteger, for a text already read: false when it is none.
    static bool parseInteger(const QString &text, std::int32_t &value);

    // Strings are read up to this many characters.
    static constexpr int MaxValueLength = 2047;

private:
    struct Location {
        int sectionLine = -1; // the section's header line, -1 when the section is missing
        int keyLine = -1;     // the key's line, -1 when the key is missing
        int lastLine = -1;    // the last line of the section that is not blank
    };
    Location find(const QString &section, const QString &key) const;

    QString m_fileName;
    QStringList m_lines;
};
