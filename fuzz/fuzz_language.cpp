// The language loader, on any bytes.
#include "fuzz/FuzzFolder.h"
#include "lang/RSLng.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    WriteInput(QStringLiteral("Fuzz.lng"), data, size);
    try {
        LoadLanguage(QStringLiteral("fuzz"), nullptr);
    } catch (const Error &) {
        // A malformed entry stops the load with a report, never a crash.
    }
    for (int number = 1001; number <= 1300; ++number)
        (void)GetLngText(number);
    return 0;
}
