// The rules of a served machine's programs: the number a punched program carries, the names
// and backups it makes, what a request program asks for, which file answers it, a start from a
// block, and the short programs that answer a list or a request that cannot be served.
#include "serve/RSRequest.h"

#include "config/RSCfgmng.h"
#include "platform/Error.h"
#include "tests/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using TKind = TServeRequest::TKind;

// One folder per case: the machine's folder ("folder", absent for a missing one), the request
// program it punched ("request") and the answer it gets, as sent ("expected").
const QString kAnswerData = QStringLiteral(VESPIRA_TEST_DATA "/answers/");

namespace QTest
{
// QCOMPARE prints both sides through this when a request differs. The kind is shown as the integer
// of its enum, and the name, block and reason are quoted, so a blank or empty field stays visible.
// QTest frees the returned string.
template <> char *toString(const TServeRequest &request)
{
    return QTest::toString(
        u"{kind %1, name \"%2\", block \"%3\", reason \"%4\"}"_s.arg(int(request.Kind))
            .arg(request.Name, request.Block, request.Reason));
}
// This is the printer for a lookup result, used when a QCOMPARE on FindRequestedFile or
// OpenRequestedFile fails. It shows path and reason side by side, so a wrong refusal and a wrong
// file can be told apart.
template <> char *toString(const TRequestedFile &file)
{
    return QTest::toString(u"{path \"%1\", reason \"%2\"}"_s.arg(file.Path, file.Reason));
}
} // namespace QTest

namespace
{

// A program in memory, read as a file is, that notes the largest piece asked of it at once.
class TReadWatch final : public QBuffer
{
public:
    // The data is only set here, so the caller must open the buffer itself. blockOfALargeProgram
    // opens it Unbuffered, so each read the code under test makes reaches readData with its own
    // size.
    explicit TReadWatch(const QByteArray &program) { setData(program); }

    // This holds the largest count ever passed to readData. It starts at 0 and only grows, and the
    // large-program test requires it to stay at or below 64 KiB.
    qint64 LargestRead = 0;

protected:
    // QIODevice calls this with the number of bytes it wants. The size is noted before delegating,
    // so a request counts even when fewer bytes come back near the end.
    qint64 readData(char *data, qint64 most) override
    {
        LargestRead = std::max(LargestRead, most);
        return QBuffer::readData(data, most);
    }
};

} // namespace

// Every slot works in the single temporary folder m_dir. Paths handed to the code under test are
// absolute paths inside it, and init empties it before each test function and each data row.
class TstRsRequest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Joins a name to the temporary folder. A name holding "/" gives a path in a subfolder, and a
    // trailing "/" is kept, so makeEntries can tell folders from files.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Files of the folder, and folders where a name ends with "/".
    // The record of MILL 1 with the start and end codes given.
    static TCfgSerial Mill(const QString &startCode, const QString &endCode)
    {
        // Only the name and the two codes are set, and everything else keeps its default.
        // ReadCodes reads the codes from this record, and its error messages name the machine as
        // "MILL 1".
        TCfgSerial cfg;
        cfg.ConfigName = u"MILL 1"_s;
        cfg.StartCode = startCode;
        cfg.EndCode = endCode;
        return cfg;
    }

    // A plain name becomes a file holding a short complete program, so it is non-empty for lookups
    // and listings. A name ending in "/" becomes a folder, made with mkpath so that missing
    // parents are created as well.
    void makeEntries(const QStringList &names) const
    {
        for (const QString &name : names) {
            if (name.endsWith(u'/'))
                QVERIFY(QDir().mkpath(path(name)));
            else
                writeBytes(path(name), "%\r\nM30\r\n%\r\n");
        }
    }

    // Builds a valid request for a program by name, with an optional start block. The reason stays
    // empty because only invalid requests carry one.
    static TServeRequest program(const QString &name, const QString &block = QString())
    {
        return {TKind::Program, name, block, QString()};
    }
    // Builds an invalid request with only its reason set. The reason is a C string converted as
    // Latin-1, and it must match ParseRequest's reason exactly, case included.
    static TServeRequest invalid(const char *reason)
    {
        return {TKind::Invalid, QString(), QString(), QString::fromLatin1(reason)};
    }

