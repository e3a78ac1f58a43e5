#include "transfer/RSTrans.h"

#include "config/RSCfgmng.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/FileError.h"
#include "transfer/RSNetPort.h"
#include "transfer/RSPortName.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

struct RateName {
    QLatin1StringView Name;
    TBaudRate Rate;
    qint32 Value;
};

constexpr std::array<RateName, 15> RateNames{{
    {"110"_L1, br110, 110},
    {"300"_L1, br300, 300},
    {"600"_L1, br600, 600},
    {"1200"_L1, br1200, 1200},
    {"2400"_L1, br2400, 2400},
    {"4800"_L1, br4800, 4800},
    {"9600"_L1, br9600, 9600},
    {"14400"_L1, br14400, 14400},
    {"19200"_L1, br19200, 19200},
    {"38400"_L1, br38400, 38400},
    {"56000"_L1, br56000, 56000},
    {"57600"_L1, br57600, 57600},
    {"115200"_L1, br115200, 115200},
    {"128000"_L1, br128000, 128000},
    {"256000"_L1, br256000, 256000},
}};

QSerialPort::Parity QtParity(TParityBits parity)
{
    switch (parity) {
    case prOdd:
        return QSerialPort::OddParity;
    case prEven:
        return QSerialPort::EvenParity;
    case prMark:
        return QSerialPort::MarkParity;
    case prSpace:
        return QSerialPort::SpaceParity;
    case prNone:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::DataBits QtDataBits(TDataBits bits)
{
    switch (bits) {
    case dbFive:
        return QSerialPort::Data5;
    case dbSix:
        return QSerialPort::Data6;
    case dbSeven:
        return QSerialPort::Data7;
    case dbEight:
        break;
    }
    return QSerialPort::Data8;
}

QSerialPort::StopBits QtStopBits(TStopBits bits)
{
    switch (bits) {
    case sbOne5StopBits:
        return QSerialPort::OneAndHalfStop;
    case sbTwoStopBits:
        return QSerialPort::TwoStop;
    case sbOneStopBit:
        break;
    }
    return QSerialPort::OneStop;
}

// The group that may open a device, for the hint in the permission message.
QString DeviceGroup(const QString &location)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(location).constData(), &info) == 0) {
        group entry{};
        group *g = nullptr;
        char buffer[4096];
        if (::getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &g) == 0 && g &&
            g->gr_gid != 0)
            return QString::fromLocal8Bit(g->gr_name);
    }
    return u"dialout"_s;
}

double MonotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// A one-shot timer with microsecond resolution that wakes the event loop: the engine looks at
// the port's queue again after a few character times, far less than the millisecond steps of
// QTimer at high rates.
class TLineTimer : public QObject
{
public:
    explicit TLineTimer(QObject *parent) : QObject(parent)
    {
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] {
                std::uint64_t expirations = 0;
                [[maybe_unused]] const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
                m_fired = true;
            });
        } else {
            m_fallback.setSingleShot(true);
            m_fallback.setTimerType(Qt::PreciseTimer);
            connect(&m_fallback, &QTimer::timeout, this, [this] { m_fired = true; });
        }
    }
    ~TLineTimer() override
    {
        delete m_notifier;
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void Start(double seconds)
    {
        m_fired = false;
        const auto us = std::max<long long>(1, std::llround(seconds * 1e6));
        if (m_fd < 0) {
            m_fallback.start(int(std::max<long long>(1, (us + 999) / 1000)));
            return;
        }
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(us / 1000000);
        spec.it_value.tv_nsec = long(us % 1000000) * 1000;
        ::timerfd_settime(m_fd, 0, &spec, nullptr);
    }
    bool Fired() const { return m_fired; }

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_fallback;
    bool m_fired = false;
};

qint32 BaudRateValue(TBaudRate rate, qint32 customRate)
{
    if (rate == brCustom)
        return customRate;
    for (const RateName &r : RateNames) {
        if (r.Rate == rate)
            return r.Value;
    }
    return 9600;
}

double FrameBits(const TComSettings &settings)
{
    const double dataBits = 5.0 + double(settings.DataBits);
    const double parity = settings.Parity == prNone ? 0.0 : 1.0;
    const double stop = settings.StopBits == sbTwoStopBits    ? 2.0
                        : settings.StopBits == sbOne5StopBits ? 1.5
                                                              : 1.0;
    return 1.0 + dataBits + parity + stop;
}

