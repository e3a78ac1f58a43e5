// The command line end to end: the built program runs as a child process from a program folder
// of its own, without a display, and the virtual CNC on a pseudo-terminal stands for the machine,
// so that what is checked is what a script and a CNC would see.
#include "app/cli/RSCli.h"
#include "app/cli/RSCliCommands.h"
#include "app/cli/RSCliHelp.h"
#include "platform/Folders.h"

#include "tests/TestFiles.h"
#include "tests/history/GitTest.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSCoding.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Timeout in milliseconds for the child to start and to end in Run, and for every QTRY wait; a
// child still running after it is killed, and its run is reported with status -1.
constexpr int Long = 30000; // ms: generous, for a loaded machine

// Part programs as a CAM system writes them: CR LF, between two "%".
const QByteArray Flange = "%\r\nO1000 (FLANGE OP10)\r\nG21 G90 G40 G80\r\nT1 M6\r\n"
                          "G54 G0 X0 Y0 S1200 M3\r\nG43 H1 Z50.\r\nG1 Z-2. F150\r\nX40.\r\n"
                          "G2 X0 Y40. R40.\r\nG0 Z50.\r\nM30\r\n%\r\n";
// Like Flange, each holds exactly two "%" characters, on its first and last lines, which is what
// Slice looks for.
const QByteArray Pocket = "%\r\nO2000 (POCKET)\r\nG90 G54 G0 X10. Y10.\r\nG1 Z-5. F80\r\n"
                          "X30. Y10.\r\nX30. Y30.\r\nX10. Y30.\r\nX10. Y10.\r\nG0 Z50.\r\nM30\r\n"
                          "%\r\n";
const QByteArray Drill = "%\r\nO3000 (DRILL)\r\nG81 X5. Y5. Z-12. R2. F100\r\nX15.\r\nX25.\r\n"
                         "G80\r\nM30\r\n%\r\n";

// A longer program, for a send that lasts long enough to be watched.
QByteArray LongProgram(int lines)
{
    QByteArray p = "%\r\nO4000\r\n";
    for (int i = 1; i <= lines; ++i)
        p += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i % 97) + ". Y" +
             QByteArray::number(i % 53) + ".\r\n";
    // The program ends with M30 and the closing "%" plus CR LF, like the fixed programs above.
    return p + "M30\r\n%\r\n";
}

// What a send with start and end codes puts on the line from a file, by its place in the
// command: mode 0 alone, 1 first, 2 middle, 3 last.
QByteArray Slice(const QByteArray &program, int mode)
{
    // The first "%" is the start code and the next one the end code; when the search is on, any
    // bytes before the first or after the second never go out.
    const qsizetype start = program.indexOf('%');
    const qsizetype end = program.indexOf('%', start + 1);
    // Modes 0 and 1 keep the opening "%", while 2 and 3 begin just after it; modes 0 and 3 keep
    // the closing "%", while 1 and 2 stop just before it. For Flange, whose second "%" sits at
    // index e, mode 0 gives bytes 0 to e inclusive and drops the CR LF after it, so three files
    // sent together read as one program with one "%" at each end.
    const qsizetype from = mode <= 1 ? start : start + 1;
    const qsizetype to = mode == 0 || mode == 3 ? end + 1 : end;
    return program.mid(from, to - from);
}

// The program is taken by value, so the caller's bytes stay as they are. The loop relies on
// EncodeStep shortening in on each call while it appends coded bytes to out; an empty program
// gives empty bytes.
QByteArray Coded(int coding, QByteArray in)
{
    QByteArray out;
    while (!in.isEmpty())
        EncodeStep(coding, in, out);
    return out;
}

// One machine block of the store.
struct TMachine {
    QByteArray Name;
    // 0 is no coding, 1 ISO and 2 EIA, as the rows of send_data name them; show prints 1 as ISO.
    int Coding = 0;
    // Character codes written as decimal text, as the store holds them; show prints "37" as "37
    // (%)", and receive uses "2" and "3" for STX and ETX.
    QByteArray StartCode{};
    QByteArray EndCode{};
    QByteArray SendCode{};
    // Only tests that pass --port keep this; the serve tests replace it with the CNC's device
    // path.
    QByteArray Port = "COM1";
    // Written as the last value of the 3# line; show prints 2 as software (XON/XOFF).
    int FlowControl = 0;
    bool MessageBefore = false;
    // Numbers of NUL bytes put before and after each file of a send, not once around the whole
    // send, as send builds its expectation.
    int StartNulls = 0, EndNulls = 0;
    bool SendFindStartEnd = false;
    bool ReceiveFindStartEnd = false;
    bool ReceiveWaitSignal = false;
    // This comes last, so no initializer list in these tests reaches it; show sets it separately.
    bool StayOpen = false;

    // Writes the five numbered lines of a store block, each ending in CR LF: 1# holds the name; 2#
    // the working folder, coding and three codes; 3# the port with 115200 baud, parity 0, 8 data
    // bits, 1 stop bit and flow control; 4# and 5# the send and receive flags. The fixed zeros
    // fill the fields that show lists as SendRemoveLines, SendWaitSignal and ReceiveRemoveLines.
    QByteArray Block(const QString &folder) const
    {
        const auto flag = [](bool b) { return b ? "1" : "0"; };
        // The folder goes through toLatin1, so it must be Latin-1 text for the block to name it;
        // every test passes its temporary program folder.
        return "1#" + Name + "\r\n2#" + folder.toLatin1() + ',' + QByteArray::number(Coding) + ',' +
               StartCode + ',' + EndCode + ',' + SendCode + "\r\n3#" + Port + ",115200,0,8,1," +
               QByteArray::number(FlowControl) + "\r\n4#" + flag(MessageBefore) + ',' +
               QByteArray::number(StartNulls) + ',' + QByteArray::number(EndNulls) + ",0," +
               flag(SendFindStartEnd) + ",0," + flag(StayOpen) + "\r\n5#0," +
               flag(ReceiveFindStartEnd) + ',' + flag(ReceiveWaitSignal) + "\r\n";
    }
};

// Status stays -1 when the program did not start, was killed for outlasting Long, or ended on a
// signal; otherwise it holds the exit code.
struct TRun {
    int Status = -1;
    // This holds only what was still unread when the program ended; bytes a during callback read
    // itself are not here, so the serve tests add the two together.
    QByteArray Out;
    QByteArray Err;
};

// A program folder of its own: the built program linked into it, its data files beside it, an
// empty per-user data home (so the data folder is the program folder unless a test makes one).
class TProgramFolder
{
public:
    // Everything lives under one temporary directory, removed with the object: prog/ holds the
    // program and its files, and home/ is the per-user data home.
    TProgramFolder()
    {
        Folder = m_dir.path() + "/prog/"_L1;
        DataHome = m_dir.path() + "/home/"_L1;
        QDir().mkpath(Folder);
        QDir().mkpath(DataHome);
        // The built program is placed in the program folder under the name vespira, so Run starts
        // it from there and it takes this folder as its own.
        const QByteArray exe = Folder.toLocal8Bit() + "vespira";
        // A hard link keeps the folder of the link as the program folder; a copy does as well.
        if (::link(VESPIRA_EXECUTABLE, exe.constData()) != 0)
            QFile::copy(QStringLiteral(VESPIRA_EXECUTABLE), QString::fromLocal8Bit(exe));
    }

    // Folder ends with "/", so name is taken relative to the program folder and may contain
    // subfolders, as "shop/O1.NC" does.
    QString Path(const QString &name) const { return Folder + name; }

    // A failed open records the test failure but returns only from this helper; the calling test
    // goes on.
    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString &name) const { return readBytes(Path(name)); }

    // Starts with a comment line and keeps the given order and any duplicate names, which machines
    // checks. Every block names the program folder as its working folder, so received programs
    // land there.
    void WriteStore(const QList<TMachine> &machines) const
    {
        QByteArray store = "{ test store }\r\n";
        for (const TMachine &m : machines)
            store += m.Block(Folder);
        Write(u"vespira.crs"_s, store);
    }
    // Settings with the log on (status lines included) and a saved machine.
    void WriteSettings(const QByteArray &machine) const
    {
        // Commands given without -m use this saved machine; tests also pass names the store lacks,
        // or holds in another case, to check how that is reported.
        Write(u"vespira.ini"_s, "[Preference]\r\nLogFile=1\r\nLogStatus=1\r\n[Values]\r\n"
                                "Machine=" +
                                    machine + "\r\n");
    }

    // Runs the program with the arguments; during returns once the program may be left to end.
    TRun Run(const QStringList &arguments, const std::function<void(QProcess &)> &during = {},
             const std::function<void()> &inChild = {}) const
    {
        // during is called while the child runs, and may read its output, signal it or wait for it
        // to end. inChild runs in the child between fork and exec: promptAndProgressOnTerminal
        // uses it to put standard input and error on a terminal, and serveWithFewDescriptors to
        // lower the descriptor limit.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No screen at all: a command must not need one.
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        // Points the per-user data home at this folder's empty one, so the program uses a per-user
        // data folder only when a test creates a store under it.
        env.insert(u"XDG_DATA_HOME"_s, DataHome);
        // Names and messages are encoded as UTF-8 whatever locale the test machine has.
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        p.setProcessEnvironment(env);
        // Relative file names in the arguments are resolved against the program folder.
        p.setWorkingDirectory(Folder);
        p.setProgram(Folder + "vespira"_L1);
        p.setArguments(arguments);
        if (inChild)
            p.setChildProcessModifier(inChild);
        p.start();
        TRun run;
        // After a failed start the run comes back with status -1 and no output.
        if (!p.waitForStarted(Long))
            return run;
        if (during)
            during(p);
        // If during has already waited the child out, there is nothing left to wait for. A child
        // that outlasts Long is killed and reported like one that never started.
        if (p.state() != QProcess::NotRunning && !p.waitForFinished(Long)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        // A crash or a signal such as SIGKILL counts as -1, which servePortAfterAKill expects.
        run.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.Out = p.readAllStandardOutput();
        run.Err = p.readAllStandardError();
        return run;
    }

    QString Folder;
    QString DataHome;

private:
    QTemporaryDir m_dir;
};

// The CNC of these tests takes no part in flow control.
TVcncOptions Serving(TVcncOptions o)
{
    // promptAndProgressOnTerminal does not pass its options through here, since its CNC holds the
    // PC back with XOFF.
    o.FlowControl = false;
    return o;
}

