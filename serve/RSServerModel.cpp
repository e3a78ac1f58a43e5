/*
 * A table model of the shop's machines, one row each, fed by two sources. Its rows come from the
 * machine names in the config store, with each one's Served flag from the extra file, plus any
 * machine the shop state tells of. Each cell is read afresh from the state's view of its machine
 * when asked, so a change only needs a dataChanged. Refresh rebuilds the rows only when either
 * file's stamp has moved. MachineChanged repaints a known row or appends one for a new name.
 */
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

QString BytesText(qint64 bytes)
{
    // The plural count of tr takes an int, so counts are clamped: 3000000000 bytes reads as
    // 2147483647 byte(s).
    return TServerTableModel::tr("%Ln byte(s)", nullptr, int(std::min<qint64>(bytes, INT_MAX)));
}

// Whether the figures of a transfer under way are on show: from its first figures until it
// ends, when its bytes stay instead.
bool TransferShown(const TMachineView &told)
{
    // Once the transfer's byte count has been told (LastBytes set), that count replaces the
    // running figures.
    return told.Active && told.Progress.Active && told.LastBytes < 0;
}

QString TransferText(const TMachineView &told)
{
    // With no figures on show, the cell gives the last transfer's bytes, or stays empty when none
    // were told.
    if (!TransferShown(told))
        return told.LastBytes >= 0 ? BytesText(told.LastBytes) : QString();
    QString text = BytesText(told.Progress.Done);
    if (const QString figures = ProgressFigures(told.Progress); !figures.isEmpty())
        text += u"  \u00b7  "_s + figures;
    return text;
}

// The last program: the file's name, or for one kept apart or refused, that and why. A refused
// request's answer program goes out under the request's number: the row says what was asked
// and why it could not be served.
QString ProgramText(const TMachineView &told)
{
    // The outcome words are those of the journal; anything other than incomplete, unchanged or
    // refused shows the bare program name.
    if (told.LastOutcome == "incomplete"_L1)
        return TServerTableModel::tr("%1 incomplete: %2").arg(told.LastProgram, told.LastReason);
    if (told.LastOutcome == "unchanged"_L1)
        return TServerTableModel::tr("%1 unchanged").arg(told.LastProgram);
    if (told.LastOutcome != "refused"_L1)
        return told.LastProgram;
    const QString &asked = told.LastAsked;
    const QString &why = told.LastReason;
    // With nothing asked, or a reason that only repeats what was asked, the shorter form avoids
    // saying the same thing twice.
    if (asked.isEmpty() || asked == why)
        return TServerTableModel::tr("request refused: %1").arg(why);
    const QString prefix = asked + u' ';
    // A reason that starts with the request is cut after it: asked "O1234" and why "O1234 not
    // found" give "request O1234 refused: not found".
    return TServerTableModel::tr("request %1 refused: %2")
        .arg(asked, why.startsWith(prefix) ? why.sliced(prefix.size()) : why);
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
    // Reached only for a value outside the enum's cases.
    return QString();
}

TServerTableModel::TServerTableModel(const TShopState &State, QString StoreFile, QObject *parent)
    : QAbstractTableModel(parent), m_state(State), m_storeFile(std::move(StoreFile))
{
    // The connection is made before the rows are built, and machines the state already holds get
    // rows at once, so none is left without one.
    connect(&m_state, &TShopState::MachineChanged, this, &TServerTableModel::MachineChanged);
    // Machines already served show their state at once.
    for (const TMachineView &machine : m_state.Machines())
        RowFor(machine.Name);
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
    // A row the state has nothing on shows the values of a default view.
    const TMachineView told = m_state.Machine(row.Name).value_or(TMachineView());
    if (role == PercentRole) {
        // A negative percent yields no value, so a delegate draws no bar for that cell.
        const int percent = TransferShown(told) ? told.Progress.Percent() : -1;
        return index.column() == ColTransfer && percent >= 0 ? QVariant(percent) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case ColMachine:
        return row.Name;
    case ColServed:
        return row.Served ? tr("yes") : tr("no");
    case ColState:
        return ServeStateText(told.State);
    case ColTransfer:
        return TransferText(told);
    case ColProgram:
        return ProgramText(told);
    case ColTime:
        return told.LastTime.isValid() ? QLocale().toString(told.LastTime, QLocale::ShortFormat)
                                       : QString();
    case ColError:
        return told.LastError;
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
    // Nothing in the data changed; every header and cell is announced so views fetch the new
    // language's words.
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColCount - 1));
}

QStringList TServerTableModel::FileStamps() const
{
    QStringList stamps;
    // A missing file stamps as empty, so a file appearing or vanishing also counts as a change.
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
    // Equal stamps mean neither file changed, and the rows stay as they are.
    if (stamps == m_stamps)
        return;
    QStringList names;
    ReadConfigNames(m_storeFile, names);
    const QList<TMachineExtra> extras = ReadMachineExtras(MachineExtraFile(m_storeFile), names);
    // The stamps are kept only after both files were read.
    m_stamps = stamps;

    // A machine that was served keeps its row, also when the store no longer holds it: what
    // was told of it stays with it.
    for (const TMachineView &machine : m_state.Machines()) {
        if (!names.contains(machine.Name))
            names << machine.Name;
    }
    // A reset is used because the whole list and m_rowOf are rebuilt; m_rowOf must map each name
    // to its index in m_rows.
    beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        m_rowOf.insert(names.at(i), int(m_rows.size()));
        // Extras are matched to names by position; names added from the state fall past the extras
        // and read as not served.
        m_rows << TRow{names.at(i), i < extras.size() && extras.at(i).Served};
    }
    endResetModel();
}

bool TServerTableModel::Served(const QString &machine) const
{
    const int row = Row(machine);
    return row >= 0 && m_rows.at(row).Served;
}

void TServerTableModel::RowFor(const QString &machine)
{
    // A name already in the table gets no second row.
    if (Row(machine) >= 0)
        return;
    const int added = int(m_rows.size());
    beginInsertRows(QModelIndex(), added, added);
    m_rows << TRow{machine};
    m_rowOf.insert(machine, added);
    endInsertRows();
}

void TServerTableModel::MachineChanged(const QString &machine)
{
    // The whole row is repainted, since any of its columns may follow from the change.
    if (const int row = Row(machine); row >= 0)
        emit dataChanged(index(row, 0), index(row, ColCount - 1));
    else
        RowFor(machine);
}
