// The history of a machine's folder, checked as a shop would look at it: with the git command.
#include "history/RSHistory.h"

#include "platform/Error.h"
#include "tests/TestFiles.h"
#include "tests/history/GitTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{

const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN100 G1 X10\r\n"
                           "N500 G1 Y20\r\nN510 X0\r\nM30\r\n%\r\n";

// Runs git log in the given format, limited to one path when file is given. The trim drops the
// final newline, so n commits give n-1 line breaks.
QString Log(const QString &folder, const QString &format, const QString &file = QString())
{
    QStringList arguments{u"log"_s, u"--format="_s + format};
    if (!file.isEmpty())
        arguments << u"--"_s << file;
    return QString::fromUtf8(Git(folder, arguments)).trimmed();
}

} // namespace

class TstRsHistory : public QObject
{
    Q_OBJECT
private slots:
    void commitMakesVersionOfAuthorAndMessage();
    void sameContentMakesNoVersion();
    void outsideEditKeptBeforeReplace();
    void restoreMakesVersionOfOldBytes();
    void diff_data();
    void diff();
    void folderInsideExistingRepository();
    void heldLockFailsCleanlyAndIsCaughtUp();
};

// Two commits of the same file. The first is marked New; the second counts 3 added and 2 removed
// lines, because X10 and Y20 change in place and M99 is appended.
void TstRsHistory::commitMakesVersionOfAuthorAndMessage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"O1234.NC"_s);
    writeBytes(file, Program);
    THistory history(dir.path(), true);
    const THistory::TCommit first = history.Commit(file, u"Mill 1"_s, u"punched"_s);
    QVERIFY(first.Made);
    QVERIFY(first.New);
    // Same-length replacements plus the 5-byte M99 line make 73 + 5 = 78 bytes.
    writeBytes(file, QByteArray(Program).replace("X10", "X11").replace("Y20", "Y21") + "M99\r\n");
    const THistory::TCommit second = history.Commit(file, u"Mill 1"_s, u"punched"_s);
    QVERIFY(second.Made);
    QCOMPARE(second.Changes, (TLineChanges{3, 2}));

    // Newest first. The author is the given machine name and the committer the program's own name.
    // The subject carries the size and either the changed-line count, 3 for the changes above, or
    // new.
    QCOMPARE(Log(dir.path(), u"%an|%cn|%s"_s),
             u"Mill 1|Vespira|Mill 1 punched O1234 (78 bytes, 3 lines changed)\n"
             "Mill 1|Vespira|Mill 1 punched O1234 (73 bytes, new)"_s);
    // The newest hash in the log equals second.Id, so Id holds the full hash.
    QCOMPARE(Log(dir.path(), u"%H"_s).section(u'\n', 0, 0), second.Id);
    // git sees the work tree as committed; what the server keeps apart is no program.
    QVERIFY(QDir(dir.path()).mkdir(u"Incomplete"_s));
    // A file under Incomplete must not show in git status: the porcelain output stays empty.
    writeBytes(dir.filePath(u"Incomplete/O1234.20261214-163005.NC"_s), "%\r\nO1234\r\n");
    QCOMPARE(Git(dir.path(), {u"status"_s, u"--porcelain"_s}), QByteArray());
    // Versions lists newest first with author and size, and an old version's bytes come back
    // through its ShortId.
    const QList<THistoryVersion> versions = history.Versions(file);
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions.first().Id, second.Id);
    QCOMPARE(versions.first().Author, u"Mill 1"_s);
    QCOMPARE(versions.first().Size, 78);
    QCOMPARE(versions.last().Size, 73);
    QCOMPARE(history.Content(file, versions.last().ShortId), Program);
}

// A commit of unchanged bytes makes no version, and KeepOutsideEdit finds nothing to keep. The log
// holds one subject, so it has no line break.
void TstRsHistory::sameContentMakesNoVersion()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"O1234.NC"_s);
    writeBytes(file, Program);
    THistory history(dir.path(), true);
    QVERIFY(history.Commit(file, u"Mill 1"_s, u"punched"_s).Made);
    QVERIFY(!history.Commit(file, u"Mill 1"_s, u"punched"_s).Made);
    QVERIFY(!history.KeepOutsideEdit(file));
    QCOMPARE(Log(dir.path(), u"%s"_s).count(u'\n'), 0);
}