// A CNC that punches program in the given coding once the PC has opened the line.
TVcncOptions Punching(const QString &file, int coding, int trailingNuls, int requestCode = -1)
{
    // The CNC reads the file and punches it in the given coding, followed by trailingNuls NUL
    // bytes. A requestCode of -1 lets it punch without waiting for a code from the PC, as the
    // receive_data rows without a request do.
    TVcncOptions o;
    o.SendFile = file.toStdString();
    o.Coding = coding;
    o.TrailingNuls = trailingNuls;
    o.RequestCode = requestCode;
    // The CNC waits 200 ms after the PC opens the line before it punches; idle raises this beyond
    // the idle times it checks.
    o.StartDelayMs = 200;
    return o;
}

QByteArray Lines(const QStringList &lines)
{
    // {"a", "b"} gives "a\nb\n", the form of the program's standard output; an empty list gives
    // empty bytes rather than a lone newline.
    return lines.isEmpty() ? QByteArray() : lines.join(u'\n').toUtf8() + '\n';
}

} // namespace

class TestRSCli : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void startUp_data();
    void startUp();
    void help();
    void historyDiffRestore();
    void helpOfEveryCommand();
    void machines_data();
    void machines();
    void show();
    void send_data();
    void send();
    void receive_data();
    void receive();
    void idle_data();
    void idle();
    void interrupt_data();
    void interrupt();
    void interruptBeforeData();
    void promptAndProgressOnTerminal();
    void errors_data();
    void errors();
    void exportThenImport();
    void importRefused_data();
    void importRefused();
    void fullDataFolder_data();
    void fullDataFolder();
    void decodeArguments_data();
    void decodeArguments();
    void ports();
    void serveUntilSignal();
    void serveOutlivesReaderAndHangUp();
    void servePortAfterAKill();
    void serveTellsAFailedPortAsItsMachines();
    void serveWithFewDescriptors();
};

void TestRSCli::parse_data()
{
    // Each row does one of three things: it opens the window (commandLine false, nothing parsed),
    // it parses to a command whose detail is "files|machine|topic", or it fails with a problem
    // that must begin with detail.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<QString>("command"); // null: a problem
    QTest::addColumn<QString>("detail");  // the problem, or the files, machine and topic

    // A null string marks the rows that must fail; parse tells them apart with command.isNull().
    const QString problem;
    // No arguments, a lone -L, or only Qt's own options make no command line, so these rows open
    // the window.
    QTest::newRow("no arguments: window") << QStringList{} << false << QString() << QString();
    QTest::newRow("switch L alone: window")
        << QStringList{u"-L"_s} << false << QString() << QString();
    QTest::newRow("Qt's options: window")
        << QStringList{u"-platform"_s, u"offscreen"_s} << false << QString() << QString();
    // Options may follow the command and stand among the files; detail joins the files with
    // commas.
    QTest::newRow("send, options after")
        << QStringList{u"send"_s, u"-m"_s, u"Mill 1"_s, u"a.nc"_s, u"b.nc"_s} << true << u"send"_s
        << u"a.nc,b.nc|Mill 1|"_s;
    // /l is the switch in its other form, and --machine=NAME is the long form of -m; --force is
    // consumed and does not appear in detail.
    QTest::newRow("switch L and option before the command")
        << QStringList{u"/l"_s, u"--machine=Lathe"_s, u"receive"_s, u"--force"_s, u"x.nc"_s} << true
        << u"receive"_s << u"x.nc|Lathe|"_s;
    // The empty argument counts as a file and joins to empty text; --port and its value appear
    // nowhere in detail.
    QTest::newRow("empty argument: a file")
        << QStringList{u"send"_s, QString(), u"--port"_s, u"x"_s} << true << u"send"_s << u"||"_s;
    // After "--", an argument that starts with "-" is taken as a file.
    QTest::newRow("files after --")
        << QStringList{u"send"_s, u"--"_s, u"-odd.nc"_s} << true << u"send"_s << u"-odd.nc||"_s;
    // A command followed by --help becomes the help command with that command as its topic, just
    // as "help send" does.
    QTest::newRow("command --help")
        << QStringList{u"receive"_s, u"--help"_s} << true << u"help"_s << u"||receive"_s;
    QTest::newRow("help command") << QStringList{u"help"_s, u"send"_s} << true << u"help"_s
                                  << u"||send"_s;
    // With -m given twice, only the last name ends up in request.Machine.
    QTest::newRow("serve, several machines")
        << QStringList{u"serve"_s, u"-m"_s, u"Mill 1"_s, u"--machine=Lathe"_s} << true << u"serve"_s
        << u"|Lathe|"_s;
    QTest::newRow("serve --help") << QStringList{u"serve"_s, u"--help"_s} << true << u"help"_s
                                  << u"||serve"_s;
    QTest::newRow("serve takes no file")
        << QStringList{u"serve"_s, u"a.nc"_s} << true << problem << u"serve does not take files"_s;
    QTest::newRow("unknown command") << QStringList{u"transmit"_s, u"--yes"_s} << true << problem
                                     << u"unknown command \"transmit\""_s;
    QTest::newRow("unknown option") << QStringList{u"--prot"_s, u"x"_s, u"send"_s, u"a.nc"_s}
                                    << true << problem << u"unknown option --prot"_s;
    QTest::newRow("machine without name") << QStringList{u"send"_s, u"a.nc"_s, u"-m"_s} << true
                                          << problem << u"option -m needs a machine name"_s;
    QTest::newRow("empty port") << QStringList{u"send"_s, u"--port="_s, u"a.nc"_s} << true
                                << problem << u"option --port needs a port name"_s;
    QTest::newRow("send without files")
        << QStringList{u"send"_s} << true << problem << u"send needs at least one file"_s;
    QTest::newRow("receive of two files") << QStringList{u"receive"_s, u"a"_s, u"b"_s} << true
                                          << problem << u"receive takes one file"_s;
    QTest::newRow("send --force") << QStringList{u"send"_s, u"--force"_s, u"a"_s} << true << problem
                                  << u"send does not take --force"_s;
    QTest::newRow("receive --yes") << QStringList{u"receive"_s, u"--yes"_s, u"a"_s} << true
                                   << problem << u"receive does not take --yes"_s;
    // --idle is accepted both as --idle=2.5 and as --idle 0, even twice, and is not part of
    // detail.
    QTest::newRow("receive --idle")
        << QStringList{u"receive"_s, u"--idle=2.5"_s, u"x.nc"_s, u"--idle"_s, u"0"_s} << true
        << u"receive"_s << u"x.nc||"_s;
    QTest::newRow("--idle for another command")
        << QStringList{u"send"_s, u"--idle"_s, u"5"_s, u"a.nc"_s} << true << problem
        << u"send does not take --idle"_s;
    QTest::newRow("--idle without seconds") << QStringList{u"receive"_s, u"x.nc"_s, u"--idle"_s}
                                            << true << problem << u"option --idle needs a number"_s;
    // Each of these values must be refused, with the value quoted back: text, a negative number,
    // NaN, and a number too large.
    for (const QString &seconds : {u"soon"_s, u"-1"_s, u"nan"_s, u"1e99"_s})
        QTest::newRow(qPrintable(u"--idle "_s + seconds))
            << QStringList{u"receive"_s, u"--idle"_s, seconds, u"x.nc"_s} << true << problem
            << u"option --idle needs a number of seconds, not \"%1\""_s.arg(seconds);
    QTest::newRow("machines -m") << QStringList{u"machines"_s, u"-m"_s, u"A"_s} << true << problem
                                 << u"machines does not take -m"_s;
    // Of several options that the command does not take, the first given is named; the files
    // are looked at after the options.
    QTest::newRow("two options refused") << QStringList{u"ports"_s, u"--yes"_s, u"-m"_s, u"A"_s}
                                         << true << problem << u"ports does not take --yes"_s;
    QTest::newRow("option refused before the files")
        << QStringList{u"show"_s, u"a.nc"_s, u"--idle=2"_s} << true << problem
        << u"show does not take --idle"_s;
    // Options without any command still make a command line, so they fail instead of opening the
    // window.
    QTest::newRow("options only") << QStringList{u"--yes"_s} << true << problem
                                  << u"no command given"_s;
    QTest::newRow("export") << QStringList{u"export"_s, u"-m"_s, u"Mill 1"_s, u"m.xrs"_s} << true
                            << u"export"_s << u"m.xrs|Mill 1|"_s;
    // import consumes --name, which is not part of detail.
    QTest::newRow("import with a name")
        << QStringList{u"import"_s, u"m.xrs"_s, u"--name"_s, u"Mill 2"_s} << true << u"import"_s
        << u"m.xrs||"_s;
    QTest::newRow("ports") << QStringList{u"ports"_s} << true << u"ports"_s << u"||"_s;
    QTest::newRow("export of two files") << QStringList{u"export"_s, u"a.xrs"_s, u"b.xrs"_s} << true
                                         << problem << u"export takes one file"_s;
    QTest::newRow("import -m") << QStringList{u"import"_s, u"-m"_s, u"A"_s, u"a.xrs"_s} << true
                               << problem << u"import does not take -m"_s;
    QTest::newRow("import without its file")
        << QStringList{u"import"_s} << true << problem << u"import needs the file to read"_s;
    QTest::newRow("import, --name without a name")
        << QStringList{u"import"_s, u"a.xrs"_s, u"--name="_s} << true << problem
        << u"option --name needs a configuration name"_s;
    QTest::newRow("--name for another command")
        << QStringList{u"export"_s, u"--name"_s, u"B"_s, u"a.xrs"_s} << true << problem
        << u"export does not take --name"_s;
    QTest::newRow("ports with a file")
        << QStringList{u"ports"_s, u"a"_s} << true << problem << u"ports does not take files"_s;
    QTest::newRow("misspelt option alone")
        << QStringList{u"--verison"_s} << true << problem << u"unknown option --verison"_s;
    // An unknown option after Qt's options still makes a command line, not the window.
    QTest::newRow("unknown option after Qt's")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-x"_s} << true << problem
        << u"unknown option -x"_s;
}

