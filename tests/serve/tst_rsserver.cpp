// The shop server end to end: each served machine is a virtual CNC on a pseudo-terminal that
// punches programs and requests as an operator would; what is checked is what lands in the
// machine's folder, what the CNC receives back, and the events the server reports.
#include "serve/RSServer.h"

#include "config/RSCfgmng.h"
#include "platform/Folders.h"
#include "serve/RSRequest.h"
#include "serve/RSServedMachine.h"
#include "tests/TestFiles.h"
#include "tests/history/GitTest.h"
#include "tests/serve/TestShop.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/SerialServer.h"
#include "tools/vcnc/ServedCnc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000; // ms: generous, for a loaded machine

using TKind = TServeEvent::TKind;

const QByteArray Program = "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN100 G1 X10\r\n"
                           "N500 G1 Y20\r\nN510 X0\r\nM30\r\n%\r\n";
// Written without blanks, as most controls and CAM posts write programs.
const QByteArray Packed = "%\r\nO2222\r\nG21G90\r\nN10G0X0.\r\nN500G1X10.\r\nM30\r\n%\r\n";

} // namespace

class TstRsServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storesPunchedProgram_data();
    void storesPunchedProgram();
    void storesProgramsPunchedBackToBack();
    void keepsExistingFileAsBackup();
    void backupsKeptUpToTheBound();
    void historyKeepsEveryPunchedProgram();
    void historyFailureKeepsTheProgram();
    void answersRequest_data();
    void answersRequest();
    void unreadableCodeAnswersNothing();
    void blockOfAProgramOverTheFileCap();
    void fileSwappedDuringTheDelay_data();
    void fileSwappedDuringTheDelay();
    void punchWhileAnswerWaits_data();
    void punchWhileAnswerWaits();
    void twoMachinesAtOnce();
    void portRetriedAndReportedOnce();
    void portGoesAwayAndComesBack();
    void fullDiskKeepsPartialData();
    void cutPunchIsKeptApart_data();
    void cutPunchIsKeptApart();
    void stopKeepsThePartApartAndLetsPortGo();
    void idleLineHoldsNoFileOfTheFolder();
    void programOverTheSizeLimit_data();
    void programOverTheSizeLimit();
    void feedIsNoProgram_data();
    void feedIsNoProgram();
    void lineNoiseIsToldOncePerBurst_data();
    void lineNoiseIsToldOncePerBurst();
    void droppingNetworkServerIsCalledAfterAPause();
    void missingFolderServesNothing();
    void loadedMachineKeepsItsMissingFolder();
    void leftoversOfAnEarlierRunAreKeptApart();
    void eventLine();
};

void TstRsServer::initTestCase()
{
    LoadItalianTexts();
}

void TstRsServer::storesPunchedProgram_data()
{
    QTest::addColumn<QByteArray>("punch");
    QTest::addColumn<QString>("name"); // empty: a name from the date and time
    QTest::newRow("O number") << Program << u"O1234.NC"_s;
    QTest::newRow("colon number, bytes of any value")
        << QByteArray("%\r\n:0077\r\nG0 X1\r\n\x01\xff\x80\r\nM30\r\n%\r\n") << u"O0077.NC"_s;
    QTest::newRow("number in a comment only")
        << QByteArray("%\r\n(O5555)\r\nG0 X1\r\n%\r\n") << QString();
    // Named by the number at its start only: a program under the request number later on is a
    // sub-program, and the program is no request.
    QTest::newRow("no number, a sub-program under the request number later")
        << QByteArray("%\r\nG0 X0\r\nM98 P9999\r\nM30\r\nO9999\r\n(O1234)\r\nM99\r\n%\r\n")
        << QString();
    QTest::newRow("nine digits, a sub-program later")
        << QByteArray("%\r\nO123456789\r\nM98 P2\r\nM30\r\nO2\r\nM99\r\n%\r\n") << QString();
    QTest::newRow("CR only") << QByteArray("%\rO1234\rG0 X0\rM30\r%\r") << u"O1234.NC"_s;
}

void TstRsServer::storesPunchedProgram()
{
    QFETCH(QByteArray, punch);
    QFETCH(QString, name);
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(punch.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);

    const TServeEvent stored = shop.Of(TKind::Stored).first();
    const QStringList entries = shop.Entries(0);
    QCOMPARE(entries.size(), 1); // no temporary file left
    if (name.isEmpty())
        QVERIFY2(entries.first().startsWith(u'R') && entries.first().endsWith(".NC"_L1),
                 qPrintable(entries.first()));
    else
        QCOMPARE(entries.first(), name);
    QCOMPARE(stored.File, shop.File(0, entries.first()));
    QCOMPARE(stored.Bytes, punch.size());
    QCOMPARE(readBytes(stored.File), punch);
    QCOMPARE(shop.Of(TKind::Received).size(), 1);
    QVERIFY(shop.Of(TKind::Error).isEmpty());
    // Nothing goes back to a machine that punched.
    QVERIFY(shop.Cnc(0).Received().isEmpty());
}

void TstRsServer::storesProgramsPunchedBackToBack()
{
    // The second program follows the first one's end code at once, in the same read: it is
    // the start of the next receive, not lost with the first one's tail.
    TShop shop(1);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = true;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    const QByteArray second = "%\r\nO42\r\nM30\r\n%\r\n";
    shop.Cnc(0)->Punch(QByteArray(Program + second).toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 2, Long);
    // Each from its start code to its end code.
    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), Program.chopped(2));
    QCOMPARE(readBytes(shop.File(0, u"O0042.NC"_s)), second.chopped(2));
    QVERIFY(shop.Of(TKind::Error).isEmpty());
}

