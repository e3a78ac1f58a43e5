/*
 * Ties the shop server to the main window: TServerFront owns the server and a shop state that
 * follows it, adds the menu command, and creates one TServerWindow on demand. It hands the window
 * a loader that refuses a machine whose line the window's own transfer holds. The window shows the
 * server's table model, reads the store again when activated, and starts or stops machines through
 * the server, asking first before stopping one that is moving a program. Handlers run inside
 * Guarded, which Start relies on to report one machine's failed load and go on with the rest. The
 * status-bar button exists only after ShowServedIn; until then ShowServed returns at once.
 */
#include "app/window/RSServerView.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSMsg.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QSysInfo>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// A question whose No loses nothing: No is the default, and Escape answers it.
bool Confirmed(QWidget *owner, const QString &text, const QString &name)
{
    // The object name lets the box be found by name among the owner's children while it is open.
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(name);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Whether a program comes in or goes out, or an answer is about to.
bool Moving(TServeState state)
{
    // Waiting counts too, so StopConfirmed asks also when an answer is about to go out, not only
    // while bytes flow.
    return IsTransferring(state) || state == TServeState::Waiting;
}

// The transfer column: the share of a send as a bar behind its text, the text alone otherwise.
class TTransferDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // PercentRole is invalid on rows that are not sending; those keep the default painting of
        // their text.
        const QVariant percent = index.data(TServerTableModel::PercentRole);
        if (!percent.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.initFrom(option.widget);
        // The bar sits one pixel inside the cell on every side.
        bar.rect = option.rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        // The model's percent matches the range 0 to 100 set above: 42 fills 42/100 of the bar,
        // with the cell's text drawn on it.
        bar.progress = percent.toInt();
        bar.text = index.data().toString();
        bar.textVisible = true;
        bar.state |= QStyle::State_Horizontal;
        // option.widget may be null, and then the application's style draws the bar.
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

} // namespace

TServerWindow::TServerWindow(TShopServer &Server, const TShopState &State, QString StoreFile,
                             TMachineLoader Load, QWidget *parent)
    : QWidget(parent, Qt::Window), GrdMachines(new QTableView(this)),
      BtnStart(new QPushButton(this)), BtnStartServed(new QPushButton(this)),
      BtnStop(new QPushButton(this)), BtnStopAll(new QPushButton(this)),
      BtnClose(new QPushButton(this)), m_server(Server), m_load(std::move(Load)),
      m_model(new TServerTableModel(State, std::move(StoreFile), this))
{
    setObjectName(u"FServer"_s);
    GrdMachines->setObjectName(u"GrdMachines"_s);
    BtnStart->setObjectName(u"BtnStart"_s);
    BtnStartServed->setObjectName(u"BtnStartServed"_s);
    BtnStop->setObjectName(u"BtnStop"_s);
    BtnStopAll->setObjectName(u"BtnStopAll"_s);
    BtnClose->setObjectName(u"BtnClose"_s);

    GrdMachines->setModel(m_model);
    GrdMachines->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdMachines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GrdMachines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdMachines->verticalHeader()->hide();
    GrdMachines->horizontalHeader()->setStretchLastSection(true);
    GrdMachines->setItemDelegateForColumn(TServerTableModel::ColTransfer,
                                          new TTransferDelegate(GrdMachines));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnStart);
    buttons->addWidget(BtnStartServed);
    buttons->addWidget(BtnStop);
    buttons->addWidget(BtnStopAll);
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrdMachines, 1);
    layout->addLayout(buttons);

    // Turns a handler's member pointer into a slot that runs it inside Guarded, the same wrapper
    // used for Refresh and for loading machines.
    const auto guard = [this](void (TServerWindow::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(BtnStart, &QPushButton::clicked, this, guard(&TServerWindow::BtnStartClick));
    connect(BtnStartServed, &QPushButton::clicked, this,
            guard(&TServerWindow::BtnStartServedClick));
    connect(BtnStop, &QPushButton::clicked, this, guard(&TServerWindow::BtnStopClick));
    connect(BtnStopAll, &QPushButton::clicked, this, guard(&TServerWindow::BtnStopAllClick));
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    // The selection is the machines', whatever rows they have after the store is read again.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_selected = SelectedMachines(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Rows are found again by name: a machine gone from the store gives Row -1 and drops out
        // of the selection.
        for (const QString &machine : std::as_const(m_selected)) {
            if (const int row = m_model->Row(machine); row >= 0)
                GrdMachines->selectionModel()->select(m_model->index(row, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
        }
        // New contents may be wider than the old ones.
        FitColumns();
    });

    SetCaptions();
    // Refreshing before sizing means the widths summed below already count the store's contents.
    Guarded([this] { m_model->Refresh(); });

    // Wide enough for every column, as far as the screen goes.
    QHeaderView *header = GrdMachines->horizontalHeader();
    // The sum is both margins, both frame edges, the scroll bar and every section; e.g. 600 of
    // sections, 22 of margins, 2 of frame and 16 of scroll bar give 640, clamped to the screen and
    // then raised to 720.
    int width = layout->contentsMargins().left() + layout->contentsMargins().right() +
                2 * GrdMachines->frameWidth() +
                GrdMachines->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < TServerTableModel::ColCount; ++column)
        width += header->sectionSize(column);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(std::max(width, 720), 320);
}