// Words that are no command start the window, with the switch L as ever; a terminal is told.
void TestRSCli::startUp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<QString>("noted"); // the word the note names; empty: no note
    // Whether HasLocalSwitch finds -l or /l among the arguments, even when it comes after a word.
    QTest::addColumn<bool>("local");

    QTest::newRow("nothing") << QStringList{} << false << QString() << false;
    // A bare L, without - or /, is a word rather than the switch, so it gets the note and no local
    // folder.
    QTest::newRow("L without sign") << QStringList{u"L"_s} << false << u"L"_s << false;
    QTest::newRow("word, then /l") << QStringList{u"x"_s, u"/l"_s} << false << u"x"_s << true;
    QTest::newRow("switch l, then a file")
        << QStringList{u"-l"_s, u"a.nc"_s} << false << u"a.nc"_s << true;
    QTest::newRow("a path") << QStringList{u"/home/cam/o1000.nc"_s} << false
                            << u"/home/cam/o1000.nc"_s << false;
    // Qt's options and the values they take produce no note; -style=fusion carries its value in
    // the same argument.
    QTest::newRow("Qt's options and their values")
        << QStringList{u"--platform"_s, u"offscreen"_s, u"-style=fusion"_s, u"-reverse"_s} << false
        << QString() << false;
    QTest::newRow("word after Qt's option")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"o1.nc"_s} << false << u"o1.nc"_s << false;
    // From this row on the arguments make a command line, so there is no note and the parser
    // reports what is wrong.
    QTest::newRow("unknown option") << QStringList{u"--verison"_s} << true << QString() << false;
    QTest::newRow("word before a command")
        << QStringList{u"x"_s, u"send"_s} << true << QString() << false;
    QTest::newRow("word before an option")
        << QStringList{u"x"_s, u"--yes"_s} << true << QString() << false;
}

void TestRSCli::startUp()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, commandLine);
    QFETCH(QString, noted);
    QFETCH(bool, local);

    // A row that opens the window with a word among its arguments also gets a note, which must be
    // one line naming that word; a command line gets no note.
    QCOMPARE(IsCommandLine(CliCommands(), arguments), commandLine);
    const QString note = StartUpNote(CliCommands(), arguments);
    if (noted.isEmpty()) {
        // QString's == treats null and empty alike, so an empty note passes as well.
        QCOMPARE(note, QString());
    } else {
        QVERIFY2(note.startsWith(u"vespira: \""_s + noted + u"\" is not a command"_s),
                 qPrintable(note));
        QVERIFY(!note.contains(u'\n'));
    }
    QCOMPARE(HasLocalSwitch(arguments), local);
}

void TestRSCli::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, commandLine);
    QFETCH(QString, command);
    QFETCH(QString, detail);

    // Rows that open the window stop after this check; ParseCommandLine is tried only on command
    // lines.
    QCOMPARE(IsCommandLine(CliCommands(), arguments), commandLine);
    if (!commandLine)
        return;
    TCliRequest request;
    QString problem;
    const bool ok = ParseCommandLine(CliCommands(), arguments, request, problem);
    if (command.isNull()) {
        QVERIFY(!ok);
        // Only the start of the problem is compared, so the rows hold its first words; the text
        // must also stay on one line.
        QVERIFY2(problem.startsWith(detail), qPrintable(problem));
        QVERIFY(!problem.contains(u'\n'));
        return;
    }
    QVERIFY2(ok, qPrintable(problem));
    QCOMPARE(request.Command->Name, command);
    // request.Machine holds the last -m given, and Topic is set only for help.
    QCOMPARE(request.Files.join(u',') + u'|' + request.Machine + u'|' + request.Topic, detail);
}

void TestRSCli::historyDiffRestore()
{
    // A shop's repository, looked at and changed with the git command as well.
    TProgramFolder folder;
    // A git repository inside the program folder; shop is the path the Git helper runs in.
    QVERIFY(QDir(folder.Folder).mkdir(u"shop"_s));
    const QString shop = folder.Folder + u"/shop"_s;
    // git init -q prints nothing, so any output here means it failed.
    QCOMPARE(Git(shop, {u"init"_s, u"-q"_s}), QByteArray());
    const QByteArray first = "%\r\nO1\r\nG0 X1 Y1\r\nG1 Z-2\r\nM30\r\n%\r\n";
    folder.Write(u"shop/O1.NC"_s, first);
    Git(shop, {u"add"_s, u"O1.NC"_s});
    Git(shop, {u"commit"_s, u"-q"_s, u"-m"_s, u"first"_s});
    // The full id of the first commit. The commands below get its first seven characters, except
    // the diff between two versions, which gets the full id.
    const QString firstId = QString::fromLatin1(Git(shop, {u"rev-parse"_s, u"HEAD"_s}).trimmed());
    // A control that adds blanks, and one real change.
    const QByteArray edited = "%\r\nO1\r\nG0  X1  Y1\r\nG1 Z-3\r\nM30\r\n%\r\n";
    folder.Write(u"shop/O1.NC"_s, edited);

    // Without a version, the diff is taken against the latest commit and must match git's own
    // output byte for byte, the blank-only change included.
    TRun run = folder.Run({u"diff"_s, u"shop/O1.NC"_s});
    QCOMPARE(run.Status, ExitDone);
    QCOMPARE(run.Out, Git(shop, {u"diff"_s, u"HEAD"_s, u"--"_s, u"O1.NC"_s}));
    QVERIFY(run.Out.contains("-G0 X1 Y1"));
    // With -w and an abbreviated id, the blank change disappears and only Z-2 becoming Z-3
    // remains; the first commit is still HEAD here, so git diff -w HEAD gives the same text.
    run = folder.Run({u"diff"_s, u"-w"_s, u"shop/O1.NC"_s, firstId.left(7)});
    QCOMPARE(run.Status, ExitDone);
    QCOMPARE(run.Out, Git(shop, {u"diff"_s, u"-w"_s, u"HEAD"_s, u"--"_s, u"O1.NC"_s}));
    QVERIFY(!run.Out.contains("-G0 X1 Y1"));
    QVERIFY(run.Out.contains("-G1 Z-2"));

    // restore takes -m as the machine named in its commit message, as the history line below
    // shows; no store holds Mill 1 in this test.
    run = folder.Run({u"restore"_s, u"-m"_s, u"Mill 1"_s, u"shop/O1.NC"_s, firstId.left(7)});
    QCOMPARE(run.Status, ExitDone);
    // The file is back to the first version, byte for byte.
    QCOMPARE(folder.Read(u"shop/O1.NC"_s), first);
    run = folder.Run({u"history"_s, u"shop/O1.NC"_s});
    QCOMPARE(run.Status, ExitDone);
    // Newest first: the restore, then a commit holding the edit made outside, then the first
    // commit. So restore committed the outside change before putting the old text back.
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // "33 bytes" is the size of first: 3 for "%\r\n", 4 for "O1\r\n", 10, 8 and 5 for the three
    // blocks, and 3 for the closing "%\r\n".
    QVERIFY2(lines.at(0).contains(QByteArray("  Mill 1  33 bytes  Mill 1 restored O1 from " +
                                             firstId.left(7).toLatin1())),
             lines.at(0).constData());
    QVERIFY2(lines.at(1).contains("O1 changed outside Vespira"), lines.at(1).constData());
    QVERIFY2(lines.at(2).startsWith(firstId.left(7).toLatin1()), lines.at(2).constData());
    // Between two versions: the edit that was kept.
    run = folder.Run({u"diff"_s, u"shop/O1.NC"_s, firstId, u"HEAD~1"_s});
    // HEAD~1 is the commit of the outside edit, so this diff shows both the doubled blanks and Z-2
    // becoming Z-3.
    QCOMPARE(run.Out, Git(shop, {u"diff"_s, firstId, u"HEAD~1"_s, u"--"_s, u"O1.NC"_s}));
    // Nothing is left uncommitted after the restore.
    QCOMPARE(Git(shop, {u"status"_s, u"--porcelain"_s}), QByteArray());

    // restore without a version is a usage error, while an unknown version and a file outside the
    // repository fail.
    QCOMPARE(folder.Run({u"restore"_s, u"shop/O1.NC"_s}).Status, ExitUsage);
    QCOMPARE(folder.Run({u"diff"_s, u"shop/O1.NC"_s, u"nosuch"_s}).Status, ExitFailed);
    QCOMPARE(folder.Run({u"history"_s, folder.DataHome + u"/O1.NC"_s}).Status, ExitFailed);
}

void TestRSCli::help()
{
    TProgramFolder folder;
    // --help alone prints the general help and succeeds without any settings.
    const TRun general = folder.Run({u"--help"_s});
    QCOMPARE(general.Status, ExitDone);
    for (const char *word : {"send FILE", "receive FILE", "machines", "show", "--port", "--yes",
                             "--force", "-L", "Exit status"})
        QVERIFY2(general.Out.contains(word), word);

    const TRun send = folder.Run({u"send"_s, u"--help"_s});
    QCOMPARE(send.Status, ExitDone);
    // Help for one command begins with its usage line.
    QVERIFY(send.Out.startsWith("Usage: vespira send"));
    QVERIFY(send.Out.contains("--yes"));
    // "help receive" gives the same page as "receive --help".
    const TRun receive = folder.Run({u"help"_s, u"receive"_s});
    QVERIFY(receive.Out.startsWith("Usage: vespira receive"));
    QVERIFY(receive.Out.contains("--force"));
    // Help touches no file of the program.
    QVERIFY(!QFile::exists(folder.Path(u"vespira.ini"_s)));
}

// Every command of the table has its text and its line in the general help, and so has every
// option.
void TestRSCli::helpOfEveryCommand()
{
    // With no command given, CommandLineHelp returns the general page.
    const QString general = CommandLineHelp(CliCommands(), nullptr);
    for (const TCliCommand &command : CliCommands()) {
        // A synopsis too long for its column has its text on the next line.
        QVERIFY2(general.contains(u"\n  "_s + command.Synopsis + u' ') ||
                     general.contains(u"\n  "_s + command.Synopsis + u'\n'),
                 command.Name.data());
        // Every entry of the table, runnable or not, must parse with --help as a request for help.
        TCliRequest request;
        QString problem;
        QVERIFY(ParseCommandLine(CliCommands(), {command.Name.toString(), u"--help"_s}, request,
                                 problem));
        QVERIFY(request.IsHelp());
        // Entries without a Run skip the topic and usage checks.
        if (!command.Run)
            continue;
        QCOMPARE(request.Topic, command.Name);
        // "Usage: vespira COMMAND ..."
        const QString usage =
            CommandLineHelp(CliCommands(), FindCliCommand(CliCommands(), request.Topic))
                .section(u'\n', 0, 0);
        // The first three words of the first line must be "Usage:", the program name, and the
        // command's name.
        QCOMPARE(usage.section(u' ', 0, 2), u"Usage: vespira "_s + command.Name);
    }
    // A synopsis too long for its column has its text on the next line.
    for (const TCliOptionRow &option : CliOptions())
        QVERIFY2(general.contains(u"\n  "_s + option.Synopsis + u' ') ||
                     general.contains(u"\n  "_s + option.Synopsis + u"\n                      "_s),
                 option.Long.data());
}

