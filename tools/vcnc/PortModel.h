#pragma once

// A model of a real serial port's transmit side, in the place of the engine's port, for the
// tests and benchmarks that need what a pseudo-terminal cannot show: the cost of waiting for
// the transmitter, the bytes that are still queued when the CNC says XOFF, and the queue that
// a discard empties.

#include "transfer/RSComPort.h"

#include <QByteArray>
#include <QTimer>

#include <cstdint>
#include <vector>

// The driver's queue is drained at the line's rate (one character time per byte, one byte
// after the other); OutputQueued() is what TIOCOUTQ gives (the byte on the wire counts); Drain()
// is the system's drain, which looks at the transmitter once per clock tick of 4 ms and sleeps
// in between, as the kernel's serial core and its USB serial drivers do. Purge() drops what has
// not begun on the wire, as the driver's flush does; Close() does the same.
//
// Alone, it is the whole line: bytes the CNC sends are handed in with Receive() and reach the
// program at once. In front of another line (a pseudo-terminal with the virtual CNC on it), it
// is that line's driver: each byte goes on to it when it begins on the wire, so that a byte
// the queue dropped never reaches the CNC, and what the CNC sends comes from it.
class TPortModel final : public TComPort
{
    Q_OBJECT
public:
    // One byte on the line: when the program wrote it, and when it began and ended on the wire
    // (monotonic seconds, see Now()).
    struct TSent {
        std::uint8_t Value;
        double Written;
        double Start;
        double End;
    };

    static constexpr double Tick = 0.004; // s: one clock tick of a kernel built with HZ=250

    explicit TPortModel(QObject *parent = nullptr);
    // In front of Line, which it takes over as a child.
    explicit TPortModel(TComPort *line, QObject *parent = nullptr);

    void ApplySettings(const TComSettings &settings) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    // Drops what has not begun on the wire.
    void Purge() override;
    void PurgeInput() override;
    // With a line behind, what that line still holds counts too.
    qint64 OutputQueued() const override;
    // Queues the byte; with DrainEveryByte, then drains as a write followed by tcdrain does.
    bool WriteByte(std::uint8_t value) override;
    bool WritePending() const override { return false; }
    QByteArray ReadAll() override;
    TModemSignals ModemSignals() override
    {
        return m_line ? m_line->ModemSignals() : TModemSignals();
    }
    void Interrupt() override;

    // Sleeps in ticks until the transmitter is empty.
    void Drain();
    bool DrainEveryByte = false;

    // The CNC's bytes, arriving now; the time of each XOFF among them is kept.
    void Receive(const QByteArray &bytes);

    static double Now();
    const std::vector<TSent> &Sent() const { return m_sent; }
    QByteArray SentBytes() const;
    const std::vector<double> &XoffTimes() const { return m_xoffTimes; }
    // Bytes that had not fully left on the wire at `from` and that the program wrote before
    // `until`: what follows an XOFF that arrived at `from` until an XON at `until`.
    qint64 SentAfter(double from, double until) const;
    // The share of [first start, last end] during which the wire carried a byte.
    double LineUse() const;
    int Drains() const { return m_drains; }
    // The most bytes the queue held right after a write.
    qint64 MostQueued() const { return m_mostQueued; }
    void ClearRecord();

private:
    qint64 QueuedAt(double t) const;
    // Hands the line behind the bytes that have begun on the wire, and wakes for the next.
    void PassOn();
    void LineFailed(const QString &message);

    TComPort *m_line = nullptr;
    QTimer m_passOn;
    std::size_t m_passed = 0; // m_sent before this index have gone to the line behind
    bool m_open = false;
    std::vector<TSent> m_sent;
    std::size_t m_firstQueued = 0; // m_sent before this index have left
    double m_lineFree = 0;
    QByteArray m_received;
    std::vector<double> m_xoffTimes;
    int m_drains = 0;
    qint64 m_mostQueued = 0;
};
