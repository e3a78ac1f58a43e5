/*
 * Unit tests for the helpers and the settings class declared in RSCommon.h. They cover path and
 * text helpers, size and file-time conversion, command-line switch detection, data-folder
 * selection, and how TAppliCfg reads and writes its INI settings file. Data-driven slots pair a
 * _data table with a test body that fetches its columns. Settings cases write bytes into the
 * temporary folder, run TAppliCfg, then compare either a field-by-field dump or the file bytes
 * against reference files under the test data folder. All cases share the one QTemporaryDir owned
 * by the test object and reuse fixed file names in it.
 */
#include "app/RSCommon.h"
#include "platform/Error.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Lets TAppliCfg be a column type in QTest data tables, as readFromFile_data and writeToFile_data
// use it; the type must therefore be copyable and default-constructible.
Q_DECLARE_METATYPE(TAppliCfg)

namespace
{

// Root of the reference settings files; the trailing slash lets callers append a subfolder and
// file name directly, as in default/expected.ini.
const QString kSettingsData = QStringLiteral(VESPIRA_TEST_DATA "/settings/");

// Every field as "Name=value", so that a comparison shows which field differs.
QStringList dump(const TAppliCfg &c)
{
    // Booleans print as 1 or 0 and numbers in decimal, so two dumps compare equal only when every
    // listed field matches.
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto n = [](int v) { return QString::number(v); };
    // One entry per field in a fixed order, so QCOMPARE on two lists reports the first differing
    // entry by name; a field added to TAppliCfg is not compared until it is listed here.
    // Rectangles print as Left,Top,Right,Bottom.
    return {u"SaveLanguage="_qs + b(c.SaveLanguage),
            u"SaveMachine="_qs + b(c.SaveMachine),
            u"SaveWindow="_qs + b(c.SaveWindow),
            u"SaveFileListDisplay="_qs + b(c.SaveFileListDisplay),
            u"Language="_qs + c.Language,
            u"Machine="_qs + c.Machine,
            u"WindowRect="_qs + n(c.WindowRect.Left) + u',' + n(c.WindowRect.Top) + u',' +
                n(c.WindowRect.Right) + u',' + n(c.WindowRect.Bottom),
            u"FileListDisplay="_qs + n(c.FileListDisplay),
            u"ViewerRect="_qs + n(c.ViewerRect.Left) + u',' + n(c.ViewerRect.Top) + u',' +
                n(c.ViewerRect.Right) + u',' + n(c.ViewerRect.Bottom),
            u"LogFile="_qs + b(c.LogFile),
            u"LogStatus="_qs + b(c.LogStatus),
            u"LogTiming="_qs + b(c.LogTiming),
            u"LogCode="_qs + b(c.LogCode),
            u"LogData="_qs + b(c.LogData),
            u"InfoSignals="_qs + b(c.InfoSignals),
            u"Thumbnails="_qs + b(c.Thumbnails),
            u"ThumbWidth="_qs + n(c.ThumbWidth),
            u"ThumbHeight="_qs + n(c.ThumbHeight)};
}

} // namespace

