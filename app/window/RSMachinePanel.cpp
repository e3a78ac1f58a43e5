/*
 * Builds the machine panel and links its push buttons to commands. The constructor creates the
 * controls, the six actions and the layout. BindButtonToAction keeps each button a mirror of its
 * action, so the code driving the panel enables, hides or renames actions and never the buttons.
 * Editing the machine box triggers ActChangeMachine, whose hints the box takes over. The follow-up
 * list's viewport is filtered so that eventFilter can show a cut-off line whole as its tooltip,
 * and AddFollowup appends to that list.
 */
#include "app/window/RSMachinePanel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{

// Sets an object name and hands the object back, so a control can be created, named and stored in
// one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QAction *newAction(QObject *parent, const char *name, const QString &caption)
{
    auto *action = named(new QAction(caption, parent), name);
    return action;
}

} // namespace

void BindButtonToAction(QAbstractButton *button, QAction *action, bool glyphOnly)
{
    // Copies the action's state onto the button. It runs once now and again on each change signal;
    // with the button as the context object, those connections end when the button is destroyed.
    auto sync = [button, action, glyphOnly] {
        if (!glyphOnly)
            button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(action, &QAction::visibleChanged, button, sync);
    QObject::connect(action, &QAction::enabledChanged, button, sync);
    // A click triggers the action rather than calling a handler, so the button and the keyboard
    // shortcut go down the same path.
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

TMachinePanel::TMachinePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlMachine"));

    PnlMachineTitle = named(new QLabel(QStringLiteral("Macchina"), this), "PnlMachineTitle");
    PnlMachineTitle->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PnlMachineTitle->setAlignment(Qt::AlignCenter);
    LblMachine = named(new QLabel(QStringLiteral("Macchina connessa:"), this), "LblMachine");
    CbxMachine = named(new QComboBox(this), "CbxMachine");
    // Editable so a name can be typed. NoInsert keeps typed text out of the item list, and at most
    // 20 characters are taken.
    CbxMachine->setEditable(true);
    CbxMachine->setInsertPolicy(QComboBox::NoInsert);
    CbxMachine->lineEdit()->setMaxLength(20);
    LblMachine->setBuddy(CbxMachine);
    SbnConfig = named(new QToolButton(this), "SbnConfig");
    SbnConfig->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    LblFollowup = named(new QLabel(QStringLiteral("Sequenza operazioni :"), this), "LblFollowup");
    MemFollowup = named(new QPlainTextEdit(this), "MemFollowup");
    MemFollowup->setReadOnly(true);
    MemFollowup->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemFollowup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemFollowup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LblFollowup->setBuddy(MemFollowup);
    // The viewport, not the edit itself, receives the tooltip events of the text area, so the
    // filter goes there.
    MemFollowup->viewport()->installEventFilter(this);

    BbnReceive = named(new QPushButton(this), "BbnReceive");
    BbnSend = named(new QPushButton(this), "BbnSend");
    BbnCancel = named(new QPushButton(this), "BbnCancel");
    BbnDisconnect = named(new QPushButton(this), "BbnDisconnect");
    LblTransmittedCharTitle =
        named(new QLabel(QStringLiteral("Caratteri trasmessi:"), this), "LblTransmittedCharTitle");
    LblTransmittedChar = named(new QLabel(this), "LblTransmittedChar");
    // Ticks every 100 ms once started; it is not started here.
    TmrTransmittedChar = named(new QTimer(this), "TmrTransmittedChar");
    TmrTransmittedChar->setInterval(100);
    PgbTransfer = named(new QProgressBar(this), "PgbTransfer");
    // The bar shows a percentage from 0 to 100 and starts hidden, together with the rate label.
    PgbTransfer->setRange(0, 100);
    PgbTransfer->setValue(0);
    PgbTransfer->setTextVisible(true);
    PgbTransfer->hide();
    LblTransferRate = named(new QLabel(this), "LblTransferRate");
    // At least one text line high, so the room kept for the hidden label is that of a line of
    // text.
    LblTransferRate->setMinimumHeight(LblTransferRate->fontMetrics().height());
    LblTransferRate->hide();
    // The progress keeps its room while hidden, so that no button moves when a transfer
    // starts or ends: Cancel stays where the user's mouse is.
    for (QWidget *reserved :
         {static_cast<QWidget *>(PgbTransfer), static_cast<QWidget *>(LblTransferRate),
          static_cast<QWidget *>(LblTransmittedCharTitle)}) {
        QSizePolicy policy = reserved->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        reserved->setSizePolicy(policy);
    }

    ActChangeMachine = newAction(this, "ActChangeMachine", QString());
    ActEditMachine = newAction(this, "ActEditMachine", QString());
    ActReceive = newAction(this, "ActReceive", QStringLiteral("&Ricevi"));
    ActSend = newAction(this, "ActSend", QStringLiteral("&Invia"));
    ActCancel = newAction(this, "ActCancel", QStringLiteral("Annulla"));
    ActDisconnect = newAction(this, "ActDisconnect", QStringLiteral("Disconnesso"));
    // Cancel and Disconnect share Escape. They start with Cancel disabled and Disconnect hidden.
    ActCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    ActDisconnect->setShortcut(QKeySequence(Qt::Key_Escape));
    ActCancel->setEnabled(false);
    ActDisconnect->setVisible(false);
    // A shortcut fires only for an action added to a widget. These four are added to the panel,
    // with a window context, so they work anywhere in its window.
    for (QAction *action : {ActReceive, ActSend, ActCancel, ActDisconnect}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    // The machine box's hint is the hint of the command that a change of it runs.
    connect(ActChangeMachine, &QAction::changed, this, [this] {
        CbxMachine->setToolTip(ActChangeMachine->toolTip());
        CbxMachine->setStatusTip(ActChangeMachine->statusTip());
    });
    // Every change of the box's text triggers ActChangeMachine, whether it comes from choosing an
    // item or from each typed character.
    connect(CbxMachine, &QComboBox::currentTextChanged, ActChangeMachine, &QAction::trigger);

    // The configuration button shows only its icon, so the action's caption is not copied to it.
    BindButtonToAction(SbnConfig, ActEditMachine, true);
    BindButtonToAction(BbnReceive, ActReceive);
    BindButtonToAction(BbnSend, ActSend);
    BindButtonToAction(BbnCancel, ActCancel);
    BindButtonToAction(BbnDisconnect, ActDisconnect);

    auto *machineRow = new QHBoxLayout;
    machineRow->addWidget(CbxMachine, 1);
    machineRow->addWidget(SbnConfig);

    // Disconnect stands where Cancel stands: the two are never needed at the same time.
    auto *buttons = new QGridLayout;
    buttons->addWidget(BbnReceive, 0, 0);
    buttons->addWidget(BbnSend, 1, 0);
    buttons->addWidget(BbnCancel, 2, 0);
    buttons->addWidget(BbnDisconnect, 2, 0);
    // Both buttons share cell (2, 0). raise puts Disconnect on top, and which one shows follows
    // the visibility of their actions.
    BbnDisconnect->raise();

    auto *counter = new QHBoxLayout;
    counter->addWidget(LblTransmittedCharTitle);
    counter->addWidget(LblTransmittedChar, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PnlMachineTitle);
    layout->addWidget(LblMachine);
    layout->addLayout(machineRow);
    layout->addWidget(LblFollowup);
    layout->addWidget(MemFollowup, 1);
    layout->addLayout(buttons);
    layout->addLayout(counter);
    layout->addWidget(PgbTransfer);
    layout->addWidget(LblTransferRate);

    // The panel keeps a fixed width, so the file side takes any spare room when the window grows.
    setFixedWidth(204);
}

void TMachinePanel::AddFollowup(const QString &line)
{
    MemFollowup->appendPlainText(line);
}

bool TMachinePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only tooltip events on the list's viewport are handled here; everything else goes to the
    // base filter.
    if (watched != MemFollowup->viewport() || event->type() != QEvent::ToolTip)
        return QWidget::eventFilter(watched, event);
    const auto *help = static_cast<const QHelpEvent *>(event);
    // The block under the pointer. With NoWrap one block is one screen line, so the cursor's rect
    // gives that line's top and bottom.
    const QTextCursor cursor = MemFollowup->cursorForPosition(help->pos());
    const QRect line = MemFollowup->cursorRect(cursor);
    const QString text = cursor.block().text();
    // The width the line needs is its text plus the document margin on both sides. Example: 250 px
    // of text with a 4 px margin needs 258 px, so in a 180 px viewport it is cut. A view scrolled
    // to the right also counts as cut, since the start of the line is hidden.
    const int textWidth = MemFollowup->fontMetrics().horizontalAdvance(text) +
                          2 * int(MemFollowup->document()->documentMargin());
    const bool cut = textWidth > MemFollowup->viewport()->width() ||
                     MemFollowup->horizontalScrollBar()->value() > 0;
    // cursorForPosition gives the nearest position even below the last line, so a pointer outside
    // that line's band gets no per-line hint.
    if (text.isEmpty() || !cut || help->pos().y() < line.top() || help->pos().y() > line.bottom())
        return false; // the list's own hint
    // Rich text that keeps the line on one line and shows every character as it is.
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
                           QStringLiteral("</p>"),
                       MemFollowup);
    // The event is consumed so that no other tooltip replaces this one.
    return true;
}
