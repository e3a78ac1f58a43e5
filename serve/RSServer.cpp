#include "serve/RSServer.h"

#include "history/RSHistory.h"
#include "history/RSHistoryPush.h"
#include "lang/RSLng.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "platform/ProcessLimits.h"
#include "platform/TextFile.h"
#include "serve/RSRequest.h"
#include "transfer/RSSession.h"
#include "transfer/RSTrans.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using namespace Qt::StringLiterals;

namespace
{

// How much of a received program is read to find its number or its request: the number and
// the comment of a request come first, and a program of any size never sits in memory.
constexpr qint64 HeadBytes = 64 * 1024;
// The idle time of a machine that has none: a served receive must end once the line is quiet.
constexpr int DefaultIdleSeconds = 3;
// The descriptors a machine's start leaves free at least: its thread, port and lock take a few,
// a receive file and a network connection a few more, and the process itself must go on.
constexpr long ReservedDescriptors = 32;
// A served machine's log moves its lines to its spill file early: dozens of machines logging
// every byte keep little in memory.
constexpr qsizetype LogSpillBytes = 256 * 1024;
// How often a transfer's figures are told: enough for a display, few signals for many machines.
constexpr int ProgressMs = 250;

QByteArray ReadHead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(TextFile::cannotRead(path, file.errorString()));
    return file.read(HeadBytes);
}

// A receive's data until it takes its name, in the folder it is stored in. The process is part
// of the name, so that a start of the server takes in only what an earlier run left, never what
// another one still receives into a folder that machines share.
const QString ReceivePrefix = u".vespira-receive-"_s;

QString ReceiveFileName()
{
    return ReceivePrefix + QString::number(QCoreApplication::applicationPid()) + u'-' +
           QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Whether a receive's file (or the file that a receive writes before its first bytes,
// "." + its name + ".part-...") was left by a process that has ended.
bool LeftByEndedRun(const QString &fileName)
{
    const QString rest = fileName.sliced(fileName.indexOf(ReceivePrefix) + ReceivePrefix.size());
    bool ok = false;
    const qint64 pid = rest.section(u'-', 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return true;
    if (pid == QCoreApplication::applicationPid())
        return false;
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    return true;
#endif
}

// Why Folder takes no new file, tried with a file Name of its own; empty when it does.
QString Refusal(const QString &folder, const QString &name)
{
    QFile probe(QDir(folder).filePath(name));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return TMachineServer::tr("the folder \"%1\" cannot be written: %2")
            .arg(folder, probe.errorString());
    probe.remove();
    return QString();
}

// The name a received program is stored under: its number, or the moment it came.
QString StoredName(const QByteArray &head, const QDateTime &moment, const QString &extension)
{
    const std::optional<int> number = FindProgramNumber(head);
    return number ? ProgramFileName(*number, extension) : TimedFileName(moment, extension);
}

// Whether two files hold the same bytes.
bool SameContent(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 Piece = 64 * 1024;
    while (!a.atEnd()) {
        if (a.read(Piece) != b.read(Piece))
            return false;
    }
    return true;
}

// Renames From to To, replacing a file To in one step.
bool ReplaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// "3 lines added, 1 removed".
QString ChangesText(const TLineChanges &changes)
{
    return TMachineServer::tr("%n line(s) added", nullptr, changes.Added) + u", "_s +
           TMachineServer::tr("%n removed", nullptr, changes.Removed);
}

// The lines added and removed from the program before to the one after, when both are of a
// size to compare at once; empty otherwise.
QString ChangesText(const QString &before, const QString &after)
{
    constexpr qint64 MostCompared = 8 * 1024 * 1024;
    QFile a(before);
    QFile b(after);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() > MostCompared ||
        b.size() > MostCompared)
        return QString();
    try {
        return ChangesText(CountLineChanges(a.readAll(), b.readAll()));
    } catch (...) {
        return QString();
    }
}

// A byte of a punch that carries a program.
bool IsPunched(char c)
{
    return !TMySerialCom::IsFeed(static_cast<std::uint8_t>(c));
}

// The bytes of a punch that carry a program.
qsizetype PunchedBytes(QByteArrayView bytes)
{
    return std::count_if(bytes.begin(), bytes.end(), IsPunched);
}

QString Quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += "\\n"_L1;
        else if (c == u'\r')
            out += "\\r"_L1;
        else if (c == u'\t')
            out += "\\t"_L1;
        else if (TextFile::isControl(c.unicode()))
            out += u"\\x%1"_s.arg(uint(c.unicode()), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

// The server's side of a transfer: nobody sits at the PC, so a prompt is passed and what the
// transfer has to say becomes an event.
class TMachineServer::TFrontEnd final : public TTransferFrontEnd
{
public:
    explicit TFrontEnd(TMachineServer *server) : m_server(server) {}

    void PrepareTransfer(TKind) override {}
    void SetTransferState(bool) override {}
    void AddFollowup(const QString &) override {}
    void ShowPrompt(const QString &) override {}
    void ShowSendError(const QString &Text, const QStringList &Args) override
    {
        m_server->Emit(TServeEvent::TKind::Error, FillText(Text, Args));
    }
    void FileDone(const QString &) override {}
    void TransferFinished(TKind) override {}
    void PortClosed() override {}
    void PortFailed(const QString &Message) override { m_server->PortFailed(Message); }

private:
    TMachineServer *m_server;
};

TMachineServer::TMachineServer(TServedMachine machine, TServeTiming timing, QObject *parent)
    : QObject(parent), m_machine(std::move(machine)), m_timing(timing)
{
}

TMachineServer::~TMachineServer()
{
    Release();
}

TServeEvent TServeEvent::Now(TKind kind, const QString &machine, const QString &text,
                             const QString &file, qint64 bytes)
{
    TServeEvent event;
    event.Kind = kind;
    event.Machine = machine;
    event.Time = QDateTime::currentDateTime();
    event.Text = text;
    event.File = file;
    event.Bytes = bytes;
    return event;
}

void TMachineServer::Emit(TServeEvent::TKind kind, const QString &text, const QString &file,
                          qint64 bytes)
{
    emit Event(TServeEvent::Now(kind, Name(), text, file, bytes));
}

void TMachineServer::SetState(TServeState state, const QString &text)
{
    if (state == m_state)
        return;
    m_state = state;
    if (m_progress) {
        if (IsTransferring(state))
            m_progress->start();
        else
            m_progress->stop();
    }
    emit StateChanged(Name(), state, text);
}

void TMachineServer::Stop()
{
    m_stopping = true;
    // The stop reaches the transfer in its own thread, where it pumps the event queue.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_session && m_session->Busy())
                m_session->Cancel();
            else if (m_engine)
                m_engine->SetStopped(true);
            if (m_pause)
                m_pause->quit();
        },
        Qt::QueuedConnection);
}

