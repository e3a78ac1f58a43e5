#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The bytes of a file shown in the viewer and the bytes the editor holds. The editor always
// holds UTF-8; a file may be 8-bit Windows-1252 text, or UTF-8 or UTF-16 text with a byte-order
// mark. Line breaks are kept exactly as they stand, so an unchanged text converts back to the
// very bytes it came from. A NUL character stands in the editor as the character of code 1,
// because the editor and the clipboard end their strings at a NUL; a file that already holds
// code 1 keeps its NULs as they are, so that neither code is turned into the other.

enum class TViewEncoding { Ansi, Utf8, Utf16LE, Utf16BE };
enum class TLineBreak { CRLF, LF, CR };

// How a file was read, and so how it is written back.
struct TViewFormat {
    TViewEncoding Encoding = TViewEncoding::Ansi;
    // The break that new lines get: the one kind the file holds, CR LF when it holds none or
    // several kinds.
    TLineBreak LineBreak = TLineBreak::CRLF;
    // NUL characters stand as code 1 in the editor.
    bool NulAsSoh = true;
};

// Receives the editor's bytes chunk after chunk.
using TViewSink = std::function<void(const char *data, qsizetype size)>;

// Reads the file at path in chunks and hands its text to sink as editor bytes. When the reading
// must begin again (an encoding that turns out not to fit, a code 1 after a NUL), restart is
// called before the first chunk comes again. Raises Error when the file cannot be read or is no
// regular file (a FIFO, a device, a folder), without waiting on it.
TViewFormat ReadViewFile(const QString &path, const TViewSink &sink,
                         const std::function<void()> &restart);

// The whole conversion in memory: the file's bytes to editor bytes, and back.
QByteArray DecodeViewBytes(const QByteArray &file, TViewFormat *format);
// Raises Error naming path when a character of text has no place in the file's encoding.
QByteArray EncodeViewBytes(QByteArrayView text, const TViewFormat &format,
                           const QString &path = QString());

// Writes text in format to path. A file without write permission is refused; the old file is
// replaced only once the new content is completely written. Raises Error naming the file.
void WriteViewFile(const QString &path, QByteArrayView text, const TViewFormat &format);

// The line break bytes of a kind.
QByteArray LineBreakBytes(TLineBreak lineBreak);
