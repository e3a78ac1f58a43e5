#include "serve/RSServerModel.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace
{

// Whether a program comes in or goes out.
bool Transferring(TServeState state)
{
    return state == TServeState::Receiving || state == TServeState::Sending;
}

QString BytesText(qint64 bytes)
{
    return TServerTableModel::tr("%Ln byte(s)", nullptr, int(std::min<qint64>(bytes, INT_MAX)));
}

} // namespace

QString ServeStateText(TServeState state)
{
    switch (state) {
    case TServeState::Stopped:
        return TServerTableModel::tr("stopped");
    case TServeState::Open:
        return TServerTableModel::tr("open");
    case TServeState::Receiving:
        return TServerTableModel::tr("receiving");
    case TServeState::Sending:
        return TServerTableModel::tr("sending");
    case TServeState::Waiting:
        return TServerTableModel::tr("waiting");
    case TServeState::Error:
        return TServerTableModel::tr("error");
    }
    return QString();
}

TServerTableModel::TServerTableModel(const TShopServer &Server, QString StoreFile, QObject *parent)
    : QAbstractTableModel(parent), m_server(Server), m_storeFile(std::move(StoreFile))
{
    connect(&m_server, &TShopServer::StateChanged, this, &TServerTableModel::NoteState);
    connect(&m_server, &TShopServer::Event, this, &TServerTableModel::NoteEvent);
    connect(&m_server, &TShopServer::Progress, this, &TServerTableModel::NoteProgress);
    // Machines already served show their state at once.
    for (const QString &machine : m_server.Machines())
        RowFor(machine);
}

int TServerTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TServerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TServerTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TRow &row = m_rows.at(index.row());
    if (role == PercentRole)
        return index.column() == ColTransfer && row.Percent >= 0 ? QVariant(row.Percent)
                                                                 : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case ColMachine:
        return row.Name;
    case ColServed:
        return row.Served ? tr("yes") : tr("no");
    case ColState:
        return ServeStateText(m_server.State(row.Name));
    case ColTransfer:
        return row.Transfer;
    case ColProgram:
        return row.Program;
    case ColTime:
        return row.Time.isValid() ? QLocale().toString(row.Time, QLocale::ShortFormat) : QString();
    case ColError:
        return row.Error;
    default:
        return QVariant();
    }
}

QVariant TServerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColMachine:
        return tr("Machine");
    case ColServed:
        return tr("Served");
    case ColState:
        return tr("State");
    case ColTransfer:
        return tr("Transfer");
    case ColProgram:
        return tr("Last program");
    case ColTime:
        return tr("Time");
    case ColError:
        return tr("Last error");
    default:
        return QVariant();
    }
}

void TServerTableModel::Retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColCount - 1));
}

QStringList TServerTableModel::FileStamps() const
{
    QStringList stamps;
    for (const QString &file : {m_storeFile, MachineExtraFile(m_storeFile)}) {
        const QFileInfo info(file);
        stamps << (info.exists() ? info.lastModified().toString(Qt::ISODateWithMs) + u' ' +
                                       QString::number(info.size())
                                 : QString());
    }
    return stamps;
}

void TServerTableModel::Refresh()
{
    const QStringList stamps = FileStamps();
    if (stamps == m_stamps)
        return;
    QStringList names;
    ReadConfigNames(m_storeFile, names);
    const QList<TMachineExtra> extras = ReadMachineExtras(MachineExtraFile(m_storeFile), names);
    m_stamps = stamps;

    // A machine keeps its row while it is served, also when the store no longer holds it; what
    // was told of a machine stays with it.
    for (const QString &machine : m_server.Machines()) {
        if (!names.contains(machine))
            names << machine;
    }
    QHash<QString, TRow> rows;
    for (const TRow &row : std::as_const(m_rows))
        rows.insert(row.Name, row);
    beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        TRow row = rows.value(names.at(i));
        row.Name = names.at(i);
        row.Served = i < extras.size() && extras.at(i).Served;
        m_rowOf.insert(row.Name, int(m_rows.size()));
        m_rows << row;
    }
    endResetModel();
}

