#pragma once

#include <QWidget>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

// The right-hand machine panel of the main window: the machine choice, the follow-up list of
// a transfer's operations, the transfer commands and the counter of transmitted characters.
// It owns the controls and their commands; the main window and the transfer commands drive them.
class TMachinePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TMachinePanel(QWidget *parent = nullptr);

    QLabel *PnlMachineTitle;
    QLabel *LblMachine;
    QComboBox *CbxMachine;
    QToolButton *SbnConfig;
    QLabel *LblFollowup;
    QPlainTextEdit *MemFollowup;
    QPushButton *BbnReceive;
    QPushButton *BbnSend;
    QPushButton *BbnCancel;
    QPushButton *BbnDisconnect;
    QLabel *LblTransmittedCharTitle;
    QLabel *LblTransmittedChar;
    QTimer *TmrTransmittedChar;
    // How far a transfer is: the share of the files sent, with the rate and the time left of a
    // send, or the rate of a receive. Shown only during a transfer.
    QProgressBar *PgbTransfer;
    QLabel *LblTransferRate;

    QAction *ActChangeMachine;
    QAction *ActEditMachine;
    QAction *ActReceive;
    QAction *ActSend;
    QAction *ActCancel;
    QAction *ActDisconnect;

    // Adds one line at the end of the follow-up list.
    void AddFollowup(const QString &line);

protected:
    // A follow-up line wider than the list (a long path) shows whole as the hint of that line.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Makes a push button stand for an action, as a control linked to a command does: it shows the
// action's caption (unless glyphOnly), hint, enabled state and visibility, and a click runs it.
void BindButtonToAction(QAbstractButton *button, QAction *action, bool glyphOnly = false);
