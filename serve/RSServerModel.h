#pragma once

#include "serve/RSServer.h"
#include "serve/RSShopState.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The words of a served machine's state as a display shows them ("open", "receiving").
QString ServeStateText(TServeState state);

// The machines of a shop as a table, one row each: the machines of the store, whether each is
// marked to be served, what it is doing, the transfer under way or the last one, the last
// program that it punched or that was sent to it, when, and the last error. A machine the shop's
// state knows and no longer in the store keeps its row. What a row shows of a served machine is
// the shop's state's (the same that the page and MQTT show); the store and the file beside it
// are read again by Refresh, and only when one of them changed.
class TServerTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn {
        ColMachine,
        ColServed,
        ColState,
        ColTransfer,
        ColProgram,
        ColTime,
        ColError,
        ColCount
    };
    // The role of the transfer column that holds the percentage of a send under way, drawn as a
    // bar; absent otherwise.
    static constexpr int PercentRole = Qt::UserRole;

    TServerTableModel(const TShopState &State, QString StoreFile, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Reads the machines of the store and their served flag again when the store or the file
    // beside it changed since the last read; raises Error when one cannot be read.
    void Refresh();
    // The texts follow the language.
    void Retranslate();

    QString Machine(int row) const { return m_rows.at(row).Name; }
    // The row of the machine; -1 when it has none.
    int Row(const QString &machine) const { return m_rowOf.value(machine, -1); }
    bool Served(const QString &machine) const;

private:
    struct TRow {
        QString Name;
        bool Served = false; // marked to be served in the store's settings
    };

    void MachineChanged(const QString &machine);
    // Gives the machine a row at the end when it has none.
    void RowFor(const QString &machine);
    // The moments and sizes of the store and the file beside it, as last read.
    QStringList FileStamps() const;

    const TShopState &m_state;
    QString m_storeFile;
    QList<TRow> m_rows;
    QHash<QString, int> m_rowOf;
    QStringList m_stamps;
};
