/*
 * Lets QCOMPARE print TRect, TAppliCfg and TCfgSerial values in full when they differ. Small
 * helpers in TestPrint turn booleans, numbers and rectangles into text. fields joins the
 * "Name=value" items with ", " into one string allocated by qstrdup, which QTest takes over and
 * frees. QTest picks the global toString overloads for these types.
 */
#pragma once

#include "config/RSCfgmng.h"
#include "prefs/RSAppliCfg.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

// Records as QCOMPARE prints them when they differ: every field as "Name=value", so that the
// message shows which field differs.

namespace TestPrint
{
inline QString flag(bool value)
{
    // Written as 1 or 0 so that a boolean reads like the numbers beside it.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
inline QString number(qint64 value)
{
    // Taking a qint64 lets int and unscoped enum fields of any width share one overload.
    return QString::number(value);
}
inline QString rect(const TRect &r)
{
    // Gives Left,Top,Right,Bottom with no spaces: Left 0, Top 10, Right 640 and Bottom 480 give
    // "0,10,640,480".
    return number(r.Left) + u',' + number(r.Top) + u',' + number(r.Right) + u',' + number(r.Bottom);
}
// Whole, unlike QTest::toString of a QString, which cuts a long text short.
inline char *fields(const QStringList &fields)
{
    // qstrdup copies the UTF-8 bytes into a new[] buffer, which is the ownership QTest expects of
    // a toString result.
    return qstrdup(fields.join(QStringLiteral(", ")).toUtf8().constData());
}
} // namespace TestPrint

inline char *toString(const TRect &r)
{
    // A rectangle's text is short, so the cut that QTest::toString makes to long text never
    // reaches it.
    return QTest::toString(TestPrint::rect(r));
}

inline char *toString(const TAppliCfg &c)
{
    using namespace TestPrint;
    // Every field goes in as one item. A text field is put in as it stands, so an empty Language
    // shows as "Language=".
    return fields(
        {u"SaveLanguage="_qs + flag(c.SaveLanguage), u"SaveMachine="_qs + flag(c.SaveMachine),
         u"SaveWindow="_qs + flag(c.SaveWindow),
         u"SaveFileListDisplay="_qs + flag(c.SaveFileListDisplay), u"Language="_qs + c.Language,
         u"Machine="_qs + c.Machine, u"WindowRect="_qs + rect(c.WindowRect),
         u"FileListDisplay="_qs + number(c.FileListDisplay), u"ViewerRect="_qs + rect(c.ViewerRect),
         u"LogFile="_qs + flag(c.LogFile), u"LogStatus="_qs + flag(c.LogStatus),
         u"LogTiming="_qs + flag(c.LogTiming), u"LogCode="_qs + flag(c.LogCode),
         u"LogData="_qs + flag(c.LogData), u"InfoSignals="_qs + flag(c.InfoSignals),
         u"Thumbnails="_qs + flag(c.Thumbnails), u"ThumbWidth="_qs + number(c.ThumbWidth),
         u"ThumbHeight="_qs + number(c.ThumbHeight)});
}

inline char *toString(const TCfgSerial &c)
{
    using namespace TestPrint;
    // Text fields such as Speed or DataBits are put in as they are, while Coding, Parity and
    // FlowControl go through number.
    return fields({u"ConfigName="_qs + c.ConfigName,
                   u"WorkingDir="_qs + c.WorkingDir,
                   u"StartCode="_qs + c.StartCode,
                   u"EndCode="_qs + c.EndCode,
                   u"SendCode="_qs + c.SendCode,
                   u"Coding="_qs + number(c.Coding),
                   u"ComPort="_qs + c.ComPort,
                   u"Speed="_qs + c.Speed,
                   u"Parity="_qs + number(c.Parity),
                   u"DataBits="_qs + c.DataBits,
                   u"StopBits="_qs + c.StopBits,
                   u"FlowControl="_qs + number(c.FlowControl),
                   u"StartNullChar="_qs + c.StartNullChar,
                   u"EndNullChar="_qs + c.EndNullChar,
                   u"MessageBefore="_qs + flag(c.MessageBefore),
                   u"SendRemoveLines="_qs + c.SendRemoveLines,
                   u"SendFindStartEnd="_qs + flag(c.SendFindStartEnd),
                   u"SendWaitSignal="_qs + flag(c.SendWaitSignal),
                   u"StayOpen="_qs + flag(c.StayOpen),
                   u"ReceiveRemoveLines="_qs + c.ReceiveRemoveLines,
                   u"ReceiveFindStartEnd="_qs + flag(c.ReceiveFindStartEnd),
                   u"ReceiveWaitSignal="_qs + flag(c.ReceiveWaitSignal)});
}
