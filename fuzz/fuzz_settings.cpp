// The settings file's reader and writer, on any bytes.
#include "fuzz/FuzzFolder.h"
#include "platform/Error.h"
#include "prefs/RSAppliCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString ini = WriteInput(QStringLiteral("vespira.ini"), data, size);
    try {
        TAppliCfg cfg;
        cfg.ReadFromFile(ini);
        cfg.WriteToFile(ini);
        TAppliCfg back;
        back.ReadFromFile(ini);
    } catch (const Error &) {
        // A settings file that cannot be read or written is reported, never a crash.
    }
    return 0;
}
