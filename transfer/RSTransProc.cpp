// The send and receive procedures of the transfer engine: the wait for the CNC's
// transmit-request code, the send of one file, the request for data and the receive of one file.
#include "transfer/RSTrans.h"

#include "config/RSCfgmng.h"
#include "platform/DeferredFile.h"
#include "platform/Error.h"
#include "transfer/RSCoding.h"

#include <QCoreApplication>
#include <QFile>

#include <utility>

using namespace Qt::StringLiterals;

namespace
{

constexpr std::uint8_t Sub = 26; // ends a file as far as reading goes
constexpr std::uint8_t Lf = 10;
constexpr std::uint8_t EiaEndOfBlock = 0x80;
constexpr qint64 FileBufferSize = 1024;

// A code or count of the machine's record as a number; raises Error naming the field (a text
// marked for translation).
int RecordNumber(const TCfgSerial &cfg, const QString &text, const char *what)
{
    int value = 0;
    if (!TMySerialCom::CodeValue(text, value))
        throw Error(
            QCoreApplication::translate("TMySerialCom",
                                        "The %1 \"%2\" of the machine \"%3\" is not a number.")
                .arg(QCoreApplication::translate("TMySerialCom", what), text, cfg.ConfigName));
    return value;
}

// The start and end codes of the record as numbers when a transfer searches them; -1 otherwise.
std::pair<int, int> StartEndCodes(const TCfgSerial &cfg, bool findStartEnd)
{
    if (!findStartEnd)
        return {-1, -1};
    const int startCode =
        RecordNumber(cfg, cfg.StartCode, QT_TRANSLATE_NOOP("TMySerialCom", "start code"));
    return {startCode,
            RecordNumber(cfg, cfg.EndCode, QT_TRANSLATE_NOOP("TMySerialCom", "end code"))};
}

// Reads a file through a buffer of FileBufferSize bytes; the character SUB ends it. Never holds
// more of the file than that buffer, so that a part program of any size is drip-fed.
class TFileReader
{
public:
    explicit TFileReader(QFile &file) : m_file(file)
    {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw Error(
                QCoreApplication::translate("TMySerialCom", "The file \"%1\" cannot be read: %2")
                    .arg(m_file.fileName(), m_file.errorString()));
        m_expected = m_file.size();
    }

    // The next character; false at the end of the file or at SUB.
    bool Next(std::uint8_t &c)
    {
        if (AtEnd())
            return false;
        c = static_cast<std::uint8_t>(m_buffer[m_pos++]);
        if (c == Sub) {
            m_ended = true;
            return false;
        }
        return true;
    }

    bool AtEnd()
    {
        if (m_ended)
            return true;
        if (m_pos < m_size)
            return false;
        m_pos = 0;
        m_size = m_file.read(m_buffer, FileBufferSize);
        if (m_size < 0) {
            m_size = 0;
            throw Error(
                QCoreApplication::translate("TMySerialCom", "The file \"%1\" cannot be read: %2")
                    .arg(m_file.fileName(), m_file.errorString()));
        }
        m_read += m_size;
        m_ended = m_size == 0;
        // A file cut short meanwhile (by another program) would end the program early
        // without a word.
        if (m_ended && m_read < m_expected)
            throw Error(QCoreApplication::translate(
                            "TMySerialCom",
                            "The file \"%1\" became shorter while it was being sent: it ended "
                            "after %2 of its %3 bytes.")
                            .arg(m_file.fileName())
                            .arg(m_read)
                            .arg(m_expected));
        return m_ended;
    }

private:
    QFile &m_file;
    qint64 m_expected = 0; // the size when the send began
    qint64 m_read = 0;
    char m_buffer[FileBufferSize];
    qint64 m_pos = 0;
    qint64 m_size = 0;
    bool m_ended = false;
};

[[noreturn]] void CannotWrite(const QString &fileName, const QString &why)
{
    throw Error(QCoreApplication::translate("TMySerialCom", "The file \"%1\" cannot be written: %2")
                    .arg(fileName, why));
}

void WriteAll(TDeferredFile &file, const QString &fileName, const QByteArray &bytes)
{
    if (!bytes.isEmpty() && !file.write(bytes))
        CannotWrite(fileName, file.errorString());
}

} // namespace

