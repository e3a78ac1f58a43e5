/*
 * Checks TDeferredFile, which writes new content for a path and puts it in place only once real
 * bytes have been written. The old content survives open and an empty write; after non-empty
 * writes and close the new content is placed, keeping the old file's permissions and any symlink
 * at the path. Opening and closing without writing leaves nothing behind, and open refuses a path
 * that is not a regular file.
 */
#include "platform/DeferredFile.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDeferredFile : public QObject
{
    Q_OBJECT

private slots:
    // The old file stays until bytes come; then the new one takes its place with its
    // permissions, through a link when the path is one, and no temporary file is left.
    void replacesOnTheFirstBytes_data()
    {
        // The row chooses whether TDeferredFile is given the symlink or the file it points to;
        // both rows must end the same way.
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("file") << false;
        QTest::newRow("link to the file") << true;
    }
    void replacesOnTheFirstBytes()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("o1000.nc"));
        const QString link = dir.filePath(QStringLiteral("current.nc"));
        writeBytes(file, "old");
        // The old file gets permissions that differ from usual defaults, so the later check can
        // tell they were carried over to the new content.
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(file, link));
        const QString path = throughLink ? link : file;

        TDeferredFile deferred(path);
        QVERIFY(deferred.open());
        // An empty write counts as no bytes: nothing may be placed yet and the old content must
        // still read back.
        QVERIFY(deferred.write(QByteArray()));
        QCOMPARE(readBytes(file), QByteArray("old"));
        QVERIFY(!deferred.placed());
        QVERIFY(deferred.write("new "));
        QVERIFY(deferred.write("program"));
        QVERIFY(deferred.close());
        QVERIFY(deferred.placed());
        QCOMPARE(readBytes(file), QByteArray("new program"));
        // The link is still a link, so the new content went into the file it points to rather than
        // over the link.
        QVERIFY(QFileInfo(link).isSymLink());
        // The 0x0FFF mask drops Qt's Owner flags and compares only the User, Group and Other
        // flags, which for the file's owner mirror the permissions set above.
        QCOMPARE(QFile::permissions(file) & 0x0FFF,
                 QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
        // Two entries, the file and the link; a leftover temporary file, hidden ones included,
        // would raise the count.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

    void nothingWrittenLeavesNoTrace()
    {
        QTemporaryDir dir;
        {
            // The inner scope runs the destructor before the folder is listed, so cleanup on
            // destruction is covered too.
            TDeferredFile deferred(dir.filePath(QStringLiteral("new.nc")));
            QVERIFY(deferred.open());
            QVERIFY(deferred.close());
            QVERIFY(!deferred.placed());
        }
        // An empty list means no target and no temporary file was ever left, even though open
        // succeeded.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A device or FIFO is never replaced by a regular file.
    void refusesWhatIsNoRegularFile()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QVERIFY(makeFifo(fifo));
        // A FIFO made in the temporary folder and the character device /dev/null are both refused
        // at open.
        for (const QString &path : {fifo, QStringLiteral("/dev/null")}) {
            TDeferredFile deferred(path);
            QVERIFY(!deferred.open());
            QVERIFY2(deferred.errorString().contains(QStringLiteral("not a regular file")),
                     qPrintable(deferred.errorString()));
        }
        // Still the device.
        QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
    }
};

QTEST_GUILESS_MAIN(TestDeferredFile)
#include "tst_deferredfile.moc"