void TServerWindow::showEvent(QShowEvent *event)
{
    // Over the middle of the main window the first time, as its other windows are; where the
    // user put it afterwards.
    if (!std::exchange(m_placed, true) && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QWidget::showEvent(event);
}

void TServerWindow::FitColumns()
{
    QHeaderView *header = GrdMachines->horizontalHeader();
    // The last column stretches to the window's edge, so it is left out.
    for (int column = 0; column < TServerTableModel::ColCount - 1; ++column) {
        const int before = header->sectionSize(column);
        GrdMachines->resizeColumnToContents(column);
        // Columns only grow: one the user or an earlier fit made wider keeps its width.
        if (header->sectionSize(column) < before)
            header->resizeSection(column, before);
    }
}

void TServerWindow::SetCaptions()
{
    setWindowTitle(tr("Server"));
    BtnStart->setText(tr("&Start"));
    BtnStart->setToolTip(tr("Serve the selected machines"));
    BtnStartServed->setText(tr("Start &all"));
    BtnStartServed->setToolTip(tr("Serve every machine marked to be served"));
    BtnStop->setText(tr("S&top"));
    BtnStop->setToolTip(tr("Stop serving the selected machines"));
    BtnStopAll->setText(tr("Stop a&ll"));
    BtnStopAll->setToolTip(tr("Stop serving every machine"));
    BtnClose->setText(tr("&Close"));
    // Translated headers can be wider, so the fit comes after them.
    m_model->Retranslate();
    FitColumns();
}

void TServerWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetCaptions();
    QWidget::changeEvent(event);
}

bool TServerWindow::event(QEvent *event)
{
    // The configuration dialog may have changed the machines while the window was behind.
    if (event->type() == QEvent::WindowActivate)
        Guarded([this] { m_model->Refresh(); });
    return QWidget::event(event);
}

QStringList TServerWindow::SelectedMachines() const
{
    // selectedRows comes in the order of selecting; sorting gives the list's order, e.g. row 3
    // then row 1 becomes 1, 3.
    QModelIndexList rows = GrdMachines->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (const QModelIndex &row : std::as_const(rows))
        names << m_model->Machine(row.row());
    return names;
}

void TServerWindow::Start(const QStringList &names)
{
    // A machine that cannot be loaded is reported; the others are served all the same.
    QList<TServedMachine> machines;
    for (const QString &name : names) {
        // A machine already served is skipped, so the server never gets it twice; a selection of
        // served machines only starts nothing.
        if (!m_server.IsServed(name))
            Guarded([this, &name, &machines] { machines << m_load(name); });
    }
    // One call for all loaded machines; when every load failed, the server is not called.
    if (!machines.isEmpty())
        m_server.Start(machines);
}

void TServerWindow::BtnStartClick()
{
    const QStringList names = SelectedMachines();
    // An empty selection gets a hint instead of doing nothing silently.
    if (names.isEmpty()) {
        MsgInfo(this, tr("Select in the list the machines to serve."));
        return;
    }
    Start(names);
}

void TServerWindow::BtnStartServedClick()
{
    // Marks saved in the configuration since the last activation count too.
    m_model->Refresh();
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString name = m_model->Machine(row);
        // Served is the store's mark, not whether the server serves the machine now.
        if (m_model->Served(name))
            names << name;
    }
    if (names.isEmpty()) {
        MsgInfo(this, tr("No machine is marked as served: mark one so in its configuration, or "
                         "select machines in the list and press Start."));
        return;
    }
    Start(names);
}

bool TServerWindow::StopConfirmed(const QStringList &names)
{
    QStringList moving;
    for (const QString &name : names) {
        // Only machines the server serves and that are moving are named, quoted and sorted:
        // "Mill", "Lathe" show as "Lathe", "Mill".
        if (m_server.IsServed(name) && Moving(m_server.State(name)))
            moving << u'"' + name + u'"';
    }
    // Nothing moving: the stop goes ahead without a question.
    if (moving.isEmpty())
        return true;
    moving.sort();
    // What comes in is kept apart, and an answer is cut off on the control.
    return Confirmed(
        this,
        tr("A transfer is under way on %1; stop it and stop serving?").arg(moving.join(u", "_s)),
        u"MsgStopQuestion"_s);
}

void TServerWindow::BtnStopClick()
{
    const QStringList names = SelectedMachines();
    // A No stops none of the selected machines, idle ones included.
    if (!StopConfirmed(names))
        return;
    for (const QString &name : names)
        m_server.Stop(name);
}

void TServerWindow::BtnStopAllClick()
{
    // The question covers every machine the server serves; Stop without a name then stops them
    // all.
    if (StopConfirmed(m_server.Machines()))
        m_server.Stop();
}

