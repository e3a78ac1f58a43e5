#pragma once

// Telnet with the COM port option as the client of a network serial server speaks it, apart
// from any socket or timer, so that it can be read, tested and fuzzed alone.

#include "transfer/RSLineSettings.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// The bytes of Telnet's commands, and the options that this client takes on.
namespace TelnetCode
{
inline constexpr std::uint8_t Iac = 255;
inline constexpr std::uint8_t Dont = 254;
inline constexpr std::uint8_t Do = 253;
inline constexpr std::uint8_t Wont = 252;
inline constexpr std::uint8_t Will = 251;
inline constexpr std::uint8_t Sb = 250;
inline constexpr std::uint8_t Se = 240;

inline constexpr std::uint8_t OptBinary = 0;
inline constexpr std::uint8_t OptSuppressGoAhead = 3;
inline constexpr std::uint8_t OptComPort = 44;
} // namespace TelnetCode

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

    // A COM port message of the server, with the client's code (the offset taken off), and the
    // longest value that one keeps (the rest of a longer one is dropped).
    static constexpr qsizetype MaxNoticeValue = 62;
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
    // One COM port command with its value (255 doubled inside the code and the value too).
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
