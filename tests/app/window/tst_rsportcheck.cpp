// The line of a machine before a transfer by hand: one that the server holds for another
// machine is named with it, the system's console is used only when the user says so.
#include "app/window/RSPortCheck.h"
#include "config/RSCfgmng.h"
#include "platform/Folders.h"
#include "tests/WidgetTest.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs TPortCheck::MayUse over a table of cases; all rows share one temporary folder, and each row
// writes its device, link, store and console list into it again.
class TestRSPortCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Test mode points Qt's standard locations at test folders, so the user's own settings are
        // neither read nor written.
        QStandardPaths::setTestModeEnabled(true);
        LoadItalianTexts();
        SetFolders(m_dir.path() + u'/', u"vespira"_s, m_dir.path() + u'/');
    }

    void mayUse_data()
    {
        QTest::addColumn<QString>("port"); // "<dev>" a device, "<link>" its stable name
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<bool>("console");    // the device is the console's
        QTest::addColumn<QString>("answer");  // the button pressed in the box that shows
        QTest::addColumn<QString>("message"); // a part of it; empty: no box
        QTest::addColumn<bool>("mayUse");
        // Fresa is the only stored machine whose port is the device itself, so it is the only one
        // that can be named as holding the line.
        const QString held = u"it serves the machine \"Fresa\" on it"_s;
        const QString console = u"is the console of this computer"_s;
        QTest::newRow("a free line")
            << u"<dev>"_s << QStringList{} << false << QString() << QString() << true;
        QTest::newRow("another machine on it, not served")
            << u"<dev>"_s << QStringList{u"Centro"_s} << false << QString() << QString() << true;
        // The link resolves to the device, so Fresa counts as holding the line even though the two
        // paths differ as text.
        QTest::newRow("served by its device's name")
            << u"<link>"_s << QStringList{u"Fresa"_s, u"Centro"_s} << false << u"BtnOk"_s << held
            << false;
        // The held check comes first: with the console flag also set, only the held message shows.
        QTest::newRow("served before the console is asked")
            << u"<dev>"_s << QStringList{u"Fresa"_s} << true << u"BtnOk"_s << held << false;
        QTest::newRow("the console, no")
            << u"<dev>"_s << QStringList{} << true << u"BtnCancel"_s << console << false;
        QTest::newRow("the console, yes")
            << u"<link>"_s << QStringList{} << true << u"BtnOk"_s << console << true;
    }
    void mayUse()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, served);
        QFETCH(bool, console);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, mayUse);
        // The device is an empty ordinary file, and the link points to it, so the two paths name
        // one line.
        const QString device = m_dir.filePath(u"ttyX"_s);
        const QString link = m_dir.filePath(u"by-id"_s);
        QFile(device).open(QIODevice::WriteOnly);
        QFile::link(device, link);
        port.replace(u"<dev>"_s, device).replace(u"<link>"_s, link);

        const QString store = m_dir.filePath(u"vespira.crs"_s);
        CreateDefaultConfigFile(store, u"/dev/vespira-other-port"_s);
        TCfgSerial machine;
        machine.SetDefaults();
        // One record is reused for all three saves, so only its port changes between them; Tornio,
        // saved last with the row's port, is the machine that is checked.
        for (const auto &[name, onPort] :
             {std::pair{u"Fresa"_s, device}, std::pair{u"Centro"_s, u"/dev/vespira-other-port"_s},
              std::pair{u"Tornio"_s, port}}) {
            machine.ComPort = onPort;
            machine.SaveConfig(store, name);
        }
        machine.ConfigName = u"Tornio"_s;

        TPortCheck check;
        check.ConsoleList = m_dir.filePath(u"active"_s);
        QFile list(check.ConsoleList);
        QVERIFY(list.open(QIODevice::WriteOnly));
        // With the console flag set, the list's entry ends with the device's absolute path;
        // otherwise it names only tty0.
        list.write(console ? QByteArray("tty0 ../.." + QFile::encodeName(device) + "\n")
                           : QByteArray("tty0\n"));
        list.close();

        QWidget owner;
        // The result starts opposite to the expected one, so a MayUse that never ran fails the
        // comparison.
        bool result = !mayUse;
        // With no box expected, BtnOk is the answer given, and the text that is returned must then
        // be empty.
        const QString shown =
            MessageDuring(answer.isEmpty() ? "BtnOk" : answer.toLatin1().data(),
                          [&] { result = check.MayUse(&owner, machine, store, served); });
        QCOMPARE(result, mayUse);
        if (message.isEmpty())
            QCOMPARE(shown, QString());
        else
            QVERIFY2(shown.contains(message), qPrintable(shown));
    }
};

QTEST_MAIN(TestRSPortCheck)
#include "tst_rsportcheck.moc"
