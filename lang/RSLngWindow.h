#pragma once

#include "lang/RSLng.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// Puts the texts of the language on the main window. The window's elements carry their names
// as object names ("MnuFile", "ActFileQuit", "LvFileList", ...); each number below 1000 goes
// to the elements named for it, as a caption, a hint (tool tip and status tip) or the title of
// a file-list column. An element the window does not have is skipped. It also keeps the
// language's help file and shows the two help commands only while there is one.
class TMainLngTarget : public TLngTarget
{
public:
    explicit TMainLngTarget(QWidget *Root);

    bool SetElementText(int Number, const QString &Text) override;
    void SetHelpFile(const QString &Path) override;

    // The current help file, empty when the language has none.
    QString HelpFile() const { return FHelpFile; }
    // Opens the help file in the desktop's viewer; false when there is none or it failed.
    bool OpenHelpFile() const;

private:
    QPointer<QWidget> FRoot;
    QString FHelpFile;
};
