#pragma once

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "log/RSLog.h"
#include "transfer/RSSession.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

class QEventLoop;
class QIODevice;
class THistory;
class THistoryPush;
class QThread;
class QTimer;
class TMySerialCom;

// What a served machine is doing.
enum class TServeState : std::uint8_t {
    Stopped,   // not served (before the start, after the stop)
    Open,      // the port is held, the machine may punch
    Receiving, // the machine punches
    Sending,   // a requested program goes out
    Waiting,   // the request delay runs, or the machine's transmit-request code is awaited
    Error,     // the port cannot be opened or went away; it is tried again
};

// A thing that happened on a served machine, one line of the server's journal.
struct TServeEvent {
    enum class TKind : std::uint8_t {
        Opened,   // the port is held (at the start, and again after an error)
        Received, // a program came in: Bytes, File its temporary name
        Stored,   // the program that came in took its name: File, Bytes; Text, the lines
                  // added and removed when it replaced one
        // The program that came in is the one stored under its name: File, Bytes
        Unchanged,
        Backup, // an existing file was moved aside first: File its new name
        // A program that is not whole (cut short, or its folder could not take it) was kept
        // apart: File where, Bytes, Text why
        Incomplete,
        Request, // a request program came in: Text what it asks for
        Sent,    // a program went out: File (a generated one: its name alone), Bytes
        Refused, // a request could not be served: Text why; the answer program went out
        Error,   // Text the cause; File, when a file is concerned; Bytes, of a punch dropped
        Closed,  // the port was let go (the stop); Text, how many receives were no program
    };
    TKind Kind = TKind::Error;
    QString Machine;
    QDateTime Time; // local time with its offset
    QString Text;
    QString File; // full path
    qint64 Bytes = -1;

    // An event of the machine that happens now.
    static TServeEvent Now(TKind kind, const QString &machine, const QString &text = QString(),
                           const QString &file = QString(), qint64 bytes = -1);
};

// A machine as the server serves it: its record, its server settings and its own transfer log.
// Config.WorkingDir is the folder as the store names it: a served machine whose folder is
// missing stores and sends nothing until it is there.
struct TServedMachine {
    TCfgSerial Config;
    TMachineExtra Extra;
    // Where a program is kept apart when the machine's folder cannot take it.
    QString IncompleteFolder;
    // The machine's own log file; the log follows the program's log settings.
    QString LogFile;
    bool LogEnabled = true;
    TRSLog::TLogItems LogItems;
};

// The timing of the server that is not the machine's: how often a port that cannot be opened
// is tried again. Tests shorten it.
struct TServeTiming {
    int RetryMs = 5000;
};

// One served machine: its port held open, what it punches taken in, stored under the program's
// name or answered as a request. It owns a copy of the record, the port, the engine, the
// session with a front end of its own and its log; all of them live in the thread that runs
// Run(), so that a long send on one machine never delays another. Its signals cross to the
// server's thread queued.
class TMachineServer : public QObject
{
    Q_OBJECT

public:
    TMachineServer(TServedMachine machine, TServeTiming timing, QObject *parent = nullptr);
    ~TMachineServer() override;

    const QString &Name() const { return m_machine.Config.ConfigName; }

    // Serves until Stop(); runs in the thread the object lives in, and emits Finished at the end.
    void Run();
    // From any thread: a transfer under way stops as Cancel does (what was received is kept apart),
    // the port is let go, Run returns.
    void Stop();

signals:
    void StateChanged(const QString &machine, TServeState state, const QString &text);
    void Event(const TServeEvent &event);
    // Where the program coming in or going out stands, a few times a second while it moves.
    void Progress(const QString &machine, const TTransferProgress &progress);
    void Finished(const QString &machine);

private:
    class TFrontEnd;

    void Serve();
    bool FolderThere();
    bool HoldPort();
    void ReceiveOne();
    // Whether the receive's Data is line noise, not a program.
    bool IsNoise(const QString &data) const;
    // The idle time of the machine, or the server's when it has none.
    int IdleMs() const;
    // The line has carried nothing for the idle time, or is looked at again until it has: the
    // bytes punched outside a program since the last report are told.
    void LineRests();
    void ReportNoise();
    // The port stopped working: the receive or send under way ends, the line is tried again.
    void PortFailed(const QString &message);
    void TellOpened();
    // An error event, unless it is the last one told (a failure told once, however often
    // tried).
    void ReportOnce(const QString &message, const QString &file = QString());
    // Why the receive that just ended brought no whole program (Failure: the error that ended
    // it); empty when it did.
    QString CutShort(const QString &failure) const;
    // What came in whole: a request of the machine is answered, any other program stored.
    void StoreOrAnswer(const QString &temporary, qint64 bytes);
    // Stores the program under its name (Head: its first bytes), an older file of that name
    // moved aside first.
    void StoreProgram(const QString &temporary, const QByteArray &head, qint64 bytes);
    // The history of the machine's folder, opened (or made) at its first use; null when the
    // machine keeps none, or it cannot be opened now (told as an error, tried again next time).
    THistory *History();
    // Commits the program stored under Target and has it pushed; a failure is an error event,
    // the next commit catches up. The lines added and removed, or empty when not known.
    QString CommitStored(const QString &target);
    // Of the program Name's dated backups in Folder, removes the oldest beyond MaxBackups.
    void RemoveOldBackups(const QString &folder, const QString &name);
    // Moves a program that is not whole into the folder Incomplete of the machine's folder, or
    // of IncompleteFolder when that cannot be written, named as it would have been stored with
    // the moment before the extension, and reports it.
    void KeepApart(const QString &path, qint64 bytes, const QString &reason);
    // Keeps apart what receives of an earlier run left in the machine's folder.
    void TakeInLeftovers();
    void LetPortGo();
    // Sends the answer to a request program, after the machine's request delay.
    void Answer(const QByteArray &program);
    bool SendProgram(QIODevice &program, const QString &file);
    void ReportDropped(qsizetype punched, const QString &text);
    void Pause(int ms);
    void SetState(TServeState state, const QString &text = QString());
    void Emit(TServeEvent::TKind kind, const QString &text, const QString &file = QString(),
              qint64 bytes = -1);
    void Release();

