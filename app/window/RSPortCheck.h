#pragma once

#include "platform/PortName.h"

#include <QString>
#include <QStringList>

class QWidget;
class TCfgSerial;

// Before a send or a receive by hand: the line of the machine must be one this program can use
// for it. A line that the server holds for another machine of the store is named with that
// machine, instead of the system's "in use by another program"; the system's console (never a
// CNC, though on many computers it is the only port listed) is used only when the user says so.
class TPortCheck
{
public:
    // Where the system lists its console's devices.
    QString ConsoleList = QLatin1String(ConsoleListFile);

    // Whether the transfer of Machine may start, after the user was told why not or said yes.
    // Served are the machines that this program serves now; StoreFile holds the others' ports.
    bool MayUse(QWidget *Owner, const TCfgSerial &Machine, const QString &StoreFile,
                const QStringList &Served) const;
};