void TstRsServer::keepsExistingFileAsBackup()
{
    TShop shop(1);
    writeBytes(shop.File(0, u"O1234.NC"_s), "old program");
    TServedMachine machine = shop.Machine(0);
    machine.Extra.History = false;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    // Twice: the second backup of the same second gets a name of its own.
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    const QByteArray second = QByteArray(Program).replace("X10", "X11");
    shop.Cnc(0)->Punch(second.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 2, Long);

    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), second);
    const QList<TServeEvent> backups = shop.Of(TKind::Backup);
    QCOMPARE(backups.size(), 2);
    QCOMPARE(readBytes(backups.at(0).File), QByteArray("old program"));
    QCOMPARE(readBytes(backups.at(1).File), Program);
    QVERIFY(backups.at(0).File != backups.at(1).File);
    // In a folder of their own, named as a backup, out of the way of requests and listings.
    QCOMPARE(shop.Entries(0), QStringList{u"O1234.NC"_s});
    const QStringList names = shop.Backups(0);
    QCOMPARE(names.size(), 2);
    static const QRegularExpression backupName(u"^O1234\\.\\d{8}-\\d{6}(-2)?\\.NC$"_s);
    for (const QString &name : names)
        QVERIFY2(backupName.match(name).hasMatch(), qPrintable(name));
    QCOMPARE(QFileInfo(backups.at(0).File).path(), shop.Folder(0) + u"/Backup"_s);
    shop.Cnc(0)->PunchRequest("LIST");
    QTRY_VERIFY_WITH_TIMEOUT(shop.Cnc(0).Received().contains("(1 PROGRAM)"), Long);
    QVERIFY(!shop.Cnc(0).Received().contains("BACKUP"));
}

void TstRsServer::backupsKeptUpToTheBound()
{
    // The oldest backups of the program go beyond the bound; other files stay.
    TShop shop(1);
    writeBytes(shop.File(0, u"O1234.NC"_s), "third");
    QVERIFY(QDir(shop.Folder(0)).mkdir(u"Backup"_s));
    const QString backups = shop.Folder(0) + u"/Backup/"_s;
    writeBytes(backups + u"O1234.20250101-080000.NC"_s, "first");
    writeBytes(backups + u"O1234.20250101-080000-2.NC"_s, "second");
    writeBytes(backups + u"O5555.20240101-080000.NC"_s, "another program");
    writeBytes(backups + u"NOTES.TXT"_s, "notes");
    TServedMachine machine = shop.Machine(0);
    machine.Extra.MaxBackups = 2;
    machine.Extra.History = false;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    const QList<TServeEvent> made = shop.Of(TKind::Backup);
    QCOMPARE(made.size(), 1);
    QCOMPARE(readBytes(made.first().File), QByteArray("third"));
    QCOMPARE(shop.Backups(0),
             (QStringList{u"NOTES.TXT"_s, u"O1234.20250101-080000-2.NC"_s,
                          QFileInfo(made.first().File).fileName(), u"O5555.20240101-080000.NC"_s}));
    QVERIFY(shop.Of(TKind::Error).isEmpty());
}

void TstRsServer::historyKeepsEveryPunchedProgram()
{
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    const QString file = shop.File(0, u"O1234.NC"_s);
    const auto log = [&shop] {
        return QString::fromUtf8(Git(shop.Folder(0), {u"log"_s, u"--format=%an|%cn|%s"_s}))
            .trimmed();
    };
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(log(), u"MILL 0|Vespira|MILL 0 punched O1234 (%1 bytes, new)"_s.arg(Program.size()));
    QCOMPARE(shop.Of(TKind::Stored).first().Text, QString());

    // The same program again: nothing new anywhere.
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Unchanged).size(), 1, Long);
    QCOMPARE(shop.Of(TKind::Unchanged).first().File, file);
    QCOMPARE(shop.Of(TKind::Unchanged).first().Bytes, Program.size());
    QCOMPARE(shop.Of(TKind::Stored).size(), 1);
    QCOMPARE(log().count(u'\n'), 0);

    // Edited at the PC, then punched changed: the edit is a version before it is replaced, and
    // no backup is made.
    const QByteArray edited = QByteArray(Program).replace("(FLANGE)", "(FLANGE REV B)");
    writeBytes(file, edited);
    const QByteArray changed =
        QByteArray(Program).replace("X10", "X11").replace("M30", "G0 Z50\r\nM30");
    shop.Cnc(0)->Punch(changed.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 2, Long);
    QCOMPARE(readBytes(file), changed);
    // "3 lines added, 2 removed" (the plural of a translation).
    static const QRegularExpression counted(u"^3 line(s|\\(s\\)) added, 2 removed$"_s);
    QVERIFY2(counted.match(shop.Of(TKind::Stored).last().Text).hasMatch(),
             qPrintable(shop.Of(TKind::Stored).last().Text));
    QCOMPARE(log(), u"MILL 0|Vespira|MILL 0 punched O1234 (%1 bytes, 3 lines changed)\n"
                    "Vespira|Vespira|O1234 changed outside Vespira (%2 bytes, 1 line changed)\n"
                    "MILL 0|Vespira|MILL 0 punched O1234 (%3 bytes, new)"_s.arg(changed.size())
                        .arg(edited.size())
                        .arg(Program.size()));
    QCOMPARE(Git(shop.Folder(0), {u"show"_s, u"HEAD~1:O1234.NC"_s}), edited);
    QVERIFY(shop.Of(TKind::Backup).isEmpty());
    QVERIFY(!QFileInfo::exists(shop.Folder(0) + u"/Backup"_s));
    QVERIFY(shop.Of(TKind::Error).isEmpty());
    // The repository is no program: a listing names only the program.
    shop.Cnc(0)->PunchRequest("LIST");
    QTRY_VERIFY_WITH_TIMEOUT(shop.Cnc(0).Received().contains("(1 PROGRAM)"), Long);
}

void TstRsServer::historyFailureKeepsTheProgram()
{
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);

    // Another git holds the repository's lock while the next program comes.
    const QString lock = shop.Folder(0) + u"/.git/index.lock"_s;
    writeBytes(lock, "");
    const QByteArray second = "%\r\nO42\r\nG0 X1\r\nM30\r\n%\r\n";
    shop.Cnc(0)->Punch(second.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 2, Long);
    QCOMPARE(readBytes(shop.File(0, u"O0042.NC"_s)), second);
    const QList<TServeEvent> errors = shop.Of(TKind::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().File, shop.File(0, u"O0042.NC"_s));
    QVERIFY2(errors.first().Text.contains(u"lock"_s), qPrintable(errors.first().Text));
    QCOMPARE(Git(shop.Folder(0), {u"fsck"_s, u"--no-progress"_s, u"--no-dangling"_s}),
             QByteArray());

    // The lock goes: the next program's commit takes the one that was left out first.
    QVERIFY(QFile::remove(lock));
    shop.Cnc(0)->Punch(QByteArray(Program).replace("X10", "X12").toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 3, Long);
    QCOMPARE(Git(shop.Folder(0), {u"log"_s, u"--format=%s"_s}),
             u"MILL 0 punched O1234 (%1 bytes, 1 line changed)\n"
             "MILL 0 punched O0042 (%2 bytes, new)\n"
             "MILL 0 punched O1234 (%1 bytes, new)\n"_s.arg(Program.size())
                 .arg(second.size())
                 .toUtf8());
    QCOMPARE(shop.Of(TKind::Error).size(), 1);
}

