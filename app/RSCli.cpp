/*
 * Runs the program's command-line mode. It decides from the arguments whether the window opens or
 * a command runs, parses a command into a TCliRequest, and runs it on the same settings, machine
 * store, language and log files that the window uses. RunCommandLine parses first, so usage
 * errors, help and version never touch a file. It then installs an error reporter that counts and
 * prints each error, builds a TCliContext, chooses the machine for the commands that need one, and
 * dispatches. Send and receive go through RunTransfer, which joins a TTransferSession to
 * TCliFrontEnd and binds SIGINT and SIGTERM to the session's Cancel through a pipe that the event
 * loop reads.
 */
#include "app/RSCli.h"

#include "app/RSCommon.h"
#include "app/RSServeCli.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "lang/RSLng.h"
#include "lang/RSLngDefault.h"
#include "log/RSLog.h"
#include "platform/ErrorReport.h"
#include "platform/TextFile.h"
#include "transfer/RSPortName.h"
#include "transfer/RSTrans.h"
#include "transfer/RSTransCmd.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// The longest idle time a receive takes, in seconds (that of the configuration dialog).
constexpr double MaxIdleSeconds = 2147483647;

// ---------------------------------------------------------------------------------------------
// Arguments

bool IsLocalSwitch(const QString &arg)
{
    // Wraps the single argument in a list so that one argument is judged by the same rule
    // HasLocalSwitch applies to a whole argument list.
    return HasLocalSwitch(QStringList{arg});
}

// Must name the same words as CommandOf and CommandName. A word missing here is neither seen by
// IsCommandLine as a command nor skipped by FirstPlainWord.
bool IsCommandWord(const QString &arg)
{
    return arg == "send"_L1 || arg == "receive"_L1 || arg == "machines"_L1 || arg == "show"_L1 ||
           arg == "help"_L1 || arg == "export"_L1 || arg == "import"_L1 || arg == "ports"_L1 ||
           arg == "serve"_L1;
}

// Matches option names only, never their values. IsCommandLine returns at the first option it
// matches, so the value after "--machine NAME" is never looked at there.
bool IsOwnOption(const QString &arg)
{
    // Names taken exactly. The "--opt=value" forms are matched by prefix below; "-m" has no "="
    // form.
    static const QStringList options{u"-h"_s,        u"--help"_s, u"--version"_s, u"-m"_s,
                                     u"--machine"_s, u"--port"_s, u"--yes"_s,     u"--force"_s};
    return options.contains(arg) || arg == "--name"_L1 || arg.startsWith("--machine="_L1) ||
           arg.startsWith("--port="_L1) || arg.startsWith("--name="_L1) || arg == "--idle"_L1 ||
           arg.startsWith("--idle="_L1);
}

// Qt's own options, which the window takes (application, widgets and X11 platform): the
// number of values that follow one, or -1 when the argument is none of them. Qt reads
// "--platform" as "-platform".
int QtOptionValues(const QString &arg)
{
    // An argument without a leading dash is never one of Qt's options, so plain words and command
    // words stay words.
    if (!arg.startsWith(u'-'))
        return -1;
    // Drops one or two dashes so both spellings give the same name. For example "--style=fusion"
    // gives "style=fusion", which the prefix test below takes as an option with no separate value.
    const QString name = arg.startsWith("--"_L1) ? arg.mid(2) : arg.mid(1);
    // "name" is listed here, so IsCommandLine and FirstPlainWord take "--name X" as Qt's option
    // with one value; only ParseCommandLine checks "--name" before this function.
    static const QStringList withValue{u"platform"_s,        u"platformpluginpath"_s,
                                       u"platformtheme"_s,   u"plugin"_s,
                                       u"qwindowgeometry"_s, u"qwindowtitle"_s,
                                       u"qwindowicon"_s,     u"geometry"_s,
                                       u"title"_s,           u"icon"_s,
                                       u"display"_s,         u"name"_s,
                                       u"visual"_s,          u"style"_s,
                                       u"stylesheet"_s,      u"session"_s};
    static const QStringList flags{u"reverse"_s, u"testability"_s, u"widgetcount"_s, u"sync"_s,
                                   u"nograb"_s,  u"dograb"_s,      u"cmap"_s};
    // One value means the caller skips the next argument: "-platform offscreen" returns 1, and
    // "offscreen" is passed over.
    if (withValue.contains(name))
        return 1;
    if (flags.contains(name) || name.startsWith("style="_L1) || name.startsWith("stylesheet="_L1) ||
        name.startsWith("qmljsdebugger="_L1))
        return 0;
    // Neither list matched, so the argument is not Qt's. The caller decides whether it is one of
    // the program's own options or an unknown one.
    return -1;
}

// The first word that is neither a command, an option nor the value of one of Qt's options;
// a null string when there is none.
QString FirstPlainWord(const QStringList &arguments)
{
    // Walks the arguments the same way IsCommandLine does, so that the word it finds is the one
    // that made the window open.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Example: for ["-style", "fusion", "foo"], "-style" has one value, the index jumps past
        // "fusion", and "foo" is returned.
        if (const int values = QtOptionValues(arg); values >= 0) {
            i += values;
            continue;
        }
        // A lone "-" has size 1, so it is not taken as an option and can be returned as the plain
        // word.
        if (IsLocalSwitch(arg) || IsCommandWord(arg) || (arg.size() > 1 && arg.startsWith(u'-')))
            continue;
        return arg;
    }
    return QString();
}

// Any other word, including an empty one, gives None. ParseCommandLine turns None into "unknown
// command"; for a help topic, None selects the general help text.
TCliRequest::TCommand CommandOf(const QString &word)
{
    if (word == "send"_L1)
        return TCliRequest::Send;
    if (word == "receive"_L1)
        return TCliRequest::Receive;
    if (word == "machines"_L1)
        return TCliRequest::Machines;
    if (word == "show"_L1)
        return TCliRequest::Show;
    if (word == "help"_L1)
        return TCliRequest::Help;
    if (word == "export"_L1)
        return TCliRequest::Export;
    if (word == "import"_L1)
        return TCliRequest::Import;
    if (word == "ports"_L1)
        return TCliRequest::Ports;
    if (word == "serve"_L1)
        return TCliRequest::Serve;
    return TCliRequest::None;
}

