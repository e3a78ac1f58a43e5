/*
 * Checks TRSLog, which collects one line per Write and writes them on Save. Save appends to an
 * existing log file, or creates the file with a header first. Reset empties the file down to the
 * header and drops the pending lines. Past SpillThreshold, pending lines wait in a spill file
 * named after the log and the process id, and Save moves them into the log. A failed spill or Save
 * emits Beep and loses the pending lines, while Reset reports failure only through its result. The
 * tests compare written bytes, the spill files in the folder, and beeps counted by QSignalSpy.
 */
#include "log/RSLog.h"

#include "tests/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The header line of every log file, written by Reset or by a Save that creates the file.
const QByteArray kHeader("Vespira 1.0 log file\r\n");

using Items = TRSLog::TITLArray;
// Every item kind together; some rows clear one bit from it to show that only that item is left
// out.
const Items kAll = TRSLog::itlStatus | TRSLog::itlTiming | TRSLog::itlCode | TRSLog::itlData;

} // namespace

// Lets TITLArray be a data column read back by QFETCH.
Q_DECLARE_METATYPE(TRSLog::TITLArray)

class TestRSLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void creation()
    {
        TRSLog log(this);
        QVERIFY(log.Filename.isEmpty());
        QVERIFY(log.Enabled);
        QVERIFY(log.LogItems == Items());
    }

    // One Write and one Save on a missing file: the header and the line, or no file at all
    // when the line is left out.
    void lines_data()
    {
        // kind is the raw kind byte, as the row names show: 0 status, 1 TX code, 2 TX data, 3 RX
        // code, 4 RX data and 5 text.
        QTest::addColumn<Items>("items");
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("time");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");

        const Items none;
        const Items status = TRSLog::itlStatus;
        const Items code = TRSLog::itlCode;
        const Items data = TRSLog::itlData;
        const Items timedCode = TRSLog::itlTiming | TRSLog::itlCode;
        const Items timedData = TRSLog::itlTiming | TRSLog::itlData;
        const QString connected = QStringLiteral("Connected");

        QTest::newRow("status") << status << 0 << 0u << 0 << connected << QByteArray("Connected");
        QTest::newRow("status shows no time")
            << kAll << 0 << 1234u << 0 << connected << QByteArray("Connected");
        QTest::newRow("status left out")
            << (kAll & ~Items(TRSLog::itlStatus)) << 0 << 0u << 0 << connected << QByteArray();
        QTest::newRow("status empty") << status << 0 << 0u << 0 << QString() << QByteArray();

        // A code line holds the control name padded to three characters, the value in decimal and
        // hex, and, with timing on, 1234 ms shown as 00:00:01.234.
        QTest::newRow("tx code LF timed") << timedCode << 1 << 1234u << 10 << QString()
                                          << QByteArray("\t00:00:01.234\tTX\tLF \t010\t$0A\t");
        QTest::newRow("rx code NUL")
            << code << 3 << 0u << 0 << QString() << QByteArray("\tRX\tNUL\t000\t$00\t");
        QTest::newRow("rx code US")
            << code << 3 << 0u << 31 << QString() << QByteArray("\tRX\tUS \t031\t$1F\t");
        QTest::newRow("tx code DC3")
            << code << 1 << 0u << 19 << QString() << QByteArray("\tTX\tDC3\t019\t$13\t");
        // Values from 32 up have no control name and get three blanks instead.
        QTest::newRow("tx code printable has no name")
            << code << 1 << 0u << 65 << QString() << QByteArray("\tTX\t   \t065\t$41\t");
        QTest::newRow("code left out")
            << (kAll & ~Items(TRSLog::itlCode)) << 1 << 0u << 10 << QString() << QByteArray();

        // Data lines add the character itself only from 32 up, so LF and 31 end after the hex
        // field.
        QTest::newRow("rx data A")
            << data << 4 << 0u << 65 << QString() << QByteArray("\tRX\t   \t065\t$41\tA\t");
        QTest::newRow("tx data LF no character")
            << data << 2 << 0u << 10 << QString() << QByteArray("\tTX\t   \t010\t$0A\t");
        QTest::newRow("tx data 31")
            << data << 2 << 0u << 31 << QString() << QByteArray("\tTX\t   \t031\t$1F\t");
        QTest::newRow("tx data blank")
            << data << 2 << 0u << 32 << QString() << QByteArray("\tTX\t   \t032\t$20\t \t");
        QTest::newRow("rx data 127")
            << data << 4 << 0u << 127 << QString() << QByteArray("\tRX\t   \t127\t$7F\t\x7f\t");
        QTest::newRow("rx data 200") << timedData << 4 << 7u << 200 << QString()
                                     << QByteArray("\t00:00:00.007\tRX\t   \t200\t$C8\t\xc8\t");
        QTest::newRow("rx data 255")
            << data << 4 << 0u << 255 << QString() << QByteArray("\tRX\t   \t255\t$FF\t\xff\t");
        QTest::newRow("data left out")
            << (kAll & ~Items(TRSLog::itlData)) << 4 << 0u << 65 << QString() << QByteArray();

        // 3723004 ms is 1 h, 2 min, 3 s and 4 ms.
        QTest::newRow("time h m s ms") << timedData << 2 << 3723004u << 48 << QString()
                                       << QByteArray("\t01:02:03.004\tTX\t   \t048\t$30\t0\t");
        // Hours are not capped at two digits: 360000000 ms is 100 hours.
        QTest::newRow("time 100 hours") << timedData << 2 << 360000000u << 48 << QString()
                                        << QByteArray("\t100:00:00.000\tTX\t   \t048\t$30\t0\t");
        // The largest quint32, 4294967295 ms, is 1193 hours plus 167295 ms, that is 02:47.295.
        QTest::newRow("time largest") << timedData << 2 << 4294967295u << 48 << QString()
                                      << QByteArray("\t1193:02:47.295\tTX\t   \t048\t$30\t0\t");

        QTest::newRow("text without items")
            << none << 5 << 9u << 9 << QStringLiteral("-> Stop requested by user")
            << QByteArray("-> Stop requested by user");
        QTest::newRow("text empty") << kAll << 5 << 0u << 0 << QString() << QByteArray();
        // Text is written in Windows-1252: é becomes 0xE9 and € becomes 0x80.
        QTest::newRow("text Windows-1252") << none << 5 << 0u << 0 << QStringLiteral("Perché € 1")
                                           << QByteArray("Perch\xe9 \x80 1");
        // Each character outside that set becomes one '?', the emoji too, although it takes two
        // UTF-16 units.
        QTest::newRow("text outside Windows-1252")
            << none << 5 << 0u << 0 << QStringLiteral("Ω-\U0001F600-x") << QByteArray("?-?-x");
        QTest::newRow("text line break stays one line")
            << status << 0 << 0u << 0 << QStringLiteral("Sending file: a\r\nb")
            << QByteArray("Sending file: a  b");
        // Kinds above 5 write nothing.
        QTest::newRow("unknown kind") << kAll << 6 << 0u << 65 << connected << QByteArray();
        QTest::newRow("kind 255") << kAll << 255 << 0u << 65 << connected << QByteArray();
    }
    void lines()
    {
        QFETCH(Items, items);
        QFETCH(int, kind);
        QFETCH(uint, time);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QByteArray, line);

        const QString file = path(QStringLiteral("line.log"));
        // The file is removed first, so Save must create it and write the header before the line.
        QFile::remove(file);
        TRSLog log;
        log.Filename = file;
        log.LogItems = items;
        log.Write(time, quint8(value), text, quint8(kind));
        QVERIFY(log.Save());
        // An empty expected line means nothing was collected, so Save creates no file at all.
        if (line.isEmpty())
            QVERIFY(!QFile::exists(file));
        else
            QCOMPARE(readBytes(file), kHeader + line + "\r\n");
    }

    // A transfer's block as the main window writes it, against the golden file.
    void transferBlock()
    {
        const QString file = path(QStringLiteral("block.log"));
        // Reset must remove this old content, leaving only the header before the block.
        writeBytes(file, "left from the last run\r\n");
        TRSLog log;
        log.Filename = file;
        log.LogItems = kAll;
        QVERIFY(log.Reset());

        const QString separator(43, u'-');
        // Text lines take no time or value, so 0 goes in both.
        const auto text = [&](const QString &t) { log.Write(0, 0, t, TRSLog::wkText); };
        text(separator);
        text(QStringLiteral("General: Perché, /home/cnc/, 37, 37, 18"));
        text(QStringLiteral("Serial port: 2, /dev/ttyS0, 9600, 0, 8, 1, 1"));
        text(QStringLiteral("Send: 0, 0, no, 0, yes, no"));
        text(QStringLiteral("Receive: 0, yes, no"));
        text(separator);
        log.Write(5, 0, QStringLiteral("Connected"), TRSLog::wkStatus);
        log.Write(6, 0, QStringLiteral("Sending file: P1.nc"), TRSLog::wkStatus);
        log.Write(10, '%', QString(), TRSLog::wkTxData);
        log.Write(12, 13, QString(), TRSLog::wkTxData);
        log.Write(1234, 17, QString(), TRSLog::wkTxCode);
        log.Write(3723004, 19, QString(), TRSLog::wkRxData);
        log.Write(360000000, 200, QString(), TRSLog::wkRxData);
        log.Write(360000001, 0, QStringLiteral("Received XOFF"), TRSLog::wkStatus);
        text(QStringLiteral("-> Stop requested by user"));
        text(separator);
        QVERIFY(log.Save());

        // The saved bytes must equal the golden file byte for byte, CR LF endings and Windows-1252
        // text included.
        QFile golden(QStringLiteral(VESPIRA_TEST_DATA "/log/transfer/expected.log"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(readBytes(file), golden.readAll());
    }

    // A transfer logs a line per byte; the pending lines keep every one of them, in order.
    void manyLines()
    {
        // Builds the expected line the way the rows of lines do: decimal padded to three digits,
        // uppercase hex padded to two, and the character only from 32 up. For example, 65 sent
        // gives "\tTX\t   \t065\t$41\tA\t".
        const auto dataLine = [](const char *direction, quint8 value) -> QByteArray {
            QByteArray line = QByteArray("\t") + direction + "\t   \t" +
                              QByteArray::number(value).rightJustified(3, '0') + "\t$" +
                              QByteArray::number(value, 16).toUpper().rightJustified(2, '0') + "\t";
            if (value >= 32)
                line += QByteArray(1, char(value)) + "\t";
            return line + "\r\n";
        };
        const QString file = path(QStringLiteral("many.log"));
        QFile::remove(file);
        TRSLog log;
        log.Filename = file;
        log.LogItems = TRSLog::itlData;
        QByteArray expected = kHeader;
        // The 200000 writes cycle through all 256 values, with even i received and odd i sent, so
        // both the order and the values are checked.
        for (int i = 0; i < 200000; ++i) {
            const quint8 value = quint8(i % 256);
            const bool tx = i % 2;
            log.Write(0, value, QString(), tx ? TRSLog::wkTxData : TRSLog::wkRxData);
            expected += dataLine(tx ? "TX" : "RX", value);
        }
        QVERIFY(log.Save());
        QCOMPARE(readBytes(file), expected);
    }

    // Past the threshold the pending lines wait in a spill file beside the log file, which
    // stays as Reset left it until Save; the saved bytes are those of a log without spill.
    void spill_data()
    {
        QTest::addColumn<qsizetype>("threshold");
        QTest::newRow("every line") << qsizetype(1);
        QTest::newRow("a few lines") << qsizetype(100);
        QTest::newRow("odd block") << qsizetype(4097);
    }
    void spill()
    {
        QFETCH(qsizetype, threshold);
        // Writes a short header block, then bytes data or code lines with an XOFF status after
        // every thousandth, then a closing separator.
        const auto transfer = [](TRSLog &log, int bytes) {
            log.Write(0, 0, QString(43, u'-'), TRSLog::wkText);
            log.Write(0, 0, QStringLiteral("General: Perché, /home/cnc/, 37, 37, 18"),
                      TRSLog::wkText);
            log.Write(1, 0, QStringLiteral("Connected"), TRSLog::wkStatus);
            for (int i = 0; i < bytes; ++i) {
                log.Write(quint32(i * 7), quint8(i), QString(),
                          i % 3 ? TRSLog::wkTxData : TRSLog::wkTxCode);
                if (i % 1000 == 999)
                    log.Write(quint32(i), 0, QStringLiteral("Received XOFF"), TRSLog::wkStatus);
            }
            log.Write(0, 0, QString(43, u'-'), TRSLog::wkText);
        };
        // The spill files beside the log file.
        const auto spills = [this] {
            return QDir(m_dir.path()).entryList({QStringLiteral("spilled.log.*.spill")});
        };
        const QString plainFile = path(QStringLiteral("plain.log"));
        const QString spillFile = path(QStringLiteral("spilled.log"));
        TRSLog plain;
        plain.Filename = plainFile;
        plain.LogItems = kAll;
        // plain sets no threshold and gives the reference bytes that spilled must match.
        QVERIFY(plain.Reset());
        TRSLog spilled;
        spilled.Filename = spillFile;
        spilled.LogItems = kAll;
        spilled.SpillThreshold = threshold;
        QSignalSpy beeps(&spilled, &TRSLog::Beep);
        QVERIFY(spilled.Reset());

        // The second round checks that a new spill file is started after the first Save removed
        // the old one.
        for (const int bytes : {5000, 400}) {
            transfer(plain, bytes);
            QVERIFY(plain.Save());
            const QByteArray before = readBytes(spillFile);
            transfer(spilled, bytes);
            // While lines are spilled, the log file keeps the bytes it had and exactly one spill
            // file exists.
            QCOMPARE(readBytes(spillFile), before);
            QCOMPARE(spills().size(), 1);
            QVERIFY(spilled.Save());
            QCOMPARE(spills(), QStringList());
            // After Save the spill file is gone and the log holds the same bytes as the reference
            // log.
            QCOMPARE(readBytes(spillFile), readBytes(plainFile));
        }
        // No spill and no save failed along the way.
        QCOMPARE(beeps.count(), 0);

        // Reset drops the spilled lines with the others.
        transfer(spilled, 1000);
        QCOMPARE(spills().size(), 1);
        QVERIFY(spilled.Reset());
        QCOMPARE(spills(), QStringList());
        QVERIFY(spilled.Save());
        // Reset removed the spill file, so Save adds nothing to the header that Reset wrote.
        QCOMPARE(readBytes(spillFile), kHeader);
    }

    // The spill files that a killed program left go at the next start; those of a program
    // that still runs (a command beside the window, this one) and those of other logs stay.
    void staleSpillsGo()
    {
        // The child exits at once and waitpid reaps it, so its pid is that of no running child
        // when the names are made.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        const QString dead = QString::number(child);
        const QString own = QString::number(QCoreApplication::applicationPid());
        const QString parent = QString::number(::getppid());
        QTemporaryDir dir;
        const auto spill = [](const char *log, const QString &pid) -> QString {
            // A spill name is the log name, a dot, the pid, then a suffix ending in ".spill".
            return QLatin1String(log) + pid + QStringLiteral(".aB3dEf.spill");
        };
        // Only the first name, of v.log with a dead pid, should go. The own and parent pids are
        // running, other.log is another log, and the last name holds no pid.
        const QStringList names{spill("v.log.", dead), spill("v.log.", own),
                                spill("v.log.", parent), spill("other.log.", dead),
                                QStringLiteral("v.log.aB3dEf.spill")};
        for (const QString &name : names)
            writeBytes(dir.filePath(name), "lines\r\n");
        TRSLog log;
        log.Filename = dir.filePath(QStringLiteral("v.log"));
        log.RemoveStaleSpills();
        // entryList sorts by name by default, so the expected list is sorted too.
        QStringList kept = names.mid(1);
        kept.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), kept);
    }

    // A spill file that cannot be written fails as a Save does: a beep, the pending lines
    // are lost, and the log goes on collecting.
    void spillFailure()
    {
        const QString folder = path(QStringLiteral("later"));
        TRSLog log;
        // The folder does not exist yet, so the spill file cannot be created.
        log.Filename = folder + QStringLiteral("/nospill.log");
        log.SpillThreshold = 10;
        QSignalSpy beeps(&log, &TRSLog::Beep);
        log.Write(0, 0, QStringLiteral("lost line"), TRSLog::wkText);
        // The first Write already tries to spill, fails and beeps once.
        QCOMPARE(beeps.count(), 1);
        QVERIFY(QDir().mkpath(folder));
        log.Write(0, 0, QStringLiteral("kept"), TRSLog::wkText);
        QVERIFY(log.Save());
        // Only "kept" reaches the file, because the line lost with the failed spill is gone, and
        // no second beep comes.
        QCOMPARE(readBytes(log.Filename), kHeader + "kept\r\n");
        QCOMPARE(beeps.count(), 1);
    }

    // Two logs of one file, as the window and a command beside it: each keeps its own lines.
    void twoLogsOfOneFile()
    {
        const QString file = path(QStringLiteral("shared.log"));
        TRSLog first;
        TRSLog second;
        for (TRSLog *log : {&first, &second}) {
            log->Filename = file;
            // With a threshold of 1 both logs spill at once, each to a file of its own.
            log->SpillThreshold = 1;
        }
        QVERIFY(first.Reset());
        first.Write(0, 0, QStringLiteral("first a"), TRSLog::wkText);
        second.Write(0, 0, QStringLiteral("second a"), TRSLog::wkText);
        first.Write(0, 0, QStringLiteral("first b"), TRSLog::wkText);
        second.Write(0, 0, QStringLiteral("second b"), TRSLog::wkText);
        QVERIFY(first.Save());
        QVERIFY(second.Save());
        // Each Save writes its own log's lines as one run, so first's lines come before second's
        // rather than in write order.
        QCOMPARE(readBytes(file), kHeader + "first a\r\nfirst b\r\nsecond a\r\nsecond b\r\n");
    }

    void resetStartsAnew()
    {
        const QString file = path(QStringLiteral("reset.log"));
        writeBytes(file, "old content\r\nmore\r\n");
        TRSLog log;
        log.Filename = file;
        log.Write(0, 0, QStringLiteral("pending before reset"), TRSLog::wkText);
        // Reset drops the line written before it and leaves the file with the header alone.
        QVERIFY(log.Reset());
        QCOMPARE(readBytes(file), kHeader);
        // The lines collected before the reset are gone with the old file.
        QVERIFY(log.Save());
        QCOMPARE(readBytes(file), kHeader);
    }

    void saveAppends()
    {
        const QString file = path(QStringLiteral("append.log"));
        // The file already has its header, so Save appends after it without writing another.
        writeBytes(file, kHeader + "first transfer\r\n");
        TRSLog log;
        log.Filename = file;
        log.Write(0, 0, QStringLiteral("second"), TRSLog::wkText);
        log.Write(0, 0, QStringLiteral("transfer"), TRSLog::wkText);
        QVERIFY(log.Save());
        log.Write(0, 0, QStringLiteral("third"), TRSLog::wkText);
        QVERIFY(log.Save());
        QVERIFY(log.Save()); // nothing pending: the file stays as it is
        QCOMPARE(readBytes(file), kHeader + "first transfer\r\nsecond\r\ntransfer\r\nthird\r\n");
    }

    void disabledLogLeavesFileAlone()
    {
        const QString file = path(QStringLiteral("disabled.log"));
        const QByteArray before = kHeader + "kept\r\n";
        writeBytes(file, before);
        TRSLog log;
        log.Filename = file;
        log.LogItems = kAll;
        // A disabled log collects nothing and Reset fails on it, yet Save succeeds and leaves the
        // file untouched.
        log.Enabled = false;
        log.Write(0, 0, QStringLiteral("text"), TRSLog::wkText);
        log.Write(0, 0, QStringLiteral("status"), TRSLog::wkStatus);
        log.Write(0, 65, QString(), TRSLog::wkRxData);
        QVERIFY(!log.Reset());
        QVERIFY(log.Save());
        QCOMPARE(readBytes(file), before);

        // Nothing was collected while the log was off.
        log.Enabled = true;
        QVERIFY(log.Save());
        QCOMPARE(readBytes(file), before);
    }

    void noFilename()
    {
        // With no file name nothing can be written, yet no call beeps; Reset returns false and
        // Save returns true.
        TRSLog log;
        QSignalSpy beeps(&log, &TRSLog::Beep);
        log.Write(0, 0, QStringLiteral("text"), TRSLog::wkText);
        QVERIFY(!log.Reset());
        QVERIFY(log.Save());
        QCOMPARE(beeps.count(), 0);
    }

    void unwritableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/x.log");
        QTest::newRow("a folder") << QStringLiteral("folder");
        // Neither waits for a reader, nor writes into a device.
        QTest::newRow("a FIFO") << QStringLiteral("fifo.log");
        QTest::newRow("a device") << QStringLiteral("device.log");
    }
    void unwritableFile()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        // The FIFO and the link are made for the first row and reused by the rest, because both
        // calls fail on a name that already exists.
        if (!QFileInfo::exists(path(QStringLiteral("fifo.log"))))
            QVERIFY(makeFifo(path(QStringLiteral("fifo.log"))));
        if (!QFileInfo(path(QStringLiteral("device.log"))).isSymLink())
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("device.log"))));
        TRSLog log;
        QSignalSpy beeps(&log, &TRSLog::Beep);
        log.Filename = path(name);

        // Reset fails on each of these names without a beep, while the Save below fails and beeps
        // once.
        QVERIFY(!log.Reset());
        QCOMPARE(beeps.count(), 0);

        log.Write(0, 0, QStringLiteral("lost"), TRSLog::wkText);
        QVERIFY(!log.Save());
        QCOMPARE(beeps.count(), 1);

        // The failed save dropped its lines: a later save has nothing to write.
        const QString good = path(QStringLiteral("after-failure.log"));
        // The good file is removed first, so its absence after Save shows that nothing was
        // pending.
        QFile::remove(good);
        log.Filename = good;
        QVERIFY(log.Save());
        QVERIFY(!QFile::exists(good));
        QCOMPARE(beeps.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRSLog)
#include "tst_rslog.moc"
