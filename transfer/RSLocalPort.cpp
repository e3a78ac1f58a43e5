#include "transfer/RSLocalPort.h"

#include "platform/Error.h"
#include "platform/FileError.h"
#include "platform/PortName.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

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
        // getgrgid's result is shared by every thread; each machine's port may ask at once.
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

TLocalComPort::TLocalComPort(QObject *parent)
    : TComPort(parent), m_port(new QSerialPort(this)), m_readPaceTimer(new QTimer(this))
{
    m_readPaceTimer->setSingleShot(true);
    connect(m_readPaceTimer, &QTimer::timeout, this, &TLocalComPort::PaceOver);
    connect(m_port, &QSerialPort::errorOccurred, this, &TLocalComPort::PortError);
}

TLocalComPort::~TLocalComPort()
{
    // Closing here, while the notifier and the port still exist, keeps the close orderly.
    Close();
}

QString TLocalComPort::DeviceLocation(const QString &portName)
{
    return PortDeviceLocation(portName);
}

void TLocalComPort::ApplySettings(const TComSettings &settings)
{
    // Every command applies the machine's settings; a held port that has them keeps its line
    // as it is (each setting is a system call or two).
    if (IsOpen() && settings == m_settings)
        return;
    const bool reopen = IsOpen() && settings.Port != m_settings.Port;
    m_settings = settings;
    if (reopen) {
        Close();
        Open();
    } else if (IsOpen()) {
        ApplyToPort();
    }
}

void TLocalComPort::ApplyToPort()
{
    const TComSettings &s = m_settings;
    const bool ok =
        m_port->setBaudRate(s.BaudRate) && m_port->setDataBits(QtDataBits(s.DataBits)) &&
        m_port->setParity(QtParity(s.Parity)) && m_port->setStopBits(QtStopBits(s.StopBits)) &&
        m_port->setFlowControl(s.FlowControl == fcHardware ? QSerialPort::HardwareControl
                                                           : QSerialPort::NoFlowControl);
    if (!ok && m_port->isOpen()) {
        const QString detail = m_port->errorString();
        m_port->clearError();
        throw Error(
            tr("The serial port \"%1\" does not accept its settings: %2").arg(s.Port, detail));
    }
}

void TLocalComPort::Open()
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
    m_port->setBaudRate(m_settings.BaudRate);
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
        throw Error(tr("The serial port \"%1\" (%2) is already in use by another program.")
                        .arg(name, location));
    case DeviceLock::Result::Failed:
        throw Error(tr("The serial port \"%1\" (%2) cannot be opened: %3")
                        .arg(name, location, m_lock.error()));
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
    m_noLineStatus = false;
#ifdef TIOCNXCL
    // The device lock keeps programs apart. The exclusive mode that QSerialPort sets would
    // outlive a killed process on a pseudo-terminal whose other end stays open, and refuse
    // the restarted program the line.
    ::ioctl(m_port->handle(), TIOCNXCL);
#endif
    // DTR on, RTS off unless the port drives it for hardware flow control. A pseudo-terminal
    // has no such lines; the port then reports an unsupported operation, which is ignored.
    m_port->setDataTerminalReady(true);
    if (m_settings.FlowControl != fcHardware)
        m_port->setRequestToSend(false);
    m_port->clearError();

    m_writeNotifier = new QSocketNotifier(m_port->handle(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TLocalComPort::PortWritable);
    // The handle is read here, not by QSerialPort, whose own reader would wake at every byte.
    // Two readers of one handle would share its bytes between them: where QSerialPort's
    // reader is not found among its children (another make of the library), it reads alone.
    bool ownReader = false;
    for (QSocketNotifier *reader : m_port->findChildren<QSocketNotifier *>()) {
        if (reader->type() == QSocketNotifier::Read) {
            reader->setEnabled(false);
            ownReader = true;
        }
    }
    if (ownReader) {
        m_readNotifier = new QSocketNotifier(m_port->handle(), QSocketNotifier::Read, this);
        connect(m_readNotifier, &QSocketNotifier::activated, this, &TLocalComPort::PortReadable);
    } else {
        connect(m_port, &QSerialPort::readyRead, this, &TComPort::RxChar, Qt::UniqueConnection);
    }
    emit OpenChanged(true);
}

