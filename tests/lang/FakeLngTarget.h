#pragma once

#include "lang/RSLng.h"

#include <QMap>
#include <QString>

// Records what the language loader hands to the main window.
class FakeLngTarget : public TLngTarget
{
public:
    bool SetElementText(int Number, const QString &Text) override
    {
        Texts.insert(Number, Text);
        return true;
    }
    void SetHelpFile(const QString &Path) override
    {
        HelpFile = Path;
        ++HelpCalls;
    }

    QMap<int, QString> Texts;
    QString HelpFile;
    int HelpCalls = 0;
};