TServerFront::TServerFront(QWidget *Main, QMenu *Menu, QAction *Before, QString StoreFile,
                           TLogSettings LogSettings)
    : QObject(Main), ActServer(new QAction(this)), m_main(Main), m_storeFile(std::move(StoreFile)),
      m_logSettings(std::move(LogSettings)), m_server(new TShopServer(this)),
      m_shopState(QSysInfo::machineHostName())
{
    // Following from the start means the state holds what happened before the window or the page
    // opens.
    m_shopState.Follow(*m_server);
    setObjectName(u"ServerCommand"_s);
    ActServer->setObjectName(u"ActServer"_s);
    ActServer->setText(tr("Ser&ver..."));
    Menu->insertAction(Before, ActServer);
    connect(ActServer, &QAction::triggered, this,
            [this] { Guarded([this] { ActServerExecute(); }); });
    // The command's text follows the language of the window it belongs to.
    Main->installEventFilter(this);
    // The page and MQTT start with the first machine served, as the settings say then.
    connect(m_server, &TShopServer::StateChanged, this, [this] {
        // Runs at most once: after the view exists, or without a settings source, later state
        // changes do nothing here.
        if (m_shopView || !m_shopViewSettings)
            return;
        const TShopViewSettings settings = m_shopViewSettings();
        // With neither address set nothing starts, and the settings are read again at the next
        // state change, since m_shopView stays null.
        if (settings.Http.isEmpty() && settings.Mqtt.isEmpty())
            return;
        m_shopView = new TShopView(m_shopState, this);
        // A failed start is reported, but the view is kept, so it is not tried again.
        if (QString problem; !m_shopView->Start(settings, problem))
            ReportError(problem);
    });
}

TServerFront::~TServerFront()
{
    // The window's parent is the main window, not this object, and the page would only go in
    // QObject's destructor after the members; deleting both here puts them before m_shopState and
    // m_server. m_view is null if the window is already gone.
    delete m_view;
    delete m_shopView;
}

bool TServerFront::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed; the main window still gets its own LanguageChange.
    if (watched == m_main && event->type() == QEvent::LanguageChange) {
        ActServer->setText(tr("Ser&ver..."));
        ShowServed();
    }
    return QObject::eventFilter(watched, event);
}

void TServerFront::ShowServedIn(QStatusBar *Bar)
{
    // The button's parent is the bar, which shows it at its right end.
    BtnServed = new QToolButton(Bar);
    BtnServed->setObjectName(u"BtnServed"_s);
    BtnServed->setAutoRaise(true);
    Bar->addPermanentWidget(BtnServed);
    // A click runs the same path as the menu command.
    connect(BtnServed, &QToolButton::clicked, ActServer, &QAction::trigger);
    connect(m_server, &TShopServer::StateChanged, this, &TServerFront::ShowServed);
    ShowServed();
}

void TServerFront::ShowServed()
{
    if (!BtnServed)
        return;
    // Sorted without regard to case: "lathe" comes before "Mill".
    QStringList names = m_server->Machines();
    names.sort(Qt::CaseInsensitive);
    QStringList machines;
    for (const QString &name : std::as_const(names))
        machines << u"%1 (%2)"_s.arg(name, ServeStateText(m_server->State(name)));
    const QString all = tr("Served: %1").arg(machines.join(u", "_s));
    // A shop's worth of machines would push the status bar's messages away: a count then, and
    // the machines in the hint.
    BtnServed->setText(names.size() <= 3 ? all
                                         : tr("Served: %n machine(s)", nullptr, int(names.size())));
    BtnServed->setToolTip(all + u'\n' + tr("Click to open the server view."));
    // Hidden while nothing is served.
    BtnServed->setVisible(!names.isEmpty());
}

bool TServerFront::CloseQuery()
{
    const qsizetype served = m_server->Machines().size();
    // With nothing served the window closes without a question.
    return served == 0 || Confirmed(m_main,
                                    tr("%n machine(s) are being served; stop serving and quit?",
                                       nullptr, int(served)),
                                    u"MsgQuitQuestion"_s);
}

void TServerFront::ActServerExecute()
{
    // The QPointer becomes null once the window is deleted, and a new one is made; otherwise the
    // open window is reused.
    if (!m_view) {
        m_view = new TServerWindow(
            *m_server, m_shopState, m_storeFile,
            [this](const QString &name) {
                // The line check comes before the load; the Error thrown here reaches Start's
                // Guarded, which reports it and skips this machine.
                if (m_lineInUse && m_lineInUse(name))
                    throw Error(tr("The machine \"%1\" is in use by a transfer of the window: "
                                   "wait for its end, or disconnect it, before serving it.")
                                    .arg(name));
                // The log settings are asked for at each load, so a machine starts with the ones
                // in force then.
                return LoadServedMachine(m_storeFile, name, m_logSettings());
            },
            m_main);
    }
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

bool TServerFront::MachineFree(QWidget *Owner, const QString &Machine) const
{
    // A machine not served is free at once, with no message.
    if (!m_server->IsServed(Machine))
        return true;
    MsgInfo(Owner,
            tr("The machine \"%s\" is being served; stop serving it before sending or receiving "
               "by hand."),
            {Machine});
    return false;
}

void TServerFront::StopAndWait()
{
    m_server->StopAndWait();
}
