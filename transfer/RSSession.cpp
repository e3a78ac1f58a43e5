/*
 * Runs the send and receive commands of the serial engine for a front end, and writes the engine's
 * status changes and data bytes to the log with their times. The constructor connects the engine's
 * signals to the session's handlers. BeginCommand resets the counters and the clock, and
 * EndCommand saves the log and reports the end. Send and Receive wrap their work in a TOnExit
 * guard, so the port is closed and the front end is told on every way out, exceptions included.
 * Progress turns the counters into the figures of TTransferProgress, which Percent, Rate and
 * MsLeft then read.
 */
#include "transfer/RSSession.h"

#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "log/RSLog.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace
{

// Forty-three dashes: they frame the configuration summary at the start of each command and close
// its log at the end.
const QString Separator(43, u'-');

QString YesNo(bool value)
{
    return value ? u"yes"_s : u"no"_s;
}

// Runs its action when the scope is left, by any way.
template <typename F> class TOnExit
{
public:
    // The action is held by value. Copying is deleted, so the action runs exactly once, when the
    // one owner is destroyed.
    explicit TOnExit(F f) : m_f(std::move(f)) {}
    ~TOnExit()
    {
        // May run while an error unwinds: nothing may leave it.
        try {
            m_f();
        } catch (...) {
            ReportCurrentException();
        }
    }
    TOnExit(const TOnExit &) = delete;
    TOnExit &operator=(const TOnExit &) = delete;

private:
    F m_f;
};

} // namespace

TTransferFrontEnd::~TTransferFrontEnd() = default;

// Returns -1 for a receive or an unknown total, and 100 for an empty total. For example, Done 250
// of Total 1000 gives 25; the clamp keeps a Done above Total at 100.
int TTransferProgress::Percent() const
{
    if (Kind != TTransferFrontEnd::TKind::Send || Total < 0)
        return -1;
    if (Total == 0)
        return 100;
    return int(std::clamp<qint64>(Done * 100 / Total, 0, 100));
}

// The windowed rate is used once the meter has one, and the average before that. Either is capped
// at the line's rate when that is known: a RecentRate of 1200 on a line of 960 gives 960.
double TTransferProgress::Rate() const
{
    if (RecentRate < 0)
        return AverageRate();
    return LineRate > 0 ? std::min(RecentRate, LineRate) : RecentRate;
}

double TTransferProgress::AverageRate() const
{
    // With no time elapsed or no byte done there is no rate to compute, so 0 is returned.
    if (ElapsedMs == 0 || Done <= 0)
        return 0;
    const double rate = double(Done) * 1000.0 / double(ElapsedMs);
    return LineRate > 0 ? std::min(rate, LineRate) : rate;
}

// Returns -1 when the time left cannot be known. For example, Total 10000, Done 4000 and a rate of
// 1000 B/s give 6000 ms. The left == 0 test comes before the rate test, so a finished send reports
// 0 even when its rate is 0.
qint64 TTransferProgress::MsLeft() const
{
    if (Kind != TTransferFrontEnd::TKind::Send || Total < 0 || Done <= 0)
        return -1;
    const qint64 left = std::max<qint64>(0, Total - Done);
    const double rate = Rate();
    if (left == 0)
        return 0;
    if (rate <= 0)
        return -1;
    return qint64(double(left) * 1000.0 / rate);
}

// Samples are kept at least 100 ms apart. The oldest one is dropped while the second-oldest is
// still WindowMs old or more, so the window spans at least WindowMs once there is enough history.
// The result is -1 until the window spans one second. For example, samples at 0 ms with 0 bytes
// and at 2000 ms with 3000 bytes give 1500 B/s. The subtractions are unsigned, so a wrapped clock
// still yields the right differences.
double TRateMeter::Sample(quint32 Ms, qint64 Done)
{
    // A new command starts its clock anew.
    if (!m_samples.empty() && (Ms < m_samples.back().first || Done < m_samples.back().second))
        m_samples.clear();
    if (m_samples.empty() || Ms - m_samples.back().first >= 100)
        m_samples.emplace_back(Ms, Done);
    while (m_samples.size() > 2 && Ms - m_samples[1].first >= WindowMs)
        m_samples.pop_front();
    const auto &[oldMs, oldDone] = m_samples.front();
    if (Ms - oldMs < 1000)
        return -1;
    return double(Done - oldDone) * 1000.0 / double(Ms - oldMs);
}

