#include "transfer/RSLineSettings.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

struct RateName {
    QLatin1StringView Name;
    TBaudRate Rate;
    qint32 Value;
};

constexpr std::array<RateName, 15> RateNames{{
    {"110"_L1, br110, 110},
    {"300"_L1, br300, 300},
    {"600"_L1, br600, 600},
    {"1200"_L1, br1200, 1200},
    {"2400"_L1, br2400, 2400},
    {"4800"_L1, br4800, 4800},
    {"9600"_L1, br9600, 9600},
    {"14400"_L1, br14400, 14400},
    {"19200"_L1, br19200, 19200},
    {"38400"_L1, br38400, 38400},
    {"56000"_L1, br56000, 56000},
    {"57600"_L1, br57600, 57600},
    {"115200"_L1, br115200, 115200},
    {"128000"_L1, br128000, 128000},
    {"256000"_L1, br256000, 256000},
}};

} // namespace

qint32 BaudRateValue(TBaudRate rate, qint32 customRate)
{
    if (rate == brCustom)
        return customRate;
    for (const RateName &r : RateNames) {
        if (r.Rate == rate)
            return r.Value;
    }
    return 9600;
}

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
    const qint32 baud =
        std::max<qint32>(1, BaudRateValue(settings.BaudRate, settings.CustomBaudRate));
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

TBaudRate BaudRateFromName(const QString &name)
{
    if (name.compare("Custom"_L1, Qt::CaseInsensitive) == 0)
        return brCustom;
    for (const RateName &r : RateNames) {
        if (name.compare(r.Name, Qt::CaseInsensitive) == 0)
            return r.Rate;
    }
    return br9600;
}
