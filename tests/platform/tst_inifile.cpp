/*
 * Tests IniFile, which loads a settings file when constructed, answers reads from what it loaded,
 * keeps writes and erased sections in memory and writes the whole file only at updateFile. Reads
 * match sections and keys in any letter case, use only the first of duplicate sections and keys,
 * and trim blanks. Writes keep the file's other lines, comments and key spelling, end every line
 * with CRLF, drop a UTF-8 byte order mark and store values in the file's code page, where è is one
 * byte and Ω cannot be stored. Failures throw Error naming the path or the system's cause and
 * leave the file as it was.
 */
#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{

// A settings file as a user or an older version may leave it: comments, unknown keys, blank
// lines, blanks around "=", keys in other letter cases, an accented value.
const QByteArray kSample = "; Vespira\r\n"
                           "top=before any section\r\n"
                           "[Preference]\r\n"
                           "  Language = 1  \r\n"
                           "MACHINE=0\r\n"
                           "; a comment=with an equal sign\r\n"
                           "Unknown=keep me\r\n"
                           "no equal sign here\r\n"
                           "machine=2\r\n"
                           "\r\n"
                           "[values]\r\n"
                           "Language=Fran\xe7"
                           "ais\r\n"
                           "Empty=\r\n"
                           "Formula=a=b\r\n"
                           "[Preference]\r\n"
                           "Late=1\r\n";

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the sample file, written once in initTestCase and only read afterwards; tests that
    // write use files of their own.
    QString m_sample;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sample = m_dir.filePath(QStringLiteral("sample.ini"));
        writeBytes(m_sample, kSample);
    }

    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The default stands apart from an empty value, so the rows can tell a missing key from a
        // present empty one.
        const QString missing = QStringLiteral("<default>");
        QTest::newRow("blanks trimmed") << u"Preference"_qs << u"Language"_qs << u"1"_qs;
        QTest::newRow("section and key in any case")
            << u"PREFERENCE"_qs << u"language"_qs << u"1"_qs;
        // MACHINE=0 comes before machine=2, so the first of the two is read.
        QTest::newRow("first of duplicate keys") << u"Preference"_qs << u"Machine"_qs << u"0"_qs;
        // Late=1 lies in the second [Preference] section, which reads ignore.
        QTest::newRow("only the first section of a name")
            << u"Preference"_qs << u"Late"_qs << missing;
        QTest::newRow("accented value") << u"Values"_qs << u"Language"_qs << u"Français"_qs;
        // A present but empty key gives an empty string, not the default, and valueExists is true
        // for it.
        QTest::newRow("present but empty") << u"Values"_qs << u"Empty"_qs << QString();
        QTest::newRow("value holding =") << u"Values"_qs << u"Formula"_qs << u"a=b"_qs;
        QTest::newRow("missing key") << u"Values"_qs << u"Machine"_qs << missing;
        QTest::newRow("key of another section") << u"Values"_qs << u"Unknown"_qs << missing;
        QTest::newRow("missing section") << u"Other"_qs << u"Language"_qs << missing;
        QTest::newRow("comment is no key") << u"Preference"_qs << u"; a comment"_qs << missing;
        QTest::newRow("line without =") << u"Preference"_qs << u"no equal sign here"_qs << missing;
        // An empty section name does not reach the lines before the first section header.
        QTest::newRow("line before any section") << QString() << u"top"_qs << missing;
    }
    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini(m_sample);
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
        // valueExists holds exactly for the rows that did not fall back to the default.
        QCOMPARE(ini.valueExists(section, key), expected != QLatin1String("<default>"));
    }

    void longStringIsCut()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.ini"));
        // A value of 3000 characters is read back cut to the first 2047.
        writeBytes(path, "[S]\r\nK=" + QByteArray(3000, 'x') + "\r\n");
        const QString value = IniFile(path).readString(u"S"_qs, u"K"_qs, QString());
        QCOMPARE(value, QString(2047, QLatin1Char('x')));
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -999 is the default
        QTest::newRow("decimal") << u"640"_qs << 640;
        QTest::newRow("negative") << u"-12"_qs << -12;
        QTest::newRow("plus sign") << u"+7"_qs << 7;
        QTest::newRow("0x lower") << u"0x1f"_qs << 31;
        QTest::newRow("0X upper") << u"0X1F"_qs << 31;
        QTest::newRow("dollar") << u"$FF"_qs << 255;
        QTest::newRow("negative hex") << u"-$10"_qs << -16;
        // Hex digits are taken as a 32-bit pattern, so $FFFFFFFF becomes -1, while decimal text
        // past the int range falls back to the default.
        QTest::newRow("hex takes 32 bits") << u"$FFFFFFFF"_qs << -1;
        QTest::newRow("largest") << u"2147483647"_qs << 2147483647;
        // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not
        // fit an int before negation.
        QTest::newRow("smallest") << u"-2147483648"_qs << int(-2147483647 - 1);
        QTest::newRow("too large") << u"2147483648"_qs << -999;
        // Nine hex digits no longer fit 32 bits, so the default is returned.
        QTest::newRow("hex too large") << u"$100000000"_qs << -999;
        QTest::newRow("letters") << u"abc"_qs << -999;
        QTest::newRow("empty") << QString() << -999;
        QTest::newRow("trailing text") << u"12px"_qs << -999;
        QTest::newRow("prefix alone") << u"0x"_qs << -999;
        QTest::newRow("dollar alone") << u"$"_qs << -999;
        // Without a 0x or $ prefix only decimal digits are accepted.
        QTest::newRow("hex digit in decimal") << u"1f"_qs << -999;
        QTest::newRow("blank inside") << u"1 2"_qs << -999;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const QString path = m_dir.filePath(QStringLiteral("int.ini"));
        // The text goes into key K of section S, encoded as UTF-8.
        writeBytes(path, "[S]\r\nK=" + text.toUtf8() + "\r\n");
        QCOMPARE(IniFile(path).readInteger(u"S"_qs, u"K"_qs, -999), expected);
    }

    void readBool_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("whenDefaultFalse");
        QTest::addColumn<bool>("whenDefaultTrue");
        // Any number but zero reads as true and zero, in any base, as false; text that is no
        // number, an empty value or a missing key gives the default.
        QTest::newRow("1") << QByteArray("K=1") << true << true;
        QTest::newRow("0") << QByteArray("K=0") << false << false;
        QTest::newRow("any other number") << QByteArray("K=-3") << true << true;
        QTest::newRow("hex zero") << QByteArray("K=0x0") << false << false;
        QTest::newRow("no number") << QByteArray("K=yes") << false << true;
        QTest::newRow("empty") << QByteArray("K=") << false << true;
        QTest::newRow("missing") << QByteArray("Other=1") << false << true;
    }
    void readBool()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, whenDefaultFalse);
        QFETCH(bool, whenDefaultTrue);
        const QString path = m_dir.filePath(QStringLiteral("bool.ini"));
        writeBytes(path, "[S]\r\n" + line + "\r\n");
        const IniFile ini(path);
        QCOMPARE(ini.readBool(u"S"_qs, u"K"_qs, false), whenDefaultFalse);
        QCOMPARE(ini.readBool(u"S"_qs, u"K"_qs, true), whenDefaultTrue);
    }

    // Each row writes some keys into a file and compares the whole file afterwards.
    void write_data()
    {
        QTest::addColumn<QByteArray>("before");  // empty: no file
        QTest::addColumn<QStringList>("writes"); // section, key, value, ...
        QTest::addColumn<QByteArray>("after");
        // In a new file sections appear in the order they are first written, and an empty value
        // still writes the key as "y=".
        QTest::newRow("new file") << QByteArray() << QStringList{u"A"_qs, u"x"_qs, u"1"_qs,
                                                                 u"B"_qs, u"y"_qs, QString()}
                                  << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=\r\n");
        // The key is matched in any case but rewritten with the file's own spelling, and the
        // blanks around its "=" disappear with the new value.
        QTest::newRow("changed in place, the key keeps its spelling")
            << kSample << QStringList{u"preference"_qs, u"LANGUAGE"_qs, u"0"_qs,
                                      u"Values"_qs,     u"formula"_qs,  u"c"_qs}
            << QByteArray(kSample)
                   .replace("  Language = 1  \r\n", "Language=0\r\n")
                   .replace("Formula=a=b", "Formula=c");
        // Only the first of the duplicate keys changes; machine=2 stays as it was.
        QTest::newRow("first of duplicates changed")
            << kSample << QStringList{u"Preference"_qs, u"machine"_qs, u"9"_qs}
            << QByteArray(kSample).replace("MACHINE=0", "MACHINE=9");
        // A new key goes after the last key line of the first section with that name, ahead of the
        // blank line that closes it.
        QTest::newRow("new key after the last line of its section, before the blank line")
            << kSample << QStringList{u"Preference"_qs, u"LogFile"_qs, u"1"_qs}
            << QByteArray(kSample).replace("machine=2\r\n", "machine=2\r\nLogFile=1\r\n");
        QTest::newRow("new key in the last section")
            << kSample << QStringList{u"VALUES"_qs, u"Machine"_qs, u"Fresa"_qs}
            << QByteArray(kSample).replace("Formula=a=b\r\n", "Formula=a=b\r\nMachine=Fresa\r\n");
        // A section not in the file is appended at its end together with its key.
        QTest::newRow("new section at the end")
            << kSample << QStringList{u"Window"_qs, u"Left"_qs, u"-5"_qs}
            << QByteArray(kSample) + "[Window]\r\nLeft=-5\r\n";
        // A last line without a line end gets CRLF before the new key follows.
        QTest::newRow("file without a last line end")
            << QByteArray("[A]\r\nx=1") << QStringList{u"A"_qs, u"y"_qs, u"2"_qs}
            << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
        // LF line ends become CRLF throughout, the comment line is kept, and è is stored as the
        // single byte E8.
        QTest::newRow("bare LF lines")
            << QByteArray("[A]\nx=1\n; c\n") << QStringList{u"A"_qs, u"x"_qs, u"\u00e8"_qs}
            << QByteArray("[A]\r\nx=\xe8\r\n; c\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, writes);
        QFETCH(QByteArray, after);
        const QString path = m_dir.filePath(QStringLiteral("write.ini"));
        QFile::remove(path);
        if (!before.isEmpty())
            writeBytes(path, before);
        IniFile ini(path);
        // The writes are taken three at a time; a partial triple at the end would be ignored.
        for (int i = 0; i + 2 < writes.size(); i += 3)
            ini.writeString(writes[i], writes[i + 1], writes[i + 2]);
        // Nothing reaches the file before updateFile.
        QCOMPARE(readBytes(path), before.isEmpty() ? QByteArray("<unreadable>") : before);
        ini.updateFile();
        QCOMPARE(readBytes(path), after);
        for (int i = 0; i + 2 < writes.size(); i += 3)
            QCOMPARE(IniFile(path).readString(writes[i], writes[i + 1], u"?"_qs), writes[i + 2]);
    }

    void eraseSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("remains");
        QTest::addColumn<QByteArray>("after");
        // The two lines before the first section, which no erase touches.
        const QByteArray head = "; Vespira\r\ntop=before any section\r\n";
        // Everything from [values] to the end, including the second [Preference] section and its
        // Late=1 line.
        const QByteArray values = kSample.mid(kSample.indexOf("[values]"));
        // Erasing [values] removes its header and lines up to the next header; the second
        // [Preference] after it stays.
        QTest::newRow("a section in any case, up to the next one")
            << u"VALUES"_qs << 1 << false
            << QByteArray(kSample).replace(values.left(values.indexOf("[Preference]")), "");
        // One erase removes only the first [Preference] with its trailing blank line; the second
        // one remains, so sectionExists stays true.
        QTest::newRow("the first of duplicates, its blank line too")
            << u"Preference"_qs << 1 << true << head + values;
        // A second erase finds and removes the later [Preference] section as well.
        QTest::newRow("both duplicates")
            << u"preference"_qs << 2 << false << head + values.left(values.indexOf("[Preference]"));
        // Erasing a missing section leaves the file byte for byte as it was.
        QTest::newRow("a missing one") << u"Window"_qs << 1 << false << kSample;
    }
    void eraseSection()
    {
        QFETCH(QString, section);
        QFETCH(int, times);
        QFETCH(bool, remains);
        QFETCH(QByteArray, after);
        const QString path = m_dir.filePath(QStringLiteral("erase.ini"));
        writeBytes(path, kSample);
        IniFile ini(path);
        for (int i = 0; i < times; ++i)
            ini.eraseSection(section);
        // sectionExists answers from memory, before anything is written.
        QCOMPARE(ini.sectionExists(section), remains);
        ini.updateFile();
        QCOMPARE(readBytes(path), after);
    }

    void writeNumbers()
    {
        const QString path = m_dir.filePath(QStringLiteral("numbers.ini"));
        QFile::remove(path);
        IniFile ini(path);
        // The smallest int is written in decimal; booleans are written as 1 and 0.
        ini.writeInteger(u"S"_qs, u"I"_qs, -2147483647 - 1);
        ini.writeBool(u"S"_qs, u"T"_qs, true);
        ini.writeBool(u"S"_qs, u"F"_qs, false);
        ini.updateFile();
        QCOMPARE(readBytes(path), QByteArray("[S]\r\nI=-2147483648\r\nT=1\r\nF=0\r\n"));
    }

    // Settings saved on a full disk stay as they were, and the message names the cause.
    void fullDiskKeepsTheSettings()
    {
        const TFullDisk disk;
        REQUIRE_FULL_DISK(disk);
        const QString path = disk.Path(u"vespira.ini"_qs);
        writeBytes(path, "[Values]\r\nMachine=Fresa\r\n");
        // The file is written before the disk is filled, so a copy to keep exists.
        disk.Fill();
        IniFile ini(path);
        ini.writeString(u"Values"_qs, u"Machine"_qs, u"Tornio"_qs);
        try {
            ini.updateFile();
            QFAIL("the settings were written");
        } catch (const Error &e) {
            // The message carries the system's text for a full disk, so the user sees the cause.
            QVERIFY2(e.message().contains(SystemErrorText(ENOSPC)), qPrintable(e.message()));
        }
        // The failed update leaves the old settings in the file.
        QCOMPARE(readBytes(path), QByteArray("[Values]\r\nMachine=Fresa\r\n"));
    }

    void errors()
    {
        // A folder where the file should be: it exists but cannot be read.
        const QString folder = m_dir.filePath(QStringLiteral("a folder.ini"));
        QVERIFY(QDir().mkpath(folder));
        try {
            // Construction throws when the path exists but cannot be read; a missing file, as
            // below, raises nothing until updateFile.
            IniFile ini(folder);
            QFAIL("reading a folder succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(folder), qPrintable(e.message()));
        }

        const QString nowhere = m_dir.filePath(QStringLiteral("no such folder/x.ini"));
        IniFile lost(nowhere);
        lost.writeString(u"A"_qs, u"k"_qs, u"v"_qs);
        try {
            lost.updateFile();
            QFAIL("writing into a missing folder succeeded");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(nowhere), qPrintable(e.message()));
        }

        // A value that the file's code page cannot hold fails and leaves the file as it was.
        const QString path = m_dir.filePath(QStringLiteral("greek.ini"));
        writeBytes(path, "[A]\r\nk=old\r\n");
        IniFile greek(path);
        // Ω has no place in the file's code page, so encoding fails at updateFile.
        greek.writeString(u"A"_qs, u"k"_qs, u"\u03a9"_qs);
        try {
            greek.updateFile();
            QFAIL("an unencodable value was written");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
        QCOMPARE(readBytes(path), QByteArray("[A]\r\nk=old\r\n"));

        // A line break would add lines of its own to the file.
        QVERIFY_THROWS_EXCEPTION(Error, greek.writeString(u"A"_qs, u"k"_qs, u"x\r\n[B]"_qs));
        // A key holding "=" is refused too: reading splits at the first "=", so "k=x" with "y"
        // would read back as key k with value "x=y".
        QVERIFY_THROWS_EXCEPTION(Error, greek.writeString(u"A"_qs, u"k=x"_qs, u"y"_qs));
    }

    void byteOrderMarkIsSkipped()
    {
        const QString path = m_dir.filePath(QStringLiteral("bom.ini"));
        // The UTF-8 byte order mark before the first header does not hide the section, and the
        // rewritten file is written without it.
        writeBytes(path, "\xEF\xBB\xBF[Preference]\r\nWindow=1\r\n");
        IniFile ini(path);
        QVERIFY(ini.readBool(u"Preference"_qs, u"Window"_qs, false));
        ini.writeBool(u"Preference"_qs, u"Window"_qs, false);
        ini.updateFile();
        QCOMPARE(readBytes(path), QByteArray("[Preference]\r\nWindow=0\r\n"));
    }

    // A folder that takes no new file, holding a settings file that may be written.
    void readOnlyFolderIsWrittenInPlace()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"ro"_qs);
        const QString path = folder + u"/s.ini"_qs;
        QVERIFY(QDir().mkdir(folder));
        writeBytes(path, "[A]\r\nk=old\r\n");
        // The outer folder lets other users in, so the file stays reachable when the write runs as
        // another user.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
        // No one may write in the folder, so no new file can be created there and the update must
        // rewrite the existing file in place.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther | QFile::WriteOther));
        IniFile ini(path);
        ini.writeString(u"A"_qs, u"k"_qs, u"new"_qs);
        QString failure;
        {
            // The folder's permissions do not bind root: the write runs as another user.
            const bool root = ::geteuid() == 0;
            if (root) {
                // The group goes first because once the user id is given up the process can no
                // longer change its group; the reverse order below restores them.
                QCOMPARE(::setegid(65534), 0);
                QCOMPARE(::seteuid(65534), 0);
            }
            try {
                ini.updateFile();
            } catch (const Error &e) {
                failure = e.message();
            }
            if (root) {
                QCOMPARE(::seteuid(0), 0);
                QCOMPARE(::setegid(0), 0);
            }
        }
        // Write permission comes back so QTemporaryDir can remove the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An empty failure text means updateFile threw no Error.
        QCOMPARE(failure, QString());
        QCOMPARE(readBytes(path), QByteArray("[A]\r\nk=new\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
