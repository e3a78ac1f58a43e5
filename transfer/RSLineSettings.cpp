#include "transfer/RSLineSettings.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

// The rates that a configuration offers.
constexpr std::array<qint32, 15> Rates{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                       19200, 38400, 56000, 57600, 115200, 128000, 256000};

} // namespace

double FrameBits(const TComSettings &settings)
{
    const double dataBits = 5.0 + double(settings.DataBits);
    const double parity = settings.Parity == prNone ? 0.0 : 1.0;
    const double stop = settings.StopBits == sbTwoStopBits    ? 2.0
                        : settings.StopBits == sbOne5StopBits ? 1.5
                                                              : 1.0;
    return 1.0 + dataBits + parity + stop;
}

double CharacterTime(const TComSettings &settings)
{
    const qint32 baud = std::max<qint32>(1, settings.BaudRate);
    return FrameBits(settings) / double(baud);
}

qint64 OutputLimit(const TComSettings &settings, bool softwareFlow)
{
    // With XON/XOFF one byte fewer than 2 ms carry: with the byte at hand, what follows an
    // XOFF stays within 2 ms of line.
    const double span = softwareFlow ? 0.002 : 0.05;
    const auto carried = qint64(std::floor(span / CharacterTime(settings) + 1e-9));
    return std::max<qint64>(3, softwareFlow ? carried - 1 : carried);
}

qint32 BaudRateFromName(const QString &name)
{
    bool number = false;
    const qint32 rate = name.toInt(&number);
    return number && std::find(Rates.begin(), Rates.end(), rate) != Rates.end() ? rate : 9600;
}
