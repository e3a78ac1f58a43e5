// The send and receive procedures of the transfer engine: the wait for the CNC's
// transmit-request code, the send of one file, the request for data and the receive of one file.
#include "transfer/RSTrans.h"

#include "config/RSCfgmng.h"
#include "platform/DeferredFile.h"
#include "platform/Error.h"
#include "platform/FileError.h"
#include "transfer/RSCoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr std::uint8_t Sub = 26; // ends a file as far as reading goes
constexpr std::uint8_t Lf = 10;
constexpr std::uint8_t EiaEndOfBlock = 0x80;
constexpr qint64 FileBufferSize = 1024;
// The most tape feed a receive holds back before the first byte of a program.
constexpr qsizetype MaxHeldFeed = 64 * 1024;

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

// A code of the machine's record as a character code; raises Error naming the field (a text
// marked for translation).
std::uint8_t RecordCharacter(const TCfgSerial &cfg, const QString &text, const char *what)
{
    const int value = RecordNumber(cfg, text, what);
    if (value < 0 || value > 255)
        throw Error(
            QCoreApplication::translate(
                "TMySerialCom",
                "The %1 \"%2\" of the machine \"%3\" is not a character code (0 to 255).")
                .arg(QCoreApplication::translate("TMySerialCom", what), text, cfg.ConfigName));
    return std::uint8_t(value);
}

// The start and end codes of the record when a transfer searches them; -1 otherwise.
std::pair<int, int> StartEndCodes(const TCfgSerial &cfg, bool findStartEnd)
{
    if (!findStartEnd)
        return {-1, -1};
    const TMachineCodes codes = TMySerialCom::ReadCodes(cfg);
    return {codes.Start, codes.End};
}

} // namespace

TMachineCodes TMySerialCom::ReadCodes(const TCfgSerial &cfg)
{
    return {RecordCharacter(cfg, cfg.StartCode, QT_TRANSLATE_NOOP("TMySerialCom", "start code")),
            RecordCharacter(cfg, cfg.EndCode, QT_TRANSLATE_NOOP("TMySerialCom", "end code"))};
}

namespace
{

// Reads a file through a buffer of FileBufferSize bytes; the character SUB ends it. Never holds
// more of the file than that buffer, so that a part program of any size is drip-fed. A file that
// is open already is read from where it stands.
class TFileReader
{
public:
    TFileReader(QIODevice &file, const QString &fileName) : m_file(file), m_fileName(fileName)
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw Error(
                QCoreApplication::translate("TMySerialCom", "The file \"%1\" cannot be read: %2")
                    .arg(m_fileName, m_file.errorString()));
        m_expected = m_file.size() - m_file.pos();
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
                    .arg(m_fileName, m_file.errorString()));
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
                            .arg(m_fileName, QString::number(m_read), QString::number(m_expected)));
        return m_ended;
    }

private:
    QIODevice &m_file;
    QString m_fileName;
    qint64 m_expected = 0; // the size when the send began
    qint64 m_read = 0;
    char m_buffer[FileBufferSize];
    qint64 m_pos = 0;
    qint64 m_size = 0;
    bool m_ended = false;
};

// True when the first character waiting gives the end code; a negative endCode matches nothing
// (no end code is searched).
bool EndCodeFirst(int coding, int endCode, const QByteArray &in)
{
    return endCode >= 0 && ReceivedCodeValue(coding, in) == endCode;
}

// What came after the end code is not part of the program: it is returned, and the end code
// stays alone in In.
QByteArray SplitAtEndCode(QByteArray &in)
{
    QByteArray after = in.sliced(1);
    in.truncate(1);
    return after;
}

// Decodes every character that waits, as the end of a receive does, with the end-code test
// after each step: true when the end code turned up, which is then the last character decoded
// (what followed it goes to After).
bool DecodeRest(int coding, int endCode, QByteArray &in, QByteArray &out, QByteArray &after)
{
    bool endFound = false;
    while (!in.isEmpty()) {
        DecodeStep(coding, in, out);
        if (!endFound && EndCodeFirst(coding, endCode, in)) {
            endFound = true;
            after = SplitAtEndCode(in);
        }
    }
    return endFound;
}

