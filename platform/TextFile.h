#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's data files (settings, store, export, language, log) are Windows-1252 text
// with CR LF line ends, so that they move between PCs unchanged. These functions are the one
// place where text meets those bytes.
namespace TextFile {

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

// Reads a whole text file. Raises Error naming the file and the reason when it cannot be read.
QStringList readLines(const QString &path);

// Writes the lines, each ended by CR LF, replacing the file as a whole: the old content stays
// until the new one is complete. Raises Error naming the file and the reason.
void writeLines(const QString &path, const QStringList &lines);

// Writes bytes as the whole file, replacing it only once the new content is complete.
// Raises Error naming the file and the reason.
void writeBytes(const QString &path, const QByteArray &bytes);

} // namespace TextFile