// The inverse of CommandOf. None gives an empty string, which becomes the help topic when --help
// comes without a command and so selects the general text.
QString CommandName(TCliRequest::TCommand command)
{
    switch (command) {
    case TCliRequest::Send:
        return u"send"_s;
    case TCliRequest::Receive:
        return u"receive"_s;
    case TCliRequest::Machines:
        return u"machines"_s;
    case TCliRequest::Show:
        return u"show"_s;
    case TCliRequest::Help:
        return u"help"_s;
    case TCliRequest::Export:
        return u"export"_s;
    case TCliRequest::Import:
        return u"import"_s;
    case TCliRequest::Ports:
        return u"ports"_s;
    case TCliRequest::Serve:
        return u"serve"_s;
    case TCliRequest::None:
        break;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Output.

void WriteText(FILE *stream, const QString &text)
{
    // Converts with the local 8-bit encoding. The flush after each write makes progress redraws
    // and prompts appear at once, and keeps stdout and stderr lines in the order they were
    // written.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// One or more lines: control characters, which a name or a message may carry from a file,
// are shown escaped rather than sent to the terminal.
void PrintLine(FILE *stream, const QString &line)
{
    // The newline is added after escaping, so only the text's own control characters are escaped
    // and each call ends exactly one line.
    WriteText(stream, TextFile::escapeControls(line, TextFile::LineBreaks::Keep) + u'\n');
}

// Fixed rather than taken from argv[0], so every message starts with "vespira" however the program
// was started.
QString ProgramName()
{
    return u"vespira"_s;
}

// ---------------------------------------------------------------------------------------------
// The stop request. SIGINT and SIGTERM only write a byte into a pipe; the event loop, which the
// transfer pumps at every byte, reads it and sets the engine's stop request as the window's
// Cancel does. The handler resets itself, so that a second Ctrl+C ends the program at once.

int StopPipeWrite = -1; // the signal handler can reach nothing else

// Does nothing but write(2) and restore errno, because a signal handler may run in the middle of
// any code. The pipe is non-blocking, so a full pipe drops the byte instead of blocking the
// handler; one byte already wakes the reader.
extern "C" void OnStopSignal(int)
{
    if (StopPipeWrite >= 0) {
        const char byte = 1;
        const int saved = errno;
        [[maybe_unused]] const ssize_t n = ::write(StopPipeWrite, &byte, 1);
        errno = saved;
    }
}

class TStopSignal
{
public:
    // The pipe, the global write end and the notifier are ready before sigaction installs the
    // handler, so a signal arriving at once finds somewhere to write. If pipe2 fails, no handler
    // is installed and m_installed stays false, leaving the previous handling of Ctrl+C in force.
    template <typename F> explicit TStopSignal(F onStop)
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        StopPipeWrite = m_pipe[1];
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        // The notifier is the connection's context, so the lambda is dropped together with the
        // notifier in the destructor.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this, onStop] {
                             char buffer[16];
                             // Drains every pending byte, so several signals that arrive before
                             // the loop runs lead to a single onStop call; the non-blocking read
                             // ends the loop once the pipe is empty.
                             while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
                             }
                             onStop();
                         });
        struct sigaction action {
        };
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND restores the default action after the first delivery, which is what lets a
        // second Ctrl+C end the process.
        action.sa_flags = SA_RESETHAND;
        // The previous actions are kept so that the destructor can put them back.
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
        m_installed = true;
    }
    // The old handlers are restored before the pipe is closed, and StopPipeWrite is cleared, so no
    // handler can write to a closed or reused descriptor. The notifier is destroyed before its
    // descriptor is closed.
    ~TStopSignal()
    {
        if (m_installed) {
            sigaction(SIGINT, &m_oldInt, nullptr);
            sigaction(SIGTERM, &m_oldTerm, nullptr);
        }
        StopPipeWrite = -1;
        m_notifier.reset();
        for (int fd : m_pipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Not copyable: a copy would close the same descriptors twice and restore the handlers twice.
    TStopSignal(const TStopSignal &) = delete;
    TStopSignal &operator=(const TStopSignal &) = delete;

private:
    // -1 marks an end that pipe2 did not open, so the destructor closes only real descriptors.
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {
    };
    struct sigaction m_oldTerm {
    };
    bool m_installed = false;
};

// ---------------------------------------------------------------------------------------------
// The progress line on standard error, redrawn every 100 ms while a transfer runs, and only
// when standard error is a terminal. It is wiped before any other line is printed.

QString Duration(qint64 seconds)
{
    // Hours appear only from one hour up. Example: 3725 gives "1:02:05" and 125 gives "2:05";
    // minutes and seconds are padded to two digits.
    const QChar zero(u'0');
    if (seconds >= 3600)
        return u"%1:%2:%3"_s.arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, zero)
            .arg(seconds % 60, 2, 10, zero);
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}

QString ProgressText(const TTransferProgress &p)
{
    // The byte count always appears. Percent, rate and time left are each left out while the
    // progress reports them as unknown (negative, or a rate of zero).
    QString line = QString::number(p.Done) + " bytes"_L1;
    if (p.Percent() >= 0)
        line += u"  %1%"_s.arg(p.Percent());
    if (p.Rate() > 0)
        line += u"  %1 B/s"_s.arg(qRound64(p.Rate()));
    if (p.MsLeft() >= 0)
        line += "  "_L1 + Duration((p.MsLeft() + 999) / 1000) + " left"_L1;
    return line;
}

class TProgressLine
{
public:
    // Whether stderr is a terminal is checked once here. When it is not, Start never starts the
    // timer, so no escape codes reach a redirected file.
    TProgressLine() : m_enabled(::isatty(STDERR_FILENO) == 1)
    {
        m_timer.setInterval(100);
        // The timer is the connection's context, so the redraw lambda cannot outlive this object.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Draw(); });
    }
    ~TProgressLine() { Stop(); }

    void SetSession(const TTransferSession *session) { m_session = session; }
    void Start()
    {
        // SetSession must come before Start, because Draw reads the session without checking it.
        if (m_enabled && m_session)
            m_timer.start();
    }
    // Stopping the timer before wiping keeps a tick from redrawing the line right after it was
    // cleared.
    void Stop()
    {
        m_timer.stop();
        Wipe();
    }
    void Wipe()
    {
        // "\r" returns to the start of the line and ESC[K erases to its end. This happens only
        // after a draw, so nothing is written when no line is shown.
        if (m_shown) {
            WriteText(stderr, u"\r\x1b[K"_s);
            m_shown = false;
        }
    }

private:
    void Draw()
    {
        // Each redraw begins at the start of the line and erases what follows, so a shorter text
        // leaves no trailing characters of the previous one.
        WriteText(stderr, u"\r"_s + ProgressText(m_session->Progress()) + u"\x1b[K"_s);
        m_shown = true;
    }

    const bool m_enabled;
    const TTransferSession *m_session = nullptr;
    QTimer m_timer;
    bool m_shown = false;
};

// ---------------------------------------------------------------------------------------------
// Start-up and the machine, as the window does them.

