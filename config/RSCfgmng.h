#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// One machine's configuration: its serial settings and the rules of a transfer. Codes and
// counts stay decimal text exactly as typed or read; their users convert them when they use them.
class TCfgSerial
{
public:
    QString ConfigName;
    QString WorkingDir;
    QString StartCode;
    QString EndCode;
    QString SendCode;
    std::uint8_t Coding = 0;
    QString ComPort;
    QString Speed;
    std::uint8_t Parity = 0;
    QString DataBits;
    QString StopBits;
    std::uint8_t FlowControl = 0;
    QString StartNullChar;
    QString EndNullChar;
    bool MessageBefore = false;
    QString SendRemoveLines;
    bool SendFindStartEnd = false;
    bool SendWaitSignal = false;
    bool StayOpen = false;
    QString ReceiveRemoveLines;
    bool ReceiveFindStartEnd = false;
    bool ReceiveWaitSignal = false;
};
