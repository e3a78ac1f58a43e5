/*
 * Converts between a viewer file's bytes and the UTF-8 bytes the editor holds, in both directions.
 * ReadViewFile and DecodeViewBytes both go through ReadDevice, which takes the encoding from the
 * byte-order mark and repeats ReadPass until one pass gets through. Each pass streams the file in
 * chunks, turns them into UTF-8, swaps NUL for code 1 while that is allowed, counts line breaks
 * and hands each chunk to the sink. A pass that fails changes the format, so the next pass reads
 * differently, and the caller's restart callback drops what the sink already got. EncodeViewBytes
 * undoes the conversion piece by piece, and WriteViewFile checks the read-only mark before it
 * writes the result.
 */
#include "viewer/RSViewFile.h"

#include "platform/Error.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace
{

// Large enough to read fast, small enough that a chunk and its conversion cost little memory.
constexpr qsizetype kChunk = qsizetype(4) << 20;

bool IsAscii(QByteArrayView bytes)
{
    // Every byte is ORed together, so the result stays below 0x80 only when no byte has its high
    // bit set; an empty view counts as ASCII.
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

QByteArray ByteOrderMark(TViewEncoding encoding)
{
    // Ansi has no mark, so a read skips no bytes and a write starts with nothing.
    switch (encoding) {
    case TViewEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TViewEncoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TViewEncoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case TViewEncoding::Ansi:
        break;
    }
    return {};
}

TViewEncoding EncodingOf(const QByteArray &head)
{
    // A head shorter than every mark, an empty file for instance, falls through to Ansi.
    for (const TViewEncoding e :
         {TViewEncoding::Utf8, TViewEncoding::Utf16LE, TViewEncoding::Utf16BE}) {
        if (head.startsWith(ByteOrderMark(e)))
            return e;
    }
    return TViewEncoding::Ansi;
}

bool IsUtf16(TViewEncoding e)
{
    return e == TViewEncoding::Utf16LE || e == TViewEncoding::Utf16BE;
}

// Surrogates only in pairs: anything else would not survive the way back to UTF-16.
bool IsWholeUtf16(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A high surrogate counts only when a low one follows it directly; a high surrogate as
            // the last unit fails.
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate())
                return false;
            // Skips the low half of the pair that was just checked.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Counts the kinds of line break in the editor's bytes, also across chunk boundaries.
class TBreakCounter
{
public:
    void Add(QByteArrayView bytes)
    {
        const char *p = bytes.data();
        const char *end = p + bytes.size();
        if (p == end)
            return;
        // A CR that ended the previous chunk is counted only now, because only now can we see
        // whether an LF follows it.
        if (m_pendingCR) {
            m_pendingCR = false;
            ++m_cr;
            if (*p == '\n') {
                ++m_crlf;
                --m_lf; // counted again below
            }
        }
        m_lf += std::count(p, end, '\n');
        while ((p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p))))) {
            // A CR that is the last byte waits for the next chunk; Kind still counts it if no
            // chunk follows.
            if (++p == end) {
                m_pendingCR = true;
                break;
            }
            ++m_cr;
            if (*p == '\n')
                ++m_crlf;
        }
    }

    TLineBreak Kind() const
    {
        // Examples: "a\nb\n" holds lone LFs only and gives LF; "a\r\nb\r\n" holds one kind, CR LF,
        // which falls through to CRLF; no breaks, or two kinds mixed, also give CRLF.
        const qint64 cr = m_cr + (m_pendingCR ? 1 : 0);
        const qint64 crlf = m_crlf;
        const qint64 loneCR = cr - crlf;
        const qint64 loneLF = m_lf - crlf;
        const int kinds = (crlf > 0) + (loneCR > 0) + (loneLF > 0);
        if (kinds == 1 && loneLF > 0)
            return TLineBreak::LF;
        if (kinds == 1 && loneCR > 0)
            return TLineBreak::CR;
        return TLineBreak::CRLF;
    }

private:
    bool m_pendingCR = false;
    qint64 m_cr = 0;
    qint64 m_crlf = 0;
    qint64 m_lf = 0;
};

[[noreturn]] void RaiseReadError(const QString &path, const QString &why)
{
    throw Error(TextFile::cannotRead(path, why));
}

