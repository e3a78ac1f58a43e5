#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>

// How many lines a program gained and lost against its version before.
struct TLineChanges {
    int Added = 0;
    int Removed = 0;

    // A changed line counts once, not as one removed and one added.
    int Changed() const { return std::max(Added, Removed); }
    bool operator==(const TLineChanges &) const = default;
};

// One version of a file: the commit that wrote it.
struct THistoryVersion {
    QString Id;      // the commit's id, 40 hex digits
    QString ShortId; // its first 7
    QDateTime Time;  // the commit's time, local
    QString Author;  // the machine that punched it, or who restored it
    QString Message; // first line
    qint64 Size = 0; // of the file in this version
};

// The difference between two states of a file.
struct THistoryDiff {
    // As git diff prints it: "diff --git", "---", "+++", hunks; empty when they are the same.
    QByteArray Unified;
    TLineChanges Changes;
    // The lines (1-based) of the old text that went, and of the new one that came.
    QList<int> RemovedLines;
    QList<int> AddedLines;
};

// The lines added and removed between two texts, with no repository.
TLineChanges CountLineChanges(const QByteArray &before, const QByteArray &after);

// The version history of the files of a machine's folder, kept in the git repository that holds
// the folder, through libgit2. A commit touches only the file it is given: the repository's
// other files, and what its user staged, stay as they are; the file's bytes go in as they are
// (no line-end or attribute filter), so a version restored is the program as it was punched.
// A commit never leaves the repository half-written: it fails as a whole (a lock held by
// another git, a full disk) and raises Error; a file whose commit failed is committed with the
// next one. An object serves one thread at a time (each served machine opens its own);
// commits of objects on one repository in the same process take turns.
class THistory
{
    Q_DECLARE_TR_FUNCTIONS(THistory)

public:
    // The repository that holds Folder (Folder or a folder above it); with Create, one is made
    // at Folder when none does. Raises Error when there is none, or it cannot be opened or made.
    explicit THistory(const QString &Folder, bool Create = false);
    ~THistory();
    THistory(const THistory &) = delete;
    THistory &operator=(const THistory &) = delete;

    // The folder of the repository's work tree, with no trailing slash.
    QString WorkTree() const;
    // The file's path in the repository ("m1/O1234.NC"); raises Error for one outside it.
    QString PathOf(const QString &File) const;

    struct TCommit {
        bool Made = false; // false: the file is as its last version
        bool New = false;  // the file had no version before
        TLineChanges Changes;
        QString Id;
    };
    // Commits the file as it is now, with Author as the author's name and a message that says
    // what happened: "Mill 1 punched O1234 (2,341 bytes, 3 lines changed)" for ("Mill 1",
    // "punched"); Note follows the program's name (" from 1a2b3c4"). Makes nothing when the
    // file is as its last version. Files whose commit failed earlier are committed first.
    TCommit Commit(const QString &File, const QString &Author, const QString &Verb,
                   const QString &Note = QString());
    // Before the file is replaced: commits it as found when it differs from its last version
    // (someone edited it outside), so that what anyone wrote is kept. False when there was
    // nothing to keep.
    bool KeepOutsideEdit(const QString &File);

    // The versions of the file, newest first (a commit that removed it counts as none).
    QList<THistoryVersion> Versions(const QString &File) const;
    // The file's content in a version (a commit id, short id or any revision git takes), or,
    // for an empty one, on disk. Raises Error for a version that does not hold the file.
    QByteArray Content(const QString &File, const QString &Version) const;
    // The difference from version From to version To (empty: the file on disk); IgnoreBlanks
    // passes over changes of blanks within lines, as a control that adds or drops spaces makes.
    THistoryDiff Diff(const QString &File, const QString &From, const QString &To,
                      bool IgnoreBlanks) const;
    // Writes the version back to the file (an edit made meanwhile kept first) and commits it as
    // restored, by Author.
    TCommit Restore(const QString &File, const QString &Version, const QString &Author);

    // The full id of a version, as Versions gives it; raises Error for one that is none.
    QString Resolve(const QString &Version) const;

private:
    struct TState;
    std::unique_ptr<TState> d;
};

// The history a receive into a machine's folder goes into, by the window or the command line.
// With history on and the file inside the folder, the repository is opened (made at the folder
// when none holds it) and an edit of the file made outside is kept before the receive replaces
// it; Commit after the receive makes the program a version, as received by the machine.
// Nothing is raised: a failure is noted in Failure, and the program is received all the same.
class TReceiveHistory
{
public:
    TReceiveHistory(const QString &Folder, const QString &File, const QString &Machine, bool On);
    ~TReceiveHistory();
    void Commit();

    QString Failure;

private:
    std::unique_ptr<THistory> m_history;
    QString m_file;
    QString m_machine;
};

// The message of a version: its subject ("Mill 1 punched O1234") and what the commit holds
// (" (2,341 bytes, 3 lines changed)", " (120 bytes, new)").
QString HistoryMessage(const QString &Subject, qint64 Bytes, const THistory::TCommit &Commit);
