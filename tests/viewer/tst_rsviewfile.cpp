/*
 * Checks the conversion between the bytes of a program file and the UTF-8 text the viewer edits:
 * DecodeViewBytes reports the encoding, line break and NUL convention it found in a TViewFormat,
 * and EncodeViewBytes must rebuild the exact original bytes from that text and format.
 * ReadViewFile and WriteViewFile repeat the round trip through disk, passing the text in chunks to
 * a callback. The remaining tests check that characters the format cannot hold, read-only files, a
 * write cut short and missing files raise Error, and that a failed write leaves the old file alone
 * with no stray file beside it.
 */
#include "platform/Error.h"
#include "tests/TestFiles.h"
#include "viewer/RSViewFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRSViewFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void nulConvention_data();
    void nulConvention();
    void chunkBoundaries();
    void encodeRefusesForeignCharacter();
    void writeRefusesReadOnlyFile();
    void writeOnFullDiskKeepsOldFile();
    void readMissingFile();
};

// Each row gives the file's bytes, the encoding and line break expected to be detected, and the
// UTF-8 text expected from decoding.
void TestRSViewFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<QByteArray>("text");

    const int ansi = int(TViewEncoding::Ansi);
    const int crlf = int(TLineBreak::CRLF);
    QTest::newRow("crlf") << QByteArray("%\r\nO1000\r\nG01 X1\r\n%\r\n") << ansi << crlf
                          << QByteArray("%\r\nO1000\r\nG01 X1\r\n%\r\n");
    QTest::newRow("lf, no last break") << QByteArray("N10 G00\nN20 M30") << ansi
                                       << int(TLineBreak::LF) << QByteArray("N10 G00\nN20 M30");
    QTest::newRow("cr") << QByteArray("N10\rN20\r") << ansi << int(TLineBreak::CR)
                        << QByteArray("N10\rN20\r");
    // With mixed breaks the row still expects CRLF, and the LF in the middle must survive
    // unchanged in both directions.
    QTest::newRow("mixed crlf and lf")
        << QByteArray("N10\r\nN20\nN30\r\n") << ansi << crlf << QByteArray("N10\r\nN20\nN30\r\n");
    QTest::newRow("no break") << QByteArray("G0") << ansi << crlf << QByteArray("G0");
    QTest::newRow("empty") << QByteArray() << ansi << crlf << QByteArray();
    QTest::newRow("cp1252") << QByteArray("(Pi\xE8"
                                          "ce \x80 \x81)\r\n")
                            << ansi << crlf
                            << QByteArray("(Pi\xC3\xA8"
                                          "ce \xE2\x82\xAC \xC2\x81)\r\n");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF(\xC3\xA8)\n") << int(TViewEncoding::Utf8)
                               << int(TLineBreak::LF) << QByteArray("(\xC3\xA8)\n");
    // A BOM is enough for UTF-8 even when invalid bytes follow; the text keeps those bytes as they
    // are, without the BOM.
    QTest::newRow("utf-8 bom, broken sequence kept")
        << QByteArray("\xEF\xBB\xBF\xC3(\xFF)\r\n") << int(TViewEncoding::Utf8) << crlf
        << QByteArray("\xC3(\xFF)\r\n");
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE"
                                             "G\0\xE8\0\r\0\n\0\x3D\xD8\x00\xDE",
                                             14)
                               << int(TViewEncoding::Utf16LE) << crlf
                               << QByteArray("G\xC3\xA8\r\n\xF0\x9F\x98\x80");
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0G\0\n", 6) << int(TViewEncoding::Utf16BE)
                               << int(TLineBreak::LF) << QByteArray("G\n");
    // Text that would not come back the same as UTF-16 is read as 8-bit text.
    QTest::newRow("utf-16, odd length") << QByteArray("\xFF\xFE"
                                                      "G\0X",
                                                      5)
                                        << ansi << crlf << QByteArray("\xC3\xBF\xC3\xBEG\x01X");
    // As with the odd length, a lone surrogate makes the decoder fall back to 8-bit, so the BOM
    // bytes and the NUL come out as they would in any 8-bit file.
    QTest::newRow("utf-16, lone surrogate") << QByteArray("\xFF\xFE\x00\xDCG\0", 6) << ansi << crlf
                                            << QByteArray("\xC3\xBF\xC3\xBE\x01\xC3\x9CG\x01");
}

void TestRSViewFile::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(int, encoding);
    QFETCH(int, lineBreak);
    QFETCH(QByteArray, text);

    TViewFormat format;
    // Decoding comes first because it fills in the format that the encoding step then needs.
    QCOMPARE(DecodeViewBytes(file, &format), text);
    QCOMPARE(int(format.Encoding), encoding);
    QCOMPARE(int(format.LineBreak), lineBreak);
    QCOMPARE(EncodeViewBytes(text, format), file);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o1000.nc"));
    writeBytes(path, file);
    QByteArray read;
    // read collects the chunks; the second callback empties it, so read ends up holding only the
    // chunks passed after that callback's last call.
    const TViewFormat fromDisk = ReadViewFile(
        path, [&read](const char *data, qsizetype size) { read.append(data, size); },
        [&read] { read.clear(); });
    QCOMPARE(read, text);
    // Writes with the format found on disk, so the file must come back byte for byte.
    WriteViewFile(path, read, fromDisk);
    QCOMPARE(readBytes(path), file);
}

