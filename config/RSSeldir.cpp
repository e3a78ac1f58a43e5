/*
 * Builds the folder picker from two file-system models: one holds only folders and feeds the tree,
 * the other lists every entry of the current folder for the list beside it. SetCurrentDir is the
 * one way the current folder changes; the volume box, a click or key move in the tree, Execute and
 * a newly made folder all go through it. It keeps m_currentDir, the volume box, the tree, the list
 * and the path label in step. Because the model reads folders only as they are needed,
 * RevealCurrentDir runs again as folders load, rows arrive or their order changes, until the user
 * scrolls the tree himself.
 */
#include "config/RSSeldir.h"

#include "lang/RSLng.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace
{

// Volumes that hold the system's own views rather than the user's folders.
bool IsSystemVolume(const QString &root)
{
    for (const char *prefix : {"/proc", "/sys", "/dev", "/snap"}) {
        const QLatin1StringView p(prefix);
        // Appending "/" keeps the prefix whole: "/dev" and "/dev/shm" match, "/devices" does not.
        if (root == p || root.startsWith(p + u'/'))
            return true;
    }
    // Removable media are mounted under /run/media; the rest of /run is the system's.
    return (root == "/run"_L1 || root.startsWith("/run/"_L1)) && !root.startsWith("/run/media/"_L1);
}

} // namespace

// The flags limit the frame to a title bar and a close box.
TFSelectDir::TFSelectDir(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_folders(new QFileSystemModel(this)), m_files(new QFileSystemModel(this))
{
    setObjectName(u"FSelectDir"_s);
    // The tree shows folders only, without the "." and ".." entries.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // Loading starts from the root, so that any absolute path can be found in the tree.
    m_folders->setRootPath(u"/"_s);
    // This model gets its root folder in SetCurrentDir, each time the current folder changes.
    m_files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);

    DcbDrive = new QComboBox(this);
    DcbDrive->setObjectName(u"DcbDrive"_s);
    DlbDirectory = new QTreeView(this);
    DlbDirectory->setObjectName(u"DlbDirectory"_s);
    DlbDirectory->setModel(m_folders);
    // Only the name column stays; size, type and date are hidden.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DlbDirectory->hideColumn(column);
    DlbDirectory->header()->hide();
    FlbFile = new QListView(this);
    FlbFile->setObjectName(u"FlbFile"_s);
    FlbFile->setModel(m_files);
    // The list is for looking only; nothing in it can be picked.
    FlbFile->setSelectionMode(QAbstractItemView::NoSelection);
    LblSelectedDirTitle = new QLabel(this);
    LblSelectedDirTitle->setObjectName(u"LblSelectedDirTitle"_s);
    QFont underlined = LblSelectedDirTitle->font();
    underlined.setUnderline(true);
    LblSelectedDirTitle->setFont(underlined);
    LblSelectedDir = new QLabel(this);
    LblSelectedDir->setObjectName(u"LblSelectedDir"_s);
    LblSelectedDir->setFrameShape(QFrame::Panel);
    LblSelectedDir->setFrameShadow(QFrame::Sunken);
    LblSelectedDir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnNewDir = new QPushButton(this);
    BtnNewDir->setObjectName(u"BtnNewDir"_s);

    auto *layout = new QGridLayout(this);
    layout->addWidget(DcbDrive, 0, 0);
    layout->addWidget(DlbDirectory, 1, 0);
    layout->addWidget(FlbFile, 0, 1, 2, 1);
    layout->addWidget(LblSelectedDirTitle, 2, 0, 1, 2);
    layout->addWidget(LblSelectedDir, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnNewDir);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons, 4, 0, 1, 2);
    setFixedSize(520, 400);

    connect(BtnOk, &QPushButton::clicked, this, &TFSelectDir::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFSelectDir::BtnAnnulerClick);
    connect(BtnNewDir, &QPushButton::clicked, this, &TFSelectDir::BtnNewDirClick);
    connect(DcbDrive, &QComboBox::activated, this,
            [this](int index) { SetCurrentDir(DcbDrive->itemData(index).toString()); });
    connect(DlbDirectory, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { SetCurrentDir(m_folders->filePath(index)); });
    // Key moves change the tree's current item without a click. The comparison stops a second pass
    // when SetCurrentDir itself moved the tree, because it sets m_currentDir first.
    connect(DlbDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                if (index.isValid() && WithBackslash(m_folders->filePath(index)) != m_currentDir)
                    SetCurrentDir(m_folders->filePath(index));
            });

    // The model reads folders as the tree needs them: the way down to the current folder is
    // opened as its folders come in.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
        // The loaded folder lies on the way down to the current one.
        if (m_currentDir.startsWith(WithBackslash(path)))
            RevealCurrentDir();
    });
    // Folders that come in or are sorted above the current one push it out of view: the tree
    // follows it until the user scrolls the tree himself.
    const auto follow = [this] {
        if (m_followCurrent)
            RevealCurrentDir();
    };
    // Queued, so that the reveal runs after the model has finished its change rather than inside
    // its signal.
    connect(m_folders, &QAbstractItemModel::rowsInserted, this, follow, Qt::QueuedConnection);
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, follow, Qt::QueuedConnection);
    // Only the user's own actions on the scroll bar stop the following; SetCurrentDir turns it on
    // again.
    connect(DlbDirectory->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_followCurrent = false; });

    SetCaptions();
    FillDrives();
}

