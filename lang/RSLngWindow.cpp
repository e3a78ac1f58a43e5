/*
 * Maps language numbers below 1000 onto named Qt objects of the main window. SetElementText scans
 * kElements for every row with the given number, looks each name up under the root widget and
 * hands the object to SetCaption, SetHint or SetColumnTitle according to the row's TProp. Those
 * helpers change only the object types they recognise and leave any other object alone.
 * SetHelpFile keeps the help path that OpenHelpFile later opens, and shows or hides the help
 * commands to match.
 */
#include "lang/RSLngWindow.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QUrl>

#include <array>

namespace
{

// Which property of an element a number sets: caption text, hint, or the header title of an
// item-view column.
enum class TProp { Caption, Hint, Column };

struct TElement {
    // Several rows may share a number, one for each element that shows the same text;
    // SetElementText visits all of them.
    int Number;
    const char *Name;
    TProp Prop;
    int Column; // for TProp::Column
};

// The elements of the main window and of the file list's pop-up menu that the numbers below
// 1000 name. A menu entry that the window builds as an action of its own is found under
// either name; a button that mirrors a command carries its texts as well.
constexpr auto kElements = std::to_array<TElement>({
    {1, "MnuFile", TProp::Caption, 0},
    {9, "ActFileQuit", TProp::Caption, 0},
    {9, "MnuFileQuit", TProp::Caption, 0},
    {10, "ActFileQuit", TProp::Hint, 0},
    {10, "MnuFileQuit", TProp::Hint, 0},
    {11, "MnuTools", TProp::Caption, 0},
    {12, "ActConfigSerial", TProp::Caption, 0},
    {12, "MnuToolsConfig", TProp::Caption, 0},
    {13, "ActConfigSerial", TProp::Hint, 0},
    {13, "MnuToolsConfig", TProp::Hint, 0},
    {14, "MnuLanguage", TProp::Caption, 0},
    {15, "MnuLanguage", TProp::Hint, 0},
    {16, "MnuToolsSaveStatus", TProp::Caption, 0},
    {16, "ActPreference", TProp::Caption, 0},
    {17, "MnuToolsSaveStatus", TProp::Hint, 0},
    {17, "ActPreference", TProp::Hint, 0},
    {21, "MnuHelp", TProp::Caption, 0},
    {22, "MnuHelpChapter", TProp::Caption, 0},
    {22, "ActHelpChapter", TProp::Caption, 0},
    {23, "MnuHelpChapter", TProp::Hint, 0},
    {23, "ActHelpChapter", TProp::Hint, 0},
    {24, "MnuHelpFind", TProp::Caption, 0},
    {24, "ActHelpFind", TProp::Caption, 0},
    {25, "MnuHelpFind", TProp::Hint, 0},
    {25, "ActHelpFind", TProp::Hint, 0},
    {26, "MnuHelpAbout", TProp::Caption, 0},
    {26, "ActHelpAbout", TProp::Caption, 0},
    {27, "MnuHelpAbout", TProp::Hint, 0},
    {27, "ActHelpAbout", TProp::Hint, 0},
    {101, "PnlPCTitle", TProp::Caption, 0},
    {102, "DcbPCDriveList", TProp::Hint, 0},
    {103, "ActPreviousDir", TProp::Hint, 0},
    {104, "ActNewDir", TProp::Hint, 0},
    {105, "ActSmallIcon", TProp::Hint, 0},
    {106, "ActList", TProp::Hint, 0},
    {107, "ActDetail", TProp::Hint, 0},
    {108, "ActReadDir", TProp::Hint, 0},
    {111, "LvFileList", TProp::Column, 0},
    {112, "LvFileList", TProp::Column, 1},
    {113, "LvFileList", TProp::Column, 2},
    {114, "LblConn", TProp::Caption, 0},
    {115, "ActIcon", TProp::Hint, 0},
    {201, "PmnuRefresh", TProp::Caption, 0},
    {202, "PmnuRefresh", TProp::Hint, 0},
    {203, "PmnuDisplay", TProp::Caption, 0},
    {204, "PmnuDisplay", TProp::Hint, 0},
    {301, "PnlMachineTitle", TProp::Caption, 0},
    {302, "LblMachine", TProp::Caption, 0},
    {303, "ActChangeMachine", TProp::Hint, 0},
    {303, "CbxMachine", TProp::Hint, 0},
    {304, "ActEditMachine", TProp::Hint, 0},
    {304, "SbnConfig", TProp::Hint, 0},
    {305, "LblFollowup", TProp::Caption, 0},
    {306, "MemFollowup", TProp::Hint, 0},
    {307, "ActReceive", TProp::Caption, 0},
    {307, "BbnReceive", TProp::Caption, 0},
    {308, "ActReceive", TProp::Hint, 0},
    {308, "BbnReceive", TProp::Hint, 0},
    {309, "ActSend", TProp::Caption, 0},
    {309, "BbnSend", TProp::Caption, 0},
    {310, "ActSend", TProp::Hint, 0},
    {310, "BbnSend", TProp::Hint, 0},
    {311, "ActCancel", TProp::Caption, 0},
    {311, "BbnCancel", TProp::Caption, 0},
    {312, "ActCancel", TProp::Hint, 0},
    {312, "BbnCancel", TProp::Hint, 0},
    {313, "LblTransmittedCharTitle", TProp::Caption, 0},
    {314, "ActDisconnect", TProp::Caption, 0},
    {314, "BbnDisconnect", TProp::Caption, 0},
    {315, "ActDisconnect", TProp::Hint, 0},
    {315, "BbnDisconnect", TProp::Hint, 0},
});

// Tries the types in turn and leaves any other object unchanged; a QMenu gets its title, which is
// also the text of its entry in the parent menu.
void SetCaption(QObject *Element, const QString &Text)
{
    if (auto *menu = qobject_cast<QMenu *>(Element))
        menu->setTitle(Text);
    else if (auto *action = qobject_cast<QAction *>(Element))
        action->setText(Text);
    else if (auto *label = qobject_cast<QLabel *>(Element))
        label->setText(Text);
    else if (auto *button = qobject_cast<QAbstractButton *>(Element))
        button->setText(Text);
    else if (auto *group = qobject_cast<QGroupBox *>(Element))
        group->setTitle(Text);
}

// Sets tool tip and status tip to the same text, so the hint shows both on hover and in the status
// bar.
void SetHint(QObject *Element, const QString &Text)
{
    // A submenu shows its hint through the entry that opens it.
    if (auto *menu = qobject_cast<QMenu *>(Element))
        Element = menu->menuAction();
    if (auto *action = qobject_cast<QAction *>(Element)) {
        action->setToolTip(Text);
        action->setStatusTip(Text);
    } else if (auto *widget = qobject_cast<QWidget *>(Element)) {
        widget->setToolTip(Text);
        widget->setStatusTip(Text);
    }
}

// Only a view that already has a model gets a title, so a model set after the language is loaded
// shows no column text until the next load.
void SetColumnTitle(QObject *Element, int Column, const QString &Text)
{
    auto *view = qobject_cast<QAbstractItemView *>(Element);
    if (view && view->model())
        view->model()->setHeaderData(Column, Qt::Horizontal, Text);
}

} // namespace

