#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

#include <functional>
#include <limits>
#include <vector>

class QFileInfo;

// One folder or file of the current folder, as the folder listing gave it.
struct TFileEntry {
    enum Attribute {
        AttrFolder = 0x01,
        AttrHidden = 0x02,
        AttrSymLink = 0x04,
    };
    // An entry whose time the system could not give (a broken link): shown without a date.
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

    QString Name;
    qint64 Size = 0;      // bytes; 0 for a folder
    qint64 LastWrite = 0; // seconds since 1970-01-01 00:00:00 UTC, as stored
    int Attributes = 0;   // Attribute flags
    int Icon = 0;         // index into the panel's icon table
};

// A folder is an entry with the folder attribute; anything else counts as a file.
bool IsFolder(const TFileEntry &entry);

// The stored time (seconds since 1970 UTC) as "dd/mm/yyyy hh:mm:ss", with the system's date and
// time separators in place of "/" and ":". No conversion to local time.
QString FileDateText(qint64 secondsUtc);
// Names compared with the letters A to Z folded to capitals, every other character by its code.
int CompareNames(const QString &a, const QString &b);
// The order of the list: folders before files, then by name (0), size (1) or date (2), ascending,
// ties by name. Negative when a comes first.
int CompareEntries(const TFileEntry &a, const TFileEntry &b, int sortColumn);

// The icons of the list, found from a name and its attributes alone: the theme's icon for the
// type that the name's extension gives, looked up once per extension. The files are never opened.
class TFileIcons
{
public:
    int IndexFor(const QString &name, bool folder);
    const QIcon &Icon(int index) const;

private:
    int IndexOfType(const QMimeType &type);

    QMimeDatabase m_db;
    QIcon m_fileIcon;
    int m_unknown = -1;
    std::vector<QIcon> m_icons;
    QHash<QString, int> m_bySuffix;
    QHash<QString, int> m_byType;
};

// The entries of the current folder, in list order, and the titles of the three columns (name,
// size, date).
class TFileListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<TFileEntry> Entries;
    TFileIcons Icons;
    int SortColumn = 0;
    // Renames on disk; false keeps the old name.
    std::function<bool(const QString &oldName, const QString &newName)> Renamer;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The entry of a listed item, its icon found from its name.
    TFileEntry EntryOf(const QFileInfo &info);
    // Takes the entries in place of the old ones, sorted.
    void Reset(std::vector<TFileEntry> entries);
    // Sorts in place; selections and an open editor follow their entries.
    void Sort();
    void Append(TFileEntry entry);
    void Remove(int row);
    // The row of the entry of that name; -1 when there is none.
    int RowOf(const QString &name) const;

private:
    QString m_titles[3] = {QStringLiteral("Nome"), QStringLiteral("Dimensione"),
                           QStringLiteral("Data")};
};