void TMachineServer::Pause(int ms)
{
    if (m_stopping || ms <= 0)
        return;
    QEventLoop loop;
    m_pause = &loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    m_pause = nullptr;
}

void TMachineServer::Run()
{
    try {
        m_log = new TRSLog(this);
        m_log->Filename = m_machine.LogFile;
        m_log->Enabled = m_machine.LogEnabled && !m_machine.LogFile.isEmpty();
        m_log->LogItems = m_machine.LogItems;
        m_log->SpillThreshold = LogSpillBytes;
        m_frontEnd = new TFrontEnd(this);
        m_engine = new TMySerialCom(&m_machine.Config, this);
        m_engine->SetKeepPortBetweenCommands(true);
        m_engine->SetMaxReceiveBytes(qint64(m_machine.Extra.MaxProgramSize) * 1024 * 1024);
        // A folder that takes no new file (no room, no right to write) when a program begins
        // does not lose it: it comes in where programs are kept apart, and stays there.
        if (const QString apart = m_machine.IncompleteFolder; !apart.isEmpty()) {
            m_engine->SetReceiveFallback([this, apart](const QString &why) {
                m_diskProblem = tr("the folder \"%1\" cannot be written: %2")
                                    .arg(m_machine.Config.WorkingDir, why);
                QDir().mkpath(apart);
                return QDir(apart).filePath(QFileInfo(m_engine->ReceivedInto()).fileName());
            });
        }
        m_session = new TTransferSession(m_engine, m_log, m_frontEnd, this);
        m_progress = new QTimer(this);
        m_progress->setInterval(ProgressMs);
        connect(m_progress, &QTimer::timeout, this, [this] {
            if (m_session->Busy())
                emit Progress(Name(), m_session->Progress());
        });
        m_lineRests = new QTimer(this);
        m_lineRests->setSingleShot(true);
        connect(m_lineRests, &QTimer::timeout, this, &TMachineServer::LineRests);
        m_steady = new QTimer(this);
        m_steady->setSingleShot(true);
        connect(m_steady, &QTimer::timeout, this, [this] {
            if (m_unsteady && m_engine->ComPort()->IsOpen())
                TellOpened();
        });
        m_lineClock.start();
        // Once for every piece read, not for every byte.
        connect(m_engine->ComPort(), &TComPort::RxActivity, this, [this] {
            if (m_state == TServeState::Open && m_session->Busy())
                SetState(TServeState::Receiving);
            m_lastRxMs = m_lineClock.elapsed();
            if (!m_lineRests->isActive())
                m_lineRests->start(IdleMs());
            // Told as it happens: a line that punches without end would end the receive never.
            if (!m_toldTooLarge && m_engine->ReceiveDropped() > 0) {
                m_toldTooLarge = true;
                Emit(TServeEvent::TKind::Error,
                     tr("The program being punched is larger than %1 MB: the rest of it is "
                        "dropped.")
                         .arg(m_machine.Extra.MaxProgramSize));
            }
        });
        Serve();
    } catch (...) {
        Emit(TServeEvent::TKind::Error, CurrentExceptionMessage());
    }
    Release();
    SetState(TServeState::Stopped);
    emit Finished(Name());
}