void TestRSCli::machines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<QByteArray>("expected");

    // A control character of a name is shown escaped, never sent to the terminal.
    const QByteArray own = "Zeta\nAlpha\nMid\\x1B[2J\nAlpha\n";
    // Names come out in store order, with the duplicate Alpha kept.
    QTest::newRow("store order, duplicates kept") << QStringList{u"machines"_s} << false << own;
    // Once the per-user data folder holds a store, that store is read instead of the program
    // folder's.
    QTest::newRow("per-user data folder")
        << QStringList{u"machines"_s} << true << QByteArray("User machine\n");
    // -L or /l, before or after the command, brings back the program folder's store even when a
    // per-user folder exists.
    QTest::newRow("-L after the command") << QStringList{u"machines"_s, u"-L"_s} << true << own;
    QTest::newRow("/l before the command") << QStringList{u"/l"_s, u"machines"_s} << true << own;
}

void TestRSCli::machines()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, userFolder);
    QFETCH(QByteArray, expected);

    TProgramFolder folder;
    folder.WriteStore({{"Zeta"}, {"Alpha"}, {"Mid\x1b[2J"}, {"Alpha"}});
    if (userFolder) {
        // The per-user data folder is a fixed path under the data home that Run passes in
        // XDG_DATA_HOME.
        const QString user = folder.DataHome + "Kelmar/vespira/"_L1;
        QDir().mkpath(user);
        QFile store(user + "vespira.crs"_L1);
        QVERIFY(store.open(QIODevice::WriteOnly));
        // A store holding a single name line and nothing else is enough for machines to list it.
        store.write("1#User machine\r\n");
    }
    const TRun run = folder.Run(arguments);
    QCOMPARE(run.Status, ExitDone);
    QCOMPARE(run.Out, expected);
    QCOMPARE(run.Err, QByteArray());
}

void TestRSCli::show()
{
    TProgramFolder folder;
    // Filled up to ReceiveWaitSignal: ISO coding, "%" as start and end code, send code 17,
    // software flow control, a prompt before sending, 3 and 2 NULs, search on send, no search on
    // receive, and waiting for the signal on receive.
    TMachine alpha{"Alpha", 1, "37", "37", "17", "ttyUSB0", 2, true, 3, 2, true, false, true};
    alpha.StayOpen = true;
    folder.WriteStore({{"Zeta"}, alpha});
    // The window matches the saved machine without regard to case; so does the command line.
    folder.WriteSettings("alpha");
    // Settings of the machines that the store does not hold, in their file beside it.
    folder.Write(u"vespira.ers"_s, "[Zeta]\r\nIdleTime=9\r\n[Alpha]\r\nIdleTime=5\r\nServed=1\r\n"
                                   "RequestNumber=8000\r\n");
    // WorkingDir is the program folder from the block's 2# line; values that neither the block nor
    // the extra file set, such as RequestDelay, Extension and MaxProgramSize, are what the program
    // shows on its own.
    const QByteArray expected = Lines({
        u"ConfigName          Alpha"_s,   u"WorkingDir          "_s + folder.Folder,
        u"StartCode           37 (%)"_s,  u"EndCode             37 (%)"_s,
        u"SendCode            17"_s,      u"Coding              ISO"_s,
        u"ComPort             ttyUSB0"_s, u"Speed               115200"_s,
        u"Parity              none"_s,    u"DataBits            8"_s,
        u"StopBits            1"_s,       u"FlowControl         software (XON/XOFF)"_s,
        u"StartNullChar       3"_s,       u"EndNullChar         2"_s,
        u"MessageBefore       yes"_s,     u"SendRemoveLines     0"_s,
        u"SendFindStartEnd    yes"_s,     u"SendWaitSignal      no"_s,
        u"StayOpen            yes"_s,     u"ReceiveRemoveLines  0"_s,
        u"ReceiveFindStartEnd no"_s,      u"ReceiveWaitSignal   yes"_s,
        u"ReceiveIdleTime     5 s"_s,     u"Served              yes"_s,
        u"AutoReceive         yes"_s,     u"RemoteRequest       yes"_s,
        u"RequestNumber       8000"_s,    u"RequestDelay        3 s"_s,
        u"Extension           .NC"_s,     u"MaxProgramSize      64 MB"_s,
        u"MaxListEntries      200"_s,     u"MaxBackups          10"_s,
        u"History             yes"_s,     u"HistoryRemote       none"_s,
        u"HistoryCredentials  none"_s,
    });
    // Runs once with -m Alpha and once through the saved "alpha", which must match Alpha
    // regardless of case and give the same page.
    for (const QStringList &arguments :
         {QStringList{u"show"_s, u"-m"_s, u"Alpha"_s}, QStringList{u"show"_s}}) {
        const TRun run = folder.Run(arguments);
        QCOMPARE(run.Status, ExitDone);
        QCOMPARE(run.Out, expected);
    }
}

void TestRSCli::send_data()
{
    QTest::addColumn<QList<QByteArray>>("programs");
    QTest::addColumn<int>("coding");
    QTest::addColumn<bool>("findStartEnd");
    QTest::addColumn<int>("startNulls");
    QTest::addColumn<int>("endNulls");

    // Coding 0 with no search sends each file whole, with 3 NULs before it and 2 after.
    QTest::newRow("no coding, whole file, NULs")
        << QList<QByteArray>{Flange} << 0 << false << 3 << 2;
    QTest::newRow("ISO, start to end code") << QList<QByteArray>{Flange} << 1 << true << 0 << 0;
    QTest::newRow("EIA, start to end code") << QList<QByteArray>{Flange} << 2 << true << 0 << 0;
    // With three files and the search on, the first keeps only its opening "%", the last only its
    // closing one and the middle neither, so the CNC gets one program.
    QTest::newRow("three files as one program, ISO")
        << QList<QByteArray>{Flange, Pocket, Drill} << 1 << true << 1 << 1;
    // Without the search, both files go out whole, each with its own "%" lines.
    QTest::newRow("two files, EIA, whole files")
        << QList<QByteArray>{Pocket, Drill} << 2 << false << 0 << 0;
}

void TestRSCli::send()
{
    QFETCH(QList<QByteArray>, programs);
    QFETCH(int, coding);
    QFETCH(bool, findStartEnd);
    QFETCH(int, startNulls);
    QFETCH(int, endNulls);

    TProgramFolder folder;
    // A virtual CNC on a pseudo-terminal; its device path is given with --port, and it records
    // what it receives.
    TServedCnc cnc(Serving(TVcncOptions{}));
    TMachine mill{"Mill", coding, "37", "37"};
    mill.StartNulls = startNulls;
    mill.EndNulls = endNulls;
    mill.SendFindStartEnd = findStartEnd;
    // Default is the saved machine, so the -m Mill in the arguments is what selects the machine
    // under test.
    folder.WriteStore({{"Default"}, mill});
    folder.WriteSettings("Default");
    // Snapshots taken before the run, to check below that neither file is written.
    const QByteArray store = folder.Read(u"vespira.crs"_s);
    const QByteArray settings = folder.Read(u"vespira.ini"_s);

    QStringList arguments{u"send"_s, u"-m"_s, u"Mill"_s, u"--port"_s, cnc.Path()};
    QByteArray expected;
    QStringList followUp;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        const QString name = u"o%1.nc"_s.arg(i + 1);
        folder.Write(name, programs[i]);
        arguments << name;
        // The file's place in the command: 0 when it is alone, otherwise 1 for the first, 3 for
        // the last and 2 for those between; with three files, i = 0, 1 and 2 give 1, 2 and 3.
        const int mode = programs.size() == 1 ? 0 : i == 0 ? 1 : i == programs.size() - 1 ? 3 : 2;
        // Each file is sliced, then coded, then framed by its own NULs, and the pieces are joined
        // in command order.
        expected += QByteArray(startNulls, '\0') +
                    Coded(coding, findStartEnd ? Slice(programs[i], mode) : programs[i]) +
                    QByteArray(endNulls, '\0');
        // Standard output gets two lines per file, one as it starts and one as it ends, in the
        // program's own language.
        followUp << u"Trasmissione di: \"%1\""_s.arg(name) << u"Trasmissione terminata."_s;
    }

    const TRun run = folder.Run(arguments);
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Status, ExitDone);
    QCOMPARE(run.Out, Lines(followUp));
    // The CNC may still be taking bytes after the program ends, so the test waits for the count
    // before comparing the bytes.
    QTRY_COMPARE_WITH_TIMEOUT(cnc.Received().size(), expected.size(), Long);
    QCOMPARE(cnc.Received(), expected);

    // The port given for this run is nowhere saved; the log shows it and follows the settings.
    QCOMPARE(folder.Read(u"vespira.crs"_s), store);
    QCOMPARE(folder.Read(u"vespira.ini"_s), settings);
    // The log exists because the settings turn it on, and it begins with its fixed title line.
    const QByteArray log = folder.Read(u"vespira.log"_s);
    QVERIFY(log.startsWith("Vespira 1.0 log file\r\n"));
    // The log names the port given with --port, not the store's COM1.
    QVERIFY(log.contains(QByteArray("Serial port: " + QByteArray::number(coding) + ", " +
                                    cnc.Path().toLatin1() + ", 115200")));
    QVERIFY(log.contains("\r\nSending file: o1.nc\r\n"));
    QVERIFY(!log.contains("\tTX\t")); // no byte lines: the settings do not ask for them
}

void TestRSCli::receive_data()
{
    QTest::addColumn<int>("coding");
    QTest::addColumn<bool>("request");
    QTest::addColumn<int>("trailingNuls");
    QTest::addColumn<bool>("stxEtx"); // the program between STX and ETX, the codes 2 and 3

    // The 10 NULs after the program must not reach the file.
    QTest::newRow("no coding") << 0 << false << 10 << false;
    // The CNC punches only once code 17 comes from the PC, and the machine has ReceiveWaitSignal
    // on.
    QTest::newRow("ISO, after the request code") << 1 << true << 10 << false;
    QTest::newRow("EIA") << 2 << false << 10 << false;
    // A CNC sends nothing after its end code.
    QTest::newRow("nothing after the end code and its CR LF") << 0 << false << 0 << false;
    QTest::newRow("ISO, nothing after the end code") << 1 << false << 0 << false;
    QTest::newRow("STX and ETX, nothing after ETX") << 0 << false << 0 << true;
}