// What a command works with: the settings, the log and the current machine's record, set up in
// the window's order from the same files.
class TCliContext
{
public:
    // The folders are settled first, with the arguments, because every file path below is built
    // from DataFolder() and BaseName().
    TCliContext(const QString &executablePath, const QStringList &arguments)
    {
        SettleFolders(executablePath, arguments);
        // Settings, log and store share one folder and base name and differ only in extension; the
        // extra file is derived from the store's path.
        SettingsFile = DataFolder() + BaseName() + ".ini"_L1;
        LogFile = DataFolder() + BaseName() + ".log"_L1;
        StoreFile = DataFolder() + BaseName() + ".crs"_L1;
        ExtraFile = MachineExtraFile(StoreFile);

        // Like the window, a step that fails is reported and the next ones go on with what
        // they have.
        Guarded([this] {
            // A missing settings file is written with defaults and then read back, so AppliCfg is
            // taken from the file whenever writing it succeeds.
            if (!QFileInfo::exists(SettingsFile))
                AppliCfg.WriteDefaultFile(SettingsFile);
            AppliCfg.ReadFromFile(SettingsFile);
        });
        // The default language file is written when its file is missing, and the second guard does
        // the same when no language file exists at all.
        Guarded([] {
            if (!LanguageFileExists(u"Italiano"_s))
                WriteDefaultLanguageFile();
        });
        // Empty settings fall back to the same language whose file the previous step ensures.
        if (AppliCfg.Language.isEmpty())
            AppliCfg.Language = u"Italiano"_s;
        Guarded([] {
            if (LanguageFileNames().isEmpty())
                WriteDefaultLanguageFile();
        });

        // The log is configured from the settings before any command runs, so every transfer is
        // logged as the settings ask; the four flags build the item set.
        Log.Enabled = AppliCfg.LogFile;
        TRSLog::TLogItems items;
        if (AppliCfg.LogStatus)
            items |= TRSLog::itlStatus;
        if (AppliCfg.LogTiming)
            items |= TRSLog::itlTiming;
        if (AppliCfg.LogCode)
            items |= TRSLog::itlCode;
        if (AppliCfg.LogData)
            items |= TRSLog::itlData;
        Log.LogItems = items;
        Log.Filename = LogFile;
        Log.RemoveStaleSpills();

        Guarded([this] {
            // A missing store is created so that ReadConfigNames and LoadConfig later find a file.
            if (!QFileInfo::exists(StoreFile))
                CreateDefaultConfigFile(StoreFile);
        });
        // Runs last, after the language name has been settled above.
        Guarded([this] { LoadLanguage(AppliCfg.Language, nullptr); });
    }

    // Loads the machine that the request names (exactly), or the one saved in the settings
    // (letter case ignored, as the window's machine box matches it). False with the problem
    // when there is no such machine.
    bool ChooseMachine(const TCliRequest &request, QString &problem)
    {
        // Example: the store holds "Lathe" and -m gives "lathe". The exact match fails, and the
        // problem reads: unknown machine "lathe"; did you mean "Lathe"?
        QStringList names;
        ReadConfigNames(StoreFile, names);
        QString name;
        if (request.HasMachine) {
            if (names.contains(request.Machine)) {
                name = request.Machine;
            } else {
                problem = u"unknown machine \"%1\""_s.arg(request.Machine);
                for (const QString &n : names) {
                    if (n.compare(request.Machine, Qt::CaseInsensitive) == 0) {
                        problem += u"; did you mean \"%1\"?"_s.arg(n);
                        break;
                    }
                }
                return false;
            }
        } else {
            // With nothing saved, the store's first machine is used. A saved "lathe" loads the
            // stored "Lathe", spelled as the store spells it.
            QString saved = AppliCfg.Machine;
            if (saved.isEmpty() && !names.isEmpty())
                saved = names.first();
            for (const QString &n : names) {
                if (n.compare(saved, Qt::CaseInsensitive) == 0) {
                    name = n;
                    break;
                }
            }
            // name stays a null string when nothing matched. An empty store gets its own message,
            // since then there is no name to suggest.
            if (name.isNull()) {
                problem = names.isEmpty()
                              ? u"the machine store %1 holds no machine"_s.arg(StoreFile)
                              : u"the machine \"%1\" of the settings is not in the store; "
                                "name one with -m"_s.arg(saved);
                return false;
            }
        }
        // --port replaces the port only in the loaded record. Nothing here saves Current back to
        // the store.
        Current.LoadConfig(StoreFile, name);
        if (!request.Port.isEmpty())
            Current.ComPort = request.Port;
        return true;
    }

