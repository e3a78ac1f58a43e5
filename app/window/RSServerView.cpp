#include "app/window/RSServerView.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSMsg.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "app/window/RSTransferController.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace
{

// A question whose No loses nothing: No is the default, and Escape answers it.
bool Confirmed(QWidget *owner, const QString &text, const QString &name)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(name);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Whether a program comes in or goes out.
bool Transferring(TServeState state)
{
    return state == TServeState::Receiving || state == TServeState::Sending;
}

// Whether a program comes in or goes out, or an answer is about to.
bool Moving(TServeState state)
{
    return Transferring(state) || state == TServeState::Waiting;
}

QString BytesText(qint64 bytes)
{
    return TFServer::tr("%Ln byte(s)", nullptr, int(std::min<qint64>(bytes, INT_MAX)));
}

// The transfer column: the share of a send as a bar behind its text, the text alone otherwise.
class TTransferDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant percent = index.data(TFServer::PercentRole);
        if (!percent.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.initFrom(option.widget);
        bar.rect = option.rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent.toInt();
        bar.text = index.data().toString();
        bar.textVisible = true;
        bar.state |= QStyle::State_Horizontal;
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

} // namespace

QString ServeStateText(TServeState state)
{
    switch (state) {
    case TServeState::Stopped:
        return TFServer::tr("stopped");
    case TServeState::Open:
        return TFServer::tr("open");
    case TServeState::Receiving:
        return TFServer::tr("receiving");
    case TServeState::Sending:
        return TFServer::tr("sending");
    case TServeState::Waiting:
        return TFServer::tr("waiting");
    case TServeState::Error:
        return TFServer::tr("error");
    }
    return QString();
}

TFServer::TFServer(TShopServer &Server, QString StoreFile, TMachineLoader Load, QWidget *parent)
    : QWidget(parent, Qt::Window), GrdMachines(new QTableWidget(0, ColCount, this)),
      BtnStart(new QPushButton(this)), BtnStartServed(new QPushButton(this)),
      BtnStop(new QPushButton(this)), BtnStopAll(new QPushButton(this)),
      BtnClose(new QPushButton(this)), m_server(Server), m_storeFile(std::move(StoreFile)),
      m_load(std::move(Load))
{
    setObjectName(u"FServer"_s);
    GrdMachines->setObjectName(u"GrdMachines"_s);
    BtnStart->setObjectName(u"BtnStart"_s);
    BtnStartServed->setObjectName(u"BtnStartServed"_s);
    BtnStop->setObjectName(u"BtnStop"_s);
    BtnStopAll->setObjectName(u"BtnStopAll"_s);
    BtnClose->setObjectName(u"BtnClose"_s);

    GrdMachines->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdMachines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GrdMachines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdMachines->verticalHeader()->hide();
    GrdMachines->horizontalHeader()->setStretchLastSection(true);
    GrdMachines->setItemDelegateForColumn(ColTransfer, new TTransferDelegate(GrdMachines));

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

    const auto guard = [this](void (TFServer::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(BtnStart, &QPushButton::clicked, this, guard(&TFServer::BtnStartClick));
    connect(BtnStartServed, &QPushButton::clicked, this, guard(&TFServer::BtnStartServedClick));
    connect(BtnStop, &QPushButton::clicked, this, guard(&TFServer::BtnStopClick));
    connect(BtnStopAll, &QPushButton::clicked, this, guard(&TFServer::BtnStopAllClick));
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_server, &TShopServer::StateChanged, this, &TFServer::StateChanged);
    connect(&m_server, &TShopServer::Event, this, &TFServer::EventCame);
    connect(&m_server, &TShopServer::Progress, this, &TFServer::ProgressCame);

    // Machines already served when the window opens show their state at once.
    for (const QString &machine : m_server.Machines())
        m_seen[machine].State = m_server.State(machine);
    SetCaptions();
    Guarded([this] { Refresh(); });

    // Wide enough for every column, as far as the screen goes.
    QHeaderView *header = GrdMachines->horizontalHeader();
    int width = layout->contentsMargins().left() + layout->contentsMargins().right() +
                2 * GrdMachines->frameWidth() +
                GrdMachines->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < ColCount; ++column)
        width += header->sectionSize(column);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(std::max(width, 720), 320);
}

void TFServer::showEvent(QShowEvent *event)
{
    // Over the middle of the main window the first time, as its other windows are; where the
    // user put it afterwards.
    if (!std::exchange(m_placed, true) && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QWidget::showEvent(event);
}

void TFServer::FitColumns()
{
    QHeaderView *header = GrdMachines->horizontalHeader();
    for (int column = 0; column < ColCount - 1; ++column) {
        const int before = header->sectionSize(column);
        GrdMachines->resizeColumnToContents(column);
        if (header->sectionSize(column) < before)
            header->resizeSection(column, before);
    }
}

void TFServer::SetCaptions()
{
    setWindowTitle(tr("Server"));
    GrdMachines->setHorizontalHeaderLabels({tr("Machine"), tr("Served"), tr("State"),
                                            tr("Transfer"), tr("Last program"), tr("Time"),
                                            tr("Last error")});
    BtnStart->setText(tr("&Start"));
    BtnStart->setToolTip(tr("Serve the selected machines"));
    BtnStartServed->setText(tr("Start &all"));
    BtnStartServed->setToolTip(tr("Serve every machine marked to be served"));
    BtnStop->setText(tr("S&top"));
    BtnStop->setToolTip(tr("Stop serving the selected machines"));
    BtnStopAll->setText(tr("Stop a&ll"));
    BtnStopAll->setToolTip(tr("Stop serving every machine"));
    BtnClose->setText(tr("&Close"));
    for (int row = 0; row < GrdMachines->rowCount(); ++row)
        ShowRow(row);
    FitColumns();
}

void TFServer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetCaptions();
    QWidget::changeEvent(event);
}

bool TFServer::event(QEvent *event)
{
    // The configuration dialog may have changed the machines while the window was behind.
    if (event->type() == QEvent::WindowActivate)
        Guarded([this] { Refresh(); });
    return QWidget::event(event);
}

void TFServer::Refresh()
{
    const QStringList selected = SelectedMachines();
    QStringList names;
    // A machine keeps its row while it is served, also when the store no longer holds it.
    const auto showServed = qScopeGuard([this, &names, &selected] {
        for (const QString &machine : m_server.Machines()) {
            if (!names.contains(machine))
                names << machine;
        }
        GrdMachines->setRowCount(int(names.size()));
        GrdMachines->clearSelection();
        for (int row = 0; row < names.size(); ++row) {
            auto *item = new QTableWidgetItem(names[row]);
            GrdMachines->setItem(row, ColMachine, item);
            ShowRow(row);
            if (selected.contains(names[row]))
                GrdMachines->selectRow(row);
        }
        FitColumns();
    });
    m_served.clear();
    ReadConfigNames(m_storeFile, names);
    const QString extraFile = MachineExtraFile(m_storeFile);
    for (const QString &name : std::as_const(names))
        m_served[name] = ReadMachineExtra(extraFile, name).Served;
}

QStringList TFServer::SelectedMachines() const
{
    QStringList names;
    for (int row = 0; row < GrdMachines->rowCount(); ++row) {
        if (GrdMachines->selectionModel()->isRowSelected(row, QModelIndex()))
            names << GrdMachines->item(row, ColMachine)->text();
    }
    return names;
}

int TFServer::RowOf(const QString &machine) const
{
    for (int row = 0; row < GrdMachines->rowCount(); ++row) {
        if (GrdMachines->item(row, ColMachine)->text() == machine)
            return row;
    }
    return -1;
}

void TFServer::ShowRow(int row)
{
    const QString machine = GrdMachines->item(row, ColMachine)->text();
    const TSeen seen = m_seen.value(machine);
    const auto put = [this, row](int column, const QString &text) {
        QTableWidgetItem *item = GrdMachines->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            GrdMachines->setItem(row, column, item);
        }
        item->setText(text);
        item->setToolTip(text);
    };
    put(ColServed, m_served.value(machine) ? tr("yes") : tr("no"));
    put(ColState, ServeStateText(seen.State));
    put(ColTransfer, seen.Transfer);
    GrdMachines->item(row, ColTransfer)
        ->setData(PercentRole, seen.Percent >= 0 ? QVariant(seen.Percent) : QVariant());
    put(ColProgram, seen.Program);
    put(ColTime,
        seen.Time.isValid() ? QLocale().toString(seen.Time, QLocale::ShortFormat) : QString());
    put(ColError, seen.Error);
}

