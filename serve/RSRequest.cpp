#include "serve/RSRequest.h"

#include "platform/Error.h"
#include "platform/TextFile.h"
#include "transfer/RSTrans.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMultiHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <tuple>

using namespace Qt::StringLiterals;

namespace
{

constexpr int MaxProgramDigits = 8;
constexpr int Sub = 0x1a; // ends a file of old systems
constexpr qsizetype MaxNameLength = 255;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Tape feed, line ends and the control characters of a tape: nothing a program says.
bool IsFeed(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool IsBlockEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The number of an address at Pos whose letter is one of Letters: one to MaxProgramDigits
// digits that no further digit or letter follows.
std::optional<int> AddressNumber(const QByteArray &line, qsizetype pos, const char *letters)
{
    if (pos >= line.size() || !std::strchr(letters, line.at(pos)) || line.at(pos) == '\0')
        return std::nullopt;
    qsizetype end = pos + 1;
    while (end < line.size() && IsDigit(line.at(end)))
        ++end;
    const qsizetype digits = end - pos - 1;
    if (digits < 1 || digits > MaxProgramDigits || (end < line.size() && IsLetter(line.at(end))))
        return std::nullopt;
    return line.mid(pos + 1, digits).toInt();
}

// An address that is the whole of Text: one of Letters and one to MaxProgramDigits digits.
std::optional<int> WholeAddress(const QString &text, const char *letters)
{
    const QByteArray latin = text.toLatin1();
    if (latin.size() < 2 || latin.size() > MaxProgramDigits + 1 || text.size() != latin.size() ||
        !std::strchr(letters, latin.at(0)) || latin.at(0) == '\0')
        return std::nullopt;
    for (qsizetype i = 1; i < latin.size(); ++i) {
        if (!IsDigit(latin.at(i)))
            return std::nullopt;
    }
    return latin.mid(1).toInt();
}

// A file name that a request may use: no path, no "..", nothing the control could not show.
bool IsPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > MaxNameLength || name == "."_L1 || name.contains(".."_L1))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The number a request or a file name stands for: "O1234", "1234", "o01234".
std::optional<int> NameNumber(const QString &name)
{
    return WholeAddress(name.startsWith(u'O', Qt::CaseInsensitive) ? name : u'O' + name, "Oo");
}

// A file name without its last extension ("FLANGE.NC" gives "FLANGE"); the name itself when it
// has none.
QString WithoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// The text of a comment line: printable characters of Latin-1 (as a request takes the bytes it
// brings) in upper case where there is one, nothing that would end the comment or the send.
QByteArray CommentText(const QString &text, char startCode, char endCode)
{
    QByteArray comment;
    comment.reserve(text.size());
    for (const QChar q : text) {
        const char16_t upper = q.toUpper().unicode();
        const char16_t u = upper <= 0xFF ? upper : q.unicode();
        char c = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF) ? char(u) : '-';
        if (c == '(')
            c = '[';
        else if (c == ')')
            c = ']';
        if (c == '%' || c == startCode || c == endCode)
            c = '-';
        comment += c;
    }
    return comment;
}

QByteArray ShortProgram(int requestNumber, const QStringList &comments, char startCode,
                        char endCode)
{
    const QByteArray eol("\r\n");
    QByteArray program;
    program += startCode + eol;
    program += 'O' + QByteArray::number(requestNumber).rightJustified(4, '0') + eol;
    for (const QString &comment : comments)
        program += '(' + CommentText(comment, startCode, endCode) + ')' + eol;
    program += "M30" + eol;
    program += endCode + eol;
    return program;
}

// Where the program from a block lies in a program: the bytes before HeadEnd, then those from
// From to the end.
struct TBlockSpan {
    qint64 HeadEnd = 0;
    qint64 From = 0;
};

// How much of a program a search for a block reads at once.
constexpr qint64 ScanBytes = 64 * 1024;
// A block number with more significant digits than this is none that a request can name.
constexpr qsizetype MostBlockDigits = MaxProgramDigits + 1;

[[noreturn]] void CannotRead(const QIODevice &program)
{
    const auto *file = qobject_cast<const QFile *>(&program);
    throw Error(TextFile::cannotRead(file ? file->fileName() : QString(), program.errorString()));
}