// True when Out holds, from From up to To, a byte that carries a program.
bool HoldsPunch(const QByteArray &out, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!TMySerialCom::IsFeed(static_cast<std::uint8_t>(out.at(i))))
            return true;
    }
    return false;
}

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
    // A child while it is open, so that a progress display can see how far the send is.
    QFile file(FileName, this);
    file.setObjectName(u"TransferFile"_s);
    return SendFile(file, FileName);
}

std::uint8_t TMySerialCom::SendFile(QIODevice &File, const QString &FileName)
{
    emit OnStatusChange(scSendingFile);
    Receiving = false;
    XoffActive = false;
    // What came before the send is no reply to it; what comes during it is flow control.
    const QScopedValueRollback sending(m_sending, true);
    m_idleInput.clear();
    try {
        TFileReader reader(File, FileName);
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

        if (startNuls > 0)
            SendBytes(QByteArray(startNuls, '\0').constData(), startNuls, true);
        if (m_stopped)
            return 0;

        std::uint8_t c = 0;
        while (linesToDrop > 0) {
            if (!reader.Next(c)) {
                StopKeepingOutput();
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
                StopKeepingOutput();
                return 2;
            }
            if (sendStartCode)
                InBuffer.append(char(c));
        }

        const auto sendOut = [this](qsizetype keep) {
            if (OutBuffer.size() > keep)
                OutBuffer.remove(0,
                                 SendBytes(OutBuffer.constData(), OutBuffer.size() - keep, false));
        };

        // A turn reads a run of characters and codes them; each step sees at least LookAhead
        // characters, as long as the file has them, and leaves them to the next turn.
        constexpr qsizetype Run = 512;
        bool endRead = false;
        while (!endRead && !m_stopped && !reader.AtEnd()) {
            while (InBuffer.size() < LookAhead + Run && reader.Next(c)) {
                if (findStartEnd && c == endCode) {
                    endRead = true;
                    if (sendEndCode)
                        InBuffer.append(char(c));
                    break;
                }
                InBuffer.append(char(c));
            }
            while (InBuffer.size() >= LookAhead)
                EncodeStep(coding, InBuffer, OutBuffer);
            sendOut(LookAhead);
            PumpIfDue();
        }
        if (!m_stopped) {
            while (!InBuffer.isEmpty())
                EncodeStep(coding, InBuffer, OutBuffer);
            sendOut(0);
        }
        if (endNuls > 0 && !m_stopped)
            SendBytes(QByteArray(endNuls, '\0').constData(), endNuls, true);
        return 0;
    } catch (...) {
        // A file that cannot be read, or a record that cannot be used, cuts this file short;
        // what went out before it stays sent, unless the user had already stopped the send.
        if (!m_stopped)
            StopKeepingOutput();
        throw;
    }
}

