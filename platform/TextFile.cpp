/*
 * Converts between QString and the Windows-1252 bytes of the data files, splits and joins CR LF
 * lines, and opens, reads and replaces those files while refusing anything but a regular file.
 * byteOf and fromCp1252 share kHighControls, one looking up by character and the other by byte, so
 * the two directions stay inverse. readLines runs readBytes, fromCp1252 and splitLines in turn,
 * and writeLines runs joinLines and then writeBytes. readBytes opens through openRegular, while
 * writeBytes checks the path itself and leaves the replacement to QSaveFile.
 */
#include "platform/TextFile.h"

#include "platform/Error.h"
#include "platform/FileError.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Characters of the bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the byte of a character, or -1 when it has none: below 0x80 and in 0xA0..0xFF the value
// is the byte, and otherwise the table is searched, so a character found at index 3 gives 0x83.
int byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

namespace TextFile
{

QString notRegular(unsigned mode)
{
    // The texts are only marked for extraction here and translated below; a symbolic link, met
    // when links are refused, falls to the last, general text.
    const char *why =
        S_ISDIR(mode)    ? QT_TRANSLATE_NOOP("TextFile", "it is a folder, not a regular file")
        : S_ISFIFO(mode) ? QT_TRANSLATE_NOOP("TextFile", "it is a FIFO, not a regular file")
        : S_ISCHR(mode)
            ? QT_TRANSLATE_NOOP("TextFile", "it is a character device, not a regular file")
        : S_ISBLK(mode)  ? QT_TRANSLATE_NOOP("TextFile", "it is a block device, not a regular file")
        : S_ISSOCK(mode) ? QT_TRANSLATE_NOOP("TextFile", "it is a socket, not a regular file")
                         : QT_TRANSLATE_NOOP("TextFile", "it is not a regular file");
    return QCoreApplication::translate("TextFile", why);
}

QString fromCp1252(const QByteArray &bytes)
{
    // One character per byte, so the size is known in advance and every slot is written below.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = (u >= 0x80 && u < 0xA0) ? QChar(kHighControls[u - 0x80]) : QChar(char16_t(u));
    }
    return text;
}

QByteArray toCp1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const int b = byteOf(c.unicode());
        // The first character without a byte stops the conversion; its code is padded to four hex
        // digits, so 0x100 shows as 0100.
        if (b < 0)
            throw Error(QCoreApplication::translate(
                            "TextFile", "The character \"%1\" (U+%2) of \"%3\" cannot be stored "
                                        "in a Windows-1252 file.")
                            .arg(c)
                            .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                            .arg(excerpt(text)));
        *out++ = char(b);
    }
    return bytes;
}

bool isCp1252(const QString &text)
{
    for (const QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

QStringList splitLines(const QString &text)
{
    // A text that ends in LF splits into one more, empty element, dropped here: a CR LF b CR LF
    // gives "a CR", "b CR" and "", and then a and b once the CRs go; an empty text gives no line
    // at all.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

QString escapeControls(QStringView text, LineBreaks lineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(u) || (u == u'\n' && lineBreaks == LineBreaks::Keep))
            out += c;
        else
            out += QStringLiteral("\\x") +
                   QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

QString excerpt(QStringView text)
{
    constexpr qsizetype kMost = 80;
    if (text.size() <= kMost)
        return escapeControls(text);
    // 77 characters plus the three dots make the 80; a text of 80 or fewer is only escaped, and
    // escaping can make either result longer.
    return escapeControls(text.first(kMost - 3)) + QStringLiteral("...");
}

bool pathTaken(const QString &path)
{
    struct stat info {
    };
    // lstat does not follow a link, so a dangling link still counts as taken.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool openRegular(QFile &file, QIODevice::OpenMode mode, QString &why, Links links)
{
    const QString path = file.fileName();
    const QByteArray encoded = QFile::encodeName(path);
    const bool follow = links == Links::Follow;
    struct stat info {
    };
    if ((follow ? ::stat(encoded.constData(), &info) : ::lstat(encoded.constData(), &info)) == 0 &&
        !S_ISREG(info.st_mode)) {
        why = notRegular(info.st_mode);
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer or on a device; it is
    // cleared once the descriptor is known to be a regular file, so later reads and writes block
    // as usual.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW);
    if (mode & QIODevice::WriteOnly) {
        flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
        flags |= O_CREAT;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
    } else {
        flags |= O_RDONLY;
    }
    int fd = -1;
    do {
        // A signal caught during open makes it fail with EINTR, and then it is retried; 0666 is
        // reduced by the process umask.
        fd = ::open(encoded.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = SystemErrorText(errno);
        return false;
    }
    // The path may have changed since it was looked at: the open file decides.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = notRegular(info.st_mode);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Truncating waits until the file is known to be a regular one.
    if ((mode & QIODevice::Truncate) && ::ftruncate(fd, 0) != 0) {
        why = SystemErrorText(errno);
        ::close(fd);
        return false;
    }
    // On success the QFile owns the descriptor and closes it; on failure the descriptor stays this
    // function's to close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        why = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

QString cannotRead(const QString &path, const QString &why)
{
    return QCoreApplication::translate("TextFile", "Cannot read the file \"%1\": %2.")
        .arg(path, why);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    QString why;
    if (!openRegular(file, QIODevice::ReadOnly, why))
        throw Error(cannotRead(path, why));
    if (file.size() > kMostBytes)
        throw Error(QCoreApplication::translate(
                        "TextFile", "Cannot read the file \"%1\": at %2 bytes it is too large "
                                    "for a data file of this program (at most %3).")
                        .arg(path, QString::number(file.size()), QString::number(kMostBytes)));
    // Cleared so that FileErrorText reads only an errno set by the reads below.
    errno = 0;
    // Read at the size it has, so that a small file costs no buffer of the limit's size; a file
    // that grows meanwhile is read on, and cut at the limit rather than read without end.
    QByteArray bytes = file.read(std::min(file.size(), kMostBytes));
    // A 1000-byte file is read as 1000 bytes; if it grew to 1500 meanwhile, the second read takes
    // at most the limit less the 1000 already held.
    if (bytes.size() < kMostBytes && !file.atEnd())
        bytes += file.read(kMostBytes - bytes.size());
    if (file.error() != QFileDevice::NoError)
        throw Error(cannotRead(path, FileErrorText(file, errno)));
    return bytes;
}

QStringList readLines(const QString &path)
{
    return splitLines(fromCp1252(readBytes(path)));
}

void writeBytes(const QString &path, const QByteArray &bytes, Replace how)
{
    const auto fail = [&path](const QString &why) {
        throw Error(QCoreApplication::translate("TextFile", "Cannot write the file \"%1\": %2.")
                        .arg(path, why));
    };
    struct stat info {
    };
    // stat follows links, so a link to a regular file passes this check.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        fail(notRegular(info.st_mode));
    QSaveFile file(path);
    // With the fallback, QSaveFile writes straight into the existing file when it cannot make its
    // temporary file beside it.
    file.setDirectWriteFallback(how == Replace::InPlaceIfNeeded);
    errno = 0;
    // Unbuffered, so that a full disk fails the write here: a buffered write only fails at the
    // flush inside commit(), which then puts the short file in place all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(FileErrorText(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Not committed, the new content goes with the object.
        fail(FileErrorText(file, errno));
    }
    errno = 0;
    if (!file.commit())
        fail(FileErrorText(file, errno));
}

void writeLines(const QString &path, const QStringList &lines, Replace how)
{
    writeBytes(path, joinLines(lines), how);
}

} // namespace TextFile
