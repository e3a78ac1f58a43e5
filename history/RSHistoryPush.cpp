/*
 * Runs THistoryPush's pushes on a worker object that lives in a thread of its own. Request calls
 * Want, which queues one Attempt onto that thread, and Attempt opens the repository afresh, pushes
 * HEAD and reports back through Tell. The worker and the owner share a TLink: its mutex guards
 * Owner, which the destructor clears so that Tell drops signals once the owner is gone, and
 * Stopping, which the progress callback turns into a cancelled transfer. A failed push arms a
 * single-shot timer whose wait doubles up to the longest, and a success resets the wait to the
 * first.
 */
#include "history/RSHistoryPush.h"

#include "history/RSGit.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace HistoryGit;

namespace
{

// What a push's callbacks need: the credentials' file, the tries made with it, the stop, and
// the remote's refusal of the branch.
struct TPushCall {
    // Empty: the callback passes, and none of ours is offered.
    QString Credentials;
    // Counts calls within one push; a TPushCall is made new in each Push, so every try starts
    // again at zero.
    int CredentialTries = 0;
    // Points at the link's flag, read by Progress at each transfer report.
    const std::atomic_bool *Stopping = nullptr;
    // The status text of a reference update the remote rejected; empty when it took it.
    QString Refused;
};

// Offers the credentials file once per push: as an SSH key when SSH is allowed, else as a token
// read from the file (at most 4096 bytes, blanks trimmed) for user and password; a user name in
// the URL wins over the defaults.
int GiveCredentials(git_credential **out, const char *url, const char *userFromUrl,
                    unsigned int allowed, void *payload)
{
    Q_UNUSED(url);
    auto *call = static_cast<TPushCall *>(payload);
    // Once: the same key or token again would be refused again, without end.
    if (call->Credentials.isEmpty() || call->CredentialTries++ > 0)
        return GIT_PASSTHROUGH;
    // The path in the local 8-bit encoding, as libgit2 takes file names.
    const QByteArray file = QFile::encodeName(call->Credentials);
    if (allowed & GIT_CREDENTIAL_SSH_KEY)
        return git_credential_ssh_key_new(out, userFromUrl ? userFromUrl : "git", nullptr,
                                          file.constData(), nullptr);
    if (allowed & GIT_CREDENTIAL_USERPASS_PLAINTEXT) {
        QFile tokenFile(call->Credentials);
        if (!tokenFile.open(QIODevice::ReadOnly)) {
            // GIT_EUSER aborts the push, and the string set here is what libgit2 reports as its
            // last error.
            git_error_set_str(
                GIT_ERROR_NET,
                qPrintable(THistoryPush::tr("The token file \"%1\" cannot be read: %2")
                               .arg(call->Credentials, tokenFile.errorString())));
            return GIT_EUSER;
        }
        const QByteArray token = tokenFile.read(4096).trimmed();
        return git_credential_userpass_plaintext_new(out, userFromUrl ? userFromUrl : "vespira",
                                                     token.constData());
    }
    return GIT_PASSTHROUGH;
}

// Returning GIT_EUSER cancels the transfer, so a stop from the destructor ends a push under way at
// its next progress report.
int Progress(unsigned int, unsigned int, size_t, void *payload)
{
    return static_cast<TPushCall *>(payload)->Stopping->load() ? GIT_EUSER : 0;
}

// A non-null status is the remote's refusal of that reference; git_remote_push still succeeds, so
// Push looks at Refused afterwards.
int UpdateReference(const char *, const char *status, void *payload)
{
    if (status)
        static_cast<TPushCall *>(payload)->Refused = QString::fromUtf8(status);
    return 0;
}

} // namespace

struct THistoryPush::TLink {
    QMutex Mutex;
    THistoryPush *Owner = nullptr;
    std::atomic_bool Stopping{false};
};

class THistoryPush::TWorker : public QObject
{
public:
    TWorker(QString workTree, THistoryRemote remote, THistoryPushTiming timing,
            std::shared_ptr<TLink> link)
        : m_workTree(std::move(workTree)), m_remote(std::move(remote)), m_timing(timing),
          m_link(std::move(link)), m_delay(timing.FirstRetryMs)
    {
    }

