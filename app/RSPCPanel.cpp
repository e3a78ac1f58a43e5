/*
 * Builds the PC side of a file browser: a panel with a drive box, a toolbar, the current folder's
 * path and a list of that folder's entries, shown in one of four styles. ActReadDirExecute reads
 * m_currentFolder with QDirIterator into TFileEntry values (EntryOf, with icons from TFileIcons)
 * and hands them to TFileListModel, which orders them with CompareEntries. TFileListView and its
 * delegate draw them, with a header of their own in the details style. A QFileSystemWatcher and a
 * single-shot timer read the folder again after changes, keeping selection and scroll position by
 * name. The commands (parent, new folder, rename through the model's Renamer, delete, view, drive
 * change) work on m_currentFolder, to which entry names are joined directly, and on
 * m_currentDrive, the root chosen in the drive box.
 */
#include "app/RSPCPanel.h"

#include "app/RSFileSize.h"
#include "platform/ErrorReport.h"
#include "platform/Folders.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace
{

constexpr int StyleSmallIcon = 0;
constexpr int StyleList = 1;
constexpr int StyleDetail = 2;
constexpr int StyleIcon = 3;

// An entry whose time the system could not give (a broken link): shown without a date.
constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

// How long changes of the shown folder are gathered before it is read again.
constexpr int FollowDelayMs = 200;

// Three-way result built from operator< alone, as CompareEntries expects: Compare3(3, 5) is -1,
// Compare3(5, 3) is 1 and equal values give 0.
template <typename T> int Compare3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first character of a locale format that is no field letter and no blank.
QChar SeparatorOf(const QString &format, QChar fallback)
{
    // Quotes are skipped because a Qt format uses them to open literal text. "dd.MM.yyyy" gives
    // '.', "HH:mm" gives ':', and a format made only of letters and blanks gives the fallback.
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(qint64 z, qint64 &year, int &month, int &day)
{
    // Shifts the count so that day 0 is a 1 March, which makes every year run from March to
    // February with the leap day last; an era is 400 years of 146097 days. Trace for z = 0: z
    // becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, giving day 1, month 1 and year
    // 369 + 1600 + 1 = 1970.
    z += 719468;
    // For a negative z the numerator is lowered by 146096 so that the division rounds down rather
    // than toward zero, and days before the first era fall in a negative era.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 is March, 10 is January); five such months hold 153 days,
    // which turns the day of the year into its month and the rest into the day.
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February come at the end of the shifted year, so they belong to the next civil
    // year.
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// Meant for n from 0 to 99: 7 gives "07" and 45 gives "45".
void AppendTwoDigits(QString &s, int n)
{
    s += QLatin1Char(char('0' + n / 10));
    s += QLatin1Char(char('0' + n % 10));
}

// The icons of the list, found from a name and its attributes alone: the theme's icon for the
// type that the name's extension gives, looked up once per extension. The files are never opened.
class TFileIcons
{
public:
    // Returns an index into m_icons. The first call puts the folder icon at index 0 and keeps the
    // style's file icon as the last fallback; every folder gets index 0, other names go through
    // the caches by extension and by type, so the database is asked once per extension.
    int IndexFor(const QString &name, bool folder)
    {
        if (m_icons.empty()) {
            const QStyle *style = QApplication::style();
            m_fileIcon = style->standardIcon(QStyle::SP_FileIcon);
            m_icons.push_back(QIcon::fromTheme(QStringLiteral("folder"),
                                               style->standardIcon(QStyle::SP_DirIcon)));
        }
        if (folder)
            return 0;
        // A name whose only dot is its first character (".profile") or whose last character is a
        // dot ("a.") counts as having no extension; "a.b.prg" gives "prg".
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
        // Lower-cased, so "PRG" and "prg" share one cache entry and one lookup.
        const QString key = name.mid(dot + 1).toLower();
        const auto found = m_bySuffix.constFind(key);
        if (found != m_bySuffix.constEnd())
            return *found;
        // A made-up name "x." plus the extension, matched by extension only, so the type comes
        // from the name pattern and never from file contents.
        const int index = IndexOfType(
            m_db.mimeTypeForFile(QStringLiteral("x.") + key, QMimeDatabase::MatchExtension));
        m_bySuffix.insert(key, index);
        return index;
    }

    // Any index outside m_icons, such as -1, gives a static empty icon instead of an out-of-range
    // read.
    const QIcon &Icon(int index) const
    {
        static const QIcon none;
        return index >= 0 && index < int(m_icons.size()) ? m_icons[size_t(index)] : none;
    }

private:
    // Icons are kept per type, not per extension: two extensions of one type name get the same
    // index. The theme icon falls back to the type's generic icon, then to the style's file icon.
    int IndexOfType(const QMimeType &type)
    {
        const QString typeName = type.name();
        const auto found = m_byType.constFind(typeName);
        if (found != m_byType.constEnd())
            return *found;
        m_icons.push_back(QIcon::fromTheme(type.iconName(),
                                           QIcon::fromTheme(type.genericIconName(), m_fileIcon)));
        const int index = int(m_icons.size()) - 1;
        m_byType.insert(typeName, index);
        return index;
    }

    QMimeDatabase m_db;
    QIcon m_fileIcon;
    // Index of the unknown-type icon, -1 until the first name without an extension asks for it.
    int m_unknown = -1;
    // Grows only; an index handed out stays valid for the life of the cache, and entries keep
    // these indexes.
    std::vector<QIcon> m_icons;
    // Lower-cased extension to index in m_icons.
    QHash<QString, int> m_bySuffix;
    // Type name to index in m_icons, so that extensions of one type share an icon.
    QHash<QString, int> m_byType;
};

// One entry from one QFileInfo: only files get a size, hidden and link flags are copied, and a
// time the system cannot give becomes NoTime. The icon depends only on the name and the folder
// flag.
TFileEntry EntryOf(const QFileInfo &info, TFileIcons &icons)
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
    entry.LastWrite = written.isValid() ? written.toSecsSinceEpoch() : NoTime;
    entry.Icon = icons.IndexFor(entry.Name, IsFolder(entry));
    return entry;
}

// Toolbar pictures of the four display styles, drawn when the desktop theme has none.
QIcon StyleGlyph(int style, const QColor &color)
{
    // A 16 by 16 transparent picture painted in the given colour, so it follows the palette's text
    // colour.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (style) {
    case StyleIcon:
        for (int x : {1, 9})
            for (int y : {1, 9})
                painter.drawRect(x, y, 6, 6);
        break;
    case StyleSmallIcon:
        for (int x : {1, 9})
            for (int y : {2, 7, 12}) {
                painter.drawRect(x, y, 2, 2);
                painter.drawRect(x + 3, y + 1, 3, 1);
            }
        break;
    case StyleList:
        for (int y : {2, 7, 12}) {
            painter.drawRect(1, y, 2, 2);
            painter.drawRect(4, y + 1, 10, 1);
        }
        break;
    // The details picture: per row a marker, a name bar and a shorter bar for a second column.
    default:
        for (int y : {2, 7, 12}) {
            painter.drawRect(1, y, 2, 2);
            painter.drawRect(4, y + 1, 5, 1);
            painter.drawRect(11, y + 1, 4, 1);
        }
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

// Hourglass for the length of a scope.
class TWaitCursor
{
public:
    // Set on construction and restored on destruction, so every return and every exception leaves
    // the cursor as it was; copying is deleted so that no copy restores it a second time.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The browser's own messages, in the platform's standard box.
void ShowError(QWidget *parent, const QString &text)
{
    // exec is modal: it returns only once the user has closed the box.
    QMessageBox box(QMessageBox::Critical, TPCPanel::tr("Error"), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

// The entries of the current folder, in list order, and the titles of the three columns.
class TFileListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Row i of the view is Entries[i]; the panel indexes it directly with view rows, so it is
    // changed only through Reset, Sort, Append, Remove or setData, which tell the views.
    std::vector<TFileEntry> Entries;
    // The panel passes this cache to EntryOf, so the Icon index of each entry points into it.
    TFileIcons Icons;
    // Key of the order: 0 name, 1 size, 2 date. Read by Reset and Sort; the panel sets it before
    // calling them.
    int SortColumn = 0;
    // Renames on disk; false keeps the old name.
    std::function<bool(const QString &oldName, const QString &newName)> Renamer;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: only the invisible root has rows, and no entry has children.
        return parent.isValid() ? 0 : int(Entries.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 3;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const TFileEntry &entry = Entries[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Column 0 the name, column 1 the size text (blank for folders), the last column the
            // date (blank for NoTime).
            if (index.column() == 0)
                return entry.Name;
            if (index.column() == 1)
                return IsFolder(entry) ? QString() : SizeText(entry.Size);
            return entry.LastWrite == NoTime ? QString() : FileDateText(entry.LastWrite);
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

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the three horizontal sections have titles; the list has no vertical header.
        if (orientation != Qt::Horizontal || section < 0 || section > 2)
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_titles[section];
        // Titles stay left-aligned, so that a narrow column still shows how its title begins.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role) override
    {
        // Only the display and edit roles of the three horizontal sections can be set;
        // headerDataChanged then lets the panel widen the columns.
        if (orientation != Qt::Horizontal || section < 0 || section > 2 ||
            (role != Qt::DisplayRole && role != Qt::EditRole))
            return false;
        m_titles[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }

    // Only the name column is editable, which is what lets the view's edit triggers open the
    // rename editor there.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        if (index.column() == 0)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Rename path: an unchanged name succeeds without touching the disk. Otherwise Renamer
    // decides; when it is empty or refuses, the entry keeps its old name and false is returned.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::EditRole)
            return false;
        TFileEntry &entry = Entries[size_t(index.row())];
        const QString newName = value.toString();
        if (newName == entry.Name)
            return true;
        if (!Renamer || !Renamer(entry.Name, newName))
            return false;
        entry.Name = newName;
        // The icon is picked again because the new name may have another extension.
        entry.Icon = Icons.IndexFor(newName, IsFolder(entry));
        // All three columns are announced, since the details delegate paints the whole row from
        // one item.
        emit dataChanged(index, index.siblingAtColumn(2));
        // The renamed entry moves to its place in the order; Sort carries the selection and
        // current item along.
        Sort();
        return true;
    }

    // A full reset: views lose their selection and current item, which FollowFolder restores by
    // name.
    void Reset(std::vector<TFileEntry> entries)
    {
        beginResetModel();
        Entries = std::move(entries);
        std::stable_sort(Entries.begin(), Entries.end(),
                         [this](const TFileEntry &a, const TFileEntry &b) {
                             return CompareEntries(a, b, SortColumn) < 0;
                         });
        endResetModel();
    }

    // Sorts in place; selections and an open editor follow their entries.
    void Sort()
    {
        // Computes a permutation instead of sorting the entries directly, so that newRow can map
        // every old row to its new row. Example: names B, A, C sorted by name give order [1, 0, 2]
        // and newRow [1, 0, 2]; an index on old row 0 (B) moves to row 1.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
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
        // Persistent indexes (selection, current item, an open editor) are moved between the two
        // layout signals, as the layoutChanged protocol requires.
        const QModelIndexList persistent = persistentIndexList();
        for (const QModelIndex &old : persistent)
            changePersistentIndex(old, index(newRow[size_t(old.row())], old.column()));
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Added at the bottom without sorting; the caller decides whether the order is restored.
    void Append(TFileEntry entry)
    {
        const int row = rowCount();
        beginInsertRows({}, row, row);
        Entries.push_back(std::move(entry));
        endInsertRows();
    }

    // row must be an existing row; it is passed to the view signals and to erase unchecked.
    void Remove(int row)
    {
        beginRemoveRows({}, row, row);
        Entries.erase(Entries.begin() + row);
        endRemoveRows();
    }

    // Linear search for an exact, case-sensitive match; -1 when no entry has the name.
    int RowOf(const QString &name) const
    {
        for (size_t i = 0; i < Entries.size(); ++i) {
            if (Entries[i].Name == name)
                return int(i);
        }
        return -1;
    }

private:
    // Titles until setHeaderData replaces them.
    QString m_titles[3] = {QStringLiteral("Nome"), QStringLiteral("Dimensione"),
                           QStringLiteral("Data")};
};

namespace
{

// Paints the three columns of the details style under the header's sections, and keeps the
// rename editor on the name column.
class TFileListDelegate : public QStyledItemDelegate
{
public:
    explicit TFileListDelegate(TFileListView *view) : QStyledItemDelegate(view), m_view(view) {}

    // In the details style each row is one item of the list view, so it is painted as three cells,
    // each showing the model item of that column under its header section. The focus frame is
    // drawn only on the name cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (m_view->DisplayStyle() != StyleDetail) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        for (int column = 0; column < 3; ++column) {
            QStyleOptionViewItem cell = option;
            cell.rect = CellRect(option.rect, column);
            if (column > 0)
                cell.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, cell, index.siblingAtColumn(column));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        switch (m_view->DisplayStyle()) {
        case StyleDetail:
            // Details rows are as wide as all header sections together, so horizontal scrolling
            // reaches the last column, and at least 18 pixels high.
            return {m_view->Header()->length(), std::max(hint.height(), 18)};
        case StyleSmallIcon:
            // A long name is cut short inside its cell instead of running into the next one.
            hint.setWidth(std::min(hint.width(), m_view->gridSize().width() - 4));
            return hint;
        default:
            return hint;
        }
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // In the details style the editor covers only the name cell, not the whole row.
        QStyleOptionViewItem cell = option;
        if (m_view->DisplayStyle() == StyleDetail)
            cell.rect = CellRect(option.rect, 0);
        QStyledItemDelegate::updateEditorGeometry(editor, cell, index);
    }

private:
    // sectionPosition is counted from the start of the first section, and the row rectangle
    // already moves with horizontal scrolling, so the sum places the cell. With sections of 200
    // and 65, column 1 starts 200 pixels into the row and is 65 wide.
    QRect CellRect(const QRect &row, int column) const
    {
        const QHeaderView *header = m_view->Header();
        return {row.left() + header->sectionPosition(column), row.top(),
                header->sectionSize(column), row.height()};
    }

    TFileListView *m_view;
};

// The drive box re-reads the volumes whenever its list opens, so that a medium put in since is
// offered.
class TDriveBox : public QComboBox
{
public:
    TDriveBox(TPCPanel *panel, QWidget *parent) : QComboBox(parent), m_panel(panel) {}

    // Reads the volumes before the list opens; FillDriveList keeps the current drive selected
    // without emitting the box's signals.
    void showPopup() override
    {
        m_panel->FillDriveList();
        QComboBox::showPopup();
    }

private:
    TPCPanel *m_panel;
};

} // namespace

bool IsFolder(const TFileEntry &entry)
{
    return (entry.Attributes & TFileEntry::AttrFolder) != 0;
}

QString FileDateText(qint64 secondsUtc)
{
    // The separators are taken from the system locale once, on the first call; later changes of
    // the locale are not seen.
    static const QChar dateSeparator =
        SeparatorOf(QLocale::system().dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    static const QChar timeSeparator =
        SeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    // Fields are taken straight from the seconds since the epoch, with no time-zone shift.
    qint64 days = secondsUtc / 86400;
    qint64 secs = secondsUtc % 86400;
    // Integer division truncates toward zero, so a time before the epoch leaves a negative
    // remainder; it is moved into the previous day. -1 gives day -1 and 86399 seconds, shown as
    // 31/12/1969 23:59:59 with the fallback separators.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    qint64 year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    QString text;
    // Room for day, month, a four-digit year and the time: "dd/MM/yyyy hh:mm:ss" is 19 characters.
    text.reserve(19);
    AppendTwoDigits(text, day);
    text += dateSeparator;
    AppendTwoDigits(text, month);
    text += dateSeparator;
    // The year has at least four digits; years before 1000 are padded with zeros.
    text += QString::number(year).rightJustified(4, QLatin1Char('0'));
    text += QLatin1Char(' ');
    AppendTwoDigits(text, int(secs / 3600));
    text += timeSeparator;
    AppendTwoDigits(text, int(secs / 60 % 60));
    text += timeSeparator;
    AppendTwoDigits(text, int(secs % 60));
    return text;
}

// Case is folded only for ASCII a to z; all other characters compare by UTF-16 code unit. "abc"
// comes before "ABD" ('C' before 'D'), "ab" before "abc" (equal prefix, shorter first), and "_x"
// after "ax", because '_' follows the folded 'A'.
int CompareNames(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = a[i].unicode();
        char16_t cb = b[i].unicode();
        if (ca >= u'a' && ca <= u'z')
            ca = char16_t(ca - 32);
        if (cb >= u'a' && cb <= u'z')
            cb = char16_t(cb - 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return Compare3(a.size(), b.size());
}

// Folders come before files in every column. Column 1 orders files by size and folders by name,
// column 2 orders both by date, and any other column by name. Ties fall to CompareNames and then
// to a case-sensitive comparison, so different names never compare equal.
int CompareEntries(const TFileEntry &a, const TFileEntry &b, int sortColumn)
{
    const bool folderA = IsFolder(a);
    const bool folderB = IsFolder(b);
    if (folderA != folderB)
        return folderA ? -1 : 1;
    int result = 0;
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

// --- TFileListView --------------------------------------------------------------------------

TFileListView::TFileListView(QWidget *parent)
    : QListView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    // The view owns the delegate, which draws rows according to DisplayStyle.
    setItemDelegate(new TFileListDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Renaming starts with a click on an entry that is already selected or with the platform's
    // edit key.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(false);
    // Mouse moves reach the viewport with no button pressed; the panel's event filter turns them
    // into FileListMouseMove.
    setMouseTracking(true);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    // A resized section changes the row width and where the cells are painted, so the items are
    // laid out again and repainted.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    // The view starts in the details style, matching ActDetail, which the panel checks at start.
    SetDisplayStyle(StyleDetail);
}

void TFileListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    // The header shares the model so that it shows the model's titles; it must get the model
    // before sections can be sized.
    m_header->setModel(model);
    // Starting widths; FitColumns later only widens the size and date columns.
    m_header->resizeSection(0, 200);
    m_header->resizeSection(1, 65);
    m_header->resizeSection(2, 120);
}

void TFileListView::SetDisplayStyle(int code)
{
    // Out-of-range codes become the details style, e.g. 7 or -1.
    if (code < StyleSmallIcon || code > StyleIcon)
        code = StyleDetail;
    m_style = code;
    const QSize smallIcon(16, 16);
    switch (code) {
    case StyleIcon:
        setViewMode(QListView::IconMode);
        setIconSize(QSize(32, 32));
        setGridSize(QSize(100, 76));
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setWordWrap(true);
        setUniformItemSizes(false);
        break;
    case StyleSmallIcon:
        setViewMode(QListView::ListMode);
        setIconSize(smallIcon);
        setGridSize(QSize(180, 20));
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setWordWrap(false);
        setUniformItemSizes(false);
        break;
    case StyleList:
        setViewMode(QListView::ListMode);
        setIconSize(smallIcon);
        setGridSize(QSize());
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setWordWrap(false);
        setUniformItemSizes(false);
        break;
    default:
        setViewMode(QListView::ListMode);
        setIconSize(smallIcon);
        setGridSize(QSize());
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setWordWrap(false);
        setUniformItemSizes(true);
        break;
    }
    setMovement(QListView::Static);
    // In the details style row widths come from the header, not the viewport; in the other styles
    // the items flow again when the view is resized.
    setResizeMode(code == StyleDetail ? QListView::Fixed : QListView::Adjust);
    updateGeometries();
    scheduleDelayedItemsLayout();
}

void TFileListView::updateGeometries()
{
    // The header sits in a top margin of the viewport; the margin is set before the viewport's
    // geometry is read, so the header lies just above it, and its offset follows the horizontal
    // scroll bar.
    if (m_style == StyleDetail) {
        const int height = m_header->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect area = viewport()->geometry();
        m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
        m_header->setOffset(horizontalScrollBar()->value());
        m_header->show();
    } else {
        setViewportMargins(0, 0, 0, 0);
        m_header->hide();
    }
    QListView::updateGeometries();
}

void TFileListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the header; vertical scrolling leaves it in place.
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
}

// --- TPCPanel -------------------------------------------------------------------------------

TPCPanel::TPCPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlPC"));
    // Default source of volume roots; SetVolumeSource can replace it.
    m_volumeSource = &TPCPanel::MountedVolumes;
    const QStyle *st = style();
    const QColor ink = palette().color(QPalette::WindowText);
    // The loaded language puts its hints on the commands; their names follow the program's
    // translation (changeEvent).
    auto makeAction = [this](const char *name, const QIcon &icon, const char *text) {
        auto *action = new QAction(icon, tr(text), this);
        action->setObjectName(QLatin1String(name));
        m_actionTexts.append({action, text});
        return action;
    };

    PnlPCTitle = new QLabel(QStringLiteral("PC"), this);
    PnlPCTitle->setObjectName(QStringLiteral("PnlPCTitle"));
    PnlPCTitle->setFrameShape(QFrame::Panel);
    PnlPCTitle->setFrameShadow(QFrame::Raised);
    PnlPCTitle->setAlignment(Qt::AlignCenter);

    TbrPC = new QToolBar(this);
    TbrPC->setObjectName(QStringLiteral("TbrPC"));
    TbrPC->setIconSize(QSize(16, 16));

    // The panel is passed so that the box can refill itself before opening.
    DcbPCDriveList = new TDriveBox(this, TbrPC);
    DcbPCDriveList->setObjectName(QStringLiteral("DcbPCDriveList"));
    DcbPCDriveList->setToolTip(tr("Drive selection"));
    DcbPCDriveList->setStatusTip(DcbPCDriveList->toolTip());
    DcbPCDriveList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DcbPCDriveList->setMinimumContentsLength(10);

    ActPreviousDir = makeAction(
        "ActPreviousDir",
        QIcon::fromTheme(QStringLiteral("go-up"), st->standardIcon(QStyle::SP_FileDialogToParent)),
        QT_TR_NOOP("Parent folder"));
    ActNewDir = makeAction("ActNewDir",
                           QIcon::fromTheme(QStringLiteral("folder-new"),
                                            st->standardIcon(QStyle::SP_FileDialogNewFolder)),
                           QT_TR_NOOP("Create a new folder"));
    ActIcon = makeAction(
        "ActIcon", QIcon::fromTheme(QStringLiteral("view-list-icons"), StyleGlyph(StyleIcon, ink)),
        QT_TR_NOOP("Shows the items as large icons."));
    ActSmallIcon = makeAction(
        "ActSmallIcon",
        QIcon::fromTheme(QStringLiteral("view-list-compact"), StyleGlyph(StyleSmallIcon, ink)),
        QT_TR_NOOP("Shows the items as small icons."));
    ActList = makeAction(
        "ActList", QIcon::fromTheme(QStringLiteral("view-list-text"), StyleGlyph(StyleList, ink)),
        QT_TR_NOOP("Shows the items as a list."));
    ActDetail = makeAction(
        "ActDetail",
        QIcon::fromTheme(QStringLiteral("view-list-details"), StyleGlyph(StyleDetail, ink)),
        QT_TR_NOOP("Shows the details of each item."));
    ActReadDir = makeAction("ActReadDir",
                            QIcon::fromTheme(QStringLiteral("view-refresh"),
                                             st->standardIcon(QStyle::SP_BrowserReload)),
                            QT_TR_NOOP("Refreshes the list of files."));
    ActReadDir->setShortcut(QKeySequence(Qt::Key_F5));
    ActViewFile = makeAction("ActViewFile", QIcon(), QT_TR_NOOP("View"));
    ActViewFile->setShortcut(QKeySequence(Qt::Key_F3));
    // No text and no toolbar button: it links the box's activated signal to ActDriveChangeExecute.
    ActDriveChange = makeAction("ActDriveChange", QIcon(), "");

    DisplayGroup = new QActionGroup(this);
    // Exclusive: exactly one style action is checked at a time.
    DisplayGroup->setExclusive(true);
    for (QAction *action : {ActIcon, ActSmallIcon, ActList, ActDetail}) {
        action->setCheckable(true);
        DisplayGroup->addAction(action);
    }
    ActDetail->setChecked(true);

    TbrPC->addWidget(DcbPCDriveList);
    TbrPC->addSeparator();
    TbrPC->addAction(ActPreviousDir);
    TbrPC->addAction(ActNewDir);
    TbrPC->addSeparator();
    TbrPC->addAction(ActIcon);
    TbrPC->addAction(ActSmallIcon);
    TbrPC->addAction(ActList);
    TbrPC->addAction(ActDetail);
    TbrPC->addSeparator();
    TbrPC->addAction(ActReadDir);
    const std::pair<QAction *, const char *> buttons[] = {
        {ActPreviousDir, "TbnPreviousDir"}, {ActNewDir, "TbnNewDir"}, {ActIcon, "TbnIcon"},
        {ActSmallIcon, "TbnSmallIcon"},     {ActList, "TbnList"},     {ActDetail, "TbnDetail"},
        {ActReadDir, "TbnRefresh"}};
    // Buttons get object names so that they can be found by name like the panel's other parts.
    for (const auto &[action, name] : buttons) {
        if (QWidget *button = TbrPC->widgetForAction(action))
            button->setObjectName(QLatin1String(name));
    }
    // F3 works wherever the panel is, though no button carries it; F5 too while a transfer
    // disables the toolbar, as the pop-up menu's refresh does.
    addAction(ActViewFile);
    addAction(ActReadDir);

    PnlPCDirectory = new QLabel(this);
    PnlPCDirectory->setObjectName(QStringLiteral("PnlPCDirectory"));
    PnlPCDirectory->setTextFormat(Qt::PlainText);
    PnlPCDirectory->setFrameShape(QFrame::StyledPanel);
    PnlPCDirectory->setFrameShadow(QFrame::Sunken);

    LvFileList = new TFileListView(this);
    LvFileList->setObjectName(QStringLiteral("LvFileList"));
    // Created after the list so that it is destroyed after it.
    m_model = new TFileListModel(this);
    LvFileList->setModel(m_model);
    LvFileList->setContextMenuPolicy(Qt::CustomContextMenu);

    PopMnuPCFileList = new QMenu(this);
    PopMnuPCFileList->setObjectName(QStringLiteral("PopMnuPCFileList"));
    PmnuRefresh = PopMnuPCFileList->addAction(tr("Refresh"));
    PmnuRefresh->setObjectName(QStringLiteral("PmnuRefresh"));
    PmnuRefresh->setStatusTip(tr("Reads the current folder again."));
    PmnuRefresh->setToolTip(PmnuRefresh->statusTip());
    PmnuDisplay = PopMnuPCFileList->addAction(tr("View"));
    PmnuDisplay->setObjectName(QStringLiteral("PmnuDisplay"));
    PmnuDisplay->setStatusTip(tr("Shows the selected file."));
    PmnuDisplay->setToolTip(PmnuDisplay->statusTip());

    PnlInfo = new QWidget(this);
    PnlInfo->setObjectName(QStringLiteral("PnlInfo"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(PnlPCTitle);
    layout->addWidget(TbrPC);
    layout->addWidget(PnlPCDirectory);
    layout->addWidget(LvFileList, 1);
    layout->addWidget(PnlInfo);

    // The lambda captures this; the destructor clears it before the model can call it.
    m_model->Renamer = [this](const QString &oldName, const QString &newName) {
        return RenameEntry(oldName, newName);
    };
    m_watcher = new QFileSystemWatcher(this);
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(FollowDelayMs);
    // The list itself gets the Delete key; its viewport gets mouse moves and leave events.
    LvFileList->installEventFilter(this);
    LvFileList->viewport()->installEventFilter(this);

    connect(ActReadDir, &QAction::triggered, this,
            [this] { Guarded([&] { ActReadDirExecute(); }); });
    // Only an idle timer is started, so a burst of changes is read once, 200 ms after the first; a
    // running timer is not pushed back.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_followTimer, [this] {
        if (!m_followTimer->isActive())
            m_followTimer->start();
    });
    // The single-shot timer's timeout is where the folder is followed.
    connect(m_followTimer, &QTimer::timeout, this, [this] { Guarded([&] { FollowFolder(); }); });
    // A new title (another language) may need a wider column.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] { FitColumns(); });
    connect(ActPreviousDir, &QAction::triggered, this,
            [this] { Guarded([&] { ActPreviousDirExecute(); }); });
    connect(ActNewDir, &QAction::triggered, this, [this] { Guarded([&] { ActNewDirExecute(); }); });
    connect(ActViewFile, &QAction::triggered, this,
            [this] { Guarded([&] { ActViewFileExecute(); }); });
    connect(ActDriveChange, &QAction::triggered, this,
            [this] { Guarded([&] { ActDriveChangeExecute(); }); });
    connect(ActIcon, &QAction::triggered, this, [this] { LvFileList->SetDisplayStyle(StyleIcon); });
    connect(ActSmallIcon, &QAction::triggered, this,
            [this] { LvFileList->SetDisplayStyle(StyleSmallIcon); });
    connect(ActList, &QAction::triggered, this, [this] { LvFileList->SetDisplayStyle(StyleList); });
    connect(ActDetail, &QAction::triggered, this,
            [this] { LvFileList->SetDisplayStyle(StyleDetail); });
    // The menu items only forward to the actions, so each command has one handler.
    connect(PmnuRefresh, &QAction::triggered, ActReadDir, &QAction::trigger);
    connect(PmnuDisplay, &QAction::triggered, ActViewFile, &QAction::trigger);
    // activated comes only from the user's choice, not from setCurrentIndex in ShowDrive, so
    // showing the drive never changes it.
    connect(DcbPCDriveList, &QComboBox::activated, ActDriveChange, &QAction::trigger);
    connect(LvFileList, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([&] { LvFileListDblClick(); }); });
    connect(LvFileList->Header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([&] { LvFileListColumnClick(column); }); });
    connect(LvFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopMnuPCFileList->popup(LvFileList->viewport()->mapToGlobal(pos));
    });

    // Fills the drive box; no folder is read until GoToFolder or a drive is chosen.
    FillDriveList();
}

TPCPanel::~TPCPanel()
{
    // An open name editor commits when the list goes; by then there is no folder to rename in.
    m_model->Renamer = {};
}

void TPCPanel::SetSortColumn(int column)
{
    // Out-of-range columns are pinned: 7 gives 2 and -1 gives 0. Sort keeps selection and current
    // item.
    m_sortColumn = std::clamp(column, 0, 2);
    m_model->SortColumn = m_sortColumn;
    m_model->Sort();
}

void TPCPanel::GoToFolder(const QString &folder)
{
    // An empty folder or one that is no directory leaves the current folder, but the list is read
    // again either way.
    if (!folder.isEmpty()) {
        // A relative folder is taken from the program's working folder; "." and ".." are
        // resolved so that the parent command and the volume of the folder stay right.
        const QString path = WithBackslash(QDir::cleanPath(QDir(folder).absolutePath()));
        if (QFileInfo(path).isDir()) {
            m_currentFolder = path;
            // Takes the longest root in m_volumes that the path starts with.
            m_currentDrive = VolumeOf(path);
            ShowDrive(m_currentDrive);
        }
    }
    ActReadDir->trigger();
}

int TPCPanel::FileListDisplay() const
{
    return LvFileList->DisplayStyle();
}

void TPCPanel::SetFileListDisplay(int code)
{
    // Triggering the action both checks it in the group and sets the view's style through its
    // slot, so buttons and view agree. An unknown code sets the details style directly.
    switch (code) {
    case StyleSmallIcon:
        ActSmallIcon->trigger();
        break;
    case StyleList:
        ActList->trigger();
        break;
    case StyleDetail:
        ActDetail->trigger();
        break;
    case StyleIcon:
        ActIcon->trigger();
        break;
    default:
        ActDetail->setChecked(true);
        LvFileList->SetDisplayStyle(StyleDetail);
        break;
    }
}

// Names of the selected files in row order; selected folders are left out.
QStringList TPCPanel::SelectedFileNames() const
{
    QStringList names;
    for (int row : SelectedRows()) {
        const TFileEntry &entry = m_model->Entries[size_t(row)];
        if (!::IsFolder(entry))
            names << entry.Name;
    }
    return names;
}

// Exact, case-sensitive match; false for a name that is not in the list.
bool TPCPanel::IsFolder(const QString &name) const
{
    const int row = m_model->RowOf(name);
    return row >= 0 && ::IsFolder(m_model->Entries[size_t(row)]);
}

void TPCPanel::DeselectEntry(const QString &name)
{
    const int row = m_model->RowOf(name);
    if (row >= 0)
        LvFileList->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Deselect);
}

// An empty function brings back MountedVolumes; the box is refilled at once.
void TPCPanel::SetVolumeSource(VolumeSource source)
{
    m_volumeSource = source ? std::move(source) : VolumeSource(&TPCPanel::MountedVolumes);
    FillDriveList();
}

// Roots of the usable volumes: "/" first, then the roots under /media, /run/media and /mnt in
// sorted order, then all others in sorted order.
QStringList TPCPanel::MountedVolumes()
{
    // Kernel and memory file systems hold no part programs; a RAM disk stays reachable from "/".
    static const QList<QByteArray> pseudo = {
        "autofs",          "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",         "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",          "nsfs",        "overlay",  "proc",     "pstore",  "ramfs",
        "rpc_pipefs",      "securityfs",  "squashfs", "sysfs",    "tmpfs",   "tracefs",
        "fuse.gvfsd-fuse", "fuse.portal"};
    QStringList removable;
    QStringList others;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        // Volumes that are not valid, not ready or of a listed pseudo file system type are left
        // out.
        if (!volume.isValid() || !volume.isReady() || pseudo.contains(volume.fileSystemType()))
            continue;
        const QString root = WithBackslash(volume.rootPath());
        // Bind mounts of single files (containers mount /etc/hosts so) are no volumes.
        if (root == QLatin1String("/") || !QFileInfo(root).isDir())
            continue;
        if (root.startsWith(QLatin1String("/media/")) ||
            root.startsWith(QLatin1String("/run/media/")) ||
            root.startsWith(QLatin1String("/mnt/")))
            removable << root;
        else
            others << root;
    }
    removable.sort();
    others.sort();
    QStringList roots{QStringLiteral("/")};
    roots << removable << others;
    // removeDuplicates keeps the first occurrence, so the order above stands.
    roots.removeDuplicates();
    return roots;
}

void TPCPanel::FillDriveList()
{
    // Roots are brought to WithBackslash form and duplicates dropped, so they compare equal to
    // m_currentDrive and suit VolumeOf.
    m_volumes.clear();
    const QStringList roots = m_volumeSource();
    for (const QString &root : roots)
        m_volumes << WithBackslash(root);
    m_volumes.removeDuplicates();
    const QIcon disk = QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                        style()->standardIcon(QStyle::SP_DriveHDIcon));
    const QIcon removable = QIcon::fromTheme(QStringLiteral("drive-removable-media"), disk);
    // The box's signals stay silent while it is cleared and refilled.
    const QSignalBlocker blocker(DcbPCDriveList);
    DcbPCDriveList->clear();
    for (const QString &root : std::as_const(m_volumes)) {
        // Only roots under /media and /run/media get the removable-media icon; /mnt roots, grouped
        // with them in MountedVolumes, get the disk icon.
        const bool isRemovable = root.startsWith(QLatin1String("/media/")) ||
                                 root.startsWith(QLatin1String("/run/media/"));
        // The root is both the text and the item data; ActDriveChangeExecute and ShowDrive read
        // the data.
        DcbPCDriveList->addItem(isRemovable ? removable : disk, root, root);
    }
    // Selects the current drive again after the rebuild; when it is no longer listed, findData
    // gives -1 and the box shows no item.
    ShowDrive(m_currentDrive);
}