void TFServer::StateChanged(const QString &machine, TServeState state, const QString &text)
{
    TSeen &seen = m_seen[machine];
    seen.State = state;
    if (state == TServeState::Error && !text.isEmpty())
        seen.Error = text;
    // The figures of a new transfer replace the last one's; the bar goes when it ends, its
    // bytes stay.
    if (Transferring(state))
        seen.Transfer.clear();
    seen.Percent = -1;
    const int row = RowOf(machine);
    if (row >= 0)
        ShowRow(row);
    else
        Guarded([this] { Refresh(); });
}

void TFServer::EventCame(const TServeEvent &event)
{
    TSeen &seen = m_seen[event.Machine];
    switch (event.Kind) {
    case TServeEvent::TKind::Opened:
        // The line works again: what went wrong before is over.
        seen.Error.clear();
        break;
    case TServeEvent::TKind::Received:
        seen.Transfer = BytesText(event.Bytes);
        break;
    case TServeEvent::TKind::Stored:
        seen.Program = QFileInfo(event.File).fileName();
        seen.Time = event.Time;
        break;
    case TServeEvent::TKind::Request:
        seen.Asked = event.Text;
        seen.Refusal.clear();
        break;
    case TServeEvent::TKind::Refused: {
        // The answer program goes out under the request's number: the row says what was asked
        // and why it could not be served.
        seen.Refusal = event.Text;
        if (seen.Asked.isEmpty() || seen.Asked == seen.Refusal) {
            seen.Program = tr("request refused: %1").arg(seen.Refusal);
        } else {
            const QString prefix = seen.Asked + u' ';
            seen.Program = tr("request %1 refused: %2")
                               .arg(seen.Asked, seen.Refusal.startsWith(prefix)
                                                    ? seen.Refusal.sliced(prefix.size())
                                                    : seen.Refusal);
        }
        seen.Time = event.Time;
        break;
    }
    case TServeEvent::TKind::Sent:
        if (std::exchange(seen.Refusal, QString()).isEmpty())
            seen.Program = QFileInfo(event.File).fileName();
        seen.Asked.clear();
        seen.Time = event.Time;
        seen.Transfer = BytesText(event.Bytes);
        break;
    case TServeEvent::TKind::Incomplete:
        // Kept apart, never under the program's name: the row says so, and why.
        seen.Program = tr("%1 incomplete: %2").arg(QFileInfo(event.File).fileName(), event.Text);
        seen.Time = event.Time;
        seen.Transfer = BytesText(event.Bytes);
        break;
    case TServeEvent::TKind::Error:
        seen.Error = event.Text;
        break;
    default:
        return;
    }
    const int row = RowOf(event.Machine);
    if (row >= 0)
        ShowRow(row);
}

