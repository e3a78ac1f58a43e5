#include "transfer/RSNetPort.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace
{

// The rate of the line is what the server's UART does; pacing a hair below it keeps the
// server's queue from growing on a UART whose clock runs slightly slow.
constexpr double PaceFraction = 0.99;

// How long an idle connection may go without an answer before it counts as lost (a cable
// pulled out, a server switched off). The system's time-out for unacknowledged data is left
// alone: it would also end a connection whose server holds its line for longer (a closed
// window whose probes it answers); the port watches for unanswered data itself.
constexpr int KeepIdleS = 4;
constexpr int KeepIntervalS = 2;
constexpr int KeepCount = 3;

// How long a closed connection may wait for the server to close its side.
constexpr int LingerMs = 5000;

} // namespace

// ---------------------------------------------------------------------------------------------
// TNetComPort

TNetComPort::TNetComPort(QObject *parent) : TComPort(parent)
{
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &TNetComPort::Pace);
    m_watchTimer.setInterval(500);
    connect(&m_watchTimer, &QTimer::timeout, this, &TNetComPort::Watch);
    m_clock.start();
    UpdatePace();
}

TNetComPort::~TNetComPort()
{
    Close();
}

int TNetComPort::InFlightBytes(const TComSettings &settings)
{
    const double bytesPerS = settings.BaudRate / FrameBits(settings);
    return std::max(MinInFlight, int(std::ceil(bytesPerS * InFlightMs / 1000.0)));
}

void TNetComPort::UpdatePace()
{
    const qint32 baud = std::max(1, m_settings.BaudRate);
    m_byteNs = qint64(FrameBits(m_settings) * 1e9 / (baud * PaceFraction));
    m_inFlight = InFlightBytes(m_settings);
}

QString TNetComPort::Where() const
{
    const QString host =
        m_address.Host.contains(u':') ? u'[' + m_address.Host + u']' : m_address.Host;
    return host + u':' + QString::number(m_address.Port);
}

void TNetComPort::ApplySettings(const TComSettings &settings)
{
    const bool reopen = IsOpen() && settings.Port != m_settings.Port;
    const bool changed = !(settings == m_settings);
    m_settings = settings;
    UpdatePace();
    if (reopen) {
        Close();
        Open();
    } else if (IsOpen() && changed && m_address.Kind == TNetAddress::Rfc2217) {
        m_interrupted = false;
        try {
            SendSettings();
        } catch (const TInterrupted &) {
            Close();
        }
    }
}

void TNetComPort::Interrupt()
{
    m_interrupted = true;
}

template <typename Done> bool TNetComPort::WaitFor(int timeoutMs, Done done)
{
    // User input waits meanwhile: nothing may start another command or change the
    // configuration while the port is being opened. The timer wakes the loop at the end.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(timeoutMs);
    while (!done() && wake.isActive() && !m_interrupted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    if (m_interrupted)
        throw TInterrupted{};
    return done();
}

void TNetComPort::Open()
{
    if (m_open)
        return;
    TNetAddress address;
    if (!ParseNetPortName(m_settings.Port, address))
        throw Error(tr("The port name \"%1\" is no network address: write tcp://HOST:PORT or "
                       "rfc2217://HOST:PORT.")
                        .arg(m_settings.Port));
    m_address = address;
    m_opening = true;
    m_interrupted = false;
    m_openingInput = 0;
    m_dropUnsent = false;
    try {
        Connect();
        if (m_address.Kind == TNetAddress::Rfc2217)
            Negotiate();
    } catch (const TInterrupted &) {
        // Stopped by the user: the port stays closed, which the caller sees.
        m_opening = false;
        DropSocket();
        return;
    } catch (...) {
        m_opening = false;
        DropSocket();
        throw;
    }
    m_opening = false;
    m_open = true;
    m_lineFreeNs = m_clock.nsecsElapsed();
    m_unanswered.invalidate();
    m_watchTimer.start();
    emit OpenChanged(true);
}

void TNetComPort::OpenFailed(const QString &reason)
{
    throw Error(tr("The port \"%1\" cannot be opened: %2").arg(m_settings.Port, reason));
}

void TNetComPort::Connect()
{
    m_socket = new QTcpSocket(this);
    // Taken a piece at a time: a server that sends faster than the program takes in waits in
    // the network, not in this program's memory.
    m_socket->setReadBufferSize(64 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &TNetComPort::SocketReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &TNetComPort::SocketGone);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TNetComPort::SocketGone);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TNetComPort::Pace);
    m_socket->connectToHost(m_address.Host, m_address.Port);
    const auto settled = [this] {
        const auto state = m_socket->state();
        return state == QAbstractSocket::ConnectedState ||
               state == QAbstractSocket::UnconnectedState;
    };
    if (!WaitFor(ConnectTimeout, settled))
        OpenFailed(tr("%1 did not answer within %2 seconds (is the server switched on and on "
                      "the network?).")
                       .arg(Where())
                       .arg(ConnectTimeout / 1000));
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        switch (m_socket->error()) {
        case QAbstractSocket::HostNotFoundError:
            OpenFailed(tr("the host \"%1\" is unknown (no address found for that name).")
                           .arg(m_address.Host));
        case QAbstractSocket::ConnectionRefusedError:
            OpenFailed(
                tr("%1 refused the connection (no server listens on that TCP port).").arg(Where()));
        default:
            OpenFailed(tr("no connection to %1: %2").arg(Where(), m_socket->errorString()));
        }
    }

    // Every byte leaves at once; a connection that stops answering ends within seconds
    // instead of the system's quarter of an hour.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const auto fd = int(m_socket->socketDescriptor());
    if (fd >= 0) {
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &KeepIdleS, sizeof KeepIdleS);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &KeepIntervalS, sizeof KeepIntervalS);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &KeepCount, sizeof KeepCount);
    }
}