void TstRsServer::answersRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("lineEnd"); // of the request program
    QTest::addColumn<QByteArray>("answer");  // empty: the list
    QTest::addColumn<bool>("refused");
    const QByteArray crlf("\r\n");
    QTest::newRow("O number") << u"O1234"_s << crlf << Program << false;
    QTest::newRow("number alone") << u"1234"_s << crlf << Program << false;
    QTest::newRow("file name, other case, no extension")
        << u"flange-2"_s << crlf << QByteArray("%\r\nO2\r\nM30\r\n%\r\n") << false;
    QTest::newRow("from block N500")
        << u"O1234 N500"_s << crlf
        << QByteArray(
               "%\r\nO1234\r\n(FLANGE)\r\nG0 X0 Y0\r\nN500 G1 Y20\r\nN510 X0\r\nM30\r\n%\r\n")
        << false;
    QTest::newRow("from a block, no blanks")
        << u"O2222 N500"_s << crlf
        << QByteArray("%\r\nO2222\r\nG21G90\r\nN500G1X10.\r\nM30\r\n%\r\n") << false;
    QTest::newRow("request with CR only") << u"O1234"_s << QByteArray("\r") << Program << false;
    QTest::newRow("request with LF only") << u"O2222 N10"_s << QByteArray("\n") << Packed << false;
    QTest::newRow("list") << u"LIST"_s << crlf << QByteArray() << false;
    QTest::newRow("missing program")
        << u"O7777"_s << crlf << AnswerProgram(9999, u"O7777 NOT FOUND"_s) << true;
    QTest::newRow("missing block")
        << u"O1234 N900"_s << crlf << AnswerProgram(9999, u"O1234 N900 NOT FOUND"_s) << true;
    QTest::newRow("name that leaves the folder")
        << u"../O1234.NC"_s << crlf << AnswerProgram(9999, u"BAD NAME"_s) << true;
}

void TstRsServer::answersRequest()
{
    QFETCH(QString, request);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, answer);
    QFETCH(bool, refused);
    TShop shop(1);
    writeBytes(shop.File(0, u"O1234.NC"_s), Program);
    writeBytes(shop.File(0, u"O2222.NC"_s), Packed);
    writeBytes(shop.File(0, u"FLANGE-2.NC"_s), "%\r\nO2\r\nM30\r\n%\r\n");
    // The list of the three programs names two of them.
    TServedMachine machine = shop.Asking(0);
    machine.Extra.MaxListEntries = 2;
    if (answer.isEmpty()) {
        answer = ListProgram(9999, ReadProgramFolder(shop.Folder(0)), 2);
        QVERIFY(answer.contains("(3 PROGRAMS)\r\n") && answer.contains("(1 MORE NOT LISTED)"));
    }
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    const QByteArray punch =
        QByteArray::fromStdString(TVirtualCnc::RequestProgram(request.toStdString()))
            .replace("\r\n", lineEnd);
    shop.Cnc(0)->Punch(punch.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), answer, Long);
    QCOMPARE(shop.Of(TKind::Request).size(), 1);
    QCOMPARE(shop.Of(TKind::Refused).size(), refused ? 1 : 0);
    QCOMPARE(shop.Of(TKind::Sent).first().Bytes, answer.size());
    // The request itself is not stored, and the folder is as it was.
    QCOMPARE(shop.Entries(0), (QStringList{u"FLANGE-2.NC"_s, u"O1234.NC"_s, u"O2222.NC"_s}));
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    QVERIFY(shop.Of(TKind::Error).isEmpty());

    // The port stays held: the next program punched is stored.
    shop.Cnc(0)->Punch("%\r\nO42\r\nM30\r\n%\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(shop.Of(TKind::Opened).size(), 1);
}

void TstRsServer::unreadableCodeAnswersNothing()
{
    // The answer programs begin and end with the machine's codes: a code that cannot be read is
    // an error that names the machine and the field, as it is for a send, never a "%" instead.
    TShop shop(1);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = false;
    machine.Config.EndCode = u"%"_s;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(TVirtualCnc::RequestProgram("LIST"));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Error, 0).size(), 1, Long);
    QCOMPARE(shop.Of(TKind::Error, 0).first().Text,
             u"The end code \"%\" of the machine \"MILL 0\" is not a number."_s);
    QCOMPARE(shop.Of(TKind::Request).size(), 1);
    QVERIFY(shop.Of(TKind::Sent).isEmpty());
    QVERIFY(shop.Cnc(0).Received().isEmpty());
}

void TstRsServer::blockOfAProgramOverTheFileCap()
{
    // Larger than any file that is read whole: the program is searched and sent a piece at a
    // time, and the answer is the program from the block, byte for byte.
    TShop shop(1);
    QByteArray big = "%\r\nO3000 (LARGE)\r\nG21 G90\r\n";
    int lines = 0;
    while (big.size() < 4 * 1024 * 1024 + 100000) {
        ++lines;
        big += "N" + QByteArray::number(lines) + "G1X" + QByteArray::number(lines % 97) + ".\r\n";
    }
    big += "M30\r\n%\r\n";
    writeBytes(shop.File(0, u"O3000.NC"_s), big);
    const int from = lines - 2000;
    const QByteArray answer =
        "%\r\nO3000 (LARGE)\r\nG21 G90\r\n" +
        big.mid(big.indexOf(QByteArray("\nN" + QByteArray::number(from) + "G1")) + 1);
    shop.Server.Start({shop.Asking(0)});
    QVERIFY(shop.Opened(0));

    shop.Cnc(0)->PunchRequest("O3000 N" + std::to_string(from));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received().size(), answer.size(), Long);
    QVERIFY(shop.Cnc(0).Received() == answer);
    const TServeEvent sent = shop.Of(TKind::Sent).first();
    QCOMPARE(sent.File, shop.File(0, u"O3000.NC"_s));
    QCOMPARE(sent.Bytes, answer.size());
    QVERIFY(shop.Of(TKind::Refused).isEmpty());
    QVERIFY(shop.Of(TKind::Error).isEmpty());
    // The request's own file is gone.
    QCOMPARE(shop.Entries(0), QStringList{u"O3000.NC"_s});
}

