/*
 * Runs the command-line commands against the program's data. TCliContext opens the store, the
 * extra-settings file and the log on construction, and ChooseMachine loads one machine into
 * Current. Every Run handler takes the context and the parsed request and returns an exit status;
 * argument problems go out through CommandLineUsageError. Send and receive go through RunTransfer,
 * which builds an engine, a front end and a session around Current and the log, then judges the
 * result from newly reported errors, the command's own result and whether a stop counts as
 * success. CliCommands binds each command word to its options, file count, handler and help text
 * for the parser.
 */
#include "app/cli/RSCliCommands.h"

#include "app/cli/RSCliArgs.h"
#include "app/cli/RSCliConsole.h"
#include "app/cli/RSCliHelp.h"
#include "app/cli/RSServeCli.h"
#include "config/RSCfgext.h"
#include "platform/ErrorReport.h"
#include "platform/PortName.h"
#include "platform/TextFile.h"
#include "transfer/RSSession.h"
#include "transfer/RSTrans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;

TCliContext::TCliContext(const QString &executablePath, const QStringList &arguments)
    : Files(OpenProgramData(executablePath, arguments, AppliCfg, Log, nullptr))
{
    // A command appends its block to the log file.
    Log.Filename = Files.Log;
    Log.RemoveStaleSpills();
}

bool TCliContext::ChooseMachine(const TCliRequest &request, QString &problem)
{
    QStringList names;
    ReadConfigNames(Files.Store, names);
    // -m is passed only when given; with a null pointer the choice falls to the settings, as the
    // error text below assumes.
    const qsizetype index =
        ::ChooseMachine(names, AppliCfg, request.Has(OptMachine) ? &request.Machine : nullptr);
    if (index < 0) {
        if (request.Has(OptMachine)) {
            problem = u"unknown machine \"%1\""_s.arg(request.Machine);
            // The lookup is exact. A stored name that differs only in case is offered as a hint:
            // "-m mill" with "Mill" stored gives 'did you mean "Mill"?'.
            for (const QString &n : names) {
                if (n.compare(request.Machine, Qt::CaseInsensitive) == 0) {
                    problem += u"; did you mean \"%1\"?"_s.arg(n);
                    break;
                }
            }
        } else {
            problem = names.isEmpty() ? u"the machine store %1 holds no machine"_s.arg(Files.Store)
                                      : u"the machine \"%1\" of the settings is not in the store; "
                                        "name one with -m"_s.arg(AppliCfg.Machine);
        }
        return false;
    }
    Current.LoadConfig(Files.Store, names[index]);
    // --port is applied after loading, so it overrides the loaded ComPort; it changes only
    // Current, and nothing is written to the store here.
    if (!request.Port.isEmpty())
        Current.ComPort = request.Port;
    return true;
}

namespace
{

int RunMachines(TCliContext &context, const TCliRequest &)
{
    QStringList names;
    ReadConfigNames(context.Files.Store, names);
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
    // Space (32) and DEL (127) are left out, so the parentheses never hold an invisible character;
    // a code that CodeValue rejects is shown as it is.
    if (TMySerialCom::CodeValue(code, value) && value > 32 && value < 127)
        return code + " ("_L1 + QChar(value) + u')';
    return code;
}

QString IdleText(double seconds)
{
    // Zero or a negative time shows "off"; 2.5 shows "2.5 s".
    return seconds > 0 ? QString::number(seconds) + " s"_L1 : u"off"_s;
}

int RunShow(TCliContext &context, const TCliRequest &)
{
    const TCfgSerial &c = context.Current;
    static const char *const codings[] = {"none", "ISO", "EIA"};
    static const char *const parities[] = {"none", "even", "odd"};
    static const char *const flows[] = {"none", "hardware (RTS/CTS)", "software (XON/XOFF)"};
    // Values beyond the three names print as their number, so a Parity of 5 prints "5".
    const auto named = [](std::uint8_t value, const char *const(&names)[3]) {
        return value < 3 ? QString::fromLatin1(names[value]) : QString::number(value);
    };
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
        {"ReceiveIdleTime", IdleText(ReadMachineExtra(context.Files.Extra, c.ConfigName).IdleTime)},
    };
    // An empty value prints the field name alone; otherwise the name is padded to 20 columns, so
    // "Speed" gets 15 spaces before its value.
    for (const auto &[name, value] : fields)
        PrintLine(stdout, value.isEmpty() ? QString::fromLatin1(name)
                                          : QString::fromLatin1(name).leftJustified(20) + value);
    PrintLine(stdout,
              MachineExtraLines(ReadMachineExtra(context.Files.Extra, c.ConfigName)).join(u'\n'));
    return ExitDone;
}