void TNetComPort::Negotiate()
{
    m_telnet = TComPortTelnet();
    m_modemState = 0;
    m_ctsSeen = false;
    m_suspended = false;
    Send(m_telnet.Start());
    const bool answered = WaitFor(NegotiationTimeout, [this] {
        return m_telnet.ComPortOption() != TComPortTelnet::TOption::Asked || !m_socket->isOpen() ||
               m_openingInput > MaxOpeningInput;
    });
    CheckOpening();
    if (!answered)
        OpenFailed(tr("the server %1 did not answer the RFC 2217 negotiation within %2 seconds "
                      "(for a raw TCP server, write tcp://%1).")
                       .arg(Where())
                       .arg(NegotiationTimeout / 1000));
    if (m_telnet.ComPortOption() == TComPortTelnet::TOption::Refused)
        OpenFailed(tr("the server %1 does not offer RFC 2217 (it refused the COM port option; "
                      "for a raw TCP server, write tcp://%1).")
                       .arg(Where()));
    // Only the state of the lines, not their changes; no line-state reports.
    Send(
        TComPortTelnet::Command(TComPortTelnet::cpSetModemStateMask,
                                std::uint8_t(TComPortTelnet::ModemCts | TComPortTelnet::ModemDsr |
                                             TComPortTelnet::ModemRing | TComPortTelnet::ModemCd)));
    Send(TComPortTelnet::Command(TComPortTelnet::cpSetLineStateMask, std::uint8_t(0)));
    SendSettings();
}

void TNetComPort::CheckOpening()
{
    if (m_openingInput > MaxOpeningInput)
        OpenFailed(tr("the server %1 sent over %2 KB without ending the RFC 2217 negotiation "
                      "(is it a serial server?).")
                       .arg(Where())
                       .arg(MaxOpeningInput / 1024));
    if (!m_socket->isOpen() || m_socket->state() != QAbstractSocket::ConnectedState)
        OpenFailed(tr("the server %1 closed the connection (is another program connected to "
                      "it?).")
                       .arg(Where()));
}

void TNetComPort::SendSettings()
{
    m_unconfirmed = TComPortTelnet::SettingsCommands(m_settings);
    m_refusal.clear();
    for (const TComPortTelnet::TNotice &c : std::as_const(m_unconfirmed))
        Send(TComPortTelnet::Command(c.Command, c.Value));
    // DTR on; RTS off unless the server drives it for hardware flow control. A server whose
    // line has no such wires (a pseudo-terminal) may leave these unanswered.
    Send(TComPortTelnet::Command(TComPortTelnet::cpSetControl, TComPortTelnet::ControlDtrOn));
    if (m_settings.FlowControl != fcHardware)
        Send(TComPortTelnet::Command(TComPortTelnet::cpSetControl, TComPortTelnet::ControlRtsOff));
    const bool confirmed = WaitFor(NegotiationTimeout, [this] {
        return m_unconfirmed.isEmpty() || !m_refusal.isEmpty() || !m_socket->isOpen() ||
               m_openingInput > MaxOpeningInput;
    });
    const auto fail = [this](const QString &reason) {
        if (m_opening)
            OpenFailed(reason);
        const QString port = m_settings.Port;
        Close();
        throw Error(tr("The port \"%1\" does not accept its settings: %2").arg(port, reason));
    };
    if (m_opening)
        CheckOpening();
    else if (!m_socket || !m_socket->isOpen())
        throw Error(tr("The port \"%1\" stopped working.").arg(m_settings.Port));
    if (!m_refusal.isEmpty())
        fail(m_refusal);
    if (!confirmed)
        fail(tr("the server %1 did not confirm the line settings within %2 seconds.")
                 .arg(Where())
                 .arg(NegotiationTimeout / 1000));
}

