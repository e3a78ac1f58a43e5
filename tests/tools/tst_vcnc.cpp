// The virtual CNC as a user runs it: a child process, its device opened with QSerialPort; and
// as the tests serve it, in their own process.
#include "tools/vcnc/ServedCnc.h"
#include "transfer/RSCoding.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Every process start, read and QTRY condition waits at most Long milliseconds, i.e. 20 seconds.
constexpr int Long = 20000;

QString Program()
{
    // VESPIRA_BINARY_DIR comes from the build, so the tests run the binary that was just built.
    return QStringLiteral(VESPIRA_BINARY_DIR "/tools/vcnc/vespira-vcnc");
}

// key=value lines
QMap<QString, QString> Figures(const QByteArray &text)
{
    // Lines with no '=' or starting with '=' are skipped, since eq must be above 0. A repeated key
    // keeps its last value, because QMap::insert replaces. The value is everything after the first
    // '='.
    QMap<QString, QString> map;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            map.insert(QString::fromLatin1(line.left(eq)), QString::fromLatin1(line.mid(eq + 1)));
    }
    return map;
}

// Starts the virtual CNC and returns the device path it printed.
QString Start(QProcess &p, const QStringList &args)
{
    // The result is empty when the process fails to start or prints nothing within Long, or when
    // its first line lacks "device=". mid(7) skips the seven characters of that prefix.
    p.start(Program(), args);
    if (!p.waitForStarted(Long) || !p.waitForReadyRead(Long))
        return {};
    // Only the first line is read here. Whatever follows stays in the process buffer for Figures
    // to read later.
    QByteArray line = p.readLine().trimmed();
    return line.startsWith("device=") ? QString::fromLocal8Bit(line.mid(7)) : QString();
}

} // namespace

class TstVcnc : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void punchesCodedFileOnRequest_data();
    void punchesCodedFileOnRequest();
    void endsOnSignalWithLink();
    void punchesRequestAndTakesAnswer();
    void peersCountedWhenClosesMerge();
    void takesTheTailAfterTheClose();
};

// Help exits with 0 and bad usage with 2. The text must appear in standard output or in standard
// error.
void TstVcnc::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"Usage: vespira-vcnc"_s;
    QTest::newRow("unknown option") << QStringList{u"--fast"_s} << 2 << u"unknown option"_s;
    QTest::newRow("missing value") << QStringList{u"--baud"_s} << 2 << u"needs a value"_s;
    QTest::newRow("bad number") << QStringList{u"--buffer"_s, u"x1"_s} << 2
                                << u"not a valid number"_s;
    QTest::newRow("low above high")
        << QStringList{u"--high"_s, u"10"_s, u"--low"_s, u"20"_s} << 2 << u"--low"_s;
    QTest::newRow("bad coding") << QStringList{u"--coding"_s, u"ebcdic"_s} << 2 << u"--coding"_s;
    QTest::newRow("request with parenthesis")
        << QStringList{u"--request"_s, u"O1(2"_s} << 2 << u"--request"_s;
    QTest::newRow("file and request")
        << QStringList{u"--send"_s, u"x.nc"_s, u"--request"_s, u"LIST"_s} << 2
        << u"one punch at a time"_s;
}

void TstVcnc::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QProcess p;
    // The process is run directly, not through Start, because these arguments make it exit before
    // it prints a device.
    p.start(Program(), args);
    QVERIFY(p.waitForFinished(Long));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString output =
        QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // On failure the whole output is printed, so the message that actually appeared can be seen.
    QVERIFY2(output.contains(text), qPrintable(output));
}

// Each coding name goes with the int that EncodeStep takes: none 0, iso 1, eia 2.
void TstVcnc::punchesCodedFileOnRequest_data()
{
    QTest::addColumn<QString>("coding");
    QTest::addColumn<int>("codingValue");
    QTest::newRow("none") << u"none"_s << 0;
    QTest::newRow("iso") << u"iso"_s << 1;
    QTest::newRow("eia") << u"eia"_s << 2;
}