bool TServerTableModel::Served(const QString &machine) const
{
    const int row = Row(machine);
    return row >= 0 && m_rows.at(row).Served;
}

TServerTableModel::TRow &TServerTableModel::RowFor(const QString &machine)
{
    const int row = Row(machine);
    if (row >= 0)
        return m_rows[row];
    const int added = int(m_rows.size());
    beginInsertRows(QModelIndex(), added, added);
    TRow fresh;
    fresh.Name = machine;
    m_rows << fresh;
    m_rowOf.insert(machine, added);
    endInsertRows();
    return m_rows[added];
}

void TServerTableModel::RowChanged(const QString &machine)
{
    const int row = Row(machine);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColCount - 1));
}

void TServerTableModel::NoteState(const QString &machine, TServeState state, const QString &text)
{
    TRow &row = RowFor(machine);
    if (state == TServeState::Error && !text.isEmpty())
        row.Error = text;
    // The figures of a new transfer replace the last one's; the bar goes when it ends, its
    // bytes stay.
    if (Transferring(state))
        row.Transfer.clear();
    row.Percent = -1;
    RowChanged(machine);
}

void TServerTableModel::NoteEvent(const TServeEvent &event)
{
    const int at = Row(event.Machine);
    if (at < 0)
        return;
    TRow &row = m_rows[at];
    switch (event.Kind) {
    case TServeEvent::TKind::Opened:
        // The line works again: what went wrong before is over.
        row.Error.clear();
        break;
    case TServeEvent::TKind::Received:
        row.Transfer = BytesText(event.Bytes);
        break;
    case TServeEvent::TKind::Stored:
        row.Program = QFileInfo(event.File).fileName();
        row.Time = event.Time;
        break;
    case TServeEvent::TKind::Request:
        row.Asked = event.Text;
        row.Refusal.clear();
        break;
    case TServeEvent::TKind::Refused: {
        // The answer program goes out under the request's number: the row says what was asked
        // and why it could not be served.
        row.Refusal = event.Text;
        if (row.Asked.isEmpty() || row.Asked == row.Refusal) {
            row.Program = tr("request refused: %1").arg(row.Refusal);
        } else {
            const QString prefix = row.Asked + u' ';
            row.Program = tr("request %1 refused: %2")
                              .arg(row.Asked, row.Refusal.startsWith(prefix)
                                                  ? row.Refusal.sliced(prefix.size())
                                                  : row.Refusal);
        }
        row.Time = event.Time;
        break;
    }
    case TServeEvent::TKind::Sent:
        if (std::exchange(row.Refusal, QString()).isEmpty())
            row.Program = QFileInfo(event.File).fileName();
        row.Asked.clear();
        row.Time = event.Time;
        row.Transfer = BytesText(event.Bytes);
        break;
    case TServeEvent::TKind::Incomplete:
        // Kept apart, never under the program's name: the row says so, and why.
        row.Program = tr("%1 incomplete: %2").arg(QFileInfo(event.File).fileName(), event.Text);
        row.Time = event.Time;
        row.Transfer = BytesText(event.Bytes);
        break;
    case TServeEvent::TKind::Error:
        row.Error = event.Text;
        break;
    default:
        return;
    }
    RowChanged(event.Machine);
}

void TServerTableModel::NoteProgress(const QString &machine, const TTransferProgress &progress)
{
    const int at = Row(machine);
    // Figures that cross from the machine's thread after its transfer ended are old.
    if (at < 0 || !progress.Active || !Transferring(m_server.State(machine)))
        return;
    TRow &row = m_rows[at];
    row.Transfer = BytesText(progress.Done);
    if (const QString figures = ProgressFigures(progress); !figures.isEmpty())
        row.Transfer += u"  \u00b7  "_s + figures;
    row.Percent = progress.Kind == TTransferFrontEnd::TKind::Send ? progress.Percent() : -1;
    RowChanged(machine);
}
