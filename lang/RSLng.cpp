#include "lang/RSLng.h"

#include <array>

namespace {

std::array<QString, 301> &LngTexts()
{
    static std::array<QString, 301> texts;
    return texts;
}

} // namespace

QString GetLngText(int Number)
{
    const int slot = Number % 1000;
    return (Number > 0 && slot >= 0 && slot <= 300) ? LngTexts()[slot] : QString();
}

void SetLngText(int Number, const QString &Text)
{
    const int slot = Number % 1000;
    if (Number > 0 && slot <= 300)
        LngTexts()[slot] = Text;
}