void TestRSCli::receive()
{
    QFETCH(int, coding);
    QFETCH(bool, request);
    QFETCH(int, trailingNuls);
    QFETCH(bool, stxEtx);

    TProgramFolder folder;
    // With STX and ETX, the file keeps both control bytes around the program, Flange's own "%"
    // lines included; otherwise it holds the first "%" through the second, without the CR LF after
    // it.
    const QByteArray program = stxEtx ? "\x02" + Flange + "\x03" : Slice(Flange, 0);
    // The "FEED\r\n" before the program is what the search for the start code must skip.
    folder.Write(u"punch.nc"_s, "FEED\r\n" + (stxEtx ? program : Flange));
    TServedCnc cnc(
        Serving(Punching(folder.Path(u"punch.nc"_s), coding, trailingNuls, request ? 17 : -1)));
    // The start and end codes are 2 and 3 for STX and ETX, otherwise 37 for "%".
    TMachine mill{"Mill", coding, stxEtx ? "2" : "37", stxEtx ? "3" : "37", "17"};
    mill.ReceiveFindStartEnd = true;
    mill.ReceiveWaitSignal = request;
    folder.WriteStore({mill});
    folder.WriteSettings("Mill");

    const QString target = folder.Path(u"received.nc"_s);
    // With no -m, the saved machine Mill is used; the target is relative to the program folder.
    const TRun run = folder.Run({u"receive"_s, u"--port"_s, cnc.Path(), u"received.nc"_s});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Status, ExitDone);
    // The target is printed as its full path.
    QCOMPARE(run.Out, Lines({u"Ricezione di: \"%1\""_s.arg(target), u"Ricezione terminata."_s}));
    // From the start code to the end code, decoded to the PC's line ends.
    QCOMPARE(folder.Read(u"received.nc"_s), program);
    QVERIFY(
        folder.Read(u"vespira.log"_s).contains(QByteArray("Receiving file: " + target.toUtf8())));
}

void TestRSCli::idle_data()
{
    QTest::addColumn<QStringList>("idleArguments");
    QTest::addColumn<QByteArray>("extraFile"); // settings beside the store; empty: none
    QTest::addColumn<bool>("endsItself");

    // 0.5 s of silence after the last byte ends the receive.
    QTest::newRow("--idle") << QStringList{u"--idle"_s, u"0.5"_s} << QByteArray() << true;
    // IdleTime in the extra file gives the machine 1 s of silence.
    QTest::newRow("the machine's own idle time")
        << QStringList{} << QByteArray("[Mill]\r\nIdleTime=1\r\n") << true;
    // --idle 0 replaces the machine's 1 s and turns the idle end off, so only Ctrl+C ends the
    // receive.
    QTest::newRow("--idle 0 in place of the machine's")
        << QStringList{u"--idle"_s, u"0"_s} << QByteArray("[Mill]\r\nIdleTime=1\r\n") << false;
}

void TestRSCli::idle()
{
    QFETCH(QStringList, idleArguments);
    QFETCH(QByteArray, extraFile);
    QFETCH(bool, endsItself);

    TProgramFolder folder;
    folder.Write(u"punch.nc"_s, Flange);
    // The CNC starts long after the idle time: it runs from the first byte.
    TVcncOptions punching = Punching(folder.Path(u"punch.nc"_s), 0, 0);
    // 2.5 s before the first byte is longer than either idle time, so a receive that counted from
    // the opening of the line would end empty.
    punching.StartDelayMs = 2500;
    TServedCnc cnc(Serving(punching));
    // Without the search for start and end codes the whole punch is kept, and only silence or
    // Ctrl+C ends the receive.
    folder.WriteStore({{"Mill", 0, "37", "37"}});
    folder.WriteSettings("Mill");
    if (!extraFile.isEmpty())
        folder.Write(u"vespira.ers"_s, extraFile);

    const QString target = folder.Path(u"received.nc"_s);
    const TRun run = folder.Run(
        QStringList{u"receive"_s, u"--port"_s, cnc.Path(), target} + idleArguments,
        [&](QProcess &p) {
            // When the receive is to end on its own, nothing is done here and Run waits for it.
            if (endsItself)
                return;
            // Well past the machine's idle time the receive still waits, until Ctrl+C.
            // The receive holds a few characters back until it ends.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() >= Flange.size() - 8, Long);
            // Another 2.5 s of silence, more than the 1 s the machine sets, must not end it.
            QVERIFY2(!p.waitForFinished(2500), "the receive ended at the machine's idle time");
            ::kill(pid_t(p.processId()), SIGINT);
        });
    QCOMPARE(run.Err, QByteArray());
    // Without a search for the end code a receive that ends after the idle time is complete,
    // and so is one that Ctrl+C ends.
    QCOMPARE(run.Status, ExitDone);
    // The second line tells an idle end from an interrupted one.
    QCOMPARE(run.Out, Lines({u"Ricezione di: \"%1\""_s.arg(target),
                             endsItself ? u"Ricezione terminata."_s : u"Ricezione interrotta!"_s}));
    // Either way, the file holds the whole program.
    QCOMPARE(folder.Read(u"received.nc"_s), Flange);
}

void TestRSCli::interrupt_data()
{
    QTest::addColumn<bool>("findStartEnd");
    QTest::addColumn<QByteArray>("punched");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<int>("status");

    // Without a search for the end code only Ctrl+C ends a receive: that is a success.
    QTest::newRow("no end code searched") << false << Flange << Flange << ExitDone;
    // Flange without its last three bytes, the closing "%" and its CR LF, so the end code never
    // comes.
    const QByteArray cut = Flange.left(Flange.size() - 3);
    // With the search on, the leading "FEED\r\n" is dropped from what is kept, and the missing end
    // code makes the run fail.
    QTest::newRow("end code never came") << true << "FEED\r\n" + cut << cut << ExitFailed;
}

void TestRSCli::interrupt()
{
    QFETCH(bool, findStartEnd);
    QFETCH(QByteArray, punched);
    QFETCH(QByteArray, kept);
    QFETCH(int, status);

    TProgramFolder folder;
    folder.Write(u"punch.nc"_s, punched);
    // Coding 0, no NULs, punched 200 ms after the line opens.
    TServedCnc cnc(Serving(Punching(folder.Path(u"punch.nc"_s), 0, 0)));
    TMachine mill{"Mill", 0, "37", "37"};
    // Per row, this decides whether the lead is dropped and whether stopping counts as a failure.
    mill.ReceiveFindStartEnd = findStartEnd;
    folder.WriteStore({mill});
    folder.WriteSettings("Mill");

    const QString target = folder.Path(u"received.nc"_s);
    const TRun run = folder.Run(
        {u"receive"_s, u"-m"_s, u"Mill"_s, u"--port"_s, cnc.Path(), target}, [&](QProcess &p) {
            // The receive holds a few characters back until it is stopped.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() >= kept.size() - 8, Long);
            ::kill(pid_t(p.processId()), SIGINT);
        });
    // The status comes from the row: done without the search, failed when an end code was awaited.
    QCOMPARE(run.Status, status);
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Out, Lines({u"Ricezione di: \"%1\""_s.arg(target), u"Ricezione interrotta!"_s}));
    QCOMPARE(folder.Read(u"received.nc"_s), kept);
    // The log records the stop on a line of its own.
    QVERIFY(folder.Read(u"vespira.log"_s).contains("\r\n-> Stop requested by user\r\n"));
}

// A receive stopped before any byte came leaves the file that --force would replace as it was,
// and fails.
void TestRSCli::interruptBeforeData()
{
    TProgramFolder folder;
    // A CNC that sends nothing.
    TServedCnc cnc(Serving(TVcncOptions()));
    folder.WriteStore({{"Mill", 0, "37", "37"}});
    // old.nc already exists, so --force is what lets the receive go ahead.
    folder.Write(u"old.nc"_s, Flange);

    const TRun run = folder.Run(
        {u"receive"_s, u"-m"_s, u"Mill"_s, u"--port"_s, cnc.Path(), u"--force"_s, u"old.nc"_s},
        [&](QProcess &p) {
            // The receive is under way once it says so.
            QTRY_VERIFY_WITH_TIMEOUT(p.peek(1 << 16).contains("Ricezione di"), Long);
            ::kill(pid_t(p.processId()), SIGINT);
        });
    // Failed even though Ctrl+C stopped it, since nothing came.
    QCOMPARE(run.Status, ExitFailed);
    QVERIFY2(run.Err.contains("nothing was received; old.nc was left as it was"),
             run.Err.constData());
    QCOMPARE(folder.Read(u"old.nc"_s), Flange);
    // No hidden file named after the target is left in the folder.
    QCOMPARE(QDir(folder.Folder).entryList({u".old.nc.*"_s}, QDir::Hidden | QDir::Files),
             QStringList());
}

