#pragma once

#include "transfer/RSTransCmd.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class TFMain;
class TTransferSession;

// The main window's side of a transfer: the Send, Receive, Cancel and Disconnect commands of
// the machine panel, the save dialog of a receive, the transfer state that disables whatever
// could start another transfer or change the configuration, the follow-up list, the counter of
// characters and the progress display. The final count and rate stay on show until the next
// transfer. The transfer itself is the session's; this class shows
// it. Created by the main window with the window as its parent, after the engine and the log.
class TTransferWindow : public QObject, public TTransferFrontEnd
{
    Q_OBJECT

public:
    explicit TTransferWindow(TFMain *Main);

    TTransferSession *Session() const { return m_session; }

    // Asks for the file a receive writes, starting in Folder: true with FileName set, false
    // when the user cancelled. The default shows DlgSave; a test may put another in its place.
    using TSaveDialog = std::function<bool(const QString &Folder, QString &FileName)>;
    void SetSaveDialog(TSaveDialog Dialog);
    // Asked before Send or Receive touches the line: false leaves the command undone, the check
    // having told the user why. Without one, every transfer may start.
    using TPortCheck = std::function<bool()>;
    void SetPortCheck(TPortCheck Check) { m_portCheck = std::move(Check); }

    void ActSendExecute();
    void ActReceiveExecute();
    void ActCancelExecute();
    void ActDisconnectExecute();
    void TmrTransmittedCharTimer();
    // Before a transfer: a list of more than 250 lines loses its first 50.
    void TrimFollowup();

    // Whether the window may close now. During a transfer it asks first, without holding the
    // transfer up, and returns false: No leaves the transfer running; Yes stops it as Cancel
    // does and closes the window again.
    bool CloseQuery();

    // TTransferFrontEnd
    void PrepareTransfer(TKind Kind) override;
    void SetTransferState(bool Active) override;
    void AddFollowup(const QString &Line) override;
    void ShowPrompt(const QString &Text) override;
    void ShowSendError(const QString &Text, const QStringList &Args) override;
    void FileDone(const QString &Path) override;
    void TransferFinished(TKind Kind) override;
    void PortClosed() override;

private:
    bool DlgSaveExecute(const QString &Folder, QString &FileName);
    void ShowProgress(const TTransferProgress &p);
    void NoteFigures();
    void ShowFinalFigures();

    TFMain *m_main;
    TTransferSession *m_session;
    TSaveDialog m_saveDialog;
    TPortCheck m_portCheck;
    QPointer<QMessageBox> m_closeQuestion;
    bool m_closeConfirmed = false;
    // The last figures of the running or last transfer.
    std::int32_t m_lastCount = 0;
    TTransferProgress m_lastProgress;
};
