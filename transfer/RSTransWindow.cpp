#include "transfer/RSTransWindow.h"

#include "app/RSMain.h"
#include "app/RSPCPanel.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "lang/RSMsg.h"
#include "log/RSLog.h"
#include "platform/ErrorReport.h"
#include "platform/TextFile.h"
#include "transfer/RSMachinePanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace
{

QString RateText(double bytesPerSecond)
{
    return QCoreApplication::translate("TTransferWindow", "%1 kB/s")
        .arg(QString::number(bytesPerSecond / 1000.0, 'f', 1));
}

// "0:07", "12:34", "1:02:03".
QString DurationText(qint64 ms)
{
    const qint64 s = (ms + 999) / 1000;
    const qint64 h = s / 3600;
    const QString mmss = QString::number(s / 60 % 60).rightJustified(h > 0 ? 2 : 1, u'0') + u':' +
                         QString::number(s % 60).rightJustified(2, u'0');
    return h > 0 ? QString::number(h) + u':' + mmss : mmss;
}

} // namespace

TTransferWindow::TTransferWindow(TFMain *Main)
    : QObject(Main), m_main(Main),
      m_session(new TTransferSession(Main->Engine(), Main->Log(), this, this))
{
    setObjectName(u"TransferWindow"_s);
    m_saveDialog = [this](const QString &folder, QString &fileName) {
        return DlgSaveExecute(folder, fileName);
    };

    TMachinePanel *panel = Main->PnlMachine;
    const auto guard = [this](void (TTransferWindow::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(panel->ActSend, &QAction::triggered, this, guard(&TTransferWindow::ActSendExecute));
    connect(panel->ActReceive, &QAction::triggered, this,
            guard(&TTransferWindow::ActReceiveExecute));
    connect(panel->ActCancel, &QAction::triggered, this, guard(&TTransferWindow::ActCancelExecute));
    connect(panel->ActDisconnect, &QAction::triggered, this,
            guard(&TTransferWindow::ActDisconnectExecute));
    connect(panel->TmrTransmittedChar, &QTimer::timeout, this,
            &TTransferWindow::TmrTransmittedCharTimer);
}

void TTransferWindow::SetSaveDialog(TSaveDialog Dialog)
{
    m_saveDialog = Dialog ? std::move(Dialog) : [this](const QString &folder, QString &fileName) {
        return DlgSaveExecute(folder, fileName);
    };
}

void TTransferWindow::ActSendExecute()
{
    if (m_portCheck && !m_portCheck())
        return;
    // What is sent is fixed now: browsing, refreshing or selecting during the send changes
    // nothing of it.
    const QString folder = m_main->PnlPC->CurrentFolder();
    QStringList paths;
    for (const QString &name : m_main->PnlPC->SelectedFileNames())
        paths << folder + name;
    if (paths.isEmpty()) {
        // Nothing would go; say what would.
        MsgInfo(m_main, tr("Select in the list of the PC the files to send (folders are not "
                           "sent)."));
        return;
    }
    m_session->Send(paths);
}

void TTransferWindow::ActReceiveExecute()
{
    if (m_portCheck && !m_portCheck())
        return;
    QString folder = m_main->PnlPC->CurrentFolder();
    QString fileName;
    for (;;) {
        if (!m_saveDialog(folder, fileName))
            return;
        // A link to nothing is asked about as a file would be.
        if (!TextFile::pathTaken(fileName))
            break;
        if (MsgConfirm(m_main, GetLngText(1251), {fileName}) == mrYes)
            break;
        folder = QFileInfo(fileName).absolutePath() + u'/';
    }
    const TMachineExtra extra = ReadMachineExtra(MachineExtraFile(m_main->StoreFileName()),
                                                 m_main->Engine()->Config()->ConfigName);
    m_session->Receive(fileName, extra.IdleTime);
}

bool TTransferWindow::DlgSaveExecute(const QString &Folder, QString &FileName)
{
    QFileDialog dialog(m_main);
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

void TTransferWindow::ActCancelExecute()
{
    m_session->Cancel();
}

void TTransferWindow::ActDisconnectExecute()
{
    m_session->Disconnect();
}

bool TTransferWindow::CloseQuery()
{
    if (!m_session->Busy() || m_closeConfirmed)
        return true;
    if (m_closeQuestion)
        return false;
    // Not a modal loop of its own: the transfer goes on while the question waits.
    auto *box = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(),
                                tr("A transfer is running. Stop it and close the window?"),
                                QMessageBox::Yes | QMessageBox::No, m_main);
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
        m_main->close();
    });
    box->open();
    return false;
}

