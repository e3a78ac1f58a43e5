#pragma once

#include <QString>

// A file size as the file list's size column shows it: the decimal number followed by one
// blank.
QString SizeText(qint64 size);
