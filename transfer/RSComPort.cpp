/*
 * Default run write: WriteByte per byte, counting those that left; stops when the port closes.
 */
#include "transfer/RSComPort.h"

qint64 TComPort::WriteBytes(const char *data, qint64 size)
{
    qint64 left = 0;
    for (qint64 i = 0; i < size && IsOpen(); ++i) {
        if (WriteByte(std::uint8_t(data[i])))
            ++left;
    }
    return left;
}
