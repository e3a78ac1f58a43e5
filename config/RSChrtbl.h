#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;

// A small modal dialog that shows the characters 0 to 126 as a grid of buttons, ten to a row,
// and gives back the code of the one the user picked. The hint of the button under the mouse
// shows in the dialog's own status bar.
class TFCharTable : public QDialog
{
    Q_OBJECT

public:
    explicit TFCharTable(QWidget *parent = nullptr);

    // Shows the dialog modally: the code of the last button clicked when it closed with OK,
    // otherwise 0 (which callers take as no choice).
    std::uint8_t Execute();

    // The caption of a character's button: the control names for 0 to 31, "&&" for the
    // ampersand, the character itself otherwise.
    static QString CharCaption(int code);

    QWidget *TbrChars;
    QStatusBar *SbrHint;
    QLabel *LblSelection;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    std::uint8_t SelectedCode = 0;
    QString SelectionTitle;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SetCaptions();
    void CreateCharButtons(QWidget *toolBar);
    void CharButtonClick(QToolButton *button);
    // The selection line for a code.
    QString SelectionText(int code) const;
};
