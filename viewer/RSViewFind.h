#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the find and the replace dialog share: the text to find and the two options. Both stay
// open beside the viewer and tell it through signals which button was pressed.
class TSearchDialog : public QDialog
{
    Q_OBJECT

public:
    QLineEdit *EdtFind;
    QCheckBox *ChbMatchCase;
    QCheckBox *ChbWholeWord;
    QPushButton *BtnFindNext;
    QPushButton *BtnCancel;

    QString FindText() const;
    void SetFindText(const QString &text);
    bool MatchCase() const;
    bool WholeWord() const;

signals:
    void FindNext();

protected:
    explicit TSearchDialog(QWidget *parent);
};

// The find dialog: the text, the options and the direction.
class TFindDialog : public TSearchDialog
{
    Q_OBJECT

public:
    explicit TFindDialog(QWidget *parent);

    QRadioButton *RbnUp;
    QRadioButton *RbnDown;

    bool Down() const;
    void SetDown(bool down);
};

// The replace dialog: the text, its replacement and the options; it always searches forward.
class TReplaceDialog : public TSearchDialog
{
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget *parent);

    QLineEdit *EdtReplace;
    QPushButton *BtnReplace;
    QPushButton *BtnReplaceAll;

    QString ReplaceText() const;

signals:
    void Replace();
    void ReplaceAll();
};
