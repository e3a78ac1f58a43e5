/*
 * Turns the program's argument strings into a TCliRequest and decides whether they ask for the
 * command line or the window. DecodeArguments first turns argv into text. IsCommandLine and
 * StartUpNote sort that list, skipping the switch L and Qt's own options along with their values.
 * ParseCommandLine walks the list once: it tries the Options table before Qt's options and
 * collects plain words, and only then resolves the command, help and version and runs the
 * per-command checks on options, repeated -m and the file count. The Options table and the
 * caller's command span are the only sources of names.
 */
#include "app/cli/RSCliArgs.h"

#include "app/cli/RSCliConsole.h"
#include "platform/Folders.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The longest idle time a receive takes, in seconds (that of the configuration dialog).
constexpr double MaxIdleSeconds = 2147483647;

// Each -m overwrites Machine, so the last one wins, and is also appended to Machines;
// ParseCommandLine later refuses more than one unless the command has OptMachines.
bool TakeMachine(TCliRequest &request, const QString &value, QString &)
{
    request.Machine = value;
    request.Machines << value;
    return true;
}

bool TakePort(TCliRequest &request, const QString &value, QString &)
{
    request.Port = value;
    return true;
}

bool TakeYes(TCliRequest &request, const QString &, QString &)
{
    request.Yes = true;
    return true;
}

bool TakeForce(TCliRequest &request, const QString &, QString &)
{
    request.Force = true;
    return true;
}

// The negated range test also refuses NaN, since every comparison with NaN is false: "-1" and
// "abc" fail, while "0" (no idle time) and "2.5" pass.
bool TakeIdle(TCliRequest &request, const QString &value, QString &problem)
{
    bool ok = false;
    request.IdleSeconds = value.toDouble(&ok);
    if (!ok || !(request.IdleSeconds >= 0 && request.IdleSeconds <= MaxIdleSeconds)) {
        problem = u"option --idle needs a number of seconds, not \"%1\""_s.arg(value);
        return false;
    }
    return true;
}

bool TakeName(TCliRequest &request, const QString &value, QString &)
{
    request.NewName = value;
    return true;
}

// The options of the commands, in the order of the general help.
constexpr TCliOptionRow Options[] = {
    {OptMachine, "-m"_L1, "--machine"_L1, "a machine name", TakeMachine, "-m, --machine NAME"_L1,
     "the machine configuration, named exactly as in the store; without it\n"
     "the machine saved in the settings"_L1},
    {OptPort, ""_L1, "--port"_L1, "a port name", TakePort, "--port NAME"_L1,
     "the serial port for this run only (never saved)"_L1},
    {OptYes, ""_L1, "--yes"_L1, nullptr, TakeYes, "--yes"_L1,
     "answer the prompt before sending (send)"_L1},
    {OptForce, ""_L1, "--force"_L1, nullptr, TakeForce, "--force"_L1,
     "overwrite an existing FILE (receive, export)"_L1},
    {OptIdle, ""_L1, "--idle"_L1, "a number of seconds", TakeIdle, "--idle SECONDS"_L1,
     "end a receive after so long without a byte (receive)"_L1},
    {OptName, ""_L1, "--name"_L1, "a configuration name", TakeName, "--name NAME"_L1,
     "the name of an imported configuration (import)"_L1},
};

// The option that the argument names, by one of its names or as "--long=value"; null when
// there is none.
const TCliOptionRow *FindOption(const QString &arg)
{
    // A short name or the long name matches exactly; only options with a value also match
    // "--long=value": "--idle=5" matches because character 6 is '=', while "--idlex" and "--yes=1"
    // do not.
    for (const TCliOptionRow &option : Options) {
        if ((!option.Short.isEmpty() && arg == option.Short) || arg == option.Long ||
            (option.Value && arg.startsWith(option.Long) && arg.size() > option.Long.size() &&
             arg[option.Long.size()] == u'='))
            return &option;
    }
    return nullptr;
}

bool IsLocalSwitch(const QString &arg)
{
    // The switch's spelling is known only to HasLocalSwitch, asked here with a one-element list.
    return HasLocalSwitch(QStringList{arg});
}

bool IsOptionLike(const QString &arg)
{
    // A lone "-" is not option-like, so it passes on as a plain word.
    return arg.size() > 1 && arg.startsWith(u'-');
}

