/*
 * Runs the PC side's file browser: a drive box, a toolbar, the path of the shown folder, the file
 * list and its pop-up menu. The current folder and its volume root are the shared state; each way
 * of moving (GoToFolder, the drive box, the parent command, a double click on a folder) sets them
 * and then reads the folder through ActReadDirExecute, which also refills the model, fits the
 * columns and points the watcher at that folder. A change the watcher reports starts a short
 * single-shot timer, and FollowFolder then reads the folder again, keeping the selection, the
 * current entry and the scroll position. Deleting, renaming and making folders act on the disk and
 * then adjust the model. Viewing a file, its history and the entry under the mouse leave the panel
 * as signals carrying a name or a full path.
 */
#include "app/window/RSPCPanel.h"

#include "app/window/RSFileModel.h"
#include "app/window/RSFileSize.h"
#include "platform/DeferredFile.h"
#include "platform/ErrorReport.h"
#include "platform/Folders.h"
#include "platform/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace
{

// How long changes of the shown folder are gathered before it is read again.
constexpr int FollowDelayMs = 200;

// Local names for the list view's four style codes, used by the glyphs, the toolbar actions and
// SetFileListDisplay.
constexpr int StyleSmallIcon = TFileListView::StyleSmallIcon;
constexpr int StyleList = TFileListView::StyleList;
constexpr int StyleDetail = TFileListView::StyleDetail;
constexpr int StyleIcon = TFileListView::StyleIcon;

// Toolbar pictures of the four display styles, drawn when the desktop theme has none.
QIcon StyleGlyph(int style, const QColor &color)
{
    // A 16x16 picture to match the toolbar's icon size; the transparent fill leaves only the drawn
    // shapes visible.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (style) {
    case StyleIcon:
        // Large icons: four 6x6 squares at x and y of 1 and 9, so each spans 1..6 or 9..14 with a
        // two-pixel gap between them.
        for (int x : {1, 9})
            for (int y : {1, 9})
                painter.drawRect(x, y, 6, 6);
        break;
    case StyleSmallIcon:
        // Small icons: two columns of three rows, each row a 2x2 dot followed by a 3x1 bar.
        for (int x : {1, 9})
            for (int y : {2, 7, 12}) {
                painter.drawRect(x, y, 2, 2);
                painter.drawRect(x + 3, y + 1, 3, 1);
            }
        break;
    case StyleList:
        // List: one column of rows, each a dot and a bar 10 pixels long.
        for (int y : {2, 7, 12}) {
            painter.drawRect(1, y, 2, 2);
            painter.drawRect(4, y + 1, 10, 1);
        }
        break;
    // Detail, and any other code: a dot, a name bar and a second bar standing for a further
    // column.
    default:
        for (int y : {2, 7, 12}) {
            painter.drawRect(1, y, 2, 2);
            painter.drawRect(4, y + 1, 5, 1);
            painter.drawRect(11, y + 1, 4, 1);
        }
        break;
    }
    // The painting is ended before the pixmap becomes the icon, so the icon gets the finished
    // drawing.
    painter.end();
    return QIcon(pixmap);
}

// The browser's own messages, in the platform's standard box.
void ShowError(QWidget *parent, const QString &text)
{
    // Shown modally, so while it is open QApplication::activeModalWidget is set and FollowFolder
    // waits instead of reading the folder.
    QMessageBox box(QMessageBox::Critical, TPCPanel::tr("Error"), text, QMessageBox::Ok, parent);
    box.exec();
}

// The drive box re-reads the volumes whenever its list opens, so that a medium put in since is
// offered.
class TDriveBox : public QComboBox
{
public:
    TDriveBox(TPCPanel *panel, QWidget *parent) : QComboBox(parent), m_panel(panel) {}

    // The list is refilled before it opens. FillDriveList blocks the box's signals and selects the
    // current drive again, so refilling triggers no drive change.
    void showPopup() override
    {
        m_panel->FillDriveList();
        QComboBox::showPopup();
    }

private:
    // Not owned: the box lives in the panel's toolbar and goes with the panel.
    TPCPanel *m_panel;
};

} // namespace

// --- TPCPanel -------------------------------------------------------------------------------