void TstRsServer::fileSwappedDuringTheDelay_data()
{
    QTest::addColumn<QString>("swap");  // what takes the program's name
    QTest::addColumn<bool>("atLookup"); // already there when the request comes
    QTest::newRow("link out of the folder, during the delay") << u"link"_s << false;
    QTest::newRow("FIFO, during the delay") << u"fifo"_s << false;
    QTest::newRow("link out of the folder, at the lookup") << u"link"_s << true;
    QTest::newRow("FIFO, at the lookup") << u"fifo"_s << true;
}

void TstRsServer::fileSwappedDuringTheDelay()
{
    // The file that answers is opened when the request is looked up: whatever takes its name
    // during the request delay is not sent, and nothing waits on it.
    QFETCH(QString, swap);
    QFETCH(bool, atLookup);
    TShop shop(1);
    QTemporaryDir outside;
    writeBytes(outside.filePath(u"SECRET.NC"_s), "%\r\nO1234\r\n(SECRET)\r\nM30\r\n%\r\n");
    const QString name = shop.File(0, u"O1234.NC"_s);
    writeBytes(name, Program);
    const auto swapIn = [&] {
        QVERIFY(QFile::remove(name));
        if (swap == "link"_L1)
            QVERIFY(QFile::link(outside.filePath(u"SECRET.NC"_s), name));
        else
            QVERIFY(makeFifo(name));
    };
    TServedMachine machine = shop.Asking(0);
    machine.Extra.RequestDelay = 2;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    if (atLookup)
        swapIn();

    shop.Cnc(0)->PunchRequest("O1234");
    if (!atLookup) {
        QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Waiting, Long);
        swapIn();
    }
    const QByteArray answer = atLookup ? AnswerProgram(9999, u"O1234 NOT A FILE"_s) : Program;
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), answer, Long);
    QCOMPARE(shop.Of(TKind::Refused).size(), atLookup ? 1 : 0);

    // The server ends as a SIGTERM ends it.
    QSignalSpy finished(&shop.Server, &TShopServer::Finished);
    shop.Server.Stop();
    QVERIFY(finished.wait(Long));
    QCOMPARE(shop.Cnc(0).Received(), answer);
}

void TstRsServer::punchWhileAnswerWaits_data()
{
    QTest::addColumn<QByteArray>("punch"); // after the request
    QTest::addColumn<bool>("whileSent");   // once the answer has begun, else while it waits
    QTest::addColumn<qint64>("dropped");   // bytes reported, -1: none
    const QByteArray program = "%\r\nO42\r\nM30\r\n%\r\n";
    QTest::newRow("a program, while the answer waits") << program << false << qint64(8);
    QTest::newRow("tape feed and controls, while the answer waits")
        << QByteArray("\r\n\0\0\x7f\x14\x80 \x8a", 9) << false << qint64(-1);
    QTest::newRow("a program, while the answer is sent") << program << true << qint64(8);
    QTest::newRow("tape feed and controls, while the answer is sent")
        << QByteArray("\r\n\0\0\x7f\x14\x80 \x8a", 9) << true << qint64(-1);
}

void TstRsServer::punchWhileAnswerWaits()
{
    // The operator punches instead of switching the control to read, or while it reads: it is
    // no reply and is not stored, and the journal says how much of a program was dropped.
    QFETCH(QByteArray, punch);
    QFETCH(bool, whileSent);
    QFETCH(qint64, dropped);
    TVcncOptions paced;
    paced.Baud = 115200;
    TShop shop(1, whileSent ? paced : TVcncOptions());
    // Sent: some seconds of line beyond what the pseudo-terminal holds, so that the send is
    // still under way when the punch comes. Waiting: the request's delay holds it.
    const qsizetype size = whileSent ? 32 * 1024 : 1024;
    QByteArray answer = "%\r\nO1234\r\n";
    while (answer.size() < size)
        answer += "G1 X" + QByteArray::number(answer.size() % 100) + "\r\n";
    answer += "M30\r\n%\r\n";
    writeBytes(shop.File(0, u"O1234.NC"_s), answer);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = true; // the request ends at its end code
    machine.Extra.RequestDelay = whileSent ? 0 : 1;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    shop.Cnc(0)->PunchRequest("O1234");
    if (whileSent)
        QTRY_VERIFY_WITH_TIMEOUT(!shop.Cnc(0).Received().isEmpty(), Long);
    shop.Cnc(0)->Punch(punch.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), answer, Long);
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    const QList<TServeEvent> errors = shop.Of(TKind::Error);
    QCOMPARE(errors.size(), dropped < 0 ? 0 : 1);
    if (dropped >= 0) {
        QCOMPARE(errors.first().Bytes, dropped);
        QVERIFY2(errors.first().Text.contains(whileSent ? u"was sent"_s : u"waited"_s),
                 qPrintable(errors.first().Text));
    }
}

void TstRsServer::twoMachinesAtOnce()
{
    // A slow line: the answer takes some twenty seconds to reach the CNC, so that the other
    // machine is served meanwhile even on a loaded computer.
    TVcncOptions slow;
    slow.Baud = 9600;
    TShop shop(2, slow);
    QByteArray big = "%\r\nO1000\r\n";
    for (int i = 0; big.size() < 20000; ++i)
        big += "N" + QByteArray::number(i) + " G1 X" + QByteArray::number(i % 100) + "\r\n";
    big += "M30\r\n%\r\n";
    writeBytes(shop.File(0, u"O1000.NC"_s), big);
    shop.Start(2);
    QVERIFY(shop.Opened(0));
    QVERIFY(shop.Opened(1));

    shop.Cnc(0)->PunchRequest("O1000");
    QTRY_VERIFY_WITH_TIMEOUT(!shop.Cnc(0).Received().isEmpty(), Long);
    shop.Cnc(1)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored, 1).size(), 1, Long);
    // The first CNC is still taking in its program when the second one's is stored.
    QVERIFY(shop.Cnc(0).Received().size() < big.size());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), big, Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent, 0).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(1, u"O1234.NC"_s)), Program);
}