    QString SettingsFile;
    QString LogFile;
    QString StoreFile;
    QString ExtraFile;
    TAppliCfg AppliCfg;
    TRSLog Log;
    TCfgSerial Current;
    // The number of errors reported so far, kept by the command line's error report.
    const int *Reported = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Commands

int RunMachines(TCliContext &context)
{
    // Names are printed in store order through PrintLine, so control characters inside a name
    // appear escaped.
    QStringList names;
    ReadConfigNames(context.StoreFile, names);
    for (const QString &name : names)
        PrintLine(stdout, name);
    return ExitDone;
}

QString YesNo(bool value)
{
    return value ? u"yes"_s : u"no"_s;
}

// A code with its character when it is a printable one: "37 (%)".
QString CodeText(const QString &code)
{
    int value = -1;
    // Only values 33 to 126 get their character; space and control codes show the code alone.
    // Example: "65" gives "65 (A)".
    if (TMySerialCom::CodeValue(code, value) && value > 32 && value < 127)
        return code + " ("_L1 + QChar(value) + u')';
    return code;
}

QString IdleText(double seconds)
{
    // Zero or less means no idle limit and shows "off"; 2.5 shows "2.5 s".
    return seconds > 0 ? QString::number(seconds) + " s"_L1 : u"off"_s;
}

int RunShow(TCliContext &context)
{
    const TCfgSerial &c = context.Current;
    // The three tables are indexed by the stored value. named falls back to the number for any
    // value from 3 up, so a parity of 5 prints "5".
    static const char *const codings[] = {"none", "ISO", "EIA"};
    static const char *const parities[] = {"none", "even", "odd"};
    static const char *const flows[] = {"none", "hardware (RTS/CTS)", "software (XON/XOFF)"};
    const auto named = [](std::uint8_t value, const char *const(&names)[3]) {
        return value < 3 ? QString::fromLatin1(names[value]) : QString::number(value);
    };
    // The order of this list is the order of the printed lines.
    const QList<std::pair<const char *, QString>> fields{
        {"ConfigName", c.ConfigName},
        {"WorkingDir", c.WorkingDir},
        {"StartCode", CodeText(c.StartCode)},
        {"EndCode", CodeText(c.EndCode)},
        {"SendCode", CodeText(c.SendCode)},
        {"Coding", named(c.Coding, codings)},
        {"ComPort", c.ComPort},
        {"Speed", c.Speed},
        {"Parity", named(c.Parity, parities)},
        {"DataBits", c.DataBits},
        {"StopBits", c.StopBits},
        {"FlowControl", named(c.FlowControl, flows)},
        {"StartNullChar", c.StartNullChar},
        {"EndNullChar", c.EndNullChar},
        {"MessageBefore", YesNo(c.MessageBefore)},
        {"SendRemoveLines", c.SendRemoveLines},
        {"SendFindStartEnd", YesNo(c.SendFindStartEnd)},
        {"SendWaitSignal", YesNo(c.SendWaitSignal)},
        {"StayOpen", YesNo(c.StayOpen)},
        {"ReceiveRemoveLines", c.ReceiveRemoveLines},
        {"ReceiveFindStartEnd", YesNo(c.ReceiveFindStartEnd)},
        {"ReceiveWaitSignal", YesNo(c.ReceiveWaitSignal)},
        {"ReceiveIdleTime", IdleText(ReadMachineExtra(context.ExtraFile, c.ConfigName).IdleTime)},
    };
    // Names are padded to 20 columns. An empty value prints the name alone, without trailing
    // blanks.
    for (const auto &[name, value] : fields)
        PrintLine(stdout, value.isEmpty() ? QString::fromLatin1(name)
                                          : QString::fromLatin1(name).leftJustified(20) + value);
    // The extra file is read again for its lines, which follow the fields; they are joined into
    // one text and printed as separate lines.
    PrintLine(stdout,
              MachineExtraLines(ReadMachineExtra(context.ExtraFile, c.ConfigName)).join(u'\n'));
    return ExitDone;
}

// Declared here because RunCommandLine dispatches to them, and they are defined in a later block.
int RunSend(TCliContext &context, const TCliRequest &request);
int RunReceive(TCliContext &context, const TCliRequest &request);

int RunExport(TCliContext &context, const TCliRequest &request)
{
    // CheckConfigCommand has already made sure that exactly one file was given.
    const QFileInfo info(request.Files.first());
    if (info.isDir())
        return CommandLineUsageError(u"%1 is a folder"_s.arg(request.Files.first()));
    if (!info.absoluteDir().exists())
        return CommandLineUsageError(u"no such folder: %1"_s.arg(info.absolutePath()));
    // pathTaken also counts a link, so without --force a link in FILE's place is refused rather
    // than followed.
    if (TextFile::pathTaken(info.filePath()) && !request.Force)
        return CommandLineUsageError(
            u"%1 exists; --force overwrites it"_s.arg(request.Files.first()));
    // Writes the record loaded by ChooseMachine under its own name; the store is only read.
    context.Current.ExportConfig(info.absoluteFilePath(), context.Current.ConfigName);
    return ExitDone;
}

int RunImport(TCliContext &context, const TCliRequest &request)
{
    const QFileInfo info(request.Files.first());
    if (!info.exists())
        return CommandLineUsageError(u"no such file: %1"_s.arg(request.Files.first()));
    if (!info.isFile())
        return CommandLineUsageError(u"not a file: %1"_s.arg(request.Files.first()));
    // Lines that the file lacks take the defaults; a file without any block carries no name.
    TCfgSerial imported;
    // Defaults fill whatever the file lacks, and the name is cleared so that a file without a
    // block leaves it empty and CleanConfigName reports Blank.
    imported.SetDefaults();
    imported.ConfigName.clear();
    if (!imported.ImportConfig(info.absoluteFilePath())) {
        PrintLine(stderr, ProgramName() + ": "_L1 + request.Files.first() +
                              " is no valid configuration file"_L1);
        return ExitFailed;
    }
    // The name picker's rules: a name, without control characters, that the store does not
    // hold in any case.
    const TConfigName checked =
        CleanConfigName(request.HasNewName ? request.NewName : imported.ConfigName);
    const QString &name = checked.Name;
    switch (checked.Problem) {
    case TConfigName::Blank:
        return CommandLineUsageError(
            request.HasNewName
                ? u"the name given with --name is blank"_s
                : u"the configuration in %1 has no name; give it one with --name"_s.arg(
                      request.Files.first()));
    case TConfigName::ControlCharacter:
        return CommandLineUsageError(
            u"the name \"%1\" holds control characters; give %2 with --name"_s.arg(
                name, request.HasNewName ? u"another"_s : u"one"_s));
    case TConfigName::None:
        break;
    }
    QStringList names;
    ReadConfigNames(context.StoreFile, names);
    // ConfigNameInUse returns the store's own spelling of a clashing name and a null string when
    // the name is free, so the message shows the name exactly as stored.
    if (const QString used = ConfigNameInUse(names, name); !used.isNull())
        return CommandLineUsageError(u"the store already holds a configuration named \"%1\"; give "
                                     "another name with --name"_s.arg(used));
    imported.ConfigName = name;
    imported.SaveConfig(context.StoreFile, name);
    // Prints the cleaned name, which can differ from the one given, for example by dropped blanks
    // at its ends.
    PrintLine(stdout, name);
    return ExitDone;
}

int RunPorts()
{
    const QList<TSerialPortEntry> ports = SerialPortList();
    for (const TSerialPortEntry &port : ports) {
        QString line = PortListText(port);
        // The by-id name is appended only when the system has one for the port.
        if (!port.ById.isEmpty())
            line += u" — "_s + port.ById;
        PrintLine(stdout, line);
    }
    return ExitDone;
}

} // namespace

// -------------------------------------------------------------------------------------------------

namespace
{

// The options and files of export, import and ports.
bool CheckConfigCommand(const TCliRequest &request, QString &problem)
{
    // The command's name is taken once, so that every message below reads "export does not take
    // ...".
    const QString name = CommandName(request.Command);
    // Sets the problem only when the option was given and returns whether it was, so a chain of ||
    // stops at the first refused option.
    const auto refuse = [&](bool given, const char *option) {
        if (given)
            problem = u"%1 does not take %2"_s.arg(name, QLatin1StringView(option));
        return given;
    };
    // None of export, import and ports uses --port or --yes.
    if (refuse(!request.Port.isEmpty(), "--port") || refuse(request.Yes, "--yes"))
        return false;
    switch (request.Command) {
    case TCliRequest::Export:
        if (request.Files.size() != 1) {
            problem = request.Files.isEmpty() ? u"export needs the file to write"_s
                                              : u"export takes one file"_s;
            return false;
        }
        return true;
    case TCliRequest::Import:
        // Import always adds a new record, so it takes neither a machine to read from nor
        // overwriting.
        if (refuse(request.HasMachine, "-m") || refuse(request.Force, "--force"))
            return false;
        if (request.Files.size() != 1) {
            problem = request.Files.isEmpty() ? u"import needs the file to read"_s
                                              : u"import takes one file"_s;
            return false;
        }
        return true;
    default:
        // Only ports reaches this branch from ParseCommandLine, and it takes no machine, no
        // --force and no file.
        return !(refuse(request.HasMachine, "-m") || refuse(request.Force, "--force") ||
                 refuse(!request.Files.isEmpty(), "files"));
    }
}

} // namespace

// Returns ExitUsage so that callers can return its result directly as the exit status.
int CommandLineUsageError(const QString &problem)
{
    PrintLine(stderr, ProgramName() + ": "_L1 + problem + " (see vespira --help)"_L1);
    return ExitUsage;
}

