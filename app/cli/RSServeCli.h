#pragma once

#include <QString>
#include <QStringList>

class TRSLog;

// vespira serve: serves machines of the store until SIGTERM or SIGINT, without a window. Each
// served machine holds its port, stores what it punches and answers its requests (see
// TShopServer); one logfmt line per event goes to standard output, flushed, as a journal or a
// log collector takes it. Each machine keeps its own transfer log in the data folder, with the
// log settings of Log. Machines names the machines to serve (exactly as in the
// store); without any, every machine whose server settings say it is served. Returns the exit
// status: 0 once stopped by a signal (transfers under way stopped as Cancel does, what was received
// kept, ports let go), 2 for a usage error (no such machine, no machine to serve).
int RunServe(const QString &StoreFile, const TRSLog &Log, const QStringList &Machines);