// One pass over the file in format. Returns false, with format changed, when the pass must
// begin again: UTF-16 that does not decode cleanly is read as 8-bit text instead, and a file
// that holds code 1 after a NUL has been turned into code 1 keeps its NULs.
bool ReadPass(QIODevice &in, const QString &path, TViewFormat &format, const TViewSink &sink)
{
    // Every pass starts from byte 0, so a pass that runs again after a change of format reads the
    // whole file once more.
    if (!in.seek(0))
        RaiseReadError(path, in.errorString());
    // The mark skipped is the one of the current encoding; after a fall back to Ansi it is empty,
    // so the mark's bytes are read as text.
    const qsizetype bom = ByteOrderMark(format.Encoding).size();
    if (in.read(bom).size() != bom)
        RaiseReadError(path, in.errorString());

    TBreakCounter breaks;
    bool sawNul = false;
    QByteArray carry;
    const QStringDecoder::Encoding utf16 = format.Encoding == TViewEncoding::Utf16BE
                                               ? QStringDecoder::Utf16BE
                                               : QStringDecoder::Utf16LE;
    for (;;) {
        QByteArray chunk = in.read(kChunk);
        // An empty read before the end is a read failure. The empty read at the end still makes
        // one more round, so that the UTF-16 carry is checked and decoded.
        if (chunk.isEmpty() && !in.atEnd())
            RaiseReadError(path, in.errorString());
        const bool last = chunk.isEmpty();
        QByteArray out;
        switch (format.Encoding) {
        case TViewEncoding::Utf8:
            out = chunk;
            break;
        case TViewEncoding::Ansi:
            // ASCII bytes are the same in UTF-8, so a pure ASCII chunk is sent on unconverted.
            // Windows-1252 uses one byte per character, so a chunk can be cut anywhere.
            out = IsAscii(chunk) ? chunk : TextFile::fromCp1252(chunk).toUtf8();
            break;
        case TViewEncoding::Utf16LE:
        case TViewEncoding::Utf16BE: {
            QByteArray units = carry + chunk;
            carry.clear();
            // An odd number of bytes at the end cannot be UTF-16.
            if (last && !units.isEmpty() && units.size() % 2) {
                format.Encoding = TViewEncoding::Ansi;
                return false;
            }
            if (!last) {
                // A chunk ends on a whole unit and never between the two halves of a pair.
                qsizetype keep = units.size() % 2;
                if (units.size() - keep >= 2) {
                    const qsizetype at = units.size() - keep - 2;
                    const auto hi =
                        uchar(units[format.Encoding == TViewEncoding::Utf16BE ? at : at + 1]);
                    if (hi >= 0xD8 && hi <= 0xDB)
                        keep += 2;
                }
                carry = units.right(keep);
                units.chop(keep);
            }
            // Stateless decodes each chunk on its own; ConvertInitialBom keeps a U+FEFF at the
            // start of a chunk as a character instead of dropping it.
            QStringDecoder decoder(utf16, QStringDecoder::Flag::Stateless |
                                              QStringDecoder::Flag::ConvertInitialBom);
            const QString text = decoder.decode(units);
            // Any decoding error or unpaired surrogate makes the next pass read the whole file as
            // Windows-1252.
            if (decoder.hasError() || !IsWholeUtf16(text)) {
                format.Encoding = TViewEncoding::Ansi;
                return false;
            }
            out = text.toUtf8();
            break;
        }
        }
        if (format.NulAsSoh) {
            // Once code 1 turns up, NULs must stay NULs. A restart is needed only when earlier
            // chunks already had NULs turned into code 1; otherwise what was sent so far holds no
            // NUL and can stay. A chunk that holds both codes keeps its NULs, because the else
            // branch does not run.
            if (out.contains('\x01')) {
                format.NulAsSoh = false;
                if (sawNul)
                    return false;
            } else if (out.contains('\0')) {
                sawNul = true;
                out.replace('\0', '\x01');
            }
        }
        // Line breaks are counted on the editor's bytes, after conversion.
        breaks.Add(out);
        if (!out.isEmpty())
            sink(out.constData(), out.size());
        if (last)
            break;
    }
    // The kind of break is set only after a complete pass.
    format.LineBreak = breaks.Kind();
    return true;
}

TViewFormat ReadDevice(QIODevice &in, const QString &path, const TViewSink &sink,
                       const std::function<void()> &restart)
{
    TViewFormat format;
    // peek reads without consuming bytes, so ReadPass still sees the mark.
    format.Encoding = EncodingOf(in.peek(3));
    // Each restart clears a flag that never comes back: the encoding falls to Ansi at most once
    // and NulAsSoh turns false at most once. So there are at most three passes.
    while (!ReadPass(in, path, format, sink)) {
        if (restart)
            restart();
    }
    return format;
}

} // namespace

