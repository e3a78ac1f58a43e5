/*
 * Keeps the whole INI file as a list of lines and answers every read and write by scanning that
 * list with find(), which locates a section's header, the first matching key inside it and the
 * section's last non-blank line. Readers split the key's line anew on each call. Writers change,
 * insert or append single lines, so every untouched line keeps its exact text. Nothing reaches the
 * disk until updateFile() checks that every line fits Windows-1252 and hands the list to TextFile
 * to write.
 */
#include "platform/IniFile.h"

#include "platform/Error.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>
#include <utility>

namespace
{

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs are trimmed, so any other character at either end stays part of a name or
// value.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// True when the line is a section header "[Name]"; name then holds the name.
bool sectionName(QStringView line, QStringView &name)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    QStringView inner = t.sliced(1);
    const qsizetype close = inner.indexOf(QLatin1Char(']'));
    // A header needs no closing "]", and text after the "]" is dropped: "[Main" and "[Main] x"
    // both name Main.
    if (close >= 0)
        inner = inner.first(close);
    name = trimBlanks(inner);
    return true;
}

// The value of a digit in base 10 or 16, -1 for any other character; letters count only in base
// 16, in either case.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Splits a key line "Key=Value"; false for comments and lines without "=".
bool splitKeyLine(QStringView line, QStringView &key, QStringView &value)
{
    const QStringView t = trimBlanks(line);
    // A line starting with ";" is a comment even when it holds "=". The split is at the first "=",
    // so a value may itself hold "=": "A=b=c" gives key A and value "b=c".
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = trimBlanks(t.first(eq));
    value = trimBlanks(t.sliced(eq + 1));
    return true;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{
    // A missing file leaves no lines: every read gives its default and the first write starts a
    // new file.
    if (!QFileInfo::exists(m_fileName))
        return;
    m_lines = TextFile::readLines(m_fileName);
    // An editor that saved the file as UTF-8 may have put a byte-order mark before the first
    // section; read as Windows-1252 it would hide that section's header.
    const QString mark = TextFile::fromCp1252(QByteArrayLiteral("\xEF\xBB\xBF"));
    if (!m_lines.isEmpty() && m_lines.first().startsWith(mark))
        m_lines.first().remove(0, mark.size());
}

IniFile::Location IniFile::find(const QString &section, const QString &key) const
{
    Location at;
    // Until the section's header is found only headers are looked at. After it, the scan stops at
    // the next header, so only the first section of a name is searched and a later section of the
    // same name is never read.
    for (int i = 0; i < m_lines.size(); ++i) {
        QStringView name;
        const bool isHeader = sectionName(m_lines[i], name);
        if (at.sectionLine < 0) {
            if (isHeader && sameName(name, section)) {
                at.sectionLine = i;
                at.lastLine = i;
            }
            continue;
        }
        if (isHeader)
            break; // the next section
        // lastLine follows the last non-blank line, so a new key goes right after it and any blank
        // lines before the next header stay below it.
        if (!trimBlanks(m_lines[i]).isEmpty())
            at.lastLine = i;
        QStringView k, v;
        // Only the first matching key counts. A comment line never matches, because splitKeyLine
        // refuses it.
        if (at.keyLine < 0 && splitKeyLine(m_lines[i], k, v) && sameName(k, key))
            at.keyLine = i;
    }
    return at;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return find(section, key).keyLine >= 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    // Only sectionLine is used here, so the key passed has no effect on the result.
    return find(section, QString()).sectionLine >= 0;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const Location at = find(section, key);
    if (at.keyLine < 0)
        return defaultValue;
    QStringView k, v;
    // find keeps only line numbers, so the line is split again to get its value.
    splitKeyLine(m_lines[at.keyLine], k, v);
    return v.first(qMin(v.size(), qsizetype(MaxValueLength))).toString();
}

bool IniFile::parseInteger(const QString &text, std::int32_t &value)
{
    QStringView t = trimBlanks(text);
    bool negative = false;
    // The sign comes before the "$" or "0x" prefix: "-$10" gives -16 and "$-10" is refused.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.sliced(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.sliced(1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.sliced(2);
    }
    if (t.isEmpty())
        return false;
    // A hexadecimal value takes the full 32 bits (so $FFFFFFFF is -1); a decimal one must fit
    // the signed range.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFu
                   : std::uint64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (const QChar c : t) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return false;
        // Magnitude is checked after each digit, so it never grows past limit × 16 + 15 and the
        // 64-bit sum cannot overflow.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    // Example: "-2147483648" reaches magnitude 2147483648, which the negative limit allows; 0u −
    // 0x80000000 is 0x80000000, the smallest int32. "$FFFFFFFF" keeps all 32 bits and reads as -1.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

std::int32_t IniFile::readInteger(const QString &section, const QString &key,
                                  std::int32_t defaultValue) const
{
    std::int32_t value = 0;
    // A missing key comes back as the empty string, which parseInteger refuses, so a missing key
    // and a non-integer value both give defaultValue.
    return parseInteger(readString(section, key, QString()), value) ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so "2" and "-1" read as true, "0" as false, and "abc"
    // as defaultValue.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // The check comes before any line changes. A line break would split the entry into several
    // lines of the file, and an "=" in the key would make the file read back a different key.
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value) ||
        key.contains(QLatin1Char('=')))
        throw Error(QCoreApplication::translate(
                        "IniFile", "The setting \"%1\" of the file \"%2\" cannot hold a line "
                                   "break or \"=\".")
                        .arg(key, m_fileName));
    const Location at = find(section, key);
    if (at.keyLine >= 0) {
        // The key keeps its spelling in the file; only its value changes.
        QStringView k, v;
        splitKeyLine(m_lines[at.keyLine], k, v);
        m_lines[at.keyLine] = k.toString() + QLatin1Char('=') + value;
    } else if (at.sectionLine >= 0) {
        // A new key goes right after the section's last non-blank line, ahead of the blank lines
        // that part it from the next section.
        m_lines.insert(at.lastLine + 1, key + QLatin1Char('=') + value);
    } else {
        // A missing section is appended at the very end of the file with its new key.
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(key + QLatin1Char('=') + value);
    }
}

void IniFile::writeInteger(const QString &section, const QString &key, std::int32_t value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    const Location at = find(section, QString());
    if (at.sectionLine < 0)
        return;
    int end = at.sectionLine + 1;
    QStringView name;
    // The section runs up to the next header, so its comments and blank lines go with it.
    while (end < m_lines.size() && !sectionName(m_lines[end], name))
        ++end;
    m_lines.remove(at.sectionLine, end - at.sectionLine);
}

void IniFile::updateFile() const
{
    // Every line is checked before anything is written, so a line Windows-1252 cannot hold leaves
    // the file on disk as it was.
    for (const QString &line : m_lines) {
        if (!TextFile::isCp1252(line))
            throw Error(QCoreApplication::translate(
                            "IniFile", "Cannot write the file \"%1\": the line \"%2\" holds a "
                                       "character that Windows-1252 cannot hold.")
                            .arg(m_fileName, TextFile::excerpt(line)));
    }
    // Settings must reach their file even when its folder takes no new file.
    TextFile::writeLines(m_fileName, m_lines, TextFile::Replace::InPlaceIfNeeded);
}
