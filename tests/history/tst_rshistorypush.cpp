// The push of a history to a shop's central repository: a local bare repository stands in for
// it, reached by its path and by a file:// address.
#include "history/RSHistoryPush.h"

#include "history/RSHistory.h"
#include "tests/TestFiles.h"
#include "tests/history/GitTest.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 30000; // ms: generous, for a loaded machine

// The commit the remote's branch of this computer is on, or "<failed: ...>".
QByteArray RemoteBranch(const QString &bare)
{
    return Git(bare,
               {u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/heads/"_s + THistoryPush::Branch()})
        .trimmed();
}

// A machine's folder with one version.
struct TFolder {
    TFolder()
    {
        writeBytes(File(), "%\r\nO1\r\nM30\r\n%\r\n");
        History.Commit(File(), u"Mill 1"_s, u"punched"_s);
    }
    QString File() const { return Dir.filePath(u"O1.NC"_s); }
    QByteArray Head() const { return Git(Dir.path(), {u"rev-parse"_s, u"HEAD"_s}).trimmed(); }

    QTemporaryDir Dir;
    THistory History{Dir.path(), true};
};

} // namespace

class TstRsHistoryPush : public QObject
{
    Q_OBJECT
private slots:
    void pushesToOwnBranch_data();
    void pushesToOwnBranch();
    void retriesUntilRemoteAppears();
};

void TstRsHistoryPush::pushesToOwnBranch_data()
{
    QTest::addColumn<bool>("asUrl");
    QTest::newRow("path") << false;
    QTest::newRow("file URL") << true;
}

void TstRsHistoryPush::pushesToOwnBranch()
{
    QFETCH(bool, asUrl);
    QTemporaryDir remote;
    QCOMPARE(Git(remote.path(), {u"init"_s, u"-q"_s, u"--bare"_s}), QByteArray());
    // Another server's branch on the same remote stays as it is.
    TFolder other;
    {
        THistoryPush first(other.Dir.path(), {remote.path(), QString()});
        QSignalSpy done(&first, &THistoryPush::Pushed);
        first.Request();
        QVERIFY(done.wait(Long));
    }
    Git(remote.path(), {u"branch"_s, u"-m"_s, THistoryPush::Branch(), u"vespira/other-host"_s});

    TFolder folder;
    const QString url = asUrl ? QUrl::fromLocalFile(remote.path()).toString() : remote.path();
    THistoryPush push(folder.Dir.path(), {url, QString()});
    QSignalSpy pushed(&push, &THistoryPush::Pushed);
    QSignalSpy failed(&push, &THistoryPush::Failed);
    push.Request();
    QVERIFY(pushed.wait(Long));
    QCOMPARE(pushed.first().first().toString(), THistoryPush::Branch());
    QCOMPARE(RemoteBranch(remote.path()), folder.Head());

    // The next commit follows.
    writeBytes(folder.File(), "%\r\nO1\r\nM99\r\n%\r\n");
    folder.History.Commit(folder.File(), u"Mill 1"_s, u"punched"_s);
    push.Request();
    QTRY_COMPARE_WITH_TIMEOUT(RemoteBranch(remote.path()), folder.Head(), Long);
    QVERIFY(failed.isEmpty());
    QVERIFY(!Git(remote.path(), {u"rev-parse"_s, u"vespira/other-host"_s}).startsWith("<failed"));
}

void TstRsHistoryPush::retriesUntilRemoteAppears()
{
    QTemporaryDir shop;
    const QString remote = shop.filePath(u"central.git"_s);
    TFolder folder;
    THistoryPushTiming timing;
    timing.FirstRetryMs = 50;
    timing.LongestRetryMs = 200;
    THistoryPush push(folder.Dir.path(), {remote, QString()}, timing);
    QSignalSpy pushed(&push, &THistoryPush::Pushed);
    QSignalSpy failed(&push, &THistoryPush::Failed);
    push.Request();
    // The waits grow, up to the longest.
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 4, Long);
    QCOMPARE(failed.at(0).at(1).toInt(), 50);
    QCOMPARE(failed.at(1).at(1).toInt(), 100);
    QCOMPARE(failed.at(2).at(1).toInt(), 200);
    QCOMPARE(failed.at(3).at(1).toInt(), 200);
    QVERIFY2(failed.first().first().toString().contains(remote),
             qPrintable(failed.first().first().toString()));
    QVERIFY(pushed.isEmpty());

    // The central repository is made: the next try takes the history there, unasked.
    QVERIFY(QDir(shop.path()).mkdir(u"central.git"_s));
    QCOMPARE(Git(remote, {u"init"_s, u"-q"_s, u"--bare"_s}), QByteArray());
    QVERIFY(pushed.wait(Long));
    QCOMPARE(RemoteBranch(remote), folder.Head());
}

QTEST_GUILESS_MAIN(TstRsHistoryPush)
#include "tst_rshistorypush.moc"