// The QPointer becomes null once the root widget is destroyed, so later calls find no elements
// instead of reaching a deleted window.
TMainLngTarget::TMainLngTarget(QWidget *Root) : FRoot(Root) {}

bool TMainLngTarget::SetElementText(int Number, const QString &Text)
{
    bool known = false;
    for (const TElement &e : kElements) {
        if (e.Number != Number)
            continue;
        // A number counts as known as soon as a row has it, even when none of its elements exist
        // under the root; 9 returns true after trying both ActFileQuit and MnuFileQuit, while 2
        // returns false.
        known = true;
        // findChild searches all descendants and returns the first object with that name, so when
        // two children share a name only one of them gets the text.
        QObject *element = FRoot ? FRoot->findChild<QObject *>(QLatin1StringView(e.Name)) : nullptr;
        if (!element)
            continue;
        switch (e.Prop) {
        case TProp::Caption:
            SetCaption(element, Text);
            break;
        case TProp::Hint:
            SetHint(element, Text);
            break;
        case TProp::Column:
            SetColumnTitle(element, e.Column, Text);
            break;
        }
    }
    return known;
}

void TMainLngTarget::SetHelpFile(const QString &Path)
{
    FHelpFile = Path;
    // The path is kept even without a root, so OpenHelpFile still works when the window is gone.
    if (!FRoot)
        return;
    const bool shown = !Path.isEmpty();
    // Each of the two help commands may exist both as an action and as a menu entry, so all four
    // names are shown or hidden together.
    for (const char *name : {"ActHelpChapter", "ActHelpFind", "MnuHelpChapter", "MnuHelpFind"}) {
        if (auto *action = FRoot->findChild<QAction *>(QLatin1StringView(name)))
            action->setVisible(shown);
    }
}

bool TMainLngTarget::OpenHelpFile() const
{
    // Stops at an empty path, so openUrl runs only when a help file is set, and its own failure
    // comes back as false.
    return !FHelpFile.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(FHelpFile));
}
