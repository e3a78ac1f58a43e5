#pragma once

#include <QStringList>

// The program's own vocabulary in its default language, Italian: the content of Italiano.lng,
// which the program writes into its folder whenever that file is missing. Other languages are
// copies of it with the texts after "#" translated.

// The 263 lines of the default language file, without their line ends.
QStringList DefaultLanguageLines();

// Writes the default language file Italiano.lng into the program folder (Windows-1252, CR LF),
// replacing any file that names the same language. Raises Error when it cannot be written.
void WriteDefaultLanguageFile();