QStringList DecodeArguments(int argc, const char *const *argv, QString &problem)
{
    problem.clear();
    QStringList arguments;
    // Starts at 1, skipping the program's own path.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        // Decoding and then re-encoding must give back the same bytes; when it does not, the
        // argument was not valid in the file-name encoding. Only the first such argument is
        // reported, but every argument is still decoded and returned.
        if (problem.isEmpty() && QFile::encodeName(text) != bytes) {
            QString shown;
            for (const char c : bytes) {
                const auto b = static_cast<unsigned char>(c);
                // Printable ASCII is kept and every other byte is shown as \xHH. Example: the
                // bytes 'a' and 0xE9 show as "a\xE9".
                shown += b >= 0x20 && b < 0x7F
                             ? QString(QLatin1Char(char(b)))
                             : u"\\x"_s + QString::number(b, 16).toUpper().rightJustified(2, u'0');
            }
            problem = u"the name \"%1\" is not valid UTF-8, the encoding of file names here; "
                      "rename the file (convmv does it)"_s.arg(shown);
        }
        arguments << text;
    }
    return arguments;
}

bool IsCommandLine(const QStringList &arguments)
{
    // The local switch is tested before Qt's options, so -L alone still opens the window.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (IsLocalSwitch(arg))
            continue;
        if (const int values = QtOptionValues(arg); values >= 0) {
            i += values;
            continue;
        }
        // Returns at the first command word, own option or unknown dash option. Only local
        // switches, Qt's options with their values and plain words leave the result false, so the
        // window opens.
        if (IsCommandWord(arg) || IsOwnOption(arg))
            return true;
        // An option that neither the program nor Qt knows is a usage error, which the
        // command line reports.
        if (arg.size() > 1 && arg.startsWith(u'-'))
            return true;
    }
    return false;
}

QString StartUpNote(const QStringList &arguments)
{
    // A note is made only when the window will open. Example: "vespira sned" gives: vespira:
    // "sned" is not a command; the window opens.
    if (IsCommandLine(arguments))
        return QString();
    const QString word = FirstPlainWord(arguments);
    // No plain word, as with only -L or only Qt's options, means nothing to remark on.
    if (word.isNull())
        return QString();
    return ProgramName() + u": \""_s + word +
           u"\" is not a command; the window opens (see vespira --help)"_s;
}

void PrintStartUpNote(const QStringList &arguments)
{
    // On a non-terminal stderr the note is not printed.
    if (::isatty(STDERR_FILENO) != 1)
        return;
    if (const QString note = StartUpNote(arguments); !note.isEmpty())
        PrintLine(stderr, note);
}

bool ParseCommandLine(const QStringList &arguments, TCliRequest &request, QString &problem)
{
    // Starts from a fresh request, so no field survives from an earlier parse.
    request = TCliRequest();
    QStringList words;
    bool optionsEnded = false;
    bool help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // After "--" every argument is a word, even one starting with a dash: "send -- -a.nc"
        // sends the file "-a.nc".
        if (optionsEnded) {
            words << arg;
            continue;
        }
        // The value of an option, in the next argument or after "=".
        const auto value = [&](QString &out, const QString &what) {
            // The "=" form counts only for "--" options; "-m=x" never reaches here, because "-m"
            // is matched exactly, and is reported as an unknown option. Otherwise the next
            // argument is taken, whatever it looks like, and i moves past it.
            const qsizetype eq = arg.indexOf(u'=');
            if (arg.startsWith("--"_L1) && eq > 0) {
                out = arg.mid(eq + 1);
            } else if (i + 1 < arguments.size()) {
                out = arguments[++i];
            } else {
                out.clear();
            }
            // An empty value is refused in either form. "--port=" reports "option --port needs a
            // port name", and the option's name is shown without its "=".
            if (out.isEmpty()) {
                problem = u"option %1 needs %2"_s.arg(eq > 0 ? arg.left(eq) : arg, what);
                return false;
            }
            return true;
        };
        if (arg == "--"_L1) {
            optionsEnded = true;
            // (import's --name comes next, before Qt's options: Qt takes -name for itself)
        } else if (arg == "--name"_L1 || arg.startsWith("--name="_L1)) {
            if (!value(request.NewName, u"a configuration name"_s))
                return false;
            // Only import accepts --name; the check after the switch refuses it for every other
            // command.
            request.HasNewName = true;
        } else if (const int values = QtOptionValues(arg); values >= 0) {
            // Qt's options serve the window; a command has none.
            i += values;
        } else if (IsLocalSwitch(arg)) {
            // Only recorded; the folders themselves are settled later from the raw arguments by
            // TCliContext.
            request.Local = true;
        } else if (arg == "-h"_L1 || arg == "--help"_L1) {
            help = true;
        } else if (arg == "--version"_L1) {
            request.Version = true;
        } else if (arg == "-m"_L1 || arg == "--machine"_L1 || arg.startsWith("--machine="_L1)) {
            if (!value(request.Machine, u"a machine name"_s))
                return false;
            request.HasMachine = true;
            request.MachineNames << request.Machine;
        } else if (arg == "--port"_L1 || arg.startsWith("--port="_L1)) {
            if (!value(request.Port, u"a port name"_s))
                return false;
        } else if (arg == "--yes"_L1) {
            request.Yes = true;
        } else if (arg == "--force"_L1) {
            request.Force = true;
        } else if (arg == "--idle"_L1 || arg.startsWith("--idle="_L1)) {
            QString seconds;
            if (!value(seconds, u"a number of seconds"_s))
                return false;
            bool ok = false;
            request.IdleSeconds = seconds.toDouble(&ok);
            // Written as a negated range test so that NaN fails as well, since every comparison
            // with NaN is false. "--idle=-1" and "--idle=x" are refused; "2.5" is accepted.
            if (!ok || !(request.IdleSeconds >= 0 && request.IdleSeconds <= MaxIdleSeconds)) {
                problem = u"option --idle needs a number of seconds, not \"%1\""_s.arg(seconds);
                return false;
            }
            request.HasIdle = true;
        } else if (arg.size() > 1 && arg.startsWith(u'-')) {
            problem = u"unknown option %1"_s.arg(arg);
            return false;
        } else {
            words << arg;
        }
    }

    // The first word picks the command and the rest are its files.
    if (!words.isEmpty()) {
        request.Command = CommandOf(words.first());
        if (request.Command == TCliRequest::None) {
            problem = u"unknown command \"%1\""_s.arg(words.first());
            return false;
        }
        request.Files = words.mid(1);
    }
    // "help send" sets the topic "send"; "help help" and "help foo" are errors. Files are cleared
    // because help takes none.
    if (request.Command == TCliRequest::Help) {
        if (!request.Files.isEmpty()) {
            const TCliRequest::TCommand topic = CommandOf(request.Files.first());
            if (topic == TCliRequest::None || topic == TCliRequest::Help) {
                problem = u"no help on \"%1\""_s.arg(request.Files.first());
                return false;
            }
            request.Topic = request.Files.first();
        }
        request.Files.clear();
        return true;
    }
    // --help anywhere turns the command into its own help: "receive --help" gives the topic
    // "receive". Without a command the topic is empty, which selects the general text. These
    // checks come before the per-command ones, so extra files do not matter here.
    if (help) {
        request.Topic = CommandName(request.Command);
        request.Command = TCliRequest::Help;
        request.Files.clear();
        return true;
    }
    // --version skips every per-command check, even when a command was given.
    if (request.Version)
        return true;

    const QString name = CommandName(request.Command);
    const auto refuse = [&](bool given, const char *option) {
        if (given)
            problem = u"%1 does not take %2"_s.arg(name, QLatin1StringView(option));
        return given;
    };
    // Each case refuses the options that its command does not use, so a misplaced option is
    // reported rather than ignored.
    switch (request.Command) {
    case TCliRequest::None:
        problem = u"no command given"_s;
        return false;
    case TCliRequest::Machines:
        if (refuse(request.HasMachine, "-m") || refuse(!request.Port.isEmpty(), "--port") ||
            refuse(request.Yes, "--yes") || refuse(request.Force, "--force") ||
            refuse(!request.Files.isEmpty(), "files"))
            return false;
        break;
    case TCliRequest::Show:
        if (refuse(!request.Port.isEmpty(), "--port") || refuse(request.Yes, "--yes") ||
            refuse(request.Force, "--force") || refuse(!request.Files.isEmpty(), "files"))
            return false;
        break;
    case TCliRequest::Send:
        // Send takes -m, --port, --yes and one or more files.
        if (refuse(request.Force, "--force"))
            return false;
        if (request.Files.isEmpty()) {
            problem = u"send needs at least one file"_s;
            return false;
        }
        break;
    case TCliRequest::Receive:
        // Receive takes -m, --port, --idle and --force, with exactly one file.
        if (refuse(request.Yes, "--yes"))
            return false;
        if (request.Files.size() != 1) {
            problem = request.Files.isEmpty() ? u"receive needs the file to write"_s
                                              : u"receive takes one file"_s;
            return false;
        }
        break;
    case TCliRequest::Export:
    case TCliRequest::Import:
    case TCliRequest::Ports:
        if (!CheckConfigCommand(request, problem))
            return false;
        break;
    case TCliRequest::Serve:
        // Serve refuses files and per-run options but may be given several -m.
        if (refuse(!request.Port.isEmpty(), "--port") || refuse(request.Yes, "--yes") ||
            refuse(request.Force, "--force") || refuse(!request.Files.isEmpty(), "files"))
            return false;
        break;
    case TCliRequest::Help:
        break;
    }
    // Checked after the switch, so an option refused there is reported first.
    if (request.MachineNames.size() > 1 && request.Command != TCliRequest::Serve) {
        problem = u"%1 takes one -m"_s.arg(name);
        return false;
    }
    if (request.HasNewName && request.Command != TCliRequest::Import) {
        problem = u"%1 does not take --name"_s.arg(name);
        return false;
    }
    if (request.HasIdle && request.Command != TCliRequest::Receive) {
        problem = u"%1 does not take --idle"_s.arg(name);
        return false;
    }
    return true;
}

