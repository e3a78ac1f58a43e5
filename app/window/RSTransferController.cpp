#include "app/window/RSTransferController.h"

#include "app/window/RSMachinePanel.h"
#include "app/window/RSTransferFiles.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "history/RSHistory.h"
#include "lang/RSLng.h"
#include "lang/RSMsg.h"
#include "log/RSLog.h"
#include "platform/ErrorReport.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QTimer>

using namespace Qt::StringLiterals;

TTransferController::TTransferController(TMachinePanel *Panel, TTransferFiles *Files,
                                         TMySerialCom *Engine, TRSLog *Log,
                                         const QString &StoreFile, QWidget *Window)
    : QObject(Window), m_window(Window), m_panel(Panel), m_files(Files), m_storeFile(StoreFile),
      m_session(new TTransferSession(Engine, Log, this, this))
{
    setObjectName(u"TransferController"_s);
    m_saveDialog = [this](const QString &folder, QString &fileName) {
        return DlgSaveExecute(folder, fileName);
    };

    const auto guard = [this](void (TTransferController::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_panel->ActSend, &QAction::triggered, this,
            guard(&TTransferController::ActSendExecute));
    connect(m_panel->ActReceive, &QAction::triggered, this,
            guard(&TTransferController::ActReceiveExecute));
    connect(m_panel->ActCancel, &QAction::triggered, this,
            guard(&TTransferController::ActCancelExecute));
    connect(m_panel->ActDisconnect, &QAction::triggered, this,
            guard(&TTransferController::ActDisconnectExecute));
    connect(m_panel->TmrTransmittedChar, &QTimer::timeout, this,
            &TTransferController::TmrTransmittedCharTimer);
}

void TTransferController::SetSaveDialog(TSaveDialog Dialog)
{
    m_saveDialog = Dialog ? std::move(Dialog) : [this](const QString &folder, QString &fileName) {
        return DlgSaveExecute(folder, fileName);
    };
}

void TTransferController::ActSendExecute()
{
    if (m_portCheck && !m_portCheck())
        return;
    // What is sent is fixed now: browsing, refreshing or selecting during the send changes
    // nothing of it.
    const QString folder = m_files->CurrentFolder();
    QStringList paths;
    for (const QString &name : m_files->SelectedFileNames())
        paths << folder + name;
    if (paths.isEmpty()) {
        // Nothing would go; say what would.
        MsgInfo(m_window, tr("Select in the list of the PC the files to send (folders are not "
                             "sent)."));
        return;
    }
    m_session->Send(paths);
}

void TTransferController::ActReceiveExecute()
{
    if (m_portCheck && !m_portCheck())
        return;
    QString folder = m_files->CurrentFolder();
    QString fileName;
    for (;;) {
        if (!m_saveDialog(folder, fileName))
            return;
        // A link to nothing is asked about as a file would be.
        if (!TextFile::pathTaken(fileName))
            break;
        if (MsgConfirm(m_window, GetLngText(1251), {fileName}) == mrYes)
            break;
        folder = QFileInfo(fileName).absolutePath() + u'/';
    }
    const TCfgSerial &machine = *m_session->Engine()->Config();
    const TMachineExtra extra = ReadMachineExtra(MachineExtraFile(m_storeFile), machine.ConfigName);
    // A program received into the machine's folder becomes a version of its history.
    TReceiveHistory history(machine.WorkingDir, fileName, machine.ConfigName, extra.History);
    m_session->Receive(fileName, extra.IdleTime);
    if (m_session->Received())
        history.Commit();
    if (!history.Failure.isEmpty())
        ReportError(tr("The program was received, but its history keeps no version of it: %1")
                        .arg(history.Failure));
}

bool TTransferController::DlgSaveExecute(const QString &Folder, QString &FileName)
{
    QFileDialog dialog(m_window);
    dialog.setObjectName(u"DlgSave"_s);
    // The program's own dialog: the same on every desktop, and one a test can fill in.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An existing file is the command's question, asked with the program's own message box.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString everyFile = tr("All files (*.*)");
    dialog.setNameFilters({everyFile, tr("Text files (*.txt)"), tr("ISO files (*.iso)")});
    // "*.*" stands for every file, also one whose name has no dot (a part program often has
    // none), as it always did; the dialog itself would list only names with a dot.
    const auto listEveryFile = [&dialog, everyFile](const QString &filter) {
        if (filter != everyFile)
            return;
        if (auto *model = dialog.findChild<QFileSystemModel *>())
            model->setNameFilters({u"*"_s});
    };
    connect(&dialog, &QFileDialog::filterSelected, &dialog, listEveryFile);
    listEveryFile(dialog.selectedNameFilter());
    dialog.setDefaultSuffix(u"txt"_s);
    dialog.setDirectory(Folder);
    if (!FileName.isEmpty())
        dialog.selectFile(QFileInfo(FileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return !FileName.isEmpty();
}

void TTransferController::ActCancelExecute()
{
    m_session->Cancel();
}

void TTransferController::ActDisconnectExecute()
{
    m_session->Disconnect();
}

bool TTransferController::CloseQuery()
{
    if (!m_session->Busy() || m_closeConfirmed)
        return true;
    if (m_closeQuestion)
        return false;
    // Not a modal loop of its own: the transfer goes on while the question waits.
    auto *box = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(),
                                tr("A transfer is running. Stop it and close the window?"),
                                QMessageBox::Yes | QMessageBox::No, m_window);
    box->setObjectName(u"MsgCloseQuestion"_s);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_closeQuestion = box;
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (box->standardButton(box->clickedButton()) != QMessageBox::Yes)
            return;
        if (m_session->Busy())
            m_session->Cancel();
        m_closeConfirmed = true;
        emit CloseConfirmed();
    });
    box->open();
    return false;
}