double CharacterTime(const TComSettings &settings)
{
    const qint32 baud =
        std::max<qint32>(1, BaudRateValue(settings.BaudRate, settings.CustomBaudRate));
    return FrameBits(settings) / double(baud);
}

qint64 OutputLimit(const TComSettings &settings, bool softwareFlow)
{
    // With XON/XOFF one byte fewer than 2 ms carry: with the byte at hand, what follows an
    // XOFF stays within 2 ms of line.
    const double span = softwareFlow ? 0.002 : 0.05;
    const auto carried = qint64(std::floor(span / CharacterTime(settings) + 1e-9));
    return std::max<qint64>(3, softwareFlow ? carried - 1 : carried);
}

// ---------------------------------------------------------------------------------------------
// TQtComPort

TQtComPort::TQtComPort(QObject *parent) : TComPort(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &TComPort::RxChar);
    connect(m_port, &QSerialPort::errorOccurred, this, &TQtComPort::PortError);
}

TQtComPort::~TQtComPort()
{
    // Closing here, while the notifier and the port still exist, keeps the close orderly.
    Close();
}

QString TQtComPort::DeviceLocation(const QString &portName)
{
    return PortDeviceLocation(portName);
}

void TQtComPort::ApplySettings(const TComSettings &settings)
{
    const bool reopen = IsOpen() && settings.Port != m_settings.Port;
    m_settings = settings;
    if (reopen) {
        Close();
        Open();
    } else if (IsOpen()) {
        ApplyToPort();
    }
}

void TQtComPort::ApplyToPort()
{
    const TComSettings &s = m_settings;
    const bool ok =
        m_port->setBaudRate(BaudRateValue(s.BaudRate, s.CustomBaudRate)) &&
        m_port->setDataBits(QtDataBits(s.DataBits)) && m_port->setParity(QtParity(s.Parity)) &&
        m_port->setStopBits(QtStopBits(s.StopBits)) &&
        m_port->setFlowControl(s.FlowControl == fcHardware ? QSerialPort::HardwareControl
                                                           : QSerialPort::NoFlowControl);
    if (!ok && m_port->isOpen()) {
        const QString detail = m_port->errorString();
        m_port->clearError();
        throw Error(
            tr("The serial port \"%1\" does not accept its settings: %2").arg(s.Port, detail));
    }
}

void TQtComPort::Open()
{
    if (IsOpen())
        return;
    const QString name = m_settings.Port;
    const QString location = DeviceLocation(name);
    const QByteArray encoded = QFile::encodeName(location);
    if (name.isEmpty() || !QFileInfo::exists(location))
        throw Error(
            tr("The serial port \"%1\" does not exist (%2 not found).").arg(name, location));
    if (::access(encoded.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        const QString group = DeviceGroup(location);
        throw Error(tr("You may not open the serial port \"%1\" (%2): permission denied. Add your "
                       "user to the group \"%3\" (sudo usermod -aG %3 $USER), then log out and "
                       "in again.")
                        .arg(name, location, group));
    }

    m_port->setPortName(location);
    m_port->setBaudRate(BaudRateValue(m_settings.BaudRate, m_settings.CustomBaudRate));
    m_port->setDataBits(QtDataBits(m_settings.DataBits));
    m_port->setParity(QtParity(m_settings.Parity));
    m_port->setStopBits(QtStopBits(m_settings.StopBits));
    m_port->setFlowControl(m_settings.FlowControl == fcHardware ? QSerialPort::HardwareControl
                                                                : QSerialPort::NoFlowControl);
    // QSerialPort takes the device with TIOCEXCL and a lock file named after the path, which
    // neither root nor another path to the same device (a symlink) respects. The device lock
    // is taken first, so that a refused open leaves the line, its settings and its queued
    // output to the port that holds it.
    switch (m_lock.acquire(location)) {
    case DeviceLock::Result::Taken:
        break;
    case DeviceLock::Result::Busy:
        throw Error(u"The serial port \""_s + name + u"\" ("_s + location +
                    u") is already in use by another program."_s);
    case DeviceLock::Result::Failed:
        throw Error(u"The serial port \""_s + name + u"\" ("_s + location +
                    u") cannot be opened: "_s + m_lock.error());
    }
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_lock.release();
        const QSerialPort::SerialPortError error = m_port->error();
        const QString detail = m_port->errorString();
        m_port->clearError();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            throw Error(
                tr("The serial port \"%1\" does not exist (%2 not found).").arg(name, location));
        case QSerialPort::PermissionError:
            throw Error(tr("The serial port \"%1\" (%2) is already in use by another program.")
                            .arg(name, location));
        default:
            throw Error(
                tr("The serial port \"%1\" (%2) cannot be opened: %3").arg(name, location, detail));
        }
    }
    m_noModemLines = false;
    // DTR on, RTS off unless the port drives it for hardware flow control. A pseudo-terminal
    // has no such lines; the port then reports an unsupported operation, which is ignored.
    m_port->setDataTerminalReady(true);
    if (m_settings.FlowControl != fcHardware)
        m_port->setRequestToSend(false);
    m_port->clearError();

    m_writeNotifier = new QSocketNotifier(m_port->handle(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TQtComPort::PortWritable);
    emit OpenChanged(true);
}

