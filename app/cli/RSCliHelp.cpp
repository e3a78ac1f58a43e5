/*
 * Builds the command line's help texts: a fixed English text for each command, and a general text
 * assembled in order from a head, the commands' table, the option table from CliOptions, the
 * program's own options and a tail. CommandLineHelp returns a command's own text when it has one
 * and otherwise builds the general text from the table it is given. Both lists in the general text
 * go through ListLine, which aligns every entry on one column so that the two tables and the
 * hand-written program options line up.
 */
#include "app/cli/RSCliHelp.h"

#include "app/cli/RSCliArgs.h"

using namespace Qt::StringLiterals;

namespace
{

// The column at which the texts of the general help's lists begin.
constexpr qsizetype ListColumn = 22;

// Ends with an empty line, so the "Commands:" heading that GeneralHelp appends right after it
// stands apart from the description.
constexpr char16_t GeneralHead[] = uR"(Usage: vespira [COMMAND] [OPTIONS] [FILE...]

Sends part programs to the CNC of a machine tool over the serial line and receives them,
with the same machine configurations, settings, language and log as the Vespira window.

)";

// The options of the program itself, after those of the commands.
constexpr char16_t ProgramOptions[] =
    uR"(  -L                  keep settings, store and log in the program folder (also /L, -l, /l)
  -h, --help          this text; vespira COMMAND --help describes one command
  --version           the program's version
)";

// Appended after a blank line that follows ProgramOptions. The exit statuses it names are the same
// numbers as ExitDone, ExitFailed and ExitUsage in the console header, so a change to either must
// be made in both places.
constexpr char16_t GeneralTail[] =
    uR"(Without a command, vespira opens its window: with no arguments, with -L, with Qt's own
options (such as -platform) or with words that are no command (on a terminal, one line
says so). An option that neither vespira nor Qt knows is a usage error.

Exit status: 0 done, 1 stopped or failed, 2 usage error (unknown option, command or
machine, missing file) with one line on standard error that names the problem.
)";

// A line of a list: the synopsis, then the text; the text's further lines are indented under
// its first.
QString ListLine(QLatin1StringView synopsis, QLatin1StringView summary)
{
    // Works on a copy, because the table's summary is a Latin-1 view that cannot be changed in
    // place.
    QString text = summary.toString();
    // Only newlines inside the summary are indented, by exactly ListColumn blanks. For example,
    // "a\nb" becomes "a\n" followed by 22 blanks and then "b", which puts b under a.
    text.replace(u'\n', u'\n' + QString(ListColumn, u' '));
    // leftJustified pads to ListColumn but never truncates. "-m, --machine NAME" (18 characters)
    // plus the two leading blanks makes 20, padded to 22, which leaves two blanks before the text.
    // A synopsis of 20 characters or more would meet its text with no blank between them.
    return QString(u"  "_s + synopsis).leftJustified(ListColumn) + text + u'\n';
}

// The order here sets the layout: the commands in table order, then the table's options, then the
// program's own options under the same "Options:" heading, since ProgramOptions has no heading of
// its own.
QString GeneralHelp(TCliCommands commands)
{
    // fromUtf16 with no size reads up to the terminating zero of the char16_t array, and the raw
    // literals supply that zero.
    QString text = QString::fromUtf16(GeneralHead) + "Commands:\n"_L1;
    for (const TCliCommand &command : commands)
        text += ListLine(command.Synopsis, command.Summary);
    text += "\nOptions:\n"_L1;
    for (const TCliOptionRow &option : CliOptions())
        text += ListLine(option.Synopsis, option.Summary);
    // ProgramOptions is written by hand with the same 22-column indent that ListLine produces, so
    // it stays aligned with the table rows above it.
    return text + QString::fromUtf16(ProgramOptions) + u'\n' + QString::fromUtf16(GeneralTail);
}

} // namespace

// Each command's text is returned whole, exactly as written. Its Usage line and option list are
// not drawn from CliOptions, so renaming or adding an option means editing the matching text here
// as well. The texts stay English because scripts read them.
const char16_t CliHelp::Send[] =
    uR"(Usage: vespira send [-m MACHINE] [--port NAME] [--yes] [-L] FILE...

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
)";

