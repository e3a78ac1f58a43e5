/*
 * Tests the serial port name helpers: mapping a stored name to a device path and a shown label,
 * building the choices of a port list from detected ports and the stored name, checking that a
 * port is present, describing a port, picking a port for a new machine, and telling whether two
 * names reach the same device and whether a name is a console's port. Port lists are made by hand
 * as TSerialPortEntry values; the file system cases use a temporary folder with plain files and a
 * symlink standing for devices.
 */
#include "platform/PortName.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace QTest
{
// Lets QCOMPARE print a differing TPortChoice as its text, name and listed flag; QTest frees the
// returned copy, hence qstrdup.
template <> char *toString(const TPortChoice &c)
{
    return qstrdup(
        qPrintable(c.Text + u" | "_s + c.Name + (c.Listed ? u""_s : u" (not listed)"_s)));
}
} // namespace QTest

class TestPortName : public QObject
{
    Q_OBJECT

private slots:
    // The device a name stands for, and the name a list shows for it.
    void deviceLocation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        // An empty shown value means the list shows the name itself, as compared below.
        const QString same;
        QTest::newRow("short name") << u"ttyUSB0"_s << u"/dev/ttyUSB0"_s << same;
        QTest::newRow("absolute path") << u"/tmp/cnc"_s << u"/tmp/cnc"_s << same;
        QTest::newRow("by-id") << u"/dev/serial/by-id/usb-FTDI_A1-if00-port0"_s
                               << u"/dev/serial/by-id/usb-FTDI_A1-if00-port0"_s << same;
        // COMn stands for ttyS(n-1), so COM12 is ttyS11; the label puts the tty name first and
        // keeps the name as given, letter case included, in parentheses.
        QTest::newRow("COM1") << u"COM1"_s << u"/dev/ttyS0"_s << u"ttyS0 (COM1)"_s;
        QTest::newRow("COM12") << u"COM12"_s << u"/dev/ttyS11"_s << u"ttyS11 (COM12)"_s;
        QTest::newRow("com2, any case") << u"com2"_s << u"/dev/ttyS1"_s << u"ttyS1 (com2)"_s;
        // Only COM followed by digits from 1 up is taken as a Windows port; COM0, COM alone, a
        // sign, trailing letters or a longer word fall back to a name under /dev.
        QTest::newRow("COM0 is no Windows port") << u"COM0"_s << u"/dev/COM0"_s << same;
        QTest::newRow("COM alone") << u"COM"_s << u"/dev/COM"_s << same;
        QTest::newRow("COM with a sign") << u"COM+1"_s << u"/dev/COM+1"_s << same;
        QTest::newRow("COM with letters") << u"COM1a"_s << u"/dev/COM1a"_s << same;
        QTest::newRow("COMPORT") << u"COMPORT"_s << u"/dev/COMPORT"_s << same;
    }
    void deviceLocation()
    {
        QFETCH(QString, name);
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(PortDeviceLocation(name), location);
        QCOMPARE(PortShownName(name), shown.isEmpty() ? name : shown);
    }

    // One entry per device: the record's name takes the place of the listed entry of the same
    // device, and is what the record gets back.
    void choices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<TPortChoice>>("expected");
        QTest::addColumn<int>("index");
        // A listed port with a description shows it after a dash; a port with a by-id path is also
        // listed under that path, its name in parentheses.
        const TPortChoice s0{u"ttyS0 — 16550A"_s, u"ttyS0"_s};
        const TPortChoice usb{u"ttyUSB0"_s, u"ttyUSB0"_s};
        const TPortChoice byId{u"/dev/serial/by-id/usb-X (ttyUSB0)"_s,
                               u"/dev/serial/by-id/usb-X"_s};
        // COM1 is the device ttyS0, so it takes that entry's place: the text gains "(COM1)", the
        // name becomes COM1 and the index is 0.
        QTest::newRow("COM1 is ttyS0")
            << u"COM1"_s << QList<TPortChoice>{{u"ttyS0 (COM1) — 16550A"_s, u"COM1"_s}, usb, byId}
            << 0;
        QTest::newRow("its device path")
            << u"/dev/ttyS0"_s
            << QList<TPortChoice>{{u"ttyS0 (/dev/ttyS0) — 16550A"_s, u"/dev/ttyS0"_s}, usb, byId}
            << 0;
        // A stored name already in the list changes nothing; the index points at its entry.
        QTest::newRow("a listed name") << u"ttyUSB0"_s << QList<TPortChoice>{s0, usb, byId} << 1;
        QTest::newRow("a stable name")
            << u"/dev/serial/by-id/usb-X"_s << QList<TPortChoice>{s0, usb, byId} << 2;
        // A stored name whose device is not detected is appended, marked as not listed, with its
        // shown name and no description.
        QTest::newRow("COM2, not listed")
            << u"COM2"_s << QList<TPortChoice>{s0, usb, byId, {u"ttyS1 (COM2)"_s, u"COM2"_s, false}}
            << 3;
        // An empty stored name selects no entry, so the index is -1.
        QTest::newRow("no port") << QString() << QList<TPortChoice>{s0, usb, byId} << -1;
    }
    void choices()
    {
        QFETCH(QString, stored);
        QFETCH(QList<TPortChoice>, expected);
        QFETCH(int, index);
        QList<TSerialPortEntry> ports(2);
        ports[0].Name = u"ttyS0"_s;
        ports[0].Description = u"16550A"_s;
        ports[1].Name = u"ttyUSB0"_s;
        ports[1].ById = u"/dev/serial/by-id/usb-X"_s;
        // Starting at -2, a value no row expects, proves PortChoices always sets the index.
        int storedIndex = -2;
        QCOMPARE(PortChoices(ports, stored, storedIndex), expected);
        QCOMPARE(storedIndex, index);
    }

    void present()
    {
        QTemporaryDir dir;
        QVERIFY(!PortPresent(QString()));
        QVERIFY(!PortPresent(dir.path() + u"/none"_s));
        // Any existing path counts as present, even a folder; an empty name or a missing path does
        // not.
        QVERIFY(PortPresent(dir.path()));
        QVERIFY(PortPresent(u"tcp://192.0.2.1:4001"_s));
    }

    void description_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << u"FT232R USB UART"_s << u"FTDI"_s << u"FT232R USB UART (FTDI)"_s;
        // The manufacturer is left out when the description already contains it.
        QTest::newRow("maker in the description")
            << u"FTDI FT232R"_s << u"FTDI"_s << u"FTDI FT232R"_s;
        QTest::newRow("maker only") << QString() << u"FTDI"_s << u"FTDI"_s;
        QTest::newRow("nothing") << QString() << QString() << QString();
    }
    void description()
    {
        QFETCH(QString, description);
        QFETCH(QString, manufacturer);
        QFETCH(QString, text);
        TSerialPortEntry port;
        port.Description = description;
        port.Manufacturer = manufacturer;
        QCOMPARE(PortDescription(port), text);
    }

    // A new machine's port: a USB adapter by its stable name, by its name when it has none,
    // and the computer's own port only when there is no adapter.
    void preferredPort_data()
    {
        QTest::addColumn<QStringList>("names"); // "name|by-id"
        QTest::addColumn<QString>("port");
        // With no ports, or only ttyS0, the default is COM1.
        QTest::newRow("no port") << QStringList{} << u"COM1"_s;
        QTest::newRow("only the console's port") << QStringList{u"ttyS0|"_s} << u"COM1"_s;
        QTest::newRow("an adapter with a stable name")
            << QStringList{u"ttyS0|"_s, u"ttyUSB0|/dev/serial/by-id/usb-FTDI_A1-if00"_s}
            << u"/dev/serial/by-id/usb-FTDI_A1-if00"_s;
        QTest::newRow("an adapter without one")
            << QStringList{u"ttyS0|"_s, u"ttyACM0|"_s} << u"ttyACM0"_s;
        // A stable name wins even when an adapter without one is listed first.
        QTest::newRow("the stable name first")
            << QStringList{u"ttyACM0|"_s, u"ttyUSB3|/dev/serial/by-id/usb-Prolific-if00"_s}
            << u"/dev/serial/by-id/usb-Prolific-if00"_s;
    }
    void preferredPort()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, port);
        QList<TSerialPortEntry> ports;
        for (const QString &entry : std::as_const(names)) {
            TSerialPortEntry p;
            p.Name = entry.section(u'|', 0, 0);
            // Each made-up port is placed under /dev by its name.
            p.Location = u"/dev/"_s + p.Name;
            // Everything after the '|' is the by-id path, empty when nothing follows it.
            p.ById = entry.section(u'|', 1);
            ports << p;
        }
        QCOMPARE(PreferredPort(ports), port);
    }

    // The same line, whatever links lead to it; the console's devices as the system lists them.
    void sameDeviceAndConsole_data()
    {
        QTest::addColumn<QString>("a"); // "<dir>" stands for a temporary folder
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("aIsConsole"); // with the console "tty0 <dir>/dev"
        // by-id is a symlink to dev, so both names lead to one file.
        QTest::newRow("a link and its device")
            << u"<dir>/by-id"_s << u"<dir>/dev"_s << true << true;
        QTest::newRow("the device twice") << u"<dir>/dev"_s << u"<dir>/dev"_s << true << true;
        QTest::newRow("another device") << u"<dir>/other"_s << u"<dir>/dev"_s << false << false;
        // Network names are compared in any letter case and are never a console's port.
        QTest::newRow("one server in two cases")
            << u"tcp://moxa:4001"_s << u"TCP://moxa:4001"_s << true << false;
        QTest::newRow("two servers")
            << u"tcp://moxa:4001"_s << u"tcp://moxa:4002"_s << false << false;
        // Two empty names do not count as the same device.
        QTest::newRow("no port") << QString() << QString() << false << false;
    }
    void sameDeviceAndConsole()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QFETCH(bool, aIsConsole);
        QTemporaryDir dir;
        a.replace(u"<dir>"_s, dir.path());
        b.replace(u"<dir>"_s, dir.path());
        // Opening for writing creates the empty files dev and other that stand for devices.
        for (const char *name : {"dev", "other"}) {
            QFile device(dir.filePath(QLatin1String(name)));
            QVERIFY(device.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(dir.filePath(u"dev"_s), dir.filePath(u"by-id"_s)));
        // The file "active" plays the system's list of console devices that IsConsolePort reads.
        QFile console(dir.filePath(u"active"_s));
        QVERIFY(console.open(QIODevice::WriteOnly));
        // The system names its devices under /dev: the list names the test's device the same way.
        console.write("tty0 ../.." + QFile::encodeName(dir.filePath(u"dev"_s)) + "\n");
        console.close();
        QCOMPARE(SameDevice(a, b), same);
        // SameDevice must give the same answer with its arguments swapped.
        QCOMPARE(SameDevice(b, a), same);
        QCOMPARE(IsConsolePort(a, console.fileName()), aIsConsole);
        // A console list that does not exist makes no name a console's port.
        QVERIFY(!IsConsolePort(a, dir.filePath(u"none"_s)));
    }
};

QTEST_GUILESS_MAIN(TestPortName)
#include "tst_portname.moc"