void TTransferWindow::TrimFollowup()
{
    QPlainTextEdit *memo = m_main->PnlMachine->MemFollowup;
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

void TTransferWindow::PrepareTransfer(TKind Kind)
{
    TMachinePanel *panel = m_main->PnlMachine;
    panel->LblTransmittedCharTitle->setText(GetLngText(Kind == TKind::Send ? 1240 : 1260));
    panel->LblTransmittedCharTitle->show();
    // The figures of the transfer before go now.
    m_lastCount = 0;
    m_lastProgress = {};
    panel->LblTransmittedChar->clear();
    panel->LblTransferRate->clear();
    panel->PgbTransfer->setValue(0);
    TrimFollowup();
}

void TTransferWindow::SetTransferState(bool Active)
{
    TMachinePanel *panel = m_main->PnlMachine;
    m_main->MnuTools->setEnabled(!Active);
    m_main->MnuTools->menuAction()->setEnabled(!Active);
    m_main->PnlPC->TbrPC->setEnabled(!Active);
    m_main->PnlPC->SetFollowing(!Active);
    panel->CbxMachine->setEnabled(!Active);
    panel->SbnConfig->setEnabled(!Active);
    // The button follows its command, so the command goes too.
    panel->ActEditMachine->setEnabled(!Active);
    panel->ActSend->setEnabled(!Active);
    panel->ActReceive->setEnabled(!Active);
    panel->ActCancel->setEnabled(Active);
    panel->ActDisconnect->setVisible(!Active && m_main->Engine()->ComPort()->IsOpen());

    if (!Active) {
        panel->TmrTransmittedChar->stop();
        ShowFinalFigures();
        return;
    }
    panel->LblTransmittedChar->clear();
    panel->PgbTransfer->setVisible(m_session->Progress().Kind == TKind::Send);
    panel->PgbTransfer->setValue(0);
    panel->LblTransferRate->clear();
    panel->LblTransferRate->show();
    panel->TmrTransmittedChar->start();
}

void TTransferWindow::TmrTransmittedCharTimer()
{
    NoteFigures();
    const std::int32_t count = m_main->Engine()->NbTransmittedChar();
    m_main->PnlMachine->LblTransmittedChar->setText(count > 0 ? QString::number(count) : QString());
    ShowProgress(m_lastProgress);
}

void TTransferWindow::NoteFigures()
{
    // The engine's count is back to 0 by the time the command leaves the transfer state: the
    // figures are noted as the transfer goes, last at the follow-up line that ends each file.
    if (const std::int32_t count = m_main->Engine()->NbTransmittedChar(); count > 0)
        m_lastCount = count;
    if (const TTransferProgress p = m_session->Progress(); p.Active)
        m_lastProgress = p;
}

void TTransferWindow::ShowFinalFigures()
{
    TMachinePanel *panel = m_main->PnlMachine;
    const TTransferProgress &p = m_lastProgress;
    panel->LblTransmittedChar->setText(m_lastCount > 0 ? QString::number(m_lastCount) : QString());
    // The rate over the whole transfer, which the user can compare from one transfer to the
    // next.
    panel->LblTransferRate->setText(p.Done > 0 && p.ElapsedMs > 0
                                        ? RateText(double(p.Done) * 1000.0 / double(p.ElapsedMs))
                                        : QString());
    panel->LblTransferRate->setVisible(!panel->LblTransferRate->text().isEmpty());
    if (p.Active && p.Kind == TKind::Send)
        panel->PgbTransfer->setValue(std::max(0, p.Percent()));
    panel->PgbTransfer->setVisible(p.Active && p.Kind == TKind::Send && p.Done > 0);
}

void TTransferWindow::ShowProgress(const TTransferProgress &p)
{
    TMachinePanel *panel = m_main->PnlMachine;
    if (!p.Active)
        return;
    QString text;
    if (p.Done > 0)
        text = RateText(p.Rate());
    if (p.Kind == TKind::Send) {
        panel->PgbTransfer->setValue(std::max(0, p.Percent()));
        if (const qint64 left = p.MsLeft(); left >= 0 && p.Done > 0)
            text += u"  \u00b7  "_s + tr("%1 left").arg(DurationText(left));
    }
    panel->LblTransferRate->setText(text);
}

void TTransferWindow::AddFollowup(const QString &Line)
{
    NoteFigures();
    m_main->PnlMachine->AddFollowup(Line);
}

void TTransferWindow::ShowPrompt(const QString &Text)
{
    MsgInfo(m_main, Text);
}

void TTransferWindow::ShowSendError(const QString &Text, const QStringList &Args)
{
    MsgError(m_main, Text, Args);
}

void TTransferWindow::FileDone(const QString &Path)
{
    NoteFigures();
    // The list shows another folder by now when the user went there during the send: the
    // entry of the same name there was not sent.
    TPCPanel *pc = m_main->PnlPC;
    const QFileInfo info(Path);
    if (info.absolutePath() + u'/' != pc->CurrentFolder())
        return;
    pc->DeselectEntry(info.fileName());
    pc->LvFileList->viewport()->update();
}

void TTransferWindow::TransferFinished(TKind Kind)
{
    TMachinePanel *panel = m_main->PnlMachine;
    if (Kind == TKind::Receive)
        m_main->PnlPC->ActReadDir->trigger();
    // The caption stays with the final count until the next transfer.
    panel->LblTransmittedCharTitle->setVisible(!panel->LblTransmittedChar->text().isEmpty());
}

void TTransferWindow::PortClosed()
{
    m_main->PnlMachine->ActDisconnect->setVisible(false);
}