void TMySerialCom::AskForData()
{
    emit OnStatusChange(scRequestingData);
    try {
        const TCfgSerial &cfg = *m_config;
        const std::uint8_t code = RecordCharacter(
            cfg, cfg.SendCode, QT_TRANSLATE_NOOP("TMySerialCom", "transmit-request code"));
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

int TMySerialCom::ReadPaceMs(const TComSettings &settings)
{
    return int(std::clamp(1024 * CharacterTime(settings) * 1000, 1.0, 20.0));
}

double TMySerialCom::QuietTime(const TComSettings &settings)
{
    return std::clamp(10 * CharacterTime(settings), 0.02, 0.5);
}

bool TMySerialCom::ReceiveFile(const QString &FileName, double IdleSeconds)
{
    emit OnStatusChange(scReceivingFile);
    Receiving = true;
    XoffActive = false;
    m_rxStored = 0;
    m_receiveEnd = TReceiveEnd::Stopped;
    m_onlyFeed = false;
    m_rxDropped = 0;
    const auto endReceiving = qScopeGuard([this] {
        Receiving = false;
        m_comPort->SetReadPace(0);
    });
    m_comPort->SetReadPace(ReadPaceMs(m_comPort->Settings()));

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

        // The old file stays until the first bytes have come, and the new one is made only
        // then; the folder is looked at now, without a descriptor.
        m_receivedInto = FileName;
        const auto otherwise = [&](const QString &why) {
            const QString other = m_receiveFallback && m_receivedInto == FileName
                                      ? m_receiveFallback(why)
                                      : QString();
            if (other.isEmpty())
                CannotWrite(m_receivedInto, why);
            m_receivedInto = other;
        };
        const QByteArray folder = QFile::encodeName(QFileInfo(FileName).absolutePath());
        if (::access(folder.constData(), W_OK) != 0)
            otherwise(SystemErrorText(errno));
        std::optional<TDeferredFile> file;
        const auto ensureOpen = [&] {
            while (!file) {
                file.emplace(m_receivedInto);
                if (!file->open()) {
                    const QString why = file->errorString();
                    file.reset();
                    otherwise(why);
                }
            }
        };
        qint64 written = 0;
        const auto store = [&](const QByteArray &bytes) {
            const qint64 room = m_maxReceiveBytes > 0 ? m_maxReceiveBytes - written : bytes.size();
            const qint64 kept = std::clamp<qint64>(room, 0, bytes.size());
            if (kept > 0)
                ensureOpen();
            if (file)
                WriteAll(*file, m_receivedInto, kept < bytes.size() ? bytes.first(kept) : bytes);
            written += kept;
            m_rxDropped += bytes.size() - kept;
        };
        // What came since the port was opened, before the receive began, is the program's start.
        InBuffer = std::exchange(m_idleInput, QByteArray());
        OutBuffer.clear();

        // The end of a turn: the XON once the loop has taken enough, then a sleep in the event
        // loop while no more than Idle characters wait (the port's bytes, Cancel and the
        // window's timer wake it).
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

        // What arrived with a stop is still searched: nothing before the start code is
        // stored, and nothing at all when it never came. The start code stays first in the
        // buffer.
        const auto findStartCode = [&] {
            bool found = false;
            for (;;) {
                qsizetype i = 0;
                for (; i < InBuffer.size() && !found; ++i) {
                    const auto b = static_cast<unsigned char>(InBuffer.at(i));
                    found = (coding == 2 ? EiaToAscii(b) : b) == startCode;
                }
                const qsizetype skipped = found ? i - 1 : i;
                m_skippedBeforeStart +=
                    std::count_if(InBuffer.cbegin(), InBuffer.cbegin() + skipped,
                                  [](char c) { return !IsFeed(static_cast<std::uint8_t>(c)); });
                InBuffer.remove(0, skipped);
                if (found || m_stopped)
                    break;
                turn(0);
            }
        };
        if (findStartEnd)
            findStartCode();

        // Until the program's first punched byte, what is decoded stays in OutBuffer: a receive
        // of tape feed or flow control alone makes no file. Searched is how much of OutBuffer
        // has been looked at; the start code, first in it, is no punched byte. A line that
        // brings nothing else without end (a break on the line reads as NULs) goes to the file
        // after a while, rather than into memory.
        bool begun = false;
        qsizetype searched = findStartEnd ? 1 : 0;
        const auto programBegun = [&] {
            if (!begun) {
                begun = HoldsPunch(OutBuffer, searched, OutBuffer.size()) ||
                        OutBuffer.size() > MaxHeldFeed;
                searched = std::max(searched, OutBuffer.size());
            }
            return begun;
        };

        // The pauses of the line. A CNC sends nothing after its end code, which a step
        // recognises only with more characters behind it: once the line has been quiet for a
        // moment, what waits is decoded on trial, and kept when it holds the end code. With an
        // idle time, a program that has begun ends after that long without a byte.
        const qint64 quietMs = qCeil(QuietTime(m_comPort->Settings()) * 1000);
        const qint64 idleMs = IdleSeconds > 0 ? qCeil(IdleSeconds * 1000) : 0;
        QElapsedTimer clock;
        clock.start();
        qint64 lastByteMs = 0;
        std::uint64_t bytesSeen = m_rxStored;
        bool looked = false; // what waits has been tried since the last byte
        QTimer wake;         // wakes the sleeping turn when a pause is over
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        qint64 wakeAtMs = 0;

        bool endFound = false;
        while (!endFound && !m_stopped) {
            while (InBuffer.size() > LookAhead) {
                DecodeStep(coding, InBuffer, OutBuffer);
                if (!EndCodeFirst(coding, endCode, InBuffer))
                    continue;
                if (!programBegun()) {
                    // An end code straight after the start code, as the tail of a program cut
                    // short leaves it: the program starts anew at the next start code.
                    OutBuffer.clear();
                    searched = 1;
                    findStartCode();
                    if (m_stopped)
                        break;
                    continue;
                }
                // A kept port's next receive starts with what followed (a CNC that punches
                // its programs back to back); a port that is not kept keeps none of it.
                endFound = true;
                KeepIdleInput(SplitAtEndCode(InBuffer));
                break;
            }
            if (endFound || m_stopped)
                break;
            const qsizetype ready = programBegun() ? OutBuffer.size() - LookAhead : 0;
            if (ready > 0) {
                store(OutBuffer.first(ready));
                OutBuffer.remove(0, ready);
            }

            const qint64 nowMs = clock.elapsed();
            if (m_rxStored == bytesSeen &&
                nowMs - lastByteMs >= std::min(quietMs, idleMs > 0 ? idleMs : quietMs)) {
                // The port may hold bytes back for its read pace: a pause is judged on all that
                // came.
                ComPortRxChar();
                if (m_rxStored != bytesSeen)
                    continue;
            }
            if (m_rxStored != bytesSeen) {
                bytesSeen = m_rxStored;
                lastByteMs = nowMs;
                looked = false;
            }
            const qint64 restMs = nowMs - lastByteMs;
            if (findStartEnd && !looked && restMs >= quietMs) {
                looked = true;
                QByteArray in = InBuffer;
                QByteArray out = OutBuffer;
                QByteArray after;
                // The end code is the last character decoded: what comes before it must hold
                // the program.
                if (DecodeRest(coding, endCode, in, out, after) &&
                    (begun || HoldsPunch(out, searched, out.size() - 1))) {
                    InBuffer = in;
                    OutBuffer = out;
                    KeepIdleInput(after);
                    endFound = true;
                    break;
                }
            }
            const bool idleRuns = idleMs > 0 && m_rxStored > 0;
            if (idleRuns && restMs >= idleMs) {
                m_receiveEnd = TReceiveEnd::Idle;
                break;
            }
            qint64 nextMs = -1;
            if (findStartEnd && !looked)
                nextMs = lastByteMs + quietMs;
            if (idleRuns && (nextMs < 0 || lastByteMs + idleMs < nextMs))
                nextMs = lastByteMs + idleMs;
            if (nextMs >= 0 && (!wake.isActive() || nextMs < wakeAtMs)) {
                wakeAtMs = nextMs;
                wake.start(int(std::min<qint64>(nextMs - nowMs, std::numeric_limits<int>::max())));
            }
            turn(LookAhead);
        }

        // The end code, a stop or the idle time: what waits is decoded and stored. No pump runs
        // from here on, so nothing that arrives later is stored.
        QByteArray after;
        const bool endInRest =
            DecodeRest(coding, endFound ? -1 : endCode, InBuffer, OutBuffer, after);
        KeepIdleInput(after);
        const bool program =
            begun || HoldsPunch(OutBuffer, searched, OutBuffer.size() - (endInRest ? 1 : 0));
        if (endFound || (endInRest && program))
            m_receiveEnd = TReceiveEnd::EndCode;
        if (program)
            store(OutBuffer);
        else
            m_onlyFeed = m_rxStored > 0 || !OutBuffer.isEmpty();
        OutBuffer.clear();
        if (!file)
            return false;
        if (!file->close())
            CannotWrite(m_receivedInto, file->errorString());
        return file->placed();
    } catch (...) {
        m_receiveEnd = TReceiveEnd::Failed;
        SetStopped(true);
        throw;
    }
}