    // Called from QThread::started, so the timer is made, and fires, in the worker's thread.
    void Start()
    {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &TWorker::Attempt);
    }

    // Asked from any thread; the pushes asked while one waits or runs make one more.
    void Want()
    {
        // Only the first request since the last Attempt began queues a call; later ones find the
        // flag set and are served by that call.
        if (!m_wanted.exchange(true))
            QMetaObject::invokeMethod(this, &TWorker::Attempt, Qt::QueuedConnection);
    }

    void Attempt()
    {
        // A failed push waits for its own try, however many commits come meanwhile.
        if (m_retry->isActive() || m_link->Stopping.load())
            return;
        // Cleared before the push, so a request made while it runs queues another Attempt.
        m_wanted = false;
        const QString failure = Push();
        if (failure.isEmpty()) {
            m_delay = m_timing.FirstRetryMs;
            Tell([](THistoryPush *owner) { emit owner->Pushed(Branch()); });
            return;
        }
        const int delay = m_delay;
        // With the defaults the waits go 5, 10, 20, 40, 80, 160, then 300 s and stay there; the
        // doubling is done in 64 bits so it cannot overflow int.
        m_delay = int(std::min<qint64>(qint64(m_delay) * 2, m_timing.LongestRetryMs));
        Tell([failure, delay](THistoryPush *owner) { emit owner->Failed(failure, delay); });
        // While the timer runs, Attempt returns at once; when it fires, Attempt pushes whether or
        // not a request came.
        m_retry->start(delay);
    }

private:
    // Hands a signal to the owner's thread, unless the owner is gone.
    template <typename F> void Tell(F signal)
    {
        // The lock keeps the destructor from clearing Owner between the check and the queued call,
        // which then runs in the owner's thread.
        const QMutexLocker locker(&m_link->Mutex);
        if (THistoryPush *owner = m_link->Owner)
            QMetaObject::invokeMethod(
                owner, [owner, signal] { signal(owner); }, Qt::QueuedConnection);
    }

    QString Push()
    {
        EnsureLibrary();
        try {
            git_repository *repositoryPtr = nullptr;
            Check(git_repository_open(&repositoryPtr, QFile::encodeName(m_workTree).constData()),
                  THistoryPush::tr("The repository cannot be opened"));
            const TRepository repository(repositoryPtr);
            git_remote *remotePtr = nullptr;
            Check(
                git_remote_create_anonymous(&remotePtr, repositoryPtr,
                                            m_remote.Url.toUtf8().constData()),
                THistoryPush::tr("The remote repository \"%1\" cannot be used").arg(m_remote.Url));
            const TRemote remote(remotePtr);
            TPushCall call;
            call.Credentials = m_remote.Credentials;
            call.Stopping = &m_link->Stopping;
            git_push_options options = GIT_PUSH_OPTIONS_INIT;
            options.callbacks.credentials = GiveCredentials;
            options.callbacks.push_transfer_progress = Progress;
            options.callbacks.push_update_reference = UpdateReference;
            options.callbacks.payload = &call;
            // No "+" in the refspec, so an update that is not a fast-forward is refused by the
            // remote rather than forced.
            const QByteArray refspec = "HEAD:refs/heads/" + Branch().toUtf8();
            char *refspecList[] = {const_cast<char *>(refspec.constData())};
            const git_strarray refspecs = {refspecList, 1};
            Check(git_remote_push(remotePtr, &refspecs, &options),
                  THistoryPush::tr("The history cannot be pushed to \"%1\"").arg(m_remote.Url));
            if (!call.Refused.isEmpty())
                return THistoryPush::tr("The history cannot be pushed to \"%1\": %2")
                    .arg(m_remote.Url, call.Refused);
            return QString();
        } catch (const Error &error) {
            return error.message();
        }
    }

    const QString m_workTree;
    const THistoryRemote m_remote;
    const THistoryPushTiming m_timing;
    const std::shared_ptr<TLink> m_link;
    int m_delay;
    std::atomic_bool m_wanted{false};
    QTimer *m_retry = nullptr;
};

THistoryPush::THistoryPush(const QString &WorkTree, const THistoryRemote &Remote,
                           const THistoryPushTiming &Timing, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_link(new TLink)
{
    // Set before the thread starts, so the first Tell already finds the owner.
    m_link->Owner = this;
    m_thread->setObjectName(u"History push"_s);
    m_worker = new TWorker(WorkTree, Remote, Timing, m_link);
    m_worker->moveToThread(m_thread);
    // Both go once the thread has ended, also when that is after this object.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    TWorker *worker = m_worker;
    // The lambda has worker as its context, so Start runs in the worker's thread.
    connect(m_thread, &QThread::started, worker, [worker] { worker->Start(); });
    m_thread->start();
}

THistoryPush::~THistoryPush()
{
    TLink &link = *m_link;
    {
        const QMutexLocker locker(&link.Mutex);
        // Under the mutex, so no Tell can queue a call on this object once it is cleared; an
        // Attempt that comes later returns at once.
        link.Stopping.store(true);
        link.Owner = nullptr;
    }
    m_thread->quit();
    // A push that hangs on the network is not waited for at a stop; the thread ends on its own.
    m_thread->wait(3000);
}

void THistoryPush::Request()
{
    // Want only sets an atomic and queues a call, so this works from any thread.
    m_worker->Want();
}

QString THistoryPush::Branch()
{
    return u"vespira/"_s + HostName();
}