void TFServer::ProgressCame(const QString &machine, const TTransferProgress &progress)
{
    TSeen &seen = m_seen[machine];
    // Figures that cross from the machine's thread after its transfer ended are old.
    if (!progress.Active || !Transferring(seen.State))
        return;
    seen.Transfer = BytesText(progress.Done);
    if (const QString figures = ProgressFigures(progress); !figures.isEmpty())
        seen.Transfer += u"  \u00b7  "_s + figures;
    seen.Percent = progress.Kind == TTransferFrontEnd::TKind::Send ? progress.Percent() : -1;
    const int row = RowOf(machine);
    if (row >= 0)
        ShowRow(row);
}

void TFServer::Start(const QStringList &names)
{
    // A machine that cannot be loaded is reported; the others are served all the same.
    QList<TServedMachine> machines;
    for (const QString &name : names) {
        if (!m_server.IsServed(name))
            Guarded([this, &name, &machines] { machines << m_load(name); });
    }
    if (!machines.isEmpty())
        m_server.Start(machines);
}

void TFServer::BtnStartClick()
{
    const QStringList names = SelectedMachines();
    if (names.isEmpty()) {
        MsgInfo(this, tr("Select in the list the machines to serve."));
        return;
    }
    Start(names);
}

void TFServer::BtnStartServedClick()
{
    Refresh();
    QStringList names;
    for (int row = 0; row < GrdMachines->rowCount(); ++row) {
        const QString name = GrdMachines->item(row, ColMachine)->text();
        if (m_served.value(name))
            names << name;
    }
    if (names.isEmpty()) {
        MsgInfo(this, tr("No machine is marked as served: mark one so in its configuration, or "
                         "select machines in the list and press Start."));
        return;
    }
    Start(names);
}

