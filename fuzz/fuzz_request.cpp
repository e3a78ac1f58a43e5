// What a served machine punches, read by the program-number and request rules: the number a
// program is stored under, the request it makes, the file that answers it and the program sent
// from a block. Each is checked against what it must be, not only run.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "platform/Error.h"
#include "serve/RSRequest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlockEnd(char c)
{
    return c == '\r' || c == '\n';
}

QByteArray WithoutLeadingZeros(const QByteArray &digits)
{
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits.at(i) == '0')
        ++i;
    return digits.mid(i);
}

// The program from a block, found line by line with the whole program in memory: the lines
// before the first numbered block, then from the first block whose number is Wanted.
std::optional<QByteArray> ExpectedFromBlock(const QByteArray &program, const QByteArray &wanted)
{
    std::optional<qsizetype> head;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < program.size() && !IsBlockEnd(program.at(end)))
            ++end;
        qsizetype i = start;
        while (i < end && (program.at(i) == ' ' || program.at(i) == '\t' || program.at(i) == '/'))
            ++i;
        if (i + 1 < end && (program.at(i) == 'N' || program.at(i) == 'n') &&
            IsDigit(program.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < end && IsDigit(program.at(j)))
                ++j;
            if (!head)
                head = start;
            if (WithoutLeadingZeros(program.mid(i + 1, j - i - 1)) == wanted)
                return program.left(*head) + program.mid(start);
        }
        if (end >= program.size())
            return std::nullopt;
        start = end + 1;
    }
}

// A block to ask for: the request's own, else the first digits of the program.
QString BlockToAsk(const QByteArray &program, const TServeRequest &request)
{
    if (!request.Block.isEmpty())
        return request.Block;
    qsizetype i = 0;
    while (i < program.size() && !IsDigit(program.at(i)))
        ++i;
    qsizetype j = i;
    while (j < program.size() && j - i < 8 && IsDigit(program.at(j)))
        ++j;
    return i < j ? u'N' + QString::fromLatin1(program.mid(i, j - i)) : u"N1"_s;
}

void CheckFromBlock(const QByteArray &program, const QString &block)
{
    QByteArray copy = program;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const std::unique_ptr<QIODevice> part = OpenProgramFromBlock(buffer, block);
    const std::optional<QByteArray> expected =
        ExpectedFromBlock(program, WithoutLeadingZeros(block.mid(1).toLatin1()));
    FUZZ_CHECK(bool(part) == bool(expected));
    if (!part)
        return;
    FUZZ_CHECK(part->size() == expected->size());
    FUZZ_CHECK(part->readAll() == *expected);
    // In small pieces, and from the middle, the device gives the same bytes.
    FUZZ_CHECK(part->seek(0));
    QByteArray pieces;
    char piece[7];
    for (qint64 got; (got = part->read(piece, sizeof piece)) > 0;)
        pieces.append(piece, got);
    FUZZ_CHECK(pieces == *expected);
    const qint64 middle = part->size() / 2;
    FUZZ_CHECK(part->seek(middle));
    FUZZ_CHECK(part->readAll() == expected->mid(middle));
    FUZZ_CHECK(!part->seek(part->size() + 1));
}

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

void CheckRequest(const TServeRequest &request)
{
    switch (request.Kind) {
    case TServeRequest::TKind::Invalid:
        FUZZ_CHECK(request.Name.isEmpty() && request.Block.isEmpty());
        FUZZ_CHECK(request.Reason == "NO COMMENT"_L1 || request.Reason == "EMPTY COMMENT"_L1 ||
                   request.Reason == "BAD NAME"_L1 || request.Reason == "BAD BLOCK"_L1 ||
                   request.Reason == "TOO MANY WORDS"_L1);
        return;
    case TServeRequest::TKind::List:
        FUZZ_CHECK(request.Name.isEmpty() && request.Block.isEmpty() && request.Reason.isEmpty());
        return;
    case TServeRequest::TKind::Program:
        break;
    }
    FUZZ_CHECK(request.Reason.isEmpty());
    FUZZ_CHECK(!request.Name.isEmpty() && request.Name.size() <= 255);
    FUZZ_CHECK(request.Name.compare("LIST"_L1, Qt::CaseInsensitive) != 0);
    FUZZ_CHECK(request.Name != "."_L1 && !request.Name.contains(".."_L1));
    for (const QChar c : request.Name) {
        FUZZ_CHECK(!IsControl(c));
        FUZZ_CHECK(c != u'/' && c != u'\\' && c != u' ' && c != u')');
    }
    if (!request.Block.isEmpty()) {
        FUZZ_CHECK(request.Block.size() >= 2 && request.Block.size() <= 9);
        FUZZ_CHECK(request.Block.at(0) == u'N');
        for (const QChar c : QStringView(request.Block).mid(1))
            FUZZ_CHECK(c >= u'0' && c <= u'9');
    }
    // The request punched again from its fields asks for the same.
    QByteArray again = '(' + request.Name.toLatin1();
    if (!request.Block.isEmpty())
        again += ' ' + request.Block.toLatin1();
    FUZZ_CHECK(ParseRequest(again + ")\r\n") == request);
}