void TQtComPort::Close()
{
    m_pending.clear();
    m_realDevice = -1;
    m_lineFree = 0;
    if (m_writeNotifier) {
        m_writeNotifier->setEnabled(false);
        delete std::exchange(m_writeNotifier, nullptr);
    }
    if (!m_port->isOpen()) {
        m_lock.release();
        return;
    }
    m_port->close();
    m_port->clearError();
    m_lock.release();
    emit OpenChanged(false);
}

bool TQtComPort::IsOpen() const
{
    return m_port->isOpen();
}

void TQtComPort::Purge()
{
    m_pending.clear();
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::AllDirections);
    m_port->clearError();
}

void TQtComPort::PurgeInput()
{
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->clearError();
}

qint64 TQtComPort::OutputQueued() const
{
    if (!m_port->isOpen() || LineGone())
        return 0;
    // A pseudo-terminal reports 0: what it holds stays readable on the other side after the
    // close, as long as nothing discards it.
    int queued = 0;
    if (::ioctl(m_port->handle(), TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    // The driver's queue leaves out what the UART itself still holds. QSerialPort's close
    // puts back the settings from before the open at once, so that a byte still in the UART
    // would leave at another speed, or past the CTS that holds it. Drivers that cannot tell
    // the state of the transmitter count it as empty.
    int lineStatus = 0;
    if (queued == 0 && ::ioctl(m_port->handle(), TIOCSERGETLSR, &lineStatus) == 0 &&
        (lineStatus & TIOCSER_TEMT) == 0)
        queued = 1;
    qint64 total = m_pending.size() + queued;
    // A UART's FIFO (16 bytes and more) or a USB adapter's buffer (hundreds) holds bytes that
    // the driver counts as gone; they still leave at the line's rate, no faster, so whatever
    // the clock says cannot have left yet is still on its way. A pseudo-terminal has no line:
    // there the clock would only slow the program down.
    if (m_realDevice < 0) {
        serial_struct info{};
        m_realDevice = ::ioctl(m_port->handle(), TIOCGSERIAL, &info) == 0 ? 1 : 0;
    }
    if (m_realDevice == 1) {
        const double left = m_lineFree - MonotonicSeconds();
        if (left > 0)
            total = std::max(total, qint64(std::ceil(left / CharacterTime(m_settings))));
    }
    return total;
}

void TQtComPort::Written(qint64 count)
{
    m_lineFree =
        std::max(m_lineFree, MonotonicSeconds()) + double(count) * CharacterTime(m_settings);
}

bool TQtComPort::WriteByte(std::uint8_t value)
{
    if (!m_port->isOpen())
        return false;
    emit TxActivity();
    if (!m_pending.isEmpty()) {
        m_pending.append(char(value));
        return false;
    }
    const char c = char(value);
    for (;;) {
        const ssize_t n = ::write(m_port->handle(), &c, 1);
        if (n == 1) {
            Written(1);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            m_pending.append(c);
            m_writeNotifier->setEnabled(true);
            return false;
        }
        Fail(SystemErrorText(errno));
        return false;
    }
}

void TQtComPort::PortWritable()
{
    while (!m_pending.isEmpty() && m_port->isOpen()) {
        const ssize_t n = ::write(m_port->handle(), m_pending.constData(), m_pending.size());
        if (n > 0) {
            Written(n);
            m_pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            return; // still full: the notifier stays on
        Fail(SystemErrorText(errno));
        return;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    emit WriteDone();
}

QByteArray TQtComPort::ReadAll()
{
    if (!m_port->isOpen())
        return {};
    QByteArray data = m_port->readAll();
    if (!data.isEmpty())
        emit RxActivity();
    return data;
}

TModemSignals TQtComPort::ModemSignals()
{
    if (!m_port->isOpen() || m_noModemLines)
        return {};
    const QSerialPort::PinoutSignals lines = m_port->pinoutSignals();
    if (m_port->error() != QSerialPort::NoError) {
        // A pseudo-terminal has no modem lines: the device simply shows none.
        m_noModemLines = true;
        m_port->clearError();
        return {};
    }
    TModemSignals s;
    s.Available = true;
    s.CTS = lines.testFlag(QSerialPort::ClearToSendSignal);
    s.DSR = lines.testFlag(QSerialPort::DataSetReadySignal);
    s.Ring = lines.testFlag(QSerialPort::RingIndicatorSignal);
    s.RLSD = lines.testFlag(QSerialPort::DataCarrierDetectSignal);
    return s;
}

bool TQtComPort::LineGone() const
{
    if (!m_port->isOpen())
        return false;
    // After a hang-up (a USB adapter pulled out, the other end of a pseudo-terminal closed) the
    // handle reports HUP or ERR for good, and reads come back empty at once.
    pollfd p{m_port->handle(), POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TQtComPort::PortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        break;
    default:
        // Open failures are raised by Open; a missing modem line on a pseudo-terminal is no
        // failure.
        return;
    }
    if (!m_port->isOpen())
        return;
    // A read error that is not a hang-up is a passing fault of the line (QSerialPort also calls
    // a full output buffer a resource error); a hang-up would otherwise fire the read notifier
    // without end, so the port is closed at once.
    if (!LineGone()) {
        m_port->clearError();
        return;
    }
    Fail(m_port->errorString());
}

void TQtComPort::Fail(const QString &detail)
{
    const QString name = m_settings.Port;
    // A device that has gone answers every call with errors that say nothing of the kind
    // ("Inappropriate ioctl for device", "Input/output error").
    const QString why =
        LineGone() ? tr("the device went away (unplugged, switched off, or its other end closed)")
                   : detail;
    Close();
    emit Failed(tr("The serial port \"%1\" stopped working: %2").arg(name, why));
}

// ---------------------------------------------------------------------------------------------
// TMySerialCom

// The port name picks a serial port on this computer or a device server on the network.
TMySerialCom::TMySerialCom(const TCfgSerial *config, QObject *parent)
    : TMySerialCom(config, new TAnyComPort, parent)
{
}

TMySerialCom::TMySerialCom(const TCfgSerial *config, TComPort *port, QObject *parent)
    : QObject(parent), m_config(config), m_comPort(port)
{
    m_comPort->setParent(this);
    m_comPort->setObjectName(u"ComPort"_s);

    connect(m_comPort, &TComPort::RxChar, this, &TMySerialCom::ComPortRxChar);
    connect(m_comPort, &TComPort::Failed, this, &TMySerialCom::ComPortFailed);
}

TMySerialCom::~TMySerialCom() = default;

void TMySerialCom::SetStopped(bool stopped)
{
    m_stopped = stopped;
    // A wait sleeping in the event loop looks at Stopped again.
    if (stopped) {
        m_comPort->Interrupt();
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread()))
            d->wakeUp();
    }
}

bool TMySerialCom::CodeValue(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

void TMySerialCom::SetupComPort()
{
    SetupPort(true);
}

void TMySerialCom::SetupPort(bool useFlowControl)
{
    if (!m_comPort || !m_config)
        return;
    const TCfgSerial &cfg = *m_config;
    TComSettings s = m_comPort->Settings();
    s.Port = cfg.ComPort;

    // "Custom" keeps the port's custom rate; an unknown name gives 9600.
    s.BaudRate = br9600;
    if (cfg.Speed.compare("Custom"_L1, Qt::CaseInsensitive) == 0) {
        s.BaudRate = brCustom;
    } else {
        for (const RateName &r : RateNames) {
            if (cfg.Speed.compare(r.Name, Qt::CaseInsensitive) == 0) {
                s.BaudRate = r.Rate;
                break;
            }
        }
    }

    s.Parity = cfg.Parity == 1 ? prEven : cfg.Parity == 2 ? prOdd : prNone;

    if (cfg.DataBits == "5"_L1)
        s.DataBits = dbFive;
    else if (cfg.DataBits == "6"_L1)
        s.DataBits = dbSix;
    else if (cfg.DataBits == "7"_L1)
        s.DataBits = dbSeven;
    else
        s.DataBits = dbEight;

    if (cfg.StopBits == "1.5"_L1)
        s.StopBits = sbOne5StopBits;
    else if (cfg.StopBits == "2"_L1)
        s.StopBits = sbTwoStopBits;
    else
        s.StopBits = sbOneStopBit;

    const std::uint8_t flow = useFlowControl ? cfg.FlowControl : 0;
    if (flow == 1) {
        s.FlowControl = fcHardware;
        FlowMode = 2;
    } else {
        // FlowControl 2: XON/XOFF is done here, byte by byte; the port must not see it.
        s.FlowControl = fcNone;
        FlowMode = flow == 2 ? 1 : 0;
    }
    m_room = 0; // the limit goes with the rate
    m_comPort->ApplySettings(s);
}

bool TMySerialCom::OpenComPort()
{
    const bool held = m_holdPort && m_comPort->IsOpen();
    if (!m_comPort->IsOpen())
        m_comPort->Open();
    const bool open = m_comPort->IsOpen();
    emit OnStatusChange(open ? scConnected : scDisconnected);
    if (!held)
        m_comPort->Purge();
    // Whatever the last transfer left of XON/XOFF belongs to it: a stale XOFF would hold the
    // first byte of the next one (the XOFF before a request code 17) for ever.
    XoffActive = false;
    m_room = 0;
    return m_comPort->IsOpen();
}

void TMySerialCom::CloseComPort()
{
    if (m_closing) {
        // Asked again while the output drains (Disconnect pressed twice): the user gives up on
        // it. The close under way discards it and reports.
        SetStopped(true);
        return;
    }
    if (m_comPort->IsOpen()) {
        m_closing = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_closing};
        // The end of a file may still wait for the line (hardware flow control, a slow line, a
        // CNC that reads slowly): discarding it would lose the tail of a program that was
        // reported as sent. A stopped or failing transfer has nothing more to deliver.
        const bool failing = std::uncaught_exceptions() > 0;
        if (!m_stopped && !failing)
            WaitForOutput();
        if (m_comPort->IsOpen()) {
            if (m_stopped || failing)
                m_comPort->Purge();
            else if (!m_holdPort)
                m_comPort->PurgeInput();
            if (!m_holdPort)
                m_comPort->Close();
        }
    }
    emit OnStatusChange(m_comPort->IsOpen() ? scConnected : scDisconnected);
}

void TMySerialCom::WaitForOutput()
{
    const auto queued = [this] {
        return m_comPort->IsOpen() && (m_comPort->WritePending() || m_comPort->OutputQueued() > 0);
    };
    if (!queued())
        return;
    // The system announces no empty output queue: it is looked at again every few ms, asleep
    // in between. Without a time-out: a CNC may hold CTS for as long as it machines; Stopped
    // (Cancel, closing the window) ends the wait.
    QTimer poll;
    poll.start(10);
    WaitUntil([&] { return !queued(); });
}

void TMySerialCom::PumpMessages(bool waitForEvents)
{
    if (m_inRxHandler)
        return;
    QCoreApplication::processEvents(waitForEvents ? QEventLoop::WaitForMoreEvents
                                                  : QEventLoop::AllEvents);
}

void TMySerialCom::SendByte(std::uint8_t value, bool isCode)
{
    PumpMessages();
    // The byte waits here, before it is announced, while the port's queue is at its limit.
    WaitForRoom();
    if (m_stopped)
        return;
    if (isCode)
        emit OnProcessTxCode(value);
    else
        emit OnProcessTxValue(value);
    if (!WriteToLine(value))
        return;
    if (!Receiving) {
        ++m_nbTransmittedChar;
        // Inside the received-data handler (an XON/XOFF of a receive) there is nothing to wait
        // for, and no pump may run there. A line that goes away ends the wait too: no XON can
        // come any more.
        if (FlowMode == 1 && !m_inRxHandler)
            WaitUntil([this] { return !XoffActive || !m_comPort->IsOpen(); });
    }
}

void TMySerialCom::WaitForRoom()
{
    const TComSettings &settings = m_comPort->Settings();
    const qint64 limit = OutputLimit(settings, FlowMode == 1);
    if (limit != m_roomLimit) {
        // Taken against another limit (the request code goes out without XON/XOFF).
        m_roomLimit = limit;
        m_room = 0;
    }
    if (m_room > 0)
        return;
    qint64 queued = m_comPort->OutputQueued();
    m_room = limit - queued;
    if (m_room > 0 || m_inRxHandler)
        return;
    if (!m_lineTimer)
        m_lineTimer = new TLineTimer(this);
    // Sleep while the line takes a run of bytes: half a millisecond of them, or more when the
    // queue would still hold over 25 ms of line, so that it is refilled in short runs and still
    // holds as much as it can when the engine wakes late. A queue that does not move (CTS held
    // off) is looked at less and less often.
    const double character = CharacterTime(settings);
    const qint64 run = std::clamp<qint64>(
        std::max(qint64(std::ceil(0.0005 / character)), limit - qint64(0.025 / character)), 1,
        std::max<qint64>(1, limit - 2));
    double interval = double(queued - limit + run) * character;
    const double longest = std::max(0.02, character);
    while (m_room <= 0 && !m_stopped && m_comPort->IsOpen()) {
        m_lineTimer->Start(interval);
        WaitUntil([this] { return m_lineTimer->Fired() || !m_comPort->IsOpen(); });
        const qint64 now = m_comPort->OutputQueued();
        m_room = limit - now;
        interval = now < queued ? double(std::max<qint64>(1, now - limit + run)) * character
                                : std::min(interval * 2, longest);
        queued = now;
    }
}

bool TMySerialCom::WriteToLine(std::uint8_t value)
{
    --m_room;
    if (!m_comPort->WriteByte(value) && !m_inRxHandler) {
        // The line is full (hardware flow control holding it, or a slow device): sleep until
        // the port has passed the byte on, the port failed or the user stopped.
        WaitUntil([this] { return !m_comPort->WritePending() || !m_comPort->IsOpen(); });
    }
    if (m_comPort->IsOpen())
        return true;
    // A closed port (never opened, or its device went away) ends the running procedure; a
    // device that went away has already been reported.
    m_stopped = true;
    return false;
}

void TMySerialCom::ComPortRxChar()
{
    // Reads everything and returns: the port announces new bytes only once this has returned,
    // so nothing here pumps the event queue.
    Guarded([&] {
        const QByteArray data = m_comPort->ReadAll();
        if (data.isEmpty())
            return;
        m_inRxHandler = true;
        struct Reset {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_inRxHandler};
        for (const char c : data) {
            const auto value = static_cast<std::uint8_t>(c);
            emit OnProcessRxValue(value);
            if (Receiving)
                StoreByte(value);
            else
                WatchByte(value);
        }
    });
}

void TMySerialCom::WatchByte(std::uint8_t value)
{
    if (WaitingForSignal) {
        int code = -1;
        if (m_config && CodeValue(m_config->SendCode, code) && code == value) {
            WaitingForSignal = false;
            emit OnStatusChange(scSignalReceived);
        }
        return;
    }
    if (FlowMode != 1)
        return;
    if (XoffActive) {
        XoffActive = value != TComSettings::XonChar;
        if (!XoffActive)
            emit OnStatusChange(scXonReceived);
    } else {
        XoffActive = value == TComSettings::XoffChar;
        if (XoffActive)
            emit OnStatusChange(scXoffReceived);
    }
}

void TMySerialCom::StoreByte(std::uint8_t value)
{
    InBuffer.append(char(value));
    ++m_nbTransmittedChar;
    ++m_rxStored;
    if (FlowMode != 1)
        return;
    if (InBuffer.size() > 2048) {
        SendByte(TComSettings::XoffChar, true);
        emit OnStatusChange(scXoffSent);
        XoffActive = true;
    } else {
        CheckXon();
    }
}

void TMySerialCom::CheckXon()
{
    if (FlowMode == 1 && XoffActive && InBuffer.size() < 50) {
        SendByte(TComSettings::XonChar, true);
        emit OnStatusChange(scXonSent);
        XoffActive = false;
    }
}

void TMySerialCom::ComPortFailed(const QString &message)
{
    m_stopped = true;
    emit OnStatusChange(scDisconnected);
    // A held port is a served machine's, which tells its failure itself, in its own thread.
    if (m_holdPort)
        return;
    // Reported from the event loop, not from inside the port's own signal.
    QMetaObject::invokeMethod(
        this, [message] { ReportError(message); }, Qt::QueuedConnection);
}