// An edit made outside the program is committed, with the program's name as author, before the
// program's own write replaces it.
void TstRsHistory::outsideEditKeptBeforeReplace()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"O1234.NC"_s);
    writeBytes(file, Program);
    THistory history(dir.path(), true);
    history.Commit(file, u"Mill 1"_s, u"punched"_s);
    const QByteArray edited = QByteArray(Program).replace("X10", "X12");
    writeBytes(file, edited);
    QVERIFY(history.KeepOutsideEdit(file));
    writeBytes(file, Program + "M99\r\n");
    // Against the kept edit, X12 back to X10 and the new M99 line are the 2 changed lines in the
    // subject.
    history.Commit(file, u"Mill 1"_s, u"punched"_s);

    QCOMPARE(Log(dir.path(), u"%an|%s"_s),
             u"Mill 1|Mill 1 punched O1234 (78 bytes, 2 lines changed)\n"
             "Vespira|O1234 changed outside Vespira (73 bytes, 1 line changed)\n"
             "Mill 1|Mill 1 punched O1234 (73 bytes, new)"_s);
    // HEAD~1 is the kept outside edit, byte for byte.
    QCOMPARE(Git(dir.path(), {u"show"_s, u"HEAD~1:O1234.NC"_s}), edited);
    // A file that was never committed is kept as found too, before it is replaced.
    const QString other = dir.filePath(u"O5.NC"_s);
    writeBytes(other, "written by hand");
    QVERIFY(history.KeepOutsideEdit(other));
    // A file that does not exist gives nothing to keep.
    QVERIFY(!history.KeepOutsideEdit(dir.filePath(u"missing.NC"_s)));
}

void TstRsHistory::restoreMakesVersionOfOldBytes()
{
    // A repository that turns line ends on check-in would change a program: its bytes go in
    // and come back as they are.
    QTemporaryDir dir;
    // The repository is made beforehand with line-end conversion on, and THistory is opened on it
    // without its second argument.
    QCOMPARE(Git(dir.path(), {u"init"_s, u"-q"_s}), QByteArray());
    QCOMPARE(Git(dir.path(), {u"config"_s, u"core.autocrlf"_s, u"true"_s}), QByteArray());
    writeBytes(dir.filePath(u".gitattributes"_s), "* text=auto\n");
    const QString file = dir.filePath(u"O1234.NC"_s);
    // Mixed holds CRLF lines plus a last line with no end: 73 + 16 = 89 bytes.
    const QByteArray mixed = Program + "(NO END OF LINE)";
    writeBytes(file, mixed);
    THistory history(dir.path());
    const QString first = history.Commit(file, u"Mill 1"_s, u"punched"_s).Id;
    writeBytes(file, "%\r\nO1234\r\nM30\r\n%\r\n");
    history.Commit(file, u"Mill 1"_s, u"punched"_s);
    // Eight characters of the first hash are enough to name it; the subject then shows seven.
    const THistory::TCommit restored = history.Restore(file, first.left(8), u"Mario"_s);
    QVERIFY(restored.Made);
    QCOMPARE(readBytes(file), mixed);
    QCOMPARE(history.Content(file, restored.Id), mixed);
    // Going from the four-line program back to mixed adds six lines: FLANGE, G0, N100, N500, N510
    // and the unended last line.
    QCOMPARE(
        Log(dir.path(), u"%an|%s"_s).section(u'\n', 0, 0),
        u"Mario|Mario restored O1234 from %1 (89 bytes, 6 lines changed)"_s.arg(first.left(7)));
    // Restore adds a version rather than moving back, giving three in all.
    QCOMPARE(history.Versions(file).size(), 3);
    // An edit made since is kept before the restore replaces it.
    writeBytes(file, "edited");
    history.Restore(file, first, u"Mario"_s);
    QCOMPARE(Git(dir.path(), {u"show"_s, u"HEAD~1:O1234.NC"_s}), QByteArray("edited"));
    // An id that names no commit throws Error.
    QVERIFY_THROWS_EXCEPTION(Error, history.Restore(file, u"0123456789"_s, u"Mario"_s));
}