void TNetComPort::Send(const QByteArray &bytes)
{
    if (!m_socket || bytes.isEmpty())
        return;
    m_socket->write(bytes);
    m_socket->flush();
}

void TNetComPort::SocketReadable()
{
    if (!m_socket)
        return;
    const QByteArray input = m_socket->readAll();
    if (input.isEmpty())
        return;
    if (m_opening) {
        // Past the limit nothing more is read: the open fails.
        m_openingInput += input.size();
        if (m_openingInput > MaxOpeningInput)
            return;
    }
    qsizetype before = m_received.size();
    if (m_address.Kind == TNetAddress::Tcp) {
        m_received += input;
    } else {
        QByteArray reply;
        QList<TComPortTelnet::TNotice> notices;
        m_telnet.Feed(input, m_received, reply, notices);
        Send(reply);
        for (const TComPortTelnet::TNotice &n : std::as_const(notices))
            Notice(n);
    }
    if (m_opening)
        m_received.clear();
    if (m_open && m_received.size() > before)
        emit RxChar();
}

void TNetComPort::Notice(const TComPortTelnet::TNotice &notice)
{
    switch (notice.Command) {
    case TComPortTelnet::cpNotifyModemState:
        if (!notice.Value.isEmpty()) {
            m_modemState = quint8(notice.Value.at(0));
            m_ctsSeen = m_ctsSeen || (m_modemState & TComPortTelnet::ModemCts) != 0;
        }
        if (!Held() && !m_pending.isEmpty())
            m_paceTimer.start(0);
        return;
    case TComPortTelnet::cpFlowControlSuspend:
        m_suspended = true;
        return;
    case TComPortTelnet::cpFlowControlResume:
        m_suspended = false;
        if (!Held() && !m_pending.isEmpty())
            m_paceTimer.start(0);
        return;
    default:
        break;
    }
    // The server answers each setting with the value in force; the DTR and RTS answers of a
    // SET-CONTROL are not those of the flow control.
    if (notice.Command == TComPortTelnet::cpSetControl && !notice.Value.isEmpty() &&
        (quint8(notice.Value.at(0)) < 1 || quint8(notice.Value.at(0)) > 3))
        return;
    for (qsizetype i = 0; i < m_unconfirmed.size(); ++i) {
        const TComPortTelnet::TNotice asked = m_unconfirmed.at(i);
        if (asked.Command != notice.Command)
            continue;
        m_unconfirmed.removeAt(i);
        if (notice.Value != asked.Value && m_refusal.isEmpty())
            m_refusal = SettingRefused(asked, notice.Value);
        return;
    }
}

QString TNetComPort::SettingRefused(const TComPortTelnet::TNotice &asked,
                                    const QByteArray &answer) const
{
    const auto number = [](const QByteArray &v) {
        quint32 n = 0;
        for (const char c : v)
            n = (n << 8) | quint8(c);
        return QString::number(n);
    };
    QString what;
    switch (asked.Command) {
    case TComPortTelnet::cpSetBaudRate:
        what = tr("baud rate");
        break;
    case TComPortTelnet::cpSetDataSize:
        what = tr("data bits");
        break;
    case TComPortTelnet::cpSetParity:
        what = tr("parity");
        break;
    case TComPortTelnet::cpSetStopSize:
        what = tr("stop bits");
        break;
    default:
        what = tr("flow control");
        break;
    }
    return tr("the server %1 set the %2 to %3 instead of %4 (code of RFC 2217).")
        .arg(Where(), what, number(answer), number(asked.Value));
}

void TNetComPort::SocketGone()
{
    if (!m_socket || m_opening || !m_open)
        return;
    if (m_socket->state() != QAbstractSocket::UnconnectedState &&
        m_socket->error() != QAbstractSocket::RemoteHostClosedError)
        return;
    // What arrived before the end is still handed on.
    SocketReadable();
    const QString detail = m_socket->error() == QAbstractSocket::RemoteHostClosedError
                               ? tr("the server closed the connection")
                               : m_socket->errorString();
    Fail(detail);
}