void TMachineServer::Release()
{
    delete std::exchange(m_progress, nullptr);
    if (m_engine) {
        const bool wasOpen = m_engine->ComPort()->IsOpen();
        m_engine->SetKeepPortBetweenCommands(false);
        m_engine->SetStopped(true);
        try {
            m_engine->CloseComPort();
        } catch (...) {
        }
        ReportNoise();
        if (wasOpen)
            Emit(TServeEvent::TKind::Closed,
                 m_feedOnly > 0 ? tr("%n receive(s) brought nothing but tape feed or flow "
                                     "control: no program.",
                                     nullptr, m_feedOnly)
                                : QString());
    }
    // Timers go in the thread they run in.
    delete std::exchange(m_lineRests, nullptr);
    delete std::exchange(m_steady, nullptr);
    delete std::exchange(m_session, nullptr);
    delete std::exchange(m_engine, nullptr);
    delete std::exchange(m_frontEnd, nullptr);
    delete std::exchange(m_push, nullptr);
    m_history.reset();
    if (m_log) {
        m_log->Save();
        delete std::exchange(m_log, nullptr);
    }
}

void TMachineServer::Serve()
{
    while (!m_stopping) {
        if (FolderThere() && HoldPort())
            ReceiveOne();
    }
}

bool TMachineServer::FolderThere()
{
    const QString folder = m_machine.Config.WorkingDir;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        if (!std::exchange(m_leftoversTaken, true))
            TakeInLeftovers();
        return true;
    }
    // Another folder in its place would store programs where no one looks for them and answer
    // requests with files that are no programs of the machine.
    const QString message = tr("The folder \"%1\" of the machine is missing: the machine stores "
                               "and sends nothing until it is there.")
                                .arg(folder);
    ReportOnce(message, folder);
    SetState(TServeState::Error, message);
    LetPortGo();
    Pause(m_timing.RetryMs);
    return false;
}

void TMachineServer::LetPortGo()
{
    if (!m_engine->ComPort()->IsOpen())
        return;
    m_engine->SetKeepPortBetweenCommands(false);
    const auto keep = qScopeGuard([this] { m_engine->SetKeepPortBetweenCommands(true); });
    m_engine->SetStopped(true);
    m_engine->CloseComPort();
    Emit(TServeEvent::TKind::Closed, QString());
}

void TMachineServer::PortFailed(const QString &message)
{
    // The transfer under way has ended with the port; the cause is told here, once.
    m_portFailure = message;
    m_unsteady = m_heldFor.isValid() && m_heldFor.elapsed() < m_timing.RetryMs;
    ReportOnce(message);
    SetState(TServeState::Error, message);
}

void TMachineServer::TellOpened()
{
    m_unsteady = false;
    m_lastError.clear();
    Emit(TServeEvent::TKind::Opened, m_machine.Config.ComPort);
}

void TMachineServer::ReportOnce(const QString &message, const QString &file)
{
    if (message == m_lastError)
        return;
    m_lastError = message;
    Emit(TServeEvent::TKind::Error, message, file);
}

int TMachineServer::IdleMs() const
{
    const qint64 seconds =
        m_machine.Extra.IdleTime > 0 ? m_machine.Extra.IdleTime : DefaultIdleSeconds;
    return int(std::min<qint64>(seconds * 1000, std::numeric_limits<int>::max()));
}

void TMachineServer::LineRests()
{
    if (!m_lineRests)
        return;
    const qint64 rest = m_lineClock.elapsed() - m_lastRxMs;
    if (rest < IdleMs())
        m_lineRests->start(int(IdleMs() - rest));
    else
        ReportNoise();
}

