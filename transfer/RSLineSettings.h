#pragma once

// The settings of a serial line and the arithmetic of its timing, shared by every kind of port.

#include <QString>
#include <QtGlobal>

#include <cstdint>

// Settings of a serial line, applied together as one batch.
enum TParityBits : std::uint8_t { prNone, prOdd, prEven, prMark, prSpace };
enum TDataBits : std::uint8_t { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits : std::uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
// Hardware flow control holds the output while CTS is off and drives RTS; XON/XOFF is never
// left to the port or its driver (the engine does it itself, so 17 and 19 stay data otherwise).
enum TFlowControl : std::uint8_t { fcNone, fcHardware };

struct TComSettings {
    QString Port = QStringLiteral("COM1");
    qint32 BaudRate = 9600; // bits per second
    TParityBits Parity = prNone;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbOneStopBit;
    TFlowControl FlowControl = fcNone;

    // The flow-control characters of the line; never changed.
    static constexpr std::uint8_t XonChar = 17;
    static constexpr std::uint8_t XoffChar = 19;

    bool operator==(const TComSettings &) const = default;
};

// The bits per second that a configuration's rate names: "110" to "256000", the rates that the
// configuration offers; any other name (also "Custom", which nothing sets) gives 9600.
qint32 BaudRateFromName(const QString &name);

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
// most OutputLimit bytes wait in the driver (a run of bytes is no longer than the room left);
// the engine looks at what has come in before and after every run, and under an XOFF writes
// the byte at hand alone before it holds. That is 4 bytes up to 19200 baud,
// 7 at 38400, 11 at 57600 and 23 at 115200 (2 ms of line), for 8N1. A hardware FIFO that the
// driver does not count, and a pseudo-terminal that counts nothing, are made up for by
// TLocalComPort's own estimate of what is still on its way by the line's clock (see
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