namespace
{

// "0:07", "12:34", "1:02:03".
QString DurationText(qint64 ms)
{
    // Milliseconds are rounded up to whole seconds, so 1001 ms reads as "0:02". Minutes get two
    // digits only when hours show: 3723000 ms gives "1:02:03".
    const qint64 s = (ms + 999) / 1000;
    const qint64 h = s / 3600;
    const QString mmss = QString::number(s / 60 % 60).rightJustified(h > 0 ? 2 : 1, u'0') + u':' +
                         QString::number(s % 60).rightJustified(2, u'0');
    return h > 0 ? QString::number(h) + u':' + mmss : mmss;
}

} // namespace

// Three figures, so that a slow line's 0.96 kB/s does not read as 1.0.
QString RateText(double bytesPerSecond)
{
    const double kB = bytesPerSecond / 1000.0;
    // The decimals depend on the size: 0.96 kB/s keeps two decimals, 45.3 keeps one and 250 keeps
    // none. The separator follows the current locale.
    const int decimals = kB < 10 ? 2 : kB < 100 ? 1 : 0;
    return QCoreApplication::translate("TTransferController", "%1 kB/s")
        .arg(QLocale().toString(kB, 'f', decimals));
}

QString ProgressFigures(const TTransferProgress &p)
{
    // Nothing is shown until a byte is done. The time left is added only for a send, and only when
    // MsLeft knows it.
    if (p.Done <= 0)
        return QString();
    QString text = RateText(p.Rate());
    if (const qint64 left = p.MsLeft(); left >= 0 && p.Kind == TTransferFrontEnd::TKind::Send)
        text +=
            u"  \u00b7  "_s +
            QCoreApplication::translate("TTransferController", "%1 left").arg(DurationText(left));
    return text;
}

TTransferSession::TTransferSession(TMySerialCom *Engine, TRSLog *Log, TTransferFrontEnd *FrontEnd,
                                   QObject *parent)
    : QObject(parent), m_engine(Engine), m_log(Log), m_frontEnd(FrontEnd)
{
    // Clock() counts from here, so the clock must start before any signal can reach the handlers.
    m_clock.start();
    connect(m_engine, &TMySerialCom::OnStatusChange, this, &TTransferSession::StatusChange);
    connect(m_engine, &TMySerialCom::OnProcessTxCode, this, &TTransferSession::TxCode);
    connect(m_engine, &TMySerialCom::OnProcessTxValue, this, &TTransferSession::TxValue);
    connect(m_engine, &TMySerialCom::OnProcessRxValue, this, &TTransferSession::RxValue);
    // The clock is read once for the bytes of a read, not once for each of them.
    connect(m_engine, &TMySerialCom::OnRxRead, this, [this] { m_rxReadMs = ElapsedMs(); });
    connect(m_engine, &TMySerialCom::PortFailed, this,
            [this](const QString &Message) { m_frontEnd->PortFailed(Message); });
}

quint32 TTransferSession::Clock() const
{
    // Only differences are used, so the count may wrap like any 32-bit millisecond clock.
    return quint32(m_clock.elapsed());
}

quint32 TTransferSession::ElapsedMs() const
{
    // Times are counted from m_transferStart, which BeginCommand sets after the summary is logged.
    // The unsigned subtraction survives a wrap of Clock().
    return Clock() - m_transferStart;
}

// Writes six lines with time 0: two separators around the general, serial, send and receive
// settings, as plain numbers, strings and yes/no.
void TTransferSession::LogConfigSummary()
{
    const TCfgSerial &c = *m_engine->Config();
    const QString general = u"General: "_s + c.ConfigName + u", "_s + c.WorkingDir + u", "_s +
                            c.StartCode + u", "_s + c.EndCode + u", "_s + c.SendCode;
    const QString serial = u"Serial port: "_s + QString::number(c.Coding) + u", "_s + c.ComPort +
                           u", "_s + c.Speed + u", "_s + QString::number(c.Parity) + u", "_s +
                           c.DataBits + u", "_s + c.StopBits + u", "_s +
                           QString::number(c.FlowControl);
    const QString send = u"Send: "_s + c.StartNullChar + u", "_s + c.EndNullChar + u", "_s +
                         YesNo(c.MessageBefore) + u", "_s + c.SendRemoveLines + u", "_s +
                         YesNo(c.SendFindStartEnd) + u", "_s + YesNo(c.SendWaitSignal);
    const QString receive = u"Receive: "_s + c.ReceiveRemoveLines + u", "_s +
                            YesNo(c.ReceiveFindStartEnd) + u", "_s + YesNo(c.ReceiveWaitSignal);
    for (const QString &line : {Separator, general, serial, send, receive, Separator})
        m_log->Write(0, 0, line, TRSLog::wkText);
}