void TstRsServer::portRetriedAndReportedOnce()
{
    TShop shop(2);
    const QString link = shop.Root() + u"/ttyLATE"_s;
    shop.Server.Start({shop.Machine(0, link), shop.Machine(1)});
    QVERIFY(shop.Opened(1));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Error, Long);
    // Tried again every 100 ms, told once.
    QTest::qWait(500);
    QCOMPARE(shop.Of(TKind::Error, 0).size(), 1);
    QVERIFY(shop.Of(TKind::Opened, 0).isEmpty());

    // The other machine carries on meanwhile.
    shop.Cnc(1)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored, 1).size(), 1, Long);

    // The port appears: it is held, and serves.
    QVERIFY(QFile::link(shop.Cnc(0).Path(), link));
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored, 0).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), Program);
}

void TstRsServer::portGoesAwayAndComesBack()
{
    TShop shop(1);
    const QString link = shop.Root() + u"/ttyMILL"_s;
    QVERIFY(QFile::link(shop.Cnc(0).Path(), link));
    shop.Server.Start({shop.Machine(0, link)});
    QVERIFY(shop.Opened(0));

    // The device goes with its node, as an unplugged adapter's does: a path left behind could
    // meanwhile name another program's terminal.
    QVERIFY(QFile::remove(link));
    shop.Unplug(0);
    QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Error, Long);
    // The failure, then the port that cannot be opened: each told once, however often tried.
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Error).size(), 2, Long);
    QTest::qWait(500);
    QCOMPARE(shop.Of(TKind::Error).size(), 2);

    shop.Plug(0);
    QVERIFY(QFile::link(shop.Cnc(0).Path(), link));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Opened).size(), 2, Long);
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), Program);
}

void TstRsServer::fullDiskKeepsPartialData()
{
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    QByteArray big = "%\r\nO1\r\n" + QByteArray(6000, 'X') + "\r\n%\r\n";

    // The file size limit stands for a full disk: the write fails with the system's reason.
    {
        const TFileSizeLimit limit(4096);
        shop.Cnc(0)->Punch(big.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(!shop.Of(TKind::Incomplete).isEmpty(), Long);
    }

    const TServeEvent apart = shop.Of(TKind::Incomplete).first();
    QVERIFY2(apart.Text.startsWith(u"disk: "_s) &&
                 apart.Text.contains(u"too large"_s, Qt::CaseInsensitive),
             qPrintable(apart.Text));
    QCOMPARE(QFileInfo(apart.File).path(), shop.Folder(0) + u"/Incomplete"_s);
    QCOMPARE(readBytes(apart.File), big.left(4096));
    QCOMPARE(apart.Bytes, 4096);
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    QCOMPARE(shop.Entries(0), QStringList());

    // The server carries on.
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), Program);
}

void TstRsServer::cutPunchIsKeptApart_data()
{
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("reason"); // how the text of the event begins
    QTest::newRow("stop") << u"stop"_s << u"stopped"_s;
    QTest::newRow("pause at the control longer than the idle time")
        << u"pause"_s << u"idle time before the end code"_s;
    QTest::newRow("port gone") << u"port"_s << u"port gone: "_s;
    QTest::newRow("network connection dropped") << u"network"_s << u"port gone: "_s;
    QTest::newRow("folder no longer takes files") << u"folder"_s << u"disk: "_s;
}

void TstRsServer::cutPunchIsKeptApart()
{
    // A program cut short never takes the name of the program it would replace: it is kept
    // apart, says why, and the next program punched is stored whole.
    QFETCH(QString, cut);
    QFETCH(QString, reason);
    TVcncOptions slow;
    slow.Baud = 9600;
    TShop shop(1, slow);
    const QByteArray good = "%\r\nO2000\r\n(GOOD)\r\nM30\r\n%\r\n";
    writeBytes(shop.File(0, u"O2000.NC"_s), good);
    const QByteArray punch = PartProgram(2000, 5000);
    const QByteArray next = "%\r\nO3000\r\nG0 X1\r\nM30\r\n%\r\n";

    QString port;
    std::unique_ptr<TSerialServer> network;
    if (cut == u"network"_s) {
        network = std::make_unique<TSerialServer>(TSerialServer::Socat, shop.Cnc(0).Path(), true);
        QString error;
        if (!network->Start(error))
            QSKIP(qPrintable(error));
        port = network->PortName();
    } else if (cut == u"port"_s) {
        port = shop.Root() + u"/ttyMILL"_s;
        QVERIFY(QFile::link(shop.Cnc(0).Path(), port));
    }
    TServedMachine machine = shop.Machine(0, port);
    machine.Config.ReceiveFindStartEnd = true;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    // The pause: the control stops half-way, and goes on once the idle time is over.
    const qsizetype half = punch.size() / 2;
    shop.Cnc(0)->Punch((cut == u"pause"_s ? punch.left(half) : punch).toStdString());
    std::optional<TReadOnlyFolder> readOnly;
    if (cut != u"pause"_s)
        QTRY_VERIFY_WITH_TIMEOUT(shop.ReceivingBytes(0) > 1000, Long);
    if (cut == u"stop"_s) {
        QSignalSpy finished(&shop.Server, &TShopServer::Finished);
        shop.Server.Stop();
        QVERIFY(finished.wait(Long));
    } else if (cut == u"port"_s) {
        QVERIFY(QFile::remove(port));
        shop.Unplug(0);
    } else if (cut == u"network"_s) {
        network->Kill();
    } else if (cut == u"folder"_s) {
        readOnly.emplace(shop.Folder(0));
        if (!readOnly->Refuses())
            QSKIP("this process cannot make a folder refuse files");
    }

    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Incomplete).size(), 1, Long);
    const TServeEvent apart = shop.Of(TKind::Incomplete).first();
    QVERIFY2(apart.Text.startsWith(reason), qPrintable(apart.Text));
    const QByteArray kept = readBytes(apart.File);
    QVERIFY2(kept.size() > 1000, kept.constData());
    QCOMPARE(kept, punch.left(kept.size()));
    QCOMPARE(apart.Bytes, kept.size());
    // Where the machine's folder takes files, under its name and the moment, in Incomplete;
    // otherwise in the data folder, and the event says where.
    const QFileInfo where(apart.File);
    static const QRegularExpression apartName(u"^O2000\\.\\d{8}-\\d{6}\\.NC$"_s);
    QVERIFY2(apartName.match(where.fileName()).hasMatch(), qPrintable(apart.File));
    QCOMPARE(where.path(),
             cut == u"folder"_s ? machine.IncompleteFolder : shop.Folder(0) + u"/Incomplete"_s);
    QCOMPARE(readBytes(shop.File(0, u"O2000.NC"_s)), good);
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    QVERIFY(shop.Of(TKind::Backup).isEmpty());

    if (cut == u"network"_s)
        return; // the server of the line is gone for good
    if (cut == u"stop"_s) {
        shop.Server.Start({machine});
        QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Opened).size(), 2, Long);
    } else if (cut == u"port"_s) {
        shop.Plug(0);
        QVERIFY(QFile::link(shop.Cnc(0).Path(), port));
        QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Opened).size(), 2, Long);
    } else if (cut == u"folder"_s) {
        // A program that comes while the folder takes none is whole, and kept apart all the
        // same, where it can be written.
        const QByteArray meanwhile = "%\r\nO4000\r\nM30\r\n%\r\n";
        shop.Cnc(0)->Punch(meanwhile.toStdString());
        QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Incomplete).size(), 2, Long);
        const TServeEvent second = shop.Of(TKind::Incomplete).at(1);
        QVERIFY2(second.Text.startsWith(u"disk: the folder"_s), qPrintable(second.Text));
        QCOMPARE(QFileInfo(second.File).path(), machine.IncompleteFolder);
        QCOMPARE(readBytes(second.File), meanwhile.chopped(2));
        readOnly.reset();
    }
    // After the pause, the rest of the program cut short comes first, its end code and all: it
    // frames nothing, and the next program punched at once is stored whole.
    shop.Cnc(0)->Punch(
        QByteArray((cut == u"pause"_s ? punch.mid(half) : QByteArray()) + next).toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(shop.Of(TKind::Stored).first().File, shop.File(0, u"O3000.NC"_s));
    QCOMPARE(readBytes(shop.File(0, u"O3000.NC"_s)), next.chopped(2));
    QCOMPARE(readBytes(shop.File(0, u"O2000.NC"_s)), good);
    QCOMPARE(shop.Entries(0), (QStringList{u"O2000.NC"_s, u"O3000.NC"_s}));
    QCOMPARE(shop.Of(TKind::Incomplete).size(), cut == u"folder"_s ? 2 : 1);
    QCOMPARE(shop.Apart(0).size(), cut == u"folder"_s ? 0 : 1);
}

