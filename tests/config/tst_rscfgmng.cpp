#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "tests/TestFiles.h"
#include "tests/TestPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// QFETCH and addColumn need TCfgSerial known to Qt's meta-type system; without this line the
// TCfgSerial columns of loadConfig_data would not compile.
Q_DECLARE_METATYPE(TCfgSerial)

namespace
{

// The adjacent literals join at compile time into the folder of the expected stores, with a
// trailing slash so that case folder names can be appended directly.
const QString kStoreData = QStringLiteral(VESPIRA_TEST_DATA "/store/");

// The record that the golden stores hold as their saved block.
TCfgSerial lathe()
{
    // SendWaitSignal and ReceiveFindStartEnd are not set, so they keep what a default-constructed
    // TCfgSerial holds.
    TCfgSerial c;
    c.ConfigName = u"Tornio"_qs;
    c.WorkingDir = u"/cnc/tornio/"_qs;
    c.Coding = 1;
    c.StartCode = u"37"_qs;
    c.EndCode = u"37"_qs;
    c.SendCode = u"17"_qs;
    c.ComPort = u"/dev/ttyS1"_qs;
    c.Speed = u"4800"_qs;
    c.Parity = 1;
    c.DataBits = u"7"_qs;
    c.StopBits = u"2"_qs;
    c.FlowControl = 2;
    c.MessageBefore = true;
    c.StartNullChar = u"10"_qs;
    c.EndNullChar = u"20"_qs;
    c.SendRemoveLines = u"1"_qs;
    c.SendFindStartEnd = true;
    c.StayOpen = true;
    c.ReceiveRemoveLines = u"2"_qs;
    c.ReceiveWaitSignal = true;
    return c;
}

// The serving settings that go with the lathe in the export case "served".
TMachineExtra servedLathe()
{
    TMachineExtra extra;
    extra.IdleTime = 4;
    extra.Served = true;
    extra.AutoReceive = false;
    extra.RequestNumber = 8000;
    extra.RequestDelay = 0;
    extra.Extension = u".MPF"_qs;
    return extra;
}

// A record whose every field differs from a fresh one and from the defaults.
TCfgSerial marked()
{
    // As the starting record of a load, it makes any field that LoadConfig leaves alone show up in
    // the QCOMPARE against the expected record.
    TCfgSerial c;
    c.ConfigName = u"Marked"_qs;
    c.WorkingDir = u"/marked/"_qs;
    c.StartCode = u"1"_qs;
    c.EndCode = u"2"_qs;
    c.SendCode = u"3"_qs;
    c.Coding = 9;
    c.ComPort = u"COM9"_qs;
    c.Speed = u"1"_qs;
    c.Parity = 9;
    c.DataBits = u"9"_qs;
    c.StopBits = u"9"_qs;
    c.FlowControl = 9;
    c.StartNullChar = u"9"_qs;
    c.EndNullChar = u"9"_qs;
    c.MessageBefore = true;
    c.SendRemoveLines = u"9"_qs;
    c.SendFindStartEnd = true;
    c.SendWaitSignal = true;
    c.StayOpen = true;
    c.ReceiveRemoveLines = u"9"_qs;
    c.ReceiveFindStartEnd = true;
    c.ReceiveWaitSignal = true;
    return c;
}

// What a block without its 4# or 5# line loads for that line: the defaults.
void defaultsOfMissingLines(TCfgSerial &c, bool has4, bool has5)
{
    // Only 4# and 5# reset: the empty-block row of loadConfig_data shows that a block without a 2#
    // or 3# line leaves those fields as the record had them, so callers build expected values from
    // marked() and then apply this.
    TCfgSerial d;
    d.SetDefaults();
    if (!has4) {
        c.MessageBefore = d.MessageBefore;
        c.StartNullChar = d.StartNullChar;
        c.EndNullChar = d.EndNullChar;
        c.SendRemoveLines = d.SendRemoveLines;
        c.SendFindStartEnd = d.SendFindStartEnd;
        c.SendWaitSignal = d.SendWaitSignal;
        c.StayOpen = d.StayOpen;
    }
    if (!has5) {
        c.ReceiveRemoveLines = d.ReceiveRemoveLines;
        c.ReceiveFindStartEnd = d.ReceiveFindStartEnd;
        c.ReceiveWaitSignal = d.ReceiveWaitSignal;
    }
}

} // namespace

// Each private slot is one case; a _data slot fills the rows that its partner reads with QFETCH.
class TestRSCfgmng : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program; // holds old.crs
    QString m_data;    // holds the store
    // Full path of the store in the data folder; it stays fixed even when a case moves the folders
    // with SetFolders.
    QString m_store;