QString TTransferSession::StatusText(TStatusCode Code) const
{
    // The texts are fixed English for the log, not taken from the language table. A code outside
    // the cases gives an empty string.
    switch (Code) {
    case scConnected:
        return u"Connected"_s;
    case scDisconnected:
        return u"Disconnected"_s;
    case scSendingFile:
        return u"Sending file: "_s + CurrentFileName;
    case scReceivingFile:
        return u"Receiving file: "_s + CurrentFileName;
    case scRequestingData:
        return u"Requesting data"_s;
    case scWaitingForSignal:
        return u"Waiting code for sending"_s;
    case scSignalReceived:
        return u"Received start to send signal"_s;
    case scXoffReceived:
        return u"Received XOFF"_s;
    case scXonReceived:
        return u"Received  XON"_s;
    case scXoffSent:
        return u"Send XOFF"_s;
    case scXonSent:
        return u"Send  XON"_s;
    }
    return QString();
}

void TTransferSession::StatusChange(TStatusCode Code)
{
    m_log->Write(ElapsedMs(), 0, StatusText(Code), TRSLog::wkStatus);
    // Only a disconnection reaches the front end; the other statuses go to the log alone.
    if (Code == scDisconnected)
        m_frontEnd->PortClosed();
}

void TTransferSession::TxCode(int Code)
{
    m_log->Write(ElapsedMs(), quint8(Code), QString(), TRSLog::wkTxCode);
}

void TTransferSession::TxValue(int Value)
{
    // m_fileTx counts the bytes of the current file handed to the port. Progress subtracts what
    // the port still queues from it.
    ++m_fileTx;
    // The clock is read for a byte only when something takes its time: once per send, and
    // for every byte only when the log writes it with its time.
    const bool first = m_busy && m_kind == TTransferFrontEnd::TKind::Send && m_firstTxMs < 0;
    const quint32 elapsed =
        first || (m_log->Enabled && m_log->LogItems.testFlags(TRSLog::itlData | TRSLog::itlTiming))
            ? ElapsedMs()
            : 0;
    if (first)
        m_firstTxMs = elapsed;
    m_log->Write(elapsed, quint8(Value), QString(), TRSLog::wkTxData);
}

void TTransferSession::RxValue(int Value)
{
    // Every byte of one read carries the time taken at OnRxRead. The first and last of them bound
    // the receive's elapsed time in Progress.
    const quint32 elapsed = m_rxReadMs;
    if (m_busy && m_kind == TTransferFrontEnd::TKind::Receive && m_firstRxMs < 0)
        m_firstRxMs = elapsed;
    m_lastRxMs = elapsed;
    m_log->Write(elapsed, quint8(Value), QString(), TRSLog::wkRxData);
}

void TTransferSession::Cancel()
{
    m_log->Write(ElapsedMs(), 0, u"-> Stop requested by user"_s, TRSLog::wkText);
    // Only the stop flag is set. The send loop tests Stopped() before each file, and the engine's
    // own checks of the flag are not part of this file.
    m_engine->SetStopped(true);
}

void TTransferSession::Disconnect()
{
    m_log->Write(ElapsedMs(), 0, u"-> Disconnection requested by user"_s, TRSLog::wkText);
    // A command holds the port until its end; asked again while the close waits, the engine
    // gives the wait up.
    if (m_busy || !m_engine->ComPort()->IsOpen())
        return;
    // A second request while the first close still waits calls CloseComPort again, which per the
    // comment above gives the wait up.
    if (m_closing) {
        m_engine->CloseComPort();
        return;
    }
    // The guard is declared before the rollback, so at exit m_closing is restored first and then
    // the front end is set idle, even if the close throws.
    TOnExit idle([this] { m_frontEnd->SetTransferState(false); });
    const QScopedValueRollback closing(m_closing, true);
    m_frontEnd->SetTransferState(true);
    m_engine->CloseComPort();
}

