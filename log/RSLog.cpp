#include "log/RSLog.h"

#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cerrno>

#include <signal.h>

namespace
{

constexpr std::array<const char *, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS ", "TAB", "LF ",
    "VT ", "FF ", "CR ", "SO ", "SI ", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM ", "SUB", "ESC", "FS ", "GS ", "RS ", "US "};

const char kHexDigits[] = "0123456789ABCDEF";

// TAB, "1193:02:47.295" (the longest time), TAB, "TX", TAB, name, TAB, decimal, TAB, "$" and
// hex, TAB, character, TAB, CR LF.
constexpr qsizetype kLongestByteLine = 1 + 14 + 1 + 2 + 1 + 3 + 1 + 3 + 1 + 3 + 1 + 1 + 1 + 2;

void appendDigits(QByteArray &out, quint32 value, int minDigits)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < minDigits; ++i)
        out.append('0');
    while (n > 0)
        out.append(digits[--n]);
}

// A text that Windows-1252 cannot hold keeps its place with "?" for each such character, and
// a line break inside it becomes a blank: the log never fails on a text, and every Write stays
// one line of the file.
QByteArray logBytes(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            clean.append(u' ');
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean.append(u'?');
            ++i;
        } else if (!TextFile::isCp1252(QString(c))) {
            clean.append(u'?');
        } else {
            clean.append(c);
        }
    }
    return TextFile::toCp1252(clean);
}

constexpr char kHeader[] = "Vespira 1.0 log file\r\n";
constexpr qint64 kHeaderSize = sizeof(kHeader) - 1;

// Appends the whole of the spill file to out, in blocks; false when it could not be read or the
// copy could not be written.
bool copySpill(QFile &out, const QString &spillFile)
{
    QFile in(spillFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kBlock = 1024 * 1024;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), kBlock);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(block.constData(), n) != n)
            return false;
    }
}

