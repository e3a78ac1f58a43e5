#include "transfer/RSTrans.h"

#include "config/RSCfgmng.h"
#include "platform/ErrorReport.h"
#include "transfer/RSNamedPort.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include <sys/timerfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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

// ---------------------------------------------------------------------------------------------
// TMySerialCom

// The port name picks a serial port on this computer or a device server on the network.
TMySerialCom::TMySerialCom(const TCfgSerial *config, QObject *parent)
    : TMySerialCom(config, new TNamedComPort, parent)
{
}

TMySerialCom::TMySerialCom(const TCfgSerial *config, TComPort *port, QObject *parent)
    : QObject(parent), m_config(config), m_comPort(port)
{
    m_comPort->setParent(this);
    m_comPort->setObjectName(u"ComPort"_s);
    m_clock.start();

    connect(m_comPort, &TComPort::RxChar, this, &TMySerialCom::ComPortRxChar);
    connect(m_comPort, &TComPort::Failed, this, &TMySerialCom::ComPortFailed);
}

TMySerialCom::~TMySerialCom() = default;

void TMySerialCom::SetStopped(bool stopped)
{
    m_stopped = stopped;
    m_keepOutput = false;
    // A wait sleeping in the event loop looks at Stopped again.
    if (stopped) {
        m_comPort->Interrupt();
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread()))
            d->wakeUp();
    }
}