private slots:
    // Runs once before all cases: the two subfolders stand for the program folder, which receives
    // the backup, and the data folder, which holds the store.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_program = m_dir.path() + u"/program/"_qs;
        m_data = m_dir.path() + u"/data/"_qs;
        QVERIFY(QDir().mkpath(m_program));
        QVERIFY(QDir().mkpath(m_data));
        m_store = m_data + u"vespira.crs"_qs;
    }

    // Runs before every case and row. SetFolders comes first because defaultStoreFile and the
    // full-disk case move the folders, and ConfigBackupFile is derived from the program folder set
    // here; removing the store and the backup afterwards gives every case a clean start.
    void init()
    {
        SetFolders(m_program, u"vespira"_qs, m_data);
        QFile::remove(m_store);
        QFile::remove(ConfigBackupFile());
    }

    void defaultStoreFile()
    {
        // The program folder is set to a fixed path for this case, so whatever of it reaches the
        // file is the same on every run.
        SetFolders(u"/opt/vespira/"_qs, u"vespira"_qs, m_data);
        CreateDefaultConfigFile(m_store);
        // The expected file is required to exist, so a missing one fails here and not in a byte
        // comparison.
        QVERIFY(QFileInfo::exists(kStoreData + u"default/expected.crs"_qs));
        QCOMPARE(readBytes(m_store), readBytes(kStoreData + u"default/expected.crs"_qs));
        // It replaces any file of that name.
        writeBytes(m_store, "1#Other\r\n");
        // The store was overwritten with an unrelated block just before, to show that the whole
        // file is replaced rather than merged.
        CreateDefaultConfigFile(m_store);
        QCOMPARE(readBytes(m_store), readBytes(kStoreData + u"default/expected.crs"_qs));
        // The first machine may get the computer's USB adapter; a name the line cannot hold
        // gives the default.
        const QString adapter = u"/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0"_qs;
        // The adapter's path is kept as given; "ttyUSB0,1" holds a comma, which would split the 3#
        // line into two fields on reading, so the default store falls back to COM1.
        for (const QString &port : {adapter, u"ttyUSB0,1"_qs}) {
            CreateDefaultConfigFile(m_store, port);
            TCfgSerial cfg;
            cfg.LoadConfig(m_store, u"Default"_qs);
            QCOMPARE(cfg.ComPort, port == adapter ? adapter : u"COM1"_qs);
        }
    }

    void defaultStoreReadsAsTheDefaults()
    {
        CreateDefaultConfigFile(m_store);
        QStringList names{u"stale"_qs};
        // The list is replaced, not appended to: "stale" is gone afterwards.
        ReadConfigNames(m_store, names);
        QCOMPARE(names, QStringList{u"Default"_qs});

        // Loading into marked() and comparing with marked() after SetDefaults proves that the
        // default block sets every compared field, and the next checks show that the defaults are
        // the program folder, COM1 and one stop bit.
        TCfgSerial loaded = marked();
        loaded.LoadConfig(m_store, u"Default"_qs);
        TCfgSerial defaults = marked();
        defaults.SetDefaults();
        QCOMPARE(loaded, defaults);
        QCOMPARE(defaults.WorkingDir, m_program);
        QCOMPARE(defaults.ComPort, u"COM1"_qs);
        QCOMPARE(defaults.StopBits, u"1"_qs);
    }

    // Each row is a block after "1#M"; the record starts as marked() and must end as expected.
    void loadConfig_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<TCfgSerial>("expected");

        // Builds a row's expectation from marked() renamed to M, applying only the changes the
        // row's lines make; the defaults of an absent 4# or 5# line are added later in loadConfig.
        const auto with = [](auto change) {
            TCfgSerial c = marked();
            c.ConfigName = u"M"_qs;
            change(c);
            return c;
        };
        // With only the name line, the 2# and 3# fields keep marked()'s values and only the 4# and
        // 5# fields turn to their defaults.
        QTest::newRow("empty block: the name, and the defaults of 4# and 5#")
            << QByteArray() << with([](TCfgSerial &) {});
        // Field order per line: 2# WorkingDir, Coding, StartCode, EndCode, SendCode; 3# ComPort,
        // Speed, Parity, DataBits, StopBits, FlowControl; 4# MessageBefore, StartNullChar,
        // EndNullChar, SendRemoveLines, SendFindStartEnd, SendWaitSignal, StayOpen; 5#
        // ReceiveRemoveLines, ReceiveFindStartEnd, ReceiveWaitSignal. Flags given as 1 match
        // marked() and need no change.
        QTest::newRow("all fields") << QByteArray("2#/,2,0,255,13\r\n3#/dev/ttyUSB0,256000,2,5,"
                                                  "1.5,1\r\n4#1,a,b,c,1,1,1\r\n5#d,1,1\r\n")
                                    << with([](TCfgSerial &c) {
                                           c.WorkingDir = u"/"_qs;
                                           c.Coding = 2;
                                           c.StartCode = u"0"_qs;
                                           c.EndCode = u"255"_qs;
                                           c.SendCode = u"13"_qs;
                                           c.ComPort = u"/dev/ttyUSB0"_qs;
                                           c.Speed = u"256000"_qs;
                                           c.Parity = 2;
                                           c.DataBits = u"5"_qs;
                                           c.StopBits = u"1.5"_qs;
                                           c.FlowControl = 1;
                                           c.StartNullChar = u"a"_qs;
                                           c.EndNullChar = u"b"_qs;
                                           c.SendRemoveLines = u"c"_qs;
                                           c.ReceiveRemoveLines = u"d"_qs;
                                       });
        // Unlike an absent line, an empty field replaces the record's value: WorkingDir becomes
        // the program folder, the three codes become empty, the counts "0" and every flag false.
        QTest::newRow("empty fields take the defaults")
            << QByteArray("2#,,,,\r\n3#,,,,,\r\n4#,,,,,,\r\n5#,,\r\n") << with([](TCfgSerial &c) {
                   c.WorkingDir = u"@program"_qs;
                   c.StartCode = c.EndCode = c.SendCode = QString();
                   c.Coding = 0;
                   c.ComPort = u"COM1"_qs;
                   c.Speed = u"9600"_qs;
                   c.Parity = 0;
                   c.DataBits = u"8"_qs;
                   c.StopBits = u"1"_qs;
                   c.FlowControl = 0;
                   c.StartNullChar = c.EndNullChar = c.SendRemoveLines = u"0"_qs;
                   c.ReceiveRemoveLines = u"0"_qs;
                   c.MessageBefore = c.SendFindStartEnd = c.SendWaitSignal = c.StayOpen = false;
                   c.ReceiveFindStartEnd = c.ReceiveWaitSignal = false;
               });
        // A line cut short loads like one whose remaining fields are empty; only COM2,
        // MessageBefore 1 and ReceiveRemoveLines 7 are given.
        QTest::newRow("missing fields take the defaults")
            << QByteArray("2#/\r\n3#COM2\r\n4#1\r\n5#7\r\n") << with([](TCfgSerial &c) {
                   c.WorkingDir = u"/"_qs;
                   c.StartCode = c.EndCode = c.SendCode = QString();
                   c.Coding = 0;
                   c.ComPort = u"COM2"_qs;
                   c.Speed = u"9600"_qs;
                   c.Parity = 0;
                   c.DataBits = u"8"_qs;
                   c.StopBits = u"1"_qs;
                   c.FlowControl = 0;
                   c.StartNullChar = c.EndNullChar = c.SendRemoveLines = u"0"_qs;
                   c.ReceiveRemoveLines = u"7"_qs;
                   c.MessageBefore = true;
                   c.SendFindStartEnd = c.SendWaitSignal = c.StayOpen = false;
                   c.ReceiveFindStartEnd = c.ReceiveWaitSignal = false;
               });
        // A missing seventh field gives StayOpen false even though marked() had it true.
        QTest::newRow("six fields of 4#: StayOpen false")
            << QByteArray("4#1,0,0,0,1,1\r\n") << with([](TCfgSerial &c) {
                   c.StartNullChar = c.EndNullChar = c.SendRemoveLines = u"0"_qs;
                   c.StayOpen = false;
               });
        // Each value the field does not accept takes its default: a folder that does not exist
        // becomes the program folder, StartCode 300, EndCode -1 and SendCode x become empty, speed
        // 300000 gives 9600, parity 3 gives 0, 9 data bits give 8, 3 stop bits give 1 and flow
        // control 3 gives 0.
        QTest::newRow("out of range values replaced")
            << QByteArray("2#/no/such/folder/,0,300,-1,x\r\n3#COM2,300000,3,9,3,3\r\n")
            << with([](TCfgSerial &c) {
                   c.WorkingDir = u"@program"_qs;
                   c.Coding = 0;
                   c.StartCode = c.EndCode = c.SendCode = QString();
                   c.ComPort = u"COM2"_qs;
                   c.Speed = u"9600"_qs;
                   c.Parity = 0;
                   c.DataBits = u"8"_qs;
                   c.StopBits = u"1"_qs;
                   c.FlowControl = 0;
               });
        // "1.0" is refused although "1" is accepted, so stop bits are matched as text; Custom, 4
        // data bits and negative parity or flow control fall back to their defaults as well.
        QTest::newRow("speed Custom, data bits 4, stop bits 1.0, negative parity")
            << QByteArray("3#COM2,Custom,-1,4,1.0,-2\r\n") << with([](TCfgSerial &c) {
                   c.ComPort = u"COM2"_qs;
                   c.Speed = u"9600"_qs;
                   c.Parity = 0;
                   c.DataBits = u"8"_qs;
                   c.StopBits = u"1"_qs;
                   c.FlowControl = 0;
               });
        // Accepted values keep their exact text: "007", "00", "+13", speed "0" and data bits "08"
        // are stored as written, while " +1" sets Coding to 1.
        QTest::newRow("values held as written")
            << QByteArray("2#/, +1,007,00,+13\r\n3#COM2,0,0,08,2,0\r\n") << with([](TCfgSerial &c) {
                   c.WorkingDir = u"/"_qs;
                   c.Coding = 1;
                   c.StartCode = u"007"_qs;
                   c.EndCode = u"00"_qs;
                   c.SendCode = u"+13"_qs;
                   c.ComPort = u"COM2"_qs;
                   c.Speed = u"0"_qs;
                   c.Parity = 0;
                   c.DataBits = u"08"_qs;
                   c.StopBits = u"2"_qs;
                   c.FlowControl = 0;
               });
        // The coding is cut to its low 8 bits: 258 is 256 + 2, so Coding becomes 2; the code
        // fields after it are absent and become empty.
        QTest::newRow("coding taken as 8 bits")
            << QByteArray("2#/,258\r\n") << with([](TCfgSerial &c) {
                   c.WorkingDir = u"/"_qs;
                   c.Coding = 2;
                   c.StartCode = c.EndCode = QString();
                   c.SendCode = QString();
               });
        // An empty port alone falls back to COM1; the fields after it are still read normally.
        QTest::newRow("empty port, the rest read normally")
            << QByteArray("3#,4800,1,7,2,2\r\n") << with([](TCfgSerial &c) {
                   c.ComPort = u"COM1"_qs;
                   c.Speed = u"4800"_qs;
                   c.Parity = 1;
                   c.DataBits = u"7"_qs;
                   c.StopBits = u"2"_qs;
                   c.FlowControl = 2;
               });
        // The order of the keyed lines does not matter. The last field keeps everything after the
        // comma before it, so 5#'s "3,0,1,1" gives ReceiveWaitSignal the text "1,1" and the eight
        // values of 4# give StayOpen "1,1"; both flags are therefore false.
        QTest::newRow("last field takes the rest, commas included")
            << QByteArray("5#3,0,1,1\r\n4#0,1,2,3,0,0,1,1\r\n") << with([](TCfgSerial &c) {
                   c.ReceiveRemoveLines = u"3"_qs;
                   c.ReceiveFindStartEnd = false;
                   c.ReceiveWaitSignal = false; // "1,1" is no "1"
                   c.MessageBefore = false;
                   c.StartNullChar = u"1"_qs;
                   c.EndNullChar = u"2"_qs;
                   c.SendRemoveLines = u"3"_qs;
                   c.SendFindStartEnd = c.SendWaitSignal = false;
                   c.StayOpen = false;
               });
        // A flag is true only for exactly "1"; "2" and "true" both read as false.
        QTest::newRow("booleans: only 1 is true")
            << QByteArray("5#0,2,true\r\n") << with([](TCfgSerial &c) {
                   c.ReceiveRemoveLines = u"0"_qs;
                   c.ReceiveFindStartEnd = c.ReceiveWaitSignal = false;
               });
        // Blank lines, a comment in braces, an unknown key 9# and a line without a key are passed
        // over; a line with outer blanks is trimmed before its key is read, and the next 1# line
        // ends the block, so Next's COM6 is not taken.
        QTest::newRow("comments, blank lines, other keys; the next block ends it")
            << QByteArray("\r\n   \r\n{ 3#COM7 }\r\n9#x\r\nno key\r\n  3#COM5  \r\n"
                          "1#Next\r\n3#COM6\r\n")
            << with([](TCfgSerial &c) {
                   c.ComPort = u"COM5"_qs;
                   c.Speed = u"9600"_qs;
                   c.Parity = 0;
                   c.DataBits = u"8"_qs;
                   c.StopBits = u"1"_qs;
                   c.FlowControl = 0;
               });
    }
    void loadConfig()
    {
        QFETCH(QByteArray, block);
        QFETCH(TCfgSerial, expected);
        // The program folder is known only at run time, so rows name it by this placeholder, which
        // is replaced here.
        if (expected.WorkingDir == QLatin1String("@program"))
            expected.WorkingDir = m_program;
        // The block's own lines end where the next block starts; hasLine looks among them for a
        // trimmed 4# or 5# line, to decide which groups of defaults apply.
        const qsizetype next = block.indexOf("1#Next");
        const QByteArray own = next < 0 ? block : block.first(next);
        const auto hasLine = [&own](const char *key) {
            for (const QByteArray &line : own.split('\n')) {
                if (line.trimmed().startsWith(key))
                    return true;
            }
            return false;
        };
        defaultsOfMissingLines(expected, hasLine("4#"), hasLine("5#"));
        // A header comment and an earlier block with its own 3# line come before M, so a load that
        // took lines from the wrong block would show COM8.
        writeBytes(m_store, "{ header }\r\n1#Before\r\n3#COM8\r\n1#M\r\n" + block);
        TCfgSerial cfg = marked();
        cfg.LoadConfig(m_store, u"M"_qs);
        QCOMPARE(cfg, expected);
    }

    // Names match case-sensitively and exactly; a name not found leaves the record untouched, the
    // first of two equal names wins (COM2, not COM3), the trailing blanks of a name line are
    // trimmed, a comma or hash belongs to the name, and è matches its Windows-1252 byte.
    void loadConfigFindsExactlyTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("port"); // empty: the record stays untouched
        QTest::newRow("other letter case") << u"fresa"_qs << QString();
        QTest::newRow("missing") << u"Tornio"_qs << QString();
        QTest::newRow("first of duplicates") << u"Fresa"_qs << u"COM2"_qs;
        QTest::newRow("trailing blanks read back trimmed") << u"Blanks"_qs << u"COM4"_qs;
        QTest::newRow("name with a comma and a hash") << u"A,b#c"_qs << u"COM5"_qs;
        QTest::newRow("accented") << u"Alesatrice è"_qs << u"COM6"_qs;
    }
    void loadConfigFindsExactlyTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, port);
        writeBytes(m_store, "1#Fresa\r\n3#COM2\r\n1#Fresa\r\n3#COM3\r\n1#Blanks   \r\n3#COM4\r\n"
                            "1#A,b#c\r\n3#COM5\r\n1#Alesatrice \xe8\r\n3#COM6\r\n");
        TCfgSerial cfg = marked();
        cfg.LoadConfig(m_store, name);
        TCfgSerial expected = marked();
        // A found block sets the name and the port, the other 3# fields default as in a short
        // line, 4# and 5# default because they are absent, and 2# stays as marked() had it.
        if (!port.isEmpty()) {
            expected.ConfigName = name;
            expected.ComPort = port;
            expected.Speed = u"9600"_qs;
            expected.Parity = 0;
            expected.DataBits = u"8"_qs;
            expected.StopBits = u"1"_qs;
            expected.FlowControl = 0;
            defaultsOfMissingLines(expected, false, false);
        }
        QCOMPARE(cfg, expected);
    }

    // Comments and lines of blanks are passed over, outer blanks trimmed, and duplicates and an
    // empty name kept in file order; 0# and 11# give no names although 11# starts with 1, so the
    // key is read as a whole number, and a comma stays inside the name.
    void readConfigNames()
    {
        writeBytes(m_store, "{ 1#Comment }\r\n\r\n1#Fresa\r\n  \t\r\n 1#Tornio \r\n3#COM2\r\n"
                            "1#Fresa\r\n1#\r\n0#x\r\n11#y\r\n1#Centro, 5 assi\r\n");
        QStringList names{u"stale"_qs};
        ReadConfigNames(m_store, names);
        QCOMPARE(names, (QStringList{u"Fresa"_qs, u"Tornio"_qs, u"Fresa"_qs, QString(),
                                     u"Centro, 5 assi"_qs}));
    }

    // The other machines on a line, by any of its names; a block without a port has none.
    void configsOnPort_data()
    {
        // Ports are compared as lines under any spelling: ttyS1, /dev/ttyS1 and COM2 count as one,
        // so Tornio, stored as COM2, is on ttyS1; a network port matches in any letter case;
        // except leaves out one name; Bare has no 3# line and never matches, not even an empty
        // port.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("except");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("the other one on the line")
            << u"ttyS1"_qs << u"Fresa"_qs << QStringList{u"Tornio"_qs};
        QTest::newRow("every one on the line, by its path")
            << u"/dev/ttyS1"_qs << QString() << QStringList{u"Fresa"_qs, u"Tornio"_qs};
        QTest::newRow("a server") << u"TCP://nport:4001"_qs << QString()
                                  << QStringList{u"Centro"_qs};
        QTest::newRow("a line of none") << u"ttyUSB7"_qs << QString() << QStringList{};
        QTest::newRow("no port") << QString() << QString() << QStringList{};
    }
    void configsOnPort()
    {
        QFETCH(QString, port);
        QFETCH(QString, except);
        QFETCH(QStringList, names);
        writeBytes(m_store, "1#Fresa\r\n3#ttyS1,9600\r\n1#Tornio\r\n3#COM2,4800\r\n"
                            "1#Centro\r\n3#tcp://nport:4001\r\n1#Bare\r\n");
        QCOMPARE(ConfigsOnPort(m_store, port, except), names);
    }

    // One row per case folder of store/ that holds an input: a folder named save-... saves the
    // record under the name its file "name" holds (UTF-8, as it stands), delete-... deletes it.
    void rewrite_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("save"); // false: delete
        QTest::addColumn<QString>("name");
        // Every folder holding an input.crs becomes one row; at least one is required, so a data
        // folder that cannot be found does not pass with no rows.
        const QStringList folders = CaseFolders(kStoreData, u"input.crs"_qs);
        QVERIFY(!folders.isEmpty());
        for (const QString &folder : folders) {
            const bool save = folder.startsWith(u"save-"_qs);
            // Any other prefix is an error in the test data, not a third kind of case.
            QVERIFY2(save || folder.startsWith(u"delete-"_qs), qPrintable(folder));
            const QString nameFile = kStoreData + folder + u"/name"_qs;
            QVERIFY2(QFileInfo::exists(nameFile), qPrintable(nameFile));
            // The name is taken byte for byte from the file, including anything after its last
            // visible character.
            const QString name = QString::fromUtf8(readBytes(nameFile));
            QTest::newRow(qPrintable(folder)) << folder << save << name;
        }
    }
    void rewrite()
    {
        QFETCH(QString, folder);
        QFETCH(bool, save);
        QFETCH(QString, name);
        QVERIFY(QFileInfo::exists(kStoreData + folder + u"/expected.crs"_qs));
        const QByteArray input = readBytes(kStoreData + folder + u"/input.crs"_qs);
        writeBytes(m_store, input);
        // An earlier backup is planted, so the check below proves that the rewrite replaced it
        // with the store as it was.
        writeBytes(ConfigBackupFile(), "an earlier backup");
        // The same lathe record is used in every case, whatever its folder name.
        const TCfgSerial cfg = lathe();
        if (save)
            cfg.SaveConfig(m_store, name);
        else
            cfg.DeleteConfig(m_store, name);
        QCOMPARE(readBytes(m_store), readBytes(kStoreData + folder + u"/expected.crs"_qs));
        // The previous content is in the program folder, never in the data folder.
        QCOMPARE(readBytes(ConfigBackupFile()), input);
        QCOMPARE(ConfigBackupFile(), m_program + u"old.crs"_qs);
        QVERIFY(!QFileInfo::exists(m_data + u"old.crs"_qs));
    }

    void roundTripOfEveryField()
    {
        CreateDefaultConfigFile(m_store);
        TCfgSerial saved = lathe();
        // A folder that does not exist would read back as the program folder (see
        // loadConfig_data), so the round trip uses one that does exist.
        saved.WorkingDir = m_data; // a folder that exists
        // An accented name checks that the name survives the store's encoding.
        saved.ConfigName = u"Fresa à 5 assi"_qs;
        saved.SaveConfig(m_store, saved.ConfigName);
        TCfgSerial back = marked();
        back.LoadConfig(m_store, saved.ConfigName);
        QCOMPARE(back, saved);

        // Every flag the other way round, saved again in place.
        saved.MessageBefore = !saved.MessageBefore;
        saved.SendFindStartEnd = !saved.SendFindStartEnd;
        saved.SendWaitSignal = !saved.SendWaitSignal;
        saved.StayOpen = !saved.StayOpen;
        saved.ReceiveFindStartEnd = !saved.ReceiveFindStartEnd;
        saved.ReceiveWaitSignal = !saved.ReceiveWaitSignal;
        // Saving again under the same name replaces the block: the names list afterwards still
        // holds a single entry for it beside Default.
        saved.SaveConfig(m_store, saved.ConfigName);
        back.LoadConfig(m_store, saved.ConfigName);
        QCOMPARE(back, saved);
        QStringList names;
        ReadConfigNames(m_store, names);
        QCOMPARE(names, (QStringList{u"Default"_qs, saved.ConfigName}));
    }

    // Whether a save would change what the store gives back for a machine.
    void savedIn_data()
    {
        // SavedIn tells whether the store already gives back this record under that name,
        // comparing what a load would yield rather than the text, and leaves the file's bytes as
        // they were.
        QTest::addColumn<QString>("change"); // what differs from the default store's record
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        // The default store writes shorter lines than a save does: no change all the same.
        QTest::newRow("the default store as written") << QString() << u"Default"_qs << true;
        QTest::newRow("a count") << u"EndNullChar"_qs << u"Default"_qs << false;
        QTest::newRow("a flag") << u"StayOpen"_qs << u"Default"_qs << false;
        // Custom is not a speed the loader accepts, so it reads back as 9600, the value already
        // stored, and saving would change nothing.
        QTest::newRow("a speed read back as 9600") << u"Custom"_qs << u"Default"_qs << true;
        QTest::newRow("no such machine") << QString() << u"Fresa"_qs << false;
        // The lookup is case-sensitive, as in LoadConfig, so "default" finds no block.
        QTest::newRow("the name in other letter case") << QString() << u"default"_qs << false;
    }
    void savedIn()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(bool, saved);
        CreateDefaultConfigFile(m_store);
        TCfgSerial cfg;
        cfg.LoadConfig(m_store, u"Default"_qs);
        if (change == u"EndNullChar"_qs)
            cfg.EndNullChar = u"5"_qs;
        else if (change == u"StayOpen"_qs)
            cfg.StayOpen = true;
        else if (change == u"Custom"_qs)
            cfg.Speed = u"Custom"_qs;
        const QByteArray before = readBytes(m_store);
        QCOMPARE(cfg.SavedIn(m_store, name), saved);
        QCOMPARE(readBytes(m_store), before);
        if (!saved)
            return;
        // Saving indeed changes nothing that a load gives back.
        TCfgSerial held = marked();
        held.LoadConfig(m_store, name);
        cfg.SaveConfig(m_store, name);
        TCfgSerial back = marked();
        back.LoadConfig(m_store, name);
        QCOMPARE(back, held);
    }

    void assignToCopiesEveryField()
    {
        // Starting from lathe(), dest must end equal to marked() in every compared field.
        const TCfgSerial source = marked();
        TCfgSerial dest = lathe();
        source.AssignTo(dest);
        QCOMPARE(dest, source);
    }

    void emptyFileNameDoesNothing()
    {
        // An empty file name turns every operation into nothing: no exception, no change to the
        // record or the names list, and no backup written.
        TCfgSerial cfg = marked();
        cfg.LoadConfig(QString(), u"Marked"_qs);
        cfg.SaveConfig(QString(), u"Marked"_qs);
        cfg.DeleteConfig(QString(), u"Marked"_qs);
        CreateDefaultConfigFile(QString());
        QStringList names{u"kept"_qs};
        ReadConfigNames(QString(), names);
        QCOMPARE(names, QStringList{u"kept"_qs});
        QCOMPARE(cfg, marked());
        QVERIFY(!QFileInfo::exists(ConfigBackupFile()));
    }

    // Each row: a store, an operation on it, and the texts the error must name.
    void conversionErrors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        const QByteArray badKey = "{ box }\r\n1#A\r\n3#COM2\r\nx1#B\r\n";
        QTest::newRow("key, loading") << badKey << u"load"_qs << u"4"_qs << u"x1"_qs;
        QTest::newRow("key, names") << badKey << u"names"_qs << u"4"_qs << u"x1"_qs;
        QTest::newRow("key, saving") << badKey << u"save"_qs << u"4"_qs << u"x1"_qs;
        QTest::newRow("key, deleting") << badKey << u"delete"_qs << u"4"_qs << u"x1"_qs;
        // Eleven digits do not fit the key's integer, so this key also counts as text that is no
        // number.
        QTest::newRow("key too large")
            << QByteArray("1#A\r\n99999999999#x\r\n") << u"load"_qs << u"2"_qs << u"99999999999"_qs;
        QTest::newRow("coding") << QByteArray("1#A\r\n3#COM2\r\n2#/,ISO,,,\r\n") << u"load"_qs
                                << u"3"_qs << u"ISO"_qs;
        // The coding's text is quoted with its trailing blank; unlike the leading blank of " +1"
        // in loadConfig_data, a trailing blank makes it no number.
        QTest::newRow("coding with a blank after it")
            << QByteArray("1#A\r\n2#/,1 ,,,\r\n") << u"load"_qs << u"2"_qs << u"1 "_qs;
    }
    void conversionErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, operation);
        QFETCH(QString, line);
        QFETCH(QString, text);
        writeBytes(m_store, content);
        TCfgSerial cfg = marked();
        QStringList names;
        try {
            if (operation == QLatin1String("load"))
                cfg.LoadConfig(m_store, u"A"_qs);
            else if (operation == QLatin1String("names"))
                ReadConfigNames(m_store, names);
            else if (operation == QLatin1String("save"))
                cfg.SaveConfig(m_store, u"B"_qs);
            else
                cfg.DeleteConfig(m_store, u"B"_qs);
            // Reached only when the operation returns normally; every row expects an Error.
            QFAIL("no error raised");
        } catch (const Error &e) {
            // The message must name the store's path, the line as "line N" and the offending text
            // in double quotes.
            QVERIFY2(e.message().contains(m_store), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"line "_qs + line), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u'"' + text + u'"'), qPrintable(e.message()));
        }
        // A failed rewrite leaves the store as it was.
        QCOMPARE(readBytes(m_store), content);
        // Fields read before the failure keep their new values.
        if (operation == QLatin1String("load") && content.contains("3#COM2"))
            QCOMPARE(cfg.ComPort, u"COM2"_qs);
    }

    void unreadableStore()
    {
        // A file that does not exist in a folder that does; each operation must throw rather than
        // create it.
        const QString missing = m_data + u"missing.crs"_qs;
        TCfgSerial cfg = marked();
        QStringList names;
        // Creating a default store in a folder that does not exist is the fifth failure, since it
        // writes rather than reads.
        const std::function<void()> operations[] = {
            [&] { cfg.LoadConfig(missing, u"A"_qs); },
            [&] { ReadConfigNames(missing, names); },
            [&] { cfg.SaveConfig(missing, u"A"_qs); },
            [&] { cfg.DeleteConfig(missing, u"A"_qs); },
            [&] { CreateDefaultConfigFile(m_data + u"no such folder/x.crs"_qs); },
        };
        for (const auto &operation : operations) {
            try {
                operation();
                QFAIL("no error raised");
            } catch (const Error &e) {
                // Each message names the data folder, where both the absent file and the absent
                // folder lie.
                QVERIFY2(e.message().contains(m_data), qPrintable(e.message()));
            }
        }
        // No operation changed the record, and none created the absent store.
        QCOMPARE(cfg, marked());
        QVERIFY(!QFileInfo::exists(missing));
    }

    void backupThatCannotBeReplaced()
    {
        CreateDefaultConfigFile(m_store);
        const QByteArray before = readBytes(m_store);
        // A folder in the way of old.crs: the backup fails, so the store is not rewritten.
        QVERIFY(QDir().mkpath(ConfigBackupFile() + u"/inside"_qs));
        try {
            lathe().SaveConfig(m_store, u"Default"_qs);
            QFAIL("no error raised");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(ConfigBackupFile()), qPrintable(e.message()));
        }
        QCOMPARE(readBytes(m_store), before);
        // init removes files only, so the directory standing in place of old.crs is removed here,
        // or later cases would meet it.
        QVERIFY(QDir(ConfigBackupFile()).removeRecursively());
    }

    void storeThatCannotBeWritten()
    {
        CreateDefaultConfigFile(m_store);
        const QByteArray before = readBytes(m_store);
        TCfgSerial cfg = lathe();
        cfg.ComPort = u"Порт"_qs; // no Windows-1252 character
        try {
            cfg.SaveConfig(m_store, u"Default"_qs);
            QFAIL("no error raised");
        } catch (const Error &e) {
            // The message names both files; the store keeps its bytes, yet the backup already
            // holds the previous store, so the copy was made before the failure.
            QVERIFY2(e.message().contains(m_store), qPrintable(e.message()));
            QVERIFY2(e.message().contains(ConfigBackupFile()), qPrintable(e.message()));
        }
        QCOMPARE(readBytes(m_store), before);
        QCOMPARE(readBytes(ConfigBackupFile()), before);
    }

    void fieldsThatCannotBeReadBack_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Each of these fields has another one after it on its line, so a comma inside it would
        // split into two fields on reading, and the save must refuse.
        for (const char *field :
             {"WorkingDir", "StartCode", "EndCode", "ComPort", "Speed", "DataBits", "StopBits",
              "StartNullChar", "EndNullChar", "SendRemoveLines", "ReceiveRemoveLines"})
            QTest::newRow(field) << QString::fromLatin1(field) << u"1,2"_qs;
        // SendCode is the last field of 2#, where a comma is kept (see loadConfig_data); a line
        // break would instead start a line of its own, here a new 1#X block.
        QTest::newRow("line break in the last field") << u"SendCode"_qs << u"1\r\n1#X"_qs;
        // The name fills the whole 1# line, so a line break is what it cannot hold.
        QTest::newRow("line break in the name") << u"Name"_qs << u"A\nB"_qs;
    }
    void fieldsThatCannotBeReadBack()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        CreateDefaultConfigFile(m_store);
        const QByteArray before = readBytes(m_store);
        TCfgSerial cfg = lathe();
        QString name = u"Default"_qs;
        // Pointers to each text field, in the same order as fieldNames, let one row name the field
        // to spoil; the name is a local passed to SaveConfig rather than a field.
        QString *const fields[] = {&cfg.WorkingDir,
                                   &cfg.StartCode,
                                   &cfg.EndCode,
                                   &cfg.ComPort,
                                   &cfg.Speed,
                                   &cfg.DataBits,
                                   &cfg.StopBits,
                                   &cfg.StartNullChar,
                                   &cfg.EndNullChar,
                                   &cfg.SendRemoveLines,
                                   &cfg.ReceiveRemoveLines,
                                   &cfg.SendCode,
                                   &name};
        const QStringList fieldNames{u"WorkingDir"_qs,
                                     u"StartCode"_qs,
                                     u"EndCode"_qs,
                                     u"ComPort"_qs,
                                     u"Speed"_qs,
                                     u"DataBits"_qs,
                                     u"StopBits"_qs,
                                     u"StartNullChar"_qs,
                                     u"EndNullChar"_qs,
                                     u"SendRemoveLines"_qs,
                                     u"ReceiveRemoveLines"_qs,
                                     u"SendCode"_qs,
                                     u"Name"_qs};
        *fields[fieldNames.indexOf(field)] = value;
        // The save must throw without rewriting the store, whose bytes stay as before.
        QVERIFY_THROWS_EXCEPTION(Error, cfg.SaveConfig(m_store, name));
        QCOMPARE(readBytes(m_store), before);
    }

    // One row per case folder of export/: the lathe alone, and with its settings beside the
    // store, which go into a line of their own.
    void exportFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("withExtra");
        QTest::newRow("lathe") << u"lathe"_qs << false;
        QTest::newRow("served") << u"served"_qs << true;
    }
    void exportFile()
    {
        QFETCH(QString, folder);
        QFETCH(bool, withExtra);
        const QString expected =
            QStringLiteral(VESPIRA_TEST_DATA "/export/") + folder + u"/expected.xrs"_qs;
        const QString file = m_data + u"tornio.xrs"_qs;
        // An older file of that name is planted to show that the export replaces it.
        writeBytes(file, "an older export that is replaced");
        TCfgSerial cfg = lathe();
        const TMachineExtra extra = servedLathe();
        // withExtra passes the settings' address, otherwise nullptr, which leaves the settings'
        // line out; the name given replaces the record's own in the file.
        cfg.ExportConfig(file, u"Tornio 2"_qs, withExtra ? &extra : nullptr);
        QCOMPARE(readBytes(file), readBytes(expected));
        // The export never touches the store.
        QVERIFY(!QFileInfo::exists(m_store));
        // A name that the file could not carry on one line is refused before anything is written.
        QVERIFY_THROWS_EXCEPTION(Error, cfg.ExportConfig(file, u"two\nlines"_qs));
        QCOMPARE(readBytes(file), readBytes(expected));
    }

    // Each export file reads back as it was written. A file without the settings' line (an
    // older program's) gives their defaults; a reader that knows only the keys 1 to 5 passes
    // over the line and reads the same record from both.
    void importTheSettingsBesideTheStore_data() { exportFile_data(); }
    void importTheSettingsBesideTheStore()
    {
        QFETCH(QString, folder);
        QFETCH(bool, withExtra);
        const QString file =
            QStringLiteral(VESPIRA_TEST_DATA "/export/") + folder + u"/expected.xrs"_qs;
        TCfgSerial expected = lathe();
        expected.ConfigName = u"Tornio 2"_qs;
        expected.WorkingDir = ProgramFolder(); // the lathe's folder is not on this computer
        TCfgSerial cfg = marked();
        TMachineExtra extra;
        extra.Served = !withExtra; // none of the defaults is kept by chance
        // ImportConfig returns true for a valid file and fills both the record and, through the
        // pointer, the settings; the lathe case's file has no settings' line, so extra returns to
        // the defaults.
        QVERIFY(cfg.ImportConfig(file, &extra));
        QCOMPARE(cfg, expected);
        QCOMPARE(extra, withExtra ? servedLathe() : TMachineExtra());
        TCfgSerial older = marked();
        // The overload without the settings' pointer reads the same record and passes over their
        // line.
        QVERIFY(older.ImportConfig(file));
        QCOMPARE(older, expected);
    }

    // The settings' line as a hand or another program may have left it: each field that is
    // missing or wrong takes its default, the others are read.
    void settingsLineFields_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("read"); // as written back
        // Ten fields in this order: IdleTime, Served, AutoReceive, RemoteRequest, RequestNumber,
        // RequestDelay, MaxProgramSize, MaxListEntries, MaxBackups, Extension; the defaults read
        // 0,0,1,1,9999,3,64,200,10,.NC.
        QTest::newRow("every field")
            << u"4,1,0,1,8000,0,32,50,5,.MPF"_qs << u"4,1,0,1,8000,0,32,50,5,.MPF"_qs;
        QTest::newRow("nothing") << QString() << u"0,0,1,1,9999,3,64,200,10,.NC"_qs;
        QTest::newRow("the first two") << u"7,1"_qs << u"7,1,1,1,9999,3,64,200,10,.NC"_qs;
        // Each field fails on its own: -1, 2, x, 10000, 3601, 0, 10001, 1001 and an extension
        // without a dot all return to their defaults, while RemoteRequest 1 equals its default
        // anyway.
        QTest::newRow("out of range")
            << u"-1,2,x,1,10000,3601,0,10001,1001,NC"_qs << u"0,0,1,1,9999,3,64,200,10,.NC"_qs;
        // Blanks around each field are trimmed, and values within range, such as RequestDelay 9 or
        // MaxProgramSize 8, are kept.
        QTest::newRow("blanks") << u" 5 , 1 ,0,0, 12 ,9, 8 , 3 , 2 , .nc "_qs
                                << u"5,1,0,0,12,9,8,3,2,.nc"_qs;
        // The extension is the last field and keeps its comma, so ".N,C" reads back whole.
        QTest::newRow("the extension takes the rest of the line")
            << u"0,0,1,1,9999,3,64,200,10,.N,C"_qs << u"0,0,1,1,9999,3,64,200,10,.N,C"_qs;
    }
    void settingsLineFields()
    {
        QFETCH(QString, payload);
        QFETCH(QString, read);
        // Parsing the payload and writing it again shows what the reader kept, field by field.
        QCOMPARE(MachineExtraPayload(ParseMachineExtraPayload(payload)), read);
    }

    void exportThenImportUnderAnotherName()
    {
        CreateDefaultConfigFile(m_store);
        TCfgSerial saved = lathe();
        saved.WorkingDir = m_data;
        // Saved first under its own name, so the store holds the block that the imported copy is
        // compared with.
        saved.SaveConfig(m_store, saved.ConfigName);
        const QString file = m_data + u"tornio.xrs"_qs;
        saved.ExportConfig(file, saved.ConfigName);

        TCfgSerial imported = marked();
        QVERIFY(imported.ImportConfig(file));
        // The import equals the saved record including WorkingDir, because m_data exists on this
        // computer.
        QCOMPARE(imported, saved);
        imported.ConfigName = u"Tornio bis"_qs;
        imported.SaveConfig(m_store, imported.ConfigName);

        // The second block's lines 2 to 5 equal the first one's.
        const QStringList lines = TextFile::readLines(m_store);
        const qsizetype first = lines.indexOf(u"1#Tornio"_qs);
        const qsizetype second = lines.indexOf(u"1#Tornio bis"_qs);
        QVERIFY(first > 0 && second > first);
        QCOMPARE(lines.mid(second + 1, 4), lines.mid(first + 1, 4));
    }

    // An import needs "{ Version 1.0 }" as a brace comment with a capital V, with free inner
    // blanks; only blocks after such a line are read and only the first of them is taken, a later
    // 1.0 line counts after a 2.0 one, and with no block the import succeeds without changing the
    // record.
    void importConfig_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name"); // of the record afterwards
        QTest::addColumn<QString>("port");
        const QByteArray box = "{--------------------------------}\r\n"
                               "{ Files exported config. Vespira }\r\n";
        const QByteArray block = "1#Fresa\r\n3#ttyUSB0,19200,0,8,1,2\r\n";
        QTest::newRow("export file") << box + "{ Version 1.0                    }\r\n" + block
                                     << true << u"Fresa"_qs << u"ttyUSB0"_qs;
        QTest::newRow("store file, first block")
            << QByteArray("{ File di configurazione Vespira }\r\n"
                          "{ Version 1.0                    }\r\n"
                          "1#Default\r\n3#ttyS3,9600,0,8,1,0\r\n{---}\r\n1#Other\r\n"
                          "3#ttyS4,9600,0,8,1,0\r\n")
            << true << u"Default"_qs << u"ttyS3"_qs;
        QTest::newRow("blanks, empty lines and comments")
            << QByteArray("\r\n   {Version  1.0 }  \r\n\r\n{ note }\r\n  1#Fresa\r\n\r\n{ x }\r\n"
                          " 3#ttyUSB0,1200\r\n")
            << true << u"Fresa"_qs << u"ttyUSB0"_qs;
        QTest::newRow("a block before the version line is not read")
            << QByteArray("1#Early\r\n3#ttyS9\r\n{ Version 1.0 }\r\n") + block << true
            << u"Fresa"_qs << u"ttyUSB0"_qs;
        QTest::newRow("no block") << box + "{ Version 1.0                    }\r\n"
                                  << true << u"Marked"_qs << u"COM9"_qs;
        // Any version other than 1.0 makes the file invalid.
        QTest::newRow("version 1.1") << box + "{ Version 1.1                    }\r\n" + block
                                     << false << u"Marked"_qs << u"COM9"_qs;
        QTest::newRow("a later line of version 1.0 counts")
            << box + "{ Version 2.0 }\r\n{ Version 1.0 }\r\n" + block << true << u"Fresa"_qs
            << u"ttyUSB0"_qs;
        QTest::newRow("no version line") << block << false << u"Marked"_qs << u"COM9"_qs;
        QTest::newRow("version outside a comment")
            << QByteArray("Version 1.0}\r\n") + block << false << u"Marked"_qs << u"COM9"_qs;
        QTest::newRow("version in lower case")
            << QByteArray("{ version 1.0 }\r\n") + block << false << u"Marked"_qs << u"COM9"_qs;
        QTest::newRow("no closing brace")
            << QByteArray("{ Version 1.0\r\n") + block << false << u"Marked"_qs << u"COM9"_qs;
        QTest::newRow("empty file") << QByteArray() << false << u"Marked"_qs << u"COM9"_qs;
    }
    void importConfig()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QString, port);
        const QString file = m_data + u"in.xrs"_qs;
        writeBytes(file, content);
        TCfgSerial cfg = marked();
        // A refused file returns false and leaves the name and port as marked() had them.
        QCOMPARE(cfg.ImportConfig(file), valid);
        QCOMPARE(cfg.ConfigName, name);
        QCOMPARE(cfg.ComPort, port);
        if (valid && name != u"Marked"_qs) {
            // Lines absent from the block keep the record's values.
            QCOMPARE(cfg.StartNullChar, u"9"_qs);
        }
    }

    void importFailures()
    {
        TCfgSerial cfg = marked();
        // An empty name gives false without an exception, while a file that does not exist throws;
        // neither one touches the record.
        QVERIFY(!cfg.ImportConfig(QString()));
        QVERIFY_THROWS_EXCEPTION(Error, cfg.ImportConfig(m_data + u"missing.xrs"_qs));
        QCOMPARE(cfg, marked());

        // A coding that is no number fails; the fields read before it keep their new values.
        const QString file = m_data + u"bad.xrs"_qs;
        // Name and port are read before the coding fails, so they stay in the record after the
        // throw.
        writeBytes(file, "{ Version 1.0 }\r\n1#Bad\r\n3#ttyS2\r\n2#/,x\r\n");
        QVERIFY_THROWS_EXCEPTION(Error, cfg.ImportConfig(file));
        QCOMPARE(cfg.ConfigName, u"Bad"_qs);
        QCOMPARE(cfg.ComPort, u"ttyS2"_qs);
        // A key that is no number throws here as it does in the store.
        writeBytes(file, "{ Version 1.0 }\r\nx#Bad\r\n");
        QVERIFY_THROWS_EXCEPTION(Error, cfg.ImportConfig(file));
    }

    // Stores that are damaged or no files at all: each operation fails with a short message
    // that names the file, and no store or backup changes.
    void badStores_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // A two-million-byte key is quoted only in part, as 77 characters and "...", which keeps
        // the message under 400 characters.
        QTest::newRow("huge line with a key that is no number")
            << u"huge"_qs << QString(77, u'x') + u"...\" is not a valid integer"_qs;
        QTest::newRow("FIFO") << u"fifo"_qs << u"a FIFO, not a regular file"_qs;
        // A symbolic link to /dev/zero makes the store a character device.
        QTest::newRow("device") << u"device"_qs << u"a character device, not a regular file"_qs;
    }
    void badStores()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        writeBytes(ConfigBackupFile(), "previous backup\r\n");
        if (kind == u"huge"_qs)
            writeBytes(m_store, "1#A\r\n" + QByteArray(2'000'000, 'x') + "#1\r\n");
        else if (kind == u"fifo"_qs)
            QVERIFY(makeFifo(m_store));
        else
            QVERIFY(QFile::link(u"/dev/zero"_qs, m_store));
        TCfgSerial cfg = marked();
        QStringList names;
        const std::function<void()> operations[] = {
            [&] { cfg.LoadConfig(m_store, u"A"_qs); },
            [&] { ReadConfigNames(m_store, names); },
            [&] { cfg.SaveConfig(m_store, u"A"_qs); },
            [&] { cfg.DeleteConfig(m_store, u"A"_qs); },
        };
        for (const auto &operation : operations) {
            try {
                operation();
                QFAIL("no error raised");
            } catch (const Error &e) {
                QVERIFY2(e.message().contains(m_store), qPrintable(e.message()));
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
                // The length bound keeps a damaged file from producing a huge message.
                QVERIFY2(e.message().size() < 400, qPrintable(e.message().left(400)));
            }
        }
        // A store that could not be read is not backed up.
        if (kind != u"huge"_qs)
            QCOMPARE(readBytes(ConfigBackupFile()), QByteArray("previous backup\r\n"));
        QFile::remove(m_store);
    }

    // The issue of a block without its 4# and 5# lines, loaded into a fresh record: the
    // counts must be numbers that a transfer can use.
    void blockWithoutSendAndReceiveLines()
    {
        // Block A has no 4# or 5# line; B's 4# follows it and must not be taken for A.
        writeBytes(m_store, "1#A\r\n2#/,0,,,\r\n3#COM2,9600,0,8,1,0\r\n1#B\r\n4#1,5,5,5,1,1,1\r\n");
        // A fresh record, not marked(), so the counts and flags come only from the loader's
        // defaults.
        TCfgSerial cfg;
        cfg.LoadConfig(m_store, u"A"_qs);
        QCOMPARE(cfg.StartNullChar, u"0"_qs);
        QCOMPARE(cfg.EndNullChar, u"0"_qs);
        QCOMPARE(cfg.SendRemoveLines, u"0"_qs);
        QCOMPARE(cfg.ReceiveRemoveLines, u"0"_qs);
        QVERIFY(!cfg.MessageBefore && !cfg.StayOpen && !cfg.ReceiveWaitSignal);
        QCOMPARE(cfg.ComPort, u"COM2"_qs);
    }

    // A name with a bare CR inside its line cannot be chosen, loaded or saved in the settings.
    void namesWithLineBreaksAreNotOffered()
    {
        // A bare CR inside the name line does not end it, so the name is "Mill\r1", which
        // ReadConfigNames leaves out and LoadConfig does not find.
        writeBytes(m_store, "1#Mill\r1\r\n3#COM2\r\n1#Lathe\r\n");
        QStringList names;
        ReadConfigNames(m_store, names);
        QCOMPARE(names, QStringList{u"Lathe"_qs});
        TCfgSerial cfg = marked();
        cfg.LoadConfig(m_store, u"Mill\r1"_qs);
        QCOMPARE(cfg, marked());
    }

    // A disk that fills up while the backup is written keeps the previous backup and the
    // store, and the message names the cause.
    void fullDiskKeepsTheBackup()
    {
        // The store grows past 20000 bytes, beyond the 8192 that the limit below allows, so
        // copying it into the backup must fail.
        QByteArray store = "1#A\r\n3#COM2\r\n";
        while (store.size() < 20000)
            store += "{ a comment line that makes the store larger than the disk }\r\n";
        writeBytes(m_store, store);
        writeBytes(ConfigBackupFile(), "previous backup\r\n");
        try {
            // The limit holds only while full lives, that is within this try block, so later
            // writes are free of it.
            const TFileSizeLimit full(8192);
            lathe().SaveConfig(m_store, u"A"_qs);
            QFAIL("no error raised");
        } catch (const Error &e) {
            // EFBIG is the error of a write beyond the file size limit; the message must carry its
            // system text and the backup's path.
            QVERIFY2(e.message().contains(SystemErrorText(EFBIG)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(ConfigBackupFile()), qPrintable(e.message()));
        }
        // The backup keeps its old content, and the store was never rewritten.
        QCOMPARE(readBytes(ConfigBackupFile()), QByteArray("previous backup\r\n"));
        QCOMPARE(readBytes(m_store), store);
    }

    // On a full disk the store, its backup and an export keep what they held, and the message
    // names the cause.
    void fullDiskKeepsEveryFile_data()
    {
        QTest::addColumn<QString>("full"); // the folder on the full disk
        QTest::addColumn<bool>("exporting");
        QTest::newRow("store") << u"data"_qs << false;
        QTest::newRow("backup") << u"program"_qs << false;
        QTest::newRow("export") << u"data"_qs << true;
    }
    void fullDiskKeepsEveryFile()
    {
        QFETCH(QString, full);
        QFETCH(bool, exporting);
        const TFullDisk disk;
        REQUIRE_FULL_DISK(disk);
        // Depending on the row, the full disk holds the program folder, and with it the backup, or
        // the data folder with the store and the export.
        if (full == u"program"_qs)
            SetFolders(disk.Folder(), u"vespira"_qs, m_data);
        else
            SetFolders(m_program, u"vespira"_qs, disk.Folder());
        // Store and export follow DataFolder(), which the row may have moved onto the full disk.
        const QString store = DataFolder() + u"vespira.crs"_qs;
        const QString exported = DataFolder() + u"tornio.xrs"_qs;
        CreateDefaultConfigFile(store);
        const QByteArray storeBefore = readBytes(store);
        writeBytes(ConfigBackupFile(), "previous backup\r\n");
        writeBytes(exported, "an older export\r\n");
        // The files are set up first and then the disk is filled, so the operation's own writes
        // find no space.
        disk.Fill();
        try {
            if (exporting)
                lathe().ExportConfig(exported, u"Tornio"_qs);
            else
                lathe().SaveConfig(store, u"Tornio"_qs);
            QFAIL("no error raised");
        } catch (const Error &e) {
            // ENOSPC is the error for no space left on the device; its system text must appear in
            // the message.
            QVERIFY2(e.message().contains(SystemErrorText(ENOSPC)), qPrintable(e.message()));
        }
        QCOMPARE(readBytes(store), storeBefore);
        QCOMPARE(readBytes(exported), QByteArray("an older export\r\n"));
        // A full program folder keeps the earlier backup; with room for it, the backup is the
        // store as it was.
        QCOMPARE(readBytes(ConfigBackupFile()), full == u"program"_qs || exporting
                                                    ? QByteArray("previous backup\r\n")
                                                    : storeBefore);
        // Removed while the folders still point at this case's backup; the next init resets them
        // and would remove a different path.
        QFile::remove(ConfigBackupFile());
    }

    // One cleaning for every name given to a new configuration.
    void cleanConfigName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("problem");
        QTest::newRow("plain") << u"Fresa 2"_qs << u"Fresa 2"_qs << int(TConfigName::None);
        QTest::newRow("blanks at the ends")
            << u"  Default "_qs << u"Default"_qs << int(TConfigName::None);
        QTest::newRow("comma and hash") << u"A,#1"_qs << u"A,#1"_qs << int(TConfigName::None);
        QTest::newRow("empty") << QString() << QString() << int(TConfigName::Blank);
        QTest::newRow("blanks only") << u"   "_qs << QString() << int(TConfigName::Blank);
        // Control characters are reported, not removed: the name comes back as given, as do the
        // tab, a trailing line break that trimming leaves in place, and the C1 character U+009B.
        QTest::newRow("escape sequence")
            << u"\x1b[31mRed"_qs << u"\x1b[31mRed"_qs << int(TConfigName::ControlCharacter);
        QTest::newRow("tab") << u"A\tB"_qs << u"A\tB"_qs << int(TConfigName::ControlCharacter);
        QTest::newRow("line break at the end")
            << u"A\n"_qs << u"A\n"_qs << int(TConfigName::ControlCharacter);
        QTest::newRow("C1 control")
            << u"A\u009b"_qs << u"A\u009b"_qs << int(TConfigName::ControlCharacter);
    }
    void cleanConfigName()
    {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QFETCH(int, problem);
        const TConfigName cleaned = CleanConfigName(given);
        QCOMPARE(int(cleaned.Problem), problem);
        // For a blank name only the problem is checked, not the text.
        if (problem != TConfigName::Blank)
            QCOMPARE(cleaned.Name, name);
    }

    // The lookup ignores letter case and returns the spelling already in the list; no match gives
    // a null string.
    void configNameInUse()
    {
        const QStringList names{u"Default"_qs, u"Tornio"_qs};
        QCOMPARE(ConfigNameInUse(names, u"TORNIO"_qs), u"Tornio"_qs);
        QVERIFY(ConfigNameInUse(names, u"Tornio 2"_qs).isNull());
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication; the moc include follows because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRSCfgmng)
#include "tst_rscfgmng.moc"
