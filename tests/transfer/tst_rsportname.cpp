/*
 * Checks the port-name helpers with Qt data-driven tests: how a name maps to a device path, which
 * names count as present ports, and how a port entry's description and maker combine into one
 * text. Each _data slot adds rows that its paired slot fetches by column name.
 */
#include "transfer/RSPortName.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRSPortName : public QObject
{
    Q_OBJECT

private slots:
    void deviceLocation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::newRow("short name") << u"ttyUSB0"_s << u"/dev/ttyUSB0"_s;
        QTest::newRow("absolute path") << u"/tmp/cnc"_s << u"/tmp/cnc"_s;
        QTest::newRow("by-id") << u"/dev/serial/by-id/usb-FTDI_A1-if00-port0"_s
                               << u"/dev/serial/by-id/usb-FTDI_A1-if00-port0"_s;
        // COM names map to /dev/ttyS with the number less one, so COM1 gives ttyS0 and COM12 gives
        // ttyS11, in any letter case.
        QTest::newRow("COM1") << u"COM1"_s << u"/dev/ttyS0"_s;
        QTest::newRow("COM12") << u"COM12"_s << u"/dev/ttyS11"_s;
        QTest::newRow("com2, any case") << u"com2"_s << u"/dev/ttyS1"_s;
        // When the suffix is not a positive number made of digits only, the name is simply placed
        // under /dev.
        QTest::newRow("COM0 is no Windows port") << u"COM0"_s << u"/dev/COM0"_s;
        QTest::newRow("COM alone") << u"COM"_s << u"/dev/COM"_s;
        QTest::newRow("COM with a sign") << u"COM+1"_s << u"/dev/COM+1"_s;
        QTest::newRow("COM with letters") << u"COM1a"_s << u"/dev/COM1a"_s;
        QTest::newRow("COMPORT") << u"COMPORT"_s << u"/dev/COMPORT"_s;
    }
    void deviceLocation()
    {
        QFETCH(QString, name);
        QFETCH(QString, location);
        QCOMPARE(PortDeviceLocation(name), location);
    }

    void present()
    {
        QTemporaryDir dir;
        // An empty name and a missing path are absent, an existing directory is present, and so is
        // a tcp URL.
        QVERIFY(!PortPresent(QString()));
        QVERIFY(!PortPresent(dir.path() + u"/none"_s));
        QVERIFY(PortPresent(dir.path()));
        QVERIFY(PortPresent(u"tcp://192.0.2.1:4001"_s));
    }

    void description_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("text");
        // The maker follows in parentheses unless the description already holds it; with no
        // description the maker alone is the text.
        QTest::newRow("both") << u"FT232R USB UART"_s << u"FTDI"_s << u"FT232R USB UART (FTDI)"_s;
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
};

QTEST_GUILESS_MAIN(TestRSPortName)
#include "tst_rsportname.moc"
