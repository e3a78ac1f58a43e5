#pragma once

#include "transfer/RSComPort.h"

// The port the engine drives: a serial port on this computer or a device server on the
// network, chosen by the port name each time the settings are applied.
class TNamedComPort final : public TComPort
{
    Q_OBJECT
public:
    explicit TNamedComPort(QObject *parent = nullptr);

    void ApplySettings(const TComSettings &settings) override;
    void Open() override { m_line->Open(); }
    void Close() override { m_line->Close(); }
    bool IsOpen() const override { return m_line->IsOpen(); }
    void Purge() override { m_line->Purge(); }
    void PurgeInput() override { m_line->PurgeInput(); }
    qint64 OutputQueued() const override { return m_line->OutputQueued(); }
    bool WriteByte(std::uint8_t value) override { return m_line->WriteByte(value); }
    qint64 WriteBytes(const char *data, qint64 size) override
    {
        return m_line->WriteBytes(data, size);
    }
    bool WritePending() const override { return m_line->WritePending(); }
    QByteArray ReadAll() override { return m_line->ReadAll(); }
    void SetReadPace(int ms) override { m_line->SetReadPace(ms); }
    TModemSignals ModemSignals() override { return m_line->ModemSignals(); }
    void Interrupt() override { m_line->Interrupt(); }

    // The line in use now.
    TComPort *Line() const { return m_line; }

private:
    void Use(TComPort *line);

    TComPort *m_line = nullptr;
};