bool TPCPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LvFileList && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Acting on release, and not on auto-repeats, means that holding Delete asks only once;
        // the event is consumed.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            Guarded([&] { LvFileListDelete(); });
            return true;
        }
    } else if (watched == LvFileList->viewport() && event->type() == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = LvFileList->indexAt(mouse->position().toPoint());
        // The name under the pointer, or an empty name over blank space.
        emit FileListMouseMove(index.isValid() ? m_model->Entries[size_t(index.row())].Name
                                               : QString());
    } else if (watched == LvFileList->viewport() && event->type() == QEvent::Leave) {
        // Out of the list, the mouse is over no entry: a preview left on screen would cover
        // whatever the user went to.
        emit FileListMouseMove(QString());
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the whole folder and replaces the model; with no current folder the list becomes empty.
void TPCPanel::ActReadDirExecute()
{
    const TWaitCursor wait;
    std::vector<TFileEntry> entries;
    if (!m_currentFolder.isEmpty()) {
        // No painting while the entries are gathered and the model is reset; updates come back on
        // after the columns are fitted.
        LvFileList->setUpdatesEnabled(false);
        // Every kind of item, hidden and system ones too; each is stat'ed once, and never
        // opened. The iterator stops quietly at a read error, leaving the items found so far.
        QDirIterator it(m_currentFolder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            entries.push_back(EntryOf(it.fileInfo(), m_model->Icons));
        }
    }
    // The model's sort key is set before the reset, which sorts with it.
    m_model->SortColumn = m_sortColumn;
    m_model->Reset(std::move(entries));
    FitColumns();
    LvFileList->setUpdatesEnabled(true);
    PnlPCDirectory->setText(QStringLiteral("  ") + m_currentFolder);
    // At a root (none, "/" or the current volume's root) the parent command is disabled, and
    // ActPreviousDirExecute beeps.
    const bool atRoot = m_currentFolder.isEmpty() || m_currentFolder == QLatin1String("/") ||
                        m_currentFolder == m_currentDrive;
    ActPreviousDir->setEnabled(!atRoot);
    // Remembered per volume so that ActDriveChangeExecute can go back to the folder last shown
    // there.
    if (!m_currentDrive.isEmpty())
        m_folderOfVolume.insert(m_currentDrive, m_currentFolder);
    WatchFolder();
}

void TPCPanel::WatchFolder()
{
    // This reading has taken in the changes noted before it.
    m_followTimer->stop();
    m_followPending = false;
    // cleanPath drops the trailing separator, the form the watcher reports: "/home/u/" becomes
    // "/home/u". No folder gives an empty string, and the watch list is emptied.
    const QString folder = m_currentFolder.isEmpty() ? QString() : QDir::cleanPath(m_currentFolder);
    const QStringList watched = m_watcher->directories();
    // Same folder as before: the watch is kept.
    if (watched == QStringList(folder))
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!folder.isEmpty())
        m_watcher->addPath(folder);
}