QString CommandLineHelp(TCliRequest::TCommand command)
{
    // The topic reaches here through CommandOf, so an empty topic gives None and the general text
    // after the switch.
    switch (command) {
    case TCliRequest::Send:
        return uR"(Usage: vespira send [-m MACHINE] [--port NAME] [--yes] [-L] FILE...

Sends the files to the CNC of the machine as the window's Send command does: with its
coding, codes, NUL characters, dropped lines and wait for the transmit-request code.
Several files reach the CNC as one program: the start code of the first, the data of
every file in turn, the end code of the last. The port closes when the command ends.

  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings
  --port NAME         the serial port for this run only (ttyUSB0 or a full device path);
                      the store keeps its own
  --yes               answer the machine's prompt before sending; without it the prompt
                      waits for Enter on the terminal, and the send fails when standard
                      input is no terminal
  -L                  settings, store and log in the program folder

A line for each file goes to standard output (texts of the loaded language); errors go to
standard error. Ctrl+C stops the send: nothing more is written to the line. While the send
runs on a terminal, standard error shows a progress line.

Exit status: 0 every file sent, 1 stopped or failed, 2 usage error (nothing sent).
)"_s;
    case TCliRequest::Receive:
        return uR"(Usage: vespira receive [-m MACHINE] [--port NAME] [--idle SECONDS] [--force] [-L] FILE

Receives a part program from the CNC of the machine into FILE as the window's Receive
command does: request code, dropped lines, start and end codes, decoding. The receive
ends at the end code, when the machine searches the start and end codes (an end code
that the CNC follows with nothing is taken once the line has been quiet for a moment),
after the idle time, or at Ctrl+C, which keeps everything received so far.

  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings
  --port NAME         the serial port for this run only; the store keeps its own
  --idle SECONDS      end the receive, as complete, once SECONDS (such as 5 or 2.5) have
                      passed without a byte after the program began; 0 never; without it
                      the machine's own idle time (configuration dialog, vespira show)
  --force             overwrite FILE when it exists (without it an existing FILE, or a
                      link, is refused); FILE is replaced once the first bytes have come
  -L                  settings, store and log in the program folder

Follow-up lines go to standard output, errors to standard error, a progress line to
standard error when it is a terminal. A receive that brings nothing leaves FILE as it was.

Exit status: 0 ended at the end code or after the idle time, or at Ctrl+C after some bytes
when the machine searches no end code; 1 stopped or failed; 2 usage error (nothing received).
)"_s;
    case TCliRequest::Machines:
        return uR"(Usage: vespira machines [-L]

Lists the names of the machine configurations of the store, one a line, in the order of
the store file.

Exit status: 0 listed, 1 the store cannot be read.
)"_s;
    case TCliRequest::Show:
        return uR"(Usage: vespira show [-m MACHINE] [-L]

Prints the fields of a machine configuration, one a line: name and value.

  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings

Exit status: 0 shown, 1 the store cannot be read, 2 no such machine.
)"_s;
    case TCliRequest::Export:
        return uR"(Usage: vespira export [-m MACHINE] [--force] [-L] FILE

Writes the configuration of the machine into FILE, an export file (.xrs) that the
configuration dialog and vespira import read on another PC. The store is not changed.

  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings
  --force             overwrite FILE when it exists (without it an existing FILE is refused)

Exit status: 0 written, 1 the store cannot be read or FILE cannot be written, 2 usage
error (no such machine, FILE exists).
)"_s;
    case TCliRequest::Import:
        return uR"(Usage: vespira import [--name NAME] [-L] FILE

Adds the configuration of FILE (an export file, or the first machine of a store file) to
the store, under the name it carries or the one given. Blanks at the ends of the name
go; it must not be blank, must hold no control characters and must not be in the store
already, in any letter case. The name is printed when done.

  --name NAME         the name of the new configuration

