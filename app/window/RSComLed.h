#pragma once

#include "transfer/RSComPort.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

// What a lamp shows: the port open, a modem line, or the traffic of one direction.
enum TComLedSignal : std::uint8_t { lsConn, lsRing, lsRLSD, lsDSR, lsCTS, lsTx, lsRx };

// A small round signal lamp bound to a serial port. It follows the port by itself: open or
// closed, the modem lines (read every PollInterval ms, and only while the port is open and has
// such lines), and a short flash for each byte sent or received. On a device without modem
// lines (a pseudo-terminal) those lamps simply stay dark.
class TComLed : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PollInterval = 100; // ms
    static constexpr int FlashTime = 60;     // ms a Tx or Rx lamp stays lit after a byte

    explicit TComLed(QWidget *parent = nullptr);
    TComLed(TComLedSignal ledSignal, QWidget *parent = nullptr);

    TComPort *ComPort() const { return m_port; }
    void SetComPort(TComPort *port);
    TComLedSignal LedSignal() const { return m_signal; }
    void SetLedSignal(TComLedSignal ledSignal);

    bool Lit() const { return m_lit; }
    // True while the lamp reads the modem lines.
    bool Polling() const { return m_poll.isActive(); }

    QSize sizeHint() const override;

signals:
    void LitChanged(bool lit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool ModemLamp() const;
    void Follow();
    void PollLines();
    void PortOpenChanged(bool open);
    void Flash();
    void SetLit(bool lit);

    QPointer<TComPort> m_port;
    TComLedSignal m_signal = lsConn;
    bool m_lit = false;
    QTimer m_poll;
    QTimer m_flash;
    QList<QMetaObject::Connection> m_connections;
};
