/*
 * Converts part-program text to and from the line's ISO and EIA codings one character at a time.
 * Both EIA directions are 256-entry maps built at compile time from the single pair table.
 * EncodeStep and DecodeStep take the front character through takeFirst, may consume the following
 * one through takeIfNext, and append to OutBuffer. The Coding value picks the branch, and an
 * unknown value copies the byte.
 */
#include "transfer/RSCoding.h"

#include <array>
#include <cstddef>

namespace
{

enum : int { CodingNone = 0, CodingIso = 1, CodingEia = 2 };

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
constexpr unsigned char EiaEndOfBlock = 0x80;

struct EiaPair {
    unsigned char pc;
    unsigned char eia;
};

// EIA RS-244 punched-tape codes of the characters a part program uses, plus the PC's block
// character 219 for the EIA delete (all seven tracks punched).
constexpr EiaPair kEiaTable[] = {
    {0, 0x00},   {8, 0x2A},   {9, 0x3E},   {13, 0x80},  {' ', 0x10}, {'%', 0x0B}, {'&', 0x0E},
    {'(', 0x1A}, {')', 0x4A}, {'+', 0x70}, {',', 0x3B}, {'-', 0x40}, {'.', 0x6B}, {'/', 0x31},
    {'0', 0x20}, {'1', 0x01}, {'2', 0x02}, {'3', 0x13}, {'4', 0x04}, {'5', 0x15}, {'6', 0x16},
    {'7', 0x07}, {'8', 0x08}, {'9', 0x19}, {'A', 0x61}, {'B', 0x62}, {'C', 0x73}, {'D', 0x64},
    {'E', 0x75}, {'F', 0x76}, {'G', 0x67}, {'H', 0x68}, {'I', 0x79}, {'J', 0x51}, {'K', 0x52},
    {'L', 0x43}, {'M', 0x54}, {'N', 0x45}, {'O', 0x46}, {'P', 0x57}, {'Q', 0x58}, {'R', 0x49},
    {'S', 0x32}, {'T', 0x23}, {'U', 0x34}, {'V', 0x25}, {'W', 0x26}, {'X', 0x37}, {'Y', 0x38},
    {'Z', 0x29}, {219, 0x7F},
};
// Fails the build when an entry is added or dropped without this count being updated.
static_assert(std::size(kEiaTable) == 51);

// Starts from the identity so every byte the table leaves out maps to itself, then overwrites the
// listed entries, keyed by the PC side for encoding and by the EIA side for decoding.
constexpr std::array<unsigned char, 256> makeMap(bool toEia)
{
    std::array<unsigned char, 256> map{};
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<unsigned char>(i);
    for (const EiaPair &p : kEiaTable)
        map[toEia ? p.pc : p.eia] = toEia ? p.eia : p.pc;
    return map;
}

// Decoding runs the table backwards, which needs each side free of repeats.
constexpr bool tableIsOneToOne()
{
    for (std::size_t i = 0; i < std::size(kEiaTable); ++i) {
        for (std::size_t j = i + 1; j < std::size(kEiaTable); ++j) {
            if (kEiaTable[i].pc == kEiaTable[j].pc || kEiaTable[i].eia == kEiaTable[j].eia)
                return false;
        }
    }
    return true;
}
// A repeated byte on either side would let a later pair overwrite an earlier one, so the reverse
// map would lose a character; this check stops such a table at compile time.
static_assert(tableIsOneToOne());

constexpr auto kToEia = makeMap(true);
constexpr auto kFromEia = makeMap(false);

unsigned char takeFirst(QByteArray &buffer)
{
    // Precondition: buffer is not empty; both callers check isEmpty first.
    const auto c = static_cast<unsigned char>(buffer.front());
    buffer.remove(0, 1);
    return c;
}

// Takes the next character when it is the one expected; a missing one matches nothing.
bool takeIfNext(QByteArray &buffer, unsigned char expected)
{
    if (buffer.isEmpty() || static_cast<unsigned char>(buffer.front()) != expected)
        return false;
    buffer.remove(0, 1);
    return true;
}

void append(QByteArray &buffer, unsigned char c)
{
    buffer.append(static_cast<char>(c));
}

} // namespace

unsigned char AsciiToEia(unsigned char C)
{
    return kToEia[C];
}

unsigned char EiaToAscii(unsigned char C)
{
    return kFromEia[C];
}

void EncodeStep(int Coding, QByteArray &InBuffer, QByteArray &OutBuffer)
{
    if (InBuffer.isEmpty())
        return;
    const unsigned char c = takeFirst(InBuffer);
    switch (Coding) {
    case CodingIso:
        // A CR LF pair is consumed whole and becomes a single LF; a CR that no LF follows passes
        // unchanged.
        if (c == CR && takeIfNext(InBuffer, LF)) {
            append(OutBuffer, LF);
        } else if (c == LF && takeIfNext(InBuffer, 'O')) {
            append(OutBuffer, LF);
            append(OutBuffer, ':');
        } else {
            append(OutBuffer, c);
        }
        break;
    case CodingEia:
        // A lone CR also becomes 0x80, because the table maps 13 to that code.
        if (c == CR && takeIfNext(InBuffer, LF))
            append(OutBuffer, EiaEndOfBlock);
        else
            append(OutBuffer, AsciiToEia(c));
        break;
    default:
        append(OutBuffer, c);
        break;
    }
}

void DecodeStep(int Coding, QByteArray &InBuffer, QByteArray &OutBuffer)
{
    if (InBuffer.isEmpty())
        return;
    const unsigned char c = takeFirst(InBuffer);
    switch (Coding) {
    case CodingIso:
        // Each LF comes back as CR LF, restoring the PC's line ends.
        if (c == LF) {
            append(OutBuffer, CR);
            append(OutBuffer, LF);
            if (takeIfNext(InBuffer, ':'))
                append(OutBuffer, 'O');
        } else if (c != CR) {
            append(OutBuffer, c);
        }
        break;
    case CodingEia: {
        const unsigned char d = EiaToAscii(c);
        append(OutBuffer, d);
        // The 0x80 end of block decodes to CR through the table; the added LF completes the PC's
        // CR LF.
        if (d == CR)
            append(OutBuffer, LF);
        break;
    }
    default:
        append(OutBuffer, c);
        break;
    }
}

int ReceivedCodeValue(int Coding, const QByteArray &InBuffer)
{
    if (InBuffer.isEmpty())
        return -1;
    const auto c = static_cast<unsigned char>(InBuffer.front());
    // Only EIA needs decoding first; every other coding compares the raw byte.
    return Coding == CodingEia ? EiaToAscii(c) : c;
}
