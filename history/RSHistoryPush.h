#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Where a machine's history is shared: a remote repository (a URL or a path) and the file that
// holds what lets the program in: an SSH private key for an ssh:// or scp-like address, a
// token (read, never kept in the settings) for https://. Empty Url: nothing is shared.
struct THistoryRemote {
    QString Url;
    QString Credentials;

    bool operator==(const THistoryRemote &) const = default;
};

// How long a failed push waits before the next try: the first wait, doubled after each failure
// up to the longest. Tests shorten them.
struct THistoryPushTiming {
    int FirstRetryMs = 5000;
    int LongestRetryMs = 5 * 60 * 1000;
};

// Pushes the branch a repository's work tree is on to a remote, under a branch of this
// computer's own ("vespira/<host name>"), so that several servers sharing one remote never
// fight over a branch. It works in a thread of its own with a repository object of its own:
// asking for a push returns at once, a transfer never waits for one. A push that fails (the
// remote unreachable, missing, refusing) is tried again with a growing pause; pushes asked for
// meanwhile wait for that try. Nothing is forced: a branch that moved elsewhere is refused, and
// told.
class THistoryPush : public QObject
{
    Q_OBJECT

public:
    THistoryPush(const QString &WorkTree, const THistoryRemote &Remote,
                 const THistoryPushTiming &Timing = {}, QObject *parent = nullptr);
    // A push under way is asked to stop; the thread is waited for a short while, and otherwise
    // ends on its own.
    ~THistoryPush() override;

    // From any thread: pushes the last commit soon.
    void Request();

    // "vespira/<host name>".
    static QString Branch();

signals:
    // A push failed with Reason; the next try comes in RetryMs.
    void Failed(const QString &Reason, int RetryMs);
    // The remote's branch holds the last commit.
    void Pushed(const QString &Branch);

private:
    class TWorker;
    // What the worker and this object share: the worker may outlive it.
    struct TLink;
    QThread *m_thread = nullptr;
    TWorker *m_worker = nullptr;
    std::shared_ptr<TLink> m_link;
};
