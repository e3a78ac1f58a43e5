/*
 * Holds a folder listing for a list view. Free functions order and format the entries, TFileIcons
 * maps names to cached theme icons, and TFileListModel exposes the entries as three columns.
 * EntryOf turns a QFileInfo into an entry with its icon index, and Reset, Append and Remove change
 * the rows. Sort and setData restore the order given by CompareEntries and SortColumn. A rename in
 * the name column goes through the Renamer callback first, and the entry changes only if the
 * callback reports success.
 */
#include "app/window/RSFileModel.h"

#include "app/window/RSFileSize.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QStyle>

#include <algorithm>
#include <numeric>

namespace
{

// Three-way compare using only operator<: it returns -1, 1 or 0.
template <typename T> int Compare3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first character of a locale format that is no field letter and no blank.
QChar SeparatorOf(const QString &format, QChar fallback)
{
    // Quote characters are skipped because locale formats quote literal text; e.g. "dd.MM.yyyy"
    // gives '.', while a format of only letters and blanks gives the fallback.
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(qint64 z, qint64 &year, int &month, int &day)
{
    // Traced for z = 0: era 4, day of era 135080, year of era 369, day of year 306 and mp 10.
    // These give day 1, month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    // Floor division for negative day counts, so dates before 1970 land in the right era.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

void AppendTwoDigits(QString &s, int n)
{
    // Expects 0 ≤ n ≤ 99; e.g. 7 becomes "07".
    s += QLatin1Char(char('0' + n / 10));
    s += QLatin1Char(char('0' + n % 10));
}

} // namespace

bool IsFolder(const TFileEntry &entry)
{
    return (entry.Attributes & TFileEntry::AttrFolder) != 0;
}

QString FileDateText(qint64 secondsUtc)
{
    // The separators are read from the system locale once, on the first call, and kept for the
    // rest of the run.
    static const QChar dateSeparator =
        SeparatorOf(QLocale::system().dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    static const QChar timeSeparator =
        SeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    // Integer division truncates toward zero, so a negative time needs the correction below. E.g.
    // -1 gives days 0 and secs -1, corrected to day -1 and 86399 seconds: 31/12/1969 23:59:59.
    qint64 days = secondsUtc / 86400;
    qint64 secs = secondsUtc % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    qint64 year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    QString text;
    text.reserve(19);
    AppendTwoDigits(text, day);
    text += dateSeparator;
    AppendTwoDigits(text, month);
    text += dateSeparator;
    // The year is padded to four digits, e.g. 999 becomes 0999; larger years simply grow.
    text += QString::number(year).rightJustified(4, QLatin1Char('0'));
    text += QLatin1Char(' ');
    AppendTwoDigits(text, int(secs / 3600));
    text += timeSeparator;
    AppendTwoDigits(text, int(secs / 60 % 60));
    text += timeSeparator;
    AppendTwoDigits(text, int(secs % 60));
    return text;
}

int CompareNames(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        // Only ASCII lower-case letters fold. Other characters compare by their UTF-16 code, so
        // "ab" ('a' folded to 0x41) sorts before "_x" ('_' is 0x5F).
        if (ca >= u'a' && ca <= u'z')
            ca = char16_t(ca - 32);
        if (cb >= u'a' && cb <= u'z')
            cb = char16_t(cb - 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter name comes first, e.g. "ab" before
    // "ABC".
    return Compare3(a.size(), b.size());
}

int CompareEntries(const TFileEntry &a, const TFileEntry &b, int sortColumn)
{
    const bool folderA = IsFolder(a);
    const bool folderB = IsFolder(b);
    if (folderA != folderB)
        return folderA ? -1 : 1;
    int result = 0;
    // Folders have no size to compare, so under the size column they fall through to the name
    // order.
    if (sortColumn == 1 && !folderA)
        result = Compare3(a.Size, b.Size);
    else if (sortColumn == 2)
        result = Compare3(a.LastWrite, b.LastWrite);
    if (result == 0)
        result = CompareNames(a.Name, b.Name);
    // Names that differ only in case: a fixed order all the same.
    if (result == 0)
        result = Compare3(QString::compare(a.Name, b.Name), 0);
    return result;
}

int TFileIcons::IndexFor(const QString &name, bool folder)
{
    // The icon table is built on first use. Index 0 is always the folder icon, and the plain file
    // icon is kept as the last fallback for types without a theme icon.
    if (m_icons.empty()) {
        const QStyle *style = QApplication::style();
        m_fileIcon = style->standardIcon(QStyle::SP_FileIcon);
        m_icons.push_back(
            QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon)));
    }
    if (folder)
        return 0;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without an extension (a numbered part program, O1234) gets the icon of an
    // unknown type: matching such names against the type database's patterns one by one
    // would cost more than the rest of the reading.
    if (dot <= 0 || dot == name.size() - 1) {
        if (m_unknown < 0)
            m_unknown =
                IndexOfType(m_db.mimeTypeForName(QStringLiteral("application/octet-stream")));
        return m_unknown;
    }
    // Extensions are cached in lower case, so "TXT" and "txt" share one lookup.
    const QString key = name.mid(dot + 1).toLower();
    const auto found = m_bySuffix.constFind(key);
    if (found != m_bySuffix.constEnd())
        return *found;
    // A made-up name carries the extension so that the database matches by extension alone.
    const int index = IndexOfType(
        m_db.mimeTypeForFile(QStringLiteral("x.") + key, QMimeDatabase::MatchExtension));
    m_bySuffix.insert(key, index);
    return index;
}

const QIcon &TFileIcons::Icon(int index) const
{
    static const QIcon none;
    // An index outside the table returns an empty icon.
    return index >= 0 && index < int(m_icons.size()) ? m_icons[size_t(index)] : none;
}

int TFileIcons::IndexOfType(const QMimeType &type)
{
    const QString typeName = type.name();
    // Several extensions of one type share a single table slot through m_byType.
    const auto found = m_byType.constFind(typeName);
    if (found != m_byType.constEnd())
        return *found;
    m_icons.push_back(
        QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), m_fileIcon)));
    const int index = int(m_icons.size()) - 1;
    m_byType.insert(typeName, index);
    return index;
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Entries.size());
}
int TFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TFileEntry &entry = Entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0)
            return entry.Name;
        if (index.column() == 1)
            return IsFolder(entry) ? QString() : SizeText(entry.Size);
        // Column 2 shows the date; an entry with NoTime shows an empty cell.
        return entry.LastWrite == TFileEntry::NoTime ? QString() : FileDateText(entry.LastWrite);
    case Qt::DecorationRole:
        if (index.column() == 0)
            return Icons.Icon(entry.Icon);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 1)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 2)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_titles[section];
    // Titles stay left-aligned, so that a narrow column still shows how its title begins.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool TFileListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                   int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section > 2 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TFileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole)
        return false;
    TFileEntry &entry = Entries[size_t(index.row())];
    const QString newName = value.toString();
    // An unchanged name counts as success without calling Renamer.
    if (newName == entry.Name)
        return true;
    if (!Renamer || !Renamer(entry.Name, newName))
        return false;
    entry.Name = newName;
    // The new name may change the extension, so the icon is looked up again.
    entry.Icon = Icons.IndexFor(newName, IsFolder(entry));
    // All three columns are reported changed before Sort moves the row, if the new name belongs
    // elsewhere.
    emit dataChanged(index, index.siblingAtColumn(2));
    Sort();
    return true;
}

