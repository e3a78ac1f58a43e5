// The per-machine settings beside the store: the file's name, its bytes, machine names that an
// INI section cannot hold as they stand, and a machine that leaves.
#include "config/RSCfgext.h"

#include "tests/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstRsCfgext : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void init()
    {
        m_file = m_dir.filePath(u"vespira.ers"_s);
        QFile::remove(m_file);
    }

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
        WriteMachineExtra(m_file, other, TMachineExtra{7});
        WriteMachineExtra(m_file, machine, TMachineExtra{5});
        QVERIFY(readBytes(m_file).endsWith(QByteArray("\r\n" + header + "\r\nIdleTime=5\r\n")));
        QCOMPARE(ReadMachineExtra(m_file, machine), TMachineExtra{5});
        QCOMPARE(ReadMachineExtra(m_file, other), TMachineExtra{7});

        // Written again: the value changes in place, no second section.
        WriteMachineExtra(m_file, machine, TMachineExtra{0});
        QCOMPARE(readBytes(m_file).count(header), 1);
        QCOMPARE(ReadMachineExtra(m_file, machine), TMachineExtra{0});
    }

    void defaultsAddNothing()
    {
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), TMachineExtra{});
        WriteMachineExtra(m_file, u"Mill"_s, TMachineExtra{});
        DeleteMachineExtra(m_file, u"Mill"_s);
        QVERIFY(!QFileInfo::exists(m_file));
    }

    void valuesThatAreNoSetting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("idle");
        QTest::newRow("seconds") << QByteArray("IdleTime=12") << 12;
        QTest::newRow("key in another case") << QByteArray("idletime = 3") << 3;
        QTest::newRow("no number") << QByteArray("IdleTime=soon") << 0;
        QTest::newRow("negative") << QByteArray("IdleTime=-4") << 0;
        QTest::newRow("empty") << QByteArray("IdleTime=") << 0;
    }
    void valuesThatAreNoSetting()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, idle);
        writeBytes(m_file, "[Mill]\r\n" + line + "\r\n");
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s).IdleTime, idle);
    }

    void deleteKeepsTheOthers()
    {
        // Keys of another version stay with their machine, and go with it.
        writeBytes(m_file, "{ settings beside the store }\r\n[Mill]\r\nIdleTime=5\r\nServed=1\r\n"
                           "[Lathe]\r\nIdleTime=9\r\nServed=0\r\n");
        DeleteMachineExtra(m_file, u"Mill"_s);
        QCOMPARE(
            readBytes(m_file),
            QByteArray("{ settings beside the store }\r\n[Lathe]\r\nIdleTime=9\r\nServed=0\r\n"));
        DeleteMachineExtra(m_file, u"Drill"_s);
        QCOMPARE(ReadMachineExtra(m_file, u"Lathe"_s), TMachineExtra{9});
        QCOMPARE(ReadMachineExtra(m_file, u"Mill"_s), TMachineExtra{});
    }
};

QTEST_GUILESS_MAIN(TstRsCfgext)
#include "tst_rscfgext.moc"