void TstVcnc::punchesCodedFileOnRequest()
{
    QFETCH(QString, coding);
    QFETCH(int, codingValue);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"part.txt"_s);
    const QByteArray program = "%\r\nO1000\r\nG0 X10\r\nM30\r\n%\r\n";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(program);
    }
    // The expected bytes are built with the engine's own EncodeStep, stepping until the input is
    // empty. Three NULs are added to match --trailing-nuls 3.
    QByteArray in = program;
    QByteArray expected;
    while (!in.isEmpty())
        EncodeStep(codingValue, in, expected);
    expected.append(3, '\0');

    QProcess cnc;
    const QString device =
        Start(cnc, {u"--send"_s, file, u"--coding"_s, coding, u"--request-code"_s, u"17"_s,
                    u"--trailing-nuls"_s, u"3"_s, u"--baud"_s, u"115200"_s});
    QVERIFY(!device.isEmpty());

    QSerialPort port(device);
    QVERIFY(port.open(QIODevice::ReadWrite));
    // Nothing comes before the request code.
    QTest::qWait(200);
    QCOMPARE(port.bytesAvailable() + port.readAll().size(), 0);
    port.write("\x11");
    QByteArray received;
    // Reads build up until at least the expected size has arrived. The exact comparison then
    // catches any extra byte.
    QTRY_VERIFY_WITH_TIMEOUT((received += port.readAll()).size() >= expected.size(), Long);
    QCOMPARE(received, expected);

    // Closing the line ends the CNC, which reports its figures.
    port.close();
    QVERIFY(cnc.waitForFinished(Long));
    QCOMPARE(cnc.exitCode(), 0);
    const auto figures = Figures(cnc.readAllStandardOutput());
    QCOMPARE(figures.value(u"tx_bytes"_s).toInt(), expected.size());
    QCOMPARE(figures.value(u"punch_bytes"_s).toInt(), expected.size());
    QCOMPARE(figures.value(u"punch_done"_s), u"1"_s);
    QCOMPARE(figures.value(u"rx_bytes"_s), u"1"_s);
    QCOMPARE(figures.value(u"xon_received"_s), u"1"_s);
    QVERIFY(figures.contains(u"elapsed_ms"_s));
}

void TstVcnc::endsOnSignalWithLink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(u"ttyCNC"_s);
    const QString stats = dir.filePath(u"stats.txt"_s);
    const QString output = dir.filePath(u"received.bin"_s);
    QProcess cnc;
    // --link makes a symlink to the device, --stay keeps the CNC running after the PC closes, and
    // --stats writes the figures to a file.
    const QString device = Start(cnc, {u"--link"_s, link, u"--stay"_s, u"--stats"_s, stats,
                                       u"--output"_s, output, u"--no-flow"_s});
    QVERIFY(!device.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);

    // The link works as a port name; closing does not end a CNC told to stay.
    for (const char *text : {"ab", "c"}) {
        QSerialPort port(link);
        QVERIFY(port.open(QIODevice::ReadWrite));
        port.write(text);
        QVERIFY(port.waitForBytesWritten(Long));
        port.close();
    }
    // The wait also ends if the CNC exits, so the state check just after fails at once instead of
    // waiting the full Long.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(output).size() == 3 || cnc.state() != QProcess::Running,
                             Long);
    QCOMPARE(cnc.state(), QProcess::Running);

    // On Unix terminate sends SIGTERM. A normal exit with code 0 shows the CNC handles the signal:
    // it writes its stats, keeps all three bytes and removes its link.
    cnc.terminate();
    QVERIFY(cnc.waitForFinished(Long));
    QCOMPARE(cnc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cnc.exitCode(), 0);
    QFile f(stats);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(Figures(f.readAll()).value(u"rx_bytes"_s), u"3"_s);
    QFile r(output);
    QVERIFY(r.open(QIODevice::ReadOnly));
    QCOMPARE(r.readAll(), QByteArray("abc"));
    // QFileInfo::exists follows the link, so isSymLink is checked as well to rule out a dangling
    // link left behind.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

