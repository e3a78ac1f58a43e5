/*
 * Tests how TAppliCfg reads and writes the INI settings file: the default file, how [Values] and
 * [Preference] keys become fields, rewriting an existing file in place, a full round trip and the
 * errors that name the file. Expected files sit in case folders under settings/ of the test data
 * and are compared byte for byte. All slots share one temporary folder and reuse fixed file names
 * in it, and a TAppliCfg travels in QTest data rows as a whole record.
 */
#include "platform/Error.h"
#include "prefs/RSAppliCfg.h"
#include "tests/TestFiles.h"
#include "tests/TestPrint.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

// Lets TAppliCfg be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(TAppliCfg)

namespace
{
// VESPIRA_TEST_DATA is a string literal, so it joins "/settings/" into one literal at compile
// time.
const QString kSettingsData = QStringLiteral(VESPIRA_TEST_DATA "/settings/");
} // namespace

class TestRSAppliCfg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs before any other slot; without a valid folder every file path below would be
    // meaningless.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void defaultSettingsFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("default.ini"));
        TAppliCfg cfg;
        cfg.Machine = u"Tornio"_qs;
        cfg.SaveWindow = true;
        // The default file does not take the Machine and SaveWindow set just above: it matches
        // expected.ini, and the check below shows the object itself is reset to the defaults.
        cfg.WriteDefaultFile(path);
        QVERIFY(QFileInfo::exists(kSettingsData + u"default/expected.ini"_qs));
        QCOMPARE(readBytes(path), readBytes(kSettingsData + u"default/expected.ini"_qs));
        QCOMPARE(cfg, TAppliCfg());

        // Reading a missing file writes the same default file.
        const QString missing = m_dir.filePath(QStringLiteral("missing.ini"));
        TAppliCfg read;
        read.Language = u"english"_qs;
        // A missing file is created with the default content, and the object becomes the defaults,
        // losing the Language set before the call.
        read.ReadFromFile(missing);
        QCOMPARE(readBytes(missing), readBytes(path));
        QCOMPARE(read, TAppliCfg());

        // The default file reads back as the defaults, with the window keys left out.
        TAppliCfg back;
        back.ReadFromFile(path);
        TAppliCfg expected;
        // Because the default file has no window keys, reading it leaves WindowRect empty instead
        // of its default.
        expected.WindowRect = TRect{};
        QCOMPARE(back, expected);
    }

    void readFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<TAppliCfg>("expected");

        // What an empty file reads as, Machine "Default" and an empty window, and the base every
        // other row starts from.
        TAppliCfg empty;
        empty.Machine = u"Default"_qs;
        empty.WindowRect = TRect{};
        QTest::newRow("empty file") << QByteArray() << empty;

        QTest::newRow("machine key absent")
            << QByteArray("[Values]\r\nLanguage=english\r\n") << [&] {
                   TAppliCfg c = empty;
                   c.Language = u"english"_qs;
                   return c;
               }();

        const QByteArray values = "[Values]\r\nLanguage=english\r\nMachine=Fresa\r\n"
                                  "WindowLeft=10\r\nWindowTop=20\r\nWindowRight=650\r\n"
                                  "WindowBottom=500\r\nFileListDisplay=2\r\n";
        // With every flag at 0 the saved Language, Machine, window and FileListDisplay in [Values]
        // are ignored, and only the flags change.
        QTest::newRow("flags off: fixed values")
            << "[Preference]\r\nLanguage=0\r\nMachine=0\r\nWindow=0\r\nFileListDisplay=0\r\n" +
                   values
            << [&] {
                   TAppliCfg c = empty;
                   c.SaveLanguage = c.SaveMachine = c.SaveFileListDisplay = false;
                   return c;
               }();
        // A lower-case section and key still match; with Window on, the window keys are read, and
        // the other flags stay on by default, so those values are read as well.
        QTest::newRow("flags on: saved values") << "[preference]\r\nwindow=1\r\n" + values << [&] {
            TAppliCfg c = empty;
            c.SaveWindow = true;
            c.Language = u"english"_qs;
            c.Machine = u"Fresa"_qs;
            c.WindowRect = TRect{10, 20, 650, 500};
            c.FileListDisplay = 2;
            return c;
        }();
        // The value $1 turns the flag on; with no window keys the rectangle falls back to 0, 0,
        // 640, 480.
        QTest::newRow("window keys missing") << QByteArray("[Preference]\r\nWindow=$1\r\n") << [&] {
            TAppliCfg c = empty;
            c.SaveWindow = true;
            c.WindowRect = TRect{0, 0, 640, 480};
            return c;
        }();
        // FileListDisplay=7 is taken as it is, a non-number leaves ThumbWidth alone, 0x100 reads
        // as 256, LogFile=2 is on, while "yes" and an empty value leave LogData and Thumbnails
        // unchanged.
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
        QTest::newRow("preferences") << QByteArray("[Preference]\r\nLogStatus=1\r\nLogTiming=1\r\n"
                                                   "LogCode=1\r\nInfoSignals=1\r\n"
                                                   "Thumbnails=1\r\nThumbWidth=-5\r\n")
                                     << [&] {
                                            TAppliCfg c = empty;
                                            c.LogStatus = c.LogTiming = c.LogCode = true;
                                            c.InfoSignals = c.Thumbnails = true;
                                            // A negative width is read as it is.
                                            c.ThumbWidth = -5;
                                            return c;
                                        }();
        QTest::newRow("byte-order mark before the first section")
            << QByteArray("\xEF\xBB\xBF[Preference]\r\nWindow=1\r\nLogFile=1\r\n") << [&] {
                   TAppliCfg c = empty;
                   c.SaveWindow = true;
                   c.WindowRect = TRect{0, 0, 640, 480};
                   c.LogFile = true;
                   return c;
               }();
        QTest::newRow("viewer bounds whatever the flags")
            << QByteArray("[Preference]\r\nWindow=0\r\n[Values]\r\nViewerLeft=-5\r\n"
                          "ViewerTop=6\r\nViewerRight=805\r\nViewerBottom=606\r\n")
            << [&] {
                   TAppliCfg c = empty;
                   c.ViewerRect = TRect{-5, 6, 805, 606};
                   return c;
               }();
        QTest::newRow("names with a line break read as missing")
            << QByteArray("[Values]\r\nLanguage=eng\rlish\r\nMachine=Mill\r1\r\n") << empty;
    }
    void readFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(TAppliCfg, expected);
        const QString path = m_dir.filePath(QStringLiteral("read.ini"));
        writeBytes(path, content);
        TAppliCfg cfg;
        cfg.ReadFromFile(path);
        QCOMPARE(cfg, expected);
        // Reading never changes the file.
        QCOMPARE(readBytes(path), content);
    }

    // One row per case folder of settings/ that holds an input: the record each writes.
    void writeToFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<TAppliCfg>("cfg");

        TAppliCfg off;
        off.SaveLanguage = false;
        off.SaveWindow = false;
        off.SaveFileListDisplay = false;
        off.Language = u"deutsch"_qs;
        off.Machine = u"Tornio"_qs;
        off.WindowRect = TRect{1, 2, 3, 4};
        off.FileListDisplay = 3;
        off.LogFile = off.LogTiming = off.InfoSignals = true;

        TAppliCfg on;
        on.SaveWindow = true;
        on.Language = u"english"_qs;
        on.Machine = u"Fresa"_qs;
        on.WindowRect = TRect{-8, 0, 1032, 770};
        on.FileListDisplay = 3;
        on.Thumbnails = true;
        on.ThumbWidth = 320;
        on.ThumbHeight = 240;

        const QHash<QString, TAppliCfg> records{{u"flags-off"_qs, off}, {u"window-on"_qs, on}};
        // Only folders that hold an input.ini count; the size check and the lookup below make a
        // new folder without a record, or a record without a folder, fail here.
        const QStringList folders = CaseFolders(kSettingsData, u"input.ini"_qs);
        QCOMPARE(folders.size(), records.size());
        for (const QString &folder : folders) {
            QVERIFY2(records.contains(folder), qPrintable(u"no record for "_qs + folder));
            QTest::newRow(qPrintable(folder)) << folder << records.value(folder);
        }
    }
    void writeToFile()
    {
        QFETCH(QString, folder);
        QFETCH(TAppliCfg, cfg);
        const QString path = m_dir.filePath(QStringLiteral("write.ini"));
        // QFile::copy does not overwrite an existing file, and the shared folder may still hold
        // the previous row's output.
        QFile::remove(path);
        QVERIFY(QFile::copy(kSettingsData + folder + u"/input.ini"_qs, path));
        QVERIFY(QFileInfo::exists(kSettingsData + folder + u"/expected.ini"_qs));
        // Updates the copied input in place, and the result must match expected.ini to the byte.
        cfg.WriteToFile(path);
        QCOMPARE(readBytes(path), readBytes(kSettingsData + folder + u"/expected.ini"_qs));
    }

    void roundTrip()
    {
        TAppliCfg saved;
        saved.SaveWindow = true;
        saved.Language = u"français"_qs;
        saved.Machine = u"Centro di lavoro 5 assi"_qs;
        // Negative coordinates must survive the trip.
        saved.WindowRect = TRect{-1920, 15, -1000, 700};
        saved.FileListDisplay = 1;
        saved.ViewerRect = TRect{100, 120, 900, 720};
        saved.LogFile = saved.LogStatus = saved.LogTiming = saved.LogCode = saved.LogData = true;
        saved.InfoSignals = saved.Thumbnails = true;
        saved.ThumbWidth = 640;
        // INT_MAX, the largest int, has to read back without overflow.
        saved.ThumbHeight = 2147483647;
        saved.ShopView = {u"0.0.0.0:8080"_qs,
                          u"/etc/vespira/token"_qs,
                          u"mqtts://broker:8883/shop"_qs,
                          u"/etc/ssl/shop-ca.pem"_qs,
                          u"hall 1"_qs,
                          u"/etc/vespira/mqtt-password"_qs};
        const QString path = m_dir.filePath(QStringLiteral("roundtrip.ini"));
        // Gives WriteToFile an existing file to update; since back is read only from this file,
        // the equality below needs every field, ShopView included, to be written and read again.
        TAppliCfg().WriteDefaultFile(path);
        saved.WriteToFile(path);
        TAppliCfg back;
        back.ReadFromFile(path);
        QCOMPARE(back, saved);
    }

    void errorsNameTheFile()
    {
        TAppliCfg cfg;
        // The parent folder does not exist, so the write cannot create the file.
        const QString nowhere = m_dir.filePath(QStringLiteral("no such folder/vespira.ini"));
        try {
            cfg.WriteToFile(nowhere);
            QFAIL("writing into a missing folder succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(nowhere), qPrintable(e.message()));
        }

        const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
        // A folder with an .ini name: reading it must fail and name the path.
        QVERIFY(QDir().mkpath(folder));
        try {
            cfg.ReadFromFile(folder);
            QFAIL("reading a folder succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(folder), qPrintable(e.message()));
        }

        // A machine name that the file's code page cannot hold: the file keeps what it had.
        const QString path = m_dir.filePath(QStringLiteral("kept.ini"));
        cfg.WriteDefaultFile(path);
        const QByteArray before = readBytes(path);
        // Cyrillic letters have no Windows-1252 bytes, so the write throws and the file keeps the
        // bytes it had.
        cfg.Machine = u"Фреза"_qs;
        QVERIFY_THROWS_EXCEPTION(Error, cfg.WriteToFile(path));
        QCOMPARE(readBytes(path), before);
    }
};

QTEST_GUILESS_MAIN(TestRSAppliCfg)
#include "tst_rsapplicfg.moc"
