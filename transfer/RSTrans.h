#pragma once

#include "transfer/RSComPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;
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

// How the last receive ended: at its end code, after its idle time without a byte, stopped
// (Cancel, a stop, the port gone) or failed (a disk error).
enum class TReceiveEnd : std::uint8_t { EndCode, Idle, Stopped, Failed };

// The start and end codes of a machine's record as the characters that begin and end its
// programs ("37" is "%"): what a transfer that searches them looks for, and what a program made
// for the machine begins and ends with.
struct TMachineCodes {
    std::uint8_t Start = '%';
    std::uint8_t End = '%';

    bool operator==(const TMachineCodes &) const = default;
};

// The transfer engine: applies the current machine's configuration to the serial port, opens
// and closes it, writes single bytes with software or hardware flow control, and takes in the
// received bytes, watching them for the transmit-request code and XON/XOFF or storing them
// during a receive. It reads the machine's record whenever it needs a value and keeps no copy.
// Everything runs on the engine's thread; waits sleep in the event loop.
//
// While a procedure runs (SendFile, ReceiveFile, WaitForSending, and the wait of CloseComPort
// for the output to drain) it pumps the event loop every PumpInterval at the latest and
// whenever it waits, so whatever the loop delivers runs in the middle of it, on the same
// thread. That may: set Stopped (Cancel, closing the window), which ends the procedure at its
// next look, before another byte is announced; call CloseComPort again while a close waits for
// the output (Disconnect pressed twice), which gives up the wait; read the counters, the port's
// state and its modem lines (the window's 100 ms timer, the lamps); and do anything that leaves
// the engine, its port and the machine's record alone (F5 reading the folder, the log). It must
// not start another procedure, apply settings or open the port, change or free the machine's
// record, or free the engine: the caller refuses those while a procedure runs (the window
// disables Send, Receive, Disconnect, the machine list and the configuration, and a close
// only sets Stopped and frees the engine once the procedure has returned). The received-data
// handler never pumps, so nothing runs in the middle of it.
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
    // The characters of the command under way: those sent, and during a receive those received
    // too (the counter the window shows for either).
    std::int32_t NbTransmittedChar() const { return m_nbTransmittedChar; }
    void SetNbTransmittedChar(std::int32_t count) { m_nbTransmittedChar = count; }

    // A port kept between commands (a served machine's, held from one command to the next):
    // the commands' closes then wait for the output to leave and keep the port open, and an
    // open of the kept port keeps what waits in it and what came since the last command (the
    // first bytes of the next program). Releasing it lets the next close close the port.
    bool KeepsPortBetweenCommands() const { return m_keepPort; }
    void SetKeepPortBetweenCommands(bool keep) { m_keepPort = keep; }
    // What came on the kept port since the last command, which the next receive starts with
    // and a send drops: at most MaxIdleInput bytes, the first ones. A port that is not kept
    // keeps nothing: no command of its own comes before the next open, which drops it anyway.
    QByteArrayView IdleInput() const { return m_idleInput; }
    static constexpr qsizetype MaxIdleInput = 1 << 20;

    void SetupComPort();
    // Raises Error when the port cannot be opened. The flow control starts clean: an XOFF left
    // over from an earlier transfer (a send cancelled while the CNC held it, a receive that
    // ended after the engine's own XOFF) no longer holds anything.
    bool OpenComPort();
    // Unless Stopped is set, the output still queued for the line leaves before the port
    // closes (the wait sleeps in the event loop and ends when Stopped is set or the line goes
    // away); a stopped or failed transfer discards it. A send that stopped itself at a file it
    // refused (SendFile's result 1 or 2) or failed on lets it leave too: the files before it
    // and the leading NULs were sent. Pending input is always discarded.
    void CloseComPort();

    // A code or count of the record as a number; empty or not a number gives nothing.
    static bool CodeValue(const QString &text, int &value);
    // The start and end codes of the record, read as every transfer and answer reads them;
    // raises Error naming the machine and the field when a code is no number or no character
    // code (0 to 255).
    static TMachineCodes ReadCodes(const TCfgSerial &cfg);

    // The send and receive procedures (RSTransProc.cpp). Failures raise Error with Stopped set.
    void WaitForSending();
    std::uint8_t SendFile(const QString &FileName);
    // The same from File, read from where it stands when it is open already (a file that the
    // caller opened and checked, or a program made up of parts of one); FileName names it in
    // the errors.
    std::uint8_t SendFile(QIODevice &File, const QString &FileName);
    void AskForData();
    // Ends at the end code (when the machine searches it), at a stop, or, with IdleSeconds
    // above 0, once the program has begun and the line has then carried no byte for that long;
    // ReceiveEnd tells which. An end code followed by nothing is found once the line has been
    // quiet for a moment (QuietTime). A program begins with its first punched byte (not its
    // start code, tape feed, blanks, line ends or DC1 to DC4): an end code before it ends no
    // program but is searched as a start code again, so that the tail of a program cut short
    // never frames the next one. True when a program came and FileName holds it; without one,
    // no file is made and an existing file stays as it was.
    // The file is made with the program's first bytes, so that a line that waits holds no file
    // open; a folder that cannot be written is told at once all the same.
    bool ReceiveFile(const QString &FileName, double IdleSeconds = 0);
    TReceiveEnd ReceiveEnd() const { return m_receiveEnd; }
    // Where a receive goes when its file cannot be made (given why): the file to write
    // instead, or an empty name for none, and the receive fails. Without it a receive fails.
    void SetReceiveFallback(std::function<QString(const QString &why)> fallback)
    {
        m_receiveFallback = std::move(fallback);
    }
    // The file that the receive under way, or the last one, writes into: the one it was given
    // or the fallback's.
    QString ReceivedInto() const { return m_receivedInto; }
    // A receive stores at most this many bytes (0: any number). What a program brings beyond
    // them is dropped as it comes, and the receive goes on to its end as it would have.
    void SetMaxReceiveBytes(qint64 bytes) { m_maxReceiveBytes = bytes; }
    // The bytes that the receive under way, or the last one, dropped beyond that bound.
    qint64 ReceiveDropped() const { return m_rxDropped; }
    // The bytes that receives passed over before their start code, tape feed aside, since the
    // engine was made: line noise, or a program punched without its start code.
    qint64 SkippedBeforeStart() const { return m_skippedBeforeStart; }
    // True when the last receive took bytes, but nothing of a program: no file was made.
    bool ReceivedOnlyFeed() const { return m_onlyFeed; }
    // Tape feed (NUL, DEL, EIA's blank and end of block), blanks, line ends and the device
    // controls DC1 to DC4 that frame a punch, in any parity: bytes that carry no program.
    static bool IsFeed(std::uint8_t c)
    {
        const int low = c & 0x7f;
        return low == 0 || low == '\n' || low == '\r' || low == ' ' || low == 0x7f ||
               (low >= 0x11 && low <= 0x14);
    }
    // How long the port may gather received bytes before announcing them while nothing waits
    // for them at once (a receive, the end of a send): a few wake-ups per program rather than
    // one per byte, and never more than a small part of a driver's input buffer at the line's
    // rate.
    static int ReadPaceMs(const TComSettings &settings);
    // How long a receive lets the line rest before it looks for the end code among the last
    // characters: ten characters of the line, at least 20 ms, at most half a second.
    static double QuietTime(const TComSettings &settings);

