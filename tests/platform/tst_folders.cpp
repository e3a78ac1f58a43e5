/*
 * Tests the folder helpers: the path helpers WithBackslash and ParentFolder, detection of the
 * local switch among arguments, and SettleFolders, which from an executable path and the arguments
 * fixes BaseName, DataFolder, ProgramFolder and SharedFolder. QStandardPaths test mode is switched
 * on once before any test. The settling tests clear the Kelmar folder under AppDataFolder before
 * and after each run, so no row sees a per-user folder left by another, and they build a fake
 * prefix with a bin folder inside a temporary folder that lives for the whole test case.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Test mode makes Qt's standard locations point at test folders instead of the user's real
        // ones.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Each row names the helper to call; the rows show ParentFolder takes and returns paths ending
    // in a slash and stops at the root.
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
        // Any helper name other than "WithBackslash" runs ParentFolder.
        const QString result =
            helper == QLatin1String("WithBackslash") ? WithBackslash(input) : ParentFolder(input);
        QCOMPARE(result, expected);
    }

    void hasLocalSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expected");
        // Only two characters count: a '-' or '/' followed by L in either case; bare, longer,
        // doubled, other-letter and empty arguments do not.
        for (const char *arg : {"-L", "/L", "-l", "/l"})
            QTest::newRow(arg) << QStringList{QString::fromLatin1(arg)} << true;
        for (const char *arg : {"L", "-Lx", "--L", "-", "/", "-K", ""})
            QTest::newRow(arg) << QStringList{QString::fromLatin1(arg)} << false;
        // The switch is found at any position, not only as the first argument.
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
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("perUserFolder");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inPerUserFolder");
        // For a copy that is not installed, DataFolder is the per-user folder only when that
        // folder already exists and no local switch is given.
        QTest::newRow("per-user folder exists") << false << true << QStringList{} << true;
        QTest::newRow("per-user folder exists, -l")
            << false << true << QStringList{u"-l"_qs} << false;
        QTest::newRow("per-user folder exists, /L second")
            << false << true << QStringList{u"x"_qs, u"/L"_qs} << false;
        QTest::newRow("per-user folder exists, L is no switch")
            << false << true << QStringList{u"L"_qs} << true;
        QTest::newRow("no per-user folder") << false << false << QStringList{} << false;
        // An installed copy cannot keep files beside its executable: the per-user folder is
        // made, and holds the program's files too.
        QTest::newRow("installed, no per-user folder") << true << false << QStringList{} << true;
        QTest::newRow("installed, per-user folder exists") << true << true << QStringList{} << true;
        // Even with -L an installed copy keeps its data in the per-user folder, since its
        // executable's folder is not used for files.
        QTest::newRow("installed, -L") << true << false << QStringList{u"-L"_qs} << true;
    }
    void settleFolders()
    {
        QFETCH(bool, installed);
        QFETCH(bool, perUserFolder);
        QFETCH(QStringList, arguments);
        QFETCH(bool, inPerUserFolder);
        const QString appData = AppDataFolder();
        QVERIFY(!appData.isEmpty());
        QVERIFY(appData.endsWith(QLatin1Char('/')));
        // The per-user folder is AppDataFolder, then Kelmar/, then the executable's base name.
        const QString kelmar = appData + QStringLiteral("Kelmar/");
        const QString perUser = kelmar + QStringLiteral("vespira-test/");
        // Removing all of Kelmar makes the per-user folder's presence depend only on this row.
        QDir(kelmar).removeRecursively();
        if (perUserFolder)
            QVERIFY(QDir().mkpath(perUser));

        // A prefix with the executable in bin/ and, when installed, its shared folder.
        QTemporaryDir prefix(m_dir.path() + u"/prefix-XXXXXX"_qs);
        const QString bin = prefix.path() + QStringLiteral("/bin/");
        QVERIFY(QDir().mkpath(bin));
        // The shared folder lies at the build-time relative path VESPIRA_SHARED_FROM_BIN from bin;
        // cleanPath folds its ".." parts and the slash matches the form SharedFolder returns.
        const QString shared =
            QDir::cleanPath(bin + QStringLiteral(VESPIRA_SHARED_FROM_BIN)) + QLatin1Char('/');
        // Whether this shared folder exists is all that makes the copy count as installed here.
        if (installed)
            QVERIFY(QDir().mkpath(shared));

        // BaseName comes from the last part of the executable path, "vespira-test".
        SettleFolders(bin + QStringLiteral("vespira-test"), arguments);
        QCOMPARE(BaseName(), u"vespira-test"_qs);
        QCOMPARE(DataFolder(), inPerUserFolder ? perUser : bin);
        QCOMPARE(ProgramFolder(), installed ? perUser : bin);
        // A copy that is not installed has an empty SharedFolder.
        QCOMPARE(SharedFolder(), installed ? shared : QString());
        // Only an installed copy makes the per-user folder.
        QCOMPARE(QFileInfo::exists(perUser), perUserFolder || installed);
        QDir(kelmar).removeRecursively();
    }

    // A copy in a folder of its own that its user cannot write (put there by someone else) is
    // an installed copy whose shipped files lie beside its executable.
    void readOnlyFolderOfItsOwn()
    {
        // Root passes permission checks, so a read-only folder would not look read-only.
        if (::geteuid() == 0)
            QSKIP("root may write in any folder: run this test as another user");
        const QString perUser = AppDataFolder() + QStringLiteral("Kelmar/vespira-test/");
        QDir(perUser).removeRecursively();
        QTemporaryDir prefix(m_dir.path() + u"/prefix-XXXXXX"_qs);
        const QString own = prefix.path() + QStringLiteral("/vespira/");
        QVERIFY(QDir().mkpath(own));
        // Write permission is taken from the owner so the folder cannot take new files.
        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner));
        // The guard gives write permission back so QTemporaryDir can delete the folder afterwards.
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        // The -L switch is given, yet the unwritable folder wins: data goes to the per-user folder
        // and shared files are read beside the executable, with no shared folder from bin needed.
        SettleFolders(own + QStringLiteral("vespira-test"), {u"-L"_qs});
        QCOMPARE(ProgramFolder(), perUser);
        QCOMPARE(DataFolder(), perUser);
        QCOMPARE(SharedFolder(), own);
        // SettleFolders itself created the per-user folder.
        QVERIFY(QFileInfo(perUser).isDir());
        QDir(perUser).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