// Qt's own options, which the window takes (application, widgets and X11 platform): the
// number of values that follow one, or -1 when the argument is none of them. Qt reads
// "--platform" as "-platform".
int QtOptionValues(const QString &arg)
{
    if (!arg.startsWith(u'-'))
        return -1;
    // Both "-style" and "--style" reduce to "style" before the lookup.
    const QString name = arg.startsWith("--"_L1) ? arg.mid(2) : arg.mid(1);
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
    if (withValue.contains(name))
        return 1;
    // The "name=value" forms carry their value inside the argument, so they consume no argument
    // after them.
    if (flags.contains(name) || name.startsWith("style="_L1) || name.startsWith("stylesheet="_L1) ||
        name.startsWith("qmljsdebugger="_L1))
        return 0;
    return -1;
}

// The first word that is neither a command, an option nor the value of one of Qt's options;
// a null string when there is none.
QString FirstPlainWord(TCliCommands commands, const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Skipping the values keeps "-platform offscreen" from reporting "offscreen" as the plain
        // word.
        if (const int values = QtOptionValues(arg); values >= 0) {
            i += values;
            continue;
        }
        if (IsLocalSwitch(arg) || FindCliCommand(commands, arg) || IsOptionLike(arg))
            continue;
        return arg;
    }
    return QString();
}

// The row of help, the one command that runs nothing.
const TCliCommand *HelpCommand(TCliCommands commands)
{
    // The row is found by its null Run, not by its name; without such a row the result is null.
    const auto help = std::find_if(commands.begin(), commands.end(),
                                   [](const TCliCommand &command) { return !command.Run; });
    return help == commands.end() ? nullptr : &*help;
}

// The files of the command: as many as it takes.
bool CheckFiles(const TCliCommand &command, const QStringList &files, QString &problem)
{
    // The result is whether problem is empty afterwards, so problem must be empty on entry.
    // Example: "receive a.nc b.nc" has TCliFiles::One and two files, which gives "receive takes
    // one file".
    const bool missing = files.isEmpty() && command.Files != TCliFiles::None;
    if (missing)
        problem = u"%1 needs %2"_s.arg(command.Name, command.FilesWanted);
    else if (command.Files == TCliFiles::None && !files.isEmpty())
        problem = u"%1 does not take files"_s.arg(command.Name);
    else if (command.Files == TCliFiles::One && files.size() > 1)
        problem = u"%1 takes one file"_s.arg(command.Name);
    return problem.isEmpty();
}

} // namespace

std::span<const TCliOptionRow> CliOptions()
{
    return Options;
}

const TCliCommand *FindCliCommand(TCliCommands commands, QStringView word)
{
    for (const TCliCommand &command : commands) {
        if (word == command.Name)
            return &command;
    }
    return nullptr;
}