private slots:
    // QtTest calls init before every test function and before each data row. Files left by one
    // lookup row therefore never change the result of the next.
    void init()
    {
        // Every lookup case starts from an empty folder.
        QDir dir(m_dir.path());
        // This removes the temporary folder itself along with its contents, so it must be
        // recreated at once. The path stays the same, so QTemporaryDir still deletes it at the
        // end.
        dir.removeRecursively();
        QVERIFY(dir.mkpath(m_dir.path()));
    }

    // These rows show that only the first real block carries the program's own number. Tape marks,
    // blank lines, tape-feed bytes and comment-only blocks are skipped. The number is "O" or ":"
    // in either case, then one to eight digits, after optional blanks and a block-skip "/".
    void programNumber_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("number"); // -1: none
        QTest::newRow("after the tape start")
            << QByteArray("%\r\nO1234\r\nG0 X0\r\nM30\r\n%") << 1234;
        QTest::newRow("with a comment") << QByteArray("%\r\nO0012(FLANGE)\r\nM30\r\n") << 12;
        QTest::newRow("ISO colon") << QByteArray("%\n:1234\nM30\n%") << 1234;
        QTest::newRow("lower case") << QByteArray("o77\r\n") << 77;
        QTest::newRow("blanks and block skip") << QByteArray("%\r\n  / O555 \r\n") << 555;
        QTest::newRow("eight digits") << QByteArray("O12345678\r\n") << 12345678;
        // The limit is on length, not on value: eight digits are taken, but a ninth digit gives no
        // number at all rather than a cut-down one.
        QTest::newRow("nine digits") << QByteArray("O123456789\r\n") << -1;
        QTest::newRow("in a comment only") << QByteArray("%\r\n(O1234)\r\nG0 X0\r\nM30\r\n") << -1;
        QTest::newRow("comment first, then the number")
            << QByteArray("%\r\n(O1234 OLD)\r\nO4321\r\n") << 4321;
        // The first real block starts with G, so that block holds no number, and later O words
        // never count.
        QTest::newRow("O in a later word")
            << QByteArray("%\r\nG0 X0 O1234\r\nN10 M98 O55\r\nM30\r\n") << -1;
        // "OFFSET" is the first real block and is not "O" followed by digits, so no number is
        // found; "O12X" and a bare "O" are further shapes that are not numbers.
        QTest::newRow("a word beginning with O") << QByteArray("OFFSET\r\nO12X\r\nO\r\n") << -1;
        QTest::newRow("first of two") << QByteArray("O1\r\nM99\r\nO2\r\nM99\r\n") << 1;
        // Only the number at the start is the program's own.
        QTest::newRow("no number, a sub-program later")
            << QByteArray("%\r\nG0 X0\r\nM98 P9999\r\nM30\r\nO9999\r\nG1 X1\r\nM99\r\n%") << -1;
        // The own number is rejected for length, and the search does not go on to the
        // sub-program's "O2" further down.
        QTest::newRow("nine digits, a sub-program later")
            << QByteArray("%\r\nO123456789\r\nM98 P2\r\nM30\r\nO2\r\nM99\r\n%") << -1;
        // A set-up block before the number means the program carries none: the search stops at the
        // first real block instead of going on to find "O1234".
        QTest::newRow("a set-up block first") << QByteArray("%\r\nG21\r\nO1234\r\nM30\r\n") << -1;
        QTest::newRow("its own number, a request number later")
            << QByteArray("%\r\nO1234\r\nM98 P9999\r\nM30\r\nO9999\r\nM99\r\n%") << 1234;
        // The (pointer, length) constructor keeps both NUL bytes, which a plain C-string
        // constructor would stop at. The NULs, the other control bytes, the blank line and the two
        // comments are all passed over before "O7".
        QTest::newRow("tape feed and a comment before")
            << QByteArray("\0\0", 2) + "\x12%\r\n\r\n(PART 7) (OLD)\r\n\x7fO7\r\n"
            << 7;
        QTest::newRow("comment on the same block") << QByteArray("(PART) O77 (NEW)\r\n") << 77;
        // The comment "(PART O1" has no ")", so it closes at the line end. Its "O1" stays a
        // comment, and "O2" on the next block is the number.
        QTest::newRow("unclosed comment ends with its block")
            << QByteArray("(PART O1\r\nO2\r\n") << 2;
        // Every line end ends a block.
        QTest::newRow("CR only") << QByteArray("%\rO1234\rG0 X0\rM30\r%") << 1234;
        QTest::newRow("CR only, comment first") << QByteArray("%\r(O5 OLD)\rO42\rM30\r%") << 42;
        QTest::newRow("CR only, no number") << QByteArray("%\rG0 X0\rM30\rO9999\rM99\r%") << -1;
        QTest::newRow("LF only") << QByteArray("%\nO1234\nM30\n%\n") << 1234;
        QTest::newRow("none") << QByteArray("%\r\nG0 X0\r\nM30\r\n%\r\n") << -1;
        // Empty input yields no number rather than an error.
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void programNumber()
    {
        QFETCH(QByteArray, program);
        QFETCH(int, number);
        // FindProgramNumber returns an optional, and value_or(-1) turns "none" into the column's
        // -1 marker.
        QCOMPARE(FindProgramNumber(program).value_or(-1), number);
    }

    // ProgramFileName puts "O" before the number, zero-pads it to at least four digits and appends
    // the extension as given. For example, 12 with ".NC" gives "O0012.NC", while 123456 is not
    // cut. TimedFileName gives "R", the moment's date digits, "-", six time digits and the
    // extension.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The single-digit hour, minute and second check zero padding: 6:03:05 must come out as
        // "060305".
        const QDateTime moment(QDate(2026, 12, 4), QTime(6, 3, 5));
        QTest::newRow("number") << ProgramFileName(1234, u".NC"_s) << u"O1234.NC"_s;
        QTest::newRow("four digits") << ProgramFileName(12, u".NC"_s) << u"O0012.NC"_s;
        QTest::newRow("long number") << ProgramFileName(123456, u".nc"_s) << u"O123456.nc"_s;
        QTest::newRow("no extension") << ProgramFileName(5, QString()) << u"O0005"_s;
        QTest::newRow("timed") << TimedFileName(moment, u".NC"_s) << u"R20261204-060305.NC"_s;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(name, expected);
    }

    // BackupPath puts a timestamp between the base name and the last extension. When that name is
    // already taken by a file or a folder, it appends "-2", "-3" and so on. A name without an
    // extension gets the stamp at its end.
    void backups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("backup");
        QTest::newRow("free") << u"O1234.NC"_s << QStringList() << u"O1234.20261214-163005.NC"_s;
        QTest::newRow("taken once") << u"O1234.NC"_s << QStringList{u"O1234.20261214-163005.NC"_s}
                                    << u"O1234.20261214-163005-2.NC"_s;
        QTest::newRow("taken twice")
            << u"O1234.NC"_s
            << QStringList{u"O1234.20261214-163005.NC"_s, u"O1234.20261214-163005-2.NC"_s}
            << u"O1234.20261214-163005-3.NC"_s;
        // A folder under the wanted name counts as taken too, so the check covers any entry, not
        // only files.
        QTest::newRow("taken by a folder")
            << u"O1234.NC"_s << QStringList{u"O1234.20261214-163005.NC/"_s}
            << u"O1234.20261214-163005-2.NC"_s;
        QTest::newRow("no extension") << u"PART"_s << QStringList() << u"PART.20261214-163005"_s;
        // Only the last dot starts the extension: "A.B.NC" keeps "A.B" whole and becomes
        // "A.B.<stamp>.NC".
        QTest::newRow("two dots") << u"A.B.NC"_s << QStringList() << u"A.B.20261214-163005.NC"_s;
    }
    void backups()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, backup);
        // The taken names are created before BackupPath runs, because it looks at the folder to
        // step past them. The fixed moment makes the expected stamp known.
        makeEntries(taken);
        const QDateTime moment(QDate(2026, 12, 14), QTime(16, 30, 5));
        QCOMPARE(BackupPath(path(name), moment), path(backup));
    }

    // BackupsOf sorts by the stamp, then by the suffix read as a number, with the unsuffixed name
    // first. Plain string order would put "-10" before "-2", and "-2" before the unsuffixed name,
    // since "-" sorts before ".".
    void backupsOf_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("backups");
        QTest::newRow("oldest first, then by their number within a second")
            << QStringList{u"O1234.20261214-163005-2.NC"_s, u"O1234.20261214-163005.NC"_s,
                           u"O1234.20251231-235959.NC"_s, u"O1234.20261214-163005-10.NC"_s}
            << QStringList{u"O1234.20251231-235959.NC"_s, u"O1234.20261214-163005.NC"_s,
                           u"O1234.20261214-163005-2.NC"_s, u"O1234.20261214-163005-10.NC"_s};
        // Only the exact shape counts: same program base and extension with matching case, eight
        // date digits, "-", six time digits, and an optional suffix that is not "-0". A longer
        // number, another extension, the original file and a trailing ".BAK" are all excluded.
        QTest::newRow("those of other programs and other files left out")
            << QStringList{u"O12345.20261214-163005.NC"_s,
                           u"O1234.20261214-163005.MPF"_s,
                           u"O1234.NC"_s,
                           u"O1234.2026121-163005.NC"_s,
                           u"O1234.20261214-163005-0.NC"_s,
                           u"o1234.20261214-163005.NC"_s,
                           u"O1234.20261214-163005.NC"_s,
                           u"O1234.20261214-163005.NC.BAK"_s}
            << QStringList{u"O1234.20261214-163005.NC"_s};
        QTest::newRow("none") << QStringList{u"O1234.NC"_s} << QStringList();
    }
    void backupsOf()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, backups);
        QCOMPARE(BackupsOf(names, u"O1234.NC"_s), backups);
        // What BackupPath makes is what is found.
        const QDateTime moment(QDate(2026, 12, 14), QTime(16, 30, 5));
        // This ties the two functions together: a name BackupPath makes for a free slot must be
        // one BackupsOf recognises, so a change in either format breaks this test.
        const QString made = QFileInfo(BackupPath(path(u"O1234.NC"_s), moment)).fileName();
        QCOMPARE(BackupsOf({made}, u"O1234.NC"_s), QStringList{made});
    }

    // The extension is taken from the file name alone. "v1.2/PART" has none, so the stamp goes at
    // its end instead of splitting at the folder's dot.
    void backupBesideADottedFolder()
    {
        // The dot of a folder is no extension of the file.
        QVERIFY(QDir().mkpath(path(u"v1.2"_s)));
        const QDateTime moment(QDate(2026, 12, 14), QTime(16, 30, 5));
        QCOMPARE(BackupPath(path(u"v1.2/PART"_s), moment), path(u"v1.2/PART.20261214-163005"_s));
    }

    // ParseRequest ignores the request program's own number and reads the first comment. One word
    // is a name (kept in its case) or "LIST" in any case; a second word is a start block, "N" and
    // digits, upper-cased. Anything else becomes Invalid with a reason.
    void requests_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<TServeRequest>("request");
        // "O9999" is the request program's own number. The name asked for is the comment's
        // "O1234".
        QTest::newRow("program number")
            << QByteArray("%\r\nO9999\r\n(O1234)\r\nM30\r\n%") << program(u"O1234"_s);
        QTest::newRow("digits") << QByteArray("%\nO9999\n(1234)\nM30\n%") << program(u"1234"_s);
        QTest::newRow("file name")
            << QByteArray("O9999(FLANGE-2.NC)\r\nM30\r\n") << program(u"FLANGE-2.NC"_s);
        // The blanks around the words are trimmed. The block "n500" comes back as "N500", while
        // the name keeps its case, as the lower-case-name row shows.
        QTest::newRow("from a block")
            << QByteArray("O9999\r\n( O1234  n500 )\r\n") << program(u"O1234"_s, u"N500"_s);
        QTest::newRow("tab between the words")
            << QByteArray("O9999\r\n(O1234\tN500)\r\n") << program(u"O1234"_s, u"N500"_s);
        QTest::newRow("list") << QByteArray("O9999\r\n(LIST)\r\nM30\r\n")
                              << TServeRequest{TKind::List, {}, {}, {}};
        QTest::newRow("list, lower case")
            << QByteArray("o9999\r\n(list)\r\n") << TServeRequest{TKind::List, {}, {}, {}};
        QTest::newRow("lower case name")
            << QByteArray("o9999\r\n(flange.nc)\r\n") << program(u"flange.nc"_s);
        QTest::newRow("first comment counts")
            << QByteArray("O9999\r\n(O1)\r\n(O2)\r\n") << program(u"O1"_s);
        // An unclosed comment ends at its line end, so the name is still read and "M30" on the
        // next line is not taken into it.
        QTest::newRow("unclosed comment ends with its line")
            << QByteArray("O9999\r\n(O1234\r\nM30\r\n") << program(u"O1234"_s);
        QTest::newRow("no comment")
            << QByteArray("%\r\nO9999\r\nM30\r\n%") << invalid("NO COMMENT");
        QTest::newRow("empty comment")
            << QByteArray("O9999\r\n(  )\r\n") << invalid("EMPTY COMMENT");
        QTest::newRow("path") << QByteArray("O9999\r\n(SUB/O1234)\r\n") << invalid("BAD NAME");
        QTest::newRow("backslash") << QByteArray("O9999\r\n(C:\\O1)\r\n") << invalid("BAD NAME");
        QTest::newRow("parent") << QByteArray("O9999\r\n(..)\r\n") << invalid("BAD NAME");
        // Any ".." inside a name is refused, not only a name that is exactly "..".
        QTest::newRow("dots in a name") << QByteArray("O9999\r\n(A..B)\r\n") << invalid("BAD NAME");
        // The literal is split so that the hex escape "\x01" does not take in the following "34"
        // as more hex digits.
        QTest::newRow("control character") << QByteArray("O9999\r\n(O12\x01"
                                                         "34)\r\n")
                                           << invalid("BAD NAME");
        QTest::newRow("escape") << QByteArray("O9999\r\n(\x1b[2J)\r\n") << invalid("BAD NAME");
        QTest::newRow("long name")
            << QByteArray("O9999\r\n(" + QByteArray(256, 'A') + ")\r\n") << invalid("BAD NAME");
        // The block must be "N" followed by digits and nothing else: "N50X" and a bare "N" are
        // both refused.
        QTest::newRow("block that is no block")
            << QByteArray("O9999\r\n(O1234 N50X)\r\n") << invalid("BAD BLOCK");
        QTest::newRow("letter only")
            << QByteArray("O9999\r\n(O1234 N)\r\n") << invalid("BAD BLOCK");
        // At most two words are read. "LIST" takes none beyond itself, so "LIST N5" is refused
        // too.
        QTest::newRow("three words")
            << QByteArray("O9999\r\n(O1234 N5 X)\r\n") << invalid("TOO MANY WORDS");
        QTest::newRow("list with a block")
            << QByteArray("O9999\r\n(LIST N5)\r\n") << invalid("TOO MANY WORDS");
    }
    void requests()
    {
        QFETCH(QByteArray, program);
        QFETCH(TServeRequest, request);
        // This relies on TServeRequest's equality and on the toString above to show a mismatch.
        QCOMPARE(ParseRequest(program), request);
    }

    // FindRequestedFile matches names without regard to case. A number or bare digits finds "O"
    // plus the digits zero-padded to four, or a file named by the digits. A name may leave out its
    // extension. More than one match is "AMBIGUOUS", and a match that is no regular file is "NOT A
    // FILE".
    void lookup_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<TServeRequest>("request");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("reason");
        // The shop holds a backup whose name starts with O1234, yet the number rows still find
        // O1234.NC alone rather than "AMBIGUOUS", so backups are not matches.
        const QStringList shop{u"O1234.NC"_s, u"O0012.NC"_s, u"FLANGE-2.NC"_s,
                               u"O1234.20261214-163005.NC"_s, u"NOTES.TXT"_s};
        QTest::newRow("number") << shop << program(u"O1234"_s) << u"O1234.NC"_s << QString();
        QTest::newRow("digits") << shop << program(u"1234"_s) << u"O1234.NC"_s << QString();
        QTest::newRow("padded digits") << shop << program(u"12"_s) << u"O0012.NC"_s << QString();
        QTest::newRow("lower case") << shop << program(u"o1234"_s) << u"O1234.NC"_s << QString();
        QTest::newRow("name") << shop << program(u"flange-2.nc"_s) << u"FLANGE-2.NC"_s << QString();
        QTest::newRow("name without extension")
            << shop << program(u"Flange-2"_s) << u"FLANGE-2.NC"_s << QString();
        QTest::newRow("file named by digits")
            << QStringList{u"1234"_s} << program(u"O1234"_s) << u"1234"_s << QString();
        QTest::newRow("missing") << shop << program(u"O4321"_s) << QString() << u"NOT FOUND"_s;
        // "FLANGE" does not match "FLANGE-2.NC": a name must match whole, with or without the
        // extension, never as a prefix.
        QTest::newRow("missing name")
            << shop << program(u"FLANGE"_s) << QString() << u"NOT FOUND"_s;
        QTest::newRow("two extensions") << QStringList{u"O1234.NC"_s, u"O1234.MPF"_s}
                                        << program(u"O1234"_s) << QString() << u"AMBIGUOUS"_s;
        QTest::newRow("two cases") << QStringList{u"PART.NC"_s, u"part.nc"_s}
                                   << program(u"PART.NC"_s) << QString() << u"AMBIGUOUS"_s;
        // "PART.NC.BAK" without its extension is "PART.NC" as well, but a full-name match
        // (ignoring case) takes precedence over that.
        QTest::newRow("exact name wins") << QStringList{u"PART.NC"_s, u"PART.NC.BAK"_s}
                                         << program(u"part.nc"_s) << u"PART.NC"_s << QString();
        QTest::newRow("hidden file") << QStringList{u".O1234.NC"_s} << program(u".O1234.NC"_s)
                                     << QString() << u"NOT FOUND"_s;
        QTest::newRow("folder") << QStringList{u"O1234.NC/"_s} << program(u"1234"_s) << QString()
                                << u"NOT A FILE"_s;
        QTest::newRow("path") << shop << program(u"../O1234.NC"_s) << QString() << u"BAD NAME"_s;
        QTest::newRow("list is no program")
            << shop << TServeRequest{TKind::List, {}, {}, {}} << QString() << u"BAD NAME"_s;
    }
    void lookup()
    {
        QFETCH(QStringList, files);
        QFETCH(TServeRequest, request);
        QFETCH(QString, found);
        QFETCH(QString, reason);
        makeEntries(files);
        // The expected path is the absolute one inside m_dir, or empty when there is a reason; no
        // row expects both.
        const TRequestedFile expected{found.isEmpty() ? QString() : path(found), reason};
        QCOMPARE(FindRequestedFile(m_dir.path(), request), expected);
    }

    // Through links, the link's own path is returned when it points to a file in the folder
    // (O0003.NC, not O0001.NC). A link out of the folder, a dangling link and a FIFO are each "NOT
    // A FILE". "O2" reaches O0002.NC through zero padding.
    void lookupThroughLinks()
    {
        QTemporaryDir outside;
        writeBytes(outside.filePath(u"SECRET.NC"_s), "x");
        writeBytes(path(u"O0001.NC"_s), "x");
        QVERIFY(QFile::link(outside.filePath(u"SECRET.NC"_s), path(u"O0002.NC"_s)));
        QVERIFY(QFile::link(path(u"O0001.NC"_s), path(u"O0003.NC"_s)));
        QVERIFY(QFile::link(path(u"GONE.NC"_s), path(u"O0004.NC"_s)));
        QVERIFY(makeFifo(path(u"O0005.NC"_s)));

        QCOMPARE(FindRequestedFile(m_dir.path(), program(u"O2"_s)),
                 (TRequestedFile{QString(), u"NOT A FILE"_s}));
        QCOMPARE(FindRequestedFile(m_dir.path(), program(u"O3"_s)),
                 (TRequestedFile{path(u"O0003.NC"_s), QString()}));
        QCOMPARE(FindRequestedFile(m_dir.path(), program(u"O4"_s)),
                 (TRequestedFile{QString(), u"NOT A FILE"_s}));
        QCOMPARE(FindRequestedFile(m_dir.path(), program(u"O5"_s)),
                 (TRequestedFile{QString(), u"NOT A FILE"_s}));
    }

    // OpenRequestedFile looks up and opens the file in one step. Content is the bytes read back: a
    // link inside the folder reads its target's bytes.
    void openAtLookup_data()
    {
        QTest::addColumn<QString>("entry"); // what O0001.NC is
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file") << u"file"_s << QByteArray("inside") << QString();
        QTest::newRow("link to a file of the folder")
            << u"link inside"_s << QByteArray("target") << QString();
        QTest::newRow("link out of the folder")
            << u"link outside"_s << QByteArray() << u"NOT A FILE"_s;
        QTest::newRow("FIFO") << u"fifo"_s << QByteArray() << u"NOT A FILE"_s;
    }
    void openAtLookup()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir outside;
        writeBytes(outside.filePath(u"SECRET.NC"_s), "outside");
        writeBytes(path(u"TARGET.NC"_s), "target");
        const QString name = path(u"O0001.NC"_s);
        if (entry == "file"_L1)
            writeBytes(name, "inside");
        else if (entry == "link inside"_L1)
            QVERIFY(QFile::link(path(u"TARGET.NC"_s), name));
        else if (entry == "link outside"_L1)
            QVERIFY(QFile::link(outside.filePath(u"SECRET.NC"_s), name));
        else
            QVERIFY(makeFifo(name));

        // The QFile goes in unopened and is opened only on success, so its open state must match
        // an empty reason.
        QFile file;
        const TRequestedFile found = OpenRequestedFile(m_dir.path(), program(u"O1"_s), file);
        QCOMPARE(found, (TRequestedFile{reason.isEmpty() ? name : QString(), reason}));
        QCOMPARE(file.isOpen(), reason.isEmpty());
        if (file.isOpen())
            QCOMPARE(file.readAll(), content);
    }

    // After the lookup, the original is renamed and something else takes its name. Reads must
    // still return the original bytes.
    void swappedAfterLookup_data()
    {
        QTest::addColumn<QString>("swap"); // what takes the name once the file is open
        QTest::newRow("link out of the folder") << u"link"_s;
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("other file") << u"file"_s;
    }
    void swappedAfterLookup()
    {
        // What is read is what was looked up: the open file, not the name.
        QFETCH(QString, swap);
        QTemporaryDir outside;
        writeBytes(outside.filePath(u"SECRET.NC"_s), "outside");
        const QString name = path(u"O0001.NC"_s);
        writeBytes(name, "%\r\nO1\r\nN10X1\r\nM30\r\n%\r\n");
        QFile file;
        QCOMPARE(OpenRequestedFile(m_dir.path(), program(u"O1"_s), file).Path, name);

        // Renaming while the handle is open moves the same file. The open QFile still reads it,
        // not whatever now holds the old name.
        QVERIFY(QFile::rename(name, path(u"OLD.NC"_s)));
        if (swap == "link"_L1)
            QVERIFY(QFile::link(outside.filePath(u"SECRET.NC"_s), name));
        else if (swap == "fifo"_L1)
            QVERIFY(makeFifo(name));
        else
            writeBytes(name, "other");
        // readAll here leaves the file at its end. The next call still returns the whole program,
        // so OpenProgramFromBlock starts from the beginning, not from the current position.
        QCOMPARE(file.readAll(), QByteArray("%\r\nO1\r\nN10X1\r\nM30\r\n%\r\n"));
        const std::unique_ptr<QIODevice> part = OpenProgramFromBlock(file, u"N10"_s);
        QVERIFY(part);
        QCOMPARE(part->readAll(), QByteArray("%\r\nO1\r\nN10X1\r\nM30\r\n%\r\n"));
    }

    // OpenProgramFromBlock returns the head (every line before the first block that starts with N
    // and digits) followed by the asked block and everything after it. The numbered blocks in
    // between are dropped. Block numbers compare as numbers, so "N0020" is N20, and a block found
    // nowhere gives null.
    void blocks_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QByteArray>("expected"); // "<none>": no such block
        const QByteArray part("%\r\nO1234(FLANGE)\r\n(T1 DRILL)\r\nG21 G90\r\nN10 T1 M6\r\n"
                              "N50 G0 X0\r\nN500 G1 X10\r\n(N10 IN A COMMENT)\r\nN510 X20\r\n"
                              "M30\r\n%");
        const QByteArray head("%\r\nO1234(FLANGE)\r\n(T1 DRILL)\r\nG21 G90\r\n");
        QTest::newRow("from N500")
            << part << u"N500"_s
            << head + "N500 G1 X10\r\n(N10 IN A COMMENT)\r\nN510 X20\r\nM30\r\n%";
        QTest::newRow("N50 is not N500")
            << part << u"N50"_s
            << head + "N50 G0 X0\r\nN500 G1 X10\r\n(N10 IN A COMMENT)\r\nN510 X20\r\nM30\r\n%";
        // N10 is the first numbered block, so nothing is dropped and the whole program comes back
        // unchanged.
        QTest::newRow("first block") << part << u"N10"_s << part;
        QTest::newRow("lower case") << part << u"n510"_s << head + "N510 X20\r\nM30\r\n%";
        QTest::newRow("missing") << part << u"N5"_s << QByteArray("<none>");
        QTest::newRow("only in a comment")
            << QByteArray("O1\r\n(N20)\r\nN10 X0\r\n") << u"N20"_s << QByteArray("<none>");
        // Blanks and a block-skip "/" before N are allowed, and the line is returned exactly as
        // written.
        QTest::newRow("leading zeros, block skip")
            << QByteArray("O1\nN10 X0\n / N0020 X1\nM30\n") << u"N20"_s
            << QByteArray("O1\n / N0020 X1\nM30\n");
        QTest::newRow("no numbered block")
            << QByteArray("O1\r\nG0 X0\r\n") << u"N10"_s << QByteArray("<none>");
        QTest::newRow("no block number") << part << u"X10"_s << QByteArray("<none>");
        // A block number is "N" and digits at the start of a block, whatever follows them.
        const QByteArray packed("%\r\nO2222\r\nG21G90\r\nN10G0X0.\r\nN500G1X10.\r\nN510X20.\r\n"
                                "M30\r\n%");
        QTest::newRow("no blanks")
            << packed << u"N500"_s
            << QByteArray("%\r\nO2222\r\nG21G90\r\nN500G1X10.\r\nN510X20.\r\nM30\r\n%");
        QTest::newRow("no blanks, first block") << packed << u"N10"_s << packed;
        QTest::newRow("only the block asked for has a blank")
            << QByteArray("O1\r\nN10G0X0\r\nN20G1X1\r\nN500 G1X10.\r\nM30\r\n") << u"N500"_s
            << QByteArray("O1\r\nN500 G1X10.\r\nM30\r\n");
        QTest::newRow("N5000 is not N500")
            << QByteArray("O1\nN5000X1\nN500X2\n") << u"N500"_s << QByteArray("O1\nN500X2\n");
        // "NOTE" has no digits after N, so it stays in the head, and N10 as the first numbered
        // block gives the whole program.
        QTest::newRow("a word that begins with N")
            << QByteArray("O1\nNOTE\nN10X0\n") << u"N10"_s << QByteArray("O1\nNOTE\nN10X0\n");
        // A number too long for a request still ends the head as a numbered block, so it is
        // dropped before N5.
        QTest::newRow("number too long for a request")
            << QByteArray("O1\nN1234567890123X\nN5\n") << u"N5"_s << QByteArray("O1\nN5\n");
        QTest::newRow("last block, no line end")
            << QByteArray("O1\nN10X0\nN20") << u"N20"_s << QByteArray("O1\nN20");
        // "N0X0" is the first numbered block and already matches N0, so the whole program comes
        // back.
        QTest::newRow("N0") << QByteArray("O1\nN0X0\nN00\n") << u"N0"_s
                            << QByteArray("O1\nN0X0\nN00\n");
        // Every line end ends a block.
        QTest::newRow("CR only") << QByteArray("%\rO1\rG21\rN10 X0\rN20 X1\rM30\r%") << u"N20"_s
                                 << QByteArray("%\rO1\rG21\rN20 X1\rM30\r%");
        QTest::newRow("CR only, no blanks") << QByteArray("%\rO1\rN10X0\rN20X1\rM30\r%") << u"N20"_s
                                            << QByteArray("%\rO1\rN20X1\rM30\r%");
        QTest::newRow("mixed line ends") << QByteArray("O1\r\nN10X0\rN20X1\nN30X2\r\nM30\n")
                                         << u"N20"_s << QByteArray("O1\r\nN20X1\nN30X2\r\nM30\n");
    }
    void blocks()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, block);
        QFETCH(QByteArray, expected);
        // The buffer reads the row's bytes in place and must be open before OpenProgramFromBlock
        // gets it.
        QBuffer file(&program);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::unique_ptr<QIODevice> part = OpenProgramFromBlock(file, block);
        QCOMPARE(part ? part->readAll() : QByteArray("<none>"), expected);
        // The part's size() must already equal the bytes it returns. For N500 in the part program,
        // that is the four head lines plus the tail from N500.
        if (part)
            QCOMPARE(part->size(), expected.size());
    }

    // Each line is "N<k>G1X<k%97>.Y<k%89>.", with CR LF, until the program reaches 6 MiB. For
    // k=100 that is "N100G1X3.Y11.". Block lines-1000 is asked for, and the expected result is the
    // three head lines plus the tail from that block.
    void blockOfALargeProgram()
    {
        // Larger than any data file that is read whole: the program is read a piece at a time
        // and never held, whether it is searched or sent.
        QByteArray program = "%\r\nO3000 (LARGE)\r\nG21 G90\r\n";
        int lines = 0;
        while (program.size() < 6 * 1024 * 1024) {
            ++lines;
            program += "N" + QByteArray::number(lines) + "G1X" + QByteArray::number(lines % 97) +
                       ".Y" + QByteArray::number(lines % 89) + ".\r\n";
        }
        program += "M30\r\n%\r\n";
        // The leading CR LF pins the match to the start of a block, and "G1X" keeps "N123" from
        // matching inside "N1234". The +2 below then skips the CR LF itself.
        const QByteArray from = "\r\nN" + QByteArray::number(lines - 1000) + "G1X";
        const QByteArray expected =
            "%\r\nO3000 (LARGE)\r\nG21 G90\r\n" + program.mid(program.indexOf(from) + 2);

        TReadWatch file(program);
        // Unbuffered makes QIODevice pass each read size straight to readData, so LargestRead
        // shows what the code asks of its source, not QIODevice's own buffer size.
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const std::unique_ptr<QIODevice> part =
            OpenProgramFromBlock(file, u"N"_s + QString::number(lines - 1000));
        QVERIFY(part);
        // The returned part must itself be unbuffered, so reads from it are not turned into larger
        // reads of the source.
        QVERIFY(part->openMode().testFlag(QIODevice::Unbuffered));
        QCOMPARE(part->size(), expected.size());
        QByteArray read;
        char piece[1024];
        // The loop stops when read returns 0 at the end or -1 on error. A short result then fails
        // the size comparison below.
        for (qint64 got = 0; (got = part->read(piece, sizeof piece)) > 0;)
            read.append(piece, got);
        QCOMPARE(read.size(), expected.size());
        QVERIFY(read == expected);
        // On failure the message is the largest read size, so a limit that is too large shows by
        // how much.
        QVERIFY2(file.LargestRead <= 64 * 1024, QByteArray::number(file.LargestRead));
    }

    // AnswerProgram builds a start-code line, "O" and the number zero-padded to four, a comment
    // with the text upper-cased, "M30" and an end-code line, each ending in CR LF. Inside the
    // comment "(" and ")" become "[" and "]". "%", control characters, letters beyond Latin-1 and
    // the machine's own codes become "-".
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("not found") << AnswerProgram(9999, u"O1234 NOT FOUND"_s)
                                   << QByteArray("%\r\nO9999\r\n(O1234 NOT FOUND)\r\nM30\r\n%\r\n");
        QTest::newRow("short number, upper case")
            << AnswerProgram(12, u"flange ambiguous"_s)
            << QByteArray("%\r\nO0012\r\n(FLANGE AMBIGUOUS)\r\nM30\r\n%\r\n");
        QTest::newRow("parentheses and percent")
            << AnswerProgram(9999, u"(A)%B) NOT FOUND"_s)
            << QByteArray("%\r\nO9999\r\n([A]-B] NOT FOUND)\r\nM30\r\n%\r\n");
        // CR and LF each become "-", hence "A--B". Accented Latin-1 letters go out as single
        // upper-cased Latin-1 bytes where Latin-1 has a capital, and the letter beyond Latin-1
        // becomes "-".
        QTest::newRow("control and accented characters")
            << AnswerProgram(9999, u"A\r\nB\u00e8\u0141\u00ff BAD NAME"_s)
            << QByteArray("%\r\nO9999\r\n(A--B\xc8-\xff BAD NAME)\r\nM30\r\n%\r\n");
        QTest::newRow("machine's own codes")
            << AnswerProgram(9999, u"O1 NOT FOUND"_s, '\x12', '\x14')
            << QByteArray("\x12\r\nO9999\r\n(O1 NOT FOUND)\r\nM30\r\n\x14\r\n");
        QTest::newRow("a code in the text") << AnswerProgram(9999, u"O1 #2"_s, '#', '#')
                                            << QByteArray("#\r\nO9999\r\n(O1 -2)\r\nM30\r\n#\r\n");
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, expected);
        QCOMPARE(answer, expected);
    }

    // ListProgram gives a count line, then one comment per listable program sorted by name with
    // its size, day and time. Hidden files, folders, links out of the folder or to nothing, names
    // a request could not take and names that clash are left out of both list and count.
    void list_data()
    {
        // "NAME/" is a folder, "NAME>TARGET" a link to a file of the folder or, with "/", out of
        // it.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<QByteArrayList>("lines"); // the comments
        // "11" is the byte count of the program makeEntries writes: "%", "M30" and "%", each with
        // CR LF. After the day, the time shows hour and minute only, so the seconds of 16:30:59
        // are dropped.
        const QByteArray on = " 11 2026-12-14 16.30)";
        QTest::newRow("empty") << QStringList() << 200 << QByteArrayList{"(0 PROGRAMS)"};
        QTest::newRow("hidden files and folders left out")
            << QStringList{u"O1234.NC"_s, u".O5.NC.part"_s, u"SUB/"_s} << 200
            << QByteArrayList{"(1 PROGRAM)", "(O1234.NC" + on};
        QTest::newRow("names that a request cannot take")
            << QStringList{u"flange(2).nc"_s, u"A)B.NC"_s, u"TWO WORDS.NC"_s, u"A%B.NC"_s,
                           u"O1.NC"_s}
            << 200 << QByteArrayList{"(1 PROGRAM)", "(O1.NC" + on};
        QTest::newRow("in upper case") << QStringList{u"flange-2.nc"_s} << 200
                                       << QByteArrayList{"(1 PROGRAM)", "(FLANGE-2.NC" + on};
        QTest::newRow("names that differ in case only")
            << QStringList{u"PART.NC"_s, u"part.nc"_s, u"O1.NC"_s} << 200
            << QByteArrayList{"(1 PROGRAM)", "(O1.NC" + on};
        QTest::newRow("a number that two names stand for")
            << QStringList{u"O12"_s, u"O0012.NC"_s} << 200
            << QByteArrayList{"(1 PROGRAM)", "(O0012.NC" + on};
        QTest::newRow("Latin-1 letters as a request brings them")
            << QStringList{u"fl\u00e4nge.nc"_s, u"\u00dcBER.NC"_s} << 200
            << QByteArrayList{"(2 PROGRAMS)", "(FL\xc4NGE.NC" + on,
                              QByteArray("(\xdc") + "BER.NC" + on};
        QTest::newRow("a letter beyond Latin-1") << QStringList{u"\u01411.NC"_s, u"O1.NC"_s} << 200
                                                 << QByteArrayList{"(1 PROGRAM)", "(O1.NC" + on};
        QTest::newRow("links") << QStringList{u"O1.NC"_s, u"O2.NC>O1.NC"_s, u"O3.NC>/SECRET.NC"_s,
                                              u"O4.NC>GONE"_s}
                               << 200
                               << QByteArrayList{"(2 PROGRAMS)", "(O1.NC" + on, "(O2.NC" + on};
        // The count covers all five programs, only the first three by name are listed, and a last
        // line says how many were not.
        QTest::newRow("more than the most")
            << QStringList{u"E.NC"_s, u"D.NC"_s, u"C.NC"_s, u"B.NC"_s, u"A.NC"_s} << 3
            << QByteArrayList{"(5 PROGRAMS)", "(A.NC" + on, "(B.NC" + on, "(C.NC" + on,
                              "(2 MORE NOT LISTED)"};
        QTest::newRow("as many as the most")
            << QStringList{u"B.NC"_s, u"A.NC"_s} << 2
            << QByteArrayList{"(2 PROGRAMS)", "(A.NC" + on, "(B.NC" + on};
    }
    void list()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, maxEntries);
        QFETCH(QByteArrayList, lines);
        QTemporaryDir outside;
        writeBytes(outside.filePath(u"SECRET.NC"_s), "%\r\nM30\r\n%\r\n");
        const QDateTime changed(QDate(2026, 12, 14), QTime(16, 30, 59));
        for (const QString &entry : entries) {
            // An entry "NAME>TARGET" makes a link. A target starting with "/" points into the
            // outside folder, and any other target points to a name in m_dir.
            const QString name = entry.section(u'>', 0, 0);
            const QString target = entry.section(u'>', 1);
            if (target.isEmpty()) {
                makeEntries({name});
            } else {
                QVERIFY(QFile::link(
                    target.startsWith(u'/') ? outside.path() + target : path(target), path(name)));
            }
            QFile file(path(name));
            // Only plain files get the fixed modification time. Folders are skipped, and links are
            // skipped because setting their time would reach the target.
            if (!name.endsWith(u'/') && target.isEmpty()) {
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
            }
        }
        // The expected program wraps the comment lines in "%", "O0042", "M30" and "%", with CR LF
        // after each, so the number is padded to four here too.
        QCOMPARE(ListProgram(42, ReadProgramFolder(m_dir.path()), maxEntries),
                 "%\r\nO0042\r\n" + lines.join("\r\n") + "\r\nM30\r\n%\r\n");
    }

    void answerRequest_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("requestNumber");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<QString>("startCode");
        QTest::addColumn<QString>("endCode");
        // Each row names a case folder under kAnswerData and defaults to request number 9999, 200
        // entries at most and the codes "37" and "37" as decimal text, as the config holds them.
        const auto row = [](const char *name, int number = 9999, int most = 200,
                            const QString &start = u"37"_s, const QString &end = u"37"_s) {
            QTest::newRow(name) << kAnswerData + QLatin1StringView(name) << number << most << start
                                << end;
        };
        row("list");
        row("list-beyond-the-most", 9999, 3);
        row("list-machine-codes", 42, 200, u"18"_s, u"20"_s);
        row("list-no-folder");
        row("program-by-number");
        row("program-by-name");
        row("program-from-block");
        row("block-not-found");
        row("not-found");
        row("ambiguous");
        row("link-in-the-folder");
        row("link-out-of-the-folder");
        row("no-comment");
        row("bad-name");
        // Every case folder has its row.
        QCOMPARE(CaseFolders(kAnswerData, u"request"_s).size(), 14);
    }
    void answerRequest()
    {
        QFETCH(QString, folder);
        QFETCH(int, requestNumber);
        QFETCH(int, maxEntries);
        QFETCH(QString, startCode);
        QFETCH(QString, endCode);
        const TCfgSerial cfg = Mill(startCode, endCode);
        // The rules carry the number for short answers, the listing limit and the codes read from
        // the record. Those codes also frame the short answer programs, as the machine-codes case
        // checks.
        const TAnswerRules rules{requestNumber, maxEntries, TMySerialCom::ReadCodes(cfg)};
        // The listing is what the answer depends on: its moments are the case's, not the
        // checkout's.
        TFolderListing listing = ReadProgramFolder(folder + u"/folder"_s);
        // Every entry's modification time is set to one fixed moment, so the listing lines in
        // "expected" do not depend on when the files were checked out.
        for (TFolderEntry &entry : listing)
            entry.Modified = QDateTime(QDate(2026, 12, 14), QTime(16, 30, 59));

        TRequestAnswer answer =
            AnswerRequest(ParseRequest(readBytes(folder + u"/request"_s)), listing, rules);
        QFile file;
        std::unique_ptr<QIODevice> part;
        // OpenAnswerFile returns the device to send for a file answer, either the file or the part
        // from a block, opened into the caller's file and part. Both must stay alive while the
        // device is read. When it returns null, the short program in the answer is sent instead.
        QIODevice *device = OpenAnswerFile(answer, rules, file, part);
        const QByteArray sent = device ? device->readAll() : answer.Program;
        QCOMPARE(sent, readBytes(folder + u"/expected"_s));
        // A refusal says why in the program itself; a program of the folder refuses nothing.
        QCOMPARE(answer.Refusal.isEmpty(),
                 answer.Request.Kind == TKind::List || !answer.File.Path.isEmpty());
    }

    void unreadableCodes_data()
    {
        QTest::addColumn<QString>("startCode");
        QTest::addColumn<QString>("endCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("end code no number") << u"37"_s << u"%"_s
                                            << u"The end code \"%\" of the machine \"MILL 1\" "
                                               "is not a number."_s;
        QTest::newRow("start code empty")
            << u""_s << u"37"_s
            << u"The start code \"\" of the machine \"MILL 1\" is not a number."_s;
        QTest::newRow("no character code")
            << u"37"_s << u"300"_s
            << u"The end code \"300\" of the machine \"MILL 1\" is not a character code (0 to "
               "255)."_s;
    }
    // ReadCodes must throw Error for a code that is empty, not decimal, or outside 0 to 255. The
    // message names the field and the machine from the record.
    void unreadableCodes()
    {
        // The server's answers and the engine's searches read the codes the same way: a code
        // that cannot be read is an error that names the machine and the field.
        QFETCH(QString, startCode);
        QFETCH(QString, endCode);
        QFETCH(QString, message);
        const TCfgSerial cfg = Mill(startCode, endCode);
        try {
            TMySerialCom::ReadCodes(cfg);
            // This is reached only if ReadCodes did not throw, and it ends the row as a failure.
            QFAIL("the codes were read");
        } catch (const Error &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // An answer read back as a request has the comment "O1234 NOT FOUND", three words, so it is
    // Invalid and asks for nothing. Its own number is still the request number 9999.
    void answersAreRequestsNoMore()
    {
        // An answer that came back punched holds no name a request would take.
        const TServeRequest echo = ParseRequest(AnswerProgram(9999, u"O1234 NOT FOUND"_s));
        QCOMPARE(echo.Kind, TKind::Invalid);
        QCOMPARE(FindProgramNumber(AnswerProgram(9999, u"O1234 NOT FOUND"_s)), 9999);
    }
};

// This creates a QCoreApplication without a GUI and runs every slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstRsRequest)
#include "tst_rsrequest.moc"