TTransferProgress TTransferSession::Progress() const
{
    TTransferProgress p;
    p.Active = m_busy;
    p.Kind = m_kind;
    p.ElapsedMs = ElapsedMs();
    // The line's character rate is taken as the reciprocal of CharacterTime for the port's current
    // settings.
    p.LineRate = 1.0 / CharacterTime(m_engine->ComPort()->Settings());
    if (m_kind == TTransferFrontEnd::TKind::Receive) {
        // A CNC punches when its operator starts it: the rate runs from its first byte to its
        // last one.
        p.ElapsedMs = m_firstRxMs < 0 ? 0 : quint32(m_lastRxMs - m_firstRxMs);
        p.Done = std::max(0, m_engine->NbTransmittedChar());
        p.Total = -1;
    } else {
        p.Total = m_total;
        // A send's time counts from its first byte, so the wait for a signal and the opening of
        // the port are left out.
        p.ElapsedMs = m_firstTxMs < 0 ? 0 : p.ElapsedMs - quint32(m_firstTxMs);
        // The bytes of the file that have left: those handed to the line, less those the port
        // still holds (the end of a file can wait there for the line).
        const TComPort *port = m_engine->ComPort();
        const qint64 queued = port->IsOpen() ? port->OutputQueued() : 0;
        // For example, with 5000 bytes handed over, 800 still queued and a file of 10000 bytes,
        // 4200 count as done. m_doneBefore then adds the sizes of the earlier files.
        const qint64 done = std::clamp<qint64>(m_fileTx - queued, 0, m_fileSize);
        p.Done = m_doneBefore + done;
        if (m_total >= 0)
            p.Done = std::min(p.Done, m_total);
    }
    // The meter is fed only while a command runs; when idle, Rate() falls back to the average.
    p.RecentRate = m_busy ? m_rate.Sample(p.ElapsedMs, p.Done) : -1;
    return p;
}

void TTransferSession::AddStopFollowup(int Number)
{
    // The error that stopped the command is the one to report, not a flaw of the language text.
    try {
        m_frontEnd->AddFollowup(FillText(m_texts.Text(Number)));
    } catch (const Error &) {
    }
}

void TTransferSession::EndCommand(TTransferFrontEnd::TKind Kind)
{
    m_log->Write(ElapsedMs(), 0, Separator, TRSLog::wkText);
    m_log->Save();
    // m_busy is cleared before TransferFinished, so the front end already sees the session idle
    // when it is told.
    m_busy = false;
    m_frontEnd->TransferFinished(Kind);
}

void TTransferSession::BeginCommand(TTransferFrontEnd::TKind Kind, qint64 Total)
{
    m_busy = true;
    // The language table is copied once per command, and every follow-up of the command reads from
    // that copy.
    m_texts = CurrentLngTable();
    m_kind = Kind;
    m_total = Total;
    m_doneBefore = 0;
    m_fileSize = 0;
    m_fileTx = 0;
    m_firstRxMs = -1;
    m_lastRxMs = -1;
    m_firstTxMs = -1;
    m_rate.Reset();
    m_frontEnd->PrepareTransfer(m_kind);
    LogConfigSummary();
    // The start time is set last, after the summary has been logged.
    m_transferStart = Clock();
}

bool TTransferSession::Send(const QStringList &Paths)
{
    QList<TSendFile> files;
    files.reserve(Paths.size());
    for (const QString &path : Paths)
        files.append({path});
    return Send(files);
}