bool TFServer::StopConfirmed(const QStringList &names)
{
    QStringList moving;
    for (const QString &name : names) {
        if (m_server.IsServed(name) && Moving(m_server.State(name)))
            moving << u'"' + name + u'"';
    }
    if (moving.isEmpty())
        return true;
    moving.sort();
    // What comes in is kept apart, and an answer is cut off on the control.
    return Confirmed(
        this,
        tr("A transfer is under way on %1; stop it and stop serving?").arg(moving.join(u", "_s)),
        u"MsgStopQuestion"_s);
}

void TFServer::BtnStopClick()
{
    const QStringList names = SelectedMachines();
    if (!StopConfirmed(names))
        return;
    for (const QString &name : names)
        m_server.Stop(name);
}

void TFServer::BtnStopAllClick()
{
    if (StopConfirmed(m_server.Machines()))
        m_server.Stop();
}

TServerCommand::TServerCommand(QWidget *Main, QMenu *Menu, QAction *Before, QString StoreFile,
                               TLogSettings LogSettings)
    : QObject(Main), ActServer(new QAction(this)), m_main(Main), m_storeFile(std::move(StoreFile)),
      m_logSettings(std::move(LogSettings)), m_server(new TShopServer(this))
{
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
        if (m_shopView || !m_shopViewSettings)
            return;
        const TShopViewSettings settings = m_shopViewSettings();
        if (settings.Http.isEmpty() && settings.Mqtt.isEmpty())
            return;
        m_shopView = new TShopView(*m_server, m_server->Machines(), this);
        // The change that started it is one of these.
        for (const QString &machine : m_server->Machines())
            m_shopView->State().StateChanged(machine, m_server->State(machine), QString());
        if (QString problem; !m_shopView->Start(settings, problem))
            ReportError(problem);
    });
}

TServerCommand::~TServerCommand()
{
    delete m_view;
}

bool TServerCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::LanguageChange) {
        ActServer->setText(tr("Ser&ver..."));
        ShowServed();
    }
    return QObject::eventFilter(watched, event);
}

void TServerCommand::ShowServedIn(QStatusBar *Bar)
{
    BtnServed = new QToolButton(Bar);
    BtnServed->setObjectName(u"BtnServed"_s);
    BtnServed->setAutoRaise(true);
    Bar->addPermanentWidget(BtnServed);
    connect(BtnServed, &QToolButton::clicked, ActServer, &QAction::trigger);
    connect(m_server, &TShopServer::StateChanged, this, &TServerCommand::ShowServed);
    ShowServed();
}

void TServerCommand::ShowServed()
{
    if (!BtnServed)
        return;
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
    BtnServed->setVisible(!names.isEmpty());
}

bool TServerCommand::CloseQuery()
{
    const qsizetype served = m_server->Machines().size();
    return served == 0 || Confirmed(m_main,
                                    tr("%n machine(s) are being served; stop serving and quit?",
                                       nullptr, int(served)),
                                    u"MsgQuitQuestion"_s);
}

void TServerCommand::ActServerExecute()
{
    if (!m_view) {
        m_view = new TFServer(
            *m_server, m_storeFile,
            [this](const QString &name) {
                if (m_lineInUse && m_lineInUse(name))
                    throw Error(tr("The machine \"%1\" is in use by a transfer of the window: "
                                   "wait for its end, or disconnect it, before serving it.")
                                    .arg(name));
                return LoadServedMachine(m_storeFile, name, m_logSettings());
            },
            m_main);
    }
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

bool TServerCommand::MachineFree(QWidget *Owner, const QString &Machine) const
{
    if (!m_server->IsServed(Machine))
        return true;
    MsgInfo(Owner,
            tr("The machine \"%s\" is being served; stop serving it before sending or receiving "
               "by hand."),
            {Machine});
    return false;
}

void TServerCommand::StopAndWait()
{
    m_server->StopAndWait();
}