TPCPanel::TPCPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlPC"));
    // The default source of volumes; SetVolumeSource can replace it and puts this one back when
    // given none.
    m_volumeSource = &TPCPanel::MountedVolumes;
    const QStyle *st = style();
    // The glyph colour is the window text colour, read once here.
    const QColor ink = palette().color(QPalette::WindowText);
    // The loaded language puts its hints on the commands; their names follow the program's
    // translation (changeEvent).
    auto makeAction = [this](const char *name, const QIcon &icon, const char *text) {
        // The untranslated text is kept with the action so that changeEvent can run tr on it again
        // when the language changes.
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

    DcbPCDriveList = new TDriveBox(this, TbrPC);
    DcbPCDriveList->setObjectName(QStringLiteral("DcbPCDriveList"));
    DcbPCDriveList->setToolTip(tr("Drive selection"));
    DcbPCDriveList->setStatusTip(DcbPCDriveList->toolTip());
    // Wide enough for at least 10 characters plus the drive icon, whatever the entries hold.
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
    // F5 reads the folder again; the action is also added to the panel itself below.
    ActReadDir->setShortcut(QKeySequence(Qt::Key_F5));
    ActViewFile = makeAction("ActViewFile", QIcon(), QT_TR_NOOP("View"));
    ActViewFile->setShortcut(QKeySequence(Qt::Key_F3));
    // No toolbar button and no text: the action only carries the drive box's choice to
    // ActDriveChangeExecute through its triggered signal.
    ActDriveChange = makeAction("ActDriveChange", QIcon(), "");

    DisplayGroup = new QActionGroup(this);
    // Exclusive, so checking one display style unchecks the others. Detail starts checked, and
    // SetFileListDisplay moves the check.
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
    // The buttons the toolbar made for the actions get names of their own; an action that has no
    // button is skipped.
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
    // Plain text, so a folder name that looks like markup is shown exactly as it is.
    PnlPCDirectory->setTextFormat(Qt::PlainText);
    PnlPCDirectory->setFrameShape(QFrame::StyledPanel);
    PnlPCDirectory->setFrameShadow(QFrame::Sunken);

    LvFileList = new TFileListView(this);
    LvFileList->setObjectName(QStringLiteral("LvFileList"));
    // Created after the list so that it is destroyed after it.
    m_model = new TFileListModel(this);
    LvFileList->setModel(m_model);
    // Right clicks raise customContextMenuRequested, which opens PopMnuPCFileList at the pointer
    // (see the connection further down).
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
    // The history command is not made through makeAction. RetranslateHistory sets its texts now
    // and again on each language change.
    PmnuHistory = PopMnuPCFileList->addAction(QString());
    PmnuHistory->setObjectName(QStringLiteral("PmnuHistory"));
    RetranslateHistory();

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

    // Called by the model when a name edit is committed; the result tells the model whether the
    // rename on disk succeeded. The destructor empties it again.
    m_model->Renamer = [this](const QString &oldName, const QString &newName) {
        return RenameEntry(oldName, newName);
    };
    m_watcher = new QFileSystemWatcher(this);
    m_followTimer = new QTimer(this);
    // Single-shot with the follow delay: a burst of folder changes ends in one reading.
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(FollowDelayMs);
    // The list itself gets the Delete key, and its viewport gets mouse moves and the pointer
    // leaving (see eventFilter).
    LvFileList->installEventFilter(this);
    LvFileList->viewport()->installEventFilter(this);

    // Handlers that touch the disk or the folder run inside Guarded.
    connect(ActReadDir, &QAction::triggered, this,
            [this] { Guarded([&] { ActReadDirExecute(); }); });
    // The timer is only started when it is not already running, so the wait counts from the first
    // change. Example: changes at 0, 50 and 150 ms give one reading at 200 ms, and a change at 250
    // ms starts a new wait.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_followTimer, [this] {
        if (!m_followTimer->isActive())
            m_followTimer->start();
    });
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
    // The display styles switch the view directly; the exclusive group has already moved the
    // check.
    connect(ActIcon, &QAction::triggered, this, [this] { LvFileList->SetDisplayStyle(StyleIcon); });
    connect(ActSmallIcon, &QAction::triggered, this,
            [this] { LvFileList->SetDisplayStyle(StyleSmallIcon); });
    connect(ActList, &QAction::triggered, this, [this] { LvFileList->SetDisplayStyle(StyleList); });
    connect(ActDetail, &QAction::triggered, this,
            [this] { LvFileList->SetDisplayStyle(StyleDetail); });
    // The pop-up commands fire the panel's own actions, so the same handlers and their Guarded
    // wrapping run.
    connect(PmnuRefresh, &QAction::triggered, ActReadDir, &QAction::trigger);
    connect(PmnuDisplay, &QAction::triggered, ActViewFile, &QAction::trigger);
    // History is offered only for a file: it takes the first selected row and ignores the request
    // when that row is a folder or nothing is selected.
    connect(PmnuHistory, &QAction::triggered, this, [this] {
        const int row = FirstSelectedRow();
        if (row >= 0 && !::IsFolder(m_model->Entries[size_t(row)]))
            emit HistoryRequested(m_currentFolder + m_model->Entries[size_t(row)].Name);
    });
    // activated comes only from the user's choice; ShowDrive's own changes of the current item
    // never reach ActDriveChange.
    connect(DcbPCDriveList, &QComboBox::activated, ActDriveChange, &QAction::trigger);
    connect(LvFileList, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([&] { LvFileListDblClick(); }); });
    // A click on a column title sorts by that column.
    connect(LvFileList->Header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([&] { LvFileListColumnClick(column); }); });
    // The click position is relative to the viewport, so it is mapped from there to the screen.
    connect(LvFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopMnuPCFileList->popup(LvFileList->viewport()->mapToGlobal(pos));
    });

    FillDriveList();
}

