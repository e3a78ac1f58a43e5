#pragma once

#include "platform/DeviceLock.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <memory>

class QSocketNotifier;
class TCfgSerial;
class TLineTimer;

// Status reported by the transfer engine through OnStatusChange. Codes 2 and 3 are not used.
enum TStatusCode : std::uint8_t {
    scConnected = 0,
    scDisconnected = 1,
    scSendingFile = 4,
    scReceivingFile = 5,
    scRequestingData = 6,
    scWaitingForSignal = 7,
    scSignalReceived = 8,
    scXoffReceived = 9,
    scXonReceived = 10,
    scXoffSent = 11,
    scXonSent = 12,
};

// Settings of a serial line, applied together as one batch.
enum TBaudRate : std::uint8_t {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
};
enum TParityBits : std::uint8_t { prNone, prOdd, prEven, prMark, prSpace };
enum TDataBits : std::uint8_t { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits : std::uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
// Hardware flow control holds the output while CTS is off and drives RTS; XON/XOFF is never
// left to the port or its driver (the engine does it itself, so 17 and 19 stay data otherwise).
enum TFlowControl : std::uint8_t { fcNone, fcHardware };

struct TComSettings {
    QString Port = QStringLiteral("COM1");
    TBaudRate BaudRate = br9600;
    qint32 CustomBaudRate = 9600;
    TParityBits Parity = prNone;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbOneStopBit;
    TFlowControl FlowControl = fcNone;

    // The flow-control characters of the line; never changed.
    static constexpr std::uint8_t XonChar = 17;
    static constexpr std::uint8_t XoffChar = 19;

    bool operator==(const TComSettings &) const = default;
};

// Bits per second of a rate; brCustom gives the custom rate.
qint32 BaudRateValue(TBaudRate rate, qint32 customRate);

// Bits that one character takes on the line: start bit, data bits, parity, stop bits.
double FrameBits(const TComSettings &settings);
// Seconds that one character takes on the line.
double CharacterTime(const TComSettings &settings);

// How many bytes the engine lets wait in the port's driver (the one on the wire included)
// before it writes another.
//
// With XON/XOFF (softwareFlow): what the line carries in a little under 2 ms, and never fewer
// than 3, so that the line stays busy between two looks at the queue. The bound this gives on
// the bytes that follow an XOFF of the CNC: once the XOFF has reached this program (the port
// reports it readable), at most OutputLimit + 1 bytes still go on the line. After any write at
// most OutputLimit bytes wait in the driver; the engine writes one more byte at most (the one
// at hand) before it looks at what has come in and holds. That is 4 bytes up to 19200 baud,
// 7 at 38400, 11 at 57600 and 23 at 115200 (2 ms of line), for 8N1. A hardware FIFO that the
// driver does not count is added by TQtComPort's own estimate of what is still on its way (see
// OutputQueued).
//
// Without it nothing needs the queue that short: 50 ms of line keep it busy through the
// pauses of a loaded machine, while the count of bytes sent stays close to the wire and a
// Cancel still drops what has not left.
qint64 OutputLimit(const TComSettings &settings, bool softwareFlow);

// State of the modem lines; Available is false on a device that has none (a pseudo-terminal).
struct TModemSignals {
    bool Available = false;
    bool CTS = false;
    bool DSR = false;
    bool Ring = false;
    bool RLSD = false;
};

// The serial line as the engine sees it: open, close, write one byte, bytes received, failure.
// TQtComPort is the real port; a test may put another line in its place.
//
// The engine writes a byte only while OutputQueued() is below OutputLimit() of the settings,
// and otherwise sleeps for about the time the line needs to take what waits; a line that cannot
// tell what it still holds (OutputQueued() 0) is written as fast as WriteByte takes it.
class TComPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const TComSettings &Settings() const { return m_settings; }
    // Applies the whole batch; on an open port a new port name closes and reopens it.
    // Raises Error when the port refuses the settings or cannot be reopened.
    virtual void ApplySettings(const TComSettings &settings) = 0;

    // Raises Error with a message the user can act on when the port cannot be opened.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Discards the input and output the port still holds.
    virtual void Purge() = 0;
    // Discards the input the port still holds; the output goes on to the line.
    virtual void PurgeInput() {}
    // Bytes handed to the port that have not left on the wire yet: held by this program,
    // queued in the system's driver or in the device (the byte on the wire counts). 0 when
    // the line cannot tell. Asked about once for every few bytes written, so it may cost a
    // system call.
    virtual qint64 OutputQueued() const { return 0; }

