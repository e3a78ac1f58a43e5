/*
 * Formats a size as its plain decimal count followed by one blank.
 */
#include "app/window/RSFileSize.h"

QString SizeText(qint64 size)
{
    return QString::number(size) + QLatin1Char(' ');
}
