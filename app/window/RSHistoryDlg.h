#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QsciScintilla;
class THistory;
struct THistoryVersion;

// The History dialog of a file: its versions in the repository that holds its folder (date,
// author, size, message), and the difference of the selected ones side by side, the lines that
// went marked on the left and those that came on the right. One version selected: from it to
// the file as it is; two: from the older to the newer. Blank changes can be passed over.
// Restore writes the selected version back to the file as a new version. Raises Error from the
// constructor when no repository holds the file's folder.
class TFHistory : public QDialog
{
    Q_OBJECT

public:
    // Author: who a restore is committed as (the current machine).
    TFHistory(const QString &File, const QString &Author, QWidget *parent = nullptr);
    ~TFHistory() override;

    QTreeWidget *LvVersions;
    QCheckBox *ChbIgnoreBlanks;
    QLabel *LblOld;
    QLabel *LblNew;
    QsciScintilla *EdtOld;
    QsciScintilla *EdtNew;
    QPushButton *BtnRestore;
    QPushButton *BtnClose;

    // The marker of a changed line in EdtOld and EdtNew.
    static constexpr int ChangedMarker = 1;

private:
    void FillVersions();
    void ShowDifference();
    void BtnRestoreClick();
    // The selected versions, oldest first.
    QList<int> SelectedRows() const;

    QString m_file;
    QString m_author;
    std::unique_ptr<THistory> m_history;
    QList<THistoryVersion> m_versions;
};