void TNetComPort::Fail(const QString &detail)
{
    const QString name = m_settings.Port;
    const QString where = Where();
    m_dropUnsent = true;
    Close();
    emit Failed(tr("The port \"%1\" stopped working (was the connection to %2 lost?): %3")
                    .arg(name, where, detail));
}

void TNetComPort::DropSocket()
{
    m_paceTimer.stop();
    m_watchTimer.stop();
    if (!m_socket)
        return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    // A plain close would still send what the socket holds, after the end: a reset drops it.
    const linger reset{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket->abort();
    socket->deleteLater();
}

void TNetComPort::Close()
{
    m_pending.clear();
    m_received.clear();
    m_unconfirmed.clear();
    m_suspended = false;
    m_watchTimer.stop();
    if (m_socket && std::exchange(m_dropUnsent, false)) {
        // A stopped transfer: what the server has not taken yet must not reach the line after
        // the stop. Only a reset takes it back from the socket.
        DropSocket();
    } else if (m_socket) {
        QTcpSocket *socket = std::exchange(m_socket, nullptr);
        m_paceTimer.stop();
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::ConnectedState) {
            // The connection ends in order: the end of the stream follows what was written,
            // and the socket stays, reading away what the server still sends, until the server
            // has closed its side. Closing at once would answer the server's last message (the
            // answer to a purge) with a reset, which throws away whatever the server has not
            // read yet: the tail of a program, on a busy server.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
            QTimer::singleShot(LingerMs, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            socket->flush();
            if (socket->bytesToWrite() > 0)
                socket->disconnectFromHost();
            else
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    if (!m_open)
        return;
    m_open = false;
    emit OpenChanged(false);
}

void TNetComPort::Purge()
{
    m_pending.clear();
    m_received.clear();
    m_lineFreeNs = std::min(m_lineFreeNs, m_clock.nsecsElapsed());
    if (!m_open)
        return;
    // Output still in the socket is dropped by the close that follows. The server's purge
    // comes after it on the connection, so it only reaches the server when nothing waits.
    m_dropUnsent = SocketQueue(SIOCOUTQNSD) + m_socket->bytesToWrite() > 0;
    if (m_address.Kind == TNetAddress::Rfc2217)
        Send(TComPortTelnet::Command(TComPortTelnet::cpPurgeData, TComPortTelnet::PurgeBoth));
}

void TNetComPort::PurgeInput()
{
    m_dropUnsent = false;
    m_received.clear();
    if (m_open && m_address.Kind == TNetAddress::Rfc2217)
        Send(TComPortTelnet::Command(TComPortTelnet::cpPurgeData, TComPortTelnet::PurgeReceive));
}

qint64 TNetComPort::LineBacklogNs() const
{
    return std::max<qint64>(0, m_lineFreeNs - m_clock.nsecsElapsed());
}

qint64 TNetComPort::OutputQueued() const
{
    if (!m_open || !m_socket)
        return 0;
    // Not yet written to the socket; in the socket, not sent for want of room at the server
    // (its line held); or by the line's clock still on its way. Bytes sent and not yet
    // acknowledged count as one: the output is not gone until the server has them, but a late
    // acknowledgement must not slow the line down.
    const qint64 backlog = m_byteNs > 0 ? (LineBacklogNs() + m_byteNs - 1) / m_byteNs : 0;
    const qint64 socket = std::max(SocketQueue(SIOCOUTQNSD), qint64(SocketQueue(SIOCOUTQ) > 0));
    return m_pending.size() + m_socket->bytesToWrite() + std::max(backlog, socket);
}

qint64 TNetComPort::SocketQueue(unsigned long request) const
{
    int queued = 0;
    if (!m_socket || ::ioctl(int(m_socket->socketDescriptor()), request, &queued) != 0)
        return 0;
    return std::max(0, queued);
}

bool TNetComPort::Held() const
{
    if (m_suspended)
        return true;
    // Only a CTS that has been on: a server whose line has no modem lines (a pseudo-terminal)
    // reports it off for ever, and holds nothing by it.
    return m_settings.FlowControl == fcHardware && m_address.Kind == TNetAddress::Rfc2217 &&
           m_ctsSeen && (m_modemState & TComPortTelnet::ModemCts) == 0;
}

void TNetComPort::Watch()
{
    if (!m_open || !m_socket)
        return;
    // Data or window probes that the server does not acknowledge: the system retransmits
    // them for a quarter of an hour. A server that holds its line still answers the probes.
    tcp_info info{};
    socklen_t size = sizeof info;
    const bool known =
        ::getsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0;
    if (!known || (info.tcpi_retransmits == 0 && info.tcpi_probes == 0)) {
        m_unanswered.invalidate();
        return;
    }
    if (!m_unanswered.isValid())
        m_unanswered.start();
    if (m_unanswered.elapsed() >= DeadAfterMs)
        Fail(tr("the server %1 has not answered for %2 seconds")
                 .arg(Where())
                 .arg(DeadAfterMs / 1000));
}

bool TNetComPort::SocketBusy() const
{
    return m_socket && m_socket->bytesToWrite() > 0;
}

qint64 TNetComPort::LineRoom() const
{
    if (m_byteNs <= 0)
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(0, (m_inFlight * m_byteNs - LineBacklogNs()) / m_byteNs);
}

void TNetComPort::WriteToSocket(const char *data, qint64 size)
{
    QByteArray out;
    if (m_address.Kind == TNetAddress::Rfc2217) {
        out.reserve(size + 8);
        for (qint64 i = 0; i < size; ++i)
            TComPortTelnet::AppendData(out, std::uint8_t(data[i]));
    } else {
        // A copy: the socket keeps the array it is given until it has sent it.
        out = QByteArray(data, size);
    }
    m_socket->write(out);
    m_socket->flush();
    m_lineFreeNs = std::max(m_lineFreeNs, m_clock.nsecsElapsed()) + size * m_byteNs;
}

bool TNetComPort::WriteByte(std::uint8_t value)
{
    const char c = char(value);
    return WriteBytes(&c, 1) == 1;
}

qint64 TNetComPort::WriteBytes(const char *data, qint64 size)
{
    if (!m_open || !m_socket || size <= 0)
        return 0;
    emit TxActivity();
    m_dropUnsent = false;
    qint64 taken = 0;
    if (m_pending.isEmpty() && !Held() && !SocketBusy()) {
        taken = std::min(size, LineRoom());
        if (taken > 0)
            WriteToSocket(data, taken);
    }
    if (taken < size) {
        m_pending.append(data + taken, size - taken);
        m_waiting = true;
        SchedulePace();
    }
    // A full socket keeps the bytes (they leave with the next bytesWritten).
    if (SocketBusy()) {
        m_waiting = true;
        return 0;
    }
    return taken;
}

void TNetComPort::SchedulePace()
{
    if (Held() || SocketBusy() || m_pending.isEmpty() || m_paceTimer.isActive())
        return;
    // The next byte may go when the line's backlog has come down by one.
    const qint64 waitNs = LineBacklogNs() + m_byteNs - m_inFlight * m_byteNs;
    m_paceTimer.start(int(std::max<qint64>(0, (waitNs + 999999) / 1000000)));
}

void TNetComPort::Pace()
{
    if (!m_open || !m_socket)
        return;
    if (!m_pending.isEmpty() && !Held() && !SocketBusy()) {
        const qint64 run = std::min<qint64>(m_pending.size(), LineRoom());
        if (run > 0) {
            // Taken off first: the socket's flush may come back here.
            const QByteArray bytes = m_pending.first(run);
            m_pending.remove(0, run);
            WriteToSocket(bytes.constData(), run);
        }
    }
    if (m_pending.isEmpty() && !SocketBusy()) {
        if (std::exchange(m_waiting, false))
            emit WriteDone();
        return;
    }
    SchedulePace();
}

QByteArray TNetComPort::ReadAll()
{
    QByteArray data = std::exchange(m_received, QByteArray());
    if (!data.isEmpty())
        emit RxActivity();
    return data;
}

TModemSignals TNetComPort::ModemSignals()
{
    // A raw TCP server tells nothing of its modem lines.
    if (!m_open || m_address.Kind != TNetAddress::Rfc2217)
        return {};
    TModemSignals s;
    s.Available = true;
    s.CTS = (m_modemState & TComPortTelnet::ModemCts) != 0;
    s.DSR = (m_modemState & TComPortTelnet::ModemDsr) != 0;
    s.Ring = (m_modemState & TComPortTelnet::ModemRing) != 0;
    s.RLSD = (m_modemState & TComPortTelnet::ModemCd) != 0;
    return s;
}