void TestRSCli::promptAndProgressOnTerminal()
{
    // Standard input and error on a terminal: the prompt waits for Enter with the port open and
    // nothing sent, and the progress line shows while the send runs.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // Opened with O_NOCTTY like the master, so the test process takes no controlling terminal from
    // it.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(slave >= 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Everything the child wrote to its terminal, as collected by readTerminal.
    QByteArray terminal;
    // The master is non-blocking, so each call takes what is there, adds it to terminal and
    // returns the whole; QTRY calls it again until the text shows.
    const auto readTerminal = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            terminal.append(buffer, n);
        return terminal;
    };

    TProgramFolder folder;
    // The CNC takes the program at 3000 bytes/s and holds the PC back with XOFF; a
    // pseudo-terminal alone would take the whole program at once, before any progress is drawn.
    // Its buffer holds the whole program, so that however late the XOFF reaches the PC on a
    // busy machine, nothing is lost.
    const QByteArray program = LongProgram(600);
    // About 12 KB at 3000 bytes a second gives some four seconds of sending, time enough for
    // progress to be drawn.
    TVcncOptions slow;
    slow.BufferSize = std::size_t(program.size());
    slow.HighWater = 256;
    slow.LowWater = 64;
    slow.DrainRate = 3000;
    TServedCnc cnc(slow);
    TMachine mill{"Mill"};
    // The machine prompts before the send, which needs a terminal on standard input.
    mill.MessageBefore = true;
    // Software flow control, so the CNC's XOFF takes effect.
    mill.FlowControl = 2;
    folder.WriteStore({mill});
    folder.Write(u"long.nc"_s, program);

    const TRun run = folder.Run(
        {u"send"_s, u"-m"_s, u"Mill"_s, u"--port"_s, cnc.Path(), u"long.nc"_s},
        [&](QProcess &) {
            // The prompt appears on the terminal, which is the child's standard error.
            QTRY_VERIFY_WITH_TIMEOUT(readTerminal().contains("Predisponi il CNC in ricezione."),
                                     Long);
            // Nothing goes out before the answer: the marker comes first.
            QVERIFY(LineDrained(cnc));
            QCOMPARE(cnc.Received(), QByteArray("#"));
            // Enter on the terminal answers the prompt.
            QCOMPARE(::write(master, "\n", 1), ssize_t(1));
            // The whole program arrives after the marker.
            QTRY_VERIFY_WITH_TIMEOUT(cnc.Received().size() == program.size() + 1, Long);
        },
        [slave] {
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDERR_FILENO);
        });
    // Collects what the child wrote before it ended.
    readTerminal();
    ::close(slave);
    ::close(master);
    QCOMPARE(run.Status, ExitDone);
    QCOMPARE(cnc.Received(), "#" + program);
    // The pieces of the progress line: a byte count, a percentage and a rate.
    QVERIFY2(terminal.contains(" bytes  ") && terminal.contains("% ") && terminal.contains(" B/s"),
             terminal.constData());
    // The progress line is wiped at the end.
    QVERIFY(terminal.endsWith("\r\x1b[K"));
}

void TestRSCli::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("savedMachine");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // A port under a folder that does not exist, so it cannot be opened.
    const QString noPort = u"/nonexistent/ttyS9"_s;
    QTest::newRow("unknown machine")
        << QStringList{u"send"_s, u"-m"_s, u"Lathe"_s, u"p.nc"_s} << QByteArray("Mill") << ExitUsage
        << u"unknown machine \"Lathe\""_s;
    // -m must match in case, unlike the saved machine, and the error offers the stored spelling.
    QTest::newRow("machine name in other letter case")
        << QStringList{u"show"_s, u"-m"_s, u"mill"_s} << QByteArray("Mill") << ExitUsage
        << u"did you mean \"Mill\"?"_s;
    // A saved machine that the store lacks is a usage error, not a silent fallback.
    QTest::newRow("saved machine not in the store")
        << QStringList{u"show"_s} << QByteArray("Old") << ExitUsage
        << u"the machine \"Old\" of the settings is not in the store"_s;
    // One missing file stops the send before anything goes out, even though p.nc exists.
    QTest::newRow("missing file") << QStringList{u"send"_s, u"p.nc"_s, u"gone.nc"_s}
                                  << QByteArray("Mill") << ExitUsage << u"no such file: gone.nc"_s;
    // p.nc exists, so receiving into it needs --force.
    QTest::newRow("existing target")
        << QStringList{u"receive"_s, u"p.nc"_s} << QByteArray("Mill") << ExitUsage << u"--force"_s;
    // A link whose target is missing also counts as an existing file.
    QTest::newRow("link to nothing as the target")
        << QStringList{u"receive"_s, u"dangling.nc"_s} << QByteArray("Mill") << ExitUsage
        << u"--force"_s;
    QTest::newRow("link to nothing as the export file")
        << QStringList{u"export"_s, u"-m"_s, u"Mill"_s, u"dangling.nc"_s} << QByteArray("Mill")
        << ExitUsage << u"--force"_s;
    // The machine prompts before sending, and standard input is no terminal here.
    QTest::newRow("prompt without a terminal")
        << QStringList{u"send"_s, u"-m"_s, u"Prompting"_s, u"p.nc"_s} << QByteArray("Mill")
        << ExitUsage << u"add --yes"_s;
    QTest::newRow("unknown option")
        << QStringList{u"send"_s, u"--fast"_s, u"p.nc"_s} << QByteArray("Mill") << ExitUsage
        << u"unknown option --fast"_s;
    // Without a command, and without a screen: a usage error all the same, no window.
    QTest::newRow("misspelt option alone") << QStringList{u"--verison"_s} << QByteArray("Mill")
                                           << ExitUsage << u"unknown option --verison"_s;
    QTest::newRow("serve an unknown machine")
        << QStringList{u"serve"_s, u"-m"_s, u"Mill"_s, u"-m"_s, u"Lathe"_s} << QByteArray("Mill")
        << ExitUsage << u"unknown machine \"Lathe\""_s;
    // serve does not fall back on the saved machine; it serves only the machines -m names.
    QTest::newRow("serve with no machine served")
        << QStringList{u"serve"_s} << QByteArray("Mill") << ExitUsage << u"no machine is served"_s;
    // Nothing is served when the page or the broker cannot be as asked.
    QTest::newRow("serve a page beyond the loopback without a token")
        << QStringList{u"serve"_s, u"-m"_s, u"Mill"_s, u"--http"_s, u"0.0.0.0:8080"_s}
        << QByteArray("Mill") << ExitUsage << u"needs an access token (--http-token-file)"_s;
    QTest::newRow("serve a page with a missing token file")
        << QStringList{u"serve"_s,
                       u"-m"_s,
                       u"Mill"_s,
                       u"--http=0.0.0.0:8080"_s,
                       u"--http-token-file"_s,
                       u"none.token"_s}
        << QByteArray("Mill") << ExitUsage << u"none.token cannot be read"_s;
    QTest::newRow("serve to no MQTT address")
        << QStringList{u"serve"_s, u"-m"_s, u"Mill"_s, u"--mqtt"_s, u"http://broker"_s}
        << QByteArray("Mill") << ExitUsage << u"is no MQTT address"_s;
    // Even the same name twice is refused for a command that takes one machine.
    QTest::newRow("several machines for another command")
        << QStringList{u"show"_s, u"-m"_s, u"Mill"_s, u"-m"_s, u"Mill"_s} << QByteArray("Mill")
        << ExitUsage << u"show takes one -m"_s;
    // A port that cannot be opened is a failure, not a usage error, and the message names the
    // port.
    QTest::newRow("port cannot be opened, send")
        << QStringList{u"send"_s, u"--port"_s, noPort, u"p.nc"_s} << QByteArray("Mill")
        << ExitFailed << noPort;
    QTest::newRow("port cannot be opened, receive")
        << QStringList{u"receive"_s, u"--port"_s, noPort, u"new.nc"_s} << QByteArray("Mill")
        << ExitFailed << noPort;
}

void TestRSCli::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, savedMachine);
    QFETCH(int, status);
    QFETCH(QString, message);

    TProgramFolder folder;
    // A second machine that prompts before sending, for the prompt row.
    TMachine prompting{"Prompting"};
    prompting.MessageBefore = true;
    folder.WriteStore({{"Mill"}, prompting});
    // The saved machine varies by row; Old is not in the store.
    folder.WriteSettings(savedMachine);
    folder.Write(u"p.nc"_s, Flange);
    // dangling.nc points at new.nc, which does not exist; receiving or exporting through it must
    // not create new.nc.
    QVERIFY(QFile::link(folder.Path(u"new.nc"_s), folder.Path(u"dangling.nc"_s)));

    const TRun run = folder.Run(arguments);
    QCOMPARE(run.Status, status);
    // Errors print nothing on standard output and exactly one line, prefixed with the program
    // name, on standard error.
    QCOMPARE(run.Out, QByteArray());
    QVERIFY2(run.Err.startsWith("vespira: ") && run.Err.contains(message.toUtf8()),
             run.Err.constData());
    QCOMPARE(run.Err.count('\n'), 1);
    // p.nc is unchanged after every refused run.
    QCOMPARE(folder.Read(u"p.nc"_s), Flange);
    QVERIFY(!QFile::exists(folder.Path(u"new.nc"_s)));
}