// The exit statuses listed here describe the receive command's own outcomes. A script tells a
// complete receive (0) from a stopped one (1) only through this contract.
const char16_t CliHelp::Receive[] =
    uR"(Usage: vespira receive [-m MACHINE] [--port NAME] [--idle SECONDS] [--force] [-L] FILE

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
)";

// The only statuses given are 0 and 1: this command takes no machine or file that could be wrong.
const char16_t CliHelp::Machines[] = uR"(Usage: vespira machines [-L]

Lists the names of the machine configurations of the store, one a line, in the order of
the store file.

Exit status: 0 listed, 1 the store cannot be read.
)";

const char16_t CliHelp::Show[] = uR"(Usage: vespira show [-m MACHINE] [-L]

Prints the fields of a machine configuration, one a line: name and value.

  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings

Exit status: 0 shown, 1 the store cannot be read, 2 no such machine.
)";

const char16_t CliHelp::Export[] = uR"(Usage: vespira export [-m MACHINE] [--force] [-L] FILE

Writes the configuration of the machine into FILE, an export file (.xrs) that the
configuration dialog and vespira import read on another PC. The store is not changed.

  -m, --machine NAME  the machine configuration, named exactly as in the store; without it
                      the machine saved in the settings
  --force             overwrite FILE when it exists (without it an existing FILE is refused)

Exit status: 0 written, 1 the store cannot be read or FILE cannot be written, 2 usage
error (no such machine, FILE exists).
)";

const char16_t CliHelp::Import[] = uR"(Usage: vespira import [--name NAME] [-L] FILE

Adds the configuration of FILE (an export file, or the first machine of a store file) to
the store, under the name it carries or the one given. Blanks at the ends of the name
go; it must not be blank, must hold no control characters and must not be in the store
already, in any letter case. The name is printed when done.

  --name NAME         the name of the new configuration

Exit status: 0 added, 1 FILE is no valid configuration file or the store cannot be
written, 2 usage error (no such file, a name that is empty or in use).
)";

const char16_t CliHelp::Ports[] = uR"(Usage: vespira ports

Lists the serial ports of this computer, one a line: the name to give as port, what the
port is when the system knows it, and its stable name under /dev/serial/by-id/ when it
has one (a USB adapter's ttyUSB number can change from one plug-in to the next).

Exit status: 0 listed.
)";

// The sample line shows the logfmt shape the serve command prints: key=value pairs, with quotes
// around values that contain blanks. Journal readers parse that shape.
const char16_t CliHelp::Serve[] = uR"(Usage: vespira serve [-m MACHINE]... [-L]

Serves machines until it is stopped (SIGTERM, SIGINT or Ctrl+C): the port of each is
opened and held, and a port that cannot be opened or goes away is tried again every few
seconds. Whatever a served machine punches is received without anyone at the PC and
stored in its folder under the program's number (O1234.NC; a name from the date and time
when it has none); an existing file of that name is moved aside to a dated backup first.
A program under the request number (9999) asks for a program to be sent back; its first
comment names it: (O1234), (1234), (FLANGE-2.NC), (O1234 N500) from block N500, or
(LIST) for the list of the machine's programs.

  -m, --machine NAME  serve this machine (several -m for several machines), whatever its
                      server settings say; without any, every machine marked as served
  -L                  settings, store and log in the program folder

One line per event goes to standard output, in logfmt:
  time=2026-12-14T16:30:05.123+01:00 machine="MILL 1" event=stored file="/shop/O1234.NC" bytes=1234
Events: opened, received, stored, backup, request, sent, refused, error, closed. Each
machine writes its transfer log to a file of its own in the data folder.

Exit status: 0 stopped by a signal (what was received is kept), 1 failed, 2 usage error
(no such machine, no machine to serve).
)";

// Only a null Help pointer falls back to the general text. An empty but non-null text would be
// returned as an empty string.
QString CommandLineHelp(TCliCommands commands, const TCliCommand *command)
{
    if (command && command->Help)
        return QString::fromUtf16(command->Help);
    return GeneralHelp(commands);
}