void CheckNumber(const QByteArray &program, std::optional<int> number)
{
    // The tape start before it changes nothing.
    FUZZ_CHECK(FindProgramNumber("%\r\n" + program) == number);
    const std::optional<int> followed = FindProgramNumber(program + "\r\nO1\r\n");
    if (!number) {
        FUZZ_CHECK(!followed || *followed == 1);
        return;
    }
    // A program number is one that the program holds, and what follows its block leaves it.
    FUZZ_CHECK(followed == number);
    FUZZ_CHECK(*number >= 0 && *number <= 99999999);
    bool held = false;
    for (qsizetype i = 0; i < program.size() && !held; ++i) {
        const char c = program.at(i);
        if (c != 'O' && c != 'o' && c != ':')
            continue;
        qsizetype j = i + 1;
        while (j < program.size() && j - i <= 8 && IsDigit(program.at(j)))
            ++j;
        held = j > i + 1 && program.mid(i + 1, j - i - 1).toInt() == *number;
    }
    FUZZ_CHECK(held);
}

// The answer program carries any text as one clean comment under its number.
void CheckAnswer(const QByteArray &program, std::optional<int> number)
{
    const int requestNumber = number && *number >= 1 && *number <= 9999 ? *number : 9999;
    const QByteArray answer = AnswerProgram(requestNumber, QString::fromLatin1(program));
    FUZZ_CHECK(answer.count('(') == 1 && answer.count(')') == 1);
    FUZZ_CHECK(answer.count('%') == 2);
    // Printable characters of Latin-1, as a request takes the bytes it is punched with.
    for (const char c : answer) {
        const auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK((u >= 0x20 && u < 0x7F) || u >= 0xA0 || c == '\r' || c == '\n');
    }
    FUZZ_CHECK(FindProgramNumber(answer) == requestNumber);
}

// A folder that a request may reach: programs, a folder, a hidden file and links in and out.
QString ServedFolder()
{
    static const QString folder = [] {
        const QString path = FuzzFolder() + u"served"_s;
        QDir().mkpath(path + u"/SUB"_s);
        for (const char *name : {"O1234.NC", "FLANGE.NC", "O0012", ".O7.NC", "SUB/O55.NC"}) {
            QFile file(path + u'/' + QLatin1StringView(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(name);
        }
        QFile::link(path + u"/FLANGE.NC"_s, path + u"/O77.NC"_s);
        QFile::link(path + u"/SUB/O55.NC"_s, path + u"/O55.NC"_s);
        QFile::link(u"/etc/hostname"_s, path + u"/O66.NC"_s);
        return QDir(path).canonicalPath();
    }();
    return folder;
}

void CheckLookup(const TServeRequest &request)
{
    const QString folder = ServedFolder();
    QFile file;
    const TRequestedFile found = OpenRequestedFile(folder, request, file);
    FUZZ_CHECK(found.Path.isEmpty() != found.Reason.isEmpty());
    FUZZ_CHECK(file.isOpen() == !found.Path.isEmpty());
    if (found.Path.isEmpty())
        return;
    // Only a program of the folder itself answers, and what is opened is that program.
    const QFileInfo info(found.Path);
    FUZZ_CHECK(info.absolutePath() == folder);
    FUZZ_CHECK(!info.fileName().startsWith(u'.'));
    // Each program holds its own name: the one a link of the folder leads to is opened.
    FUZZ_CHECK(file.readAll() == QFileInfo(info.canonicalFilePath()).fileName().toLatin1());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray program(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<int> number = FindProgramNumber(program);
    CheckNumber(program, number);
    CheckAnswer(program, number);

    const TServeRequest request = ParseRequest(program);
    CheckRequest(request);
    if (request.Kind == TServeRequest::TKind::Program)
        CheckLookup(request);

    try {
        CheckFromBlock(program, BlockToAsk(program, request));
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        FUZZ_CHECK(!OpenProgramFromBlock(empty, u"N"_s));
    } catch (const Error &) {
        FUZZ_CHECK(!"a program in memory cannot fail to be read");
    }
    return 0;
}