void TMachineServer::ReportNoise()
{
    if (!m_engine)
        return;
    const qint64 skipped = m_engine->SkippedBeforeStart();
    m_noiseBytes += skipped - std::exchange(m_skippedSeen, skipped);
    if (m_noiseBytes <= 0)
        return;
    Emit(TServeEvent::TKind::Error,
         tr("%n byte(s) punched outside a program were dropped: line noise, or a program without "
            "its start code.",
            nullptr, int(std::min<qint64>(m_noiseBytes, std::numeric_limits<int>::max()))),
         QString(), m_noiseBytes);
    m_noiseBytes = 0;
}

bool TMachineServer::HoldPort()
{
    if (m_engine->ComPort()->IsOpen())
        return true;
    try {
        m_engine->SetStopped(false);
        m_engine->SetupComPort();
        if (m_engine->OpenComPort()) {
            m_heldFor.start();
            SetState(TServeState::Open);
            // A line that went away at once after its last open (a network server that takes
            // the connection and drops it) is told open once it has held for a while, not at
            // every try.
            if (m_unsteady)
                m_steady->start(m_timing.RetryMs);
            else
                TellOpened();
            return true;
        }
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        ReportOnce(message);
        SetState(TServeState::Error, message);
    }
    Pause(m_timing.RetryMs);
    return false;
}

void TMachineServer::ReceiveOne()
{
    const QString folder = m_machine.Config.WorkingDir;
    const QString name = ReceiveFileName();
    m_diskProblem.clear();
    SetState(TServeState::Open);
    m_portFailure.clear();
    m_toldTooLarge = false;
    QString failure;
    try {
        m_session->Receive(QDir(folder).filePath(name), IdleMs() / 1000.0);
    } catch (...) {
        failure = CurrentExceptionMessage();
    }
    if (m_engine->ReceivedOnlyFeed())
        ++m_feedOnly;
    m_stranded.removeIf([](const QString &path) { return QFile::remove(path); });
    // A folder that takes files again takes the program that came meanwhile.
    if (!m_diskProblem.isEmpty())
        m_diskProblem = Refusal(folder, name);

    // What came is in the receive's file, or, when the folder refused it its name at the first
    // bytes, still in the file written before them.
    // (A receive that never began, its port not open, names the file of the one before.)
    const QString into = m_engine->ReceivedInto();
    const QString temporary =
        QFileInfo(into).fileName() == name ? into : QDir(folder).filePath(name);
    QString data = QFileInfo::exists(temporary) ? temporary : QString();
    if (data.isEmpty()) {
        const QFileInfoList parts = QFileInfo(temporary).dir().entryInfoList(
            {u'.' + name + u".part-*"_s}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &part : parts) {
            if (part.size() > 0)
                data = part.filePath();
        }
    }
    if (!data.isEmpty() && IsNoise(data)) {
        // Counted with the burst it belongs to, and told once the line rests.
        m_noiseBytes += QFileInfo(data).size();
        QFile::remove(data);
        if (!m_lineRests->isActive())
            LineRests();
    } else if (!data.isEmpty()) {
        const qint64 bytes = QFileInfo(data).size();
        Emit(TServeEvent::TKind::Received, QString(), data, bytes);
        QString reason = CutShort(failure);
        if (reason.isEmpty()) {
            try {
                StoreOrAnswer(data, bytes);
            } catch (...) {
                reason = tr("disk: %1").arg(CurrentExceptionMessage());
            }
        }
        if (!reason.isEmpty())
            KeepApart(data, bytes, reason);
    } else if (!failure.isEmpty()) {
        ReportOnce(failure);
    }
    // A receive that cannot even begin, or a line that went away, is not tried again at once: a
    // network server that takes the connection and drops it would be called without end.
    if ((data.isEmpty() && !failure.isEmpty()) || !m_portFailure.isEmpty())
        Pause(m_timing.RetryMs);
    if (m_engine->ComPort()->IsOpen() && m_state != TServeState::Error)
        SetState(TServeState::Open);
}

bool TMachineServer::IsNoise(const QString &data) const
{
    // A punch that is too large is a program cut short, whatever its head.
    if (m_engine->ReceiveDropped() > 0)
        return false;
    try {
        return IsLineNoise(ReadHead(data));
    } catch (...) {
        return false;
    }
}