void TstRsServer::idleLineHoldsNoFileOfTheFolder()
{
    // A served line that waits for a program holds nothing open in the machine's folder, so
    // that the folder can be remounted read-only; a program that then comes is kept whole
    // where it can be written, and the folder takes the next one once it is writable again.
    TShop shop(1);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    QTest::qWait(200); // the receive that listens for the next program has begun
    const auto heldInFolder = [&] {
        QStringList held;
        for (const QFileInfo &fd : QDir(u"/proc/self/fd"_s).entryInfoList(QDir::System)) {
            if (fd.symLinkTarget().startsWith(shop.Folder(0) + u'/'))
                held << fd.symLinkTarget();
        }
        return held;
    };
    QCOMPARE(heldInFolder(), QStringList());

    std::optional<TReadOnlyFolder> readOnly(std::in_place, shop.Folder(0));
    if (!readOnly->Refuses())
        QSKIP("this process cannot make a folder refuse files");
    const QByteArray first = "%\r\nO5000\r\nG0 X1\r\nM30\r\n%\r\n";
    shop.Cnc(0)->Punch(first.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Incomplete).size(), 1, Long);
    const TServeEvent apart = shop.Of(TKind::Incomplete).first();
    QVERIFY2(apart.Text.startsWith(u"disk: the folder"_s), qPrintable(apart.Text));
    QCOMPARE(QFileInfo(apart.File).path(), shop.Machine(0).IncompleteFolder);
    QCOMPARE(readBytes(apart.File), first);

    readOnly.reset();
    const QByteArray second = "%\r\nO6000\r\nG0 X2\r\nM30\r\n%\r\n";
    shop.Cnc(0)->Punch(second.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O6000.NC"_s)), second);
    QCOMPARE(shop.Entries(0), QStringList{u"O6000.NC"_s});
}

void TstRsServer::stopKeepsThePartApartAndLetsPortGo()
{
    TVcncOptions slow;
    slow.Baud = 9600;
    TShop shop(1, slow);
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    const QByteArray big = "%\r\nO77\r\n" + QByteArray(20000, 'Y');
    shop.Cnc(0)->Punch(big.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Server.State(u"MILL 0"_s), TServeState::Receiving, Long);
    QTRY_VERIFY_WITH_TIMEOUT(shop.ReceivingBytes(0) > 8, Long);

    QSignalSpy finished(&shop.Server, &TShopServer::Finished);
    shop.Server.Stop();
    QVERIFY(finished.wait(Long));
    QVERIFY(!shop.Server.IsServed(u"MILL 0"_s));
    QCOMPARE(shop.Of(TKind::Closed).size(), 1);
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
    const QList<TServeEvent> apart = shop.Of(TKind::Incomplete);
    QCOMPARE(apart.size(), 1);
    QCOMPARE(apart.first().Text, u"stopped"_s);
    const QByteArray kept = readBytes(apart.first().File);
    QVERIFY(kept.size() > 8 && kept.size() < big.size());
    QCOMPARE(kept, big.left(kept.size()));
    QCOMPARE(shop.Entries(0), QStringList());
    QCOMPARE(shop.Apart(0), QStringList{QFileInfo(apart.first().File).fileName()});
    // The device is free again.
    QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0)->PeerOpens(), 0, Long);
}

void TstRsServer::programOverTheSizeLimit_data()
{
    QTest::addColumn<bool>("endCode"); // the machine looks for start and end codes
    QTest::newRow("ended by its end code") << true;
    QTest::newRow("ended by the idle time") << false;
}