// Each private slot runs as one test case; m_dir lives for the whole run, so a file written by one
// case is still present in the next unless that case removes or overwrites it.
class TestRSCommon : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Without a usable temporary folder every file path built below would be meaningless, so
        // the run stops here.
        QVERIFY(m_dir.isValid());
        // Test mode redirects QStandardPaths to test-specific locations, so settleFolders can
        // create and delete the per-user folder without touching the real one.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Each row names the helper to call, because all four helpers share one string-to-string
    // signature and one test body.
    void helpers_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // An empty input comes back as "/" rather than an empty string, and a path that already
        // ends in "/" is left as it is.
        QTest::newRow("WithBackslash empty") << u"WithBackslash"_qs << QString() << u"/"_qs;
        QTest::newRow("WithBackslash adds") << u"WithBackslash"_qs << u"/a/b"_qs << u"/a/b/"_qs;
        QTest::newRow("WithBackslash keeps") << u"WithBackslash"_qs << u"/a/"_qs << u"/a/"_qs;
        // ParentFolder takes and returns folder paths with a trailing slash: /a/b/ loses its last
        // component to give /a/, and the root stays /.
        QTest::newRow("ParentFolder two deep") << u"ParentFolder"_qs << u"/a/b/"_qs << u"/a/"_qs;
        QTest::newRow("ParentFolder to root") << u"ParentFolder"_qs << u"/a/"_qs << u"/"_qs;
        QTest::newRow("ParentFolder of root") << u"ParentFolder"_qs << u"/"_qs << u"/"_qs;
        // Spaces inside a component do not split it; only slashes separate components.
        QTest::newRow("ParentFolder long names")
            << u"ParentFolder"_qs << u"/home/cnc/Part programs/"_qs << u"/home/cnc/"_qs;
        // Capitalize gives the first character in upper case and the rest in lower case, accented
        // letters included; a single character is just upper-cased and an empty string stays
        // empty.
        QTest::newRow("Capitalize upper") << u"Capitalize"_qs << u"ENGLISH"_qs << u"English"_qs;
        QTest::newRow("Capitalize lower") << u"Capitalize"_qs << u"english"_qs << u"English"_qs;
        QTest::newRow("Capitalize accent") << u"Capitalize"_qs << u"ÉTÉ"_qs << u"Été"_qs;
        QTest::newRow("Capitalize one") << u"Capitalize"_qs << u"x"_qs << u"X"_qs;
        QTest::newRow("Capitalize empty") << u"Capitalize"_qs << QString() << QString();
        // MenuCaptionToName drops one & and lowers the case: &English and Ital&iano both lose the
        // marker, while A&&B keeps one of its two.
        QTest::newRow("MenuCaption accelerator first")
            << u"MenuCaptionToName"_qs << u"&English"_qs << u"english"_qs;
        QTest::newRow("MenuCaption accelerator inside")
            << u"MenuCaptionToName"_qs << u"Ital&iano"_qs << u"italiano"_qs;
        QTest::newRow("MenuCaption only the first &")
            << u"MenuCaptionToName"_qs << u"A&&B"_qs << u"a&b"_qs;
        QTest::newRow("MenuCaption none")
            << u"MenuCaptionToName"_qs << u"Deutsch"_qs << u"deutsch"_qs;
    }
    void helpers()
    {
        QFETCH(QString, helper);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString result;
        // Any helper name other than the first three falls through to MenuCaptionToName, so a
        // misspelled helper in the table would run that one.
        if (helper == QLatin1String("WithBackslash"))
            result = WithBackslash(input);
        else if (helper == QLatin1String("ParentFolder"))
            result = ParentFolder(input);
        else if (helper == QLatin1String("Capitalize"))
            result = Capitalize(input);
        else
            result = MenuCaptionToName(input);
        QCOMPARE(result, expected);
    }

    // SizeText prints the exact count followed by a space, with no units or grouping; the rows
    // cover zero, a value past 32 bits (5368709120 is 5 × 2^30) and a negative size.
    void sizeText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("small") << qint64(1234) << u"1234 "_qs;
        QTest::newRow("zero") << qint64(0) << u"0 "_qs;
        QTest::newRow("beyond 32 bits") << qint64(5368709120) << u"5368709120 "_qs;
        QTest::newRow("negative") << qint64(-1) << u"-1 "_qs;
    }
    void sizeText()
    {
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        QCOMPARE(SizeText(size), expected);
    }

    void fileTimeToDate_data()
    {
        QTest::addColumn<qint64>("fileTime");
        QTest::addColumn<double>("expected");
        // FileTimeToDate maps 100-nanosecond ticks counted from 1 January 1601 to a day count with
        // 30 December 1899 as day 0. A day holds 864000000000 ticks (86400 s × 10^7), so 109205
        // days of ticks lands on 0.0 and tick 0 on -109205.0.
        QTest::newRow("1 January 1601") << qint64(0) << -109205.0;
        QTest::newRow("30 December 1899") << qint64(109205) * 864000000000LL << 0.0;
        // 116444736000000000 ticks is 1 January 1970, day 25569; adding 432000000000 ticks, half a
        // day, gives 25569.5, so the fraction carries the time of day.
        QTest::newRow("1 January 1970") << qint64(116444736000000000LL) << 25569.0;
        QTest::newRow("noon") << qint64(116444736000000000LL) + 432000000000LL << 25569.5;
    }
    void fileTimeToDate()
    {
        QFETCH(qint64, fileTime);
        QFETCH(double, expected);
        QCOMPARE(FileTimeToDate(fileTime), expected);
    }

    void fileTimeRoundTrip()
    {
        // A leap day with milliseconds, in UTC, so the round trip has to keep both the date and
        // the 250 ms fraction.
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58, 250), QTimeZone::utc());
        // FileTimeOf gives the ticks for a moment and the constant pins that value; the next line
        // checks that ticks turned into a day count and back give the same moment, down to the
        // millisecond.
        QCOMPARE(FileTimeOf(moment), 133537247982500000LL);
        QCOMPARE(DateToDateTime(FileTimeToDate(FileTimeOf(moment))), moment);
    }

    // A switch is a minus or a slash followed by L in either case and nothing more; bare letters,
    // longer words, double dashes, other letters, lone signs and empty strings do not count.
    void hasLocalSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expected");
        for (const char *arg : {"-L", "/L", "-l", "/l"})
            QTest::newRow(arg) << QStringList{QString::fromLatin1(arg)} << true;
        for (const char *arg : {"L", "-Lx", "--L", "-", "/", "-K", ""})
            QTest::newRow(arg) << QStringList{QString::fromLatin1(arg)} << false;
        // The switch may sit at any position, here after a file argument; an empty list holds
        // none.
        QTest::newRow("second of two") << QStringList{u"part.iso"_qs, u"/L"_qs} << true;
        QTest::newRow("none") << QStringList{} << false;
    }
    void hasLocalSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, expected);
        QCOMPARE(HasLocalSwitch(arguments), expected);
    }

    // The per-user folder is used only when it exists and no local switch is given; in every other
    // row data goes to the program folder.
    void settleFolders_data()
    {
        QTest::addColumn<bool>("perUserFolder");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inPerUserFolder");
        QTest::newRow("per-user folder exists") << true << QStringList{} << true;
        QTest::newRow("per-user folder exists, -l") << true << QStringList{u"-l"_qs} << false;
        QTest::newRow("per-user folder exists, /L second")
            << true << QStringList{u"x"_qs, u"/L"_qs} << false;
        QTest::newRow("per-user folder exists, L is no switch")
            << true << QStringList{u"L"_qs} << true;
        QTest::newRow("no per-user folder") << false << QStringList{} << false;
    }
    void settleFolders()
    {
        QFETCH(bool, perUserFolder);
        QFETCH(QStringList, arguments);
        QFETCH(bool, inPerUserFolder);
        // The paths below are built by plain concatenation, so AppDataFolder must be non-empty and
        // end in a separator.
        const QString appData = AppDataFolder();
        QVERIFY(!appData.isEmpty());
        QVERIFY(appData.endsWith(QLatin1Char('/')));
        const QString kelmar = appData + QStringLiteral("Kelmar/");
        const QString perUser = kelmar + QStringLiteral("vespira-test/");
        // Cleared before the case so a per-user folder left by another row cannot change the
        // result, and cleared again at the end.
        QDir(kelmar).removeRecursively();
        if (perUserFolder)
            QVERIFY(QDir().mkpath(perUser));

        // prog/ is never created here; SettleFolders is expected to split the string into the
        // folder, with its trailing slash, and the base name.
        const QString program = m_dir.path() + QStringLiteral("/prog/");
        SettleFolders(program + QStringLiteral("vespira-test"), arguments);
        QCOMPARE(ProgramFolder(), program);
        QCOMPARE(BaseName(), u"vespira-test"_qs);
        QCOMPARE(DataFolder(), inPerUserFolder ? perUser : program);
        // The per-user folder is used only when it exists; nothing creates it.
        QCOMPARE(QFileInfo::exists(perUser), perUserFolder);
        QDir(kelmar).removeRecursively();
    }

    // WriteDefaultFile produces a fixed file that the non-default Machine and SaveWindow set
    // beforehand do not reach; afterwards the object itself compares equal to a fresh one.
    void defaultSettingsFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("default.ini"));
        TAppliCfg cfg;
        cfg.Machine = u"Tornio"_qs;
        cfg.SaveWindow = true;
        cfg.WriteDefaultFile(path);
        // Checked on its own so a missing reference file fails with a clear message here rather
        // than inside the byte comparison.
        QVERIFY(QFileInfo::exists(kSettingsData + u"default/expected.ini"_qs));
        QCOMPARE(readBytes(path), readBytes(kSettingsData + u"default/expected.ini"_qs));
        QCOMPARE(dump(cfg), dump(TAppliCfg()));

        // Reading a missing file writes the same default file.
        const QString missing = m_dir.filePath(QStringLiteral("missing.ini"));
        TAppliCfg read;
        // A language set beforehand is dropped too: reading a missing file leaves the object at
        // defaults, not at its previous values.
        read.Language = u"english"_qs;
        read.ReadFromFile(missing);
        QCOMPARE(readBytes(missing), readBytes(path));
        QCOMPARE(dump(read), dump(TAppliCfg()));

        // The default file reads back as the defaults, with the window keys left out.
        TAppliCfg back;
        back.ReadFromFile(path);
        TAppliCfg expected;
        // The only field where reading the default file differs from a fresh object is WindowRect,
        // which comes back as an empty TRect.
        expected.WindowRect = TRect{};
        QCOMPARE(dump(back), dump(expected));
    }

    void readFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<TAppliCfg>("expected");

        // Base for every row: an empty file reads Machine as Default and WindowRect as an empty
        // TRect, every other field as in a fresh object; each row then changes only what its
        // content should set.
        TAppliCfg empty;
        empty.Machine = u"Default"_qs;
        empty.WindowRect = TRect{};
        QTest::newRow("empty file") << QByteArray() << empty;

        // Language is read from Values on its own; with the Machine key absent the machine stays
        // Default.
        QTest::newRow("machine key absent")
            << QByteArray("[Values]\r\nLanguage=english\r\n") << [&] {
                   TAppliCfg c = empty;
                   c.Language = u"english"_qs;
                   return c;
               }();

        const QByteArray values = "[Values]\r\nLanguage=english\r\nMachine=Fresa\r\n"
                                  "WindowLeft=10\r\nWindowTop=20\r\nWindowRight=650\r\n"
                                  "WindowBottom=500\r\nFileListDisplay=2\r\n";
        // With the Preference flags at 0 the saved Language, Machine, window bounds and list style
        // in Values are ignored, and the three Save flags read as false.
        QTest::newRow("flags off: fixed values")
            << "[Preference]\r\nLanguage=0\r\nMachine=0\r\nWindow=0\r\nFileListDisplay=0\r\n" +
                   values
            << [&] {
                   TAppliCfg c = empty;
                   c.SaveLanguage = c.SaveMachine = c.SaveFileListDisplay = false;
                   return c;
               }();
        // Section and key names match in any case. With window=1 the bounds come from Values, and
        // Language, Machine and list style are read because their flags keep their default.
        QTest::newRow("flags on: saved values") << "[preference]\r\nwindow=1\r\n" + values << [&] {
            TAppliCfg c = empty;
            c.SaveWindow = true;
            c.Language = u"english"_qs;
            c.Machine = u"Fresa"_qs;
            c.WindowRect = TRect{10, 20, 650, 500};
            c.FileListDisplay = 2;
            return c;
        }();
        // Window=$1 still counts as on; with no bounds in Values the window falls back to
        // 0,0,640,480.
        QTest::newRow("window keys missing") << QByteArray("[Preference]\r\nWindow=$1\r\n") << [&] {
            TAppliCfg c = empty;
            c.SaveWindow = true;
            c.WindowRect = TRect{0, 0, 640, 480};
            return c;
        }();
        // FileListDisplay keeps 7 as read, 0x100 reads as 256, LogFile=2 counts as on, while abc,
        // yes and an empty value leave their fields at default.
        QTest::newRow("odd numbers")
            << QByteArray("[Values]\r\nFileListDisplay=7\r\n[Preference]\r\nThumbWidth=abc\r\n"
                          "ThumbHeight=0x100\r\nLogFile=2\r\nLogData=yes\r\nThumbnails=\r\n")
            << [&] {
                   TAppliCfg c = empty;
                   c.FileListDisplay = 7;
                   c.ThumbHeight = 256;
                   c.LogFile = true;
                   return c;
               }();
        // These preferences are read whatever the Save flags, and ThumbWidth keeps a negative
        // value.
        QTest::newRow("preferences") << QByteArray("[Preference]\r\nLogStatus=1\r\nLogTiming=1\r\n"
                                                   "LogCode=1\r\nInfoSignals=1\r\n"
                                                   "Thumbnails=1\r\nThumbWidth=-5\r\n")
                                     << [&] {
                                            TAppliCfg c = empty;
                                            c.LogStatus = c.LogTiming = c.LogCode = true;
                                            c.InfoSignals = c.Thumbnails = true;
                                            c.ThumbWidth = -5;
                                            return c;
                                        }();
        // A UTF-8 byte-order mark must not hide the first section header, or the Window and
        // LogFile keys would go unread.
        QTest::newRow("byte-order mark before the first section")
            << QByteArray("\xEF\xBB\xBF[Preference]\r\nWindow=1\r\nLogFile=1\r\n") << [&] {
                   TAppliCfg c = empty;
                   c.SaveWindow = true;
                   c.WindowRect = TRect{0, 0, 640, 480};
                   c.LogFile = true;
                   return c;
               }();
        // Unlike the window bounds, viewer bounds are read with the Window flag off, and a
        // negative edge is kept.
        QTest::newRow("viewer bounds whatever the flags")
            << QByteArray("[Preference]\r\nWindow=0\r\n[Values]\r\nViewerLeft=-5\r\n"
                          "ViewerTop=6\r\nViewerRight=805\r\nViewerBottom=606\r\n")
            << [&] {
                   TAppliCfg c = empty;
                   c.ViewerRect = TRect{-5, 6, 805, 606};
                   return c;
               }();
        // A lone carriage return inside a value makes both keys read as absent, so Language and
        // Machine stay as for an empty file.
        QTest::newRow("names with a line break read as missing")
            << QByteArray("[Values]\r\nLanguage=eng\rlish\r\nMachine=Mill\r1\r\n") << empty;
    }
    void readFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(TAppliCfg, expected);
        // Every row reuses read.ini; the final check only holds if each write replaces the
        // previous row's content.
        const QString path = m_dir.filePath(QStringLiteral("read.ini"));
        writeBytes(path, content);
        TAppliCfg cfg;
        cfg.ReadFromFile(path);
        QCOMPARE(dump(cfg), dump(expected));
        // Reading never changes the file.
        QCOMPARE(readBytes(path), content);
    }

    // Each row names a folder holding input.ini, the file before writing, and expected.ini, its
    // bytes afterwards, so the rows check what WriteToFile keeps and what it changes in an
    // existing file.
    void writeToFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<TAppliCfg>("cfg");

        // Three Save flags are off while their values are changed, so the reference output shows
        // whether those values are written; SaveMachine stays at its default.
        TAppliCfg off;
        off.SaveLanguage = false;
        off.SaveWindow = false;
        off.SaveFileListDisplay = false;
        off.Language = u"deutsch"_qs;
        off.Machine = u"Tornio"_qs;
        off.WindowRect = TRect{1, 2, 3, 4};
        off.FileListDisplay = 3;
        off.LogFile = off.LogTiming = off.InfoSignals = true;
        QTest::newRow("flags off keep the saved values") << u"flags-off"_qs << off;

        // SaveWindow is on with a negative left edge; the row name says the window keys are added
        // to the Values section.
        TAppliCfg on;
        on.SaveWindow = true;
        on.Language = u"english"_qs;
        on.Machine = u"Fresa"_qs;
        on.WindowRect = TRect{-8, 0, 1032, 770};
        on.FileListDisplay = 3;
        on.Thumbnails = true;
        on.ThumbWidth = 320;
        on.ThumbHeight = 240;
        QTest::newRow("window keys added to Values") << u"window-on"_qs << on;
    }
    void writeToFile()
    {
        QFETCH(QString, folder);
        QFETCH(TAppliCfg, cfg);
        const QString path = m_dir.filePath(QStringLiteral("write.ini"));
        // Removed first because QFile::copy does not overwrite an existing file, and write.ini is
        // reused by every row.
        QFile::remove(path);
        QVERIFY(QFile::copy(kSettingsData + folder + u"/input.ini"_qs, path));
        QVERIFY(QFileInfo::exists(kSettingsData + folder + u"/expected.ini"_qs));
        cfg.WriteToFile(path);
        QCOMPARE(readBytes(path), readBytes(kSettingsData + folder + u"/expected.ini"_qs));
    }

    // A non-ASCII language, a long name with spaces, negative bounds and INT_MAX for ThumbHeight
    // must all survive WriteToFile followed by ReadFromFile unchanged.
    void roundTrip()
    {
        TAppliCfg saved;
        saved.SaveWindow = true;
        saved.Language = u"français"_qs;
        saved.Machine = u"Centro di lavoro 5 assi"_qs;
        saved.WindowRect = TRect{-1920, 15, -1000, 700};
        saved.FileListDisplay = 1;
        saved.ViewerRect = TRect{100, 120, 900, 720};
        saved.LogFile = saved.LogStatus = saved.LogTiming = saved.LogCode = saved.LogData = true;
        saved.InfoSignals = saved.Thumbnails = true;
        saved.ThumbWidth = 640;
        saved.ThumbHeight = 2147483647;
        const QString path = m_dir.filePath(QStringLiteral("roundtrip.ini"));
        // WriteToFile gets an existing default file to update, as in writeToFile, rather than a
        // missing path.
        TAppliCfg().WriteDefaultFile(path);
        saved.WriteToFile(path);
        TAppliCfg back;
        back.ReadFromFile(path);
        // SaveWindow is set so the window bounds are written and read back along with the other
        // values.
        QCOMPARE(dump(back), dump(saved));
    }

    // Failures surface as an Error whose message contains the full path, both for a missing folder
    // on write and for a folder in place of a file on read.
    void errorsNameTheFile()
    {
        TAppliCfg cfg;
        const QString nowhere = m_dir.filePath(QStringLiteral("no such folder/vespira.ini"));
        try {
            cfg.WriteToFile(nowhere);
            QFAIL("writing into a missing folder succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(nowhere), qPrintable(e.message()));
        }

        // A folder named like a settings file exists but cannot be read as one.
        const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(folder));
        try {
            cfg.ReadFromFile(folder);
            QFAIL("reading a folder succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(folder), qPrintable(e.message()));
        }

        // A machine name that the file's code page cannot hold: the file keeps what it had.
        const QString path = m_dir.filePath(QStringLiteral("kept.ini"));
        // Starts from a default file so there is existing content that must survive the failed
        // write.
        cfg.WriteDefaultFile(path);
        const QByteArray before = readBytes(path);
        // The throw has to come before anything reaches the disk; comparing with the earlier bytes
        // shows no partial write took place.
        cfg.Machine = u"Фреза"_qs;
        QVERIFY_THROWS_EXCEPTION(Error, cfg.WriteToFile(path));
        QCOMPARE(readBytes(path), before);
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, which is enough because no widgets
// are created here.
QTEST_GUILESS_MAIN(TestRSCommon)
#include "tst_rscommon.moc"