QString TMachineServer::CutShort(const QString &failure) const
{
    if (m_engine->ReceiveDropped() > 0)
        return tr("larger than %1 MB").arg(m_machine.Extra.MaxProgramSize);
    if (!failure.isEmpty())
        return m_portFailure.isEmpty() ? tr("disk: %1").arg(failure)
                                       : tr("port gone: %1").arg(m_portFailure);
    // Whole: ended by its end code, or by the idle time where no end code is looked for.
    const TReceiveEnd end = m_engine->ReceiveEnd();
    if (end == (m_machine.Config.ReceiveFindStartEnd ? TReceiveEnd::EndCode : TReceiveEnd::Idle))
        return QString();
    if (end == TReceiveEnd::Idle)
        return tr("idle time before the end code");
    if (!m_portFailure.isEmpty())
        return tr("port gone: %1").arg(m_portFailure);
    return tr("stopped");
}

void TMachineServer::StoreOrAnswer(const QString &temporary, qint64 bytes)
{
    const TMachineExtra &extra = m_machine.Extra;
    const QByteArray head = ReadHead(temporary);
    const std::optional<int> number = FindProgramNumber(head);
    if (extra.RemoteRequest && number && *number == extra.RequestNumber) {
        // A request is answered, not stored; one cut short by the stop is not answered.
        try {
            if (!m_stopping)
                Answer(head);
        } catch (...) {
            Emit(TServeEvent::TKind::Error, CurrentExceptionMessage());
        }
        QFile::remove(temporary);
        return;
    }
    StoreProgram(temporary, head, bytes);
}

