#include "app/cli/RSCliConsole.h"

#include "lang/RSLng.h"
#include "platform/ErrorReport.h"
#include "platform/SignalWatch.h"
#include "platform/TextFile.h"
#include "transfer/RSTrans.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

QString Duration(qint64 seconds)
{
    const QChar zero(u'0');
    if (seconds >= 3600)
        return u"%1:%2:%3"_s.arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, zero)
            .arg(seconds % 60, 2, 10, zero);
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}

QString ProgressText(const TTransferProgress &p)
{
    QString line = QString::number(p.Done) + " bytes"_L1;
    if (p.Percent() >= 0)
        line += u"  %1%"_s.arg(p.Percent());
    if (p.Rate() > 0)
        line += u"  %1 B/s"_s.arg(qRound64(p.Rate()));
    if (p.MsLeft() >= 0)
        line += "  "_L1 + Duration((p.MsLeft() + 999) / 1000) + " left"_L1;
    return line;
}

} // namespace

QString ProgramName()
{
    return u"vespira"_s;
}

void WriteText(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void PrintLine(FILE *stream, const QString &line)
{
    WriteText(stream, TextFile::escapeControls(line, TextFile::LineBreaks::Keep) + u'\n');
}

int CommandLineUsageError(const QString &problem)
{
    PrintLine(stderr, ProgramName() + ": "_L1 + problem + " (see vespira --help)"_L1);
    return ExitUsage;
}

TProgressLine::TProgressLine() : m_enabled(::isatty(STDERR_FILENO) == 1)
{
    m_timer.setInterval(100);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Draw(); });
}

TProgressLine::~TProgressLine()
{
    Stop();
}

void TProgressLine::Start()
{
    if (m_enabled && m_session)
        m_timer.start();
}

void TProgressLine::Stop()
{
    m_timer.stop();
    Wipe();
}

void TProgressLine::Wipe()
{
    if (m_shown) {
        WriteText(stderr, u"\r\x1b[K"_s);
        m_shown = false;
    }
}

void TProgressLine::Draw()
{
    WriteText(stderr, u"\r"_s + ProgressText(m_session->Progress()) + u"\x1b[K"_s);
    m_shown = true;
}

void TCliFrontEnd::SetSession(TTransferSession *session)
{
    m_session = session;
    m_progress.SetSession(session);
}

void TCliFrontEnd::SetTransferState(bool Active)
{
    if (Active)
        m_progress.Start();
    else
        m_progress.Stop();
}

void TCliFrontEnd::AddFollowup(const QString &Line)
{
    m_progress.Wipe();
    PrintLine(stdout, Line);
}

void TCliFrontEnd::ShowPrompt(const QString &Text)
{
    if (m_answerPrompt)
        return;
    // The progress line would overwrite the question.
    m_progress.Stop();
    WriteText(stderr, FillText(Text) + " [Enter] "_L1);
    WaitForEnter();
    m_progress.Start();
}

void TCliFrontEnd::ShowSendError(const QString &Text, const QStringList &Args)
{
    m_progress.Wipe();
    PrintLine(stderr, ProgramName() + ": "_L1 + FillText(Text, Args));
}

void TCliFrontEnd::PortFailed(const QString &Message)
{
    m_progress.Wipe();
    ReportError(Message);
}

// Sleeps in the event loop, so that the port keeps being served, until a line (or the end)
// of standard input, or a stop.
void TCliFrontEnd::WaitForEnter()
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool ended = false;
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0 || std::memchr(buffer, '\n', size_t(n))) {
            ended = n <= 0;
            m_promptLoop.quit();
        }
    });
    if (!m_session->Engine()->Stopped())
        m_promptLoop.exec();
    // The end of the input answers nothing: the send does not go on without the user.
    if (ended)
        m_session->Cancel();
    // Enter has ended the line on the terminal; Ctrl+C and the end of input have not.
    if (m_session->Engine()->Stopped())
        WriteText(stderr, u"\n"_s);
}

bool WithStopSignal(TTransferSession &session, TCliFrontEnd &frontEnd,
                    const std::function<void()> &transfer)
{
    bool stopRequested = false;
    // Ctrl+C and SIGTERM act as the window's Cancel; the event loop, which the transfer pumps at
    // every byte, takes them. A second one ends the program at once.
    const TSignalWatch watch({SIGINT, SIGTERM}, TSignalWatch::TSecond::EndAtOnce, [&](int) {
        stopRequested = true;
        if (session.Busy())
            session.Cancel();
        else
            session.Engine()->SetStopped(true);
        frontEnd.StopRequested();
    });
    transfer();
    // Reports queued by the engine (a port that failed) reach the user before the end.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return stopRequested;
}