bool TTransferSession::Send(const QList<TSendFile> &Files)
{
    if (Files.isEmpty() || Busy())
        return false;
    TMySerialCom &engine = *m_engine;
    const TCfgSerial &cfg = *engine.Config();

    // A file's size comes from its device when it has one, otherwise from its path; a negative
    // size counts as zero.
    const auto size = [](const TSendFile &file) {
        return std::max<qint64>(0, file.Device ? file.Device->size() : QFileInfo(file.Path).size());
    };
    qint64 total = 0;
    for (const TSendFile &file : Files)
        total += size(file);
    BeginCommand(TTransferFrontEnd::TKind::Send, total);
    engine.SetStopped(false);
    engine.SetNbTransmittedChar(0);
    m_frontEnd->SetTransferState(true);

    bool portUsed = false;
    bool allSent = false;
    {
        // Every way out leaves the transfer state, closes the port (unless the machine keeps it
        // open) and saves the log, errors included.
        TOnExit end([&] {
            if (portUsed && !cfg.StayOpen)
                engine.CloseComPort();
            if (std::uncaught_exceptions() > 0)
                engine.SetStopped(true);
            engine.SetNbTransmittedChar(0);
            m_frontEnd->SetTransferState(false);
            EndCommand(TTransferFrontEnd::TKind::Send);
        });

        // The wait for the machine's signal comes before the port is opened; a stop during the
        // wait ends the command without opening it.
        if (cfg.SendWaitSignal)
            engine.WaitForSending();
        if (engine.Stopped())
            return false;
        engine.SetupComPort();
        portUsed = engine.OpenComPort();
        if (!portUsed)
            return false;
        if (cfg.MessageBefore)
            m_frontEnd->ShowPrompt(m_texts.Text(1231));

        const qsizetype count = Files.size();
        for (qsizetype i = 0; i < count && !engine.Stopped(); ++i) {
            // The mode is 0 for a single file. For three files the modes run 1, 2, 3: first,
            // middle, last.
            if (i == 0)
                engine.SetSendingMode(count == 1 ? 0 : 1);
            else
                engine.SetSendingMode(i == count - 1 ? 3 : 2);
            const TSendFile &file = Files.at(i);
            const QString &path = file.Path;
            CurrentFileName = QFileInfo(path).fileName();
            // The size of the file just sent is added before the next size is read, so
            // m_doneBefore covers every earlier file.
            m_doneBefore += m_fileSize;
            m_fileSize = size(file);
            m_fileTx = 0;
            m_frontEnd->AddFollowup(FillText(m_texts.Text(1234), {CurrentFileName}));
            std::uint8_t result = 0;
            try {
                result = file.Device ? engine.SendFile(*file.Device, path) : engine.SendFile(path);
            } catch (...) {
                // The stop follow-up is added and the exception is passed on; the guard then
                // closes the port and ends the command.
                AddStopFollowup(1236);
                throw;
            }
            // The last file counts as sent only once its tail has left the port: the close
            // waits for it, and a Cancel meanwhile discards it and stops the send.
            if (i == count - 1 && !cfg.StayOpen) {
                engine.CloseComPort();
                // The flag is cleared so that the guard does not close the port a second time.
                portUsed = false;
            }
            m_frontEnd->AddFollowup(FillText(m_texts.Text(engine.Stopped() ? 1236 : 1235)));
            // A result of 1 shows text 1232 with the SendRemoveLines setting filled in.
            if (result == 1) {
                m_frontEnd->ShowSendError(m_texts.Text(1232), {cfg.SendRemoveLines});
            } else if (result == 2) {
                // Refused at the start code: the codes were read.
                const QString character =
                    TextFile::fromCp1252(QByteArray(1, char(TMySerialCom::ReadCodes(cfg).Start)));
                m_frontEnd->ShowSendError(m_texts.Text(1233),
                                          {cfg.StartCode + u" ("_s + character + u')'});
            }
            m_frontEnd->FileDone(path);
        }
        // The send counts as complete only if no stop came during the loop or the final close.
        allSent = !engine.Stopped();
    }
    return allSent;
}

bool TTransferSession::Receive(const QString &FileName, double IdleSeconds)
{
    if (FileName.isEmpty() || Busy())
        return false;
    TMySerialCom &engine = *m_engine;
    const TCfgSerial &cfg = *engine.Config();

    BeginCommand(TTransferFrontEnd::TKind::Receive, -1);
    // m_received keeps whether ReceiveFile reported success. The value returned is whether the
    // receive ended without a stop.
    m_received = false;

    bool endCodeReached = false;
    bool portOpened = false;
    {
        // Unlike a send, a receive ignores StayOpen: the port it opened is closed at the end of
        // every receive.
        TOnExit end([&] {
            if (std::uncaught_exceptions() > 0)
                engine.SetStopped(true);
            engine.SetNbTransmittedChar(0);
            m_frontEnd->SetTransferState(false);
            // The port is always closed at the end of a receive.
            if (portOpened)
                engine.CloseComPort();
            EndCommand(TTransferFrontEnd::TKind::Receive);
        });

        engine.SetStopped(false);
        engine.SetupComPort();
        portOpened = engine.OpenComPort();
        if (!portOpened)
            return false;
        engine.SetNbTransmittedChar(0);
        m_frontEnd->SetTransferState(true);
        CurrentFileName = FileName;
        m_frontEnd->AddFollowup(FillText(m_texts.Text(1237), {FileName}));
        try {
            // When ReceiveWaitSignal is set, the program asks the machine for the data before it
            // starts reading.
            if (cfg.ReceiveWaitSignal)
                engine.AskForData();
            m_received = engine.ReceiveFile(FileName, IdleSeconds);
        } catch (...) {
            AddStopFollowup(1239);
            throw;
        }
        // Reaching this line without a stop means ReceiveFile ended on its own, and that is
        // reported with text 1238.
        endCodeReached = !engine.Stopped();
        m_frontEnd->AddFollowup(FillText(m_texts.Text(endCodeReached ? 1238 : 1239)));
    }
    return endCodeReached;
}
