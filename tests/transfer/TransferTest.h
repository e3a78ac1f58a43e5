#pragma once

// Helpers of the transfer tests.

#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"

#include <QByteArray>

// A part program of about Size bytes, CR LF line ends, with a start and an end code.
inline QByteArray PartProgram(int number, int size)
{
    QByteArray p = "%\r\nO" + QByteArray::number(number) + "\r\n(PROGRAM " +
                   QByteArray::number(number) + ")\r\nG21 G90 G17\r\n";
    for (int n = 10; p.size() < size; n += 10) {
        p += "N" + QByteArray::number(n) + " G01 X" + QByteArray::number((n * 7) % 500) + "." +
             QByteArray::number(n % 1000) + " Y-" + QByteArray::number((n * 13) % 300) +
             ".25 F1200\r\n";
    }
    p += "M30\r\n%\r\n";
    return p;
}

// Makes the default Italian texts the current ones, as loading Italiano.lng does.
inline void LoadDefaultTexts()
{
    TLngTable table = CurrentLngTable();
    for (const QString &line : DefaultLanguageLines()) {
        if (!line.startsWith(u'{') && line.contains(u'#'))
            ApplyLngLine(line, nullptr, table);
    }
    PublishLngTable(table);
}
