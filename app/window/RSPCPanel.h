#pragma once

#include "app/window/RSFileView.h"
#include "app/window/RSTransferFiles.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QAction;
class QActionGroup;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class TFileListModel;

// The PC file browser: the volumes of the PC, the current folder's folders and files with size
// and date, and the commands that move through the folder tree, create, rename and delete. The
// selected files are the ones a send takes; the current folder is where a reception lands.
// It keeps a current folder per volume, as a drive letter's current folder was kept, and follows
// the shown folder: what another program (or a receive) adds, removes or renames there shows
// without a refresh, the selection and the scroll position kept.
class TPCPanel : public QWidget, public TTransferFiles
{
    Q_OBJECT

public:
    explicit TPCPanel(QWidget *parent = nullptr);
    ~TPCPanel() override;

    // Elements, named as the language loader finds them (objectName).
    QLabel *PnlPCTitle;
    QComboBox *DcbPCDriveList;
    QToolBar *TbrPC;
    QAction *ActPreviousDir;
    QAction *ActNewDir;
    QAction *ActReadDir;
    QAction *ActIcon;
    QAction *ActSmallIcon;
    QAction *ActList;
    QAction *ActDetail;
    QAction *ActViewFile;
    QAction *ActDriveChange;
    QActionGroup *DisplayGroup;
    QLabel *PnlPCDirectory;
    TFileListView *LvFileList;
    QMenu *PopMnuPCFileList;
    QAction *PmnuRefresh;
    QAction *PmnuDisplay;
    QAction *PmnuHistory;
    // Placeholder under the list for the signal lamps; the main window fills, shows and hides it.
    QWidget *PnlInfo;

    // The folder shown, ending with "/"; empty until GoToFolder first sets it.
    QString CurrentFolder() const override { return m_currentFolder; }
    // The root folder (ending with "/") of the volume that holds CurrentFolder.
    QString CurrentDrive() const { return m_currentDrive; }
    // 0 name, 1 size, 2 date.
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column);

    // Makes Folder the current folder when it exists (the drive box follows), then re-reads the
    // list in any case.
    void GoToFolder(const QString &folder);

    // Display style code: large icons 3, small icons 0, list 1, details 2. Setting any other
    // value sets the details style.
    int FileListDisplay() const;
    void SetFileListDisplay(int code);

    // Names of the selected files (folders left out), in list order.
    QStringList SelectedFileNames() const override;
    // True when the list holds a folder of that name.
    bool IsFolder(const QString &name) const;
    // Deselects the entry of that name.
    void DeselectEntry(const QString &name);
    // TTransferFiles: a file sent is deselected; after a receive the list is read anew.
    void FileSent(const QString &path) override;
    void ReceiveEnded() override;

    // Off while a transfer runs: reading a large folder would hold up the line. Changes of the
    // folder meanwhile are read once it is on again.
    void SetFollowing(bool on);

    // Set once the main window has been shown: from then on a drive change gives the list the
    // keyboard focus.
    void SetShown(bool shown) { m_shown = shown; }

    // Where the volumes come from: root folders ending with "/". The default lists the mounted
    // volumes of the system.
    using VolumeSource = std::function<QStringList()>;
    void SetVolumeSource(VolumeSource source);
    static QStringList MountedVolumes();
    // Re-reads the volumes into the drive box.
    void FillDriveList();

signals:
    // F3, the pop-up entry or a double-click on a file: the file to show in the viewer. The viewer
    // runs ActReadDir when it closes.
    void ViewFileRequested(const QString &path);
    // The pop-up entry History: the file whose versions to show.
    void HistoryRequested(const QString &path);
    // The mouse moved over the list: the name of the entry under it, empty over no entry and
    // when the mouse leaves the list.
    void FileListMouseMove(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void RetranslateHistory();
    void ActReadDirExecute();
    // Watches the shown folder, and only it.
    void WatchFolder();
    // Reads the shown folder again after it changed, keeping the selection, the current entry
    // and the scroll position; waits while a name is being edited or a dialog is open.
    void FollowFolder();
    // Widens the size and date columns to their widest text.
    void FitColumns();
    void ActPreviousDirExecute();
    void ActNewDirExecute();
    void ActDriveChangeExecute();
    void ActViewFileExecute();
    void LvFileListDblClick();
    void LvFileListColumnClick(int column);
    void LvFileListDelete();
    bool RenameEntry(const QString &oldName, const QString &newName);

    QString VolumeOf(const QString &folder) const;
    void ShowDrive(const QString &root);
    int FirstSelectedRow() const;
    QList<int> SelectedRows() const;

    TFileListModel *m_model = nullptr;
    QFileSystemWatcher *m_watcher;
    // Gathers a burst of changes (a program writing many files) into one reading.
    QTimer *m_followTimer;
    VolumeSource m_volumeSource;
    QStringList m_volumes;
    QMap<QString, QString> m_folderOfVolume;
    // The commands and the source texts of their names.
    QList<std::pair<QAction *, const char *>> m_actionTexts;
    QString m_currentFolder;
    QString m_currentDrive;
    int m_sortColumn = 0;
    bool m_shown = false;
    bool m_following = true;
    bool m_followPending = false;
};