Exit status: 0 added, 1 FILE is no valid configuration file or the store cannot be
written, 2 usage error (no such file, a name that is empty or in use).
)"_s;
    case TCliRequest::Ports:
        return uR"(Usage: vespira ports

Lists the serial ports of this computer, one a line: the name to give as port, what the
port is when the system knows it, and its stable name under /dev/serial/by-id/ when it
has one (a USB adapter's ttyUSB number can change from one plug-in to the next).

Exit status: 0 listed.
)"_s;
    case TCliRequest::Serve:
        // Serve's text comes from its own module.
        return ServeHelp();
    case TCliRequest::None:
    case TCliRequest::Help:
        break;
    }
    return uR"(Usage: vespira [COMMAND] [OPTIONS] [FILE...]

Sends part programs to the CNC of a machine tool over the serial line and receives them,
with the same machine configurations, settings, language and log as the Vespira window.

Commands:
  send FILE...        send the files (several as one program)
  receive FILE        receive a part program into FILE
  machines            list the machine configurations, in store order
  show                print the fields of a machine configuration
  export FILE         write the configuration of a machine into an export file
  import FILE         add the configuration of an export file to the store
  ports               list the serial ports of this computer
  serve               serve machines: store what they punch, answer their requests
  help [COMMAND]      this text, or the text of a command

Options:
  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings
  --port NAME         the serial port for this run only (never saved)
  --yes               answer the prompt before sending (send)
  --force             overwrite an existing FILE (receive, export)
  --idle SECONDS      end a receive after so long without a byte (receive)
  --name NAME         the name of an imported configuration (import)
  -L                  keep settings, store and log in the program folder (also /L, -l, /l)
  -h, --help          this text; vespira COMMAND --help describes one command
  --version           the program's version

Without a command, vespira opens its window: with no arguments, with -L, with Qt's own
options (such as -platform) or with words that are no command (on a terminal, one line
says so). An option that neither vespira nor Qt knows is a usage error.

Exit status: 0 done, 1 stopped or failed, 2 usage error (unknown option, command or
machine, missing file) with one line on standard error that names the problem.
)"_s;
}

int RunCommandLine(const QString &executablePath, const QStringList &arguments)
{
    TCliRequest request;
    QString problem;
    // Parsing comes before anything touches a file, so a usage error, help or version creates no
    // settings, store or log.
    if (!ParseCommandLine(arguments, request, problem))
        return CommandLineUsageError(problem);
    if (request.Command == TCliRequest::Help) {
        WriteText(stdout, CommandLineHelp(CommandOf(request.Topic)));
        return ExitDone;
    }
    if (request.Version) {
        PrintLine(stdout, u"vespira 1.0"_s);
        return ExitDone;
    }

    QCoreApplication::setApplicationName(u"vespira"_s);
    QCoreApplication::setApplicationVersion(u"1.0"_s);
    int reported = 0;
    // Every error reported while the command runs is counted and printed on stderr with the
    // program's name; the previous reporter is kept.
    const ErrorReporter previous = SetErrorReporter([&reported](const QString &message) {
        ++reported;
        PrintLine(stderr, ProgramName() + ": "_L1 + message);
    });
    // Restores the previous reporter however the function is left. previous is declared before
    // restore, so it is still alive when restore's destructor runs.
    struct Restore {
        const ErrorReporter &previous;
        ~Restore() { SetErrorReporter(previous); }
    } restore{previous};

    // Stays ExitFailed when an exception ends the guarded block before a command has set it.
    int status = ExitFailed;
    Guarded([&] {
        TCliContext context(executablePath, arguments);
        // Must be set before any transfer, because RunTransfer reads the count through this
        // pointer.
        context.Reported = &reported;
        // Machines, import, ports and serve do not work on a chosen machine, so they run before
        // ChooseMachine and a missing saved machine cannot block them.
        if (request.Command == TCliRequest::Machines) {
            status = RunMachines(context);
            return;
        }
        if (request.Command == TCliRequest::Import) {
            status = RunImport(context, request);
            return;
        }
        if (request.Command == TCliRequest::Ports) {
            status = RunPorts();
            return;
        }
        if (request.Command == TCliRequest::Serve) {
            status = RunServe(context.StoreFile, context.Log, request.MachineNames);
            return;
        }
        // A machine name that is unknown, or one that the settings keep but the store lacks, is a
        // usage error; problem is reused for its text.
        if (!context.ChooseMachine(request, problem)) {
            status = CommandLineUsageError(problem);
            return;
        }
        switch (request.Command) {
        case TCliRequest::Show:
            status = RunShow(context);
            break;
        case TCliRequest::Send:
            status = RunSend(context, request);
            break;
        case TCliRequest::Receive:
            status = RunReceive(context, request);
            break;
        case TCliRequest::Export:
            status = RunExport(context, request);
            break;
        default:
            break;
        }
    });
    return status;
}

namespace
{

// The command line's side of a transfer: follow-up lines on standard output, errors on
// standard error, the prompt on the terminal, the progress line.
class TCliFrontEnd final : public TTransferFrontEnd
{
public:
    // true when --yes was given: the prompt before a send is then answered without asking.
    explicit TCliFrontEnd(bool answerPrompt) : m_answerPrompt(answerPrompt) {}

    // Must be called before the transfer starts, because WaitForEnter and the progress line both
    // use the session without checking it.
    void SetSession(TTransferSession *session)
    {
        m_session = session;
        m_progress.SetSession(session);
    }

    void PrepareTransfer(TKind) override {}
    void SetTransferState(bool Active) override
    {
        if (Active)
            m_progress.Start();
        else
            m_progress.Stop();
    }
    // The progress line is wiped first, so the follow-up line does not get appended to it; the
    // timer draws it again at its next tick.
    void AddFollowup(const QString &Line) override
    {
        m_progress.Wipe();
        PrintLine(stdout, Line);
    }
    void ShowPrompt(const QString &Text) override
    {
        // With --yes the prompt returns at once and the send goes on.
        if (m_answerPrompt)
            return;
        // The progress line would overwrite the question.
        m_progress.Stop();
        // The question goes to stderr, so stdout carries only follow-up lines.
        WriteText(stderr, FillText(Text) + " [Enter] "_L1);
        WaitForEnter();
        m_progress.Start();
    }
    void ShowSendError(const QString &Text, const QStringList &Args) override
    {
        m_progress.Wipe();
        PrintLine(stderr, ProgramName() + ": "_L1 + FillText(Text, Args));
    }
    void FileDone(const QString &) override {}
    void TransferFinished(TKind) override { m_progress.Stop(); }
    void PortClosed() override {}