// Writes the header (when asked), the spilled lines (when there are any) and the lines, then
// closes the file; false when any step failed. The file is closed on every path.
bool writeAndClose(QFile &file, bool withHeader, const QString &spillFile, const QByteArray &lines)
{
    bool ok = !withHeader || file.write(kHeader, kHeaderSize) == kHeaderSize;
    ok = ok && (spillFile.isEmpty() || copySpill(file, spillFile));
    ok = ok && file.write(lines) == lines.size();
    ok = file.flush() && ok;
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace

TRSLog::TRSLog(QObject *Owner) : QObject(Owner) {}

TRSLog::~TRSLog()
{
    dropSpill();
}

bool TRSLog::Reset()
{
    if (!Enabled || Filename.isEmpty())
        return false;
    PendingLines.clear();
    dropSpill();
    QFile file(Filename);
    QString why;
    if (!TextFile::openRegular(file, QIODevice::WriteOnly | QIODevice::Truncate, why))
        return false;
    return writeAndClose(file, true, QString(), QByteArray());
}

bool TRSLog::Save()
{
    if (!Enabled || Filename.isEmpty() || (PendingLines.isEmpty() && m_spillFile.isEmpty()))
        return true;
    QFile file(Filename);
    const bool existed = QFileInfo::exists(Filename);
    // A FIFO or device in the log's place would hold up or swallow the end of a transfer.
    QString why;
    bool ok = TextFile::openRegular(file, QIODevice::WriteOnly | QIODevice::Append, why);
    if (ok)
        ok = writeAndClose(file, !existed, m_spillFile, PendingLines);
    PendingLines.clear();
    dropSpill();
    if (!ok)
        emit Beep();
    return ok;
}

void TRSLog::spillIfFull()
{
    // Without a log file there is no place beside it: the lines wait in memory for one.
    if (PendingLines.size() < SpillThreshold || Filename.isEmpty())
        return;
    bool ok = false;
    QString spillFile = m_spillFile;
    if (spillFile.isEmpty()) {
        // A name of its own: a command run beside the window writes the same log file.
        QTemporaryFile file(Filename + QLatin1Char('.') +
                            QString::number(QCoreApplication::applicationPid()) +
                            QStringLiteral(".XXXXXX.spill"));
        file.setAutoRemove(false);
        if (file.open()) {
            spillFile = file.fileName();
            ok = writeAndClose(file, false, QString(), PendingLines);
        }
    } else {
        QFile file(spillFile);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
             writeAndClose(file, false, QString(), PendingLines);
    }
    // The buffer keeps its room for the next block.
    PendingLines.truncate(0);
    m_spillFile = spillFile;
    if (ok)
        return;
    // As a failed Save: every pending line is lost, the transfer goes on.
    dropSpill();
    emit Beep();
}

void TRSLog::RemoveStaleSpills() const
{
    if (Filename.isEmpty())
        return;
    const QFileInfo log(Filename);
    const QString prefix = log.fileName() + QLatin1Char('.');
    const QFileInfoList spills =
        log.dir().entryInfoList({prefix + QStringLiteral("*.spill")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &spill : spills) {
        // The name: prefix, process id, ".", unique part, ".spill".
        const QString rest = spill.fileName().mid(prefix.size());
        bool isNumber = false;
        const qint64 pid = rest.left(rest.indexOf(QLatin1Char('.'))).toLongLong(&isNumber);
        if (isNumber && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(spill.filePath());
    }
}

void TRSLog::dropSpill()
{
    if (m_spillFile.isEmpty())
        return;
    QFile::remove(m_spillFile);
    m_spillFile.clear();
}

void TRSLog::Write(quint32 Time, quint8 Value, const QString &Text, quint8 Kind)
{
    if (!Enabled)
        return;
    switch (Kind) {
    case wkStatus:
        if (LogItems.testFlag(itlStatus))
            appendText(Text);
        break;
    case wkTxCode:
    case wkRxCode:
        if (LogItems.testFlag(itlCode))
            appendByteLine(Time, Value, Kind == wkTxCode, false);
        break;
    case wkTxData:
    case wkRxData:
        if (LogItems.testFlag(itlData))
            appendByteLine(Time, Value, Kind == wkTxData, true);
        break;
    case wkText:
        appendText(Text);
        break;
    default:
        break;
    }
    spillIfFull();
}

void TRSLog::makeRoom(qsizetype Bytes)
{
    const qsizetype size = PendingLines.size();
    if (PendingLines.capacity() - size >= Bytes)
        return;
    // Grow by an eighth rather than doubling: a transfer with a line per byte can collect
    // hundreds of megabytes, and a doubled buffer could hold nearly twice the text. Large
    // buffers grow in place (realloc), so the smaller steps cost few copies.
    PendingLines.reserve(size + Bytes + std::max<qsizetype>(size / 8, 4096));
}

void TRSLog::appendText(const QString &Text)
{
    if (Text.isEmpty())
        return;
    const QByteArray bytes = logBytes(Text);
    makeRoom(bytes.size() + 2);
    PendingLines.append(bytes);
    PendingLines.append("\r\n", 2);
}

void TRSLog::appendByteLine(quint32 Time, quint8 Value, bool Transmitted, bool Data)
{
    makeRoom(kLongestByteLine);
    QByteArray &out = PendingLines;
    out.append('\t');
    if (LogItems.testFlag(itlTiming)) {
        // Hours go on past 24: a transfer's elapsed time is no time of day.
        appendDigits(out, Time / 3600000, 2);
        out.append(':');
        appendDigits(out, Time / 60000 % 60, 2);
        out.append(':');
        appendDigits(out, Time / 1000 % 60, 2);
        out.append('.');
        appendDigits(out, Time % 1000, 3);
        out.append('\t');
    }
    out.append(Transmitted ? "TX\t" : "RX\t", 3);
    out.append(!Data && Value < 32 ? kControlNames[Value] : "   ", 3);
    out.append('\t');
    appendDigits(out, Value, 3);
    out.append("\t$", 2);
    out.append(kHexDigits[Value >> 4]);
    out.append(kHexDigits[Value & 0xF]);
    out.append('\t');
    if (Data && Value >= 32) {
        out.append(char(Value));
        out.append('\t');
    }
    out.append("\r\n", 2);
}