void TTransferController::TrimFollowup()
{
    QPlainTextEdit *memo = m_panel->MemFollowup;
    QTextDocument *document = memo->document();
    const int lines = document->isEmpty() ? 0 : document->blockCount();
    if (lines <= 250)
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 50);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TTransferController::PrepareTransfer(TKind Kind)
{
    m_panel->LblTransmittedCharTitle->setText(GetLngText(Kind == TKind::Send ? 1240 : 1260));
    m_panel->LblTransmittedCharTitle->show();
    // The figures of the transfer before go now.
    m_lastCount = 0;
    m_lastProgress = {};
    m_panel->LblTransmittedChar->clear();
    m_panel->LblTransferRate->clear();
    m_panel->PgbTransfer->setValue(0);
    TrimFollowup();
}

void TTransferController::SetTransferState(bool Active)
{
    emit TransferStateChanged(Active);
    m_panel->ActSend->setEnabled(!Active);
    m_panel->ActReceive->setEnabled(!Active);
    m_panel->ActCancel->setEnabled(Active);
    m_panel->ActDisconnect->setVisible(!Active && m_session->Engine()->ComPort()->IsOpen());

    if (!Active) {
        m_panel->TmrTransmittedChar->stop();
        ShowFinalFigures();
        return;
    }
    m_panel->LblTransmittedChar->clear();
    m_panel->PgbTransfer->setVisible(m_session->Progress().Kind == TKind::Send);
    m_panel->PgbTransfer->setValue(0);
    m_panel->LblTransferRate->clear();
    m_panel->LblTransferRate->show();
    m_panel->TmrTransmittedChar->start();
}

void TTransferController::TmrTransmittedCharTimer()
{
    NoteFigures();
    const std::int32_t count = m_session->Engine()->NbTransmittedChar();
    m_panel->LblTransmittedChar->setText(count > 0 ? QString::number(count) : QString());
    ShowProgress(m_lastProgress);
}

void TTransferController::NoteFigures()
{
    // The engine's count is back to 0 by the time the command leaves the transfer state: the
    // figures are noted as the transfer goes, last at the follow-up line that ends each file.
    if (const std::int32_t count = m_session->Engine()->NbTransmittedChar(); count > 0)
        m_lastCount = count;
    if (const TTransferProgress p = m_session->Progress(); p.Active)
        m_lastProgress = p;
}

void TTransferController::ShowFinalFigures()
{
    const TTransferProgress &p = m_lastProgress;
    m_panel->LblTransmittedChar->setText(m_lastCount > 0 ? QString::number(m_lastCount)
                                                         : QString());
    // The rate over the whole transfer, which the user can compare from one transfer to the
    // next.
    m_panel->LblTransferRate->setText(p.AverageRate() > 0 ? RateText(p.AverageRate()) : QString());
    m_panel->LblTransferRate->setVisible(!m_panel->LblTransferRate->text().isEmpty());
    if (p.Active && p.Kind == TKind::Send)
        m_panel->PgbTransfer->setValue(std::max(0, p.Percent()));
    m_panel->PgbTransfer->setVisible(p.Active && p.Kind == TKind::Send && p.Done > 0);
}

void TTransferController::ShowProgress(const TTransferProgress &p)
{
    if (!p.Active)
        return;
    if (p.Kind == TKind::Send)
        m_panel->PgbTransfer->setValue(std::max(0, p.Percent()));
    m_panel->LblTransferRate->setText(ProgressFigures(p));
}

void TTransferController::AddFollowup(const QString &Line)
{
    NoteFigures();
    m_panel->AddFollowup(Line);
}

void TTransferController::ShowPrompt(const QString &Text)
{
    MsgInfo(m_window, Text);
}

void TTransferController::ShowSendError(const QString &Text, const QStringList &Args)
{
    MsgError(m_window, Text, Args);
}

void TTransferController::FileDone(const QString &Path)
{
    NoteFigures();
    m_files->FileSent(Path);
}

void TTransferController::TransferFinished(TKind Kind)
{
    if (Kind == TKind::Receive)
        m_files->ReceiveEnded();
    // The caption stays with the final count until the next transfer.
    m_panel->LblTransmittedCharTitle->setVisible(!m_panel->LblTransmittedChar->text().isEmpty());
}

void TTransferController::PortClosed()
{
    m_panel->ActDisconnect->setVisible(false);
}

void TTransferController::PortFailed(const QString &Message)
{
    // A message box from the event loop, not from inside the port's own signal.
    QMetaObject::invokeMethod(
        this, [Message] { ReportError(Message); }, Qt::QueuedConnection);
}
