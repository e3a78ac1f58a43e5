#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;
class QTreeView;

// Lets the user pick a folder, or create one, for a machine's working folder: a list of the
// mounted volumes, the folder tree of the chosen one, what the current folder holds (for
// orientation only) and the path of the current folder.
class TFSelectDir : public QDialog
{
    Q_OBJECT

public:
    explicit TFSelectDir(QWidget *parent = nullptr);

    // Opens on StartDir when it is a folder, with its trailing "/" or without, and otherwise on
    // the folder part of StartDir (the program folder when it is empty), with the tree open
    // down to it. Returns the folder the user confirmed, with a trailing "/", or the empty
    // string.
    QString Execute(const QString &StartDir);

    // The folder that the tree has selected, with a trailing "/".
    QString CurrentDir() const { return m_currentDir; }
    // Makes path (or, when it does not exist, the nearest folder above it) the current folder.
    void SetCurrentDir(const QString &path);

    QComboBox *DcbDrive;
    QTreeView *DlbDirectory;
    QListView *FlbFile;
    QLabel *LblSelectedDirTitle;
    QLabel *LblSelectedDir;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPushButton *BtnNewDir;

    QString SelectedDir;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetCaptions();
    // Opens the tree down to the current folder and scrolls it into view.
    void RevealCurrentDir();
    void FillDrives();
    void SelectDriveOf(const QString &path);
    void BtnOKClick();
    void BtnAnnulerClick();
    void BtnNewDirClick();

    QFileSystemModel *m_folders;
    QFileSystemModel *m_files;
    QString m_currentDir;
    bool m_followCurrent = true; // the tree keeps the current folder in view
};