    // The user asked to stop: a waiting prompt gives up.
    void StopRequested() { m_promptLoop.quit(); }

private:
    // Sleeps in the event loop, so that the port keeps being served, until a line (or the end)
    // of standard input, or a stop.
    void WaitForEnter()
    {
        // The notifier exists only for this wait, so stdin is read nowhere else.
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        bool ended = false;
        QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // A read interrupted by a signal is ignored; the notifier fires again while input is
            // pending.
            if (n < 0 && errno == EINTR)
                return;
            // n of 0 is the end of the input and a negative n is a failed read, and both end the
            // wait as "ended". A chunk holding a newline is Enter; any other bytes keep the wait
            // going.
            if (n <= 0 || std::memchr(buffer, '\n', size_t(n))) {
                ended = n <= 0;
                m_promptLoop.quit();
            }
        });
        // A stop that came before the prompt skips the wait. Otherwise exec runs the event loop,
        // so the port and the stop pipe keep being served, and a stop ends the wait through
        // StopRequested.
        if (!m_session->Engine()->Stopped())
            m_promptLoop.exec();
        // The end of the input answers nothing: the send does not go on without the user.
        if (ended)
            m_session->Cancel();
        // Enter has ended the line on the terminal; Ctrl+C and the end of input have not.
        if (m_session->Engine()->Stopped())
            WriteText(stderr, u"\n"_s);
    }

    const bool m_answerPrompt;
    TTransferSession *m_session = nullptr;
    TProgressLine m_progress;
    QEventLoop m_promptLoop;
};

// Runs a transfer with Ctrl+C (and SIGTERM) bound to the session's Cancel. Returns whether the
// user asked to stop.
template <typename F>
bool WithStopSignal(TTransferSession &session, TCliFrontEnd &frontEnd, F transfer)
{
    // The stop signal is bound only while the transfer runs; the TStopSignal destructor restores
    // the previous handlers when this function returns.
    bool stopRequested = false;
    TStopSignal signal([&] {
        stopRequested = true;
        // A busy session is cancelled as the window's Cancel does. Otherwise the engine's stop
        // flag is set directly, which WaitForEnter checks.
        if (session.Busy())
            session.Cancel();
        else
            session.Engine()->SetStopped(true);
        // Ends a prompt that is waiting for Enter.
        frontEnd.StopRequested();
    });
    transfer();
    // Reports queued by the engine (a port that failed) reach the user before the end.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return stopRequested;
}

// Runs one command on a session of its own; the session's failures are reported and count
// as a failed command.
template <typename F> int RunTransfer(TCliContext &context, bool answerPrompt, F command)
{
    // Engine, front end and session live on the stack, and the session holds pointers to the other
    // two. Declared in this order, the session is destroyed first.
    TMySerialCom engine(&context.Current);
    TCliFrontEnd frontEnd(answerPrompt);
    TTransferSession session(&engine, &context.Log, &frontEnd);
    frontEnd.SetSession(&session);
    // The log's Beep is shown as a message on stderr, naming the log file that could not be
    // written.
    QObject::connect(&context.Log, &TRSLog::Beep, &context.Log, [&context] {
        PrintLine(stderr, ProgramName() + ": the log file "_L1 + context.LogFile +
                              " could not be written"_L1);
    });

    // Any error reported during the transfer makes the exit status 1, even when the command itself
    // returned true.
    const int errorsBefore = *context.Reported;
    bool done = false;
    const bool stopRequested =
        WithStopSignal(session, frontEnd, [&] { Guarded([&] { done = command(session); }); });
    if (*context.Reported > errorsBefore)
        return ExitFailed;
    // The command type must provide StopIsSuccess; for a receive, a stop can still end with status
    // 0.
    return done || command.StopIsSuccess(stopRequested) ? ExitDone : ExitFailed;
}

int RunSend(TCliContext &context, const TCliRequest &request)
{
    QStringList paths;
    // Every file is checked before the port is opened; the first one missing or not a regular file
    // ends the run with a usage error and nothing sent.
    for (const QString &file : request.Files) {
        const QFileInfo info(file);
        if (!info.exists())
            return CommandLineUsageError(u"no such file: %1"_s.arg(file));
        if (!info.isFile())
            return CommandLineUsageError(u"not a file: %1"_s.arg(file));
        paths << info.absoluteFilePath();
    }
    // The machine's prompt needs a terminal to answer it unless --yes was given. This is checked
    // before the transfer, so nothing is sent.
    if (context.Current.MessageBefore && !request.Yes && ::isatty(STDIN_FILENO) != 1)
        return CommandLineUsageError(
            u"the machine \"%1\" asks to prepare the CNC before a send, and "
            "standard input is no terminal to answer: add --yes"_s.arg(context.Current.ConfigName));

    // The command object for RunTransfer: it sends every path as one program.
    struct {
        const QStringList &paths;
        bool operator()(TTransferSession &session) const { return session.Send(paths); }
        // A send stopped by the user is never counted as a success.
        bool StopIsSuccess(bool) const { return false; }
    } command{paths};
    return RunTransfer(context, request.Yes, command);
}

int RunReceive(TCliContext &context, const TCliRequest &request)
{
    const QFileInfo info(request.Files.first());
    // The absolute path is what the receive writes to; the relative form is kept for messages.
    const QString target = info.absoluteFilePath();
    if (info.isDir())
        return CommandLineUsageError(u"%1 is a folder"_s.arg(request.Files.first()));
    if (!info.absoluteDir().exists())
        return CommandLineUsageError(u"no such folder: %1"_s.arg(info.absolutePath()));
    // A link, even one to nothing, is a file of the user's: it is not followed unasked.
    const bool existed = TextFile::pathTaken(info.filePath());
    if (existed && !request.Force)
        return CommandLineUsageError(
            u"%1 exists; --force overwrites it"_s.arg(request.Files.first()));

    // --idle, including 0, replaces the machine's own idle time for this run only.
    const double idle =
        request.HasIdle ? request.IdleSeconds
                        : ReadMachineExtra(context.ExtraFile, context.Current.ConfigName).IdleTime;
    bool received = false;
    struct {
        const QString &target;
        double idle;
        bool searchesEndCode;
        // A reference to the outer flag, so it can still be read after RunTransfer has returned.
        bool &received;
        bool operator()(TTransferSession &session) const
        {
            const bool done = session.Receive(target, idle);
            // Read even when the receive failed, so that a stop after some bytes can still
            // succeed.
            received = session.Received();
            return done;
        }
        // Without a search for the end code only the user ends a receive: that is its end, once
        // something has come.
        bool StopIsSuccess(bool stopRequested) const
        {
            // Example: a machine that searches no end code and a Ctrl+C after some bytes give
            // status 0; the same Ctrl+C before any byte gives 1.
            return stopRequested && !searchesEndCode && received;
        }
    } command{target, idle, context.Current.ReceiveFindStartEnd, received};
    const int errorsBefore = *context.Reported;
    const int status = RunTransfer(context, false, command);
    // The note is printed only when no error was reported, so a failure is not described twice. A
    // FILE that already existed is named as left as it was.
    if (!received && *context.Reported == errorsBefore)
        PrintLine(stderr, ProgramName() + ": nothing was received; "_L1 + request.Files.first() +
                              (existed ? " was left as it was"_L1 : " was not created"_L1));
    return status;
}

} // namespace
