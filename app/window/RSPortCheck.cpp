/*
 * Decides whether a transfer by hand may use a machine's port. It refuses with an error when a
 * configuration this program serves is on the same port, and asks first when the port is the
 * computer's console. Otherwise it allows the transfer.
 */
#include "app/window/RSPortCheck.h"

#include "config/RSCfgmng.h"
#include "lang/RSMsg.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

bool TPortCheck::MayUse(QWidget *Owner, const TCfgSerial &Machine, const QString &StoreFile,
                        const QStringList &Served) const
{
    // Quoted names of the configurations found on this port that Served lists; any one of them
    // blocks the transfer, and the message names them all.
    QStringList holders;
    for (const QString &name : ConfigsOnPort(StoreFile, Machine.ComPort, Machine.ConfigName)) {
        if (Served.contains(name))
            holders << u'"' + name + u'"';
    }
    if (!holders.isEmpty()) {
        MsgError(Owner,
                 QCoreApplication::translate(
                     "TPortCheck", "The port \"%s\" is held by this program: it serves the "
                                   "machine %s on it. Stop serving it before sending or "
                                   "receiving by hand on this port."),
                 {Machine.ComPort, holders.join(u", "_s)});
        return false;
    }
    // Reached only when no served configuration holds the port; any answer but Yes refuses.
    if (IsConsolePort(Machine.ComPort, ConsoleList)) {
        // What goes to the console lands on a terminal of the system, not on a CNC: No is safe.
        return MsgConfirm(Owner,
                          QCoreApplication::translate(
                              "TPortCheck", "The port \"%s\" is the console of this computer: it "
                                            "carries the system's messages, never a CNC.\nUse "
                                            "it all the same?"),
                          {Machine.ComPort}) == mrYes;
    }
    return true;
}