// RemovedLines and AddedLines count from 1, in the old and the new content respectively. Inserting
// at byte 10 of Program lands after O1234, so the new line is 3; removing 10 bytes there takes out
// (FLANGE) with its CRLF.
void TstRsHistory::diff_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("ignoreBlanks");
    QTest::addColumn<TLineChanges>("changes");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QList<int>>("added");

    const QByteArray blanks = "%\r\nO1234\r\n(FLANGE)\r\nG0X0Y0\r\nN100 G1 X10\r\n"
                              "N500  G1 Y20 \r\nN510 X0\r\nM30\r\n%\r\n";
    QTest::newRow("same") << Program << Program << false << TLineChanges{} << QList<int>{}
                          << QList<int>{};
    QTest::newRow("line changed") << Program << QByteArray(Program).replace("X10", "X11") << false
                                  << TLineChanges{1, 1} << QList<int>{5} << QList<int>{5};
    QTest::newRow("line added") << Program << QByteArray(Program).insert(10, "(NEW)\r\n") << false
                                << TLineChanges{1, 0} << QList<int>{} << QList<int>{3};
    QTest::newRow("lines removed") << Program << QByteArray(Program).remove(10, 10) << false
                                   << TLineChanges{0, 1} << QList<int>{3} << QList<int>{};
    QTest::newRow("blanks") << Program << blanks << false << TLineChanges{2, 2} << QList<int>{4, 6}
                            << QList<int>{4, 6};
    // With blanks ignored, spacing differences count as no change, as with git diff -w.
    QTest::newRow("blanks ignored")
        << Program << blanks << true << TLineChanges{} << QList<int>{} << QList<int>{};
    QTest::newRow("blanks ignored, a change kept")
        << Program << QByteArray(blanks).replace("X10", "X15") << true << TLineChanges{1, 1}
        << QList<int>{5} << QList<int>{5};
    // A line-end change from CRLF to LF alone counts as a changed line.
    QTest::newRow("line end only") << Program << QByteArray(Program).replace("M30\r\n", "M30\n")
                                   << false << TLineChanges{1, 1} << QList<int>{8} << QList<int>{8};
    QTest::newRow("last line without end") << Program << Program.chopped(2) << false
                                           << TLineChanges{1, 1} << QList<int>{9} << QList<int>{9};
}

void TstRsHistory::diff()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, ignoreBlanks);
    QFETCH(TLineChanges, changes);
    QFETCH(QList<int>, removed);
    QFETCH(QList<int>, added);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"O1234.NC"_s);
    writeBytes(file, before);
    THistory history(dir.path(), true);
    const QString first = history.Commit(file, u"Mill 1"_s, u"punched"_s).Id;
    writeBytes(file, after);

    // Against the file on disk, and between two versions: the same difference.
    const THistoryDiff onDisk = history.Diff(file, QString(), QString(), ignoreBlanks);
    QCOMPARE(onDisk.Changes, changes);
    QCOMPARE(onDisk.RemovedLines, removed);
    QCOMPARE(onDisk.AddedLines, added);
    QStringList git{u"diff"_s};
    if (ignoreBlanks)
        git << u"-w"_s;
    // git diff and this one print the same, byte for byte.
    QCOMPARE(onDisk.Unified, Git(dir.path(), git + QStringList{u"HEAD"_s, u"--"_s, u"O1234.NC"_s}));
    // CountLineChanges takes raw bytes and no blank option, so it is checked only when blanks
    // count.
    if (!ignoreBlanks)
        QCOMPARE(CountLineChanges(before, after), changes);

    // Equal content would make no second commit, so there are no two versions to compare.
    if (before == after)
        return;
    const QString second = history.Commit(file, u"Mill 1"_s, u"punched"_s).Id;
    // A seven-character short id and a full id name the two versions.
    const THistoryDiff between = history.Diff(file, first.left(7), second, ignoreBlanks);
    QCOMPARE(between.Unified, onDisk.Unified);
    QCOMPARE(between.Unified,
             Git(dir.path(), git + QStringList{first, second, u"--"_s, u"O1234.NC"_s}));
}

