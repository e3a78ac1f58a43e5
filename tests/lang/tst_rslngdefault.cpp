/*
 * Checks the Italian language file that WriteDefaultLanguageFile produces: its bytes against a
 * reference copy, its line layout, how the loader reads it back, how it handles an existing file
 * in another spelling or a shared folder, and how it fails on a missing folder. It also checks
 * that the shipped English file has the same entries as DefaultLanguageLines. init gives each case
 * a new temporary folder and points the program folders at it through SetFolders, so every case
 * writes into an empty folder. initTestCase first switches QStandardPaths to test mode.
 */
#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"
#include "platform/Error.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "tests/TestFiles.h"
#include "tests/lang/FakeLngTarget.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// Expected output of WriteDefaultLanguageFile, kept in the test data.
const QString kReference = QStringLiteral(VESPIRA_TEST_DATA "/language/Italiano.lng");
// English file shipped with the program, reached from the test data folder.
const QString kEnglish = QStringLiteral(VESPIRA_TEST_DATA "/../../lang/English.lng");

// Number to text of every entry line of a language file's lines.
QMap<int, QString> entries(const QStringList &Lines)
{
    // Lines starting with '{' are frame or heading lines and are left out; every other line is
    // split into its number and text. A repeated number keeps the last text, since QMap::insert
    // replaces.
    QMap<int, QString> map;
    for (const QString &line : Lines) {
        if (!line.startsWith(u'{'))
            map.insert(SplitLngLine(line).Number, SplitLngLine(line).Text);
    }
    return map;
}

} // namespace