    TServedMachine m_machine;
    TServeTiming m_timing;
    TServeState m_state = TServeState::Stopped;
    QString m_lastError;   // reported once per change
    QString m_portFailure; // why the port went away during the receive under way
    QString m_diskProblem; // why the receive under way could not go to the machine's folder
    bool m_leftoversTaken = false;
    // Programs kept apart as copies, whose folder would not let them go: removed once it does.
    QStringList m_stranded;
    int m_feedOnly = 0;          // receives that brought nothing but tape feed or flow control
    bool m_toldTooLarge = false; // the receive under way was told to be too large
    // Punched bytes outside a program since the last report: receives that were line noise,
    // and, of the engine's count of bytes passed over before a start code, what m_skippedSeen
    // does not hold yet.
    qint64 m_noiseBytes = 0;
    qint64 m_skippedSeen = 0;
    QTimer *m_lineRests = nullptr;
    QElapsedTimer m_lineClock;
    qint64 m_lastRxMs = 0; // on m_lineClock
    // Since the port was last opened; a line that went away sooner is unsteady.
    QElapsedTimer m_heldFor;
    bool m_unsteady = false;
    QTimer *m_steady = nullptr; // tells an unsteady line open once it has held
    std::atomic_bool m_stopping{false};
    TRSLog *m_log = nullptr;
    TFrontEnd *m_frontEnd = nullptr;
    TMySerialCom *m_engine = nullptr;
    TTransferSession *m_session = nullptr;
    std::unique_ptr<THistory> m_history;
    THistoryPush *m_push = nullptr;
    QString m_pushFailure; // told once per change
    QEventLoop *m_pause = nullptr;
    QTimer *m_progress = nullptr; // runs while a program comes in or goes out
};

// The server of a shop: every machine it is given served at once, each in a thread of its own.
// Lives in the thread that creates it (the window's, or the command line's); its signals come
// in that thread.
class TShopServer : public QObject
{
    Q_OBJECT

public:
    explicit TShopServer(QObject *parent = nullptr);
    // Stops every machine and waits for their threads.
    ~TShopServer() override;

    void SetTiming(const TServeTiming &timing) { m_timing = timing; }

    // Starts serving the machines that are not served yet (by name).
    void Start(const QList<TServedMachine> &machines);
    // Asks every machine to stop; Finished comes once all have ended.
    void Stop();
    // Stops one machine; false when it is not served.
    bool Stop(const QString &machine);
    // Stops every machine and waits for their threads, pumping nothing.
    void StopAndWait();

    // Whether the machine is served right now (a manual transfer must then leave its port).
    bool IsServed(const QString &machine) const;
    bool IsRunning() const { return !m_machines.isEmpty(); }
    QStringList Machines() const { return m_machines.keys(); }
    TServeState State(const QString &machine) const;

signals:
    void StateChanged(const QString &machine, TServeState state, const QString &text);
    void Event(const TServeEvent &event);
    void Progress(const QString &machine, const TTransferProgress &progress);
    // A machine has stopped serving.
    void MachineFinished(const QString &machine);
    // The last served machine has stopped.
    void Finished();

private:
    struct TRunning {
        TMachineServer *Server = nullptr;
        QThread *Thread = nullptr;
        TServeState State = TServeState::Stopped;
    };
    void MachineEnded(const QString &machine);

    TServeTiming m_timing;
    QHash<QString, TRunning> m_machines;
};

// Whether a program comes in or goes out.
bool IsTransferring(TServeState state);
// The word of a state and of an event kind, as the journal writes them ("open", "stored").
QString ServeStateName(TServeState state);
QString ServeEventName(TServeEvent::TKind kind);
// The event as one logfmt line, as a journal or a log collector takes it:
// time=2026-12-14T16:30:05.123+01:00 machine="MILL 1" event=stored file="/shop/O1234.NC"
// bytes=1234; values quoted with '"' and '\' escaped, control characters as \n, \r, \t, \xHH.
QString ServeEventLine(const TServeEvent &event);

// The machine's name as its files are named: everything but letters, digits, "-" and "_" as
// "_" ("MILL_1").
QString ServeSafeName(const QString &machine);
// The machine's own log file in Folder: the program's base name, the machine's safe name and
// ".log" ("vespira-MILL_1.log").
QString ServeLogFile(const QString &folder, const QString &baseName, const QString &machine);
// Where the machine's programs are kept apart when its folder cannot take them: the folder
// "incomplete" of Folder (the data folder), and in it one of the machine's safe name.
QString ServeIncompleteFolder(const QString &folder, const QString &machine);

Q_DECLARE_METATYPE(TServeEvent)
Q_DECLARE_METATYPE(TServeState)
Q_DECLARE_METATYPE(TTransferProgress)
