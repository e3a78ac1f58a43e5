#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// The program's data files (settings, store, export, language, log) are Windows-1252 text
// with CR LF line ends, so that they move between PCs unchanged. These functions are the one
// place where text meets those bytes.
namespace TextFile
{

// Every byte has a character: the five bytes that Windows-1252 leaves undefined map to the
// C1 control of the same value, as Windows does, so that decoding never loses a byte.
QString fromCp1252(const QByteArray &bytes);

// Raises Error when the text holds a character that Windows-1252 cannot hold: a path or a
// name is never changed silently.
QByteArray toCp1252(const QString &text);

// True when every character of text has a Windows-1252 byte.
bool isCp1252(const QString &text);

// Splits on LF, dropping one CR before each LF; a last line without an end is kept.
QStringList splitLines(const QString &text);

// Each line followed by CR LF.
QByteArray joinLines(const QStringList &lines);

// C0 controls, DEL and the C1 controls.
constexpr bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The text with each control character (C0, DEL, C1) written as "\xHH", so that what a file or
// a user put in a name never acts on a terminal; LineBreaks::Keep leaves LF as it is.
enum class LineBreaks { Escape, Keep };
QString escapeControls(QStringView text, LineBreaks lineBreaks = LineBreaks::Escape);

// At most about 80 characters of text, for a message that quotes a line of a file: a longer
// text is cut and ends in "...", so that a huge line never fills a message box. Control
// characters are escaped as escapeControls does.
QString excerpt(QStringView text);

// The largest data file that is read (settings, store, export, language): a larger one is no
// file of this program, and reading it whole would only take the memory.
constexpr qsizetype kMostBytes = 4 * 1024 * 1024;

// True when path names anything, a link that points nowhere included: a file about to be
// written there would replace something of the user's (or land where the link points).
bool pathTaken(const QString &path);

// The message of a file that cannot be read, with the reason.
QString cannotRead(const QString &path, const QString &why);

// Why a file of this st_mode is refused as a data file: "it is a FIFO, not a regular file".
QString notRegular(unsigned mode);

// Whether a path that names a symbolic link is followed to its target.
enum class Links { Follow, Refuse };

// Opens file for mode only when its path names a regular file, or a link to one (unless links
// are refused); a missing file is created when mode writes. A FIFO, device, socket or folder is
// refused without waiting on it (nothing is read from it or written to it): false, and why
// tells the reason (the system's, such as "No space left on device", or "it is a FIFO, not a
// regular file"). What is opened is checked on the open file, so a path swapped meanwhile
// cannot slip another kind of file in.
bool openRegular(QFile &file, QIODevice::OpenMode mode, QString &why, Links links = Links::Follow);

// The bytes of a whole regular file. Raises Error naming the file and the reason when it
// cannot be read, is no regular file or is larger than kMostBytes.
QByteArray readBytes(const QString &path);

// Reads a whole text file. Raises Error naming the file and the reason when it cannot be read.
QStringList readLines(const QString &path);

// How a file is replaced when its folder takes no new file (a read-only folder in which the
// file itself may be written).
enum class Replace {
    Whole,           // fails: the old content stays until the new one is complete
    InPlaceIfNeeded, // the file is overwritten in place
};

// Replaces the file with bytes: the old content stays until the new one is complete (see
// Replace for a read-only folder), also when the disk fills up. An existing path that is no
// regular file is refused. Raises Error naming the file and the system's reason.
void writeBytes(const QString &path, const QByteArray &bytes, Replace how = Replace::Whole);

// Writes the lines, each ended by CR LF, as writeBytes does.
void writeLines(const QString &path, const QStringList &lines, Replace how = Replace::Whole);

} // namespace TextFile