// Reads Program from its start to find the block numbered Wanted (its digits without leading
// zeros) and the first numbered block, a piece at a time.
std::optional<TBlockSpan> FindBlock(QIODevice &program, const QByteArray &wanted)
{
    if (!program.seek(0))
        CannotRead(program);
    enum class TAt { Start, Letter, Digits, Rest };
    TAt at = TAt::Start;
    qint64 blockStart = 0;
    qint64 headEnd = -1;
    QByteArray digits; // without leading zeros, at most MostBlockDigits of them
    // The block at blockStart has ended its number: true when it is the one wanted.
    const auto numbered = [&] {
        if (headEnd < 0)
            headEnd = blockStart;
        return (digits.isEmpty() ? QByteArray("0") : digits) == wanted;
    };
    QByteArray buffer(ScanBytes, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const qint64 got = program.read(buffer.data(), ScanBytes);
        if (got < 0)
            CannotRead(program);
        if (got == 0)
            break;
        for (qint64 k = 0; k < got; ++k, ++offset) {
            const char c = buffer.at(k);
            if (IsBlockEnd(c)) {
                if (at == TAt::Digits && numbered())
                    return TBlockSpan{headEnd, blockStart};
                at = TAt::Start;
                blockStart = offset + 1;
                continue;
            }
            switch (at) {
            case TAt::Start:
                if (c == 'N' || c == 'n') {
                    at = TAt::Letter;
                    digits.clear();
                } else if (!IsBlank(c) && c != '/') {
                    at = TAt::Rest;
                }
                break;
            case TAt::Letter:
                at = IsDigit(c) ? TAt::Digits : TAt::Rest;
                [[fallthrough]];
            case TAt::Digits:
                if (!IsDigit(c)) {
                    if (at == TAt::Digits && numbered())
                        return TBlockSpan{headEnd, blockStart};
                    at = TAt::Rest;
                } else if ((c != '0' || !digits.isEmpty()) && digits.size() < MostBlockDigits) {
                    digits += c;
                }
                break;
            case TAt::Rest:
                break;
            }
        }
    }
    if (at == TAt::Digits && numbered())
        return TBlockSpan{headEnd, blockStart};
    return std::nullopt;
}

// The program from a block as a device: the head of the program, then the rest from the
// block, read from the program as the device is read.
class TProgramPart final : public QIODevice
{
public:
    TProgramPart(QIODevice &program, TBlockSpan span)
        : m_program(program), m_span(span), m_size(span.HeadEnd + program.size() - span.From)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override
    {
        if (pos < 0 || pos > m_size || !QIODevice::seek(pos))
            return false;
        m_pos = pos;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        // Across the seam too: a short read would look like the end of the program.
        qint64 done = 0;
        while (done < most && m_pos < m_size) {
            const bool inHead = m_pos < m_span.HeadEnd;
            const qint64 from = inHead ? m_pos : m_pos - m_span.HeadEnd + m_span.From;
            const qint64 left = inHead ? m_span.HeadEnd - m_pos : m_size - m_pos;
            const qint64 got = m_program.seek(from)
                                   ? m_program.read(data + done, std::min(most - done, left))
                                   : -1;
            if (got <= 0) {
                // A program that became shorter meanwhile ends here; the reader tells.
                if (got < 0)
                    setErrorString(m_program.errorString());
                return done > 0 ? done : got;
            }
            m_pos += got;
            done += got;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_program;
    TBlockSpan m_span;
    qint64 m_size;
    qint64 m_pos = 0;
};

TServeRequest Invalid(const char *reason)
{
    TServeRequest request;
    request.Reason = QString::fromLatin1(reason);
    return request;
}

} // namespace

std::optional<int> FindProgramNumber(const QByteArray &program)
{
    const qsizetype size = program.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = program.at(i);
        if (c == '(') {
            // A comment ends at its ")" or with its block.
            while (i < size && program.at(i) != ')' && !IsBlockEnd(program.at(i)))
                ++i;
            if (i < size && program.at(i) == ')')
                ++i;
        } else if (IsFeed(c) || IsBlank(c) || c == '/' || c == '%') {
            ++i; // line ends too: empty blocks say nothing
        } else {
            return AddressNumber(program, i, "Oo:");
        }
    }
    return std::nullopt;
}

