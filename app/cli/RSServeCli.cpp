#include "app/cli/RSServeCli.h"

#include "app/cli/RSCliConsole.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSTranslator.h"
#include "log/RSLog.h"
#include "platform/Folders.h"
#include "platform/SignalWatch.h"
#include "serve/RSServedMachine.h"
#include "serve/RSServer.h"
#include "serve/RSShopState.h"
#include "shopview/RSShopPage.h"
#include "shopview/RSShopView.h"

#include <QEventLoop>
#include <QSysInfo>

#include <csignal>
#include <cstdio>
#include <mutex>

using namespace Qt::StringLiterals;

namespace
{

// One line on standard output, whole and at once: the machines' threads report too.
void PrintServeLine(const QString &line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    WriteText(stdout, line + u'\n');
}

} // namespace

int RunServe(const QString &StoreFile, const TRSLog &Log, const QStringList &Machines,
             const TShopViewSettings &View, const QString &Language)
{
    QStringList names;
    ReadConfigNames(StoreFile, names);
    const QString extraFile = MachineExtraFile(StoreFile);
    QStringList served;
    for (const QString &name : Machines) {
        if (!names.contains(name))
            return CommandLineUsageError(u"unknown machine \"%1\""_s.arg(name));
        if (!served.contains(name))
            served << name;
    }
    if (Machines.isEmpty()) {
        for (const QString &name : std::as_const(names)) {
            if (!served.contains(name) && ReadMachineExtra(extraFile, name).Served)
                served << name;
        }
        if (served.isEmpty())
            return CommandLineUsageError(
                u"no machine is served: mark one as served in its settings, or name it with -m"_s);
    }

    QList<TServedMachine> machines;
    const TServeLogSettings log{DataFolder(), BaseName(), Log.Enabled, Log.LogItems};
    for (const QString &name : std::as_const(served))
        machines << LoadServedMachine(StoreFile, name, log);

    // A reader of the journal that goes away (a log shipper or tee restarted) costs its lines,
    // never the server: the write fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    TShopServer server;
    QEventLoop loop;
    QObject::connect(&server, &TShopServer::Event, &server,
                     [](const TServeEvent &event) { PrintServeLine(ServeEventLine(event)); });
    QObject::connect(&server, &TShopServer::Finished, &loop, &QEventLoop::quit);
    // The page and MQTT start first: a setting that cannot be used serves nothing.
    TShopState state(QSysInfo::machineHostName());
    state.Follow(server);
    state.AddMachines(served);
    TShopView view(state);
    QObject::connect(&view, &TShopView::Notice, &view,
                     [](const TServeEvent &event) { PrintServeLine(ServeEventLine(event)); });
    // The page speaks the chosen language; the journal keeps its own.
    QByteArray page;
    if (!View.Http.isEmpty()) {
        TTranslator translator;
        translator.SetLanguage(Language);
        page = TShopPage::Html();
    }
    if (QString problem; !view.Start(View, problem, page))
        return CommandLineUsageError(problem);
    bool stopping = false;
    const TSignalWatch watch({SIGTERM, SIGINT, SIGHUP}, TSignalWatch::TSecond::HandOn,
                             [&](int signal) {
                                 // The terminal that started the server closed, or a reload was
                                 // asked for: the server reads its machines at the start only, and
                                 // goes on serving them.
                                 if (signal == SIGHUP || stopping)
                                     return;
                                 stopping = true;
                                 server.Stop();
                             });
    server.Start(machines);
    // None could be started (no descriptor left): the events have said why.
    if (!server.IsRunning())
        return ExitFailed;
    loop.exec();
    return stopping ? ExitDone : ExitFailed;
}
