/*
 * Tests how TextFile converts between Unicode text and the Windows-1252 code page, splits and
 * writes CRLF lines, and which files it agrees to open or replace. Each slot builds its input,
 * mostly inside a QTemporaryDir that is deleted when the slot ends, calls one TextFile function
 * and compares the bytes on disk or the message of the Error it throws. A slot with a matching
 * _data method runs once per row added there, and QFETCH reads that row's columns.
 */
#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        // For b from 128 up, char(b) wraps to a negative char but keeps the bit pattern, so all
        // holds the bytes 0x00 to 0xFF in order.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // Decoding and then encoding all 256 values must return the same bytes, so no byte value
        // is lost or merged with another on a read-write cycle.
        QCOMPARE(TextFile::toCp1252(TextFile::fromCp1252(all)), all);
    }

    void highCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Each row pairs characters above ASCII with their Windows-1252 bytes, and the slot checks
        // both directions; the euro sign maps to the single byte 0x80.
        QTest::newRow("euro") << QStringLiteral("\u20ac") << QByteArray("\x80");
        QTest::newRow("accents") << QStringLiteral("perché è") << QByteArray("perch\xe9 \xe8");
        QTest::newRow("quotes") << QStringLiteral("\u201cx\u201d") << QByteArray("\x93x\x94");
    }
    void highCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TextFile::toCp1252(text), bytes);
        QCOMPARE(TextFile::fromCp1252(bytes), text);
    }

    void unencodableIsAnError()
    {
        QVERIFY(!TextFile::isCp1252(QStringLiteral("Ω")));
        // toCp1252 throws Error rather than returning bytes for text that has a character outside
        // the code page; isCp1252 answers the same question without throwing.
        QVERIFY_THROWS_EXCEPTION(Error, TextFile::toCp1252(QStringLiteral("pezzo Ω")));
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // CRLF and LF both end a line, and the last terminator adds no empty line after it.
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("lf") << QStringLiteral("a\nb\n") << QStringList{u"a"_qs, u"b"_qs};
        // A last line with no terminator still counts as a line.
        QTest::newRow("no end") << QStringLiteral("a\r\nb") << QStringList{u"a"_qs, u"b"_qs};
        // Blank lines become empty strings and trailing spaces are kept.
        QTest::newRow("blank lines")
            << QStringLiteral("\r\n\r\nx  \r\n") << QStringList{QString(), QString(), u"x  "_qs};
        // An empty text gives no lines at all, not one empty line.
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextFile::splitLines(text), lines);
    }

    void writeThenRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        TextFile::writeLines(path, {QStringLiteral("Città"), QString(), QStringLiteral("x ")});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // writeLines encodes each line in Windows-1252 (the à becomes the one byte 0xE0), ends
        // every line with CRLF, the last one included, and writes an empty line as a bare CRLF.
        QCOMPARE(f.readAll(), QByteArray("Citt\xe0\r\n\r\nx \r\n"));
        QCOMPARE(TextFile::readLines(path),
                 (QStringList{QStringLiteral("Città"), QString(), QStringLiteral("x ")}));
    }

    void errorsNameTheFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.ini"));
        try {
            TextFile::readLines(missing);
            // Reached only if readLines did not throw.
            QFAIL("no error");
        } catch (const Error &e) {
            // The Error for a missing file must carry its full path.
            QVERIFY(e.message().contains(missing));
        }
        QVERIFY_THROWS_EXCEPTION(
            Error, TextFile::writeLines(dir.filePath(QStringLiteral("no/such/dir/f")), {}));
    }

    // Data files that are no regular files are refused at once, for reading and writing, and
    // the message says what they are; a link to a regular file is as good as the file.
    void onlyRegularFiles_data()
    {
        // Which kind of object is created at the data path; reason is the text the error must
        // contain, and it is empty for the one path that must be usable.
        QTest::addColumn<QString>("kind"); // what the path is made
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << u"fifo"_qs << u"a FIFO"_qs;
        QTest::newRow("device") << u"device"_qs << u"a character device"_qs;
        QTest::newRow("folder") << u"folder"_qs << u"a folder"_qs;
        QTest::newRow("link to a FIFO") << u"link to fifo"_qs << u"a FIFO"_qs;
        QTest::newRow("link to a file") << u"link to file"_qs << QString();
    }
    void onlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"data.ini"_qs);
        const QString fifo = dir.filePath(u"fifo"_qs);
        const QString file = dir.filePath(u"file"_qs);
        // The FIFO and the regular file exist in every row, so the link rows always have a target,
        // and the regular file also serves the successful openRegular check below.
        QVERIFY(makeFifo(fifo));
        writeBytes(file, "a\r\n");
        if (kind == u"fifo"_qs)
            QVERIFY(makeFifo(path));
        else if (kind == u"device"_qs)
            QVERIFY(QFile::link(u"/dev/zero"_qs, path));
        else if (kind == u"folder"_qs)
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(kind == u"link to fifo"_qs ? fifo : file, path));

        // Where links are refused, none of them is opened, nor anything but a regular file.
        QFile noLinks(path);
        QString whyNot;
        QVERIFY(
            !TextFile::openRegular(noLinks, QIODevice::ReadOnly, whyNot, TextFile::Links::Refuse));
        // Every row's path fails with Links::Refuse, the link to a regular file included, and the
        // reason is filled in.
        QVERIFY(!whyNot.isEmpty());
        QFile regular(file);
        // The same mode succeeds on the regular file itself, so the refusals above depend on the
        // path and not on the mode.
        QVERIFY(
            TextFile::openRegular(regular, QIODevice::ReadOnly, whyNot, TextFile::Links::Refuse));
        QCOMPARE(regular.readAll(), QByteArray("a\r\n"));

        if (reason.isEmpty()) {
            QCOMPARE(TextFile::readLines(path), QStringList{u"a"_qs});
            TextFile::writeLines(path, {u"b"_qs});
            QCOMPARE(readBytes(file), QByteArray("b\r\n"));
            // The path is still a link after the write, so the new content went to the target's
            // bytes instead of replacing the link.
            QVERIFY(QFileInfo(path).isSymLink());
            return;
        }
        // Runs one operation that must throw; the message must name both the path and the reason.
        // QFAIL and QVERIFY2 only leave the lambda, but the failure is still recorded.
        const auto refused = [&](auto operation) {
            try {
                operation();
                QFAIL("the file was used");
            } catch (const Error &e) {
                QVERIFY2(e.message().contains(path), qPrintable(e.message()));
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            }
        };
        refused([&] { TextFile::readLines(path); });
        // Replacing in place, when needed, is refused as well.
        refused([&] { TextFile::writeLines(path, {u"x"_qs}, TextFile::Replace::InPlaceIfNeeded); });
        QFile log(path);
        QString why;
        // The default link handling, opened for appending, is refused too, and why receives the
        // same reason text.
        QVERIFY(!TextFile::openRegular(log, QIODevice::WriteOnly | QIODevice::Append, why));
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    // A disk that fills up is named as such, and the file keeps its previous content.
    void fullDiskIsNamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f.crs"_qs);
        writeBytes(path, "old\r\n");
        // Each line is 25 characters plus CRLF, so the content is 27,000 bytes, far above the 4096
        // bytes allowed just below.
        const QStringList lines(1000, u"a line of the new content"_qs);
        try {
            // The limit lives only inside the try block and is gone before the file is read back
            // at the end.
            const TFileSizeLimit full(4096);
            TextFile::writeLines(path, lines);
            QFAIL("the write succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(SystemErrorText(EFBIG)), qPrintable(e.message()));
            // The system's own text for EFBIG must appear, not a generic unknown-error text.
            QVERIFY2(!e.message().contains(u"Unknown error"_qs), qPrintable(e.message()));
        }
        QCOMPARE(readBytes(path), QByteArray("old\r\n"));
    }

    // On a disk without a free byte a new content of any size, even one that fits a write
    // buffer, fails with the system's cause, and the file keeps its previous content.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        // The Replace mode is kept as an int column and cast back when the row is run.
        QTest::addColumn<int>("how");
        QTest::newRow("a few bytes") << 10 << int(TextFile::Replace::Whole);
        // Sizes on both sides of a write buffer check that a failure is reported even when the
        // bytes could wait in a buffer rather than reach the disk.
        QTest::newRow("less than a write buffer") << 5000 << int(TextFile::Replace::Whole);
        QTest::newRow("more than a write buffer") << 100000 << int(TextFile::Replace::Whole);
        QTest::newRow("in place if needed") << 5000 << int(TextFile::Replace::InPlaceIfNeeded);
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, how);
        const TFullDisk disk;
        REQUIRE_FULL_DISK(disk);
        const QString path = disk.Path(u"vespira.crs"_qs);
        writeBytes(path, "old\r\n");
        // The disk is filled only after the old content is written, so the file to replace already
        // exists.
        disk.Fill();
        try {
            TextFile::writeBytes(path, QByteArray(size, 'n'), TextFile::Replace(how));
            QFAIL("the write succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(SystemErrorText(ENOSPC)), qPrintable(e.message()));
        }
        QCOMPARE(readBytes(path), QByteArray("old\r\n"));
        // Exactly two entries, hidden ones counted, must remain in the folder; a temporary file
        // left behind by the failed write would raise the count.
        QCOMPARE(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A data file is small: a huge one (a file chosen by mistake) is refused before it is read.
    void hugeFileIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"huge.xrs"_qs);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte past kMostBytes is refused with "too large" before any reading.
        QVERIFY(f.resize(TextFile::kMostBytes + 1));
        f.close();
        try {
            TextFile::readLines(path);
            QFAIL("the file was read");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"too large"_qs), qPrintable(e.message()));
        }
        // Exactly kMostBytes is read in full, so the limit is inclusive.
        QVERIFY(f.resize(TextFile::kMostBytes));
        QCOMPARE(TextFile::readBytes(path).size(), TextFile::kMostBytes);
    }

    void excerptOfALongLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << u"1#Fresa"_qs << u"1#Fresa"_qs;
        // Up to 80 characters pass unchanged.
        QTest::newRow("80 characters") << QString(80, u'x') << QString(80, u'x');
        // Longer text is cut to 77 characters plus "...", 80 in all.
        QTest::newRow("huge") << QString(1000000, u'x') << QString(77, u'x') + u"..."_qs;
        // Control characters of a line never reach a terminal or a message box as they are.
        QTest::newRow("escape sequence")
            << u"1#\x1b[2J\x1b]0;x\a\tA\u009b"_qs << u"1#\\x1B[2J\\x1B]0;x\\x07\\x09A\\x9B"_qs;
    }
    void excerptOfALongLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextFile::excerpt(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
