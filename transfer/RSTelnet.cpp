/*
 * Turns the client's side of Telnet with the COM port option into pure byte work. Start and the
 * Command builders produce what goes out: the option offers and the escaped sub-negotiations that
 * set the server's line. Feed runs a byte-by-byte state machine over what comes in and splits it
 * into line data, the negotiation replies this client owes and COM port notices. m_state, m_verb
 * and m_sub persist between Feed calls, so input may be cut anywhere, even inside a command.
 * Options marked Asked by Start let the server's agreement be taken without a further answer.
 */
#include "transfer/RSTelnet.h"

#include <utility>

using namespace TelnetCode;

namespace
{

// A sub-negotiation longer than this is no COM port message: the rest is dropped.
constexpr qsizetype MaxSub = 2 + TComPortTelnet::MaxNoticeValue;

// Options this client takes on for itself, and those it lets the server take on.
bool LocalOption(std::uint8_t option)
{
    return option == OptComPort || option == OptBinary || option == OptSuppressGoAhead;
}

std::uint8_t DataBitCount(TDataBits bits)
{
    // dbEight and any value not listed here fall through to 8 bits.
    switch (bits) {
    case dbFive:
        return 5;
    case dbSix:
        return 6;
    case dbSeven:
        return 7;
    case dbEight:
        break;
    }
    return 8;
}

bool RemoteOption(std::uint8_t option)
{
    return option == OptBinary || option == OptSuppressGoAhead;
}

QByteArray Verb(std::uint8_t verb, std::uint8_t option)
{
    // For example, Verb(Will, OptComPort) gives the bytes 255 251 44.
    const char bytes[] = {char(Iac), char(verb), char(option)};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace

QByteArray TComPortTelnet::Start()
{
    QByteArray out;
    // Only options still at No are offered, so a second Start after agreement returns nothing.
    for (const std::uint8_t option : {OptComPort, OptBinary, OptSuppressGoAhead}) {
        if (m_local[option] == TAgreed::No) {
            m_local[option] = TAgreed::Asked;
            out += Verb(Will, option);
        }
    }
    for (const std::uint8_t option : {OptBinary, OptSuppressGoAhead}) {
        if (m_remote[option] == TAgreed::No) {
            m_remote[option] = TAgreed::Asked;
            out += Verb(Do, option);
        }
    }
    return out;
}

void TComPortTelnet::AppendData(QByteArray &out, std::uint8_t value)
{
    out.append(char(value));
    if (value == Iac)
        out.append(char(Iac));
}

QByteArray TComPortTelnet::Command(std::uint8_t command, const QByteArray &value)
{
    const char head[] = {char(Iac), char(Sb), char(OptComPort)};
    QByteArray out(head, sizeof head);
    // The code is escaped as the value is: a server's code plus its offset may reach 255.
    AppendData(out, command);
    for (const char c : value)
        AppendData(out, std::uint8_t(c));
    out.append(char(Iac));
    out.append(char(Se));
    return out;
}

QByteArray TComPortTelnet::Command(std::uint8_t command, std::uint8_t value)
{
    return Command(command, QByteArray(1, char(value)));
}

QList<TComPortTelnet::TNotice> TComPortTelnet::SettingsCommands(const TComSettings &settings)
{
    // The rate goes as four bytes, most significant first: 9600 (0x2580) becomes 00 00 25 80.
    const auto baud = quint32(settings.BaudRate);
    QByteArray rate;
    for (int shift = 24; shift >= 0; shift -= 8)
        rate.append(char((baud >> shift) & 0xFF));

    const std::uint8_t size = DataBitCount(settings.DataBits);
    // Parity starts at 1, which is the value for prNone; the other cases overwrite it.
    std::uint8_t parity = 1;
    switch (settings.Parity) {
    case prOdd:
        parity = 2;
        break;
    case prEven:
        parity = 3;
        break;
    case prMark:
        parity = 4;
        break;
    case prSpace:
        parity = 5;
        break;
    case prNone:
        break;
    }
    // Stop size 1 means one bit, 2 two bits and 3 one and a half bits; any other setting keeps 1.
    std::uint8_t stop = 1;
    if (settings.StopBits == sbTwoStopBits)
        stop = 2;
    else if (settings.StopBits == sbOne5StopBits)
        stop = 3;
    // XON/XOFF is the engine's: the server must pass 17 and 19 through as data.
    const std::uint8_t flow =
        settings.FlowControl == fcHardware ? ControlHardwareFlow : ControlNoFlow;

    return {{cpSetBaudRate, rate},
            {cpSetDataSize, QByteArray(1, char(size))},
            {cpSetParity, QByteArray(1, char(parity))},
            {cpSetStopSize, QByteArray(1, char(stop))},
            {cpSetControl, QByteArray(1, char(flow))}};
}

void TComPortTelnet::Feed(const QByteArray &input, QByteArray &data, QByteArray &reply,
                          QList<TNotice> &notices)
{
    for (const char c : input) {
        const auto b = std::uint8_t(c);
        switch (m_state) {
        case TState::Data:
            if (b == Iac)
                m_state = TState::Iac;
            else
                data.append(c);
            break;
        case TState::Iac:
            IacCommand(b, data);
            break;
        case TState::Verb:
            Negotiate(m_verb, b, reply);
            m_state = TState::Data;
            break;
        case TState::Sub:
            // Bytes beyond MaxSub are dropped but still scanned, so the closing IAC SE is still
            // found and ends the message.
            if (b == Iac)
                m_state = TState::SubIac;
            else if (m_sub.size() < MaxSub)
                m_sub.append(c);
            break;
        case TState::SubIac:
            // A doubled 255 inside a sub-negotiation is one value byte 255.
            if (b == Iac) {
                if (m_sub.size() < MaxSub)
                    m_sub.append(c);
                m_state = TState::Sub;
            } else if (b == Se) {
                EndSub(notices);
                m_state = TState::Data;
            } else {
                // A command inside a sub-negotiation ends it unfinished; the command counts.
                m_sub.clear();
                // The byte after IAC is handled as a command, so IAC SB ... IAC WILL drops the
                // partial message and waits for WILL's option.
                IacCommand(b, data);
            }
            break;
        }
    }
}

void TComPortTelnet::IacCommand(std::uint8_t b, QByteArray &data)
{
    switch (b) {
    case Iac:
        data.append(char(Iac));
        m_state = TState::Data;
        break;
    case Sb:
        m_sub.clear();
        m_state = TState::Sub;
        break;
    case Will:
    case Wont:
    case Do:
    case Dont:
        m_verb = b;
        m_state = TState::Verb;
        break;
    default:
        // NOP, data mark, go-ahead and the like carry nothing for a serial line.
        m_state = TState::Data;
        break;
    }
}

void TComPortTelnet::Negotiate(std::uint8_t verb, std::uint8_t option, QByteArray &reply)
{
    // Each side's option is off, asked for, or on; a request for the state an option is
    // already in gets no answer, so that the two sides never answer each other in a loop.
    const bool local = verb == Do || verb == Dont;
    // Do and Dont concern this client's own option, Will and Wont the server's: a DO 44 changes
    // m_local[44] and is answered with WILL.
    TAgreed &state = local ? m_local[option] : m_remote[option];
    const bool enable = verb == Do || verb == Will;
    const std::uint8_t yes = local ? Will : Do;
    const std::uint8_t no = local ? Wont : Dont;
    if (enable) {
        if (state == TAgreed::On)
            return;
        // Asked means this request answers our own offer, so the option turns on with no reply.
        if (state == TAgreed::Asked) {
            state = TAgreed::On;
        } else if (local ? LocalOption(option) : RemoteOption(option)) {
            state = TAgreed::On;
            reply += Verb(yes, option);
        } else {
            bool &refused = local ? m_localRefused[option] : m_remoteRefused[option];
            // std::exchange returns the old flag, so only the first refusal of an option is
            // answered.
            if (!std::exchange(refused, true))
                reply += Verb(no, option);
        }
    } else {
        // Only an option that was on gets the matching WONT or DONT; a refusal of one still asked
        // for is accepted silently.
        if (state == TAgreed::On)
            reply += Verb(no, option);
        // The COM port option counts as refused only if it had been asked for or on, so an
        // unprompted DONT 44 on a No option does not mark it.
        if (state != TAgreed::No && local && option == OptComPort)
            m_comPortRefused = true;
        state = TAgreed::No;
    }
}

TComPortTelnet::TOption TComPortTelnet::ComPortOption() const
{
    if (m_local[OptComPort] == TAgreed::On)
        return TOption::Accepted;
    if (m_comPortRefused)
        return TOption::Refused;
    return TOption::Asked;
}

void TComPortTelnet::EndSub(QList<TNotice> &notices)
{
    // Taking m_sub out with std::exchange leaves it empty for the next sub-negotiation, whatever
    // the outcome.
    const QByteArray sub = std::exchange(m_sub, QByteArray());
    if (sub.size() < 2 || std::uint8_t(sub.at(0)) != OptComPort)
        return;
    const auto command = std::uint8_t(sub.at(1));
    // Codes below the offset are not server answers and are dropped; 101 becomes notice 1
    // (cpSetBaudRate) with the bytes after the code as its value.
    if (command < ServerOffset)
        return;
    notices.append({std::uint8_t(command - ServerOffset), sub.mid(2)});
}