void TstRsServer::programOverTheSizeLimit()
{
    // A punch beyond the machine's limit is not stored: its first megabytes are kept apart, the
    // rest is dropped as it comes, and the program punched next is stored whole.
    QFETCH(bool, endCode);
    TShop shop(1);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = endCode;
    machine.Extra.MaxProgramSize = 1;
    const qint64 limit = 1024 * 1024;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    const QByteArray big = PartProgram(5000, int(3 * limit));
    const QByteArray next = "%\r\nO3000\r\nG0 X1\r\nM30\r\n%\r\n";
    shop.Cnc(0)->Punch(big.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Incomplete).size(), 1, Long);
    const TServeEvent apart = shop.Of(TKind::Incomplete).first();
    QCOMPARE(apart.Text, u"larger than 1 MB"_s);
    QCOMPARE(apart.Bytes, limit);
    QCOMPARE(QFileInfo(apart.File).path(), shop.Folder(0) + u"/Incomplete"_s);
    QVERIFY(readBytes(apart.File) == big.left(limit));
    // Told once while it came, not for every piece.
    const QList<TServeEvent> errors = shop.Of(TKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().Text.contains(u"larger than 1 MB"_s), qPrintable(errors.first().Text));
    QCOMPARE(shop.Entries(0), QStringList());

    shop.Cnc(0)->Punch(next.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O3000.NC"_s)), endCode ? next.chopped(2) : next);
    QCOMPARE(shop.Of(TKind::Incomplete).size(), 1);
}

void TstRsServer::feedIsNoProgram_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<bool>("afterAnswer"); // the feed follows the answer to a request
    QTest::newRow("the CNC's XOFF and XON after an answer, on an XON/XOFF line")
        << QByteArray("\x13\x11") << 2 << true;
    QTest::newRow("NULs of a tape's leader") << QByteArray(40, '\0') << 0 << false;
    QTest::newRow("blanks and line ends") << QByteArray(" \r\n  \r\n") << 0 << false;
    QTest::newRow("DC2 to DC4, DEL, in even parity")
        << QByteArray("\x12\x93\x14\x7f\xff\x8a\x8d", 7) << 0 << false;
}

void TstRsServer::feedIsNoProgram()
{
    // What frames a punch or holds the line carries no program: no file is made for it, nor an
    // event, and the program punched next is stored as it came.
    QFETCH(QByteArray, feed);
    QFETCH(int, flowControl);
    QFETCH(bool, afterAnswer);
    TShop shop(1);
    const QByteArray asked = "%\r\nO2\r\nM30\r\n%\r\n";
    writeBytes(shop.File(0, u"O0002.NC"_s), asked);
    TServedMachine machine = shop.Machine(0);
    machine.Config.FlowControl = std::uint8_t(flowControl);
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));
    if (afterAnswer) {
        shop.Cnc(0)->PunchRequest("O2");
        QTRY_COMPARE_WITH_TIMEOUT(shop.Cnc(0).Received(), asked, Long);
        QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Sent).size(), 1, Long);
        shop.States.clear();
    }
    shop.Cnc(0).Send(feed.toStdString());
    // The receive takes the bytes in and ends once the idle time has passed.
    QTRY_VERIFY_WITH_TIMEOUT(shop.States.contains(TServeState::Receiving), Long);
    QTRY_COMPARE_WITH_TIMEOUT(shop.States.last(), TServeState::Open, Long);
    QCOMPARE(shop.Entries(0), QStringList{u"O0002.NC"_s});

    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), Program);
    QCOMPARE(shop.Entries(0), (QStringList{u"O0002.NC"_s, u"O1234.NC"_s}));
    QCOMPARE(shop.Of(TKind::Received).size(), afterAnswer ? 2 : 1);
    QVERIFY(shop.Of(TKind::Incomplete).isEmpty());
    QVERIFY(shop.Of(TKind::Error).isEmpty());
    // Counted, and told once, when the machine is let go.
    QSignalSpy finished(&shop.Server, &TShopServer::Finished);
    shop.Server.Stop();
    QVERIFY(finished.wait(Long));
    QCOMPARE(shop.Of(TKind::Closed).size(), 1);
    QVERIFY2(shop.Of(TKind::Closed).first().Text.startsWith(u"1 receive"_s),
             qPrintable(shop.Of(TKind::Closed).first().Text));
}

void TstRsServer::lineNoiseIsToldOncePerBurst_data()
{
    QTest::addColumn<bool>("endCode"); // the machine looks for start and end codes
    QTest::addColumn<QByteArray>("noise");
    QRandomGenerator random(42);
    QByteArray bytes(20000, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QVERIFY(bytes.count('%') > 20);
    QByteArray withoutCodes = bytes;
    withoutCodes.replace('%', '#');
    QTest::newRow("start codes among it, on a machine that looks for them") << true << bytes;
    QTest::newRow("no start code, on a machine that looks for one") << true << withoutCodes;
    QTest::newRow("on a machine that looks for no codes") << false << bytes;
    QTest::newRow("a few bytes with no number, on a machine that looks for no codes")
        << false
        << QByteArray("\xf8\xfe"
                      "AB");
}

void TstRsServer::lineNoiseIsToldOncePerBurst()
{
    // A burst of bytes that are no program makes no file, however many start and end codes it
    // holds: it is counted and told once the line rests, and the program punched next is stored.
    QFETCH(bool, endCode);
    QFETCH(QByteArray, noise);
    TShop shop(1);
    TServedMachine machine = shop.Machine(0);
    machine.Config.ReceiveFindStartEnd = endCode;
    machine.Config.FlowControl = 0;
    shop.Server.Start({machine});
    QVERIFY(shop.Opened(0));

    shop.Cnc(0).Send(noise.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Error).size(), 1, Long);
    const TServeEvent told = shop.Of(TKind::Error).first();
    QVERIFY2(told.Text.contains(u"outside a program"_s), qPrintable(told.Text));
    QVERIFY2(told.Bytes > 0 && told.Bytes <= noise.size(), qPrintable(QString::number(told.Bytes)));
    QCOMPARE(shop.Entries(0), QStringList());
    QVERIFY(shop.Apart(0).isEmpty());

    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(readBytes(shop.File(0, u"O1234.NC"_s)), endCode ? Program.chopped(2) : Program);
    QCOMPARE(shop.Entries(0), QStringList{u"O1234.NC"_s});
    QCOMPARE(shop.Of(TKind::Received).size(), 1);
    QVERIFY(shop.Of(TKind::Incomplete).isEmpty());
    QCOMPARE(shop.Of(TKind::Error).size(), 1);
}

