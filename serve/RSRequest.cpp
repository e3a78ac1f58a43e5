#include "serve/RSRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <cstring>

using namespace Qt::StringLiterals;

namespace
{

constexpr int MaxProgramDigits = 8;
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

// The lines of a program, each with its own line end.
QList<QByteArray> Lines(const QByteArray &program)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < program.size()) {
        qsizetype end = program.indexOf('\n', from);
        end = end < 0 ? program.size() : end + 1;
        lines.append(program.mid(from, end - from));
        from = end;
    }
    return lines;
}

// Where the words of a block begin: after leading blanks and a block-skip "/".
qsizetype BlockStart(const QByteArray &line)
{
    qsizetype i = 0;
    while (i < line.size() && IsBlank(line.at(i)))
        ++i;
    if (i < line.size() && line.at(i) == '/') {
        ++i;
        while (i < line.size() && IsBlank(line.at(i)))
            ++i;
    }
    return i;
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

// The number of a block that begins with "N" and digits.
std::optional<int> BlockNumber(const QByteArray &line)
{
    return AddressNumber(line, BlockStart(line), "Nn");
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

// The text of a comment line: printable ASCII in upper case, nothing that would end the
// comment or the send.
QByteArray CommentText(const QString &text, char startCode, char endCode)
{
    QByteArray comment;
    comment.reserve(text.size());
    for (const QChar q : text) {
        const char16_t u = q.unicode();
        char c = u >= 0x20 && u < 0x7F ? char(u) : '-';
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c == '(')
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

TServeRequest Invalid(const char *reason)
{
    TServeRequest request;
    request.Reason = QString::fromLatin1(reason);
    return request;
}

} // namespace

std::optional<int> FindProgramNumber(const QByteArray &program)
{
    for (const QByteArray &line : Lines(program)) {
        if (const auto number = AddressNumber(line, BlockStart(line), "Oo:"))
            return number;
    }
    return std::nullopt;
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

TRequestedFile FindRequestedFile(const QString &folder, const TServeRequest &request)
{
    if (request.Kind != TServeRequest::TKind::Program || !IsPlainName(request.Name))
        return {QString(), u"BAD NAME"_s};

    const QDir dir(folder);
    // Hidden files are no programs (a receive under way may write to one); a FIFO or a link that
    // leads nowhere is listed, to be refused by name.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const auto number = NameNumber(request.Name);
    QFileInfoList exact;
    QFileInfoList matches;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (number) {
            if (NameNumber(name) == number || NameNumber(WithoutExtension(name)) == number)
                matches += entry;
        } else if (name.compare(request.Name, Qt::CaseInsensitive) == 0) {
            exact += entry;
        } else if (WithoutExtension(name).compare(request.Name, Qt::CaseInsensitive) == 0) {
            matches += entry;
        }
    }
    if (!exact.isEmpty())
        matches = exact;
    if (matches.isEmpty())
        return {QString(), u"NOT FOUND"_s};
    if (matches.size() > 1)
        return {QString(), u"AMBIGUOUS"_s};

    const QFileInfo &file = matches.first();
    // A link counts only when it leads to a regular file of this same folder.
    const QString target = file.canonicalFilePath();
    if (target.isEmpty() || !QFileInfo(target).isFile() ||
        QFileInfo(target).absolutePath() != dir.canonicalPath())
        return {QString(), u"NOT A FILE"_s};
    return {dir.filePath(file.fileName()), QString()};
}

std::optional<QByteArray> ProgramFromBlock(const QByteArray &program, const QString &block)
{
    const auto wanted = WholeAddress(block, "Nn");
    if (!wanted)
        return std::nullopt;
    const QList<QByteArray> lines = Lines(program);
    QByteArray result;
    qsizetype i = 0;
    for (; i < lines.size() && !BlockNumber(lines.at(i)); ++i)
        result += lines.at(i);
    for (; i < lines.size() && BlockNumber(lines.at(i)) != wanted; ++i) {
    }
    if (i == lines.size())
        return std::nullopt;
    for (; i < lines.size(); ++i)
        result += lines.at(i);
    return result;
}

QByteArray ListProgram(int requestNumber, const QString &folder, char startCode, char endCode)
{
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList comments;
    comments += files.size() == 1 ? u"1 PROGRAM"_s : QString::number(files.size()) + u" PROGRAMS"_s;
    for (const QFileInfo &file : files) {
        comments += file.fileName() + u' ' + QString::number(file.size()) + u' ' +
                    file.lastModified().toString(u"yyyy-MM-dd HH.mm"_s);
    }
    return ShortProgram(requestNumber, comments, startCode, endCode);
}

QByteArray AnswerProgram(int requestNumber, const QString &reason, char startCode, char endCode)
{
    return ShortProgram(requestNumber, {reason}, startCode, endCode);
}
