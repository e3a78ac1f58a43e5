// The export file's reader, on any bytes: a file it takes gives a record that exports and
// imports back unchanged; one it refuses leaves the record as it was.
#include "config/RSCfgmng.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = WriteInput(QStringLiteral("machine.xrs"), data, size);
    TCfgSerial defaults;
    defaults.SetDefaults();
    TCfgSerial cfg = defaults;
    try {
        if (!cfg.ImportConfig(file)) {
            FUZZ_CHECK(cfg == defaults);
            return 0;
        }
    } catch (const Error &) {
        // A field that is no number is reported, never a crash.
        return 0;
    }
    try {
        const QString again = FuzzFolder() + QStringLiteral("again.xrs");
        cfg.ExportConfig(again, cfg.ConfigName);
        TCfgSerial back = defaults;
        FUZZ_CHECK(back.ImportConfig(again));
        FUZZ_CHECK(back == cfg);
    } catch (const Error &) {
        // A field with a comma or a line break cannot be exported, and says so.
    }
    return 0;
}