QByteArray LineBreakBytes(TLineBreak lineBreak)
{
    switch (lineBreak) {
    case TLineBreak::LF:
        return QByteArrayLiteral("\n");
    case TLineBreak::CR:
        return QByteArrayLiteral("\r");
    case TLineBreak::CRLF:
        break;
    }
    return QByteArrayLiteral("\r\n");
}

TViewFormat ReadViewFile(const QString &path, const TViewSink &sink,
                         const std::function<void()> &restart)
{
    // A FIFO or a device would keep a plain open waiting for a writer or for data for ever.
    QFile file(path);
    QString why;
    // openRegular refuses anything that is not a regular file and fills why with the reason.
    if (!TextFile::openRegular(file, QIODevice::ReadOnly, why))
        RaiseReadError(path, why);
    return ReadDevice(file, path, sink, restart);
}

QByteArray DecodeViewBytes(const QByteArray &file, TViewFormat *format)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QByteArray text;
    // The path is empty, so errors name no file. A restart clears what the earlier pass appended.
    const TViewFormat read = ReadDevice(
        buffer, QString(), [&text](const char *data, qsizetype size) { text.append(data, size); },
        [&text] { text.clear(); });
    if (format)
        *format = read;
    return text;
}

QByteArray EncodeViewBytes(QByteArrayView text, const TViewFormat &format, const QString &path)
{
    QByteArray result = ByteOrderMark(format.Encoding);
    // Only a capacity hint: UTF-16 takes at most two bytes for each UTF-8 byte, plus the mark.
    result.reserve(IsUtf16(format.Encoding) ? 2 * text.size() + 2 : text.size() + 3);
    QStringEncoder utf16(format.Encoding == TViewEncoding::Utf16BE ? QStringEncoder::Utf16BE
                                                                   : QStringEncoder::Utf16LE,
                         QStringEncoder::Flag::Stateless);
    qsizetype pos = 0;
    while (pos < text.size()) {
        // Cut on a character boundary: a UTF-8 continuation byte never starts a piece.
        qsizetype end = std::min(text.size(), pos + kChunk);
        // Example: if the chunk limit falls on the second byte of a three-byte character, end
        // moves back to that character's lead byte. The check end > pos never lets a piece become
        // empty.
        while (end < text.size() && end > pos && (uchar(text[end]) & 0xC0) == 0x80)
            --end;
        QByteArray piece = text.sliced(pos, end - pos).toByteArray();
        pos = end;
        if (format.NulAsSoh)
            piece.replace('\x01', '\0');
        if (format.Encoding == TViewEncoding::Utf8 ||
            (format.Encoding == TViewEncoding::Ansi && IsAscii(piece))) {
            result += piece;
            continue;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString chars = utf8.decode(piece);
        if (utf8.hasError())
            throw Error(
                QCoreApplication::translate("TFView", "The text for \"%1\" is not valid UTF-8.")
                    .arg(path));
        if (IsUtf16(format.Encoding)) {
            result += utf16.encode(chars);
            continue;
        }
        // The whole piece is checked first, which is quick; only when it fails is the piece walked
        // again to name the first character that does not fit.
        if (!TextFile::isCp1252(chars)) {
            for (const QChar c : chars) {
                if (!TextFile::isCp1252(QString(c)))
                    throw Error(QCoreApplication::translate(
                                    "TFView", "The character \"%1\" (U+%2) cannot be stored in "
                                              "the Windows-1252 file \"%3\".")
                                    .arg(c)
                                    .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                    .arg(path));
            }
        }
        result += TextFile::toCp1252(chars);
    }
    return result;
}

void WriteViewFile(const QString &path, QByteArrayView text, const TViewFormat &format)
{
    // The read-only mark is honoured whoever runs the program, the administrator too.
    const QFileInfo info(path);
    // Only the owner's write bit of an existing file is checked; a file that does not yet exist
    // may be created.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        throw Error(
            QCoreApplication::translate("TFView", "Cannot write the file \"%1\": it is read-only.")
                .arg(path));
    // The text is encoded before writeBytes runs, so a character that does not fit raises before
    // anything is written.
    TextFile::writeBytes(path, EncodeViewBytes(text, format, path));
}
