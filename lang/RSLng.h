#pragma once

#include <QString>

// The loaded language's numbered texts.

// The text of catalogue number Number (1001..1300), or the empty string.
QString GetLngText(int Number);
// Stores Text under Number mod 1000.
void SetLngText(int Number, const QString &Text);
