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
    // Bytes handed to the port that have not left for the line yet: held by this program or
    // queued in the system's driver (hardware flow control, a slow line). 0 when the line
    // cannot tell.
    virtual qint64 OutputQueued() const { return 0; }

    // Hands one byte to the line. True: it has left this program (and, without hardware flow
    // control, the wire). False: it waits in the port until the line can take it (WritePending,
    // then WriteDone), or the port has failed and closed.
    virtual bool WriteByte(std::uint8_t value) = 0;
    virtual bool WritePending() const = 0;

    // Everything received so far; RxChar announces that bytes wait.
    virtual QByteArray ReadAll() = 0;

    virtual TModemSignals ModemSignals() = 0;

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
// so that nothing waits in a buffer of this program once WriteByte returns true; without
// hardware flow control the write also waits until the byte has left the wire. A device that
// disappears (hang-up) closes the port and is reported through Failed.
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
    void WaitSent();

    QSerialPort *m_port;
    QSocketNotifier *m_writeNotifier = nullptr;
    DeviceLock m_lock;
    QByteArray m_pending;
    bool m_noModemLines = false;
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

    void SetupComPort();
    // Raises Error when the port cannot be opened.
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
    void ReceiveFile(const QString &FileName);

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
    void WaitForOutput();

    const TCfgSerial *m_config;
    TComPort *m_comPort;
    bool m_stopped = false;
    std::uint8_t m_sendingMode = 0;
    std::int32_t m_nbTransmittedChar = 0;
    bool m_inRxHandler = false;
    bool m_closing = false;
};

template <typename Done> void TMySerialCom::WaitUntil(Done done)
{
    if (m_inRxHandler)
        return;
    PumpMessages();
    while (!done() && !m_stopped)
        PumpMessages(true);
}
