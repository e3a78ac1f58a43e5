#pragma once

#include <QString>

// Language names as the language menu shows them and as the settings keep them.

// First character upper case, the rest lower case: "ENGLISH" and "english" give "English".
QString Capitalize(const QString &text);

// The name behind a menu caption: lower case, the first "&" removed ("&English" gives
// "english").
QString MenuCaptionToName(const QString &caption);