void TFSelectDir::SetCaptions()
{
    setWindowTitle(GetLngText(1111));
    LblSelectedDirTitle->setText(GetLngText(1112));
    BtnOk->setText(GetLngText(1113));
    BtnOk->setToolTip(GetLngText(1114));
    BtnCancel->setText(GetLngText(1115));
    BtnCancel->setToolTip(GetLngText(1116));
    BtnNewDir->setText(GetLngText(1117));
    BtnNewDir->setToolTip(GetLngText(1118));
}

void TFSelectDir::FillDrives()
{
    QStringList roots;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        const QString root = volume.rootPath();
        // Drops volumes that cannot be read, system volumes and a root reported twice.
        if (volume.isValid() && volume.isReady() && !IsSystemVolume(root) && !roots.contains(root))
            roots << root;
    }
    // "/" is always offered, so every absolute path has a volume in the box.
    if (!roots.contains(u"/"_s))
        roots.prepend(u"/"_s);
    // Sorting puts "/" first, ahead of every other root.
    std::sort(roots.begin(), roots.end());
    for (const QString &root : std::as_const(roots))
        DcbDrive->addItem(root, WithBackslash(root));
}

// Example: with the roots "/" and "/media/usb/", the path "/media/usb/x/" matches both and the
// longer one wins. With no match the index stays -1 and the box shows no volume.
void TFSelectDir::SelectDriveOf(const QString &path)
{
    // The volume whose root is the longest beginning of the path.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DcbDrive->count(); ++i) {
        const QString root = DcbDrive->itemData(i).toString();
        if (path.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    DcbDrive->setCurrentIndex(best);
}

void TFSelectDir::SetCurrentDir(const QString &path)
{
    // cleanPath drops the trailing "/" and resolves ".."; the loop then climbs to the nearest
    // folder that exists, stopping at "/". Example: "/home/a/gone/x.txt" gives "/home/a" when
    // "gone" is missing.
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir() && folder != u"/"_s)
        folder = QFileInfo(folder).absolutePath();
    // Set before the tree moves, so that the currentChanged handler sees the same folder and does
    // nothing.
    m_currentDir = WithBackslash(folder);
    SelectDriveOf(m_currentDir);
    const QModelIndex index = m_folders->index(folder);
    if (DlbDirectory->currentIndex() != index)
        DlbDirectory->setCurrentIndex(index);
    RevealCurrentDir();
    // setRootPath returns the index of the folder, which the list then shows the contents of.
    FlbFile->setRootIndex(m_files->setRootPath(folder));
    LblSelectedDir->setText(m_currentDir);
    m_followCurrent = true;
}

void TFSelectDir::RevealCurrentDir()
{
    // The model may not have read this far yet; the index is then invalid, and the directoryLoaded
    // handler tries again later.
    const QModelIndex index = m_folders->index(QDir::cleanPath(m_currentDir));
    if (!index.isValid())
        return;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        DlbDirectory->expand(above);
    DlbDirectory->expand(index);
    DlbDirectory->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TFSelectDir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Scrolls again now that the tree is shown at its real size.
    RevealCurrentDir();
}

QString TFSelectDir::Execute(const QString &StartDir)
{
    // An empty start opens the program folder.
    const QString start = StartDir.isEmpty() ? ProgramFolder() : StartDir;
    // A folder opens on itself, with its "/" or without (as a path is typed here); anything
    // else on the folder part of the path: up to and including the last "/".
    const qsizetype slash = start.lastIndexOf(u'/');
    // Example: for "/home/a/notes.txt" the slash is at 7, so the dialog opens on "/home/a/". A
    // path without any "/" opens the program folder.
    if (QFileInfo(start).isDir())
        SetCurrentDir(start);
    else
        SetCurrentDir(slash >= 0 ? start.first(slash + 1) : ProgramFolder());
    // Cleared, so that closing by the close box or Escape returns the empty string.
    SelectedDir.clear();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
    return SelectedDir;
}

void TFSelectDir::BtnOKClick()
{
    SelectedDir = m_currentDir;
    accept();
}

void TFSelectDir::BtnAnnulerClick()
{
    SelectedDir.clear();
    reject();
}

void TFSelectDir::BtnNewDirClick()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, GetLngText(1119), GetLngText(1120),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancel or an empty name leaves everything as it was.
    if (!ok || name.isEmpty())
        return;
    // One new folder inside the current one: a name that would reach another folder fails.
    const bool plainName = !name.contains(u'/') && name != "."_L1 && name != ".."_L1;
    const QString path = m_currentDir + name;
    // mkdir makes a single level and fails when the name already exists or cannot be created
    // there.
    if (!plainName || !QDir().mkdir(path)) {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                        GetLngText(1121), QMessageBox::Ok, this);
        box.setObjectName(u"MsgCreateFailed"_s);
        box.move(pos());
        box.exec();
        return;
    }
    // The new folder becomes current and is shown in the tree.
    SetCurrentDir(path);
}