void TMachineServer::StoreProgram(const QString &temporary, const QByteArray &head, qint64 bytes)
{
    const TMachineExtra &extra = m_machine.Extra;
    // A program is written to the folder; a request only reads it, and was answered all the same.
    if (!m_diskProblem.isEmpty())
        throw Error(m_diskProblem);
    if (!extra.AutoReceive) {
        Emit(TServeEvent::TKind::Error,
             tr("The machine does not store what it punches: kept under its temporary name."),
             temporary, bytes);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDir folder(m_machine.Config.WorkingDir);
    const QString name = StoredName(head, now, extra.Extension);
    const QString target = folder.filePath(name);
    const bool taken = TextFile::pathTaken(target);
    // Only a regular file is read: a FIFO in its place would hold the server.
    const bool regular = taken && QFileInfo(target).isFile();
    if (regular && SameContent(target, temporary)) {
        // Punched again as it was: no new file, backup or version.
        QFile::remove(temporary);
        Emit(TServeEvent::TKind::Unchanged, QString(), target, bytes);
        return;
    }
    // With a history the file as it stands is a version before it is replaced, and no backup
    // is made; a history that cannot take it gets the backup as ever.
    THistory *history = History();
    bool kept = false;
    if (history && regular) {
        try {
            history->KeepOutsideEdit(target);
            kept = true;
        } catch (...) {
            Emit(TServeEvent::TKind::Error,
                 tr("The file as found cannot be kept in the history, a backup is made: %1")
                     .arg(CurrentExceptionMessage()),
                 target);
        }
    }
    QString backup;
    if (taken && !kept) {
        // In a folder of its own, so that no request or listing takes it for a program.
        const QString backups = folder.filePath(u"Backup"_s);
        if (!QDir().mkpath(backups))
            throw Error(tr("The folder \"%1\" cannot be made.").arg(backups));
        backup = BackupPath(QDir(backups).filePath(name), now);
        // A rename never replaces a file: an existing one is moved aside, never overwritten.
        if (!QFile::rename(target, backup))
            throw Error(tr("The file \"%1\" cannot be moved aside to \"%2\".").arg(target, backup));
    }
    // The file a history kept is replaced in one step; any other was moved aside above.
    if (!(kept ? ReplaceFile(temporary, target) : QFile::rename(temporary, target))) {
        // The program of that name stays as it was.
        if (!backup.isEmpty())
            QFile::rename(backup, target);
        throw Error(tr("The program received cannot take the name \"%1\".").arg(target));
    }
    QString changes;
    if (!backup.isEmpty()) {
        Emit(TServeEvent::TKind::Backup, QString(), backup);
        RemoveOldBackups(QFileInfo(backup).path(), name);
        changes = ChangesText(backup, target);
    }
    // The program is stored: the version follows it.
    if (history) {
        const QString committed = CommitStored(target);
        if (changes.isEmpty())
            changes = committed;
    }
    Emit(TServeEvent::TKind::Stored, changes, target, bytes);
}

THistory *TMachineServer::History()
{
    if (!m_machine.Extra.History)
        return nullptr;
    if (!m_history) {
        try {
            m_history = std::make_unique<THistory>(m_machine.Config.WorkingDir, true);
        } catch (...) {
            Emit(TServeEvent::TKind::Error, CurrentExceptionMessage(), m_machine.Config.WorkingDir);
            return nullptr;
        }
        const THistoryRemote remote{m_machine.Extra.HistoryRemote,
                                    m_machine.Extra.HistoryCredentials};
        if (!remote.Url.isEmpty()) {
            m_push = new THistoryPush(m_history->WorkTree(), remote, {}, this);
            connect(m_push, &THistoryPush::Failed, this,
                    [this](const QString &reason, int retryMs) {
                        if (std::exchange(m_pushFailure, reason) == reason)
                            return;
                        Emit(TServeEvent::TKind::Error,
                             tr("%1 (tried again in %n s)", nullptr, (retryMs + 999) / 1000)
                                 .arg(reason));
                    });
            connect(m_push, &THistoryPush::Pushed, this, [this] { m_pushFailure.clear(); });
            // What an earlier run committed and could not push goes now.
            m_push->Request();
        }
    }
    return m_history.get();
}

QString TMachineServer::CommitStored(const QString &target)
{
    try {
        const THistory::TCommit commit = m_history->Commit(target, Name(), u"punched"_s);
        if (m_push)
            m_push->Request();
        return commit.Made && !commit.New ? ChangesText(commit.Changes) : QString();
    } catch (...) {
        Emit(TServeEvent::TKind::Error,
             tr("The program is stored, but not yet in the history (the next program takes it "
                "there): %1")
                 .arg(CurrentExceptionMessage()),
             target);
        return QString();
    }
}

void TMachineServer::RemoveOldBackups(const QString &folder, const QString &name)
{
    const QDir backups(folder);
    const QStringList dated =
        BackupsOf(backups.entryList(QDir::Files | QDir::Hidden | QDir::System), name);
    for (qsizetype i = 0; i < dated.size() - m_machine.Extra.MaxBackups; ++i) {
        const QString path = backups.filePath(dated.at(i));
        if (!QFile::remove(path))
            Emit(TServeEvent::TKind::Error, tr("The old backup cannot be removed."), path);
    }
}

void TMachineServer::KeepApart(const QString &path, qint64 bytes, const QString &reason)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString name;
    try {
        name = StoredName(ReadHead(path), now, m_machine.Extra.Extension);
    } catch (...) {
        name = TimedFileName(now, m_machine.Extra.Extension);
    }
    QStringList folders{QDir(m_machine.Config.WorkingDir).filePath(u"Incomplete"_s)};
    if (!m_machine.IncompleteFolder.isEmpty())
        folders << m_machine.IncompleteFolder;
    for (const QString &folder : std::as_const(folders)) {
        if (!QDir().mkpath(folder))
            continue;
        const QString target = BackupPath(QDir(folder).filePath(name), now);
        if (QFile::rename(path, target)) {
            Emit(TServeEvent::TKind::Incomplete, reason, target, bytes);
            return;
        }
        // A copy when the file cannot leave a folder that takes no change; it goes once the
        // folder lets it.
        if (QFile::copy(path, target)) {
            if (!QFile::remove(path))
                m_stranded << path;
            Emit(TServeEvent::TKind::Incomplete, reason, target, bytes);
            return;
        }
    }
    Emit(
        TServeEvent::TKind::Error,
        tr("A program that is not whole (%1) cannot be kept apart: it stays as it is.").arg(reason),
        path, bytes);
}

void TMachineServer::TakeInLeftovers()
{
    const QFileInfoList files =
        QDir(m_machine.Config.WorkingDir)
            .entryInfoList({ReceivePrefix + u'*', u'.' + ReceivePrefix + u'*'},
                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        if (!LeftByEndedRun(file.fileName()))
            continue;
        if (file.size() == 0)
            QFile::remove(file.filePath());
        else
            KeepApart(file.filePath(), file.size(), tr("left by an earlier run"));
    }
}