// The machine folder sits two levels down in a repository that already holds staged, modified and
// untracked work.
void TstRsHistory::folderInsideExistingRepository()
{
    // A shop's repository with files of its own: the machine's folder is one of its folders.
    QTemporaryDir dir;
    QCOMPARE(Git(dir.path(), {u"init"_s, u"-q"_s}), QByteArray());
    writeBytes(dir.filePath(u"README"_s), "shop programs\n");
    writeBytes(dir.filePath(u"notes.txt"_s), "notes\n");
    Git(dir.path(), {u"add"_s, u"README"_s, u"notes.txt"_s});
    Git(dir.path(), {u"commit"_s, u"-q"_s, u"-m"_s, u"start"_s});
    // Work of the programmer's under way: staged, changed, untracked.
    writeBytes(dir.filePath(u"notes.txt"_s), "notes, staged\n");
    Git(dir.path(), {u"add"_s, u"notes.txt"_s});
    writeBytes(dir.filePath(u"README"_s), "shop programs, being edited\n");
    QVERIFY(QDir(dir.path()).mkpath(u"cnc/mill1"_s));
    writeBytes(dir.filePath(u"cnc/mill1/DRAFT.NC"_s), "draft");
    const QString file = dir.filePath(u"cnc/mill1/O1234.NC"_s);
    writeBytes(file, Program);

    THistory history(dir.filePath(u"cnc/mill1"_s), true);
    // THistory uses the enclosing repository rather than making its own: the work tree is the
    // canonical top folder, and no .git appears in the machine folder.
    QCOMPARE(history.WorkTree(), QDir(dir.path()).canonicalPath());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"cnc/mill1/.git"_s)));
    // PathOf gives the path relative to that work tree, with forward slashes.
    QCOMPARE(history.PathOf(file), u"cnc/mill1/O1234.NC"_s);
    history.Commit(file, u"Mill 1"_s, u"punched"_s);

    // The commit holds only the program file.
    QCOMPARE(Git(dir.path(), {u"show"_s, u"--name-only"_s, u"--format="_s, u"HEAD"_s}),
             QByteArray("cnc/mill1/O1234.NC\n"));
    // The programmer's work is untouched: README still modified, notes.txt still staged, DRAFT.NC
    // still untracked.
    QCOMPARE(Git(dir.path(), {u"status"_s, u"--porcelain"_s}),
             QByteArray(" M README\nM  notes.txt\n?? cnc/mill1/DRAFT.NC\n"));
    QCOMPARE(Log(dir.path(), u"%s"_s), u"Mill 1 punched O1234 (73 bytes, new)\nstart"_s);
    // A path outside the work tree throws Error.
    QVERIFY_THROWS_EXCEPTION(Error, history.PathOf(QDir::tempPath() + u"/elsewhere.NC"_s));
}

// A lock left by another git makes a commit fail without damage, and the file left out goes in
// with the next successful commit.
void TstRsHistory::heldLockFailsCleanlyAndIsCaughtUp()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"O1.NC"_s);
    const QString second = dir.filePath(u"O2.NC"_s);
    writeBytes(first, Program);
    THistory history(dir.path(), true);
    history.Commit(first, u"Mill 1"_s, u"punched"_s);
    const QByteArray head = Git(dir.path(), {u"rev-parse"_s, u"HEAD"_s});

    // Another git at work: its lock stands.
    writeBytes(dir.filePath(u".git/index.lock"_s), "");
    writeBytes(second, "%\r\nO2\r\nM30\r\n%\r\n");
    // The failed commit throws, HEAD stays where it was, fsck finds the object store consistent,
    // and the file keeps the bytes written.
    QVERIFY_THROWS_EXCEPTION(Error, history.Commit(second, u"Mill 1"_s, u"punched"_s));
    QCOMPARE(Git(dir.path(), {u"rev-parse"_s, u"HEAD"_s}), head);
    QCOMPARE(Git(dir.path(), {u"fsck"_s, u"--no-progress"_s, u"--no-dangling"_s}), QByteArray());
    QCOMPARE(readBytes(second), QByteArray("%\r\nO2\r\nM30\r\n%\r\n"));

    // Once the other git is done, the next commit takes the one that failed first.
    QVERIFY(QFile::remove(dir.filePath(u".git/index.lock"_s)));
    writeBytes(first, Program + "M99\r\n");
    history.Commit(first, u"Mill 1"_s, u"punched"_s);
    // Newest first: the pending O2 commit (15 bytes) goes in before O1's new version, and the
    // status then shows nothing left over.
    QCOMPARE(Log(dir.path(), u"%s"_s), u"Mill 1 punched O1 (78 bytes, 1 line changed)\n"
                                       "Mill 1 punched O2 (15 bytes, new)\n"
                                       "Mill 1 punched O1 (73 bytes, new)"_s);
    QCOMPARE(Git(dir.path(), {u"status"_s, u"--porcelain"_s}), QByteArray());
}

QTEST_GUILESS_MAIN(TstRsHistory)
#include "tst_rshistory.moc"