void TLocalComPort::Close()
{
    m_pending.clear();
    m_received.clear();
    m_lineFree = 0;
    m_readPaceTimer->stop();
    if (m_writeNotifier) {
        m_writeNotifier->setEnabled(false);
        delete std::exchange(m_writeNotifier, nullptr);
    }
    if (m_readNotifier) {
        m_readNotifier->setEnabled(false);
        delete std::exchange(m_readNotifier, nullptr);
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

bool TLocalComPort::IsOpen() const
{
    return m_port->isOpen();
}

void TLocalComPort::Purge()
{
    m_pending.clear();
    m_received.clear();
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::AllDirections);
    m_port->clearError();
}

void TLocalComPort::PurgeInput()
{
    m_received.clear();
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->clearError();
}

qint64 TLocalComPort::OutputQueued() const
{
    if (!m_port->isOpen() || LineGone())
        return 0;
    int queued = 0;
    if (::ioctl(m_port->handle(), TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    // The driver's queue leaves out what the UART itself still holds. QSerialPort's close
    // puts back the settings from before the open at once, so that a byte still in the UART
    // would leave at another speed, or past the CTS that holds it. Drivers that cannot tell
    // the state of the transmitter count it as empty.
    int lineStatus = 0;
    if (queued == 0 && !m_noLineStatus) {
        if (::ioctl(m_port->handle(), TIOCSERGETLSR, &lineStatus) != 0)
            m_noLineStatus = true; // a pseudo-terminal, a USB adapter: asked once per open
        else if ((lineStatus & TIOCSER_TEMT) == 0)
            queued = 1;
    }
    // A UART's FIFO (16 bytes and more) or a USB adapter's buffer (hundreds) holds bytes that
    // the driver counts as gone, and a device with no queue at all (a pseudo-terminal, as
    // socat's bridges to a network serial server and virtual serial drivers give) reports
    // every byte gone at once, however slowly the line behind it carries them. The bytes
    // still leave at the line's rate, no faster, so whatever the clock says cannot have left
    // yet is still on its way: the runs are paced by the line's clock, and an XOFF finds as
    // little on its way as on a real port.
    const qint64 total = m_pending.size() + queued;
    const double left = m_lineFree - MonotonicSeconds();
    if (left <= 0)
        return total;
    return std::max(total, qint64(std::ceil(left / CharacterTime(m_settings))));
}

void TLocalComPort::Written(qint64 count)
{
    m_lineFree =
        std::max(m_lineFree, MonotonicSeconds()) + double(count) * CharacterTime(m_settings);
}

bool TLocalComPort::WriteByte(std::uint8_t value)
{
    const char c = char(value);
    return WriteBytes(&c, 1) == 1;
}

qint64 TLocalComPort::WriteBytes(const char *data, qint64 size)
{
    if (!m_port->isOpen() || size <= 0)
        return 0;
    emit TxActivity();
    if (!m_pending.isEmpty()) {
        m_pending.append(data, size);
        return 0;
    }
    for (;;) {
        const ssize_t n = ::write(m_port->handle(), data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            const qint64 taken = std::max<qint64>(0, n);
            if (taken > 0)
                Written(taken);
            if (taken < size) {
                // The driver's queue is full: the rest leaves as the line takes it.
                m_pending.append(data + taken, size - taken);
                m_writeNotifier->setEnabled(true);
            }
            return taken;
        }
        Fail(SystemErrorText(errno));
        return 0;
    }
}

void TLocalComPort::PortWritable()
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

qint64 TLocalComPort::TakeInput()
{
    char buffer[4096];
    qint64 taken = 0;
    for (;;) {
        const ssize_t n = ::read(m_port->handle(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A line without a byte reads as 0 or EAGAIN; a device that went away as 0 or an
        // error, which its hang-up tells apart.
        if (n <= 0)
            return taken;
        m_received.append(buffer, n);
        taken += n;
        if (std::size_t(n) < sizeof buffer)
            return taken;
    }
}

void TLocalComPort::PortReadable()
{
    if (!m_port->isOpen())
        return;
    if (TakeInput() == 0) {
        // A hang-up wakes the reader for good, with nothing to read.
        if (LineGone())
            Fail(QString());
        return;
    }
    if (m_readPaceMs > 0) {
        // The bytes that follow wait in the driver until the pace is over.
        m_readNotifier->setEnabled(false);
        m_readPaceTimer->start(m_readPaceMs);
    }
    emit RxChar();
}

void TLocalComPort::PaceOver()
{
    if (!m_port->isOpen())
        return;
    if (TakeInput() == 0 && m_received.isEmpty()) {
        // The line rests: the next byte is announced as it comes (and a hang-up as it comes).
        m_readNotifier->setEnabled(true);
        return;
    }
    m_readPaceTimer->start(m_readPaceMs);
    emit RxChar();
}

void TLocalComPort::SetReadPace(int ms)
{
    m_readPaceMs = std::max(0, ms);
    if (m_readPaceMs == 0 && m_readPaceTimer->isActive()) {
        m_readPaceTimer->stop();
        if (m_readNotifier)
            m_readNotifier->setEnabled(true);
    }
}

QByteArray TLocalComPort::ReadAll()
{
    if (!m_port->isOpen())
        return {};
    // What waits in the driver under the pace is taken too.
    if (m_readNotifier && m_readPaceTimer->isActive())
        TakeInput();
    QByteArray data = m_readNotifier ? std::exchange(m_received, QByteArray()) : m_port->readAll();
    if (!data.isEmpty())
        emit RxActivity();
    return data;
}

TModemSignals TLocalComPort::ModemSignals()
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

bool TLocalComPort::LineGone() const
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

void TLocalComPort::PortError(QSerialPort::SerialPortError error)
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

void TLocalComPort::Fail(const QString &detail)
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