void TMachineServer::Answer(const QByteArray &program)
{
    const TMachineExtra &extra = m_machine.Extra;
    const TServeRequest request = ParseRequest(program);
    const QString asked = RequestAsked(request);
    Emit(TServeEvent::TKind::Request, asked);
    // A machine whose codes cannot be read gets no answer: the error names the field.
    const TAnswerRules rules{extra.RequestNumber, extra.MaxListEntries,
                             TMySerialCom::ReadCodes(m_machine.Config)};
    TRequestAnswer answer =
        AnswerRequest(request, ReadProgramFolder(m_machine.Config.WorkingDir), rules);

    // Every request is answered by a program: the file of the folder, read from the file opened
    // here (whatever takes its name during the delay), or one made for it, sent from memory.
    QFile file;
    std::unique_ptr<QIODevice> part;
    QIODevice *sent = nullptr;
    try {
        sent = OpenAnswerFile(answer, rules, file, part);
    } catch (...) {
        Emit(TServeEvent::TKind::Error, CurrentExceptionMessage(), file.fileName());
        part.reset();
        answer = RefuseRequest(request, asked + u" NOT READABLE"_s, rules);
        sent = nullptr;
    }
    if (!answer.Refusal.isEmpty())
        Emit(TServeEvent::TKind::Refused, answer.Refusal);
    QBuffer made(&answer.Program);
    QString sentFile = answer.File.Path;
    if (!sent) {
        made.open(QIODevice::ReadOnly);
        sent = &made;
        sentFile = ProgramFileName(extra.RequestNumber, extra.Extension);
    }

    // The operator switches the control to read meanwhile.
    SetState(TServeState::Waiting);
    Pause(extra.RequestDelay * 1000);
    if (m_stopping)
        return;
    // The control punched meanwhile instead of switching to read: that is no reply to the
    // answer, and the send drops it.
    const qsizetype waited = PunchedBytes(m_engine->IdleInput());
    ReportDropped(waited, tr("%n byte(s) punched while the answer waited were dropped.", nullptr,
                             int(waited)));
    SendProgram(*sent, sentFile);
}

void TMachineServer::ReportDropped(qsizetype punched, const QString &text)
{
    if (punched > 0)
        Emit(TServeEvent::TKind::Error, text, QString(), punched);
}

bool TMachineServer::SendProgram(QIODevice &program, const QString &file)
{
    SetState(TServeState::Sending);
    const qint64 bytes = program.size();
    // What the control punches while the answer goes out is no reply either: the send only
    // watches it for flow control.
    qsizetype punched = 0;
    const QMetaObject::Connection counting =
        connect(m_engine, &TMySerialCom::OnProcessRxValue, this,
                [&punched](int value) { punched += IsPunched(char(value)) ? 1 : 0; });
    const auto stopCounting = qScopeGuard([&] { disconnect(counting); });
    bool sent = false;
    QString failure;
    try {
        sent = m_session->Send({{file, &program}});
    } catch (...) {
        failure = CurrentExceptionMessage();
    }
    ReportDropped(punched, tr("%n byte(s) punched while the answer was sent were dropped.", nullptr,
                              int(punched)));
    if (!failure.isEmpty())
        Emit(TServeEvent::TKind::Error, failure, file);
    else if (sent)
        Emit(TServeEvent::TKind::Sent, QString(), file, bytes);
    else if (!m_stopping)
        Emit(TServeEvent::TKind::Error, tr("The send was stopped."), file);
    return sent;
}

// ---------------------------------------------------------------------------------------------

TShopServer::TShopServer(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<TServeEvent>();
    qRegisterMetaType<TServeState>();
    qRegisterMetaType<TTransferProgress>();
    // A shop's machines hold their ports for as long as they are served: the usual soft limit
    // of 1024 open files would end at about 200 of them.
    RaiseOpenFileLimit();
}

TShopServer::~TShopServer()
{
    StopAndWait();
}

void TShopServer::Start(const QList<TServedMachine> &machines)
{
    for (const TServedMachine &machine : machines) {
        const QString name = machine.Config.ConfigName;
        if (m_machines.contains(name))
            continue;
        // A thread that cannot make its wake-up descriptor ends the whole process: a machine
        // that would take the last descriptors is not started, and the others go on.
        if (const long free = FreeFileDescriptors(); free >= 0 && free < ReservedDescriptors) {
            emit Event(TServeEvent::Now(
                TServeEvent::TKind::Error, name,
                tr("Too many open files: the machine is not served (%n machine(s) are served; "
                   "raise the open-file limit).",
                   nullptr, int(m_machines.size()))));
            continue;
        }
        TRunning running;
        running.Thread = new QThread(this);
        running.Thread->setObjectName(u"Serve "_s + name);
        running.Server = new TMachineServer(machine, m_timing);
        running.Server->moveToThread(running.Thread);
        connect(running.Server, &TMachineServer::StateChanged, this,
                [this](const QString &machine, TServeState state, const QString &text) {
                    const auto it = m_machines.find(machine);
                    if (it != m_machines.end())
                        it->State = state;
                    emit StateChanged(machine, state, text);
                });
        connect(running.Server, &TMachineServer::Event, this, &TShopServer::Event);
        connect(running.Server, &TMachineServer::Progress, this, &TShopServer::Progress);
        connect(running.Server, &TMachineServer::Finished, this, &TShopServer::MachineEnded);
        // Run is started from the thread's own event loop, so that quitting the thread waits
        // for it to return.
        TMachineServer *server = running.Server;
        connect(running.Thread, &QThread::started, server, [server] {
            QMetaObject::invokeMethod(server, &TMachineServer::Run, Qt::QueuedConnection);
        });
        m_machines.insert(name, running);
        running.Thread->start();
    }
}

