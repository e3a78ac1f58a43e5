#pragma once

// Helpers of the transfer tests.

#include "config/RSCfgmng.h"
#include "platform/ErrorReport.h"
#include "tests/DefaultTexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Captures the general error report for the length of a test.
struct Reports {
    Reports()
    {
        previous = SetErrorReporter([this](const QString &m) { messages.append(m); });
    }
    ~Reports() { SetErrorReporter(previous); }
    QStringList messages;
    ErrorReporter previous;
};

// A machine on the virtual CNC at Port, 115200 8N1 without flow control or coding: the codes %
// and DC1 are set but neither looked for nor waited for; no prompt, no NULs, no lines dropped.
inline TCfgSerial CncRecord(const QString &port)
{
    TCfgSerial cfg;
    cfg.SetDefaults();
    cfg.ComPort = port;
    cfg.Speed = QStringLiteral("115200");
    cfg.StartCode = QStringLiteral("37");
    cfg.EndCode = QStringLiteral("37");
    cfg.SendCode = QStringLiteral("17");
    return cfg;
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