void TPCPanel::SetFollowing(bool on)
{
    m_following = on;
    // Changes noted while following was off are read now, after the usual delay.
    if (on && m_followPending)
        m_followTimer->start();
}

void TPCPanel::FollowFolder()
{
    // A model reset under an open name editor, a question about an entry or a selection being
    // dragged would take the entries away from them: the reading waits until they are done.
    if (!m_following) {
        m_followPending = true;
        return;
    }
    // While the user is busy the reading is tried again after FollowDelayMs.
    if (LvFileList->IsEditing() || QApplication::activeModalWidget() ||
        QApplication::mouseButtons() != Qt::NoButton) {
        m_followTimer->start();
        return;
    }
    // Selection and current item are kept by name, since rows change with the new reading; names
    // that vanished are simply dropped.
    QSet<QString> selected;
    for (int row : SelectedRows())
        selected.insert(m_model->Entries[size_t(row)].Name);
    const QModelIndex current = LvFileList->currentIndex();
    const QString currentName =
        current.isValid() ? m_model->Entries[size_t(current.row())].Name : QString();
    const int horizontal = LvFileList->horizontalScrollBar()->value();
    const int vertical = LvFileList->verticalScrollBar()->value();

    ActReadDirExecute();

    // One pass over the entries, whatever the size of the folder and of the selection; the
    // selected entries go in as runs of rows.
    QItemSelection selection;
    QModelIndex newCurrent;
    const int rows = m_model->rowCount();
    int runStart = -1;
    // Row == rows is a sentinel with no name, which closes a run reaching the last row. With rows
    // 0 to 4 and rows 1, 2 and 4 selected, the runs are 1 to 2 (closed at row 3) and 4 to 4
    // (closed at row 5).
    for (int row = 0; row <= rows; ++row) {
        const QString *name = row < rows ? &m_model->Entries[size_t(row)].Name : nullptr;
        if (name && !currentName.isEmpty() && *name == currentName)
            newCurrent = m_model->index(row, 0);
        const bool isSelected = name && selected.contains(*name);
        if (isSelected && runStart < 0) {
            runStart = row;
        } else if (!isSelected && runStart >= 0) {
            selection.select(m_model->index(runStart, 0), m_model->index(row - 1, 0));
            runStart = -1;
        }
    }
    QItemSelectionModel *selectionModel = LvFileList->selectionModel();
    if (newCurrent.isValid())
        selectionModel->setCurrentIndex(newCurrent, QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    // The scroll bars have their ranges only once the entries are laid out.
    LvFileList->doItemsLayout();
    LvFileList->horizontalScrollBar()->setValue(horizontal);
    LvFileList->verticalScrollBar()->setValue(vertical);
}

void TPCPanel::FitColumns()
{
    // The size and date columns grow to their widest text, title included, so that nothing is
    // cut; they never shrink below their width, which the user may have set.
    const QFontMetrics metrics = LvFileList->fontMetrics();
    // Room for the focus frame on both sides plus a few pixels, so the text is not cut.
    const int margin = 2 * (LvFileList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 6;
    int widestDigit = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
    // Digits may differ in width: each counts as the widest one.
    const auto width = [&](const QString &text) {
        QString rest;
        int digits = 0;
        for (const QChar c : text) {
            if (c >= u'0' && c <= u'9')
                ++digits;
            else
                rest += c;
        }
        // For "12/03/2024 10:05:00" that is 14 widest digits plus the advance of "// ::".
        return metrics.horizontalAdvance(rest) + digits * widestDigit;
    };
    // Only file sizes count. The first dated entry stands for all dates, since width() counts
    // every digit as the widest and the date pattern is fixed while years have four digits.
    qint64 largest = 0;
    QString date;
    for (const TFileEntry &entry : m_model->Entries) {
        if (!::IsFolder(entry))
            largest = std::max(largest, entry.Size);
        if (date.isEmpty() && entry.LastWrite != NoTime)
            date = FileDateText(entry.LastWrite);
    }
    const QHeaderView *header = LvFileList->Header();
    const QFontMetrics headerMetrics = header->fontMetrics();
    // An empty folder gives the text of size 0 and no date, so the date column needs only its
    // title.
    const int needed[] = {width(SizeText(largest)), date.isEmpty() ? 0 : width(date)};
    for (int column = 1; column <= 2; ++column) {
        const QString title =
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int wanted =
            std::max(needed[column - 1], headerMetrics.horizontalAdvance(title)) + margin;
        // Columns only grow; a wider width, set by the user, stays.
        if (header->sectionSize(column) < wanted)
            LvFileList->Header()->resizeSection(column, wanted);
    }
}

void TPCPanel::ActPreviousDirExecute()
{
    // Reached through paths that bypass the action's enabled check; at a root the beep is the only
    // answer.
    if (!ActPreviousDir->isEnabled()) {
        QApplication::beep();
        return;
    }
    m_currentFolder = ParentFolder(m_currentFolder);
    ActReadDirExecute();
}

void TPCPanel::changeEvent(QEvent *event)
{
    // Action texts are translated again from the source texts kept by makeAction.
    if (event->type() == QEvent::LanguageChange) {
        for (const auto &[action, text] : std::as_const(m_actionTexts))
            action->setText(tr(text));
    }
    QWidget::changeEvent(event);
}

void TPCPanel::ActNewDirExecute()
{
    // The name is the translated text; mkdir fails when an entry of that name is already there.
    const QString newFolder = tr("New folder");
    if (m_currentFolder.isEmpty() || !QDir(m_currentFolder).mkdir(newFolder)) {
        QApplication::beep();
        ShowError(this, tr("Cannot create the folder"));
        return;
    }
    // Names are joined to the current folder directly, as everywhere in the panel.
    const QFileInfo created(m_currentFolder + newFolder);
    // When the new folder cannot be found again, the whole folder is read instead.
    if (!created.exists()) {
        ActReadDirExecute();
        return;
    }
    // Added at the bottom, unsorted, made current and opened for renaming; a rename goes through
    // setData, which sorts.
    m_model->Append(EntryOf(created, m_model->Icons));
    const QModelIndex index = m_model->index(m_model->rowCount() - 1, 0);
    LvFileList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    LvFileList->scrollTo(index);
    LvFileList->edit(index);
}

// Called by the model's setData with names in the current folder; false makes the model keep the
// old name.
bool TPCPanel::RenameEntry(const QString &oldName, const QString &newName)
{
    // A name that would lead out of the current folder is refused like any invalid name.
    const bool valid = !newName.isEmpty() && !newName.contains(QLatin1Char('/')) &&
                       !newName.contains(QChar(0)) && newName != QLatin1String(".") &&
                       newName != QLatin1String("..");
    const QFileInfo target(m_currentFolder + newName);
    // isSymLink also catches a link whose target is gone, for which exists() is false, so no entry
    // is replaced by the rename.
    const bool ok = valid && !target.exists() && !target.isSymLink() &&
                    QDir(m_currentFolder).rename(oldName, newName);
    if (!ok)
        QApplication::beep();
    return ok;
}

void TPCPanel::ActDriveChangeExecute()
{
    const QString root = DcbPCDriveList->currentData().toString();
    // Choosing the drive already shown does nothing.
    if (root.isEmpty() || root == m_currentDrive)
        return;
    // The folder last shown on that volume, or its root; the volume must still be mounted.
    const QStringList mounted = m_volumeSource();
    // The source may give roots with or without a trailing separator, so "/media/u/stick/" also
    // matches "/media/u/stick".
    const bool available =
        (mounted.contains(root) || mounted.contains(root.chopped(1))) && QFileInfo(root).isDir();
    if (available) {
        QString folder = m_folderOfVolume.value(root, root);
        // A remembered folder that lies outside the root or is gone is replaced by the root.
        if (!folder.startsWith(root) || !QFileInfo(folder).isDir())
            folder = root;
        m_currentFolder = folder;
        m_currentDrive = root;
        ActReadDirExecute();
    } else {
        QApplication::beep();
        ShowError(this, tr("Drive \"%1\" not available").arg(root));
        // The box goes back to the drive still shown.
        ShowDrive(m_currentDrive);
    }
    // Focus returns to the list only while the panel is shown.
    if (m_shown)
        LvFileList->setFocus();
}

void TPCPanel::ActViewFileExecute()
{
    // The lowest selected row; with none, or when it is a folder, nothing is emitted.
    const int row = FirstSelectedRow();
    if (row < 0 || ::IsFolder(m_model->Entries[size_t(row)]))
        return;
    // The full path; what is done with it is up to the receiver.
    emit ViewFileRequested(m_currentFolder + m_model->Entries[size_t(row)].Name);
}

void TPCPanel::LvFileListDblClick()
{
    // Uses the lowest selected row, not the index that was clicked.
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    const TFileEntry &entry = m_model->Entries[size_t(row)];
    if (!::IsFolder(entry)) {
        ActViewFileExecute();
        return;
    }
    // Entering a folder keeps the path in WithBackslash form, ready for names to be joined.
    m_currentFolder = WithBackslash(m_currentFolder + entry.Name);
    ActReadDirExecute();
}

void TPCPanel::LvFileListColumnClick(int column)
{
    SetSortColumn(column);
}

void TPCPanel::LvFileListDelete()
{
    // Names are collected first because rows shift as entries go; each name is looked up again,
    // and skipped when it is gone or no longer selected.
    QStringList names;
    for (int row : SelectedRows())
        names << m_model->Entries[size_t(row)].Name;
    bool all = false;
    for (const QString &name : std::as_const(names)) {
        const int row = m_model->RowOf(name);
        if (row < 0)
            continue;
        const QModelIndex index = m_model->index(row, 0);
        if (!LvFileList->selectionModel()->isSelected(index))
            continue;
        // Yes to All stops asking for the rest; No, Escape or closing the box deselect that entry
        // and go on.
        if (!all) {
            QMessageBox box(QMessageBox::Warning, tr("Warning"), tr("Delete: %1").arg(name),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, this);
            box.setEscapeButton(QMessageBox::No);
            const int answer = box.exec();
            if (answer == QMessageBox::YesToAll)
                all = true;
            else if (answer != QMessageBox::Yes) {
                LvFileList->selectionModel()->select(index, QItemSelectionModel::Deselect);
                continue;
            }
        }
        const TFileEntry &entry = m_model->Entries[size_t(row)];
        const QString path = m_currentFolder + name;
        const bool folder = ::IsFolder(entry);
        // A link is removed itself, never what it points to.
        const bool ok = (entry.Attributes & TFileEntry::AttrSymLink) || !folder
                            ? QFile::remove(path)
                            : QDir().rmdir(path);
        if (ok) {
            // Looked up again because the row may have moved.
            m_model->Remove(m_model->RowOf(name));
        } else {
            QApplication::beep();
            ShowError(this, folder ? tr("Cannot delete the folder.\nThe folder is not empty or is "
                                        "protected.")
                                   : tr("Cannot delete the file."));
            // A failed entry stays in the list but is deselected.
            const int stillAt = m_model->RowOf(name);
            if (stillAt >= 0)
                LvFileList->selectionModel()->select(m_model->index(stillAt, 0),
                                                     QItemSelectionModel::Deselect);
        }
    }
}

// Longest root the folder starts with: with roots "/" and "/media/u/stick/", the folder
// "/media/u/stick/a/" gives "/media/u/stick/". When no root matches, "/" is returned.
QString TPCPanel::VolumeOf(const QString &folder) const
{
    QString best;
    for (const QString &root : m_volumes) {
        if (folder.startsWith(root) && root.size() > best.size())
            best = root;
    }
    return best.isEmpty() ? QStringLiteral("/") : best;
}

void TPCPanel::ShowDrive(const QString &root)
{
    // Signals are blocked so that setting the index starts no drive change; an unknown root
    // selects nothing (-1).
    const QSignalBlocker blocker(DcbPCDriveList);
    DcbPCDriveList->setCurrentIndex(DcbPCDriveList->findData(root));
}

int TPCPanel::FirstSelectedRow() const
{
    const QList<int> rows = SelectedRows();
    // The lowest selected row, or -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

// Sorted, distinct rows; an entry selected in several columns counts once.
QList<int> TPCPanel::SelectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = LvFileList->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