int RunExport(TCliContext &context, const TCliRequest &request)
{
    // The parser's file check gives export exactly one file.
    const QFileInfo info(request.Files.first());
    if (info.isDir())
        return CommandLineUsageError(u"%1 is a folder"_s.arg(request.Files.first()));
    if (!info.absoluteDir().exists())
        return CommandLineUsageError(u"no such folder: %1"_s.arg(info.absolutePath()));
    // An existing path is refused unless --force is given, and the test runs before anything is
    // written.
    if (TextFile::pathTaken(info.filePath()) && !request.Force)
        return CommandLineUsageError(
            u"%1 exists; --force overwrites it"_s.arg(request.Files.first()));
    const TMachineExtra extra = ReadMachineExtra(context.Files.Extra, context.Current.ConfigName);
    // The machine's extra settings, read from Files.Extra, go into the export file with the
    // configuration.
    context.Current.ExportConfig(info.absoluteFilePath(), context.Current.ConfigName, &extra);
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
    imported.SetDefaults();
    imported.ConfigName.clear();
    TMachineExtra extra;
    // A file that does not read as a configuration is not a usage error: it gets its own message
    // and ExitFailed.
    if (!imported.ImportConfig(info.absoluteFilePath(), &extra)) {
        PrintLine(stderr, ProgramName() + ": "_L1 + request.Files.first() +
                              " is no valid configuration file"_L1);
        return ExitFailed;
    }
    // The name picker's rules: a name, without control characters, that the store does not
    // hold in any case.
    const TConfigName checked =
        CleanConfigName(request.Has(OptName) ? request.NewName : imported.ConfigName);
    const QString &name = checked.Name;
    switch (checked.Problem) {
    case TConfigName::Blank:
        return CommandLineUsageError(
            request.Has(OptName)
                ? u"the name given with --name is blank"_s
                : u"the configuration in %1 has no name; give it one with --name"_s.arg(
                      request.Files.first()));
    case TConfigName::ControlCharacter:
        return CommandLineUsageError(
            u"the name \"%1\" holds control characters; give %2 with --name"_s.arg(
                name, request.Has(OptName) ? u"another"_s : u"one"_s));
    case TConfigName::None:
        break;
    }
    QStringList names;
    ReadConfigNames(context.Files.Store, names);
    // The message quotes the name as ConfigNameInUse returns it, and a null result means the name
    // is free.
    if (const QString used = ConfigNameInUse(names, name); !used.isNull())
        return CommandLineUsageError(u"the store already holds a configuration named \"%1\"; give "
                                     "another name with --name"_s.arg(used));
    imported.ConfigName = name;
    // The configuration is saved before its extra settings, and the new name is printed only once
    // both are written.
    imported.SaveConfig(context.Files.Store, name);
    WriteMachineExtra(context.Files.Extra, name, extra);
    PrintLine(stdout, name);
    return ExitDone;
}

int RunPorts(TCliContext &, const TCliRequest &)
{
    const QList<TSerialPortEntry> ports = SerialPortList();
    for (const TSerialPortEntry &port : ports) {
        QString line = PortListText(port);
        // The by-id name, when the port has one, follows the port's own line text.
        if (!port.ById.isEmpty())
            line += u" — "_s + port.ById;
        PrintLine(stdout, line);
    }
    return ExitDone;
}

// Runs one command on a session of its own; the session's failures are reported and count
// as a failed command.
template <typename F> int RunTransfer(TCliContext &context, bool answerPrompt, F command)
{
    // The engine works on context.Current, so the chosen machine and any --port apply. The front
    // end gets its session only after the session exists, since each refers to the other.
    TMySerialCom engine(&context.Current);
    TCliFrontEnd frontEnd(answerPrompt);
    TTransferSession session(&engine, &context.Log, &frontEnd);
    frontEnd.SetSession(&session);
    // A write failure of the log, signalled by Beep, is told on stderr with the log file's path.
    QObject::connect(&context.Log, &TRSLog::Beep, &context.Log, [&context] {
        PrintLine(stderr, ProgramName() + ": the log file "_L1 + context.Files.Log +
                              " could not be written"_L1);
    });

    // Any error reported during the run makes the status ExitFailed, even when the command itself
    // returned true.
    const int errorsBefore = *context.Reported;
    bool done = false;
    const bool stopRequested =
        WithStopSignal(session, frontEnd, [&] { Guarded([&] { done = command(session); }); });
    if (*context.Reported > errorsBefore)
        return ExitFailed;
    // Otherwise success is either the command's own result or, after a stop, its StopIsSuccess
    // verdict; F must supply both the call and StopIsSuccess.
    return done || command.StopIsSuccess(stopRequested) ? ExitDone : ExitFailed;
}