TPCPanel::~TPCPanel()
{
    // An open name editor commits when the list goes; by then there is no folder to rename in.
    m_model->Renamer = {};
}

void TPCPanel::SetSortColumn(int column)
{
    // The column is limited to the three columns 0..2; for example, 5 becomes 2 and -1 becomes 0.
    // The model is sorted again at once.
    m_sortColumn = std::clamp(column, 0, 2);
    m_model->SortColumn = m_sortColumn;
    m_model->Sort();
}

void TPCPanel::GoToFolder(const QString &folder)
{
    // An empty folder, or one that is no directory, leaves the current folder as it is, but the
    // list is still read again at the end.
    if (!folder.isEmpty()) {
        // A relative folder is taken from the program's working folder; "." and ".." are
        // resolved so that the parent command and the volume of the folder stay right.
        const QString path = WithBackslash(QDir::cleanPath(QDir(folder).absolutePath()));
        if (QFileInfo(path).isDir()) {
            m_currentFolder = path;
            // The volume is the longest known root the path starts with (VolumeOf), and the drive
            // box is set to it.
            m_currentDrive = VolumeOf(path);
            ShowDrive(m_currentDrive);
        }
    }
    // trigger rather than a direct call, so the reading goes through the same Guarded handler as
    // the refresh command.
    ActReadDir->trigger();
}

int TPCPanel::FileListDisplay() const
{
    return LvFileList->DisplayStyle();
}

void TPCPanel::SetFileListDisplay(int code)
{
    // A known code fires its action, which checks it in the group and sets the view's style.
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
    // Any other code falls back to the detail view: the check and the style are set directly,
    // without firing the action.
    default:
        ActDetail->setChecked(true);
        LvFileList->SetDisplayStyle(StyleDetail);
        break;
    }
}

// Only files, in ascending row order; selected folders are left out.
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

bool TPCPanel::IsFolder(const QString &name) const
{
    // A name that is not in the list gives false.
    const int row = m_model->RowOf(name);
    return row >= 0 && ::IsFolder(m_model->Entries[size_t(row)]);
}

void TPCPanel::DeselectEntry(const QString &name)
{
    const int row = m_model->RowOf(name);
    if (row >= 0)
        LvFileList->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Deselect);
}

void TPCPanel::FileSent(const QString &path)
{
    // The list shows another folder by now when the user went there during the send: the
    // entry of the same name there was not sent.
    const QFileInfo info(path);
    // QFileInfo::absolutePath has no trailing slash, so one is added before comparing with the
    // current folder.
    if (info.absolutePath() + u'/' != m_currentFolder)
        return;
    DeselectEntry(info.fileName());
    // The viewport is repainted so the deselected entry is drawn at once.
    LvFileList->viewport()->update();
}