// The server runs until SIGTERM: what a machine punched until then is kept apart, the program
// of its number left as it was, every port is let go, the status is 0, and each machine has its
// own log in the data folder.
void TestRSCli::serveUntilSignal()
{
    TProgramFolder folder;
    TVcncOptions slow;
    // A lower line speed for the mill, so its long punch is still under way when SIGTERM comes.
    slow.Baud = 9600;
    TServedCnc mill(Serving(slow));
    TServedCnc lathe(Serving(TVcncOptions()));
    TMachine millBlock{"Mill 1"};
    // serve takes no --port: each machine's port is the device path in its block.
    millBlock.Port = mill.Path().toLocal8Bit();
    TMachine latheBlock{"Lathe"};
    latheBlock.Port = lathe.Path().toLocal8Bit();
    folder.WriteStore({millBlock, latheBlock});
    folder.WriteSettings("Mill 1");
    // A program O77 that never reaches its end code.
    const QByteArray punched = "%\r\nO77\r\n" + QByteArray(20000, 'G');
    // The stored O77, which an incomplete receive must not replace; program 77 is stored as
    // O0077.NC.
    const QByteArray good = "%\r\nO77\r\nM30\r\n%\r\n";
    folder.Write(u"O0077.NC"_s, good);

    // Standard output read during the run; the rest is added once the run is over.
    QByteArray out;
    const TRun run =
        folder.Run({u"serve"_s, u"-m"_s, u"Mill 1"_s, u"-m"_s, u"Lathe"_s}, [&](QProcess &p) {
            // Waits until both machines have opened their lines.
            QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count("event=opened") == 2,
                                     Long);
            // Punching starts only after the ports are open. In the wait below, value(0) gives an
            // empty QFileInfo of size 0 until the hidden receive file exists, so the test waits
            // until that file passes 2000 bytes.
            mill->Punch(punched.toStdString());
            // A few seconds of line: stopped half-way.
            QTRY_VERIFY_WITH_TIMEOUT(
                (out += p.readAllStandardOutput()).contains("event=") &&
                    QDir(folder.Folder)
                            .entryInfoList({u".vespira-receive-*"_s}, QDir::Hidden | QDir::Files)
                            .value(0)
                            .size() > 2000,
                Long);
            ::kill(pid_t(p.processId()), SIGTERM);
        });
    // Output read during the run comes first, and run.Out holds only the rest.
    out += run.Out;
    QCOMPARE(run.Status, ExitDone);
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());
    QCOMPARE(folder.Read(u"O0077.NC"_s), good);
    // What was punched before the stop is moved to Incomplete, under a name that starts with the
    // program number.
    const QStringList apart =
        QDir(folder.Path(u"Incomplete"_s)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(apart.size(), 1);
    QVERIFY2(apart.first().startsWith(u"O0077."_s), qPrintable(apart.first()));
    const QByteArray kept = folder.Read(u"Incomplete/"_s + apart.first());
    // Holds more than the 2000 bytes waited for and less than the whole punch, and is its exact
    // beginning.
    QVERIFY(kept.size() > 2000 && kept.size() < punched.size());
    QCOMPARE(kept, punched.left(kept.size()));
    // The hidden receive file is gone once the server has ended.
    QVERIFY(QDir(folder.Folder).entryList({u".vespira-receive-*"_s}, QDir::Hidden).isEmpty());

    // One line per event, logfmt, the machine quoted.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // Every line starts with time= and names the machine and the event.
    for (const QByteArray &line : lines)
        QVERIFY2(line.startsWith("time=") && line.contains(" machine=\"") &&
                     line.contains(" event="),
                 line.constData());
    // The incomplete event gives the full path of the kept file, its byte count, and the text
    // "stopped".
    const QByteArray incomplete = "machine=\"Mill 1\" event=incomplete file=\"" +
                                  folder.Path(u"Incomplete/"_s + apart.first()).toUtf8() +
                                  "\" bytes=" + QByteArray::number(kept.size()) +
                                  " text=\"stopped\"";
    QVERIFY2(out.contains(incomplete), out.constData());
    // Nothing was stored as a complete program.
    QVERIFY2(!out.contains("event=stored"), out.constData());
    // Each machine reports closing its line.
    QCOMPARE(out.count("event=closed"), 2);
    // The virtual CNCs no longer see a PC holding their lines.
    QTRY_COMPARE_WITH_TIMEOUT(mill->PeerOpens(), 0, Long);
    QTRY_COMPARE_WITH_TIMEOUT(lathe->PeerOpens(), 0, Long);
    // Each machine logs to its own file, with the blank in "Mill 1" turned into "_".
    QVERIFY(folder.Read(u"vespira-Mill_1.log"_s).contains("-> Stop requested by user"));
    QVERIFY(folder.Read(u"vespira-Lathe.log"_s).startsWith("Vespira 1.0 log file"));
}

namespace
{

// A machine of the store on the CNC's line that stores what it punches between "%" and "%".
TMachine ServedMachine(const QByteArray &name, const TServedCnc &cnc)
{
    // "%" as start and end code with the search on receive, so a program is complete once its
    // closing "%" comes; the port is the CNC's device.
    TMachine machine{name};
    machine.StartCode = "37";
    machine.EndCode = "37";
    machine.ReceiveFindStartEnd = true;
    machine.Port = cnc.Path().toLocal8Bit();
    return machine;
}

// Program number 12, which the serve tests look for as O0012.NC.
const QByteArray WholeProgram = "%\r\nO12\r\nG0X1\r\nM30\r\n%\r\n";

} // namespace

// The reader of the journal goes away (a log shipper restarted) and the terminal hangs up:
// the server goes on, and the next program is stored.
void TestRSCli::serveOutlivesReaderAndHangUp()
{
    TProgramFolder folder;
    TServedCnc mill(Serving(TVcncOptions()));
    folder.WriteStore({ServedMachine("Mill", mill)});
    folder.WriteSettings("Mill");

    const TRun run = folder.Run({u"serve"_s, u"-m"_s, u"Mill"_s}, [&](QProcess &p) {
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("event=opened"), Long);
        // Closing the read channel makes the reader of the output pipe go away.
        p.closeReadChannel(QProcess::StandardOutput);
        ::kill(pid_t(p.processId()), SIGHUP);
        // Punched after the hang-up, so a stored program shows that the server still serves.
        mill->Punch(WholeProgram.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(folder.Read(u"O0012.NC"_s).contains("G0X1\r\nM30"), Long);
        // Still running after both.
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(pid_t(p.processId()), SIGTERM);
    });
    QCOMPARE(run.Status, ExitDone);
    // The line is let go after SIGTERM.
    QTRY_COMPARE_WITH_TIMEOUT(mill->PeerOpens(), 0, Long);
}

// A server killed outright leaves the line free for the next one.
void TestRSCli::servePortAfterAKill()
{
    TProgramFolder folder;
    TServedCnc mill(Serving(TVcncOptions()));
    folder.WriteStore({ServedMachine("Mill", mill)});
    folder.WriteSettings("Mill");
    const QStringList serve{u"serve"_s, u"-m"_s, u"Mill"_s};

    const TRun killed = folder.Run(serve, [&](QProcess &p) {
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("event=opened"), Long);
        ::kill(pid_t(p.processId()), SIGKILL);
    });
    // SIGKILL gives a crash exit, which Run reports as -1.
    QCOMPARE(killed.Status, -1);

    QByteArray out;
    // A second server on the same line; waiting for an error as well makes a refused line fail at
    // once.
    const TRun again = folder.Run(serve, [&](QProcess &p) {
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("event=opened") ||
                                     out.contains("event=error"),
                                 Long);
        // A stored program shows that the line opened again after the kill.
        mill->Punch(WholeProgram.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(folder.Read(u"O0012.NC"_s).contains("G0X1\r\nM30"), Long);
        ::kill(pid_t(p.processId()), SIGTERM);
    });
    out += again.Out;
    QVERIFY2(!out.contains("event=error"), out.constData());
    QCOMPARE(again.Status, ExitDone);
}

// A served line that goes away is an error of its machine in the journal; nothing reaches
// standard error.
void TestRSCli::serveTellsAFailedPortAsItsMachines()
{
    TProgramFolder folder;
    // Held in a unique_ptr so that it can be destroyed while the server runs.
    auto mill = std::make_unique<TServedCnc>(Serving(TVcncOptions()));
    folder.WriteStore({ServedMachine("Mill", *mill)});
    folder.WriteSettings("Mill");
    QByteArray out;
    const TRun run = folder.Run({u"serve"_s, u"-m"_s, u"Mill"_s}, [&](QProcess &p) {
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("event=opened"), Long);
        // Destroying the CNC removes its line from under the server.
        mill.reset();
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("event=error"), Long);
        ::kill(pid_t(p.processId()), SIGTERM);
    });
    out += run.Out;
    QCOMPARE(run.Status, ExitDone);
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());
    QVERIFY2(out.contains("machine=\"Mill\" event=error"), out.constData());
    // The error is reported under the machine's own name, never an empty one.
    QVERIFY2(!out.contains("machine=\"\""), out.constData());
}

// Fewer descriptors than the machines need: those that would take the last ones are not
// served and say why, the others serve, and nothing ends the process.
void TestRSCli::serveWithFewDescriptors()
{
    TProgramFolder folder;
    TServedCnc mill(Serving(TVcncOptions()));
    QList<TMachine> machines{ServedMachine("Mill", mill)};
    QStringList arguments{u"serve"_s, u"-m"_s, u"Mill"_s};
    // Machines whose adapter is unplugged still run a thread each, waiting for it.
    for (int i = 0; i < 60; ++i) {
        // Sixty machines whose ports are paths in the program folder that do not exist.
        TMachine absent{"Absent " + QByteArray::number(i)};
        absent.Port = folder.Path(u"unplugged-%1"_s.arg(i)).toLocal8Bit();
        machines << absent;
        // Every absent machine is named with -m, so serve tries them all.
        arguments << u"-m"_s << QString::fromLatin1(absent.Name);
    }
    // Mill comes first, both in the store and in the arguments.
    folder.WriteStore(machines);
    folder.WriteSettings("Mill");

    QByteArray out;
    const TRun run = folder.Run(
        arguments,
        [&](QProcess &p) {
            QTRY_VERIFY_WITH_TIMEOUT(
                (out += p.readAllStandardOutput()).contains("machine=\"Mill\" event=opened"), Long);
            mill->Punch(WholeProgram.toStdString());
            QTRY_VERIFY_WITH_TIMEOUT(folder.Read(u"O0012.NC"_s).contains("G0X1\r\nM30"), Long);
            ::kill(pid_t(p.processId()), SIGTERM);
        },
        [] {
            // 64 descriptors in all, set in the child before the program starts, so the 61
            // machines cannot all get theirs.
            const rlimit few{64, 64};
            ::setrlimit(RLIMIT_NOFILE, &few);
        });
    out += run.Out;
    QCOMPARE(run.Status, ExitDone);
    // The journal gives the system's own text for running out of descriptors.
    QVERIFY2(out.contains("Too many open files"), out.constData());
    // Absent 0 is among the machines the journal names.
    QVERIFY2(out.contains("machine=\"Absent 0\""), out.constData());
}

