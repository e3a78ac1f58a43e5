/*
 * Tests the language loader in four areas: how a .lng line splits into number and text, how
 * numbers are routed to the window or to the stored text table, how LoadLanguage finds, reads and
 * refuses files, and how FillText fills %s placeholders. init gives each test a fresh program
 * folder and points the program's folders at it, so the files written with writeFile are the only
 * language files seen, apart from the shared folder one test adds. FakeLngTarget stands for the
 * main window and records the texts and help file it is handed. init does not clear the stored
 * table, so tests set or overwrite the numbers they check.
 */
#include "lang/RSLng.h"
#include "platform/Error.h"
#include "platform/Folders.h"
#include "tests/TestFiles.h"
#include "tests/lang/FakeLngTarget.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

class TestRSLng : public QObject
{
    Q_OBJECT

private:
    // Holds the temporary folder for one test; replacing it in init destroys the previous
    // QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FFolder;

    // Writes under the program folder; a name starting with ../ reaches its parent, which the
    // tests use to place files outside it. A QVERIFY failing here returns from this helper only,
    // not from the calling test.
    void writeFile(const QString &Name, const QByteArray &Bytes)
    {
        QFile file(FFolder + Name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(Bytes), Bytes.size());
    }

private slots:
    // Test mode sends QStandardPaths locations to test folders instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every test gets a program folder of its own.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // Names are appended to FFolder directly, so it must end in a separator.
        FFolder = WithBackslash(FDir->path() + QStringLiteral("/prog"));
        QVERIFY(QDir().mkpath(FFolder));
        SetFolders(FFolder, QStringLiteral("vespira"), FFolder);
    }

    void splitLngLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        // The number is read from before the first #, and leading zeros are allowed; everything
        // after that # is the text, blanks and further # included.
        QTest::newRow("four digits") << u"0001#&File"_qs << 1 << u"&File"_qs;
        QTest::newRow("no zeros") << u"1#&File"_qs << 1 << u"&File"_qs;
        QTest::newRow("leading blank of text")
            << u"1049# Preliminari"_qs << 1049 << u" Preliminari"_qs;
        QTest::newRow("braces in text")
            << u"1101#Selezione {nome}"_qs << 1101 << u"Selezione {nome}"_qs;
        QTest::newRow("second hash in text") << u"12#a#b"_qs << 12 << u"a#b"_qs;
        QTest::newRow("empty text") << u"1203#"_qs << 1203 << QString();
        // A line with no # is not an entry: number 0 and empty text, with no error.
        QTest::newRow("no hash") << u"just letters"_qs << 0 << QString();
        // A minus sign is accepted here; ApplyLngLine later ignores such numbers.
        QTest::newRow("negative") << u"-5#x"_qs << -5 << u"x"_qs;
        QTest::newRow("percent in text")
            << u"1234#Trasmissione di: \"%s\" %1"_qs << 1234 << u"Trasmissione di: \"%s\" %1"_qs;
    }
    void splitLngLine()
    {
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(QString, text);
        const TLngLine entry = SplitLngLine(line);
        QCOMPARE(entry.Number, number);
        QCOMPARE(entry.Text, text);
    }

    // When a # is present, what stands before it must be a whole decimal number that fits an int,
    // or SplitLngLine throws; 99999999999 is beyond the int range.
    void splitLngLineRejectsNoNumber_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("starts with hash") << u"#text"_qs;
        QTest::newRow("blank before hash") << u"12 #text"_qs;
        QTest::newRow("letters") << u"abc#text"_qs;
        QTest::newRow("digits then letters") << u"12a#text"_qs;
        QTest::newRow("sign only") << u"-#text"_qs;
        QTest::newRow("hex") << u"0x10#text"_qs;
        QTest::newRow("too large") << u"99999999999#text"_qs;
    }
    void splitLngLineRejectsNoNumber()
    {
        QFETCH(QString, line);
        QVERIFY_THROWS_EXCEPTION(Error, SplitLngLine(line));
    }

    void trimOnlyControlsAndBlanks()
    {
        // A no-break space (0xA0) is text, not padding.
        QCOMPARE(TrimLngLine(u"\t \u0001x y\u00a0 \r"_qs), u"x y\u00a0"_qs);
        QCOMPARE(TrimLngLine(u" \t "_qs), QString());
    }

    // Numbers 1 to 999 go to the target's SetElementText and 1001 to 1300 into the stored table
    // read by GetLngText. 0, 1000, negatives and 1301 upward are dropped, and a line without a #
    // does nothing.
    void applyLngLineDispatchesByNumber()
    {
        FakeLngTarget target;
        // Known values are set first, so the checks below can tell a write from no write.
        SetLngText(1000, QString());
        SetLngText(1231, u"before"_qs);

        ApplyLngLine(u"1#&File"_qs, &target);
        ApplyLngLine(u"999#last"_qs, &target);
        ApplyLngLine(u"1231#Predisponi il CNC in ricezione."_qs, &target);
        ApplyLngLine(u"1300#x"_qs, &target);
        ApplyLngLine(u"1000#ignored"_qs, &target);
        ApplyLngLine(u"0#ignored"_qs, &target);
        ApplyLngLine(u"-1#ignored"_qs, &target);
        ApplyLngLine(u"1301#beyond the table"_qs, &target);
        ApplyLngLine(u"letters only"_qs, &target);

        QCOMPARE(target.Texts.size(), 2);
        QCOMPARE(target.Texts.value(1), u"&File"_qs);
        QCOMPARE(target.Texts.value(999), u"last"_qs);
        QCOMPARE(GetLngText(1231), u"Predisponi il CNC in ricezione."_qs);
        QCOMPARE(GetLngText(1300), u"x"_qs);
        QCOMPARE(GetLngText(1000), QString()); // slot 0 untouched by 1000 and 0
        QCOMPARE(GetLngText(1301), QString());

        // Without a window the stored texts still arrive.
        ApplyLngLine(u"1231#senza finestra"_qs, nullptr);
        QCOMPARE(GetLngText(1231), u"senza finestra"_qs);
    }

    void loadLanguageReadsTheFormat()
    {
        // Lines starting with { are comments even when they hold a #, and blank lines and lines
        // without a # are skipped. The whole line is trimmed, so the blank after "inizio:" goes
        // while the blank after "1049#" stays inside.
        writeFile(u"Prova.lng"_qs,
                  "{--------}\r\n"
                  "{ comment 1201#not an entry\r\n"
                  "   \r\n"
                  "\r\n"
                  "0001#&File\r\n"
                  "1015#Codice di inizio: \r\n"
                  "1049# Preliminari\r\n"
                  "\t1204#first\r\n"
                  "1204#second\n"             // a bare LF ends a line too
                  "1027#Velocit\xe0\x01 \r\n" // Windows-1252 letter, control trimmed
                  "1101#Selezione {nome}\r\n"
                  "some words without a hash\r\n"
                  "1240#no line end");
        FakeLngTarget target;
        LoadLanguage(u"Prova"_qs, &target);
        QCOMPARE(target.Texts.value(1), u"&File"_qs);
        QCOMPARE(GetLngText(1015), u"Codice di inizio:"_qs);
        QCOMPARE(GetLngText(1049), u" Preliminari"_qs);
        // A repeated number keeps the later line.
        QCOMPARE(GetLngText(1204), u"second"_qs);
        QCOMPARE(GetLngText(1027), u"Velocità"_qs);
        QCOMPARE(GetLngText(1101), u"Selezione {nome}"_qs);
        QCOMPARE(GetLngText(1240), u"no line end"_qs);
        QVERIFY(GetLngText(1201) != u"not an entry"_qs);
        // SetHelpFile is called once for this load, with an empty path because no Prova.hlp
        // exists.
        QCOMPARE(target.HelpCalls, 1);
        QCOMPARE(target.HelpFile, QString());
    }

    void fileNamesIgnoreCase_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("asked");
        QTest::newRow("lower file") << u"english.lng"_qs << u"English"_qs;
        QTest::newRow("upper extension") << u"English.LNG"_qs << u"english"_qs;
        QTest::newRow("upper name") << u"ENGLISH.lng"_qs << u"English"_qs;
        QTest::newRow("accented") << u"Français.lng"_qs << u"FRANÇAIS"_qs;
    }
    void fileNamesIgnoreCase()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, asked);
        writeFile(u"Italiano.lng"_qs, "1202#italiano\r\n");
        writeFile(fileName, "1202#chosen\r\n");

        // The lookup ignores case, accented letters too, and FindProgramFile returns the path with
        // the name as it is on disk.
        QVERIFY(LanguageFileExists(asked));
        QVERIFY(LanguageFileExists(asked.toUpper()));
        QCOMPARE(FindProgramFile(asked, u".lng"_qs), FFolder + fileName);
        LoadLanguage(asked, nullptr);
        QCOMPARE(GetLngText(1202), u"chosen"_qs);
        // Only the two .lng files written count.
        QCOMPARE(LanguageFileNames().size(), 2);
        QVERIFY(LanguageFileNames().contains(fileName));
    }

    void missingLanguageFallsBackToItalian()
    {
        writeFile(u"Italiano.lng"_qs, "1202#Informazione\r\n");
        writeFile(u"italiano.HLP"_qs, "help");
        QVERIFY(!LanguageFileExists(u"Klingon"_qs));
        FakeLngTarget target;
        // An unknown language falls back to Italiano.lng, and its help file is found whatever the
        // case of its letters.
        LoadLanguage(u"Klingon"_qs, &target);
        QCOMPARE(GetLngText(1202), u"Informazione"_qs);
        QCOMPARE(target.HelpFile, FFolder + u"italiano.HLP"_qs);
    }

    void nameNeverLeavesTheProgramFolder()
    {
        // A language name from the settings file is outside input: "../x" names no file here.
        writeFile(u"Italiano.lng"_qs, "1202#from the program folder\r\n");
        writeFile(u"../outside.lng"_qs, "1202#from outside\r\n");
        QVERIFY(!LanguageFileExists(u"../outside"_qs));
        // The load falls back to Italiano, as for any unknown name.
        LoadLanguage(u"../outside"_qs, nullptr);
        QCOMPARE(GetLngText(1202), u"from the program folder"_qs);
    }

    void helpFileFollowsTheLanguage()
    {
        writeFile(u"Italiano.lng"_qs, "1#&File\r\n");
        writeFile(u"Italiano.hlp"_qs, "help");
        writeFile(u"English.lng"_qs, "1#&File\r\n");
        FakeLngTarget target;
        // "italiano" in lower case still finds Italiano.hlp.
        LoadLanguage(u"italiano"_qs, &target);
        QCOMPARE(target.HelpFile, FFolder + u"Italiano.hlp"_qs);
        // English has no help file, so the second call hands an empty path and clears the old one.
        LoadLanguage(u"English"_qs, &target);
        QCOMPARE(target.HelpCalls, 2);
        QCOMPARE(target.HelpFile, QString());
    }

    void tableIsNeverCleared()
    {
        // Italiano is loaded first, then English: entries English lacks keep their Italian text.
        writeFile(u"Italiano.lng"_qs, "1201#Errore\r\n1202#Informazione\r\n");
        writeFile(u"english.lng"_qs, "1201#Error\r\n");
        LoadLanguage(u"Italiano"_qs, nullptr);
        LoadLanguage(u"English"_qs, nullptr);
        QCOMPARE(GetLngText(1201), u"Error"_qs);
        QCOMPARE(GetLngText(1202), u"Informazione"_qs);
    }

    // A table taken before a load keeps its texts; the load changes the current one only.
    void aTakenTableKeepsItsLanguage()
    {
        writeFile(u"Uno.lng"_qs, "1201#uno\r\n1202#solo uno\r\n");
        writeFile(u"Due.lng"_qs, "1201#due\r\n");
        LoadLanguage(u"Uno"_qs, nullptr);
        // The table taken here is not affected by the later load.
        const TLngTable taken = CurrentLngTable();

        LoadLanguage(u"Due"_qs, nullptr);
        QCOMPARE(taken.Text(1201), u"uno"_qs);
        QCOMPARE(GetLngText(1201), u"due"_qs);
        QCOMPARE(GetLngText(1202), u"solo uno"_qs);

        // Changing a copy leaves both the taken table and the current one as they were.
        TLngTable changed = taken;
        changed.SetText(1201, u"tre"_qs);
        QCOMPARE(taken.Text(1201), u"uno"_qs);
        QCOMPARE(changed.Text(1202), u"solo uno"_qs);
        QCOMPARE(GetLngText(1201), u"due"_qs);
    }

    // A thread that reads the texts while the languages switch sees one language or the other,
    // never a table half-way through a load.
    void readersNeverSeeAHalfLoadedTable()
    {
        QByteArray a;
        QByteArray b;
        // Each file sets all 300 table numbers, 1001 to 1300, to one letter, so any mix of A and B
        // in one table means a half-done load.
        for (int n = 1001; n <= 1300; ++n) {
            a += QByteArray::number(n) + "#A\r\n";
            b += QByteArray::number(n) + "#B\r\n";
        }
        writeFile(u"Alfa.lng"_qs, a);
        writeFile(u"Beta.lng"_qs, b);
        LoadLanguage(u"Alfa"_qs, nullptr);

        std::atomic<bool> done{false};
        std::atomic<int> mixed{0};
        std::atomic<int> reads{0};
        std::thread reader([&] {
            while (!done) {
                const TLngTable table = CurrentLngTable();
                const QString first = table.Text(1001);
                for (int n = 1002; n <= 1300; ++n) {
                    if (table.Text(n) != first) {
                        ++mixed;
                        break;
                    }
                }
                ++reads;
            }
        });
        // Forty loads alternate between the two files, Beta first since i starts at 0.
        for (int i = 0; i < 40; ++i)
            LoadLanguage(i % 2 ? u"Alfa"_qs : u"Beta"_qs, nullptr);
        // Waiting for ten reads ensures the reader actually ran, so a zero count is not from a
        // reader that never looked.
        while (reads < 10)
            std::this_thread::yield();
        done = true;
        reader.join();
        QCOMPARE(mixed.load(), 0);
    }

    void badNumberStopsTheLoad()
    {
        writeFile(u"Rotto.lng"_qs, "{ comment }\r\n"
                                   "1201#applied\r\n"
                                   "12 #blank before the hash\r\n"
                                   "1202#never reached\r\n");
        writeFile(u"Rotto.hlp"_qs, "help");
        SetLngText(1202, u"kept"_qs);
        FakeLngTarget target;
        try {
            LoadLanguage(u"Rotto"_qs, &target);
            QFAIL("the load went through a line without a number");
        } catch (const Error &e) {
            // The message names the file, the line number counted from 1, and the line itself.
            QVERIFY2(e.message().contains(u"Rotto.lng"_qs), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"line 3"_qs), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"12 #blank before the hash"_qs),
                     qPrintable(e.message()));
        }
        // The lines before the bad one stay applied and later ones are never read; no help file is
        // set, though Rotto.hlp exists.
        QCOMPARE(GetLngText(1201), u"applied"_qs);
        QCOMPARE(GetLngText(1202), u"kept"_qs);
        QCOMPARE(target.HelpCalls, 0);
    }

    // Language files that are damaged or no files: the load stops with a short message.
    void badLanguageFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // A line of 2,000,000 bytes is quoted cut short: 77 characters, three dots, then the
        // closing quote.
        QTest::newRow("huge line") << u"huge"_qs << QString(77, u'x') + u"...\""_qs;
        // A FIFO or a device is refused as not a regular file; reading a FIFO without a writer
        // would block, and /dev/zero never ends.
        QTest::newRow("FIFO") << u"fifo"_qs << u"a FIFO, not a regular file"_qs;
        QTest::newRow("device") << u"device"_qs << u"a character device, not a regular file"_qs;
    }
    void badLanguageFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = FFolder + u"Bad.lng"_qs;
        if (kind == u"huge"_qs)
            writeFile(u"Bad.lng"_qs, QByteArray(2'000'000, 'x') + "#text\r\n");
        else if (kind == u"fifo"_qs)
            QVERIFY(makeFifo(path));
        else
            QVERIFY(QFile::link(u"/dev/zero"_qs, path));
        try {
            LoadLanguage(u"Bad"_qs, nullptr);
            QFAIL("the file was loaded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(u"Bad.lng"_qs), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            // Whatever the cause, the message stays under 400 characters.
            QVERIFY2(e.message().size() < 400, qPrintable(e.message().left(400)));
        }
    }

    void lineWithPlaceholdersIsQuotedAsIs()
    {
        // The faulty line reaches the error text unchanged, whatever it holds.
        writeFile(u"Rotto.lng"_qs, "%1 %2#x\r\n");
        try {
            LoadLanguage(u"Rotto"_qs, nullptr);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(u"\"%1 %2#x\""_qs), qPrintable(e.message()));
        }
    }

    void noItalianFileIsAnError()
    {
        try {
            // With no Klingon.lng and no Italian fallback file the load fails, naming the fallback
            // file.
            LoadLanguage(u"Klingon"_qs, nullptr);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(u"Italiano.lng"_qs), qPrintable(e.message()));
        }
    }

    void languageFileNamesListsOnlyLanguages()
    {
        // Only regular files with a .lng extension in any case and a name beyond the extension
        // count: not .lng alone, old.lng.bak or the folder folder.lng.
        writeFile(u"Italiano.lng"_qs, "");
        writeFile(u"deutsch.LnG"_qs, "");
        writeFile(u".lng"_qs, "");
        writeFile(u"notes.txt"_qs, "");
        writeFile(u"old.lng.bak"_qs, "");
        QVERIFY(QDir().mkpath(FFolder + u"folder.lng"_qs));
        QStringList names = LanguageFileNames();
        names.sort();
        QCOMPARE(names, (QStringList{u"Italiano.lng"_qs, u"deutsch.LnG"_qs}));
    }

    // An installed copy reads the language and help files it ships from its shared folder,
    // where the program folder holds none of that name.
    void sharedFolderServesWhereTheProgramFolderHasNone()
    {
        const QString shared = WithBackslash(FDir->path() + u"/share"_qs);
        QVERIFY(QDir().mkpath(shared));
        SetFolders(FFolder, QStringLiteral("vespira"), FFolder, shared);
        writeFile(u"italiano.lng"_qs, "1202#own\r\n");
        writeFile(u"../share/Italiano.lng"_qs, "1202#shipped italiano\r\n");
        writeFile(u"../share/English.lng"_qs, "1202#shipped english\r\n");
        writeFile(u"../share/English.hlp"_qs, "help");

        // The program folder comes first, then the shared one. The shared Italiano.lng is left out
        // because italiano.lng already exists in the program folder, case ignored.
        QCOMPARE(LanguageFileNames(), (QStringList{u"italiano.lng"_qs, u"English.lng"_qs}));
        QVERIFY(LanguageFileExists(u"english"_qs));
        FakeLngTarget target;
        LoadLanguage(u"english"_qs, &target);
        QCOMPARE(GetLngText(1202), u"shipped english"_qs);
        // English.hlp exists only in the shared folder, and it is found there.
        QCOMPARE(target.HelpFile, shared + u"English.hlp"_qs);
        // The program folder's own file of a language comes first.
        LoadLanguage(u"Italiano"_qs, &target);
        QCOMPARE(GetLngText(1202), u"own"_qs);
    }

    // %s takes the next value and %% gives one %. The two characters backslash and n give a line
    // break; a backslash not followed by n stays as it is.
    void fillText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << QStringList() << QString();
        QTest::newRow("plain") << u"Trasmissione terminata."_s << QStringList()
                               << u"Trasmissione terminata."_s;
        QTest::newRow("one value")
            << u"Il codice \"%s\" non è presente nel file"_s << QStringList{u"37"_s}
            << u"Il codice \"37\" non è presente nel file"_s;
        QTest::newRow("values in order") << u"%s-%s"_s << QStringList{u"a"_s, u"b"_s} << u"a-b"_s;
        QTest::newRow("empty value") << u"[%s]"_s << QStringList{QString()} << u"[]"_s;
        QTest::newRow("percent sign") << u"100%% fatto"_s << QStringList() << u"100% fatto"_s;
        QTest::newRow("escaped placeholder") << u"%%s"_s << QStringList() << u"%s"_s;
        QTest::newRow("line break") << u"uno\\ndue"_s << QStringList() << u"uno\ndue"_s;
        QTest::newRow("break at ends") << u"\\nx\\n"_s << QStringList() << u"\nx\n"_s;
        // In a backslash pair before n, the first backslash stays and the second forms the break
        // with n: a, backslash, line break, b.
        QTest::newRow("backslash before break") << u"a\\\\nb"_s << QStringList() << u"a\\\nb"_s;
        QTest::newRow("lone backslash") << u"C:\\temp"_s << QStringList() << u"C:\\temp"_s;
        // Values are inserted as they are: no placeholder, percent or break mark inside them
        // counts.
        QTest::newRow("value with placeholder")
            << u"\"%s\""_s << QStringList{u"%s%d%"_s} << u"\"%s%d%\""_s;
        QTest::newRow("value with break mark")
            << u"%s"_s << QStringList{u"dir\\new.nc"_s} << u"dir\\new.nc"_s;
        QTest::newRow("value with markup")
            << u"%s"_s << QStringList{u"<b>x</b>"_s} << u"<b>x</b>"_s;
    }

    void fillText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(FillText(text, args), expected);
    }

    // The number of values must match the %s count exactly. Any % not followed by a lower-case s
    // or another % is an error: a different conversion, a width, an index, or a lone percent sign.
    void fillTextErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");

        QTest::newRow("placeholder without value") << u"\"%s\" esiste"_s << QStringList();
        QTest::newRow("second placeholder without value") << u"%s %s"_s << QStringList{u"a"_s};
        QTest::newRow("value without placeholder") << u"Errore"_s << QStringList{u"a"_s};
        QTest::newRow("more values than placeholders") << u"%s"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("other conversion") << u"%d linee"_s << QStringList{u"3"_s};
        QTest::newRow("upper-case s") << u"%S"_s << QStringList{u"a"_s};
        QTest::newRow("width") << u"%10s"_s << QStringList{u"a"_s};
        QTest::newRow("index") << u"%0:s"_s << QStringList{u"a"_s};
        QTest::newRow("percent and blank") << u"50% fatto"_s << QStringList();
        QTest::newRow("percent at end") << u"50%"_s << QStringList();
    }

    void fillTextErrors()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QVERIFY_THROWS_EXCEPTION(Error, FillText(text, args));
    }
};

QTEST_GUILESS_MAIN(TestRSLng)
#include "tst_rslng.moc"