void TMySerialCom::StopKeepingOutput()
{
    SetStopped(true);
    m_keepOutput = true;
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
    s.BaudRate = BaudRateFromName(cfg.Speed);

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
    const bool kept = m_keepPort && m_comPort->IsOpen();
    if (!m_comPort->IsOpen())
        m_comPort->Open();
    const bool open = m_comPort->IsOpen();
    emit OnStatusChange(open ? scConnected : scDisconnected);
    if (!kept) {
        m_comPort->Purge();
        m_idleInput.clear();
    }
    // Whatever the last transfer left of XON/XOFF belongs to it: a stale XOFF would hold the
    // first byte of the next one (the XOFF before a request code 17) for ever.
    XoffActive = false;
    m_room = 0;
    // A kept line is the one the last runs went to: what it took then it takes now.
    if (!kept)
        m_runCap = 1;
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
        const QScopedValueRollback closing(m_closing, true);
        // The end of a file may still wait for the line (hardware flow control, a slow line, a
        // CNC that reads slowly): discarding it would lose the tail of a program that was
        // reported as sent, or the file before one the send refused or failed on. A cancelled
        // or otherwise failing transfer has nothing more to deliver.
        const bool drop = DropsOutput() || (std::uncaught_exceptions() > 0 && !m_keepOutput);
        if (!drop)
            WaitForOutput();
        if (m_comPort->IsOpen()) {
            if (drop || DropsOutput())
                m_comPort->Purge();
            else if (!m_keepPort)
                m_comPort->PurgeInput();
            if (!m_keepPort)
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
    // The system announces no empty output queue: it is looked at again once the line should
    // have taken what waits (50 ms of it at most), and every 10 ms while it takes nothing,
    // asleep in between. Without a time-out: a CNC may hold CTS for as long as it machines;
    // Stopped (Cancel, closing the window) ends the wait.
    if (!m_lineTimer)
        m_lineTimer = new TLineTimer(this);
    // Nothing more is written: what the CNC punches meanwhile (the next program) waits for
    // the end, so it may be gathered as a receive gathers it.
    m_comPort->SetReadPace(ReadPaceMs(m_comPort->Settings()));
    const auto endPace = qScopeGuard([this] { m_comPort->SetReadPace(0); });
    const double character = CharacterTime(m_comPort->Settings());
    qint64 before = -1;
    while (queued() && !DropsOutput()) {
        const qint64 waiting = m_comPort->OutputQueued();
        const bool moving = before < 0 || waiting < before;
        before = waiting;
        m_lineTimer->Start(moving ? std::clamp(double(waiting) * character, 0.001, 0.05) : 0.01);
        WaitUntil([&] { return m_lineTimer->Fired() || !queued(); });
        if (m_inRxHandler)
            break;
    }
}

void TMySerialCom::PumpMessages(bool waitForEvents)
{
    if (m_inRxHandler)
        return;
    QCoreApplication::processEvents(waitForEvents ? QEventLoop::WaitForMoreEvents
                                                  : QEventLoop::AllEvents);
    m_lastPumpNs = m_clock.nsecsElapsed();
}

void TMySerialCom::PumpIfDue()
{
    if (m_clock.nsecsElapsed() - m_lastPumpNs >= PumpIntervalNs)
        PumpMessages();
}

qint64 TMySerialCom::Announce(const char *data, qint64 size, bool isCode)
{
    qint64 n = 0;
    for (; n < size && !m_stopped; ++n) {
        const auto value = static_cast<std::uint8_t>(data[n]);
        if (isCode)
            emit OnProcessTxCode(value);
        else
            emit OnProcessTxValue(value);
    }
    return n;
}

qint64 TMySerialCom::SendBytes(const char *data, qint64 size, bool isCode)
{
    if (m_inRxHandler || Receiving)
        return SendAtOnce(data, size, isCode);
    qint64 sent = 0;
    while (sent < size) {
        // With XON/XOFF what has come in is looked at before every run, or an XOFF that came
        // meanwhile would let a whole run go after it; otherwise the loop runs by the clock.
        if (FlowMode == 1)
            PumpMessages();
        else
            PumpIfDue();
        // The bytes wait here, before they are announced, while the port's queue is at its
        // limit.
        WaitForRoom(size - sent);
        if (m_stopped)
            break;
        // Under an XOFF of the CNC only the byte at hand goes before the send holds.
        const bool held = FlowMode == 1 && XoffActive;
        const qint64 run =
            held ? 1 : std::clamp<qint64>(std::min(m_room, m_runCap), 1, size - sent);
        const qint64 announced = Announce(data + sent, run, isCode);
        if (announced == 0 || !WriteToLine(data + sent, announced))
            break;
        sent += announced;
        m_nbTransmittedChar += std::int32_t(announced);
        // What has come in is looked at after every run, so that an XOFF holds the next one; a
        // line that goes away ends the wait too: no XON can come any more.
        if (FlowMode == 1)
            WaitUntil([this] { return !XoffActive || !m_comPort->IsOpen(); });
    }
    return sent;
}

qint64 TMySerialCom::SendAtOnce(const char *data, qint64 size, bool isCode)
{
    const qint64 sent = Announce(data, size, isCode);
    if (m_inRxHandler) {
        // In their place among the received bytes, written when the handler has taken all in.
        m_rxReplies.append(data, sent);
    } else if (sent > 0) {
        WriteToLine(data, sent);
    }
    if (!Receiving)
        m_nbTransmittedChar += std::int32_t(sent);
    return sent;
}

void TMySerialCom::WaitForRoom(qint64 wanted)
{
    const TComSettings &settings = m_comPort->Settings();
    const qint64 limit = OutputLimit(settings, FlowMode == 1);
    if (limit != m_roomLimit) {
        // Taken against another limit (the request code goes out without XON/XOFF).
        m_roomLimit = limit;
        m_room = 0;
    }
    // The queue is refilled a run at a time: half a millisecond of line, or more when the
    // queue would still hold over 25 ms of it, so that it still holds as much as it can when
    // the engine wakes late. Room for less than a run (or than what is left to send) waits
    // for the line rather than costing a write of its own.
    const double character = CharacterTime(settings);
    const qint64 run = std::clamp<qint64>(
        std::max(qint64(std::ceil(0.0005 / character)), limit - qint64(0.025 / character)), 1,
        std::max<qint64>(1, limit - 2));
    const qint64 enough = std::clamp<qint64>(wanted, 1, run);
    if (m_room >= enough)
        return;
    qint64 queued = m_comPort->OutputQueued();
    m_room = limit - queued;
    if (m_room >= enough || m_inRxHandler)
        return;
    if (!m_lineTimer)
        m_lineTimer = new TLineTimer(this);
    // Sleep while the line takes the run. A queue that does not move (CTS held off) is looked
    // at less and less often.
    double interval = double(queued - limit + enough) * character;
    const double longest = std::max(0.02, character);
    while (m_room < enough && !m_stopped && m_comPort->IsOpen()) {
        m_lineTimer->Start(interval);
        WaitUntil([this] { return m_lineTimer->Fired() || !m_comPort->IsOpen(); });
        const qint64 now = m_comPort->OutputQueued();
        m_room = limit - now;
        interval = now < queued ? double(std::max<qint64>(1, now - limit + enough)) * character
                                : std::min(interval * 2, longest);
        queued = now;
    }
}

bool TMySerialCom::WriteToLine(const char *data, qint64 size)
{
    m_room -= size;
    const qint64 taken = m_comPort->WriteBytes(data, size);
    // A line that could not take a whole run (a slow device, a line held, a pseudo-terminal
    // whose reader paces it) gets runs no longer than it took, so that the bytes announced
    // stay close to those that leave; runs grow again while it takes them whole.
    m_runCap = taken < size ? std::max<qint64>(1, taken)
                            : std::min<qint64>(m_runCap * 2, std::numeric_limits<qint32>::max());
    if (taken < size && !m_inRxHandler && !Receiving) {
        // The line is full (hardware flow control holding it, or a slow device): sleep until
        // the port has passed the bytes on, the port failed or the user stopped. A receive's
        // XON or XOFF does not wait: the port writes it as soon as it can.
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
        const QScopedValueRollback inHandler(m_inRxHandler, true);
        // The XON and XOFF that the bytes called for leave together once all are taken in.
        const auto replies = qScopeGuard([this] {
            if (!m_rxReplies.isEmpty()) {
                const QByteArray bytes = std::exchange(m_rxReplies, QByteArray());
                WriteToLine(bytes.constData(), bytes.size());
            }
        });
        emit OnRxRead();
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

void TMySerialCom::KeepIdleInput(QByteArrayView bytes)
{
    // A served machine may start to punch its next program before the receive has begun: that
    // receive starts with these bytes. Beyond the bound nothing is waiting for them.
    if (!m_keepPort)
        return;
    const qsizetype room = std::max<qsizetype>(0, MaxIdleInput - m_idleInput.size());
    m_idleInput.append(bytes.first(std::min(room, bytes.size())));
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
    if (!m_sending) {
        const char c = char(value);
        KeepIdleInput({&c, 1});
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
    m_keepOutput = false;
    emit OnStatusChange(scDisconnected);
    emit PortFailed(message);
}
