// The export file's reader, on any bytes: a file it takes gives a record and serving settings
// that export and import back unchanged, settings the server can use; a file it refuses leaves
// the record as it was. The line of the serving settings is also read alone.
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/UsableExtra.h"
#include "platform/Error.h"

namespace
{

void CheckPayload(const QString &payload)
{
    const TMachineExtra extra = ParseMachineExtraPayload(payload);
    CheckUsableExtra(extra);
    FUZZ_CHECK(ParseMachineExtraPayload(MachineExtraPayload(extra)) == extra);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = WriteInput(QStringLiteral("machine.xrs"), data, size);
    CheckPayload(QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size)));

    TCfgSerial defaults;
    defaults.SetDefaults();
    TCfgSerial cfg = defaults;
    TMachineExtra extra;
    extra.IdleTime = -1; // a mark: only a block of the file sets the settings
    try {
        if (!cfg.ImportConfig(file, &extra)) {
            FUZZ_CHECK(cfg == defaults);
            FUZZ_CHECK(extra.IdleTime == -1);
            return 0;
        }
    } catch (const Error &) {
        // A field that is no number is reported, never a crash.
        return 0;
    }
    if (extra.IdleTime == -1)
        return 0; // a valid file without a block
    CheckUsableExtra(extra);
    try {
        const QString again = FuzzFolder() + QStringLiteral("again.xrs");
        cfg.ExportConfig(again, cfg.ConfigName, &extra);
        TCfgSerial back = defaults;
        TMachineExtra backExtra;
        FUZZ_CHECK(back.ImportConfig(again, &backExtra));
        FUZZ_CHECK(back == cfg);
        FUZZ_CHECK(backExtra == extra);
    } catch (const Error &) {
        // A field with a comma or a line break cannot be exported, and says so.
    }
    return 0;
}
