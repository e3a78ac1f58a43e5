#pragma once

// Helpers of the transfer tests.

#include "config/RSCfgmng.h"
#include "tests/DefaultTexts.h"
#include "tests/ErrorReports.h"
#include "tools/vcnc/ServedCnc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include <string>

// Writes a marker on the CNC's line from the PC's side and waits until the CNC has it: by then
// nothing that the PC wrote before is still on its way. The marker counts among what the CNC
// received.
inline bool LineDrained(TServedCnc &cnc, char marker = '#')
{
    cnc->WriteFromPc(std::string(1, marker));
    return QTest::qWaitFor([&] { return cnc.Received().endsWith(marker); }, 20000);
}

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
