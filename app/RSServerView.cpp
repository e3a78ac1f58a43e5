/*
 * Shows, in a window of its own, the machines of the store file and those the shared server is
 * serving, one row each, with buttons to start or stop serving them. TFServer reads names and
 * "served" marks in Refresh, keeps what the server reports per machine in m_seen through its
 * StateChanged and Event signals, and ShowRow writes one row from m_seen and m_served.
 * TServerCommand owns the server, adds the menu command that creates the window on first use and
 * then reuses it, and supplies the loader that refuses a machine whose line a transfer of the main
 * window holds. Click handlers run through Guarded, so a thrown error is reported and the window
 * stays usable.
 */
#include "app/RSServerView.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSMsg.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Translates under the TFServer context so the words share the window's translations; a value
// outside the listed states gives an empty string.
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
    resize(720, 320);

    // Wraps a member handler into a slot that runs it inside Guarded, so an Error thrown by a
    // click (for instance from the loader) is reported instead of leaving the slot.
    const auto guard = [this](void (TFServer::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(BtnStart, &QPushButton::clicked, this, guard(&TFServer::BtnStartClick));
    connect(BtnStartServed, &QPushButton::clicked, this, guard(&TFServer::BtnStartServedClick));
    connect(BtnStop, &QPushButton::clicked, this, guard(&TFServer::BtnStopClick));
    connect(BtnStopAll, &QPushButton::clicked, this, guard(&TFServer::BtnStopAllClick));
    // Close only hides the window; TServerCommand keeps and reuses the same instance.
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_server, &TShopServer::StateChanged, this, &TFServer::StateChanged);
    connect(&m_server, &TShopServer::Event, this, &TFServer::EventCame);

    // Machines already served when the window opens show their state at once.
    for (const QString &machine : m_server.Machines())
        m_seen[machine].State = m_server.State(machine);
    // Here the table has no rows yet, so only the headers and buttons get text; Refresh then
    // creates the rows.
    SetCaptions();
    Guarded([this] { Refresh(); });
}

// Runs again on every language change, and redraws each row because ShowRow writes translated
// words such as "yes" and the state names.
void TFServer::SetCaptions()
{
    setWindowTitle(tr("Server"));
    GrdMachines->setHorizontalHeaderLabels({tr("Machine"), tr("Served"), tr("State"),
                                            tr("Last program"), tr("Time"), tr("Last error")});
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
}

void TFServer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetCaptions();
    QWidget::changeEvent(event);
}

// Refresh rebuilds every row but restores the selection by machine name, so activating the window
// does not lose what the user selected.
bool TFServer::event(QEvent *event)
{
    // The configuration dialog may have changed the machines while the window was behind.
    if (event->type() == QEvent::WindowActivate)
        Guarded([this] { Refresh(); });
    return QWidget::event(event);
}

// Row order is the store's names first, then served machines the store lacks; e.g. a store with A
// and B while C is served gives rows A, B, C.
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
            // A new item replaces the old one in the machine column; the other columns keep their
            // items, which ShowRow updates in place.
            auto *item = new QTableWidgetItem(names[row]);
            GrdMachines->setItem(row, ColMachine, item);
            ShowRow(row);
            if (selected.contains(names[row]))
                GrdMachines->selectRow(row);
        }
    });
    // Cleared first so a machine no longer in the store reads as not served, since value() gives
    // false for a missing name.
    m_served.clear();
    ReadConfigNames(m_storeFile, names);
    const QString extraFile = MachineExtraFile(m_storeFile);
    for (const QString &name : std::as_const(names))
        m_served[name] = ReadMachineExtra(extraFile, name).Served;
}

// Goes by whole-row selection and returns names in row order.
QStringList TFServer::SelectedMachines() const
{
    QStringList names;
    for (int row = 0; row < GrdMachines->rowCount(); ++row) {
        if (GrdMachines->selectionModel()->isRowSelected(row, QModelIndex()))
            names << GrdMachines->item(row, ColMachine)->text();
    }
    return names;
}