bool IsLineNoise(const QByteArray &head)
{
    if (FindProgramNumber(head))
        return false;
    qsizetype characters = 0;
    for (const char c : head) {
        const auto u = static_cast<std::uint8_t>(c);
        if (TMySerialCom::IsFeed(u)) {
            continue;
        }
        const int low = u & 0x7f;
        if (low < 0x20 && low != '\t' && low != Sub)
            return true;
        ++characters;
    }
    return characters < MinProgramCharacters;
}

QString ProgramFileName(int number, const QString &extension)
{
    return u'O' + QString::number(number).rightJustified(4, u'0') + extension;
}

QString TimedFileName(const QDateTime &moment, const QString &extension)
{
    return u'R' + moment.toString(u"yyyyMMdd-HHmmss"_s) + extension;
}

QString BackupPath(const QString &path, const QDateTime &moment)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype split = dot > slash + 1 ? dot : path.size();
    const QString stem = path.left(split) + u'.' + moment.toString(u"yyyyMMdd-HHmmss"_s);
    const QString extension = path.mid(split);
    QString backup = stem + extension;
    for (int n = 2; QFileInfo(backup).exists() || QFileInfo(backup).isSymLink(); ++n)
        backup = stem + u'-' + QString::number(n) + extension;
    return backup;
}

QStringList BackupsOf(const QStringList &names, const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype split = dot > 0 ? dot : name.size();
    const QString stem = name.left(split) + u'.';
    const QString extension = name.mid(split);
    static const QRegularExpression dated(u"^(\\d{8}-\\d{6})(?:-([1-9]\\d{0,8}))?$"_s);
    // The moment, then the number within its second (none: the first).
    QList<std::tuple<QString, int, QString>> found;
    for (const QString &candidate : names) {
        if (candidate.size() <= stem.size() + extension.size() || !candidate.startsWith(stem) ||
            !candidate.endsWith(extension))
            continue;
        const QRegularExpressionMatch match = dated.match(
            candidate.sliced(stem.size(), candidate.size() - stem.size() - extension.size()));
        if (match.hasMatch())
            found.append({match.captured(1), match.hasCaptured(2) ? match.captured(2).toInt() : 1,
                          candidate});
    }
    std::sort(found.begin(), found.end());
    QStringList backups;
    for (const auto &backup : std::as_const(found))
        backups << std::get<2>(backup);
    return backups;
}

TServeRequest ParseRequest(const QByteArray &program)
{
    const qsizetype open = program.indexOf('(');
    if (open < 0)
        return Invalid("NO COMMENT");
    qsizetype close = open + 1;
    while (close < program.size() && program.at(close) != ')' && program.at(close) != '\n' &&
           program.at(close) != '\r')
        ++close;
    const QString comment = QString::fromLatin1(program.mid(open + 1, close - open - 1));

    QStringList words;
    for (const QString &word : comment.split(u' ', Qt::SkipEmptyParts))
        words += word.split(u'\t', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return Invalid("EMPTY COMMENT");
    if (words.size() > 2 ||
        (words.size() == 2 && words.first().compare("LIST"_L1, Qt::CaseInsensitive) == 0))
        return Invalid("TOO MANY WORDS");

    TServeRequest request;
    if (words.first().compare("LIST"_L1, Qt::CaseInsensitive) == 0) {
        request.Kind = TServeRequest::TKind::List;
        return request;
    }
    if (!IsPlainName(words.first()))
        return Invalid("BAD NAME");
    if (words.size() == 2) {
        if (!WholeAddress(words.at(1), "Nn"))
            return Invalid("BAD BLOCK");
        request.Block = words.at(1).toUpper();
    }
    request.Kind = TServeRequest::TKind::Program;
    request.Name = words.first();
    return request;
}

TFolderListing ReadProgramFolder(const QString &folder)
{
    const QDir dir(folder);
    const QString canonical = dir.canonicalPath();
    TFolderListing listing;
    // Hidden files are no programs (a receive under way may write to one); a FIFO or a link
    // that leads nowhere is listed, to be refused by name.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    listing.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        TFolderEntry listed;
        listed.Name = entry.fileName();
        listed.Path = dir.filePath(listed.Name);
        // A link counts only when it leads to a regular file of this same folder.
        const QString target = entry.canonicalFilePath();
        if (!target.isEmpty() && QFileInfo(target).isFile() &&
            QFileInfo(target).absolutePath() == canonical)
            listed.Target = target;
        listed.Size = entry.size();
        listed.Modified = entry.lastModified();
        listing << listed;
    }
    return listing;
}

