/*
 * Keeps a lock-guarded picture of a shop's served machines and a bounded, numbered history of the
 * server's events. Follow connects the server's three signals to StateChanged, EventCame and
 * ProgressCame. Each of these updates a machine's TMachineView under m_lock, then emits
 * MachineChanged or EventAdded after the lock is released. The readers Machines, Machine,
 * EventsSince and the counters take the same lock and return copies. Row creates a row the first
 * time a machine is named, and rows are never removed.
 */
#include "serve/RSShopState.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// A rough size of one history entry: the fixed struct plus the UTF-16 characters of the machine
// name, text and file. For example, strings of 4, 10 and 20 characters add 68 bytes. HistoryBytes
// is the running sum of this as entries come and go.
qint64 EventBytes(const TServeEvent &event)
{
    return sizeof(TShopEvent) +
           (event.Machine.size() + event.Text.size() + event.File.size()) * qint64(sizeof(QChar));
}

} // namespace

// A history bound below 1 is raised to 1, so the newest event is always kept.
TShopState::TShopState(QString serverName, int history, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_start(QDateTime::currentDateTime()),
      m_historyBound(std::max(1, history))
{
    // Registered so that TShopEvent can travel in signals that are queued across threads.
    qRegisterMetaType<TShopEvent>();
}

void TShopState::Follow(TShopServer &server)
{
    connect(&server, &TShopServer::StateChanged, this, &TShopState::StateChanged);
    connect(&server, &TShopServer::Event, this, &TShopState::EventCame);
    connect(&server, &TShopServer::Progress, this, &TShopState::ProgressCame);
}

void TShopState::AddMachines(const QStringList &names)
{
    {
        const QMutexLocker lock(&m_lock);
        for (const QString &name : names)
            Row(name);
    }
    // Emitted after the lock is released, as in every updater here. A directly connected slot that
    // reads the state takes m_lock again, and QMutex does not allow that while the lock is held.
    for (const QString &name : names)
        emit MachineChanged(name);
}

// Callers hold m_lock. Finds the machine's row or inserts an empty one named after it. The
// reference stays valid only until the next insert into the hash, so it is used within one locked
// step.
TMachineView &TShopState::Row(const QString &machine)
{
    auto it = m_machines.find(machine);
    if (it == m_machines.end()) {
        it = m_machines.insert(machine, TMachineView{});
        it->Name = machine;
    }
    return *it;
}

void TShopState::StateChanged(const QString &machine, TServeState state, const QString &text)
{
    {
        const QMutexLocker lock(&m_lock);
        TMachineView &row = Row(machine);
        row.State = state;
        row.StateText = text;
        // Only an error that carries a text replaces the last error. An Error state with no text
        // keeps the previous one.
        if (state == TServeState::Error && !text.isEmpty()) {
            row.LastError = text;
            row.LastErrorTime = QDateTime::currentDateTime();
        }
        // A new transfer starts from nothing; one that ended is no longer under way, its
        // bytes stay until the next one starts.
        row.Active = IsTransferring(state);
        row.Sending = state == TServeState::Sending;
        row.Progress = TTransferProgress();
        if (row.Active)
            row.LastBytes = -1;
    }
    emit MachineChanged(machine);
}

void TShopState::EventCame(const TServeEvent &event)
{
    TShopEvent numbered{0, event};
    {
        const QMutexLocker lock(&m_lock);
        // Numbers are taken under the lock in the order events are pushed, so the history stays
        // sorted by Id, which EventsSince relies on.
        numbered.Id = ++m_lastId;
        m_history.push_back(numbered);
        m_historyBytes += EventBytes(event);
        // Trims from the oldest end until the bound holds, keeping m_historyBytes equal to the sum
        // for the entries that remain.
        while (qsizetype(m_history.size()) > m_historyBound) {
            m_historyBytes -= EventBytes(m_history.front().Event);
            m_history.pop_front();
        }
        // An error of the server itself names no machine: it has no row.
        if (!event.Machine.isEmpty()) {
            TMachineView &row = Row(event.Machine);
            // Records the outcome the row shows for its last program. It clears LastAsked, so the
            // Refused case sets that field after calling it.
            const auto last = [&](const QString &outcome, const QString &reason = QString()) {
                row.LastProgram = QFileInfo(event.File).fileName();
                row.LastOutcome = outcome;
                row.LastReason = reason;
                row.LastAsked.clear();
                row.LastTime = event.Time;
            };
            using TKind = TServeEvent::TKind;
            switch (event.Kind) {
            case TKind::Opened:
                // The line works again: what went wrong before is over.
                row.LastError.clear();
                row.LastErrorTime = QDateTime();
                break;
            case TKind::Received:
                // A negative byte figure adds nothing to the total but is still kept as LastBytes.
                row.BytesReceived += std::max<qint64>(0, event.Bytes);
                row.LastBytes = event.Bytes;
                break;
            case TKind::Stored:
                ++row.Stored;
                last(u"stored"_s);
                break;
            case TKind::Unchanged:
                last(u"unchanged"_s);
                break;
            case TKind::Incomplete:
                ++row.Incomplete;
                row.LastBytes = event.Bytes;
                last(u"incomplete"_s, event.Text);
                break;
            case TKind::Request:
                ++row.Requests;
                row.Request = event.Text;
                row.RefusalPending = false;
                break;
            case TKind::Refused:
                ++row.Refused;
                row.RefusalPending = true;
                last(u"refused"_s, event.Text);
                // A refusal names no program of its own; the request text is kept in LastAsked
                // instead.
                row.LastProgram = QString();
                row.LastAsked = row.Request;
                break;
            case TKind::Sent:
                ++row.Sent;
                row.BytesSent += std::max<qint64>(0, event.Bytes);
                row.LastBytes = event.Bytes;
                row.Request.clear();
                // A Sent right after a refusal is the refusal's program. It counts toward Sent and
                // BytesSent but not Answered, and it leaves the "refused" outcome showing. Either
                // way the flag is cleared for the next request.
                if (!std::exchange(row.RefusalPending, false)) {
                    ++row.Answered;
                    last(u"sent"_s);
                }
                break;
            case TKind::Error:
                ++row.Errors;
                row.LastError = event.Text;
                row.LastErrorTime = event.Time;
                break;
            default:
                break;
            }
        }
    }
    emit EventAdded(numbered);
    if (!event.Machine.isEmpty())
        emit MachineChanged(event.Machine);
}

void TShopState::ProgressCame(const QString &machine, const TTransferProgress &progress)
{
    {
        const QMutexLocker lock(&m_lock);
        TMachineView &row = Row(machine);
        // Figures that cross from the machine's thread after its transfer ended are old.
        if (!progress.Active || !IsTransferring(row.State))
            return;
        row.Active = true;
        row.Sending = progress.Kind == TTransferFrontEnd::TKind::Send;
        row.Progress = progress;
    }
    emit MachineChanged(machine);
}

QList<TMachineView> TShopState::Machines() const
{
    QList<TMachineView> rows;
    {
        const QMutexLocker lock(&m_lock);
        rows = m_machines.values();
    }
    // Sorted after the lock is released, so the lock is held only for the copy.
    std::sort(rows.begin(), rows.end(),
              [](const TMachineView &a, const TMachineView &b) { return a.Name < b.Name; });
    return rows;
}

std::optional<TMachineView> TShopState::Machine(const QString &name) const
{
    const QMutexLocker lock(&m_lock);
    const auto it = m_machines.constFind(name);
    if (it == m_machines.constEnd())
        return std::nullopt;
    return *it;
}

QList<TShopEvent> TShopState::EventsSince(qint64 id, qsizetype max) const
{
    QList<TShopEvent> events;
    const QMutexLocker lock(&m_lock);
    // Finds the first event whose Id is greater than id. An id of 0 starts at the oldest event
    // kept; an id at or past LastEventId gives an empty list.
    auto it = std::upper_bound(m_history.begin(), m_history.end(), id,
                               [](qint64 v, const TShopEvent &e) { return v < e.Id; });
    for (; it != m_history.end() && events.size() < max; ++it)
        events << *it;
    return events;
}

qint64 TShopState::LastEventId() const
{
    const QMutexLocker lock(&m_lock);
    return m_lastId;
}

qint64 TShopState::EventsDropped() const
{
    const QMutexLocker lock(&m_lock);
    // Ids start at 1 and grow by one, so every id not in the history has left it. For example,
    // 1500 events with a bound of 1000 give 500.
    return m_lastId - qint64(m_history.size());
}

qint64 TShopState::HistoryBytes() const
{
    const QMutexLocker lock(&m_lock);
    return m_historyBytes;
}
