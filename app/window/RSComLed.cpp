/*
 * Drives a lamp widget from a serial port's signals and open state. SetComPort drops the previous
 * connections and always connects OpenChanged, plus TxActivity or RxActivity according to the
 * lamp's kind. Follow then brings the lamp in line with the port's current state. PortOpenChanged
 * picks a behaviour per kind: the connection lamp mirrors open, modem lamps start or stop the poll
 * timer that reads the lines, and traffic lamps only go dark on close. Every change of the lit
 * state passes through SetLit, which repaints and emits LitChanged only on a real change.
 */
#include "app/window/RSComLed.h"

#include <QPainter>
#include <QRadialGradient>

TComLed::TComLed(QWidget *parent) : TComLed(lsConn, parent) {}

TComLed::TComLed(TComLedSignal ledSignal, QWidget *parent) : QWidget(parent), m_signal(ledSignal)
{
    m_poll.setInterval(PollInterval);
    m_flash.setSingleShot(true);
    m_flash.setInterval(FlashTime);
    connect(&m_poll, &QTimer::timeout, this, &TComLed::PollLines);
    connect(&m_flash, &QTimer::timeout, this, [this] { SetLit(false); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TComLed::SetComPort(TComPort *port)
{
    // The old connections must go before new ones are made, or a lamp switched from Tx to Rx would
    // keep flashing for both directions, or for a port it no longer shows.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_port = port;
    if (m_port) {
        m_connections << connect(m_port, &TComPort::OpenChanged, this, &TComLed::PortOpenChanged);
        if (m_signal == lsTx)
            m_connections << connect(m_port, &TComPort::TxActivity, this, &TComLed::Flash);
        if (m_signal == lsRx)
            m_connections << connect(m_port, &TComPort::RxActivity, this, &TComLed::Flash);
    }
    Follow();
}

void TComLed::SetLedSignal(TComLedSignal ledSignal)
{
    m_signal = ledSignal;
    // Rebinds to the same port so that the connections match the new kind.
    SetComPort(m_port);
}

bool TComLed::ModemLamp() const
{
    return m_signal == lsRing || m_signal == lsRLSD || m_signal == lsDSR || m_signal == lsCTS;
}

void TComLed::Follow()
{
    // A pending flash timeout is stopped so it cannot darken the lamp after the state has been
    // reapplied.
    m_flash.stop();
    PortOpenChanged(m_port && m_port->IsOpen());
}

void TComLed::PortOpenChanged(bool open)
{
    if (m_signal == lsConn) {
        SetLit(open);
        return;
    }
    if (ModemLamp()) {
        if (open) {
            m_poll.start();
            // Reads the lines at once instead of waiting a full PollInterval (100 ms) for the
            // first reading.
            PollLines();
        } else {
            m_poll.stop();
            SetLit(false);
        }
        return;
    }
    // Tx and Rx lamps light only through Flash; closing the port cancels a pending flash and
    // darkens them.
    if (!open) {
        m_flash.stop();
        SetLit(false);
    }
}

void TComLed::PollLines()
{
    if (!m_port || !m_port->IsOpen()) {
        m_poll.stop();
        SetLit(false);
        return;
    }
    const TModemSignals lines = m_port->ModemSignals();
    if (!lines.Available) {
        // No modem lines on this device: nothing to follow until it is opened again.
        m_poll.stop();
        SetLit(false);
        return;
    }
    switch (m_signal) {
    case lsRing:
        SetLit(lines.Ring);
        break;
    case lsRLSD:
        SetLit(lines.RLSD);
        break;
    case lsDSR:
        SetLit(lines.DSR);
        break;
    case lsCTS:
        SetLit(lines.CTS);
        break;
    default:
        break;
    }
}

void TComLed::Flash()
{
    SetLit(true);
    // Restarting the single-shot timer extends the flash. Bytes arriving less than FlashTime apart
    // keep the lamp lit without a break, and it goes dark 60 ms after the last one.
    m_flash.start();
}

void TComLed::SetLit(bool lit)
{
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
    emit LitChanged(lit);
}

QSize TComLed::sizeHint() const
{
    return {14, 14};
}

void TComLed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle's diameter is the smaller side less 2 px, and the circle is centred; e.g. a 14×20
    // widget gives a 12 px circle at (1, 4).
    const qreal side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor base = m_lit ? QColor(40, 220, 40) : QColor(30, 70, 30);
    // The gradient's focus sits up and left of the centre by a fifth of the diameter, which gives
    // a highlight; the lit lamp's highlight is brighter.
    QRadialGradient g(r.center() - QPointF(side / 5, side / 5), side / 1.5);
    g.setColorAt(0, m_lit ? base.lighter(170) : base.lighter(130));
    g.setColorAt(1, base);
    p.setPen(QPen(palette().color(QPalette::Shadow), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}