QStringList DecodeArguments(int argc, const char *const *argv, QString &problem)
{
    problem.clear();
    QStringList arguments;
    // Starting at 1 leaves out argv[0], the program.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        // Decoding and re-encoding must give back the same bytes. Only the first argument that
        // fails is named, but every argument is still decoded and returned.
        if (problem.isEmpty() && QFile::encodeName(text) != bytes) {
            QString shown;
            for (const char c : bytes) {
                const auto b = static_cast<unsigned char>(c);
                // Printable ASCII stays as it is; every other byte becomes \x and two upper-case
                // hex digits, so byte 0x5 shows as \x05.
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

bool IsCommandLine(TCliCommands commands, const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // The switch L is tested before Qt's options, so it never counts as one of them.
        if (IsLocalSwitch(arg))
            continue;
        // A value is consumed even when it is a command word: in "-platform send", "send" is the
        // platform value and the result is false.
        if (const int values = QtOptionValues(arg); values >= 0) {
            i += values;
            continue;
        }
        // An option that neither the program nor Qt knows is a usage error, which the
        // command line reports.
        if (FindCliCommand(commands, arg) || IsOptionLike(arg))
            return true;
    }
    return false;
}

QString StartUpNote(TCliCommands commands, const QStringList &arguments)
{
    // Only a window start gets a note; a command line reports its own errors.
    if (IsCommandLine(commands, arguments))
        return QString();
    const QString word = FirstPlainWord(commands, arguments);
    if (word.isNull())
        return QString();
    return ProgramName() + u": \""_s + word +
           u"\" is not a command; the window opens (see vespira --help)"_s;
}

bool ParseCommandLine(TCliCommands commands, const QStringList &arguments, TCliRequest &request,
                      QString &problem)
{
    // The request is reset, so a reused request keeps nothing from an earlier parse.
    request = TCliRequest();
    QStringList words;
    bool optionsEnded = false;
    bool help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // After "--" every argument, even "-x", is a plain word.
        if (optionsEnded) {
            words << arg;
        } else if (arg == "--"_L1) {
            optionsEnded = true;
        } else if (const TCliOptionRow *option = FindOption(arg)) {
            // The options come before Qt's: Qt takes -name for itself, import --name.
            QString value;
            if (option->Value) {
                // The "=" form counts only for long names. Otherwise the next argument is consumed
                // whatever it is, so in "-m --yes" the machine name is "--yes".
                const qsizetype eq = arg.indexOf(u'=');
                if (arg.startsWith("--"_L1) && eq > 0)
                    value = arg.mid(eq + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                // An empty value, from "--port=" or from an option at the end, is refused, and the
                // message shows the name without "=": "option --port needs a port name".
                if (value.isEmpty()) {
                    problem = u"option %1 needs %2"_s.arg(eq > 0 ? arg.left(eq) : arg,
                                                          QLatin1StringView(option->Value));
                    return false;
                }
            }
            if (!option->Take(request, value, problem))
                return false;
            // Given records every occurrence, so two -m put OptMachine in twice; Has only asks
            // whether it is there.
            request.Given << option->Id;
        } else if (const int values = QtOptionValues(arg); values >= 0) {
            // Qt's options serve the window; a command has none.
            i += values;
        } else if (IsLocalSwitch(arg)) {
            request.Local = true;
        } else if (arg == "-h"_L1 || arg == "--help"_L1) {
            help = true;
        } else if (arg == "--version"_L1) {
            request.Version = true;
        } else if (IsOptionLike(arg)) {
            problem = u"unknown option %1"_s.arg(arg);
            return false;
        } else {
            words << arg;
        }
    }

    // The first plain word must be a command and the rest become its files.
    if (!words.isEmpty()) {
        request.Command = FindCliCommand(commands, words.first());
        if (!request.Command) {
            problem = u"unknown command \"%1\""_s.arg(words.first());
            return false;
        }
        request.Files = words.mid(1);
    }
    // For "help COMMAND" the first file names the topic, which must be a command with a handler,
    // so "help help" and "help nosuch" are refused. The files are cleared, so no file check
    // follows.
    if (request.IsHelp()) {
        if (!request.Files.isEmpty()) {
            const TCliCommand *topic = FindCliCommand(commands, request.Files.first());
            if (!topic || !topic->Run) {
                problem = u"no help on \"%1\""_s.arg(request.Files.first());
                return false;
            }
            request.Topic = topic->Name;
        }
        request.Files.clear();
        return true;
    }
    // -h anywhere turns a command into its help: "send -h" gives the help row with Topic "send",
    // and "-h" alone gives the general help. Help and version return before the option and file
    // checks, so those checks never fail them.
    if (help) {
        if (request.Command)
            request.Topic = request.Command->Name;
        request.Command = HelpCommand(commands);
        request.Files.clear();
        return true;
    }
    // "--version" alone returns here with a null Command.
    if (request.Version)
        return true;
    if (!request.Command) {
        problem = u"no command given"_s;
        return false;
    }

    const TCliCommand &command = *request.Command;
    // Each given option must be in the command's bit mask. "machines -m X" gives "machines does
    // not take -m", naming the option by its row's Shown().
    for (const TCliOption given : std::as_const(request.Given)) {
        if (!(command.Options & given)) {
            const auto row = std::find_if(Options, std::end(Options),
                                          [given](const auto &o) { return o.Id == given; });
            problem = u"%1 does not take %2"_s.arg(command.Name, row->Shown());
            return false;
        }
    }
    // Several -m are allowed only for a command whose row has OptMachines.
    if (request.Machines.size() > 1 && !(command.Options & OptMachines)) {
        problem = u"%1 takes one -m"_s.arg(command.Name);
        return false;
    }
    return CheckFiles(command, request.Files, problem);
}
