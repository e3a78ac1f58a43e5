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
    machine.Extra = ReadMachineExtra(MachineExtraFile(storeFile), name);
    machine.LogFile = ServeLogFile(log.Folder, log.BaseName, name);
    machine.LogEnabled = log.Enabled;
    machine.LogItems = log.Items;
    return machine;
}