void TestRSViewFile::nulConvention_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("nulAsSoh");
    QTest::addColumn<QByteArray>("text");

    // Twenty leading NULs with no code 1 anywhere turn the convention on, and each NUL becomes
    // code 1 in the text.
    QTest::newRow("leading nuls") << QByteArray(20, '\0') + "%\r\n"
                                  << true << QByteArray(20, '\x01') + "%\r\n";
    QTest::newRow("nul inside") << QByteArray("G0\0X1\0", 6) << true << QByteArray("G0\x01X1\x01");
    // A file that holds code 1 itself keeps both codes apart.
    QTest::newRow("nul before soh")
        << QByteArray("\0G\x01", 3) << false << QByteArray("\0G\x01", 3);
    QTest::newRow("soh before nul")
        << QByteArray("\x01G\0", 3) << false << QByteArray("\x01G\0", 3);
    // In UTF-16 a NUL character follows the same convention, coming out as code 1.
    QTest::newRow("utf-16 nul character")
        << QByteArray("\xFF\xFE\0\0G\0", 6) << true << QByteArray("\x01G");
}

void TestRSViewFile::nulConvention()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, nulAsSoh);
    QFETCH(QByteArray, text);

    TViewFormat format;
    QCOMPARE(DecodeViewBytes(file, &format), text);
    QCOMPARE(format.NulAsSoh, nulAsSoh);
    QCOMPARE(EncodeViewBytes(text, format), file);
    // An edit keeps the convention: the added code 1 goes out as a NUL too.
    if (nulAsSoh)
        QVERIFY(EncodeViewBytes(QByteArray(text + "\x01"), format).endsWith('\0'));
}

// 9 << 20 is 9 MiB, so both inputs run across many chunk boundaries. Each ANSI unit is the 17-byte
// line plus a NUL, so NULs, CRLFs and the byte outside ASCII fall at every possible offset. The
// trailing lone CR checks the last break.
void TestRSViewFile::chunkBoundaries()
{
    // Large enough to be read in several chunks, with breaks, NULs, cp1252 and pairs of UTF-16
    // surrogates lying across the chunk boundaries.
    QByteArray line("N1 G01 X1.5 (\xE8)\r\n");
    QByteArray ansi;
    while (ansi.size() < (9 << 20))
        ansi += line + QByteArray(1, '\0');
    ansi += '\r';
    TViewFormat format;
    const QByteArray text = DecodeViewBytes(ansi, &format);
    QCOMPARE(int(format.Encoding), int(TViewEncoding::Ansi));
    QVERIFY(format.NulAsSoh);
    QVERIFY(!text.contains('\0'));
    QCOMPARE(EncodeViewBytes(text, format), ansi);

    // Each 6-byte unit is a G followed by a surrogate pair that cannot be split across a boundary
    // and still decode.
    QByteArray utf16("\xFF\xFE");
    const QByteArray pair("G\0\x3D\xD8\x00\xDE", 6);
    while (utf16.size() < (9 << 20))
        utf16 += pair;
    const QByteArray text16 = DecodeViewBytes(utf16, &format);
    QCOMPARE(int(format.Encoding), int(TViewEncoding::Utf16LE));
    // After the 2-byte BOM, each 6 bytes decode to 1 + 4 bytes of UTF-8, so 600 bytes after the
    // BOM give 500 bytes of text.
    QCOMPARE(text16.size(), (utf16.size() - 2) / 6 * 5);
    QCOMPARE(EncodeViewBytes(text16, format), utf16);
}

void TestRSViewFile::encodeRefusesForeignCharacter()
{
    TViewFormat format;
    try {
        // The text is given as UTF-8 and holds a character that a default format cannot encode;
        // the path is passed only so that the error can name it.
        EncodeViewBytes("G0 \xE2\x86\x92 X1", format, QStringLiteral("/tmp/a.nc"));
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("U+2192")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("/tmp/a.nc")));
    }
}

void TestRSViewFile::writeRefusesReadOnlyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o1.nc"));
    writeBytes(path, "G0\r\n");
    // Clearing the owner's write permission makes the write fail before the old content could be
    // lost.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    QVERIFY_THROWS_EXCEPTION(Error, WriteViewFile(path, "G1\r\n", TViewFormat()));
    QCOMPARE(readBytes(path), QByteArray("G0\r\n"));
    // A single file in the folder shows that the failed write left no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestRSViewFile::writeOnFullDiskKeepsOldFile()
{
    // A file size limit makes the write fail part-way, as a full disk does.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o1.nc"));
    writeBytes(path, "G0\r\n");
    const QByteArray big(1 << 20, 'X');
    bool raised = false;
    try {
        // The limit lives only inside the try block, so it covers the 1 MiB write (well over 64
        // KiB) and is gone before the file is read back.
        const TFileSizeLimit full(64 * 1024);
        WriteViewFile(path, big, TViewFormat());
    } catch (const Error &) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(readBytes(path), QByteArray("G0\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestRSViewFile::readMissingFile()
{
    QTemporaryDir dir;
    int chunks = 0;
    // The reset callback is left empty; a missing file must throw before any chunk is handed over.
    QVERIFY_THROWS_EXCEPTION(Error,
                             ReadViewFile(dir.filePath(QStringLiteral("none.nc")),
                                          [&chunks](const char *, qsizetype) { ++chunks; }, {}));
    QCOMPARE(chunks, 0);
}

QTEST_GUILESS_MAIN(TestRSViewFile)
#include "tst_rsviewfile.moc"
