// The per-machine settings beside the store: the file's name, its bytes, machine names that an
// INI section cannot hold as they stand, values that are no setting, and a machine that leaves.
#include "config/RSCfgext.h"

#include "tests/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace QTest
{
// QTest calls this to print a TMachineExtra when a QCOMPARE of two of them fails; shownLines below
// proves that MachineExtraLines leaves IdleTime out, so it is added here by hand, or a mismatch in
// IdleTime alone would print two identical texts.
template <> char *toString(const TMachineExtra &extra)
{
    const QString text =
        MachineExtraLines(extra).join(u", "_s) + u", IdleTime "_s + QString::number(extra.IdleTime);
    // QTest::toString of a QString returns a new char array that the test framework deletes after
    // printing, so nothing is freed here.
    return QTest::toString(text);
}
} // namespace QTest

// Each private slot is one test case; a slot with the suffix _data fills the rows that QFETCH
// reads in the slot of the same name, and QTest runs that slot once per row.
class TstRsCfgext : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the per-machine file inside m_dir; m_dir lives as long as the test object, so every
    // case and row writes into the same temporary folder.
    QString m_file;

private slots:
    // QTest calls init before every test function and before each of its data rows, so each row
    // starts with no file at all; QFile::remove on a file that is not there only returns false.
    void init()
    {
        m_file = m_dir.filePath(u"vespira.ers"_s);
        QFile::remove(m_file);
    }

    // Each store name maps to a settings file in the same folder: an extension of "crs" in any
    // letter case is replaced by a lower-case "ers" ("NAME.CRS" gives "NAME.ers"), and any other
    // extension is kept with ".ers" appended ("shop.cfg" gives "shop.cfg.ers").
    void fileBesideTheStore_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("extra");
        QTest::newRow("store") << u"/data/vespira.crs"_s << u"/data/vespira.ers"_s;
        QTest::newRow("extension in capitals") << u"/data/VESPIRA.CRS"_s << u"/data/VESPIRA.ers"_s;
        QTest::newRow("another extension") << u"/data/shop.cfg"_s << u"/data/shop.cfg.ers"_s;
    }
    void fileBesideTheStore()
    {
        QFETCH(QString, store);
        QFETCH(QString, extra);
        QCOMPARE(MachineExtraFile(store), extra);
    }

    // Expected section headers: a closing bracket would end the section early and blanks at the
    // ends would be lost, so those bytes become %5D, %20 and %09; the percent sign itself becomes
    // %25, so a literal "%20" in a name stays distinct from an escape; an opening bracket and
    // inner blanks stay, and è is written as its one Windows-1252 byte.
    void machineNames_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("plain") << u"Mill 1"_s << QByteArray("[Mill 1]");
        QTest::newRow("brackets") << u"Lathe [2]"_s << QByteArray("[Lathe [2%5D]");
        QTest::newRow("outer blanks") << u" Drill\t"_s << QByteArray("[%20Drill%09]");
        QTest::newRow("percent sign") << u"50%"_s << QByteArray("[50%25]");
        QTest::newRow("accented, in Windows-1252")
            << u"Fresa \u00e8"_s << QByteArray("[Fresa \xe8]");
    }
    void machineNames()
    {
        QFETCH(QString, machine);
        QFETCH(QByteArray, header);
        // A neighbour whose name differs only where the encoding works.
        const QString other = machine.trimmed() + u"x"_s;
        // The neighbour is written first, so the machine's section is the last one in the file and
        // its exact bytes can be checked with endsWith.
        WriteMachineExtra(m_file, other, TMachineExtra{7});
        WriteMachineExtra(m_file, machine, TMachineExtra{5});
        // The leading CR LF shows that the header starts a line of its own after the neighbour's
        // section; every line, the last one included, ends with CR LF.
        QVERIFY(readBytes(m_file).endsWith(QByteArray("\r\n" + header + "\r\nIdleTime=5\r\n")));
        // Reading back under the unencoded name must find the encoded section, and the neighbour
        // must keep its own value rather than this one.
        QCOMPARE(ReadMachineExtra(m_file, machine), TMachineExtra{5});
        QCOMPARE(ReadMachineExtra(m_file, other), TMachineExtra{7});

        // Written again: the value changes in place, no second section.
        WriteMachineExtra(m_file, machine, TMachineExtra{0});
        // TMachineExtra{0} sets IdleTime, the first member, to its default 0; the header still
        // appears once, because a line whose value returns to its default stays in its section.
        QCOMPARE(readBytes(m_file).count(header), 1);
        QCOMPARE(ReadMachineExtra(m_file, machine), TMachineExtra{0});
    }

    // A record equal to the defaults leaves no trace: reading a file that is not there gives the
    // defaults, writing the defaults creates no file, and deleting from a file that is not there
    // does not create one either.
    void defaultsAddNothing()
    {
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), TMachineExtra{});
        WriteMachineExtra(m_file, u"Mill"_s, TMachineExtra{});
        DeleteMachineExtra(m_file, u"Mill"_s);
        QVERIFY(!QFileInfo::exists(m_file));
    }

    // Each row is the body of a [Mill] section; a value that fails its check leaves only that
    // field at its default. From the rows: RequestNumber 1 to 9999, also read in hexadecimal (0x10
    // gives 16); RequestDelay 0 to 3600; MaxProgramSize from 1 (0 and 65537 fail); MaxListEntries
    // up to 10000; MaxBackups 1 to 1000; switches only as numbers.
    void valuesThatAreNoSetting_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<TMachineExtra>("extra");
        QTest::newRow("seconds") << QByteArray("IdleTime=12") << TMachineExtra{.IdleTime = 12};
        // Keys match in any letter case and blanks around the equals sign are dropped, so
        // "idletime = 3" still gives 3.
        QTest::newRow("key in another case")
            << QByteArray("idletime = 3") << TMachineExtra{.IdleTime = 3};
        QTest::newRow("no number") << QByteArray("IdleTime=soon") << TMachineExtra{};
        QTest::newRow("negative") << QByteArray("IdleTime=-4") << TMachineExtra{};
        QTest::newRow("empty") << QByteArray("IdleTime=") << TMachineExtra{};
        QTest::newRow("every server setting")
            << QByteArray("Served=1\r\nAutoReceive=0\r\nRemoteRequest=0\r\nRequestNumber=1\r\n"
                          "RequestDelay=3600\r\nExtension=.mpf")
            << TMachineExtra{.Served = true,
                             .AutoReceive = false,
                             .RemoteRequest = false,
                             .RequestNumber = 1,
                             .RequestDelay = 3600,
                             .Extension = u".mpf"_s};
        // "yes", an empty value and "off" are all refused, so each switch keeps its default:
        // false, true and true, as shownLines prints them.
        QTest::newRow("switches that are no number")
            << QByteArray("Served=yes\r\nAutoReceive=\r\nRemoteRequest=off") << TMachineExtra{};
        QTest::newRow("request number 0") << QByteArray("RequestNumber=0") << TMachineExtra{};
        QTest::newRow("request number too high")
            << QByteArray("RequestNumber=10000") << TMachineExtra{};
        QTest::newRow("request number in hexadecimal")
            << QByteArray("RequestNumber=0x10") << TMachineExtra{.RequestNumber = 16};
        QTest::newRow("negative delay") << QByteArray("RequestDelay=-1") << TMachineExtra{};
        QTest::newRow("delay over an hour") << QByteArray("RequestDelay=3601") << TMachineExtra{};
        QTest::newRow("no delay") << QByteArray("RequestDelay=0")
                                  << TMachineExtra{.RequestDelay = 0};
        QTest::newRow("limits")
            << QByteArray("MaxProgramSize=1\r\nMaxListEntries=10000\r\nMaxBackups=1000")
            << TMachineExtra{.MaxProgramSize = 1, .MaxListEntries = 10000, .MaxBackups = 1000};
        QTest::newRow("limits out of bounds")
            << QByteArray("MaxProgramSize=0\r\nMaxListEntries=10001\r\nMaxBackups=0")
            << TMachineExtra{};
        QTest::newRow("program size over 64 GB")
            << QByteArray("MaxProgramSize=65537") << TMachineExtra{};
        QTest::newRow("backups that are no number")
            << QByteArray("MaxBackups=ten") << TMachineExtra{};
        // HistoryRemote loses the blanks at both of its ends; the other two values are taken as
        // they stand.
        QTest::newRow("history off, shared")
            << QByteArray("History=0\r\nHistoryRemote= /srv/git/cnc.git \r\n"
                          "HistoryCredentials=/etc/vespira/token")
            << TMachineExtra{.History = false,
                             .HistoryRemote = u"/srv/git/cnc.git"_s,
                             .HistoryCredentials = u"/etc/vespira/token"_s};
        // Extensions are refused for the same kinds of text that plainExtensions rejects, while
        // the byte \xe8 is read as Windows-1252 and the resulting ".è" is kept.
        QTest::newRow("extension without dot") << QByteArray("Extension=NC") << TMachineExtra{};
        QTest::newRow("extension with a path") << QByteArray("Extension=./../x") << TMachineExtra{};
        QTest::newRow("empty extension") << QByteArray("Extension=") << TMachineExtra{};
        QTest::newRow("extension with a control character")
            << QByteArray("Extension=.N\x01") << TMachineExtra{};
        QTest::newRow("extension in Windows-1252")
            << QByteArray("Extension=.\xe8") << TMachineExtra{.Extension = u".\u00e8"_s};
    }
    void valuesThatAreNoSetting()
    {
        QFETCH(QByteArray, lines);
        QFETCH(TMachineExtra, extra);
        // The bytes are written directly, as a hand edit would leave them, so the reader meets
        // each text without WriteMachineExtra in between.
        writeBytes(m_file, "[Mill]\r\n" + lines + "\r\n");
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), extra);
    }

    // A dot followed by up to 15 characters passes and 16 fail; a second dot, a slash or
    // backslash, a blank, a tab or DEL refuses it, and so do an empty text, a lone dot and a
    // missing leading dot.
    void plainExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("plain");
        QTest::newRow("NC") << u".NC"_s << true;
        QTest::newRow("lower case") << u".nc"_s << true;
        QTest::newRow("digits") << u".001"_s << true;
        QTest::newRow("fifteen characters") << u".ABCDEFGHIJKLMNO"_s << true;
        QTest::newRow("sixteen characters") << u".ABCDEFGHIJKLMNOP"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot only") << u"."_s << false;
        QTest::newRow("no dot") << u"NC"_s << false;
        QTest::newRow("two dots") << u".NC.BAK"_s << false;
        QTest::newRow("parent") << u"..NC"_s << false;
        QTest::newRow("slash") << u"./NC"_s << false;
        QTest::newRow("backslash") << u".\\NC"_s << false;
        QTest::newRow("blank") << u".N C"_s << false;
        QTest::newRow("tab") << u".NC\t"_s << false;
        QTest::newRow("control character") << u".N\x7f"_s << false;
    }
    void plainExtensions()
    {
        QFETCH(QString, extension);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainExtension(extension), plain);
    }

    void serverSettingsOnlyAsTheyDiffer()
    {
        // Only what differs from the defaults is written ...
        const TMachineExtra served{.Served = true, .RequestNumber = 8000, .Extension = u".MPF"_s};
        WriteMachineExtra(m_file, u"Mill"_s, served);
        // Served, RequestNumber and Extension appear in that order, and IdleTime, at its default
        // 0, gets no line.
        QCOMPARE(readBytes(m_file),
                 QByteArray("[Mill]\r\nServed=1\r\nRequestNumber=8000\r\nExtension=.MPF\r\n"));
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), served);

        // ... and a value that returns to its default keeps its line, so that the file says it.
        const TMachineExtra back{.IdleTime = 4, .RequestDelay = 0};
        // The three existing lines are rewritten in place with their defaults 0, 9999 and .NC, and
        // the two keys that now differ, IdleTime=4 and RequestDelay=0, are appended after them.
        WriteMachineExtra(m_file, u"Mill"_s, back);
        QCOMPARE(readBytes(m_file),
                 QByteArray("[Mill]\r\nServed=0\r\nRequestNumber=9999\r\nExtension=.NC\r\n"
                            "IdleTime=4\r\nRequestDelay=0\r\n"));
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), back);
    }

    // Each shown line pads the key to 20 characters ("HistoryCredentials" is 18 plus two blanks);
    // switches print yes or no, the delay gets " s", the program size " MB", an empty remote or
    // credentials print none, and IdleTime is not among the twelve lines.
    void shownLines()
    {
        QCOMPARE(MachineExtraLines(TMachineExtra{}),
                 QStringList({u"Served              no"_s, u"AutoReceive         yes"_s,
                              u"RemoteRequest       yes"_s, u"RequestNumber       9999"_s,
                              u"RequestDelay        3 s"_s, u"Extension           .NC"_s,
                              u"MaxProgramSize      64 MB"_s, u"MaxListEntries      200"_s,
                              u"MaxBackups          10"_s, u"History             yes"_s,
                              u"HistoryRemote       none"_s, u"HistoryCredentials  none"_s}));
        // Every field here differs from its default, so a line that ignored its own field would
        // fail the comparison.
        const TMachineExtra served{.Served = true,
                                   .AutoReceive = false,
                                   .RemoteRequest = false,
                                   .RequestNumber = 12,
                                   .RequestDelay = 0,
                                   .Extension = u".nc"_s,
                                   .MaxProgramSize = 1,
                                   .MaxListEntries = 5000,
                                   .MaxBackups = 1,
                                   .History = false,
                                   .HistoryRemote = u"ssh://git@shop/cnc.git"_s,
                                   .HistoryCredentials = u"/etc/vespira/key"_s};
        QCOMPARE(MachineExtraLines(served),
                 QStringList({u"Served              yes"_s, u"AutoReceive         no"_s,
                              u"RemoteRequest       no"_s, u"RequestNumber       12"_s,
                              u"RequestDelay        0 s"_s, u"Extension           .nc"_s,
                              u"MaxProgramSize      1 MB"_s, u"MaxListEntries      5000"_s,
                              u"MaxBackups          1"_s, u"History             no"_s,
                              u"HistoryRemote       ssh://git@shop/cnc.git"_s,
                              u"HistoryCredentials  /etc/vespira/key"_s}));
    }

    // Both keys of Mill leave with its section, while Lathe's lines and the brace line before the
    // first section stay byte for byte.
    void deleteKeepsTheOthers()
    {
        // Keys of another version stay with their machine, and go with it.
        writeBytes(m_file, "{ settings beside the store }\r\n[Mill]\r\nIdleTime=5\r\nServed=1\r\n"
                           "[Lathe]\r\nIdleTime=9\r\nServed=0\r\n");
        DeleteMachineExtra(m_file, u"Mill"_s);
        QCOMPARE(
            readBytes(m_file),
            QByteArray("{ settings beside the store }\r\n[Lathe]\r\nIdleTime=9\r\nServed=0\r\n"));
        // A machine without a section changes nothing; Lathe still reads IdleTime 9, and its
        // Served=0 equals the default, hence TMachineExtra{9}.
        DeleteMachineExtra(m_file, u"Drill"_s);
        QCOMPARE(ReadMachineExtra(m_file, u"Lathe"_s), TMachineExtra{9});
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), TMachineExtra{});
    }

    // Sections are found without regard to letter case: deleting Mill also removes the later
    // [mill] block, and the file is rewritten without either of them.
    void deleteTakesEveryCopy()
    {
        // A section that a hand-edit doubled must not pass to the next machine of that name.
        writeBytes(m_file,
                   "[Mill]\r\nIdleTime=5\r\n[Lathe]\r\nIdleTime=9\r\n[mill]\r\nServed=1\r\n");
        DeleteMachineExtra(m_file, u"Mill"_s);
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), TMachineExtra{});
        QCOMPARE(readBytes(m_file), QByteArray("[Lathe]\r\nIdleTime=9\r\n"));
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication; the moc include follows because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstRsCfgext)
#include "tst_rscfgext.moc"
