/*
 * Turns language names between the spelling the language menu shows and the lower-case one the
 * settings keep.
 */
#include "lang/RSCaption.h"

QString Capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString MenuCaptionToName(const QString &caption)
{
    QString name = caption;
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        name.remove(amp, 1);
    return name.toLower();
}
