#pragma once

#include "transfer/RSLineSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

// The serial line as the engine sees it: open, close, write one byte, bytes received, failure.
// TLocalComPort is a serial port of this computer, TNetComPort a device server on the network,
// TNamedComPort the one of the two that the port name asks for; a test may put another line in
// its place.
//
// The engine writes only while OutputQueued() is below OutputLimit() of the settings, a run of
// bytes at most as long as the room left, and otherwise sleeps for about the time the line
// needs to take what waits; a line that cannot tell what it still holds (OutputQueued() 0) is
// written as fast as it takes the bytes.
class TComPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const TComSettings &Settings() const { return m_settings; }
    // Applies the whole batch; on an open port a new port name closes and reopens it.
    // Raises Error when the port refuses the settings or cannot be reopened.
    virtual void ApplySettings(const TComSettings &settings) = 0;

    // Raises Error with a message the user can act on when the port cannot be opened.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Discards the input and output the port still holds.
    virtual void Purge() = 0;
    // Discards the input the port still holds; the output goes on to the line.
    virtual void PurgeInput() {}
    // Bytes handed to the port that have not left on the wire yet: held by this program,
    // queued in the system's driver or in the device (the byte on the wire counts). 0 when
    // the line cannot tell. Asked about once for every few bytes written, so it may cost a
    // system call.
    virtual qint64 OutputQueued() const { return 0; }

    // Hands one byte to the line and returns at once. True: it has left this program (it
    // waits in the driver or goes out on the wire). False: it waits in the port until the line
    // can take it (WritePending, then WriteDone), or the port has failed and closed.
    virtual bool WriteByte(std::uint8_t value) = 0;
    // Hands a run of bytes to the line and returns at once: how many of them have left this
    // program. The others wait in the port until the line can take them (WritePending, then
    // WriteDone), unless the port has failed and closed. This one hands them over one by one.
    virtual qint64 WriteBytes(const char *data, qint64 size);
    virtual bool WritePending() const = 0;

    // Everything received so far; RxChar announces that bytes wait.
    virtual QByteArray ReadAll() = 0;
    // While above 0, bytes that come after a first one are gathered for that many ms before
    // RxChar announces them, so that a steady stream wakes the reader a few times per pace, not
    // once per byte; ReadAll still takes everything the line holds at once. 0 (the default):
    // announced as they come.
    virtual void SetReadPace(int ms) { Q_UNUSED(ms); }

    virtual TModemSignals ModemSignals() = 0;

    // The user stops: an Open or ApplySettings that waits (for a network server) gives up at
    // once and leaves the port closed, without an error.
    virtual void Interrupt() {}

signals:
    void RxChar();
    void WriteDone();
    void OpenChanged(bool open);
    // The line stopped working while open (device removed, read or write error); the port has
    // been closed when this arrives.
    void Failed(const QString &message);
    void TxActivity();
    void RxActivity();

protected:
    TComSettings m_settings;
};
