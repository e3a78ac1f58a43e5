// The machine store's readers and its rewrite, on any bytes.
#include "config/RSCfgmng.h"
#include "fuzz/FuzzFolder.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString store = WriteInput(QStringLiteral("vespira.crs"), data, size);
    try {
        QStringList names;
        ReadConfigNames(store, names);
        TCfgSerial cfg;
        cfg.SetDefaults();
        for (qsizetype i = 0; i < names.size() && i < 4; ++i)
            cfg.LoadConfig(store, names[i]);
        // A rewrite reads every line too, and what it writes must read back.
        const QString name = names.isEmpty() ? QStringLiteral("Default") : names.first();
        cfg.SaveConfig(store, name);
        TCfgSerial back;
        back.LoadConfig(store, name);
        cfg.DeleteConfig(store, name);
    } catch (const Error &) {
        // A damaged store is reported, never a crash.
    }
    return 0;
}