// Runs the slots under a QCoreApplication, without any GUI; the slots defined after it are members
// like any other.
QTEST_GUILESS_MAIN(TestRSCli)
void TestRSCli::exportThenImport()
{
    TProgramFolder folder;
    // The same machine as in show.
    TMachine alpha{"Alpha", 1, "37", "37", "17", "ttyUSB0", 2, true, 3, 2, true, false, true};
    folder.WriteStore({{"Zeta"}, alpha});
    // The settings beside the store go with the machine, in a line of their own.
    folder.Write(u"vespira.ers"_s, "[Alpha]\r\nIdleTime=5\r\nServed=1\r\nExtension=.MPF\r\n");

    const TRun exported = folder.Run({u"export"_s, u"-m"_s, u"Alpha"_s, u"alpha.xrs"_s});
    QCOMPARE(exported.Status, ExitDone);
    QCOMPARE(exported.Err, QByteArray());
    // The export repeats the block the store holds, byte for byte, between a framed header and a
    // closing line.
    const QByteArray block = alpha.Block(folder.Folder);
    // The 6# line carries the extra file's settings, starting with the idle time 5 and ending with
    // the extension .MPF.
    QCOMPARE(folder.Read(u"alpha.xrs"_s),
             "{--------------------------------}\r\n{ Files exported config. Vespira }\r\n"
             "{ Version 1.0                    }\r\n{ Ne pas modifier manuellement   }\r\n"
             "{ Do not modify manually         }\r\n{--------------------------------}\r\n" +
                 block +
                 "6#5,1,1,1,9999,3,64,200,10,.MPF\r\n{--------------------------------}\r\n");
    // An existing file is replaced only when asked.
    QCOMPARE(folder.Run({u"export"_s, u"-m"_s, u"Alpha"_s, u"alpha.xrs"_s}).Status, ExitUsage);
    // With --force, the existing export is replaced.
    QCOMPARE(folder.Run({u"export"_s, u"-m"_s, u"Alpha"_s, u"--force"_s, u"alpha.xrs"_s}).Status,
             ExitDone);
    // An unknown machine leaves no file behind.
    QCOMPARE(folder.Run({u"export"_s, u"-m"_s, u"Beta"_s, u"beta.xrs"_s}).Status, ExitUsage);
    QVERIFY(!QFile::exists(folder.Path(u"beta.xrs"_s)));

    // import prints the name it stored.
    const TRun imported = folder.Run({u"import"_s, u"alpha.xrs"_s, u"--name"_s, u"Alpha 2"_s});
    QCOMPARE(imported.Status, ExitDone);
    QCOMPARE(imported.Out, QByteArray("Alpha 2\n"));
    // The new machine is appended at the end of the store.
    QCOMPARE(folder.Run({u"machines"_s}).Out, QByteArray("Zeta\nAlpha\nAlpha 2\n"));
    const QByteArray shown = folder.Run({u"show"_s, u"-m"_s, u"Alpha 2"_s}).Out;
    // Settings from the 6# line belong to the imported machine, as show prints them.
    for (const QByteArray &line :
         {QByteArray("ReceiveIdleTime     5 s"), QByteArray("Served              yes"),
          QByteArray("Extension           .MPF")})
        QVERIFY2(shown.contains(line), shown.constData());
    // The new block carries the same lines as the one exported, byte for byte.
    const QByteArray store = folder.Read(u"vespira.crs"_s);
    // The new block has its own name line, followed by every line of the exported block from 2#
    // on.
    const QByteArray copied = "1#Alpha 2\r\n" + block.mid(block.indexOf("2#"));
    QVERIFY2(store.contains(copied), store.constData());
    // The store still ends with its separator line.
    QVERIFY(store.endsWith("{--------------------------------}\r\n"));

    // The name given is stored and printed as the store reads it back: without end blanks.
    const TRun trimmed = folder.Run({u"import"_s, u"alpha.xrs"_s, u"--name"_s, u" Beta "_s});
    QCOMPARE(trimmed.Status, ExitDone);
    QCOMPARE(trimmed.Out, QByteArray("Beta\n"));
    QVERIFY(folder.Read(u"vespira.crs"_s).contains("\r\n1#Beta\r\n"));
    // "beta  " differs from the stored Beta only in case and trailing blanks, so the name counts
    // as in use.
    QCOMPARE(folder.Run({u"import"_s, u"alpha.xrs"_s, u"--name"_s, u"beta  "_s}).Status, ExitUsage);
}

void TestRSCli::importRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error");
    // A minimal header that import accepts.
    const QByteArray header = "{ Version 1.0 }\r\n";
    // Names are compared without regard to case, and the message gives the stored spelling.
    QTest::newRow("a name in use, in another case")
        << header + "1#alpha\r\n3#ttyS1\r\n"
        << QStringList{} << int(ExitUsage)
        << QByteArray("already holds a configuration named \"Alpha\"");
    QTest::newRow("a name given that is in use")
        << header + "1#New\r\n"
        << QStringList{u"--name"_s, u"ZETA"_s} << int(ExitUsage) << QByteArray("named \"Zeta\"");
    // A name line with nothing after it.
    QTest::newRow("no name") << header + "1#\r\n3#ttyS1\r\n"
                             << QStringList{} << int(ExitUsage) << QByteArray("has no name");
    // No 1# line at all.
    QTest::newRow("no block and no name")
        << header << QStringList{} << int(ExitUsage) << QByteArray("has no name");
    QTest::newRow("a blank name given")
        << header + "1#New\r\n"
        << QStringList{u"--name"_s, u"  "_s} << int(ExitUsage) << QByteArray("is blank");
    // The error shows the control bytes escaped, so none of them reaches the terminal raw.
    QTest::newRow("an escape sequence in the file's name")
        << header + "1#\x1b]0;owned\x07Mill\r\n"
        << QStringList{} << int(ExitUsage)
        << QByteArray("\"\\x1B]0;owned\\x07Mill\" holds control characters");
    QTest::newRow("a tab in the name given")
        << header + "1#New\r\n"
        << QStringList{u"--name"_s, u"A\tB"_s} << int(ExitUsage)
        << QByteArray("\"A\\x09B\" holds control characters");
    // Any other version makes the file invalid, which is a failure rather than a usage error.
    QTest::newRow("version 1.1") << QByteArray("{ Version 1.1 }\r\n1#New\r\n") << QStringList{}
                                 << int(ExitFailed) << QByteArray("no valid configuration file");
    // A coding in the 2# line that is no number fails, with the offending text quoted.
    QTest::newRow("a coding that is no number")
        << header + "1#New\r\n2#/,x\r\n"
        << QStringList{} << int(ExitFailed) << QByteArray("\"x\" is not a valid integer");
    // A null array means no file is written.
    QTest::newRow("no such file") << QByteArray() << QStringList{} << int(ExitUsage)
                                  << QByteArray("no such file");
}

void TestRSCli::importRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, error);
    TProgramFolder folder;
    folder.WriteStore({{"Zeta"}, {"Alpha"}});
    const QByteArray before = folder.Read(u"vespira.crs"_s);
    // isNull, not isEmpty: only the "no such file" row holds a null array.
    if (!file.isNull())
        folder.Write(u"in.xrs"_s, file);
    const TRun run = folder.Run(QStringList{u"import"_s, u"in.xrs"_s} + arguments);
    QCOMPARE(run.Status, status);
    QVERIFY2(run.Err.contains(error), run.Err.constData());
    // No ESC byte reaches standard error, whatever the file held.
    QVERIFY(!run.Err.contains('\x1b'));
    QCOMPARE(run.Out, QByteArray());
    // A refused import leaves the store as it was.
    QCOMPARE(folder.Read(u"vespira.crs"_s), before);
}

void TestRSCli::fullDataFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kept"); // the file of the full folder that must not change
    // Import must not change the store on the full disk.
    QTest::newRow("import") << QStringList{u"import"_s, u"in.xrs"_s, u"--name"_s, u"Full3"_s}
                            << u"vespira.crs"_s;
    // Export with --force must not damage the older export it would replace.
    QTest::newRow("export") << QStringList{u"export"_s, u"-m"_s, u"Zeta"_s, u"--force"_s}
                            << u"zeta.xrs"_s;
}

void TestRSCli::fullDataFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, kept);
    const TFullDisk disk;
    REQUIRE_FULL_DISK(disk);
    TProgramFolder folder;
    // The per-user data folder lies on the full disk.
    QVERIFY(QDir().mkpath(folder.DataHome + "Kelmar"_L1));
    // The per-user data folder is a link into the full disk's folder, and the store placed there
    // makes the program use it.
    QVERIFY(QFile::link(disk.Folder(), folder.DataHome + "Kelmar/vespira"_L1));
    QFile store(disk.Path(u"vespira.crs"_s));
    QVERIFY(store.open(QIODevice::WriteOnly));
    // A store on the disk holding one machine, Zeta.
    store.write(TMachine{"Zeta"}.Block(folder.Folder));
    store.close();
    // The import file lies in the program folder, off the full disk.
    folder.Write(u"in.xrs"_s, "{ Version 1.0 }\r\n1#New\r\n");
    QFile older(disk.Path(u"zeta.xrs"_s));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older export\r\n");
    older.close();
    // A first run writes the default settings while there is room.
    QCOMPARE(folder.Run({u"machines"_s}).Out, QByteArray("Zeta\n"));
    QFile file(disk.Path(kept));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The kept file's bytes before the disk is full.
    const QByteArray before = file.readAll();
    file.close();
    disk.Fill();

    // The export target goes onto the full disk, where it would replace the older export.
    if (arguments.first() == u"export"_s)
        arguments << disk.Path(u"zeta.xrs"_s);
    const TRun run = folder.Run(arguments);
    // A full disk is a failure, reported with the system's text.
    QCOMPARE(run.Status, ExitFailed);
    QCOMPARE(run.Out, QByteArray());
    QVERIFY2(run.Err.contains("No space left on device"), run.Err.constData());
    // The kept file is reopened and compared byte for byte.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// A file name is taken as the system's bytes; one that text cannot give back is refused, never
// turned into the name of another file.
void TestRSCli::decodeArguments_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // Valid UTF-8 decodes to the name.
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.nc") << u"café.nc"_s << QString();
    // A lone byte 0xE9 is not valid UTF-8, and it is shown escaped in the message.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.nc") << QString()
                                  << u"the name \"caf\\xE9.nc\" is not valid UTF-8"_s;
    // A two-byte sequence cut off after its first byte.
    QTest::newRow("cut sequence") << QByteArray("x\xc3") << QString()
                                  << u"the name \"x\\xC3\" is not valid UTF-8"_s;
}

void TestRSCli::decodeArguments()
{
    QFETCH(QByteArray, argument);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // argv as main receives it; the program name is not among the arguments returned.
    const char *argv[] = {"vespira", "send", argument.constData()};
    QString found;
    const QStringList arguments = DecodeArguments(3, argv, found);
    // Two arguments, send and the file, even when the name is refused.
    QCOMPARE(arguments.size(), 2);
    if (problem.isEmpty()) {
        QCOMPARE(arguments.last(), text);
        QCOMPARE(found, QString());
    } else {
        // Only the start of the problem is compared.
        QVERIFY2(found.startsWith(problem), qPrintable(found));
    }
}

void TestRSCli::ports()
{
    TProgramFolder folder;
    const TRun run = folder.Run({u"ports"_s});
    QCOMPARE(run.Status, ExitDone);
    QCOMPARE(run.Err, QByteArray());
    // Each line begins with a name that opens a device of this computer.
    const QList<QByteArray> lines = run.Out.split('\n');
    for (const QByteArray &line : lines) {
        // The output ends with a newline, which leaves an empty last piece.
        if (line.isEmpty())
            continue;
        // The name is the first word of its line.
        const QString name = QString::fromUtf8(line.split(' ').first());
        QVERIFY2(QFile::exists(u"/dev/"_s + name), line.constData());
    }
}

#include "tst_rscli.moc"