namespace
{

// The entries of a folder that a request may name, indexed by what a request names them by,
// so that every one of thousands can be looked up (the list does).
class TProgramFolder
{
public:
    explicit TProgramFolder(const TFolderListing &listing) : m_entries(listing)
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const QString &name = m_entries.at(i).Name;
            const QString stem = WithoutExtension(name);
            const auto number = NameNumber(name);
            const auto stemNumber = NameNumber(stem);
            if (number)
                m_byNumber.insert(*number, i);
            if (stemNumber && stemNumber != number)
                m_byNumber.insert(*stemNumber, i);
            m_byName.insert(name.toCaseFolded(), i);
            m_byStem.insert(stem.toCaseFolded(), i);
        }
    }

    const TFolderListing &Entries() const { return m_entries; }

    // The entry a request's name asks for; Reason says why there is none.
    const TFolderEntry *Lookup(const QString &name, QString &reason) const
    {
        if (!IsPlainName(name)) {
            reason = u"BAD NAME"_s;
            return nullptr;
        }
        QList<qsizetype> matches;
        if (const auto number = NameNumber(name)) {
            matches = m_byNumber.values(*number);
        } else {
            const QString folded = name.toCaseFolded();
            matches = m_byName.values(folded);
            if (matches.isEmpty())
                matches = m_byStem.values(folded);
        }
        if (matches.size() != 1) {
            reason = matches.isEmpty() ? u"NOT FOUND"_s : u"AMBIGUOUS"_s;
            return nullptr;
        }
        const TFolderEntry &entry = m_entries.at(matches.first());
        if (entry.Target.isEmpty()) {
            reason = u"NOT A FILE"_s;
            return nullptr;
        }
        return &entry;
    }

private:
    const TFolderListing &m_entries;
    // Where each entry is in m_entries, by the number its name or its name without the
    // extension stands for, by its name and by its name without the extension, letter case
    // folded.
    QMultiHash<int, qsizetype> m_byNumber;
    QMultiHash<QString, qsizetype> m_byName;
    QMultiHash<QString, qsizetype> m_byStem;
};

// The regular file Target, opened itself, so that a link put in its place since cannot lead
// elsewhere.
bool OpenTarget(const QString &target, QFile &file)
{
    file.setFileName(target);
    QString why;
    return TextFile::openRegular(file, QIODevice::ReadOnly, why, TextFile::Links::Refuse);
}

} // namespace

TRequestedFile FindRequestedFile(const QString &folder, const TServeRequest &request)
{
    if (request.Kind != TServeRequest::TKind::Program)
        return {QString(), u"BAD NAME"_s};
    const TFolderListing listing = ReadProgramFolder(folder);
    QString reason;
    const TFolderEntry *entry = TProgramFolder(listing).Lookup(request.Name, reason);
    return entry ? TRequestedFile{entry->Path, QString()} : TRequestedFile{QString(), reason};
}

TRequestedFile OpenRequestedFile(const QString &folder, const TServeRequest &request, QFile &file)
{
    if (request.Kind != TServeRequest::TKind::Program)
        return {QString(), u"BAD NAME"_s};
    const TFolderListing listing = ReadProgramFolder(folder);
    QString reason;
    const TFolderEntry *entry = TProgramFolder(listing).Lookup(request.Name, reason);
    if (!entry)
        return {QString(), reason};
    if (!OpenTarget(entry->Target, file))
        return {QString(), u"NOT A FILE"_s};
    return {entry->Path, QString()};
}