void TPCPanel::ReceiveEnded()
{
    // Reads the folder again so that a file just received shows up.
    ActReadDir->trigger();
}

void TPCPanel::SetVolumeSource(VolumeSource source)
{
    // An empty source puts back MountedVolumes, and the drive list is refilled from the new source
    // at once.
    m_volumeSource = source ? std::move(source) : VolumeSource(&TPCPanel::MountedVolumes);
    FillDriveList();
}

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
        // Volumes that are invalid, not ready, or of a file system type in the list above are
        // skipped.
        if (!volume.isValid() || !volume.isReady() || pseudo.contains(volume.fileSystemType()))
            continue;
        const QString root = WithBackslash(volume.rootPath());
        // Bind mounts of single files (containers mount /etc/hosts so) are no volumes.
        if (root == QLatin1String("/") || !QFileInfo(root).isDir())
            continue;
        // Mount points under /media, /run/media and /mnt are listed before the others; each group
        // is sorted by name.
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
    // removeDuplicates keeps the first occurrence. Example: with mounts at /, /boot/efi and
    // /media/u/USB the order is /, then /media/u/USB, then /boot/efi.
    roots.removeDuplicates();
    return roots;
}

void TPCPanel::FillDriveList()
{
    // Every root passes through WithBackslash, so the drive box data compares directly with
    // m_currentDrive and with the results of VolumeOf.
    m_volumes.clear();
    const QStringList roots = m_volumeSource();
    for (const QString &root : roots)
        m_volumes << WithBackslash(root);
    m_volumes.removeDuplicates();
    const QIcon disk = QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                        style()->standardIcon(QStyle::SP_DriveHDIcon));
    const QIcon removable = QIcon::fromTheme(QStringLiteral("drive-removable-media"), disk);
    // Signals are blocked while the box is emptied and filled, so changes of the current item
    // reach no listener.
    const QSignalBlocker blocker(DcbPCDriveList);
    DcbPCDriveList->clear();
    for (const QString &root : std::as_const(m_volumes)) {
        // Only roots under /media and /run/media get the removable icon.
        const bool isRemovable = root.startsWith(QLatin1String("/media/")) ||
                                 root.startsWith(QLatin1String("/run/media/"));
        // The root is both the item's text and its data; ShowDrive and ActDriveChangeExecute look
        // it up through the data.
        DcbPCDriveList->addItem(isRemovable ? removable : disk, root, root);
    }
    // The current drive is selected again; if it is no longer offered, findData gives -1 and no
    // item is selected.
    ShowDrive(m_currentDrive);
}

bool TPCPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LvFileList && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Handled on key release, and auto-repeats are ignored, so holding Delete asks only once.
        // The event is consumed.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            Guarded([&] { LvFileListDelete(); });
            return true;
        }
    } else if (watched == LvFileList->viewport() && event->type() == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = LvFileList->indexAt(mouse->position().toPoint());
        // The name of the entry under the pointer, or an empty name when the pointer is between
        // entries.
        emit FileListMouseMove(index.isValid() ? m_model->Entries[size_t(index.row())].Name
                                               : QString());
    } else if (watched == LvFileList->viewport() && event->type() == QEvent::Leave) {
        // Out of the list, the mouse is over no entry: a preview left on screen would cover
        // whatever the user went to.
        emit FileListMouseMove(QString());
    }
    // All other events go on to the normal handling.
    return QWidget::eventFilter(watched, event);
}

