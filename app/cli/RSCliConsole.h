#pragma once

#include "transfer/RSSession.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <functional>

// The command line's console: what it writes on standard output and standard error, the
// progress line of a transfer, the prompt before a send, and Ctrl+C.

// The program's name, which begins every message line.
QString ProgramName();

// Writes the text as it stands, in the local encoding, at once.
void WriteText(FILE *stream, const QString &text);

// One or more lines: control characters, which a name or a message may carry from a file,
// are shown escaped rather than sent to the terminal.
void PrintLine(FILE *stream, const QString &line);

// Exit statuses of the command line.
constexpr int ExitDone = 0;   // every file sent, or the receive ended as asked
constexpr int ExitFailed = 1; // stopped or failed
constexpr int ExitUsage = 2;  // the arguments name something wrong; nothing was done

// Writes the usage error (one line on standard error) and returns ExitUsage.
int CommandLineUsageError(const QString &problem);

// The progress line on standard error, redrawn every 100 ms while a transfer runs, and only
// when standard error is a terminal. It is wiped before any other line is printed.
class TProgressLine
{
public:
    TProgressLine();
    ~TProgressLine();
    TProgressLine(const TProgressLine &) = delete;
    TProgressLine &operator=(const TProgressLine &) = delete;

    void SetSession(const TTransferSession *session) { m_session = session; }
    void Start();
    void Stop();
    void Wipe();

private:
    void Draw();

    const bool m_enabled;
    const TTransferSession *m_session = nullptr;
    QTimer m_timer;
    bool m_shown = false;
};

// The command line's side of a transfer: follow-up lines on standard output, errors on
// standard error, the prompt on the terminal, the progress line.
class TCliFrontEnd final : public TTransferFrontEnd
{
public:
    explicit TCliFrontEnd(bool answerPrompt) : m_answerPrompt(answerPrompt) {}

    void SetSession(TTransferSession *session);

    void PrepareTransfer(TKind) override {}
    void SetTransferState(bool Active) override;
    void AddFollowup(const QString &Line) override;
    void ShowPrompt(const QString &Text) override;
    void ShowSendError(const QString &Text, const QStringList &Args) override;
    void FileDone(const QString &) override {}
    void TransferFinished(TKind) override { m_progress.Stop(); }
    void PortClosed() override {}
    void PortFailed(const QString &Message) override;

    // The user asked to stop: a waiting prompt gives up.
    void StopRequested() { m_promptLoop.quit(); }

private:
    void WaitForEnter();

    const bool m_answerPrompt;
    TTransferSession *m_session = nullptr;
    TProgressLine m_progress;
    QEventLoop m_promptLoop;
};

// Runs a transfer with Ctrl+C (and SIGTERM) bound to the session's Cancel; a second Ctrl+C
// ends the program at once. Returns whether the user asked to stop.
bool WithStopSignal(TTransferSession &session, TCliFrontEnd &frontEnd,
                    const std::function<void()> &transfer);
