/*
 * Puts one concrete line, a local serial port or a network one, behind TComPort and re-emits the
 * line's signals as its own. ApplySettings swaps the line when the port name crosses between a
 * network address and a device, reopening the new line if the old one was open.
 */
#include "transfer/RSNamedPort.h"

#include "platform/PortName.h"
#include "transfer/RSLocalPort.h"
#include "transfer/RSNetPort.h"

#include <utility>

TNamedComPort::TNamedComPort(QObject *parent) : TComPort(parent)
{
    Use(new TLocalComPort(this));
}

void TNamedComPort::Use(TComPort *line)
{
    m_line = line;
    // Re-emitted so that whoever connects to this object keeps hearing after the line is replaced.
    connect(line, &TComPort::RxChar, this, &TComPort::RxChar);
    connect(line, &TComPort::WriteDone, this, &TComPort::WriteDone);
    connect(line, &TComPort::OpenChanged, this, &TComPort::OpenChanged);
    connect(line, &TComPort::Failed, this, &TComPort::Failed);
    connect(line, &TComPort::TxActivity, this, &TComPort::TxActivity);
    connect(line, &TComPort::RxActivity, this, &TComPort::RxActivity);
}

void TNamedComPort::ApplySettings(const TComSettings &settings)
{
    m_settings = settings;
    const bool network = IsNetPortName(settings.Port);
    // Same kind of line: it applies the settings itself, reopening on a port change.
    if (network == (qobject_cast<TNetComPort *>(m_line) != nullptr)) {
        m_line->ApplySettings(settings);
        return;
    }
    // From a serial port to a network one or back: the new line opens where the old one was
    // open.
    const bool wasOpen = m_line->IsOpen();
    m_line->Close();
    delete std::exchange(m_line, nullptr);
    if (network)
        Use(new TNetComPort(this));
    else
        Use(new TLocalComPort(this));
    // Settings first: Open reads the port name from them.
    m_line->ApplySettings(settings);
    if (wasOpen)
        m_line->Open();
}