void TPCPanel::ActReadDirExecute()
{
    // The wait cursor stays up until this method returns.
    const TWaitCursor wait;
    std::vector<TFileEntry> entries;
    // With no current folder the model is reset to an empty list.
    if (!m_currentFolder.isEmpty()) {
        LvFileList->setUpdatesEnabled(false);
        // Every kind of item, hidden and system ones too; each is stat'ed once, and never
        // opened. The iterator stops quietly at a read error, leaving the items found so far.
        QDirIterator it(m_currentFolder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            // A program still coming in is no program yet.
            if (!IsWorkInProgressName(it.fileName()))
                entries.push_back(m_model->EntryOf(it.fileInfo()));
        }
    }
    // The model gets the sort column before the new entries.
    m_model->SortColumn = m_sortColumn;
    m_model->Reset(std::move(entries));
    FitColumns();
    LvFileList->setUpdatesEnabled(true);
    PnlPCDirectory->setText(QStringLiteral("  ") + m_currentFolder);
    // The parent command is off at the file-system root, and also at the root of the current
    // volume. Example: at the root of /media/u/USB it is disabled, though / lies above.
    const bool atRoot = m_currentFolder.isEmpty() || m_currentFolder == QLatin1String("/") ||
                        m_currentFolder == m_currentDrive;
    ActPreviousDir->setEnabled(!atRoot);
    // The folder is remembered for its volume, so that choosing the drive again returns to it
    // (ActDriveChangeExecute).
    if (!m_currentDrive.isEmpty())
        m_folderOfVolume.insert(m_currentDrive, m_currentFolder);
    WatchFolder();
}

void TPCPanel::WatchFolder()
{
    // This reading has taken in the changes noted before it.
    m_followTimer->stop();
    m_followPending = false;
    // cleanPath drops the trailing separator the current folder carries, so the folder is compared
    // and watched in the form the watcher reports.
    const QString folder = m_currentFolder.isEmpty() ? QString() : QDir::cleanPath(m_currentFolder);
    const QStringList watched = m_watcher->directories();
    // The watcher is left alone when it already watches exactly this folder. Otherwise the old
    // paths are dropped and only the new folder is added.
    if (watched == QStringList(folder))
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!folder.isEmpty())
        m_watcher->addPath(folder);
}

void TPCPanel::SetFollowing(bool on)
{
    // While following is off, a change that comes in is only noted; turning it back on starts the
    // timer, so the noted change is read one delay later.
    m_following = on;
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
    // While a name is edited, a dialog is open or a mouse button is held, the timer is started
    // again, so the reading is retried every follow delay until all three have ended.
    if (LvFileList->IsEditing() || QApplication::activeModalWidget() ||
        QApplication::mouseButtons() != Qt::NoButton) {
        m_followTimer->start();
        return;
    }
    // The selection and the current entry are kept by name, since rows move when the folder is
    // read again.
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
    // The loop goes one row past the end, with no name there, so that a run ending at the last row
    // is still closed. Example: selected rows 2, 3, 4 and 7 give the ranges 2..4 and 7..7.
    for (int row = 0; row <= rows; ++row) {
        const QString *name = row < rows ? &m_model->Entries[size_t(row)].Name : nullptr;
        if (name && !currentName.isEmpty() && *name == currentName)
            newCurrent = m_model->index(row, 0);
        // Entries that have gone or were renamed in the meantime are not selected again.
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
    // The scroll values were saved before the reading; a range that is now shorter clamps them.
    LvFileList->horizontalScrollBar()->setValue(horizontal);
    LvFileList->verticalScrollBar()->setValue(vertical);
}

void TPCPanel::FitColumns()
{
    // The size and date columns grow to their widest text, title included, so that nothing is
    // cut; they never shrink below their width, which the user may have set.
    const QFontMetrics metrics = LvFileList->fontMetrics();
    // Example: with a focus-frame margin of 2 pixels this is 2*(2+1)+6 = 12 pixels.
    const int margin = 2 * (LvFileList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 6;
    int widestDigit = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
    // Digits may differ in width: each counts as the widest one.
    const auto width = [&](const QString &text) {
        QString rest;
        int digits = 0;
        for (const QChar c : text) {
            // Example: for "1,234" the width is that of "," plus four times the widest digit.
            if (c >= u'0' && c <= u'9')
                ++digits;
            else
                rest += c;
        }
        return metrics.horizontalAdvance(rest) + digits * widestDigit;
    };
    qint64 largest = 0;
    QString date;
    for (const TFileEntry &entry : m_model->Entries) {
        // The size column is fitted to the size text of the largest file; folders are not counted.
        if (!::IsFolder(entry))
            largest = std::max(largest, entry.Size);
        // Only the first entry that has a time is measured; its date text stands for all the
        // others.
        if (date.isEmpty() && entry.LastWrite != TFileEntry::NoTime)
            date = FileDateText(entry.LastWrite);
    }
    const QHeaderView *header = LvFileList->Header();
    const QFontMetrics headerMetrics = header->fontMetrics();
    // With no dated entry the date need is 0, and the column title alone decides.
    const int needed[] = {width(SizeText(largest)), date.isEmpty() ? 0 : width(date)};
    // Only the size (1) and date (2) columns are fitted; column 0 is never resized here.
    for (int column = 1; column <= 2; ++column) {
        const QString title =
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int wanted =
            std::max(needed[column - 1], headerMetrics.horizontalAdvance(title)) + margin;
        if (header->sectionSize(column) < wanted)
            LvFileList->Header()->resizeSection(column, wanted);
    }
}

void TPCPanel::ActPreviousDirExecute()
{
    // While the command is disabled, a call only beeps.
    if (!ActPreviousDir->isEnabled()) {
        QApplication::beep();
        return;
    }
    // The drive stays as it is: the parent command is disabled at the volume root, so this never
    // leaves the volume.
    m_currentFolder = ParentFolder(m_currentFolder);
    ActReadDirExecute();
}

// No language file holds the history's command: it follows the program's translation.
void TPCPanel::RetranslateHistory()
{
    // Uses tr directly, so it follows the installed translator when changeEvent calls it again.
    PmnuHistory->setText(tr("History..."));
    PmnuHistory->setStatusTip(tr("Shows the versions of the selected file and what changed."));
    PmnuHistory->setToolTip(PmnuHistory->statusTip());
}

void TPCPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Each registered action gets its text translated again from the text kept for it.
        for (const auto &[action, text] : std::as_const(m_actionTexts))
            action->setText(tr(text));
        RetranslateHistory();
    }
    QWidget::changeEvent(event);
}