std::unique_ptr<QIODevice> OpenProgramFromBlock(QIODevice &program, const QString &block)
{
    const auto wanted = WholeAddress(block, "Nn");
    if (!wanted)
        return nullptr;
    const std::optional<TBlockSpan> span = FindBlock(program, QByteArray::number(*wanted));
    if (!span)
        return nullptr;
    auto part = std::make_unique<TProgramPart>(program, *span);
    part->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return part;
}

QByteArray ListProgram(int requestNumber, const TFolderListing &listing, int maxEntries,
                       char startCode, char endCode)
{
    const TProgramFolder programs(listing);
    QStringList listed;
    qsizetype count = 0;
    QString reason;
    for (const TFolderEntry &file : programs.Entries()) {
        // Named as a request would punch the name back, and only when that request gets this
        // very file.
        const QByteArray shown = CommentText(file.Name, startCode, endCode);
        const TServeRequest asked = ParseRequest('(' + shown + ')');
        if (asked.Kind != TServeRequest::TKind::Program || !asked.Block.isEmpty() ||
            programs.Lookup(asked.Name, reason) != &file)
            continue;
        if (++count <= maxEntries)
            listed += asked.Name + u' ' + QString::number(file.Size) + u' ' +
                      file.Modified.toString(u"yyyy-MM-dd HH.mm"_s);
    }
    listed.prepend(count == 1 ? u"1 PROGRAM"_s : QString::number(count) + u" PROGRAMS"_s);
    if (count > maxEntries)
        listed += QString::number(count - maxEntries) + u" MORE NOT LISTED"_s;
    return ShortProgram(requestNumber, listed, startCode, endCode);
}

QByteArray AnswerProgram(int requestNumber, const QString &reason, char startCode, char endCode)
{
    return ShortProgram(requestNumber, {reason}, startCode, endCode);
}

TRequestAnswer RefuseRequest(const TServeRequest &request, const QString &reason,
                             const TAnswerRules &rules)
{
    TRequestAnswer answer;
    answer.Request = request;
    answer.Refusal = reason;
    answer.Program =
        AnswerProgram(rules.RequestNumber, reason, char(rules.Codes.Start), char(rules.Codes.End));
    return answer;
}

TRequestAnswer AnswerRequest(const TServeRequest &request, const TFolderListing &listing,
                             const TAnswerRules &rules)
{
    switch (request.Kind) {
    case TServeRequest::TKind::Invalid:
        return RefuseRequest(request, request.Reason, rules);
    case TServeRequest::TKind::List: {
        TRequestAnswer answer;
        answer.Request = request;
        answer.Program = ListProgram(rules.RequestNumber, listing, rules.MaxListEntries,
                                     char(rules.Codes.Start), char(rules.Codes.End));
        return answer;
    }
    case TServeRequest::TKind::Program:
        break;
    }
    QString reason;
    const TFolderEntry *entry = TProgramFolder(listing).Lookup(request.Name, reason);
    if (!entry)
        return RefuseRequest(request, request.Name + u' ' + reason, rules);
    TRequestAnswer answer;
    answer.Request = request;
    answer.File = *entry;
    return answer;
}

QString RequestAsked(const TServeRequest &request)
{
    switch (request.Kind) {
    case TServeRequest::TKind::List:
        return u"LIST"_s;
    case TServeRequest::TKind::Program:
        return request.Block.isEmpty() ? request.Name : request.Name + u' ' + request.Block;
    case TServeRequest::TKind::Invalid:
        break;
    }
    return request.Reason;
}

QIODevice *OpenAnswerFile(TRequestAnswer &answer, const TAnswerRules &rules, QFile &file,
                          std::unique_ptr<QIODevice> &part)
{
    if (answer.File.Path.isEmpty())
        return nullptr;
    const TServeRequest &request = answer.Request;
    if (!OpenTarget(answer.File.Target, file)) {
        answer = RefuseRequest(request, request.Name + u" NOT A FILE"_s, rules);
        return nullptr;
    }
    if (request.Block.isEmpty())
        return &file;
    if (!(part = OpenProgramFromBlock(file, request.Block))) {
        answer = RefuseRequest(request, RequestAsked(request) + u" NOT FOUND"_s, rules);
        return nullptr;
    }
    return part.get();
}
