#pragma once

// Machines behind a serial device server on the network: the port names tcp://HOST:PORT (the
// bytes of the line over raw TCP) and rfc2217://HOST:PORT (Telnet with the COM port option, so
// that the program sets the server's line and reads its modem lines).

#include "platform/PortName.h"
#include "transfer/RSComPort.h"
#include "transfer/RSTelnet.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <cstdint>

class QTcpSocket;

// A serial line reached through a device server on the network. The bytes go to the socket in
// runs, paced at the rate of the server's line (from the machine's record), so that only a
// few milliseconds' worth of the line are ever on their way: an XOFF of the CNC then finds
// little more than that between the program and the machine. What the server has not
// acknowledged yet counts as output still queued, as a local port's driver queue does: a
// server whose line is held holds the send, and a Close after a stop drops it (the connection
// is reset) instead of letting it drain. With rfc2217:// the open also agrees on the COM port
// option and sets the server's line, and waits for the server to confirm each setting; the
// server's modem state lights the lamps, its CTS holds the output under hardware flow control,
// and its SUSPEND holds it until RESUME. A connection that drops, or whose server stops
// answering, is reported as a device that went away.
class TNetComPort final : public TComPort
{
    Q_OBJECT
public:
    // The longest wait for a connection, and for the server's answers to the COM port option.
    static constexpr int ConnectTimeout = 5000;     // ms
    static constexpr int NegotiationTimeout = 5000; // ms
    // What the server may send before the port is open (it is dropped: the engine empties the
    // port after the open anyway); more means a server that floods the connection.
    static constexpr qint64 MaxOpeningInput = 64 * 1024;
    // How long the connection may go without the server acknowledging anything that waits for
    // it (data, or the probes of a closed window) before it counts as lost.
    static constexpr int DeadAfterMs = 10000;
    // The time of the line that may be on its way to the server ahead of the line itself, and
    // the fewest bytes, so that a slow line is not written a byte at a time against the clock.
    static constexpr int InFlightMs = 3;
    static constexpr int MinInFlight = 4;

    explicit TNetComPort(QObject *parent = nullptr);
    ~TNetComPort() override;

    void ApplySettings(const TComSettings &settings) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    void Purge() override;
    void PurgeInput() override;
    qint64 OutputQueued() const override;
    bool WriteByte(std::uint8_t value) override;
    qint64 WriteBytes(const char *data, qint64 size) override;
    bool WritePending() const override { return !m_pending.isEmpty(); }
    QByteArray ReadAll() override;
    TModemSignals ModemSignals() override;
    void Interrupt() override;

    // Bytes that may be ahead of the line at the given settings.
    static int InFlightBytes(const TComSettings &settings);

private:
    void UpdatePace();
    void Connect();
    void Negotiate();
    void CheckOpening();
    // Sends the settings to the server and waits until it has confirmed them; raises Error.
    void SendSettings();
    // Sleeps in the event loop (user input held back) until done() or timeoutMs have passed;
    // returns done().
    // An Interrupt ends the wait by raising TInterrupted.
    template <typename Done> bool WaitFor(int timeoutMs, Done done);
    struct TInterrupted {
    };
    [[noreturn]] void OpenFailed(const QString &reason);
    void SocketReadable();
    void SocketGone();
    void Notice(const TComPortTelnet::TNotice &notice);
    QString SettingRefused(const TComPortTelnet::TNotice &asked, const QByteArray &answer) const;
    void Send(const QByteArray &bytes);
    bool SocketBusy() const;
    // Bytes in the socket's send queue: SIOCOUTQ all that the server has not acknowledged,
    // SIOCOUTQNSD those not even sent.
    qint64 SocketQueue(unsigned long request) const;
    // The server holds the output: its SUSPEND, or its CTS off under hardware flow control.
    bool Held() const;
    // Bytes that may go to the server now without getting further ahead of its line.
    qint64 LineRoom() const;
    // Looks whether the server still answers what waits for it.
    void Watch();
    void WriteToSocket(const char *data, qint64 size);
    void SchedulePace();
    void Pace();
    qint64 LineBacklogNs() const;
    QString Where() const;
    void Fail(const QString &detail);
    void DropSocket();

    QTcpSocket *m_socket = nullptr;
    TNetAddress m_address;
    TComPortTelnet m_telnet;
    bool m_open = false;
    bool m_opening = false;
    bool m_interrupted = false;
    bool m_suspended = false;
    bool m_ctsSeen = false;    // the server has reported CTS on
    bool m_dropUnsent = false; // a Purge found output the server has not taken yet
    qint64 m_openingInput = 0;
    bool m_waiting = false; // a write returned false: WriteDone is owed
    QByteArray m_received;
    QByteArray m_pending;
    quint8 m_modemState = 0;
    // Settings sent to the server and not yet confirmed, with the value asked for.
    QList<TComPortTelnet::TNotice> m_unconfirmed;
    QString m_refusal;

    // The line as the server drives it: when it will have sent what it was given so far.
    QElapsedTimer m_clock;
    qint64 m_lineFreeNs = 0;
    qint64 m_byteNs = 0;
    int m_inFlight = MinInFlight;
    QTimer m_paceTimer;
    QTimer m_watchTimer;
    QElapsedTimer m_unanswered; // since when what waits for the server goes unanswered
};
