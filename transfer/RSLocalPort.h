#pragma once

#include "platform/DeviceLock.h"
#include "transfer/RSComPort.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <cstdint>

class QSocketNotifier;
class QTimer;

// The serial port on QSerialPort. Writes go straight to the port's handle, a run of bytes in one
// system call, so that nothing waits in a buffer of this program once the driver has taken it; the
// write never waits for the byte to leave the wire (the system's drain sleeps in whole clock ticks,
// which would cap a line at a few hundred bytes per second). Reads come straight from the handle
// too, so that a read pace can leave the bytes in the driver meanwhile. A device that disappears
// (hang-up) closes the port and is reported through Failed.
class TLocalComPort final : public TComPort
{
    Q_OBJECT
public:
    explicit TLocalComPort(QObject *parent = nullptr);
    ~TLocalComPort() override;

    void ApplySettings(const TComSettings &settings) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void Purge() override;
    void PurgeInput() override;
    qint64 OutputQueued() const override;
    bool WriteByte(std::uint8_t value) override;
    qint64 WriteBytes(const char *data, qint64 size) override;
    bool WritePending() const override { return !m_pending.isEmpty(); }
    QByteArray ReadAll() override;
    void SetReadPace(int ms) override;
    TModemSignals ModemSignals() override;

    // The device file that a port name stands for ("ttyUSB0" -> "/dev/ttyUSB0"; a full path
    // stays as it is).
    static QString DeviceLocation(const QString &portName);

private:
    void ApplyToPort();
    void PortError(QSerialPort::SerialPortError error);
    void PortWritable();
    // Reads what the driver holds into m_received; how many bytes came.
    qint64 TakeInput();
    void PortReadable();
    void PaceOver();
    bool LineGone() const;
    void Fail(const QString &detail);
    void Written(qint64 count);

    QSerialPort *m_port;
    QSocketNotifier *m_writeNotifier = nullptr;
    QSocketNotifier *m_readNotifier = nullptr;
    QTimer *m_readPaceTimer;
    int m_readPaceMs = 0;
    QByteArray m_received; // read from the handle, not yet taken by ReadAll
    DeviceLock m_lock;
    QByteArray m_pending;
    bool m_noModemLines = false;
    mutable bool m_noLineStatus = false; // the driver cannot tell the state of its transmitter
    // When the bytes written so far will have left the wire at the latest, should the line
    // carry them without a pause (monotonic seconds): what a UART, a USB chip or the line
    // behind a pseudo-terminal holds that no driver counts.
    double m_lineFree = 0;
};
