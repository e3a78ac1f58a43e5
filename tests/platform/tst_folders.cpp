#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("WithBackslash empty") << u"WithBackslash"_qs << QString() << u"/"_qs;
        QTest::newRow("WithBackslash adds") << u"WithBackslash"_qs << u"/a/b"_qs << u"/a/b/"_qs;
        QTest::newRow("WithBackslash keeps") << u"WithBackslash"_qs << u"/a/"_qs << u"/a/"_qs;
        QTest::newRow("ParentFolder two deep") << u"ParentFolder"_qs << u"/a/b/"_qs << u"/a/"_qs;
        QTest::newRow("ParentFolder to root") << u"ParentFolder"_qs << u"/a/"_qs << u"/"_qs;
        QTest::newRow("ParentFolder of root") << u"ParentFolder"_qs << u"/"_qs << u"/"_qs;
        QTest::newRow("ParentFolder long names")
            << u"ParentFolder"_qs << u"/home/cnc/Part programs/"_qs << u"/home/cnc/"_qs;
    }
    void paths()
    {
        QFETCH(QString, helper);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString result =
            helper == QLatin1String("WithBackslash") ? WithBackslash(input) : ParentFolder(input);
        QCOMPARE(result, expected);
    }

    void hasLocalSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expected");
        for (const char *arg : {"-L", "/L", "-l", "/l"})
            QTest::newRow(arg) << QStringList{QString::fromLatin1(arg)} << true;
        for (const char *arg : {"L", "-Lx", "--L", "-", "/", "-K", ""})
            QTest::newRow(arg) << QStringList{QString::fromLatin1(arg)} << false;
        QTest::newRow("second of two") << QStringList{u"part.iso"_qs, u"/L"_qs} << true;
        QTest::newRow("none") << QStringList{} << false;
    }
    void hasLocalSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, expected);
        QCOMPARE(HasLocalSwitch(arguments), expected);
    }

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
        const QString appData = AppDataFolder();
        QVERIFY(!appData.isEmpty());
        QVERIFY(appData.endsWith(QLatin1Char('/')));
        const QString kelmar = appData + QStringLiteral("Kelmar/");
        const QString perUser = kelmar + QStringLiteral("vespira-test/");
        QDir(kelmar).removeRecursively();
        if (perUserFolder)
            QVERIFY(QDir().mkpath(perUser));

        const QString program = m_dir.path() + QStringLiteral("/prog/");
        SettleFolders(program + QStringLiteral("vespira-test"), arguments);
        QCOMPARE(ProgramFolder(), program);
        QCOMPARE(BaseName(), u"vespira-test"_qs);
        QCOMPARE(DataFolder(), inPerUserFolder ? perUser : program);
        // The per-user folder is used only when it exists; nothing creates it.
        QCOMPARE(QFileInfo::exists(perUser), perUserFolder);
        QDir(kelmar).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
