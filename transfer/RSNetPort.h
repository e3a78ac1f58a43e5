#pragma once

// Machines behind a serial device server on the network: the port names tcp://HOST:PORT (the
// bytes of the line over raw TCP) and rfc2217://HOST:PORT (Telnet with the COM port option, so
// that the program sets the server's line and reads its modem lines).

#include "platform/PortName.h"
#include "transfer/RSComPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <cstdint>

class QTcpSocket;

// The client's side of Telnet with the COM port option, without a socket: what to send to open
// the option and to set the line, the escaping of byte 255, and the reading of what the server
// sends (its data, its answers to the options, its COM port messages).
class TComPortTelnet
{
public:
    enum TCommand : std::uint8_t {
        cpSignature = 0,
        cpSetBaudRate = 1,
        cpSetDataSize = 2,
        cpSetParity = 3,
        cpSetStopSize = 4,
        cpSetControl = 5,
        cpNotifyLineState = 6,
        cpNotifyModemState = 7,
        cpFlowControlSuspend = 8,
        cpFlowControlResume = 9,
        cpSetLineStateMask = 10,
        cpSetModemStateMask = 11,
        cpPurgeData = 12,
    };
    // The server answers a command with its code plus this.
    static constexpr std::uint8_t ServerOffset = 100;

    // Values of SET-CONTROL and PURGE-DATA the program uses.
    static constexpr std::uint8_t ControlNoFlow = 1;
    static constexpr std::uint8_t ControlHardwareFlow = 3;
    static constexpr std::uint8_t ControlDtrOn = 8;
    static constexpr std::uint8_t ControlRtsOn = 11;
    static constexpr std::uint8_t ControlRtsOff = 12;
    static constexpr std::uint8_t PurgeReceive = 1;  // what the server holds from the line
    static constexpr std::uint8_t PurgeTransmit = 2; // what the server holds for the line
    static constexpr std::uint8_t PurgeBoth = 3;

    // Modem state bits of NOTIFY-MODEMSTATE.
    static constexpr std::uint8_t ModemCts = 0x10;
    static constexpr std::uint8_t ModemDsr = 0x20;
    static constexpr std::uint8_t ModemRing = 0x40;
    static constexpr std::uint8_t ModemCd = 0x80;

    // A COM port message of the server, with the client's code (the offset taken off).
    struct TNotice {
        std::uint8_t Command;
        QByteArray Value;
        bool operator==(const TNotice &) const = default;
    };

    enum class TOption : std::uint8_t { Asked, Accepted, Refused };

    // What the client sends first: it offers the COM port option and binary transmission both
    // ways, and suppresses go-ahead.
    QByteArray Start();

    // A data byte as it goes on the connection (255 doubled).
    static void AppendData(QByteArray &out, std::uint8_t value);
    // One COM port command with its value (255 doubled inside the value too).
    static QByteArray Command(std::uint8_t command, const QByteArray &value);
    static QByteArray Command(std::uint8_t command, std::uint8_t value);
    // The commands that give the server's line these settings, in the order they are sent, as
    // (command, value) pairs; the server answers each with the value in force.
    static QList<TNotice> SettingsCommands(const TComSettings &settings);

    // Reads what the server sent (in pieces of any size): line data is appended to data, the
    // answers this client owes to the server's option requests to reply, and the server's COM
    // port messages to notices.
    void Feed(const QByteArray &input, QByteArray &data, QByteArray &reply,
              QList<TNotice> &notices);

    // Whether the server has taken up the COM port option.
    TOption ComPortOption() const;

private:
    enum class TState : std::uint8_t { Data, Iac, Verb, Sub, SubIac };
    enum class TAgreed : std::uint8_t { No, Asked, On };
    void IacCommand(std::uint8_t b, QByteArray &data);
    void Negotiate(std::uint8_t verb, std::uint8_t option, QByteArray &reply);
    void EndSub(QList<TNotice> &notices);

    TState m_state = TState::Data;
    std::uint8_t m_verb = 0;
    QByteArray m_sub;
    // Each option on this client's side and on the server's, by option code.
    TAgreed m_local[256] = {};
    TAgreed m_remote[256] = {};
    // Options already refused: a server that asks again gets no second answer, so that its
    // requests cannot make the answers grow without end.
    bool m_localRefused[256] = {};
    bool m_remoteRefused[256] = {};
    bool m_comPortRefused = false;
};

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