void TstVcnc::punchesRequestAndTakesAnswer()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(u"answer.bin"_s);
    QProcess cnc;
    // The CNC punches a program numbered 9000 that carries the request as a comment, coded with
    // ISO, the same coding EncodeStep takes as 1 below.
    const QString device = Start(cnc, {u"--request"_s, u"O1234 N500"_s, u"--request-number"_s,
                                       u"9000"_s, u"--coding"_s, u"iso"_s, u"--output"_s, output});
    QVERIFY(!device.isEmpty());

    QByteArray in = "%\r\nO9000\r\n(O1234 N500)\r\nM30\r\n%\r\n";
    QByteArray expected;
    while (!in.isEmpty())
        EncodeStep(1, in, expected);
    QSerialPort port(device);
    QVERIFY(port.open(QIODevice::ReadWrite));
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += port.readAll()).size() >= expected.size(), Long);
    QCOMPARE(received, expected);

    // The answer, as the PC sends it, is what the CNC keeps.
    const QByteArray answer = "%\r\nO1234\r\nN500 G0 X1\r\n%\r\n";
    port.write(answer);
    QVERIFY(port.waitForBytesWritten(Long));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(output).size() == answer.size(), Long);
    port.close();
    QVERIFY(cnc.waitForFinished(Long));
    QCOMPARE(cnc.exitCode(), 0);
    QFile f(output);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), answer);
}

// The PC opens the device twice (its port and its lock) and lets both go at once: the kernel
// may merge the two closes into one notice where it did not merge the opens, and the CNC must
// still see the line let go.
void TstVcnc::peersCountedWhenClosesMerge()
{
    // TServedCnc serves the CNC inside this test process, so PeerOpens can be read directly. Raw
    // ::open and ::close give exactly two descriptors, which can be closed back to back.
    TServedCnc cnc{TVcncOptions()};
    const QByteArray device = QFile::encodeName(cnc.Path());
    const int port = ::open(device.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(port >= 0);
    // Waiting for a count of 1 before the second open keeps the two opens apart as separate
    // notices.
    QTRY_COMPARE_WITH_TIMEOUT(cnc->PeerOpens(), 1, Long);
    const int lock = ::open(device.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(lock >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(cnc->PeerOpens(), 2, Long);
    ::close(port);
    ::close(lock);
    // The count must fall to 0 even when the two closes arrive as one notice.
    QTRY_COMPARE_WITH_TIMEOUT(cnc->PeerOpens(), 0, Long);
}

// The PC writes faster than a paced line carries and closes at once: the CNC still takes in
// every byte before it ends.
void TstVcnc::takesTheTailAfterTheClose()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(u"received.bin"_s);
    QProcess cnc;
    // Without --stay, the CNC ends when the PC closes. The test checks that this end comes only
    // after all the data is read.
    const QString device =
        Start(cnc, {u"--baud"_s, u"115200"_s, u"--no-flow"_s, u"--output"_s, output});
    QVERIFY(!device.isEmpty());
    QByteArray data;
    // A repeating A..Z pattern makes any lost or reordered stretch show up in the final
    // comparison.
    for (int i = 0; i < 20000; ++i)
        data.append(char('A' + i % 26));
    {
        QSerialPort port(device);
        QVERIFY(port.open(QIODevice::ReadWrite));
        port.write(data);
        // The loop waits until QSerialPort has handed every byte to the device. Leaving the block
        // then destroys the port and closes it at once.
        while (port.bytesToWrite() > 0)
            QVERIFY(port.waitForBytesWritten(Long));
    }
    // Exit code 0 and an identical output file mean the tail still in the line after the close was
    // taken in.
    QVERIFY(cnc.waitForFinished(Long));
    QCOMPARE(cnc.exitCode(), 0);
    QFile r(output);
    QVERIFY(r.open(QIODevice::ReadOnly));
    QCOMPARE(r.readAll(), data);
}

QTEST_GUILESS_MAIN(TstVcnc)

#include "tst_vcnc.moc"