// Linear search by the text of the machine column; -1 means the machine has no row.
int TFServer::RowOf(const QString &machine) const
{
    for (int row = 0; row < GrdMachines->rowCount(); ++row) {
        if (GrdMachines->item(row, ColMachine)->text() == machine)
            return row;
    }
    return -1;
}

// Expects the machine column item of the row to exist, as Refresh sets it; a machine with no entry
// in m_seen shows a default-constructed TSeen.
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
        // The tooltip repeats the text so a long error stays readable when the column is narrow.
        item->setToolTip(text);
    };
    put(ColServed, m_served.value(machine) ? tr("yes") : tr("no"));
    put(ColState, ServeStateText(seen.State));
    put(ColProgram, seen.Program);
    put(ColTime,
        seen.Time.isValid() ? QLocale().toString(seen.Time, QLocale::ShortFormat) : QString());
    put(ColError, seen.Error);
}

void TFServer::StateChanged(const QString &machine, TServeState state, const QString &text)
{
    TSeen &seen = m_seen[machine];
    seen.State = state;
    // An error without text keeps the previous message, and a message stays after the state leaves
    // Error.
    if (state == TServeState::Error && !text.isEmpty())
        seen.Error = text;
    // A machine without a row, served from outside the list, gets one through Refresh, since
    // served machines always get a row there.
    const int row = RowOf(machine);
    if (row >= 0)
        ShowRow(row);
    else
        Guarded([this] { Refresh(); });
}

void TFServer::EventCame(const TServeEvent &event)
{
    // operator[] creates the entry before the switch, so even an ignored kind leaves an empty
    // record for the machine.
    TSeen &seen = m_seen[event.Machine];
    switch (event.Kind) {
    case TServeEvent::TKind::Stored:
    case TServeEvent::TKind::Sent:
        seen.Program = QFileInfo(event.File).fileName();
        seen.Time = event.Time;
        break;
    case TServeEvent::TKind::Incomplete:
        // Kept apart, never under the program's name: the row says so, and why.
        seen.Program = tr("%1 incomplete: %2").arg(QFileInfo(event.File).fileName(), event.Text);
        seen.Time = event.Time;
        break;
    case TServeEvent::TKind::Error:
        seen.Error = event.Text;
        break;
    // Other kinds change nothing shown, so the row is not redrawn; unlike StateChanged, a missing
    // row does not trigger Refresh.
    default:
        return;
    }
    const int row = RowOf(event.Machine);
    if (row >= 0)
        ShowRow(row);
}

// Machines already served are skipped, and all loaded machines go to the server in one Start call.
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
    // Rereads the store first so the marks are current; served machines missing from the store
    // count as unmarked and are not started here.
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

void TFServer::BtnStopClick()
{
    for (const QString &name : SelectedMachines())
        m_server.Stop(name);
}

void TFServer::BtnStopAllClick()
{
    m_server.Stop();
}

// The server is a child of this command, and the action goes into the menu before Before.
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
}

TServerCommand::~TServerCommand()
{
    // The view's parent is the main window, not this object, so it is deleted here explicitly.
    delete m_view;
}

bool TServerCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::LanguageChange)
        ActServer->setText(tr("Ser&ver..."));
    // The base filter returns false, so the language change still reaches the main window.
    return QObject::eventFilter(watched, event);
}

void TServerCommand::ActServerExecute()
{
    // Created once, on first use; later triggers only show and raise the same window.
    if (!m_view) {
        m_view = new TFServer(
            *m_server, m_storeFile,
            [this](const QString &name) {
                // m_lineInUse is optional; when set and true for the name, loading throws and
                // Start reports it through Guarded.
                if (m_lineInUse && m_lineInUse(name))
                    throw Error(tr("The machine \"%1\" is in use by a transfer of the window: "
                                   "wait for its end, or disconnect it, before serving it.")
                                    .arg(name));
                // Log settings are fetched at each load, so a start uses the settings current at
                // that moment.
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
    // A machine not being served is free; otherwise the user is told and the caller must not
    // transfer by hand.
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