void TShopServer::Stop()
{
    for (const TRunning &running : std::as_const(m_machines))
        running.Server->Stop();
}

bool TShopServer::Stop(const QString &machine)
{
    const auto it = m_machines.constFind(machine);
    if (it == m_machines.constEnd())
        return false;
    it->Server->Stop();
    return true;
}

void TShopServer::StopAndWait()
{
    Stop();
    for (const TRunning &running : std::as_const(m_machines)) {
        running.Thread->quit();
        running.Thread->wait();
        delete running.Server;
        delete running.Thread;
    }
    m_machines.clear();
}

void TShopServer::MachineEnded(const QString &machine)
{
    const auto it = m_machines.find(machine);
    if (it == m_machines.end())
        return;
    const TRunning running = *it;
    m_machines.erase(it);
    running.Thread->quit();
    running.Thread->wait();
    delete running.Server;
    delete running.Thread;
    emit StateChanged(machine, TServeState::Stopped, QString());
    emit MachineFinished(machine);
    if (m_machines.isEmpty())
        emit Finished();
}

bool TShopServer::IsServed(const QString &machine) const
{
    return m_machines.contains(machine);
}

TServeState TShopServer::State(const QString &machine) const
{
    return m_machines.value(machine).State;
}

bool IsTransferring(TServeState state)
{
    return state == TServeState::Receiving || state == TServeState::Sending;
}

QString ServeStateName(TServeState state)
{
    switch (state) {
    case TServeState::Stopped:
        return u"stopped"_s;
    case TServeState::Open:
        return u"open"_s;
    case TServeState::Receiving:
        return u"receiving"_s;
    case TServeState::Sending:
        return u"sending"_s;
    case TServeState::Waiting:
        return u"waiting"_s;
    case TServeState::Error:
        return u"error"_s;
    }
    return QString();
}

QString ServeEventName(TServeEvent::TKind kind)
{
    switch (kind) {
    case TServeEvent::TKind::Opened:
        return u"opened"_s;
    case TServeEvent::TKind::Received:
        return u"received"_s;
    case TServeEvent::TKind::Stored:
        return u"stored"_s;
    case TServeEvent::TKind::Unchanged:
        return u"unchanged"_s;
    case TServeEvent::TKind::Backup:
        return u"backup"_s;
    case TServeEvent::TKind::Incomplete:
        return u"incomplete"_s;
    case TServeEvent::TKind::Request:
        return u"request"_s;
    case TServeEvent::TKind::Sent:
        return u"sent"_s;
    case TServeEvent::TKind::Refused:
        return u"refused"_s;
    case TServeEvent::TKind::Error:
        return u"error"_s;
    case TServeEvent::TKind::Closed:
        return u"closed"_s;
    }
    return QString();
}

QString ServeEventLine(const TServeEvent &event)
{
    // With its offset, so that the line means the same moment wherever it is read.
    const int offset = event.Time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString time =
        event.Time.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + (offset < 0 ? u'-' : u'+') +
        u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
    QString line = u"time="_s + time + u" machine="_s + Quoted(event.Machine) + u" event="_s +
                   ServeEventName(event.Kind);
    if (!event.File.isEmpty())
        line += u" file="_s + Quoted(event.File);
    if (event.Bytes >= 0)
        line += u" bytes="_s + QString::number(event.Bytes);
    if (!event.Text.isEmpty())
        line += u" text="_s + Quoted(event.Text);
    return line;
}

QString ServeSafeName(const QString &machine)
{
    QString safe = machine;
    for (QChar &c : safe) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_')
            c = u'_';
    }
    return safe;
}

QString ServeLogFile(const QString &folder, const QString &baseName, const QString &machine)
{
    return QDir(folder).filePath(baseName + u'-' + ServeSafeName(machine) + ".log"_L1);
}

QString ServeIncompleteFolder(const QString &folder, const QString &machine)
{
    return QDir(folder).filePath(u"incomplete/"_s + ServeSafeName(machine));
}
