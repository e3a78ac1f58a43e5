#pragma once

#include <QString>
#include <QStringList>

// The file list beside the transfer commands, as they see it: a send takes the selected files of
// the folder shown, a receive proposes that folder for its file, and the list follows what they
// did.
class TTransferFiles
{
public:
    virtual ~TTransferFiles() = default;

    // The folder shown, ending with "/".
    virtual QString CurrentFolder() const = 0;
    // Names of the selected files (folders left out), in list order.
    virtual QStringList SelectedFileNames() const = 0;
    // The send of the file at Path (the full path the send took at its start) has ended: the
    // list unselects it, when it still shows that folder.
    virtual void FileSent(const QString &Path) = 0;
    // A receive has ended: the list is read anew.
    virtual void ReceiveEnded() = 0;
};
