// The client's Telnet decoder, fed what a network serial server might send, in pieces of any
// size: what it hands on never outgrows what it was given, the pieces change nothing, it only
// agrees to the options it knows, and what the client itself encodes comes back unchanged.
#include "fuzz/FuzzCheck.h"
#include "transfer/RSTelnet.h"

#include <algorithm>

using namespace TelnetCode;

namespace
{

struct TDecoded {
    QByteArray Data;
    QByteArray Reply;
    QList<TComPortTelnet::TNotice> Notices;
    TComPortTelnet::TOption Option = TComPortTelnet::TOption::Asked;
    bool operator==(const TDecoded &) const = default;
};

// Piece 0 means the whole input at once.
TDecoded Decode(const QByteArray &input, bool start, qsizetype piece)
{
    TComPortTelnet telnet;
    if (start)
        (void)telnet.Start();
    TDecoded out;
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(1, input.size());
    for (qsizetype at = 0; at < input.size(); at += step)
        telnet.Feed(input.mid(at, step), out.Data, out.Reply, out.Notices);
    out.Option = telnet.ComPortOption();
    return out;
}

void CheckReply(const QByteArray &reply)
{
    FUZZ_CHECK(reply.size() % 3 == 0);
    for (qsizetype i = 0; i < reply.size(); i += 3) {
        const auto verb = std::uint8_t(reply.at(i + 1));
        const auto option = std::uint8_t(reply.at(i + 2));
        FUZZ_CHECK(std::uint8_t(reply.at(i)) == Iac);
        FUZZ_CHECK(verb == Will || verb == Wont || verb == Do || verb == Dont);
        // Only the options the client knows are ever agreed to.
        if (verb == Will)
            FUZZ_CHECK(option == OptBinary || option == OptSuppressGoAhead || option == OptComPort);
        if (verb == Do)
            FUZZ_CHECK(option == OptBinary || option == OptSuppressGoAhead);
    }
}

// Settings made from the input: the server echoes each command, 255 in the rate included.
void CheckSettingsEcho(const QByteArray &input)
{
    const auto byte = [&](qsizetype i) { return i < input.size() ? std::uint8_t(input.at(i)) : 0; };
    TComSettings settings;
    settings.BaudRate = qint32(
        (quint32(byte(1)) << 24 | quint32(byte(2)) << 16 | byte(3) << 8 | byte(4)) & 0x7FFFFFFF);
    settings.DataBits = TDataBits(byte(5) % 4);
    settings.Parity = TParityBits(byte(6) % 5);
    settings.StopBits = TStopBits(byte(7) % 3);
    settings.FlowControl = TFlowControl(byte(8) % 2);
    const QList<TComPortTelnet::TNotice> commands = TComPortTelnet::SettingsCommands(settings);
    QByteArray echo;
    for (const TComPortTelnet::TNotice &command : commands)
        echo +=
            TComPortTelnet::Command(command.Command + TComPortTelnet::ServerOffset, command.Value);
    const TDecoded back = Decode(echo, true, 1);
    FUZZ_CHECK(back.Data.isEmpty() && back.Reply.isEmpty());
    FUZZ_CHECK(back.Notices == commands);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says whether the client has opened the options, and the size of the pieces
    // in which the rest arrives.
    const bool start = (data[0] & 1) != 0;
    const qsizetype piece = (data[0] >> 1) % 17 + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const TDecoded whole = Decode(input, start, 0);
    FUZZ_CHECK(Decode(input, start, piece) == whole);
    FUZZ_CHECK(whole.Data.size() + whole.Reply.size() <= input.size());
    CheckReply(whole.Reply);
    for (const TComPortTelnet::TNotice &notice : whole.Notices) {
        FUZZ_CHECK(notice.Command <= 255 - TComPortTelnet::ServerOffset);
        FUZZ_CHECK(notice.Value.size() <= TComPortTelnet::MaxNoticeValue);
    }

    // The same bytes as line data come through as they are, whatever they hold.
    QByteArray escaped;
    for (const char c : input)
        TComPortTelnet::AppendData(escaped, std::uint8_t(c));
    const TDecoded plain = Decode(escaped, start, piece);
    FUZZ_CHECK(plain.Data == input);
    FUZZ_CHECK(plain.Reply.isEmpty() && plain.Notices.isEmpty());

    // A message of the server carries any value that fits, and nothing else.
    const auto command = std::uint8_t(data[0] % (256 - TComPortTelnet::ServerOffset));
    const QByteArray value = input.left(TComPortTelnet::MaxNoticeValue);
    const TDecoded notice = Decode(
        TComPortTelnet::Command(command + TComPortTelnet::ServerOffset, value), start, piece);
    FUZZ_CHECK(notice.Data.isEmpty() && notice.Reply.isEmpty());
    const QList<TComPortTelnet::TNotice> expected{{command, value}};
    FUZZ_CHECK(notice.Notices == expected);

    CheckSettingsEcho(input);
    return 0;
}
