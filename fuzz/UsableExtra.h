#pragma once

// What every machine's serving settings must be once read, from whatever file: values that
// the server can use as they stand.

#include "config/RSCfgext.h"
#include "fuzz/FuzzCheck.h"

inline void CheckUsableExtra(const TMachineExtra &extra)
{
    FUZZ_CHECK(extra.IdleTime >= 0);
    FUZZ_CHECK(extra.RequestNumber >= 1 && extra.RequestNumber <= TMachineExtra::MaxRequestNumber);
    FUZZ_CHECK(extra.RequestDelay >= 0 && extra.RequestDelay <= TMachineExtra::MaxRequestDelay);
    FUZZ_CHECK(IsPlainExtension(extra.Extension));
}
