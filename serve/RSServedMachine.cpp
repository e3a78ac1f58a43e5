#include "serve/RSServedMachine.h"

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "platform/Error.h"

#include <QCoreApplication>

TServedMachine LoadServedMachine(const QString &storeFile, const QString &name,
                                 const TServeLogSettings &log)
{
    TServedMachine machine;
    // A record that the store does not hold keeps its empty name.
    machine.Config.LoadConfig(storeFile, name);
    if (machine.Config.ConfigName.isEmpty())
        throw Error(QCoreApplication::translate("TServedMachine",
                                                "The machine \"%1\" is not in the store %2.")
                        .arg(name, storeFile));
    // A machine handed to the server is served whatever its settings say, with the others as
    // they are (the defaults when it has none).
    // The folder as the store names it: one that is missing is not replaced by another.
    machine.Config.WorkingDir = StoredWorkingDir(storeFile, name);
    machine.Extra = ReadMachineExtra(MachineExtraFile(storeFile), name);
    machine.Extra.Served = true;
    machine.LogFile = ServeLogFile(log.Folder, log.BaseName, name);
    machine.IncompleteFolder = ServeIncompleteFolder(log.Folder, name);
    machine.LogEnabled = log.Enabled;
    machine.LogItems = log.Items;
    return machine;
}