class TestRSLngDefault : public QObject
{
    Q_OBJECT

private:
    // Owns the current case's temporary folder; replacing it in init deletes the previous case's
    // folder.
    std::unique_ptr<QTemporaryDir> FDir;
    // Temporary folder path with the trailing separator that WithBackslash gives, so file names
    // can be appended directly.
    QString FFolder;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FFolder = WithBackslash(FDir->path());
        // The temporary folder is passed for both folder arguments, so WriteDefaultLanguageFile
        // writes into it.
        SetFolders(FFolder, QStringLiteral("vespira"), FFolder);
    }

    void writesTheReferenceFileByteForByte()
    {
        const QByteArray reference = readBytes(kReference);
        QVERIFY(!reference.isEmpty());
        WriteDefaultLanguageFile();
        const QByteArray written = readBytes(FFolder + u"Italiano.lng"_qs);
        // The line loop runs only on a mismatch and stops at the first differing line; the
        // whole-file compare below still catches a difference in line count or past the end of the
        // shorter list.
        if (written != reference) {
            // Name the first line that differs, for a readable failure.
            const QList<QByteArray> a = written.split('\n');
            const QList<QByteArray> b = reference.split('\n');
            for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
                QCOMPARE(a[i], b[i]);
        }
        QCOMPARE(written, reference);

        // Writing it again gives the same bytes.
        WriteDefaultLanguageFile();
        QCOMPARE(readBytes(FFolder + u"Italiano.lng"_qs), reference);
    }

    void fileShape()
    {
        WriteDefaultLanguageFile();
        const QByteArray bytes = readBytes(FFolder + u"Italiano.lng"_qs);
        QVERIFY(bytes.endsWith("\r\n"));
        // 263 CRLF pairs and exactly 263 of each byte mean every line, the last included, ends in
        // CRLF, with no lone LF or CR.
        QCOMPARE(bytes.count("\r\n"), 263);
        QCOMPARE(bytes.count('\n'), 263);
        QCOMPARE(bytes.count('\r'), 263);
        // The escaped byte must appear as a single byte, so the file is written in a single-byte
        // encoding rather than UTF-8.
        QVERIFY(bytes.contains("1023#Scelta della codifica usata. ISO = 7 bits, parit\xe0 pari"));

        const QStringList lines = TextFile::readLines(FFolder + u"Italiano.lng"_qs);
        QCOMPARE(lines.size(), 263);
        // A frame line is 78 characters: two braces around 76 dashes.
        QCOMPARE(lines.first(), u"{"_qs + QString(76, u'-') + u"}"_qs);
        QCOMPARE(lines.last(), u"1260#Caratteri ricevuti:"_qs);
        static const QRegularExpression entry(u"^\\d{4}#"_qs);
        for (const QString &line : lines) {
            if (line.startsWith(u'{')) {
                QCOMPARE(line.size(), 78);
                QVERIFY(line.endsWith(u'}'));
            } else {
                QVERIFY2(entry.match(line).hasMatch(), qPrintable(line));
            }
        }
        // 203 entry lines out of 263 leave 60 frame and heading lines.
        QCOMPARE(lines.filter(entry).size(), 203);
        // Headings are padded with spaces to 77 characters before the closing brace, so they match
        // the frame width; index 16 is the seventeenth line.
        QCOMPARE(lines[15 + 1], u"{ Menu principale"_qs.leftJustified(77) + u"}"_qs);
        // The entry keeps its trailing space in the file; the loader later returns it without that
        // space.
        QVERIFY(lines.contains(u"1015#Codice di inizio: "_qs));
    }

    void roundTripThroughTheLoader()
    {
        WriteDefaultLanguageFile();
        FakeLngTarget target;
        // Entries for window elements reach target.Texts, 49 of them; the others are read back
        // through GetLngText.
        LoadLanguage(u"Italiano"_qs, &target);
        QCOMPARE(GetLngText(1201), u"Errore"_qs);
        // Entry 1015 was written with a trailing space that the loader trims, while entry 1049
        // keeps its leading space.
        QCOMPARE(GetLngText(1015), u"Codice di inizio:"_qs);
        QCOMPARE(GetLngText(1049), u" Preliminari"_qs);
        QCOMPARE(GetLngText(1215),
                 u"\"%s\" non è un codice valido.\\n Valori validi da 0 a 255!"_qs);
        QCOMPARE(GetLngText(1260), u"Caratteri ricevuti:"_qs);
        QCOMPARE(target.Texts.value(1), u"&File"_qs);
        QCOMPARE(target.Texts.value(111), u"Nome"_qs);
        QCOMPARE(target.Texts.value(315), u"Macchina disconnessa (porta seriale chiusa)"_qs);
        QCOMPARE(target.Texts.size(), 49);
    }

    void replacesAnotherSpellingInsteadOfAddingOne()
    {
        // An existing file whose name is in upper case stands for the same language.
        QFile old(FFolder + u"ITALIANO.LNG"_qs);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1201#old\r\n");
        old.close();
        WriteDefaultLanguageFile();
        // Only the existing spelling remains, so the write matched it without regard to case and
        // overwrote it instead of adding Italiano.lng.
        QCOMPARE(LanguageFileNames(), QStringList{u"ITALIANO.LNG"_qs});
        QCOMPARE(readBytes(FFolder + u"ITALIANO.LNG"_qs), readBytes(kReference));
    }

    // The shared folder of an installed copy is read, never written: the file goes into the
    // program folder, also when the shared folder holds one in another spelling.
    void neverWritesIntoTheSharedFolder()
    {
        const QString shared = FFolder + u"share/"_qs;
        QVERIFY(QDir().mkpath(shared));
        const QString program = FFolder + u"program/"_qs;
        QVERIFY(QDir().mkpath(program));
        // Separate program and shared folders; the file in the other spelling is placed only in
        // the shared one.
        SetFolders(program, QStringLiteral("vespira"), program, shared);
        QFile shipped(shared + u"ITALIANO.LNG"_qs);
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        shipped.write("1201#shipped\r\n");
        shipped.close();

        WriteDefaultLanguageFile();
        QCOMPARE(readBytes(program + u"Italiano.lng"_qs), readBytes(kReference));
        QCOMPARE(readBytes(shared + u"ITALIANO.LNG"_qs), QByteArray("1201#shipped\r\n"));
    }

    void unwritableFolderIsAnError()
    {
        // A program folder that doesn't exist can't take the file, and the write reports this by
        // throwing Error.
        SetFolders(FFolder + u"missing/"_qs, QStringLiteral("vespira"), FFolder);
        QVERIFY_THROWS_EXCEPTION(Error, WriteDefaultLanguageFile());
    }

    // The English file shipped with the program translates every entry of the catalogue and
    // keeps what the program relies on: the numbers, the "%s" values in their number, the line
    // breaks, at most one accelerator, and the file's frame.
    void englishTranslatesEveryEntry()
    {
        const QByteArray bytes = readBytes(kEnglish);
        QVERIFY(!bytes.isEmpty());
        // Every LF must belong to a CRLF pair.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));

        const QStringList english = TextFile::readLines(kEnglish);
        const QStringList italian = DefaultLanguageLines();
        // Same line count as the Italian lines, so frames and headings line up one to one.
        QCOMPARE(english.size(), italian.size());
        for (const QString &line : english) {
            if (line.startsWith(u'{'))
                QCOMPARE(line.size(), 78);
        }

        const QMap<int, QString> en = entries(english);
        const QMap<int, QString> it = entries(italian);
        // QMap keys come sorted, so this checks that both files have the same set of numbers.
        QCOMPARE(en.keys(), it.keys());
        for (auto i = it.cbegin(); i != it.cend(); ++i) {
            const QString &e = en.value(i.key());
            const QByteArray what = QByteArray::number(i.key()) + ": " + e.toUtf8();
            // No entry may be blank once trimmed; what names the number and the English text in a
            // failure.
            QVERIFY2(!TrimLngLine(e).isEmpty(), what);
            QVERIFY2(TextFile::isCp1252(e), what);
            QVERIFY2(e.count(u"%s"_qs) == i.value().count(u"%s"_qs), what);
            // Counting bare % signs too catches any other format sign that was added or lost.
            QVERIFY2(e.count(u'%') == i.value().count(u'%'), what);
            QVERIFY2(e.count(u"\\n"_qs) == i.value().count(u"\\n"_qs), what);
            // Equal ampersand counts keep the same number of accelerator marks as the Italian
            // text.
            QVERIFY2(e.count(u'&') == i.value().count(u'&'), what);
            // A leading space, as in entry 1049, must be in both texts or in neither.
            QVERIFY2(e.startsWith(u' ') == i.value().startsWith(u' '), what);
        }
    }
};

// No widgets are needed here, so no GUI application is created.
QTEST_GUILESS_MAIN(TestRSLngDefault)
#include "tst_rslngdefault.moc"
