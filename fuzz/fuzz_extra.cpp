// The settings kept beside the store (".ers"), on any bytes: every value read is one the
// server can use, and a machine's settings written or removed read back as they were written,
// without touching another machine's.
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/UsableExtra.h"
#include "platform/Error.h"

#include <QList>

#include <limits>

namespace
{

// Every setting other than Extra's, and still usable.
TMachineExtra Changed(const TMachineExtra &extra)
{
    TMachineExtra changed;
    changed.IdleTime =
        extra.IdleTime == std::numeric_limits<std::int32_t>::max() ? 0 : extra.IdleTime + 1;
    changed.Served = !extra.Served;
    changed.AutoReceive = !extra.AutoReceive;
    changed.RemoteRequest = !extra.RemoteRequest;
    changed.RequestNumber = extra.RequestNumber % TMachineExtra::MaxRequestNumber + 1;
    changed.RequestDelay = (extra.RequestDelay + 1) % (TMachineExtra::MaxRequestDelay + 1);
    changed.Extension =
        extra.Extension == QLatin1String(".NC") ? QStringLiteral(".TXT") : QStringLiteral(".NC");
    return changed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = WriteInput(QStringLiteral("vespira.ers"), data, size);
    // Names as a store may hold them, and the first line of the input as one more.
    QStringList machines{QStringLiteral("Default"), QStringLiteral("Mill 1"),
                         QStringLiteral("Lathe]%20 [2]")};
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray first = bytes.left(bytes.indexOf('\n')).left(64);
    const TConfigName own = CleanConfigName(QString::fromLatin1(first).trimmed());
    if (own.Problem == TConfigName::None && ConfigNameInUse(machines, own.Name).isEmpty())
        machines += own.Name;

    try {
        QList<TMachineExtra> read;
        for (const QString &machine : std::as_const(machines)) {
            read += ReadMachineExtra(file, machine);
            CheckUsableExtra(read.last());
        }
        const auto othersAsRead = [&](qsizetype changed) {
            for (qsizetype k = 0; k < machines.size(); ++k) {
                if (k != changed)
                    FUZZ_CHECK(ReadMachineExtra(file, machines[k]) == read[k]);
            }
        };
        // One machine of them, picked by the input.
        const qsizetype k = qsizetype(size % std::size_t(machines.size()));
        const TMachineExtra changed = Changed(read[k]);
        WriteMachineExtra(file, machines[k], changed);
        FUZZ_CHECK(ReadMachineExtra(file, machines[k]) == changed);
        othersAsRead(k);
        DeleteMachineExtra(file, machines[k]);
        FUZZ_CHECK(ReadMachineExtra(file, machines[k]) == TMachineExtra());
        othersAsRead(k);
    } catch (const Error &) {
        // A file that cannot be read or written is reported, never a crash.
    }
    return 0;
}