signals:
    void OnStatusChange(TStatusCode StatusCode);
    void OnProcessTxCode(int Code);
    void OnProcessTxValue(int Value);
    void OnProcessRxValue(int Value);
    // The bytes of one read are about to be announced (one OnProcessRxValue each): they came
    // at the same moment.
    void OnRxRead();
    // The port stopped working (the device went away, the connection dropped), inside a command
    // or between commands; Message says why. The engine has stopped what ran and tells whoever
    // runs it (its session's front end), at once, inside the port's own signal.
    void PortFailed(const QString &Message);

protected:
    // The byte machinery of the send and receive procedures, reachable by them and by tests.

    // Applies the configuration; without flow control when useFlowControl is false (the wait
    // for the transmit-request code), whatever the record says.
    void SetupPort(bool useFlowControl);
    // The only way the engine writes to the line: the bytes go out in order, as control codes
    // or as data, each announced by its event just before it is handed to the port, in runs no
    // longer than the port's queue has room for. Once Stopped is set nothing more is announced
    // or written; on a closed port nothing is written and Stopped is set. Returns how many
    // bytes went out. During a receive (its XON and XOFF) and inside the received-data handler
    // they go at once (SendAtOnce).
    qint64 SendBytes(const char *data, qint64 size, bool isCode);
    void SendByte(std::uint8_t value, bool isCode)
    {
        const char c = char(value);
        SendBytes(&c, 1, isCode);
    }
    // One pump of the event queue; with waitForEvents it first sleeps until an event comes.
    // Does nothing inside the received-data handler: the port would not announce new bytes
    // while that runs.
    void PumpMessages(bool waitForEvents = false);
    // A pump once the last one is PumpInterval ago: a busy transfer keeps the window
    // responsive and a Cancel prompt without a pass of the event loop for every byte.
    void PumpIfDue();
    static constexpr qint64 PumpIntervalNs = 2'000'000;
    // Sleeps in the event loop (pumping at least once) until done() or the output is to be
    // dropped (Stopped, unless by the send itself); returns at once inside the received-data
    // handler, where nothing can change while it waits.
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
    void KeepIdleInput(QByteArrayView bytes);
    void StoreByte(std::uint8_t value);
    // Raises the byte events, one for each byte until Stopped is set; returns how many.
    qint64 Announce(const char *data, qint64 size, bool isCode);
    // Announces the bytes and hands them to the port with no pump and no wait in between:
    // nothing received meanwhile can then send its own XON or XOFF between a receive's
    // condition and its byte. Inside the received-data handler they are written at its end.
    qint64 SendAtOnce(const char *data, qint64 size, bool isCode);
    bool WriteToLine(const char *data, qint64 size);
    // Returns once the port's queue has room for a run of the Wanted bytes still to go.
    void WaitForRoom(qint64 wanted);
    void WaitForOutput();

    const TCfgSerial *m_config;
    TComPort *m_comPort;
    bool m_stopped = false;
    // Stopped by the send itself, at a file it refused or could not send, not by a Cancel or
    // the line: what was handed to the port before (the files before it, leading NULs) still
    // goes to the line. Any SetStopped (a Cancel, the next command) and a failure of the port
    // end it.
    bool m_keepOutput = false;
    bool DropsOutput() const { return m_stopped && !m_keepOutput; }
    void StopKeepingOutput();
    std::uint8_t m_sendingMode = 0;
    std::int32_t m_nbTransmittedChar = 0;
    std::uint64_t m_rxStored = 0; // bytes stored by the running receive
    TReceiveEnd m_receiveEnd = TReceiveEnd::Stopped;
    qint64 m_maxReceiveBytes = 0;
    std::function<QString(const QString &)> m_receiveFallback;
    QString m_receivedInto;
    qint64 m_rxDropped = 0;
    qint64 m_skippedBeforeStart = 0;
    bool m_onlyFeed = false;
    bool m_inRxHandler = false;
    bool m_closing = false;
    bool m_keepPort = false;
    // Bytes that came while no command watched or stored them, and what followed a receive's
    // end code: the next receive on the kept port starts with them.
    QByteArray m_idleInput;
    bool m_sending = false; // a send or its wait for the request code runs
    // Bytes that may still be written before the port's queue is looked at again; the queue
    // only shrinks meanwhile, so this never lets more than OutputLimit wait.
    qint64 m_room = 0;
    qint64 m_roomLimit = 0; // the limit that m_room was taken against
    // The longest run the port is handed next: one byte after the open, twice as many after
    // each run the line took whole (see WriteToLine).
    qint64 m_runCap = 1;
    QByteArray m_rxReplies; // announced inside the received-data handler, written at its end
    TLineTimer *m_lineTimer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastPumpNs = 0;
};

template <typename Done> void TMySerialCom::WaitUntil(Done done)
{
    if (m_inRxHandler)
        return;
    // A wait that has to sleep pumps as it sleeps: events that wait already are handled
    // without sleeping, so one pass of the loop does both.
    if (done() || DropsOutput()) {
        PumpMessages();
        return;
    }
    do
        PumpMessages(true);
    while (!done() && !DropsOutput());
}