void TFileListModel::Reset(std::vector<TFileEntry> entries)
{
    beginResetModel();
    Entries = std::move(entries);
    // stable_sort keeps the given order among entries that compare equal; CompareEntries returns 0
    // only for identical names of the same kind.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [this](const TFileEntry &a, const TFileEntry &b) {
                         return CompareEntries(a, b, SortColumn) < 0;
                     });
    endResetModel();
}

void TFileListModel::Sort()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sorts a permutation of row numbers rather than the entries, so newRow can record where each
    // old row went (newRow[old] = new); e.g. order {2,0,1} gives newRow {1,2,0}.
    std::vector<int> order(Entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return CompareEntries(Entries[size_t(a)], Entries[size_t(b)], SortColumn) < 0;
    });
    std::vector<int> newRow(order.size());
    std::vector<TFileEntry> sorted;
    sorted.reserve(Entries.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRow[size_t(order[i])] = int(i);
        sorted.push_back(std::move(Entries[size_t(order[i])]));
    }
    Entries = std::move(sorted);
    // Persistent indexes (selection, current item, an open editor) move to their entries' new rows
    // between the two layout signals.
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex &old : persistent)
        changePersistentIndex(old, index(newRow[size_t(old.row())], old.column()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListModel::Append(TFileEntry entry)
{
    const int row = rowCount();
    // Append does not sort: the new row stays last until Sort or Reset.
    beginInsertRows({}, row, row);
    Entries.push_back(std::move(entry));
    endInsertRows();
}

void TFileListModel::Remove(int row)
{
    // Expects 0 ≤ row < rowCount().
    beginRemoveRows({}, row, row);
    Entries.erase(Entries.begin() + row);
    endRemoveRows();
}

int TFileListModel::RowOf(const QString &name) const
{
    // A linear, exact, case-sensitive match on the name; the first match wins.
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (Entries[i].Name == name)
            return int(i);
    }
    return -1;
}

TFileEntry TFileListModel::EntryOf(const QFileInfo &info)
{
    TFileEntry entry;
    entry.Name = info.fileName();
    if (info.isDir())
        entry.Attributes |= TFileEntry::AttrFolder;
    else
        entry.Size = info.size();
    if (info.isHidden())
        entry.Attributes |= TFileEntry::AttrHidden;
    if (info.isSymLink())
        entry.Attributes |= TFileEntry::AttrSymLink;
    const QDateTime written = info.lastModified();
    // An invalid modification time becomes NoTime, which data shows as an empty date.
    entry.LastWrite = written.isValid() ? written.toSecsSinceEpoch() : TFileEntry::NoTime;
    entry.Icon = Icons.IndexFor(entry.Name, IsFolder(entry));
    return entry;
}