void TPCPanel::ActNewDirExecute()
{
    // The folder gets the translated name of "New folder"; mkdir fails when that name already
    // exists, and that gives the same error.
    const QString newFolder = tr("New folder");
    if (m_currentFolder.isEmpty() || !QDir(m_currentFolder).mkdir(newFolder)) {
        QApplication::beep();
        ShowError(this, tr("Cannot create the folder"));
        return;
    }
    const QFileInfo created(m_currentFolder + newFolder);
    // If the folder was made but cannot be seen, the whole folder is read again instead.
    if (!created.exists()) {
        ActReadDirExecute();
        return;
    }
    // The new entry is appended at the end, not sorted in, then made current, scrolled to and
    // opened for naming; the name the user gives reaches RenameEntry through the model's Renamer.
    m_model->Append(m_model->EntryOf(created));
    const QModelIndex index = m_model->index(m_model->rowCount() - 1, 0);
    LvFileList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    LvFileList->scrollTo(index);
    LvFileList->edit(index);
}

bool TPCPanel::RenameEntry(const QString &oldName, const QString &newName)
{
    // A name that would lead out of the current folder is refused like any invalid name.
    const bool valid = !newName.isEmpty() && !newName.contains(QLatin1Char('/')) &&
                       !newName.contains(QChar(0)) && newName != QLatin1String(".") &&
                       newName != QLatin1String("..");
    const QFileInfo target(m_currentFolder + newName);
    // An existing target is refused, and so is a dangling link, which isSymLink reports even when
    // exists is false. Only then is the rename done.
    const bool ok = valid && !target.exists() && !target.isSymLink() &&
                    QDir(m_currentFolder).rename(oldName, newName);
    // A failure beeps; the false result goes back to the model.
    if (!ok)
        QApplication::beep();
    return ok;
}

void TPCPanel::ActDriveChangeExecute()
{
    const QString root = DcbPCDriveList->currentData().toString();
    // No drive, or the one already shown, does nothing.
    if (root.isEmpty() || root == m_currentDrive)
        return;
    // The folder last shown on that volume, or its root; the volume must still be mounted.
    const QStringList mounted = m_volumeSource();
    // The source may give the root with or without its trailing separator, so both forms are
    // tried.
    const bool available =
        (mounted.contains(root) || mounted.contains(root.chopped(1))) && QFileInfo(root).isDir();
    if (available) {
        QString folder = m_folderOfVolume.value(root, root);
        // The remembered folder is used only if it is still on that volume and still a directory;
        // otherwise the root is used.
        if (!folder.startsWith(root) || !QFileInfo(folder).isDir())
            folder = root;
        m_currentFolder = folder;
        m_currentDrive = root;
        ActReadDirExecute();
    } else {
        QApplication::beep();
        ShowError(this, tr("Drive \"%1\" not available").arg(root));
        // On failure the box is put back to the drive still in use.
        ShowDrive(m_currentDrive);
    }
    // Focus moves to the list only once the panel has been shown.
    if (m_shown)
        LvFileList->setFocus();
}

