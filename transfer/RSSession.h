#pragma once

#include "lang/RSLng.h"
#include "transfer/RSTrans.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <utility>

class QIODevice;
class TCfgSerial;
class TRSLog;

// What a transfer shows to its user. The window puts it on its machine panel and message
// boxes, the command line on its standard output and error; the transfer itself is the same.
class TTransferFrontEnd
{
public:
    enum class TKind { Send, Receive };

    virtual ~TTransferFrontEnd();

    // A command is about to start: the counter caption (text 1240 for a send, 1260 for a
    // receive) is shown and the follow-up list is trimmed.
    virtual void PrepareTransfer(TKind Kind) = 0;
    // Enters or leaves the transfer state. Leaving it happens on every way out of a command,
    // errors included; the engine's character count has been set to 0 before either call.
    virtual void SetTransferState(bool Active) = 0;
    // One line of the follow-up list (texts 1234 to 1239, already filled).
    virtual void AddFollowup(const QString &Line) = 0;
    // Text 1231 before a send; returns once the user has acknowledged it.
    virtual void ShowPrompt(const QString &Text) = 0;
    // Error 1232 or 1233 of a send: the language's text and the values for its "%s".
    virtual void ShowSendError(const QString &Text, const QStringList &Args) = 0;
    // The send of one file has ended (sent, stopped or refused): the file list unselects it.
    // Path is the full path the send took at its start.
    virtual void FileDone(const QString &Path) = 0;
    // A command has ended (after the transfer state was left and the log was saved): the
    // counter caption goes; after a receive the file list is read anew.
    virtual void TransferFinished(TKind Kind) = 0;
    // The port was closed (status Disconnected), during a command or outside one.
    virtual void PortClosed() = 0;
    // The port stopped working (the device went away, the connection dropped), during a
    // command or outside one; Message says why. Called at once, inside the port's own signal
    // and before the command under way has ended: a front end that shows a window for it does
    // so from its event loop.
    virtual void PortFailed(const QString &Message) = 0;
};

// Where a running command stands, for a progress display. Send: Done and Total are bytes of
// the files (Total their sizes when the command started); Done counts the bytes that have left
// for the line, and ElapsedMs runs from the first of them (a prompt or the wait for the CNC's
// request takes no part). Receive: Done is the bytes taken from the line, Total is -1, and
// ElapsedMs runs from the first byte received to the last (a pause of the CNC, or the idle time
// that ends a receive, takes no part).
struct TTransferProgress {
    bool Active = false;
    TTransferFrontEnd::TKind Kind = TTransferFrontEnd::TKind::Send;
    qint64 Done = 0;
    qint64 Total = -1;
    quint32 ElapsedMs = 0;
    // Bytes per second over the last few seconds; -1 while there are too few of them.
    double RecentRate = -1;
    // The most bytes per second the line carries at its speed; 0 when unknown.
    double LineRate = 0;

    // Percentage 0..100 of a send; -1 when unknown.
    int Percent() const;
    // Bytes per second: over the last few seconds, or since the start while there are fewer.
    // Never above LineRate: what seemed faster went into a buffer that does not say what it
    // holds (a pseudo-terminal's), not onto the line.
    double Rate() const;
    // Bytes per second over the whole of ElapsedMs, as Rate bounded; 0 when unknown.
    double AverageRate() const;
    // Milliseconds left of a send at that rate; -1 when unknown.
    qint64 MsLeft() const;
};

// A rate in kB/s with three figures ("0.96 kB/s"), in the user's locale.
QString RateText(double bytesPerSecond);
// The figures of a running transfer as a display shows them: the rate, and the time left of a
// send ("0.9 kB/s  ·  0:21 left"); empty before the first byte.
QString ProgressFigures(const TTransferProgress &p);

// The rate of the last few seconds of a transfer, from the counts noted as it runs: steady
// enough for a time left that does not jump with every burst of the line, and following a
// change of pace within a few seconds.
class TRateMeter
{
public:
    static constexpr quint32 WindowMs = 4000;

    void Reset() { m_samples.clear(); }
    // Notes the count Done at the time Ms (of a running clock) and returns the bytes per
    // second since the oldest count of the window; -1 while less than a second is known.
    double Sample(quint32 Ms, qint64 Done);

private:
    std::deque<std::pair<quint32, qint64>> m_samples;
};