void TMySerialCom::WaitForSending()
{
    emit OnStatusChange(scWaitingForSignal);
    SetStopped(false);
    try {
        // The request code comes before any flow control applies.
        SetupPort(false);
        if (OpenComPort()) {
            WaitingForSignal = true;
            WaitUntil([this] { return !WaitingForSignal; });
            WaitingForSignal = false;
        }
        CloseComPort();
    } catch (...) {
        WaitingForSignal = false;
        SetStopped(true);
        throw;
    }
}

std::uint8_t TMySerialCom::SendFile(const QString &FileName)
{
    emit OnStatusChange(scSendingFile);
    Receiving = false;
    XoffActive = false;
    try {
        // A child while it is open, so that a progress display can see how far the send is.
        QFile file(FileName, this);
        file.setObjectName(u"TransferFile"_s);
        TFileReader reader(file);
        InBuffer.clear();
        OutBuffer.clear();

        // Every number is taken before the first byte goes out: a record that cannot be used
        // sends nothing, rather than a whole file and then a failure.
        const TCfgSerial &cfg = *m_config;
        const int startNuls = RecordNumber(
            cfg, cfg.StartNullChar,
            QT_TRANSLATE_NOOP("TMySerialCom", "number of NUL characters before a file"));
        const int endNuls = RecordNumber(
            cfg, cfg.EndNullChar,
            QT_TRANSLATE_NOOP("TMySerialCom", "number of NUL characters after a file"));
        int linesToDrop =
            RecordNumber(cfg, cfg.SendRemoveLines,
                         QT_TRANSLATE_NOOP("TMySerialCom", "number of lines to remove on sending"));
        const bool findStartEnd = cfg.SendFindStartEnd;
        const auto [startCode, endCode] = StartEndCodes(cfg, findStartEnd);
        const int coding = cfg.Coding;
        const bool sendStartCode = m_sendingMode == 0 || m_sendingMode == 1;
        const bool sendEndCode = m_sendingMode == 0 || m_sendingMode == 3;

        for (int i = 0; i < startNuls && !m_stopped; ++i)
            SendByte(0, true);
        if (m_stopped)
            return 0;

        std::uint8_t c = 0;
        while (linesToDrop > 0) {
            if (!reader.Next(c)) {
                SetStopped(true);
                return 1;
            }
            if (c == Lf)
                --linesToDrop;
        }

        if (findStartEnd) {
            bool found = false;
            while (!found && reader.Next(c))
                found = c == startCode;
            if (!found) {
                SetStopped(true);
                return 2;
            }
            if (sendStartCode)
                InBuffer.append(char(c));
        }

        const auto sendOut = [this](qsizetype keep) {
            while (OutBuffer.size() > keep && !m_stopped) {
                SendByte(static_cast<std::uint8_t>(OutBuffer.at(0)), false);
                OutBuffer.remove(0, 1);
            }
        };

        bool endRead = false;
        while (!endRead && !m_stopped && !reader.AtEnd()) {
            while (InBuffer.size() < LookAhead && !m_stopped && reader.Next(c)) {
                if (findStartEnd && c == endCode) {
                    endRead = true;
                    if (sendEndCode)
                        InBuffer.append(char(c));
                    break;
                }
                InBuffer.append(char(c));
            }
            EncodeStep(coding, InBuffer, OutBuffer);
            sendOut(LookAhead);
            PumpMessages();
        }
        if (!m_stopped) {
            while (!InBuffer.isEmpty())
                EncodeStep(coding, InBuffer, OutBuffer);
            sendOut(0);
        }
        for (int i = 0; i < endNuls && !m_stopped; ++i)
            SendByte(0, true);
        return 0;
    } catch (...) {
        SetStopped(true);
        throw;
    }
}

void TMySerialCom::AskForData()
{
    emit OnStatusChange(scRequestingData);
    try {
        const TCfgSerial &cfg = *m_config;
        const int code = RecordNumber(cfg, cfg.SendCode,
                                      QT_TRANSLATE_NOOP("TMySerialCom", "transmit-request code"));
        if (code < 0 || code > 255)
            throw Error(QCoreApplication::translate(
                            "TMySerialCom",
                            "The transmit-request code \"%1\" of the machine \"%2\" is not a "
                            "character code (0 to 255).")
                            .arg(cfg.SendCode, cfg.ConfigName));
        if (code == TComSettings::XonChar)
            SendByte(TComSettings::XoffChar, true);
        // The CNC may answer the request at once. No pump may run between the request and the
        // start of the receive (the wait for an XON of a send does one), or the first bytes of
        // the answer would be watched instead of stored; before a receive there is no XOFF of
        // the CNC to wait for.
        const std::uint8_t flowMode = std::exchange(FlowMode, std::uint8_t(0));
        SendByte(std::uint8_t(code), true);
        FlowMode = flowMode;
    } catch (...) {
        SetStopped(true);
        throw;
    }
}