int RunSend(TCliContext &context, const TCliRequest &request)
{
    QStringList paths;
    // Every file is checked before anything is sent, so one bad name stops the whole send, and the
    // session gets absolute paths.
    for (const QString &file : request.Files) {
        const QFileInfo info(file);
        if (!info.exists())
            return CommandLineUsageError(u"no such file: %1"_s.arg(file));
        if (!info.isFile())
            return CommandLineUsageError(u"not a file: %1"_s.arg(file));
        paths << info.absoluteFilePath();
    }
    // The prompt before a send needs a terminal, so without --yes and with stdin not a tty the
    // send is refused before any session starts.
    if (context.Current.MessageBefore && !request.Yes && ::isatty(STDIN_FILENO) != 1)
        return CommandLineUsageError(
            u"the machine \"%1\" asks to prepare the CNC before a send, and "
            "standard input is no terminal to answer: add --yes"_s.arg(context.Current.ConfigName));

    struct {
        const QStringList &paths;
        bool operator()(TTransferSession &session) const { return session.Send(paths); }
        // A stopped send never counts as done.
        bool StopIsSuccess(bool) const { return false; }
    } command{paths};
    // --yes is the front end's answer to the prompt.
    return RunTransfer(context, request.Yes, command);
}

int RunReceive(TCliContext &context, const TCliRequest &request)
{
    const QFileInfo info(request.Files.first());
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

    // --idle, even 0, overrides the machine's stored idle time; 0 means no idle time.
    const double idle =
        request.Has(OptIdle)
            ? request.IdleSeconds
            : ReadMachineExtra(context.Files.Extra, context.Current.ConfigName).IdleTime;
    bool received = false;
    struct {
        const QString &target;
        double idle;
        bool searchesEndCode;
        bool &received;
        bool operator()(TTransferSession &session) const
        {
            const bool done = session.Receive(target, idle);
            // received is updated after Receive whatever it returned, so both StopIsSuccess and
            // the closing note see what came.
            received = session.Received();
            return done;
        }
        // Without a search for the end code only the user ends a receive: that is its end, once
        // something has come.
        bool StopIsSuccess(bool stopRequested) const
        {
            return stopRequested && !searchesEndCode && received;
        }
    } command{target, idle, context.Current.ReceiveFindStartEnd, received};
    // The error count is taken here as well, so the note below can tell whether RunTransfer
    // reported anything.
    const int errorsBefore = *context.Reported;
    const int status = RunTransfer(context, false, command);
    // The note appears only when nothing came and no error was reported, so a failure is not told
    // twice.
    if (!received && *context.Reported == errorsBefore)
        PrintLine(stderr, ProgramName() + ": nothing was received; "_L1 + request.Files.first() +
                              (existed ? " was left as it was"_L1 : " was not created"_L1));
    return status;
}

int RunServeCommand(TCliContext &context, const TCliRequest &request)
{
    // Every -m is passed on, in the order given.
    return RunServe(context.Files.Store, context.Log, request.Machines);
}

} // namespace

TCliCommands CliCommands()
{
    // Name, synopsis and text of the general help, options, files, the files' name in the
    // usage error, run on the chosen machine, handler, help text.
    static constexpr TCliCommand Commands[] = {
        {"send"_L1, "send FILE..."_L1, "send the files (several as one program)"_L1,
         OptMachine | OptPort | OptYes, TCliFiles::OneOrMore, "at least one file"_L1, true, RunSend,
         CliHelp::Send},
        {"receive"_L1, "receive FILE"_L1, "receive a part program into FILE"_L1,
         OptMachine | OptPort | OptForce | OptIdle, TCliFiles::One, "the file to write"_L1, true,
         RunReceive, CliHelp::Receive},
        {"machines"_L1, "machines"_L1, "list the machine configurations, in store order"_L1, 0,
         TCliFiles::None, ""_L1, false, RunMachines, CliHelp::Machines},
        {"show"_L1, "show"_L1, "print the fields of a machine configuration"_L1, OptMachine,
         TCliFiles::None, ""_L1, true, RunShow, CliHelp::Show},
        {"export"_L1, "export FILE"_L1,
         "write the configuration of a machine into an export file"_L1, OptMachine | OptForce,
         TCliFiles::One, "the file to write"_L1, true, RunExport, CliHelp::Export},
        {"import"_L1, "import FILE"_L1, "add the configuration of an export file to the store"_L1,
         OptName, TCliFiles::One, "the file to read"_L1, false, RunImport, CliHelp::Import},
        {"ports"_L1, "ports"_L1, "list the serial ports of this computer"_L1, 0, TCliFiles::None,
         ""_L1, false, RunPorts, CliHelp::Ports},
        {"serve"_L1, "serve"_L1, "serve machines: store what they punch, answer their requests"_L1,
         OptMachine | OptMachines, TCliFiles::None, ""_L1, false, RunServeCommand, CliHelp::Serve},
        {"help"_L1, "help [COMMAND]"_L1, "this text, or the text of a command"_L1, 0,
         TCliFiles::None, ""_L1, false, nullptr, nullptr},
    };
    // The help row, with null Run and Help, is the one HelpCommand finds and IsHelp reports; serve
    // alone carries OptMachines, so only it takes several -m.
    return Commands;
}