    // Hands one byte to the line and returns at once. True: it has left this program (it
    // waits in the driver or goes out on the wire). False: it waits in the port until the line
    // can take it (WritePending, then WriteDone), or the port has failed and closed.
    virtual bool WriteByte(std::uint8_t value) = 0;
    virtual bool WritePending() const = 0;

    // Everything received so far; RxChar announces that bytes wait.
    virtual QByteArray ReadAll() = 0;

    virtual TModemSignals ModemSignals() = 0;

    // The user stops: an Open or ApplySettings that waits (for a network server) gives up at
    // once and leaves the port closed, without an error.
    virtual void Interrupt() {}

signals:
    void RxChar();
    void WriteDone();
    void OpenChanged(bool open);
    // The line stopped working while open (device removed, read or write error); the port has
    // been closed when this arrives.
    void Failed(const QString &message);
    void TxActivity();
    void RxActivity();

protected:
    TComSettings m_settings;
};

// The serial port on QSerialPort. Writes go straight to the port's handle, one byte at a time,
// so that nothing waits in a buffer of this program once WriteByte returns true; the write never
// waits for the byte to leave the wire (the system's drain sleeps in whole clock ticks, which
// would cap a line at a few hundred bytes per second). A device that disappears (hang-up) closes
// the port and is reported through Failed.
class TQtComPort final : public TComPort
{
    Q_OBJECT
public:
    explicit TQtComPort(QObject *parent = nullptr);
    ~TQtComPort() override;

    void ApplySettings(const TComSettings &settings) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void Purge() override;
    void PurgeInput() override;
    qint64 OutputQueued() const override;
    bool WriteByte(std::uint8_t value) override;
    bool WritePending() const override { return !m_pending.isEmpty(); }
    QByteArray ReadAll() override;
    TModemSignals ModemSignals() override;

    // The device file that a port name stands for ("ttyUSB0" -> "/dev/ttyUSB0"; a full path
    // stays as it is).
    static QString DeviceLocation(const QString &portName);

private:
    void ApplyToPort();
    void PortError(QSerialPort::SerialPortError error);
    void PortWritable();
    bool LineGone() const;
    void Fail(const QString &detail);
    void Written(qint64 count);

    QSerialPort *m_port;
    QSocketNotifier *m_writeNotifier = nullptr;
    DeviceLock m_lock;
    QByteArray m_pending;
    bool m_noModemLines = false;
    // When the bytes written so far will have left the wire at the latest, should the line
    // carry them without a pause (monotonic seconds); only for a real serial device, whose
    // UART or USB chip holds bytes that its driver no longer counts.
    double m_lineFree = 0;
    mutable int m_realDevice = -1; // -1 not known yet for the open handle
};

// The transfer engine: applies the current machine's configuration to the serial port, opens
// and closes it, writes single bytes with software or hardware flow control, and takes in the
// received bytes, watching them for the transmit-request code and XON/XOFF or storing them
// during a receive. It reads the machine's record whenever it needs a value and keeps no copy.
// Everything runs on the thread of the user interface; waits sleep in the event loop.
class TMySerialCom : public QObject
{
    Q_OBJECT
public:
    // config is the current machine's record; it must outlive the engine.
    explicit TMySerialCom(const TCfgSerial *config, QObject *parent = nullptr);
    // Same, on another line (the engine takes it over as a child).
    TMySerialCom(const TCfgSerial *config, TComPort *port, QObject *parent = nullptr);
    ~TMySerialCom() override;

    TComPort *ComPort() const { return m_comPort; }
    const TCfgSerial *Config() const { return m_config; }

    bool Stopped() const { return m_stopped; }
    void SetStopped(bool stopped);
    std::uint8_t SendingMode() const { return m_sendingMode; }
    void SetSendingMode(std::uint8_t mode) { m_sendingMode = mode; }
    std::int32_t NbTransmittedChar() const { return m_nbTransmittedChar; }
    void SetNbTransmittedChar(std::int32_t count) { m_nbTransmittedChar = count; }

