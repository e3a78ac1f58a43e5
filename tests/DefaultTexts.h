#pragma once

#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"

// Makes the default Italian texts the current ones, as loading Italiano.lng does: the table is
// built aside and published at once.
inline void LoadItalianTexts()
{
    TLngTable table = CurrentLngTable();
    for (const QString &line : DefaultLanguageLines()) {
        const QString t = TrimLngLine(line);
        if (!t.isEmpty() && !t.startsWith(u'{'))
            ApplyLngLine(t, nullptr, table);
    }
    PublishLngTable(table);
}
