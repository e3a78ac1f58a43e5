#pragma once

#include "transfer/RSSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;
class TMachinePanel;
class TRSLog;
class TTransferFiles;
class TTransferSession;

// The window's side of a transfer: the Send, Receive, Cancel and Disconnect commands of the
// machine panel, the save dialog of a receive, the follow-up list, the counter of characters
// and the progress display. The final count and rate stay on show until the next transfer. The
// transfer itself is the session's; this class shows it. It tells the window when a transfer
// starts and ends, so that the window disables, and enables again, whatever could start another
// transfer or change the configuration.
class TTransferController : public QObject, public TTransferFrontEnd
{
    Q_OBJECT

public:
    // Panel: the machine panel whose commands, follow-up list and counter it drives. Files: the
    // file list that a send takes its files from and a receive lands in. Engine and Log: the
    // session's. StoreFile: the machine store, beside which the machines' extra settings lie.
    // Window: its parent, and the owner of its dialogs and message boxes. Panel, Files, Engine
    // and Log must outlive it.
    TTransferController(TMachinePanel *Panel, TTransferFiles *Files, TMySerialCom *Engine,
                        TRSLog *Log, const QString &StoreFile, QWidget *Window);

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
    void PortFailed(const QString &Message) override;

signals:
    // A transfer starts (true), or it has ended (false) on whatever way out of its command,
    // errors included.
    void TransferStateChanged(bool Active);
    // The user has confirmed closing the window during a transfer, which has been stopped: the
    // window closes again.
    void CloseConfirmed();

private:
    bool DlgSaveExecute(const QString &Folder, QString &FileName);
    void ShowProgress(const TTransferProgress &p);
    void NoteFigures();
    void ShowFinalFigures();

    QWidget *m_window;
    TMachinePanel *m_panel;
    TTransferFiles *m_files;
    QString m_storeFile;
    TTransferSession *m_session;
    TSaveDialog m_saveDialog;
    TPortCheck m_portCheck;
    QPointer<QMessageBox> m_closeQuestion;
    bool m_closeConfirmed = false;
    // The last figures of the running or last transfer.
    std::int32_t m_lastCount = 0;
    TTransferProgress m_lastProgress;
};