bool TMySerialCom::ReceiveFile(const QString &FileName)
{
    emit OnStatusChange(scReceivingFile);
    Receiving = true;
    XoffActive = false;
    struct EndReceiving {
        bool &receiving;
        ~EndReceiving() { receiving = false; }
    } endReceiving{Receiving};

    try {
        // The numbers are taken before the file is created, so that a record that cannot be
        // used leaves an existing file alone.
        const TCfgSerial &cfg = *m_config;
        int linesToDrop = RecordNumber(
            cfg, cfg.ReceiveRemoveLines,
            QT_TRANSLATE_NOOP("TMySerialCom", "number of lines to remove on receiving"));
        const bool findStartEnd = cfg.ReceiveFindStartEnd;
        const auto [startCode, endCode] = StartEndCodes(cfg, findStartEnd);
        const int coding = cfg.Coding;
        // An EIA line ends its lines with its end-of-block code and never with LF.
        const char lineEnd = char(coding == 2 ? EiaEndOfBlock : Lf);

        // The old file stays until the first bytes have come.
        TDeferredFile file(FileName);
        if (!file.open())
            CannotWrite(FileName, file.errorString());
        InBuffer.clear();
        OutBuffer.clear();

        // The end of a turn: sleeps in the event loop while no more than Idle characters wait
        // (the port's bytes, Cancel and the window's timer wake it). The XON that may go out
        // first looks at the queue too, and what it brings is not left waiting for the next
        // event.
        const auto turn = [this](qsizetype idle) {
            CheckXon();
            PumpMessages(InBuffer.size() <= idle);
        };

        while (linesToDrop > 0 && !m_stopped) {
            qsizetype taken = 0;
            while (InBuffer.size() - taken > LookAhead && linesToDrop > 0) {
                if (InBuffer.at(taken++) == lineEnd)
                    --linesToDrop;
            }
            InBuffer.remove(0, taken);
            if (linesToDrop > 0)
                turn(LookAhead);
        }
        if (m_stopped)
            return false;

        if (findStartEnd) {
            bool found = false;
            while (!found && !m_stopped) {
                qsizetype i = 0;
                for (; i < InBuffer.size() && !found; ++i) {
                    const auto b = static_cast<unsigned char>(InBuffer.at(i));
                    found = (coding == 2 ? EiaToAscii(b) : b) == startCode;
                }
                // The start code stays first in the buffer.
                InBuffer.remove(0, found ? i - 1 : i);
                if (!found)
                    turn(0);
            }
        }

        bool endFound = false;
        const auto endCodeFirst = [&] {
            return findStartEnd && !InBuffer.isEmpty() &&
                   ReceivedCodeValue(coding, InBuffer) == endCode;
        };
        while (!endFound && !m_stopped) {
            while (InBuffer.size() > LookAhead) {
                DecodeStep(coding, InBuffer, OutBuffer);
                if (endCodeFirst()) {
                    // Whatever came after the end code is not part of the program.
                    endFound = true;
                    InBuffer.truncate(1);
                    break;
                }
            }
            if (!endFound) {
                const qsizetype ready = OutBuffer.size() - LookAhead;
                if (ready > 0) {
                    WriteAll(file, FileName, OutBuffer.first(ready));
                    OutBuffer.remove(0, ready);
                }
                turn(LookAhead);
            }
        }

        // The end code, or a stop: what waits is decoded and stored. No pump runs from here on,
        // so nothing that arrives later is stored.
        while (!InBuffer.isEmpty()) {
            DecodeStep(coding, InBuffer, OutBuffer);
            if (!endFound && endCodeFirst()) {
                endFound = true;
                InBuffer.truncate(1);
            }
        }
        WriteAll(file, FileName, OutBuffer);
        OutBuffer.clear();
        if (!file.close())
            CannotWrite(FileName, file.errorString());
        return file.placed();
    } catch (...) {
        SetStopped(true);
        throw;
    }
}