    // A served machine holds its port from one command to the next: the commands' closes then
    // wait for the output to leave and keep the port open, and an open of the held port keeps
    // what waits in it (the first bytes of the next program), and a failure of the held port
    // is left to its holder (TComPort::Failed) instead of the general error report. Releasing
    // the hold lets the next close close it.
    bool HoldsPort() const { return m_holdPort; }
    void SetHoldPort(bool hold) { m_holdPort = hold; }

    void SetupComPort();
    // Raises Error when the port cannot be opened. The flow control starts clean: an XOFF left
    // over from an earlier transfer (a send cancelled while the CNC held it, a receive that
    // ended after the engine's own XOFF) no longer holds anything.
    bool OpenComPort();
    // Unless Stopped is set, the output still queued for the line leaves before the port
    // closes (the wait sleeps in the event loop and ends when Stopped is set or the line goes
    // away); a stopped or failed transfer discards it. Pending input is always discarded.
    void CloseComPort();

    // A code or count of the record as a number; empty or not a number gives nothing.
    static bool CodeValue(const QString &text, int &value);

    // The send and receive procedures (RSTransProc.cpp). Failures raise Error with Stopped set.
    void WaitForSending();
    std::uint8_t SendFile(const QString &FileName);
    void AskForData();
    // Ends at the end code (when the machine searches it), at a stop, or, with IdleSeconds
    // above 0, once the program has begun and the line has then carried no byte for that long;
    // Stopped tells a stop from the other two. An end code followed by nothing is found once
    // the line has been quiet for a moment (QuietTime). True when bytes came and FileName holds
    // them; without any, an existing file stays as it was.
    bool ReceiveFile(const QString &FileName, double IdleSeconds = 0);
    // How long a receive lets the line rest before it looks for the end code among the last
    // characters: ten characters of the line, at least 20 ms, at most half a second.
    static double QuietTime(const TComSettings &settings);

signals:
    void OnStatusChange(TStatusCode StatusCode);
    void OnProcessTxCode(int Code);
    void OnProcessTxValue(int Value);
    void OnProcessRxValue(int Value);

protected:
    // The byte machinery of the send and receive procedures, reachable by them and by tests.

    // Applies the configuration; without flow control when useFlowControl is false (the wait
    // for the transmit-request code), whatever the record says.
    void SetupPort(bool useFlowControl);
    // The only way the engine writes to the line. On a closed port nothing is written and
    // Stopped is set.
    void SendByte(std::uint8_t value, bool isCode);
    // One pump of the event queue; with waitForEvents it first sleeps until an event comes.
    // Does nothing inside the received-data handler: the port would not announce new bytes
    // while that runs.
    void PumpMessages(bool waitForEvents = false);
    // Sleeps in the event loop (pumping at least once) until done() or Stopped; returns at once
    // inside the received-data handler, where nothing can change while it waits.
    template <typename Done> void WaitUntil(Done done);
    // The XON half of the store, for the receive loop after it has taken characters.
    void CheckXon();

    static constexpr std::uint8_t LookAhead = 4;
    QByteArray InBuffer;
    QByteArray OutBuffer;
    std::uint8_t FlowMode = 0; // 0 none, 1 XON/XOFF by the engine, 2 hardware by the port
    bool Receiving = false;
    bool XoffActive = false;
    bool WaitingForSignal = false;

private:
    void ComPortRxChar();
    void ComPortFailed(const QString &message);
    void WatchByte(std::uint8_t value);
    void StoreByte(std::uint8_t value);
    bool WriteToLine(std::uint8_t value);
    void WaitForRoom();
    void WaitForOutput();

    const TCfgSerial *m_config;
    TComPort *m_comPort;
    bool m_stopped = false;
    std::uint8_t m_sendingMode = 0;
    std::int32_t m_nbTransmittedChar = 0;
    std::uint64_t m_rxStored = 0; // bytes stored by the running receive
    bool m_inRxHandler = false;
    bool m_closing = false;
    bool m_holdPort = false;
    // Bytes that may still be written before the port's queue is looked at again; the queue
    // only shrinks meanwhile, so this never lets more than OutputLimit wait.
    qint64 m_room = 0;
    qint64 m_roomLimit = 0; // the limit that m_room was taken against
    TLineTimer *m_lineTimer = nullptr;
};

template <typename Done> void TMySerialCom::WaitUntil(Done done)
{
    if (m_inRxHandler)
        return;
    PumpMessages();
    while (!done() && !m_stopped)
        PumpMessages(true);
}