// The Send and Receive commands and their follow-up, apart from any window: the order of
// their steps, the follow-up lines, the configuration block and the closing separator of the
// log, the log lines of the engine's status changes and bytes, Cancel and Disconnect. The
// window and the command line drive the same session, so both put the same bytes on the line
// and write the same log. It binds itself to the engine's events when created and lives as long
// as the engine. It reads the machine's record through the engine, at the moment it needs it.
// Its follow-up texts come from the language table taken when a command starts: a language
// switch meanwhile changes the next command, not the running one.
//
// A session, its engine, port, log and front end belong to one thread, the one that made them
// and runs their commands: the window's, or a thread of its own per machine, since nothing of a
// transfer is shared with another. From any other thread, Cancel and Disconnect are queued
// calls (QMetaObject::invokeMethod), which run at the command's next look at its event loop.
class TTransferSession : public QObject
{
    Q_OBJECT

public:
    // Engine, Log and FrontEnd must outlive the session.
    TTransferSession(TMySerialCom *Engine, TRSLog *Log, TTransferFrontEnd *FrontEnd,
                     QObject *parent = nullptr);

    TMySerialCom *Engine() const { return m_engine; }
    TRSLog *Log() const { return m_log; }

    // Sends the files (full paths, in order) as one command: one program when there are
    // several. The list is taken as it is at the call: nothing the user does meanwhile changes
    // what is sent. True when every file was sent to its end. A failure (port, unreadable or
    // vanished file, a code or count that is no number) raises Error once the command has
    // ended: the transfer state left, the port closed unless the machine keeps it open, the
    // log saved. Nothing happens (false) for an empty list or while Busy.
    bool Send(const QStringList &Paths);
    // One file of a send: Path names it (in the follow-up, the log and FileDone) and is read,
    // unless Device is given: that one, open for reading, is sent instead, so that what goes
    // out is what the caller opened and checked, whatever takes the path's name meanwhile.
    struct TSendFile {
        QString Path;
        QIODevice *Device = nullptr;
    };
    bool Send(const QList<TSendFile> &Files);

    // Receives into FileName (full path; an existing file is replaced once the first bytes
    // have come, and stays as it was when none come). True when the receive ended at its end
    // code, or after IdleSeconds (above 0) without a byte once the program had begun; false
    // when stopped. Raises Error as Send does; whatever was received before a failure stays in
    // the file.
    bool Receive(const QString &FileName, double IdleSeconds = 0);
    // True when the last receive brought bytes into its file.
    bool Received() const { return m_received; }

    // Stops the running command at its next step (and says so in the log); while Disconnect
    // waits for the line, the output still waiting is dropped and the port closes at once.
    void Cancel();
    // Closes a port left open by a send (and says so in the log). The last send's output that
    // still waits for the line leaves first: for that time the front end is in its transfer
    // state and no command starts, since its open would discard that output.
    void Disconnect();

    // A command runs, or Disconnect waits for the line.
    bool Busy() const { return m_busy || m_closing; }
    TTransferProgress Progress() const;

    // The configuration block that opens every command in the log.
    void LogConfigSummary();
    // Milliseconds since the start of the last command, on a wrapping 32-bit clock.
    quint32 ElapsedMs() const;
    // The log text of a status code ("Sending file: " followed by CurrentFileName for 4).
    QString StatusText(TStatusCode Code) const;

    // The name the log gives the file of the running command: the bare name of a file being
    // sent, the full path of a file being received.
    QString CurrentFileName;

private:
    void StatusChange(TStatusCode Code);
    void TxCode(int Code);
    void TxValue(int Value);
    void RxValue(int Value);
    quint32 Clock() const;
    // The steps every command takes first: busy, the follow-up prepared, the configuration
    // block in the log, the start time noted. Total is the bytes to send, -1 for a receive.
    void BeginCommand(TTransferFrontEnd::TKind Kind, qint64 Total);
    void EndCommand(TTransferFrontEnd::TKind Kind);
    // The line that a failed command ends with.
    void AddStopFollowup(int Number);

    TMySerialCom *m_engine;
    TRSLog *m_log;
    TTransferFrontEnd *m_frontEnd;
    TLngTable m_texts; // the language of the running command
    QElapsedTimer m_clock;
    quint32 m_transferStart = 0;
    bool m_busy = false;
    bool m_closing = false; // Disconnect waits for the output to leave
    TTransferFrontEnd::TKind m_kind = TTransferFrontEnd::TKind::Send;
    qint64 m_total = -1;
    qint64 m_doneBefore = 0; // sizes of the files of this send before the one being sent
    qint64 m_fileSize = 0;   // size of the file being sent
    qint64 m_fileTx = 0;     // data bytes of the file being sent handed to the line
    qint64 m_firstRxMs = -1; // elapsed time of a receive's first byte, -1 before it
    qint64 m_lastRxMs = -1;  // and of its last one
    qint64 m_firstTxMs = -1; // elapsed time of a send's first data byte, -1 before it
    quint32 m_rxReadMs = 0;  // elapsed time of the read whose bytes are being announced
    bool m_received = false;
    mutable TRateMeter m_rate;
};