void TPCPanel::ActViewFileExecute()
{
    const int row = FirstSelectedRow();
    // Works on the first selected row; nothing happens for a folder or an empty selection.
    if (row < 0 || ::IsFolder(m_model->Entries[size_t(row)]))
        return;
    emit ViewFileRequested(m_currentFolder + m_model->Entries[size_t(row)].Name);
}

void TPCPanel::LvFileListDblClick()
{
    // The first selected row is used, not the index that was clicked.
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    const TFileEntry &entry = m_model->Entries[size_t(row)];
    // A file is viewed, and a folder is entered; the drive stays as it is.
    if (!::IsFolder(entry)) {
        ActViewFileExecute();
        return;
    }
    m_currentFolder = WithBackslash(m_currentFolder + entry.Name);
    ActReadDirExecute();
}

void TPCPanel::LvFileListColumnClick(int column)
{
    SetSortColumn(column);
}

void TPCPanel::LvFileListDelete()
{
    QStringList names;
    // Names are collected first because rows shift as entries are removed; each name is looked up
    // again before it is handled.
    for (int row : SelectedRows())
        names << m_model->Entries[size_t(row)].Name;
    bool all = false;
    for (const QString &name : std::as_const(names)) {
        const int row = m_model->RowOf(name);
        if (row < 0)
            continue;
        const QModelIndex index = m_model->index(row, 0);
        // An entry deselected since the names were collected (for example after a No, or after a
        // failed delete) is skipped.
        if (!LvFileList->selectionModel()->isSelected(index))
            continue;
        // Yes to all stops the questions for the rest. Example: with a, b and c selected, Yes on a
        // and Yes to all on b deletes c without asking.
        if (!all) {
            QMessageBox box(QMessageBox::Warning, tr("Warning"), tr("Delete: %1").arg(name),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, this);
            box.setEscapeButton(QMessageBox::No);
            // A file deleted is gone for good: Enter keeps it.
            box.setDefaultButton(QMessageBox::No);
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
            // The row is looked up again by name before removing it.
            m_model->Remove(m_model->RowOf(name));
        } else {
            QApplication::beep();
            ShowError(this, folder ? tr("Cannot delete the folder.\nThe folder is not empty or is "
                                        "protected.")
                                   : tr("Cannot delete the file."));
            // After a failure the entry is deselected if it is still listed.
            const int stillAt = m_model->RowOf(name);
            if (stillAt >= 0)
                LvFileList->selectionModel()->select(m_model->index(stillAt, 0),
                                                     QItemSelectionModel::Deselect);
        }
    }
}

QString TPCPanel::VolumeOf(const QString &folder) const
{
    QString best;
    // The longest root that the folder's text starts with wins. Example: with / and /media/u/USB
    // among the roots, a folder under /media/u/USB/cnc gets the USB root.
    for (const QString &root : m_volumes) {
        if (folder.startsWith(root) && root.size() > best.size())
            best = root;
    }
    // When no root matches, the file-system root is used.
    return best.isEmpty() ? QStringLiteral("/") : best;
}

void TPCPanel::ShowDrive(const QString &root)
{
    const QSignalBlocker blocker(DcbPCDriveList);
    // A root that is not listed gives index -1, which leaves the box with no item selected;
    // signals are blocked meanwhile.
    DcbPCDriveList->setCurrentIndex(DcbPCDriveList->findData(root));
}

int TPCPanel::FirstSelectedRow() const
{
    const QList<int> rows = SelectedRows();
    // The lowest selected row, or -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> TPCPanel::SelectedRows() const
{
    QList<int> rows;
    // The selection can hold several indexes for one row (one per selected column), so the rows
    // are sorted and each is kept only once, in ascending order.
    const QModelIndexList selected = LvFileList->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