void TstRsServer::droppingNetworkServerIsCalledAfterAPause()
{
    // A network serial server that takes the connection and drops it at once is called again
    // after the retry time, not at once, and told once, not at every call.
    QTcpServer network;
    QVERIFY(network.listen(QHostAddress::LocalHost, 0));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> calls;
    bool drop = true;
    QObject::connect(&network, &QTcpServer::newConnection, &network, [&] {
        while (QTcpSocket *connection = network.nextPendingConnection()) {
            calls << clock.elapsed();
            if (drop)
                connection->close();
        }
    });
    TShop shop(1);
    TServeTiming timing;
    timing.RetryMs = 400;
    shop.Server.SetTiming(timing);
    shop.Server.Start({shop.Machine(0, u"tcp://127.0.0.1:%1"_s.arg(network.serverPort()))});

    QTRY_VERIFY_WITH_TIMEOUT(calls.size() >= 4, Long);
    for (qsizetype i = 1; i < calls.size(); ++i)
        QVERIFY2(calls.at(i) - calls.at(i - 1) >= timing.RetryMs * 9 / 10,
                 qPrintable(u"call %1 after %2 ms"_s.arg(i).arg(calls.at(i) - calls.at(i - 1))));
    QCOMPARE(shop.Of(TKind::Opened).size(), 1);
    QCOMPARE(shop.Of(TKind::Error).size(), 1);

    // Once the server keeps the connection, the line is told open again.
    drop = false;
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Opened).size(), 2, Long);
    QCOMPARE(shop.Of(TKind::Error).size(), 1);
}

void TstRsServer::missingFolderServesNothing()
{
    // No other folder stands in for it: nothing is stored, listed or sent until it is there.
    TShop shop(1);
    TServedMachine machine = shop.Machine(0);
    const QString folder = shop.Root() + u"/later"_s;
    machine.Config.WorkingDir = folder;
    shop.Server.Start({machine});
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Error).size(), 1, Long);
    const TServeEvent error = shop.Of(TKind::Error).first();
    QCOMPARE(error.File, folder);
    QVERIFY2(error.Text.contains(folder), qPrintable(error.Text));
    QCOMPARE(shop.Server.State(u"MILL 0"_s), TServeState::Error);
    // Tried again every 100 ms, told once, the line left alone.
    QTest::qWait(500);
    QCOMPARE(shop.Of(TKind::Error).size(), 1);
    QVERIFY(shop.Of(TKind::Opened).isEmpty());
    QCOMPARE(shop.Cnc(0)->PeerOpens(), 0);

    QVERIFY(QDir().mkdir(folder));
    QVERIFY(shop.Opened(0));
    shop.Cnc(0)->Punch(Program.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Stored).size(), 1, Long);
    QCOMPARE(shop.Of(TKind::Stored).first().File, folder + u"/O1234.NC"_s);
    QCOMPARE(readBytes(folder + u"/O1234.NC"_s), Program);
}

void TstRsServer::loadedMachineKeepsItsMissingFolder()
{
    QTemporaryDir dir;
    SetFolders(dir.path() + u'/', u"vespira"_s, dir.path() + u'/');
    const QString store = dir.filePath(u"vespira.crs"_s);
    CreateDefaultConfigFile(store);
    TCfgSerial cfg = VcncRecord(u"/dev/null"_s);
    cfg.WorkingDir = dir.filePath(u"gone"_s);
    cfg.SaveConfig(store, u"MILL"_s);
    TServeLogSettings log;
    log.Folder = dir.path() + u'/';
    log.BaseName = u"vespira"_s;
    const TServedMachine machine = LoadServedMachine(store, u"MILL"_s, log);
    QCOMPARE(machine.Config.WorkingDir, dir.filePath(u"gone"_s));
    QCOMPARE(machine.IncompleteFolder, dir.filePath(u"incomplete/MILL"_s));
}

void TstRsServer::leftoversOfAnEarlierRunAreKeptApart()
{
    // A server that was killed left its receives' files; one of another server that runs now
    // (a folder that machines share) is its own business.
    TShop shop(1);
    const QByteArray cut = "%\r\nO1234\r\nG0 X1\r\n";
    writeBytes(shop.File(0, u".vespira-receive-4194399-1f"_s), cut);
    writeBytes(shop.File(0, u".vespira-receive-2ab4c"_s), "G1 X2\r\n");
    writeBytes(shop.File(0, u"..vespira-receive-4194399-2e.part-77"_s), QByteArray());
    const QString running = shop.File(0, u".vespira-receive-1-3d"_s);
    writeBytes(running, "G1 X3\r\n");
    shop.Start(1);
    QVERIFY(shop.Opened(0));
    QTRY_COMPARE_WITH_TIMEOUT(shop.Of(TKind::Incomplete).size(), 2, Long);
    for (const TServeEvent &apart : shop.Of(TKind::Incomplete))
        QCOMPARE(apart.Text, u"left by an earlier run"_s);
    const QStringList apart = shop.Apart(0);
    QCOMPARE(apart.size(), 2);
    QVERIFY2(apart.first().startsWith(u"O1234."_s), qPrintable(apart.first()));
    QCOMPARE(readBytes(shop.Folder(0) + u"/Incomplete/"_s + apart.first()), cut);
    QVERIFY(!QFile::exists(shop.File(0, u"..vespira-receive-4194399-2e.part-77"_s)));
    QCOMPARE(readBytes(running), QByteArray("G1 X3\r\n"));
    QVERIFY(shop.Of(TKind::Stored).isEmpty());
}

void TstRsServer::eventLine()
{
    TServeEvent e;
    e.Kind = TKind::Stored;
    e.Machine = u"MILL \"1\"\x1b"_s;
    e.Time = QDateTime(QDate(2026, 12, 14), QTime(16, 30, 5, 123), Qt::OffsetFromUTC, 3600);
    e.File = u"/shop/a b\\O1234.NC"_s;
    e.Bytes = 1234;
    e.Text = u"two\nlines"_s;
    QCOMPARE(ServeEventLine(e),
             u"time=2026-12-14T16:30:05.123+01:00 machine=\"MILL \\\"1\\\"\\x1b\" event=stored "
             "file=\"/shop/a b\\\\O1234.NC\" bytes=1234 text=\"two\\nlines\""_s);
}

QTEST_GUILESS_MAIN(TstRsServer)
#include "tst_rsserver.moc"
