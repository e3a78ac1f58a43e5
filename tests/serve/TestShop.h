#pragma once

// Served machines on virtual CNCs for the tests of the shop server and of what watches it.
#include "serve/RSServer.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/ServedCnc.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Served machines on virtual CNCs, each with a folder of its own, and the events they report.
class TShop
{
public:
    static constexpr int WaitMs = 20000; // generous, for a loaded machine

    explicit TShop(int machines, TVcncOptions options = {})
    {
        options.FlowControl = false;
        m_options = options;
        for (int i = 0; i < machines; ++i) {
            m_cncs.push_back(std::make_unique<TServedCnc>(options));
            QDir(m_dir.path()).mkdir(u"m%1"_s.arg(i));
        }
        TServeTiming timing;
        timing.RetryMs = 100;
        Server.SetTiming(timing);
        QObject::connect(&Server, &TShopServer::Event, &Server,
                         [this](const TServeEvent &e) { Events << e; });
        QObject::connect(&Server, &TShopServer::StateChanged, &Server,
                         [this](const QString &, TServeState state) { States << state; });
    }

    // The ports go before their CNCs do.
    ~TShop() { Server.StopAndWait(); }

    TServedMachine Machine(int i, const QString &port = QString()) const
    {
        TServedMachine m;
        TCfgSerial &c = m.Config;
        c = VcncRecord(port.isNull() ? Cnc(i).Path() : port);
        c.ConfigName = u"MILL %1"_s.arg(i);
        c.WorkingDir = Folder(i);
        m.Extra.Served = true;
        m.Extra.IdleTime = 1;
        m.Extra.RequestDelay = 0;
        m.LogFile = m_dir.filePath(u"log%1.log"_s.arg(i));
        m.LogItems = TRSLog::itlStatus;
        m.IncompleteFolder = ServeIncompleteFolder(m_dir.filePath(u"data"_s), c.ConfigName);
        return m;
    }

    // A machine whose receives end at the end code: a request is answered at once, without
    // waiting for the idle time.
    TServedMachine Asking(int i) const
    {
        TServedMachine m = Machine(i);
        m.Config.ReceiveFindStartEnd = true;
        return m;
    }

    void Start(int count)
    {
        QList<TServedMachine> machines;
        for (int i = 0; i < count; ++i)
            machines << Machine(i);
        Server.Start(machines);
    }

    TServedCnc &Cnc(int i) const { return *m_cncs.at(std::size_t(i)); }
    // The machine's device goes away (unplugged, switched off); Plug puts a new one in.
    void Unplug(int i) { m_cncs.at(std::size_t(i)).reset(); }
    void Plug(int i) { m_cncs.at(std::size_t(i)) = std::make_unique<TServedCnc>(m_options); }
    QString Folder(int i) const { return m_dir.filePath(u"m%1"_s.arg(i)); }
    QString File(int i, const QString &name) const { return Folder(i) + u'/' + name; }
    QString Root() const { return m_dir.path(); }

    // Events of a kind, of one machine (all machines for -1).
    QList<TServeEvent> Of(TServeEvent::TKind kind, int machine = -1) const
    {
        QList<TServeEvent> found;
        for (const TServeEvent &e : Events) {
            if (e.Kind == kind && (machine < 0 || e.Machine == u"MILL %1"_s.arg(machine)))
                found << e;
        }
        return found;
    }

    // The names in a machine's folder; a hidden file with bytes (a receive's) is named as left.
    QStringList Entries(int i) const
    {
        const QDir folder(Folder(i));
        for (const QFileInfo &hidden :
             folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (hidden.isHidden() && hidden.size() > 0)
                return {u"left: "_s + hidden.fileName()};
        }
        return folder.entryList(QDir::Files, QDir::Name);
    }

    // The files kept apart in a machine's folder, and the moved-aside ones.
    QStringList Apart(int i) const
    {
        return QDir(Folder(i) + u"/Incomplete"_s).entryList(QDir::Files, QDir::Name);
    }
    QStringList Backups(int i) const
    {
        return QDir(Folder(i) + u"/Backup"_s).entryList(QDir::Files, QDir::Name);
    }
    // The bytes of the program a machine is receiving now.
    qint64 ReceivingBytes(int i) const
    {
        const QFileInfoList files = QDir(Folder(i)).entryInfoList(
            {u".vespira-receive-*"_s}, QDir::Files | QDir::Hidden | QDir::System);
        return files.isEmpty() ? 0 : files.first().size();
    }

    // Waits until the machine holds its port.
    bool Opened(int i) const
    {
        return QTest::qWaitFor([&] { return !Of(TServeEvent::TKind::Opened, i).isEmpty(); },
                               WaitMs);
    }

    QList<TServeEvent> Events;
    QList<TServeState> States;
    TShopServer Server;

private:
    QTemporaryDir m_dir;
    TVcncOptions m_options;
    std::vector<std::unique_ptr<TServedCnc>> m_cncs;
};
