#pragma once

#include "serve/RSServer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

// What the shop's watchers see of one served machine: its state, the transfer under way or the
// bytes of the last one, the last program it punched or was sent with its outcome, the last
// error, the request being answered, and counts since the server started.
struct TMachineView {
    QString Name;
    TServeState State = TServeState::Stopped;
    QString StateText;

    // A program comes in or goes out; Progress holds its latest figures (not Active until the
    // first come).
    bool Active = false;
    bool Sending = false;
    TTransferProgress Progress;
    // The bytes of the last transfer that ended; -1 from the start of the next one.
    qint64 LastBytes = -1;

    // The last program: its file's name, what became of it ("stored", "sent", "incomplete",
    // "refused") and why, for one kept apart or refused; for a refusal, what was asked.
    QString LastProgram;
    QString LastOutcome;
    QString LastReason;
    QString LastAsked;
    QDateTime LastTime;

    QString LastError; // goes once the port opens again
    QDateTime LastErrorTime;

    // The request being answered, until its answer goes out.
    QString Request;
    // The answer to it was refused (the Sent event that follows is its refusal's program).
    bool RefusalPending = false;

    // Counters since the server started.
    qint64 BytesReceived = 0;
    qint64 BytesSent = 0;
    qint64 Stored = 0;
    qint64 Sent = 0;
    qint64 Incomplete = 0;
    qint64 Requests = 0;
    qint64 Answered = 0;
    qint64 Refused = 0;
    qint64 Errors = 0;

    friend bool operator==(const TMachineView &, const TMachineView &) = default;
};

// An event of the server with its number in the history; numbers grow by one from 1.
struct TShopEvent {
    qint64 Id = 0;
    TServeEvent Event;
};

// The shop's state as its watchers see it: one row per served machine and a bounded history
// of the latest events. It is fed in the thread it lives in (the server's: the shop server
// delivers its machines' signals there) and read from any thread (the HTTP front's workers),
// under its own lock; a reader gets copies. The server window's table, the page, its JSON, the
// metrics and MQTT all show what one such state made of the server's signals.
class TShopState : public QObject
{
    Q_OBJECT

public:
    // History: how many of the latest events are kept.
    explicit TShopState(QString serverName, int history = 1000, QObject *parent = nullptr);

    // Takes in what the server tells from now on.
    void Follow(TShopServer &server);
    // Machines to show before they tell anything (the served ones, stopped until they open).
    void AddMachines(const QStringList &names);

    void StateChanged(const QString &machine, TServeState state, const QString &text);
    void EventCame(const TServeEvent &event);
    void ProgressCame(const QString &machine, const TTransferProgress &progress);

    // Copies, from any thread.
    QString ServerName() const { return m_serverName; }
    QDateTime StartTime() const { return m_start; }
    QList<TMachineView> Machines() const; // by name
    std::optional<TMachineView> Machine(const QString &name) const;
    // The events after Id that the history still holds, oldest first, at most Max.
    QList<TShopEvent> EventsSince(qint64 id, qsizetype max = 1000) const;
    qint64 LastEventId() const;
    // Events that left the history, and the bytes the history holds (its texts and names).
    qint64 EventsDropped() const;
    qint64 HistoryBytes() const;

signals:
    // A machine's row changed (its state, its transfer, its last program or error).
    void MachineChanged(const QString &machine);
    void EventAdded(const TShopEvent &event);

private:
    TMachineView &Row(const QString &machine);

    const QString m_serverName;
    const QDateTime m_start;
    const int m_historyBound;
    mutable QMutex m_lock;
    QHash<QString, TMachineView> m_machines;
    std::deque<TShopEvent> m_history;
    qint64 m_lastId = 0;
    qint64 m_historyBytes = 0;
};

Q_DECLARE_METATYPE(TShopEvent)
