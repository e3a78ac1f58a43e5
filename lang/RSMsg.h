#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <array>

class QLabel;
class QPushButton;

// Modal results of the program's own message box.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// The program's message box for errors, notices and yes/no questions. Its title and button
// captions come from the loaded language when it is shown, it is as wide as its widest line
// plus the icon, and it sits centred over the window it belongs to, or just below the control
// it belongs to. One box serves one message: it is created, shown modally and freed.
class TFMessage : public QDialog
{
    Q_OBJECT

public:
    enum class TMsgKind { Error, Info, Confirm };

    explicit TFMessage(QWidget *Owner);

    // Shows Text filled with Args as a message of the given kind and returns the modal result.
    // A format error is raised before the box is shown. Enter answers the button that has the
    // focus: OK, or for a question the one whose result is SafeResult (mrYes or mrNo).
    int ShowMessage(TMsgKind Kind, const QString &Text, const QStringList &Args,
                    int SafeResult = mrNo);

    // Width in pixels of the widest line of Message (lines end at line breaks), in the font
    // of the message; 0 for an empty message.
    int MeasureMessageWidth(const QString &Message) const;

    // Centres the box over Owner's client area when Owner is a window, otherwise puts it
    // just below Owner's lower left corner.
    void PlaceMessage(const QWidget *Owner);

    // The close box and Escape answer like "cancel".
    void reject() override;

private:
    void PrepareMessage(const QString &Text, const QStringList &Args);
    void AlignPanels();

    QWidget *PnlLeft;
    QLabel *ImgMessage;
    QWidget *PnlBottom;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QLabel *LblMessage;
    std::array<QPixmap, 3> ImlMessage;
    int OkResult = mrOk;
};

// One modal box each; Owner is the window or control the box belongs to. Return the modal
// result: mrOk, mrYes or mrNo for the buttons, mrCancel for the close box. A question opens
// with the focus on its safe answer, the one that loses no work: No unless SafeResult says
// mrYes (a question whose No drops the user's changes).
int MsgError(QWidget *Owner, const QString &Text, const QStringList &Args = {});
int MsgInfo(QWidget *Owner, const QString &Text, const QStringList &Args = {});
int MsgConfirm(QWidget *Owner, const QString &Text, const QStringList &Args = {},
               int SafeResult = mrNo);
