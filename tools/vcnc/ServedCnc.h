#pragma once

// A virtual CNC served in the same process, for the tests and benchmarks that run a transfer
// against it on a pseudo-terminal, and a way to hold the PC's output as a CNC would.

#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "tools/vcnc/VirtualCnc.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// A virtual CNC served by a thread of its own for the length of a test.
class TServedCnc
{
public:
    explicit TServedCnc(TVcncOptions options) : m_cnc(WithoutExit(std::move(options)))
    {
        m_cnc.Create();
        m_thread = std::thread([this] { m_cnc.Run(); });
    }
    ~TServedCnc()
    {
        m_cnc.Stop();
        m_thread.join();
    }
    TServedCnc(const TServedCnc &) = delete;
    TServedCnc &operator=(const TServedCnc &) = delete;

    TVirtualCnc *operator->() { return &m_cnc; }
    QString Path() const { return QString::fromStdString(m_cnc.DevicePath()); }
    QByteArray Received() const { return QByteArray::fromStdString(m_cnc.Received()); }
    void Send(const std::string &bytes) { m_cnc.Send(bytes); }
    TVcncStats Stats() const { return m_cnc.Stats(); }

private:
    static TVcncOptions WithoutExit(TVcncOptions o)
    {
        o.ExitOnClose = false;
        return o;
    }
    TVirtualCnc m_cnc;
    std::thread m_thread;
};

// Holds the PC's output on the device, as a CNC holding CTS off does, until released.
class THeldOutput
{
public:
    explicit THeldOutput(const QString &path)
        : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        if (m_fd >= 0)
            ::tcflow(m_fd, TCOOFF);
    }
    ~THeldOutput() { Close(); }
    THeldOutput(const THeldOutput &) = delete;
    THeldOutput &operator=(const THeldOutput &) = delete;

    bool IsValid() const { return m_fd >= 0; }
    void Release()
    {
        if (m_fd >= 0)
            ::tcflow(m_fd, TCOON);
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd;
};

// A machine record for transfers with the virtual CNC on port: 8N1 at speed, no flow control,
// no coding, "%" as start and end code, 17 as request code, no NULs and no lines dropped.
inline TCfgSerial VcncRecord(const QString &port, const QString &speed = QStringLiteral("115200"))
{
    TCfgSerial cfg;
    cfg.ConfigName = QStringLiteral("Virtual CNC");
    cfg.ComPort = port;
    cfg.Speed = speed;
    cfg.DataBits = QStringLiteral("8");
    cfg.StopBits = QStringLiteral("1");
    cfg.StartCode = QStringLiteral("37");
    cfg.EndCode = QStringLiteral("37");
    cfg.SendCode = QStringLiteral("17");
    cfg.StartNullChar = QStringLiteral("0");
    cfg.EndNullChar = QStringLiteral("0");
    cfg.SendRemoveLines = QStringLiteral("0");
    cfg.ReceiveRemoveLines = QStringLiteral("0");
    return cfg;
}

// A store of machines that `vespira serve` and the server window take, empty to begin with.
inline void MakeServedStore(const QString &store)
{
    CreateDefaultConfigFile(store);
    TCfgSerial().DeleteConfig(store, QStringLiteral("Default"));
}

// Adds cfg to the store under its name, served or not, with the settings beside it that end a
// receive after a second of silence and answer a request at once.
inline void AddServedMachine(const QString &store, const TCfgSerial &cfg, bool served = true)
{
    cfg.SaveConfig(store, cfg.ConfigName);
    TMachineExtra extra;
    extra.Served = served;
    extra.IdleTime = 1;
    extra.RequestDelay = 0;
    WriteMachineExtra(MachineExtraFile(store), cfg.ConfigName, extra);
}
