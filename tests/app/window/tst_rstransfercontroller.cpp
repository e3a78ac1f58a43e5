// The main window's Send, Receive, Cancel and Disconnect commands as a user drives them: files
// picked in the list, buttons clicked, the save dialog filled in, message boxes answered, with
// the virtual CNC at the other end of the line.
#include "app/window/RSTransferController.h"

#include "app/window/RSMachinePanel.h"
#include "app/window/RSMain.h"
#include "app/window/RSPCPanel.h"
#include "app/window/RSTransferFiles.h"
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "log/RSLog.h"
#include "tests/MainWindow.h"
#include "tests/WhenModal.h"
#include "tests/transfer/TransferTest.h"
#include "tools/vcnc/PortModel.h"
#include "tools/vcnc/ServedCnc.h"
#include "tools/vcnc/VirtualCnc.h"
#include "transfer/RSTrans.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace
{

constexpr int Long = 20000;

TVcncOptions Plain(long baud = 0)
{
    TVcncOptions o;
    o.FlowControl = false;
    o.Baud = baud;
    return o;
}

// A CNC that punches Bytes, from a file in Dir, StartDelayMs after the PC opened the line.
TVcncOptions Punching(const QTemporaryDir &dir, const QByteArray &bytes, long baud,
                      int startDelayMs)
{
    const QString file = dir.filePath(u"p"_s);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
    TVcncOptions o = Plain(baud);
    o.SendFile = file.toStdString();
    o.StartDelayMs = startDelayMs;
    return o;
}

// Answers each message box of the program, as it comes, with its first button and notes its
// text.
class TBoxAnswerer
{
public:
    TBoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QWidget *box = qApp->activeModalWidget();
            auto *ok = box ? box->findChild<QPushButton *>(u"BtnOk"_s) : nullptr;
            auto *label = box ? box->findChild<QLabel *>(u"LblMessage"_s) : nullptr;
            if (!ok || !label || box == m_last || !box->isVisible())
                return;
            m_last = box;
            Texts << label->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        m_timer.start(10);
    }
    QStringList Texts;

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// Presses a button of the program's message box and notes its text.
std::function<bool(QWidget *)> Answer(const char *button, QString *text = nullptr)
{
    return [button, text](QWidget *box) {
        auto *ok = box->findChild<QPushButton *>(QLatin1String(button));
        auto *label = box->findChild<QLabel *>(u"LblMessage"_s);
        if (!ok || !label)
            return false;
        if (text)
            *text = label->text();
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
}

// A machine on the virtual CNC at Port: no codes looked for or waited for, no prompt, no NULs.
void OnTheCnc(TCfgSerial &cfg, const QString &port)
{
    TCfgSerial onCnc = VcncRecord(port);
    onCnc.ConfigName = cfg.ConfigName;
    onCnc.WorkingDir = cfg.WorkingDir;
    cfg = onCnc;
}

// A follow-up line as the language gives it, with the file's name in its place.
QString Line(int number, const QString &file = {}, const QString &language = u"Italiano"_s)
{
    const QString text = CatalogueText(number, language);
    return file.isEmpty() ? text : FillText(text, {file});
}

// The model of a real port, whose first Hidden bytes of queue it does not tell of, as a
// pseudo-terminal holds what it is written without a word: the bytes seem to leave at once.
class THidingLine final : public TComPort
{
public:
    explicit THidingLine(qint64 hidden) : m_hidden(hidden)
    {
        m_model.setParent(this);
        connect(&m_model, &TComPort::OpenChanged, this, &TComPort::OpenChanged);
        connect(&m_model, &TComPort::RxChar, this, &TComPort::RxChar);
        connect(&m_model, &TComPort::TxActivity, this, &TComPort::TxActivity);
    }
    void ApplySettings(const TComSettings &settings) override
    {
        m_settings = settings;
        m_model.ApplySettings(settings);
    }
    void Open() override { m_model.Open(); }
    void Close() override { m_model.Close(); }
    bool IsOpen() const override { return m_model.IsOpen(); }
    void Purge() override { m_model.Purge(); }
    qint64 OutputQueued() const override
    {
        return std::max<qint64>(0, m_model.OutputQueued() - m_hidden);
    }
    bool WriteByte(std::uint8_t value) override { return m_model.WriteByte(value); }
    bool WritePending() const override { return false; }
    QByteArray ReadAll() override { return m_model.ReadAll(); }
    TModemSignals ModemSignals() override { return {}; }
    // The bytes per second of the line at its speed.
    double Rate() const { return 1.0 / CharacterTime(m_settings); }

private:
    TPortModel m_model;
    qint64 m_hidden;
};

// The file list as the transfer commands see it, noting what they tell it.
class TNotedFiles : public TTransferFiles
{
public:
    QString Folder;
    QStringList Selected;
    QStringList Sent;
    int ReceivesEnded = 0;

    QString CurrentFolder() const override { return Folder; }
    QStringList SelectedFileNames() const override { return Selected; }
    void FileSent(const QString &Path) override { Sent << Path; }
    void ReceiveEnded() override { ++ReceivesEnded; }
};

// The main window in a program folder of its own, on a virtual CNC, showing a folder of part
// programs.
struct Rig {
    // Languages are the language files put beside the program besides the Italian one.
    explicit Rig(TVcncOptions options = Plain(), const QStringList &languages = {})
    {
        QDir(dir.path()).mkpath(u"prog"_s);
        for (const QString &language : languages)
            QFile::copy(QStringLiteral(VESPIRA_TEST_DATA "/../../lang/") + language + u".lng"_s,
                        dir.filePath(u"prog/"_s + language + u".lng"_s));
        QDir(dir.path()).mkpath(u"parts/sub"_s);
        QDir(dir.path()).mkpath(u"other"_s);
        cnc = std::make_unique<TServedCnc>(std::move(options));
        window = std::make_unique<TFMain>(dir.filePath(u"prog/vespira"_s), QStringList());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        OnTheCnc(window->CurrentCfg(), cnc->Path());
        window->Log()->Enabled = true;
        window->Log()->LogItems =
            TRSLog::itlStatus | TRSLog::itlTiming | TRSLog::itlCode | TRSLog::itlData;
        transfer = window->findChild<TTransferController *>();
    }
    ~Rig() { window.reset(); }
    QString Parts() const { return dir.filePath(u"parts/"_s); }
    QString Other() const { return dir.filePath(u"other/"_s); }
    QString Write(const QString &path, const QByteArray &content) const
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    TMachinePanel *Panel() const { return Machine(*window); }
    QStringList Followup() const
    {
        const QString text = Panel()->MemFollowup->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    // True when the file list shows an entry of that name.
    bool Listed(const QString &name) const
    {
        const QAbstractItemModel *model = PC(*window)->LvFileList->model();
        return !model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly)
                    .isEmpty();
    }
    // Clicks the entries of the list as a user would, the first one alone, the others with Ctrl.
    void Select(const QStringList &names) const
    {
        TFileListView *view = PC(*window)->LvFileList;
        QAbstractItemModel *model = view->model();
        bool first = true;
        for (const QString &name : names) {
            const QModelIndexList found =
                model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(name));
            view->scrollTo(found.first());
            QTest::mouseClick(view->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier,
                              view->visualRect(found.first()).center());
            first = false;
        }
    }
    QStringList LogLines() const
    {
        QFile f(window->LogFileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
    }
    // Runs Check at the engine's N-th data byte on the line, while the transfer runs.
    void AtTxByte(int n, std::function<void()> check)
    {
        QObject::connect(window->Engine(), &TMySerialCom::OnProcessTxValue, window.get(),
                         [seen = 0, n, check = std::move(check)](int) mutable {
                             if (++seen == n)
                                 check();
                         });
    }

    Reports reports; // first made, last gone: it hears the whole rig
    QTemporaryDir dir;
    std::unique_ptr<TServedCnc> cnc;
    std::unique_ptr<TFMain> window;
    TTransferController *transfer = nullptr;
};

// What the window shows at one moment.
struct TState {
    bool send, receive, cancel, disconnect, machine, config, tools, toolbar, caption;
    static TState Of(const TFMain &w)
    {
        const TMachinePanel *p = Machine(w);
        return {p->ActSend->isEnabled(),
                p->ActReceive->isEnabled(),
                p->ActCancel->isEnabled(),
                p->BbnDisconnect->isVisible(),
                p->CbxMachine->isEnabled(),
                p->SbnConfig->isEnabled(),
                Named<QMenu>(&w, "MnuTools")->menuAction()->isEnabled(),
                PC(w)->TbrPC->isEnabled(),
                p->LblTransmittedCharTitle->isVisible()};
    }
    bool operator==(const TState &) const = default;
};
constexpr TState Idle{true, true, false, false, true, true, true, true, false};
// Idle, the last transfer's count still shown.
constexpr TState Finished{true, true, false, false, true, true, true, true, true};
constexpr TState Busy{false, false, true, false, false, false, false, false, true};

} // namespace

namespace QTest
{
template <> char *toString(const TState &s)
{
    return qstrdup(qPrintable(u"send %1 receive %2 cancel %3 disconnect %4 machine %5 config %6 "
                              "tools %7 toolbar %8 caption %9"_s.arg(s.send)
                                  .arg(s.receive)
                                  .arg(s.cancel)
                                  .arg(s.disconnect)
                                  .arg(s.machine)
                                  .arg(s.config)
                                  .arg(s.tools)
                                  .arg(s.toolbar)
                                  .arg(s.caption)));
}
} // namespace QTest

class TstRsTransferController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendSelectedFiles();
    void sendTakesTheListAtItsStart();
    void sendWithoutSelectionDoesNothing_data();
    void sendWithoutSelectionDoesNothing();
    void sendPromptAndRefusal();
    void receiveThroughTheSaveDialog();
    void receiveOverwriteQuestion();
    void receiveEndsAfterTheMachinesIdleTime();
    void saveDialogListsEveryFile();
    void cancelReceiveWithEscape();
    void stayOpenThenDisconnect();
    void sendWhileDisconnectWaits();
    void followupTrimmedBeforeATransfer();
    void failureLeavesTheTransferState();
    void closingTheWindowDuringASend();
    void panelDuringATransfer();
    void folderFollowedAfterATransfer();
    void commandsApartFromTheMainWindow();
    void followupFollowsTheLanguage();
    void consolePortAsksFirst_data();
    void consolePortAsksFirst();
    void rateOfTheLine_data();
    void rateOfTheLine();
};

void TstRsTransferController::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TstRsTransferController::sendSelectedFiles()
{
    Rig rig(Plain(9600));
    rig.Write(rig.Parts() + u"A.nc"_s, "G1 X1\r\n");
    rig.Write(rig.Parts() + u"B.nc"_s, "not selected");
    rig.Write(rig.Parts() + u"C.nc"_s, QByteArray(600, 'c'));
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s, u"sub"_s, u"C.nc"_s});
    QCOMPARE(TState::Of(*rig.window), Idle);

    TState during{};
    QString caption;
    bool progressShown = false;
    rig.AtTxByte(1, [&] {
        during = TState::Of(*rig.window);
        caption = rig.Panel()->LblTransmittedCharTitle->text();
    });
    // Well into the second file the counter and the progress have moved on.
    rig.AtTxByte(400, [&] {
        QTest::qWait(250);
        progressShown = rig.Panel()->PgbTransfer->isVisible() &&
                        rig.Panel()->PgbTransfer->value() > 0 &&
                        rig.Panel()->LblTransmittedChar->text().toInt() > 0 &&
                        !rig.Panel()->LblTransferRate->text().isEmpty();
    });
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);

    QCOMPARE(during, Busy);
    // The language file's loader trims its texts.
    CompareCaptions({{caption, 1240}});
    QVERIFY(progressShown);
    // The final count and rate stay until the next transfer.
    QCOMPARE(TState::Of(*rig.window), Finished);
    QCOMPARE(rig.Panel()->LblTransmittedChar->text(), u"607"_s);
    QVERIFY(rig.Panel()->LblTransferRate->isVisible());
    QVERIFY(rig.Panel()->LblTransferRate->text().endsWith(u" kB/s"_s));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc.get()->Received(), "G1 X1\r\n" + QByteArray(600, 'c'), Long);
    QCOMPARE(rig.Followup(),
             (QStringList{Line(1234, u"A.nc"_s), Line(1235), Line(1234, u"C.nc"_s), Line(1235)}));
    // The sent files are no longer selected; the folder is, as it was not sent.
    QCOMPARE(PC(*rig.window)->SelectedFileNames(), QStringList());
    QCOMPARE(PC(*rig.window)->LvFileList->selectionModel()->selectedIndexes().size(), 1);
    const QStringList log = rig.LogLines();
    QVERIFY(log.contains(u"Sending file: C.nc"_s));
    QCOMPARE(log.at(log.size() - 2), QString(43, u'-'));

    // The next transfer starts with a count of its own.
    rig.Select({u"A.nc"_s});
    QString countAtStart = u"unread"_s;
    rig.AtTxByte(1, [&] { countAtStart = rig.Panel()->LblTransmittedChar->text(); });
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QCOMPARE(countAtStart, QString());
    QCOMPARE(rig.Panel()->LblTransmittedChar->text(), u"7"_s);
    QVERIFY(rig.reports.messages.isEmpty());
}

void TstRsTransferController::sendTakesTheListAtItsStart()
{
    Rig rig(Plain(9600));
    rig.Write(rig.Parts() + u"A.nc"_s, QByteArray(200, 'a'));
    rig.Write(rig.Parts() + u"B.nc"_s, QByteArray(200, 'b'));
    rig.Write(rig.Other() + u"A.nc"_s, "other A");
    rig.Write(rig.Other() + u"B.nc"_s, "other B");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s, u"B.nc"_s});

    // During the send the user goes elsewhere and picks other files.
    rig.AtTxByte(10, [&] {
        PC(*rig.window)->GoToFolder(rig.Other());
        rig.Select({u"B.nc"_s});
    });
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc.get()->Received(),
                              QByteArray(200, 'a') + QByteArray(200, 'b'), Long);
    // What the user picked elsewhere stays picked.
    QCOMPARE(PC(*rig.window)->SelectedFileNames(), QStringList{u"B.nc"_s});
}

void TstRsTransferController::sendWithoutSelectionDoesNothing_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("a folder") << QStringList{u"sub"_s};
}

// Send says what to select, and starts nothing.
void TstRsTransferController::sendWithoutSelectionDoesNothing()
{
    QFETCH(QStringList, selected);
    Rig rig;
    rig.Write(rig.Parts() + u"A.nc"_s, "G1\r\n");
    PC(*rig.window)->GoToFolder(rig.Parts());
    PC(*rig.window)->LvFileList->clearSelection();
    rig.Select(selected);
    TBoxAnswerer boxes;
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QCOMPARE(boxes.Texts, QStringList{u"Selezionare nella lista del PC i file da inviare (le "
                                      u"cartelle non si inviano)."_s});
    QVERIFY(rig.Followup().isEmpty());
    QVERIFY(!rig.window->Engine()->ComPort()->IsOpen());
    QCOMPARE(TState::Of(*rig.window), Idle);
    QVERIFY(rig.cnc->Received().isEmpty());
}

void TstRsTransferController::sendPromptAndRefusal()
{
    Rig rig;
    rig.window->CurrentCfg().MessageBefore = true;
    rig.window->CurrentCfg().SendRemoveLines = u"3"_s;
    rig.Write(rig.Parts() + u"A.nc"_s, "one\r\ntwo\r\n");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});

    TBoxAnswerer boxes;
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QCOMPARE(boxes.Texts,
             (QStringList{Line(1231), u"Impossibile cancellare \"3\" linee.\n Il file è troppo "
                                      u"piccolo."_s}));
    QCOMPARE(rig.Followup(), (QStringList{Line(1234, u"A.nc"_s), Line(1236)}));
    QCOMPARE(TState::Of(*rig.window), Idle);
}

void TstRsTransferController::receiveThroughTheSaveDialog()
{
    QTemporaryDir punch;
    Rig rig(Punching(punch, QByteArray("x%\r\nO5\r\nM30\r\n%\r\n\0\0\0\0", 20), 9600, 150));
    rig.window->CurrentCfg().ReceiveFindStartEnd = true;
    PC(*rig.window)->GoToFolder(rig.Parts());

    QString folderShown;
    TState during{};
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || dialog->objectName() != u"DlgSave"_s)
            return false;
        folderShown = dialog->directory().absolutePath() + u'/';
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        if (!name)
            return false;
        name->setText(u"O5"_s);
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    });
    connect(rig.window->Engine(), &TMySerialCom::OnProcessRxValue, this,
            [&, seen = false](int) mutable {
                if (!std::exchange(seen, true))
                    during = TState::Of(*rig.window);
            });
    QTest::mouseClick(rig.Panel()->BbnReceive, Qt::LeftButton);

    QCOMPARE(folderShown, rig.Parts());
    // The default extension is added, the file is listed.
    const QString target = rig.Parts() + u"O5.txt"_s;
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("%\r\nO5\r\nM30\r\n%"));
    QCOMPARE(during, Busy);
    // What came stays counted, at least the program stored.
    QCOMPARE(TState::Of(*rig.window), Finished);
    QVERIFY2(rig.Panel()->LblTransmittedChar->text().toInt() >= 16,
             qPrintable(rig.Panel()->LblTransmittedChar->text()));
    QCOMPARE(rig.Followup(), (QStringList{Line(1237, target), Line(1238)}));
    // The line with the path, wider than the list, shows whole as its hint.
    QPlainTextEdit *memo = rig.Panel()->MemFollowup;
    const QPoint firstLine = memo->cursorRect(QTextCursor(memo->document())).center();
    QHelpEvent hint(QEvent::ToolTip, firstLine, memo->viewport()->mapToGlobal(firstLine));
    QCoreApplication::sendEvent(memo->viewport(), &hint);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(u"Ricezione di: &quot;"_s + target + u"&quot;"_s),
             qPrintable(QToolTip::text()));
    QVERIFY(rig.Listed(u"O5.txt"_s));
    QVERIFY(rig.LogLines().contains(u"Receiving file: "_s + target));
    QVERIFY(!rig.window->Engine()->ComPort()->IsOpen());
}

void TstRsTransferController::receiveEndsAfterTheMachinesIdleTime()
{
    QTemporaryDir punch;
    Rig rig(Punching(punch, "G1 X1\r\nM30\r\n", 0, 1500));
    const QString machine = rig.window->CurrentCfg().ConfigName;
    rig.Write(MachineExtraFile(rig.window->StoreFileName()),
              "[" + machine.toLatin1() + "]\r\nIdleTime=1\r\n");
    const QString target = rig.Parts() + u"idle.txt"_s;
    rig.transfer->SetSaveDialog([&](const QString &, QString &fileName) {
        fileName = target;
        return true;
    });
    // A receive that does not end by itself fails the test rather than hanging it.
    QTimer::singleShot(Long, rig.transfer, [&] { rig.transfer->ActCancelExecute(); });
    QTest::mouseClick(rig.Panel()->BbnReceive, Qt::LeftButton);

    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("G1 X1\r\nM30\r\n"));
    QCOMPARE(rig.Followup().last(), Line(1238));
}

void TstRsTransferController::receiveOverwriteQuestion()
{
    Rig rig;
    const QString existing = rig.Write(rig.Parts() + u"old.txt"_s, "keep");
    PC(*rig.window)->GoToFolder(rig.Parts());

    // First the existing file, "No", then the dialog again, where the user gives up.
    int dialogs = 0;
    QString question;
    std::function<void()> nextDialog = [&] {
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            if (++dialogs == 1) {
                auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                if (!name)
                    return false;
                name->setText(existing);
                QTest::keyClick(name, Qt::Key_Return);
                WhenModal([&](QWidget *box) {
                    if (!Answer("BtnCancel", &question)(box))
                        return false;
                    nextDialog();
                    return true;
                });
            } else {
                dialog->reject();
            }
            return true;
        });
    };
    nextDialog();
    QTest::mouseClick(rig.Panel()->BbnReceive, Qt::LeftButton);

    QCOMPARE(dialogs, 2);
    QCOMPARE(question, u"Il file \""_s + existing + u"\" è già esistente. Vuoi sovrascriverlo?"_s);
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep"));
    QVERIFY(rig.Followup().isEmpty());
    QVERIFY(!rig.window->Engine()->ComPort()->IsOpen());

    // "Yes" overwrites, once bytes come: a receive cancelled before any keeps the file. The
    // test's own dialog stands in for DlgSave.
    rig.transfer->SetSaveDialog([&](const QString &, QString &name) {
        name = existing;
        return true;
    });
    WhenModal(Answer("BtnOk"));
    QTimer::singleShot(400, qApp, [&] { rig.transfer->ActCancelExecute(); });
    rig.transfer->ActReceiveExecute();
    QFile after(existing);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("keep"));
    QCOMPARE(rig.Followup().last(), Line(1239));
}

void TstRsTransferController::saveDialogListsEveryFile()
{
    Rig rig;
    rig.Write(rig.Parts() + u"O1000"_s, "no extension");
    rig.Write(rig.Parts() + u"P.iso"_s, "iso");
    PC(*rig.window)->GoToFolder(rig.Parts());
    QStringList listed;
    QString filter;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *view = dialog ? dialog->findChild<QListView *>(u"listView"_s) : nullptr;
        if (!view)
            return false;
        const QModelIndex root = view->rootIndex();
        if (view->model()->rowCount(root) < 3)
            return false; // still being read
        for (int i = 0; i < view->model()->rowCount(root); ++i)
            listed << view->model()->index(i, 0, root).data().toString();
        filter = dialog->selectedNameFilter();
        dialog->reject();
        return true;
    });
    QTest::mouseClick(rig.Panel()->BbnReceive, Qt::LeftButton);
    listed.sort();
    QCOMPARE(listed, (QStringList{u"O1000"_s, u"P.iso"_s, u"sub"_s}));
    QCOMPARE(filter, u"Tutti i files (*.*)"_s);
}

void TstRsTransferController::cancelReceiveWithEscape()
{
    QTemporaryDir punch;
    Rig rig(Punching(punch, "G1 X1\nG1 X2\n", 9600, 150));
    const QString target = rig.Parts() + u"r.txt"_s;
    rig.transfer->SetSaveDialog([&](const QString &, QString &name) {
        name = target;
        return true;
    });
    connect(rig.window->Engine(), &TMySerialCom::OnProcessRxValue, this,
            [&, seen = 0](int) mutable {
                if (++seen == 12)
                    QTimer::singleShot(100, qApp,
                                       [&] { QTest::keyClick(rig.window.get(), Qt::Key_Escape); });
            });
    QTest::mouseClick(rig.Panel()->BbnReceive, Qt::LeftButton);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("G1 X1\nG1 X2\n"));
    QCOMPARE(rig.Followup().last(), Line(1239));
    QVERIFY(rig.LogLines().contains(u"-> Stop requested by user"_s));
    // A stopped receive shows what it counted too.
    QCOMPARE(TState::Of(*rig.window), Finished);
    QCOMPARE(rig.Panel()->LblTransmittedChar->text(), u"12"_s);
}

void TstRsTransferController::stayOpenThenDisconnect()
{
    Rig rig;
    rig.window->CurrentCfg().StayOpen = true;
    rig.Write(rig.Parts() + u"A.nc"_s, "G1");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);

    QVERIFY(rig.window->Engine()->ComPort()->IsOpen());
    QPushButton *disconnect = rig.Panel()->BbnDisconnect;
    QVERIFY(disconnect->isVisible());
    QCOMPARE(disconnect->geometry().topLeft(), rig.Panel()->BbnCancel->geometry().topLeft());

    QTest::keyClick(rig.window.get(), Qt::Key_Escape);
    QVERIFY(!rig.window->Engine()->ComPort()->IsOpen());
    QVERIFY(!disconnect->isVisible());
    // The lines reach the log file with the next transfer's save.
    rig.window->Log()->Save();
    const QStringList log = rig.LogLines();
    const qsizetype at = log.indexOf(u"-> Disconnection requested by user"_s);
    QVERIFY(at > 0);
    QCOMPARE(log.at(at + 1), u"Disconnected"_s);
}

// Disconnect lets the last characters of a send leave before it closes the port. Meanwhile the
// window is in its transfer state: Send pressed then starts nothing, whose open would have
// discarded them.
void TstRsTransferController::sendWhileDisconnectWaits()
{
    Rig rig;
    TCfgSerial &cfg = rig.window->CurrentCfg();
    cfg.StayOpen = true;
    // A slow line (a tenth of a second a character), so that Disconnect finds the last
    // characters still on their way.
    cfg.Speed = u"110"_s;
    cfg.StopBits = u"2"_s;
    cfg.EndNullChar = u"3"_s;
    const QByteArray program = "G1\r\n";
    rig.Write(rig.Parts() + u"A.nc"_s, program);
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    TComPort *port = rig.window->Engine()->ComPort();
    QVERIFY(port->IsOpen());
    // Selected again: a second send would go.
    rig.Select({u"A.nc"_s});

    TState during{};
    bool openDuring = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            during = TState::Of(*rig.window);
            openDuring = port->IsOpen();
            QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    QVERIFY2(port->OutputQueued() > 0, "the characters left before Disconnect was pressed");
    QTest::mouseClick(rig.Panel()->BbnDisconnect, Qt::LeftButton);

    QVERIFY(openDuring);
    QCOMPARE(during, Busy);
    QVERIFY(!port->IsOpen());
    QCOMPARE(TState::Of(*rig.window), Finished);
    const QByteArray line = program + QByteArray(3, '\0');
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), line, Long);
    QCOMPARE(rig.Followup(), (QStringList{Line(1234, u"A.nc"_s), Line(1235)}));
    rig.window->Log()->Save();
    const QStringList log = rig.LogLines();
    const qsizetype at = log.indexOf(u"-> Disconnection requested by user"_s);
    QVERIFY(at > 0);
    QCOMPARE(log.at(at + 1), u"Disconnected"_s);
}

void TstRsTransferController::followupTrimmedBeforeATransfer()
{
    Rig rig;
    for (int i = 1; i <= 251; ++i)
        rig.Panel()->AddFollowup(u"line "_s + QString::number(i));
    rig.Write(rig.Parts() + u"A.nc"_s, "G1");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    const QStringList lines = rig.Followup();
    QCOMPARE(lines.size(), 203);
    QCOMPARE(lines.first(), u"line 51"_s);
    QCOMPARE(lines.at(200), u"line 251"_s);
    QCOMPARE(lines.last(), Line(1235));

    // 250 lines are kept as they are.
    rig.Panel()->MemFollowup->clear();
    for (int i = 1; i <= 250; ++i)
        rig.Panel()->AddFollowup(u"line "_s + QString::number(i));
    rig.transfer->TrimFollowup();
    QCOMPARE(rig.Followup().size(), 250);
}

void TstRsTransferController::failureLeavesTheTransferState()
{
    Rig rig;
    rig.window->CurrentCfg().ComPort = u"/dev/vespira-no-such-port"_s;
    rig.Write(rig.Parts() + u"A.nc"_s, "G1");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QCOMPARE(rig.reports.messages.size(), 1);
    // The port's error speaks the window's language.
    QVERIFY2(rig.reports.messages.first().startsWith(
                 u"La porta seriale \"/dev/vespira-no-such-port\" non esiste"_s),
             qPrintable(rig.reports.messages.first()));
    QCOMPARE(TState::Of(*rig.window), Idle);
    QVERIFY(rig.Followup().isEmpty());
    // The file was not sent, so it stays selected.
    QCOMPARE(PC(*rig.window)->SelectedFileNames(), QStringList{u"A.nc"_s});
}

// Closing during a send asks first, while the send goes on: No keeps it running, Yes stops it
// as Cancel does and closes the window.
void TstRsTransferController::closingTheWindowDuringASend()
{
    // The CNC works the program off at 2000 bytes/s and holds the send with XOFF, so that the
    // send still runs, steadily, while the questions wait: a pseudo-terminal alone takes the
    // output in bursts of unknown size. Its buffer holds the whole program, so that however
    // late an XOFF reaches the PC nothing is lost.
    TVcncOptions slow;
    slow.BufferSize = 20000;
    slow.HighWater = 256;
    slow.LowWater = 64;
    slow.DrainRate = 2000;
    Rig rig(slow);
    rig.window->CurrentCfg().FlowControl = 2;
    rig.Write(rig.Parts() + u"A.nc"_s, QByteArray(20000, 'a'));
    rig.Write(rig.Parts() + u"B.nc"_s, QByteArray(10, 'b'));
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s, u"B.nc"_s});

    int sent = 0;
    connect(rig.window->Engine(), &TMySerialCom::OnProcessTxValue, this, [&](int) { ++sent; });
    QStringList questions;
    int sentWhileAsked = 0;
    bool visibleAfterNo = false;
    // Answers the close question with Button once it has waited a while; after No, the window
    // is closed again and that question is answered Yes.
    std::function<void(QMessageBox::StandardButton)> answer;
    answer = [&](QMessageBox::StandardButton button) {
        WhenModal([&, button](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->isVisible())
                return false;
            questions << box->text();
            // The answer comes later, from the loop the send pumps. A pseudo-terminal takes
            // the output in bursts as the line carries what it holds, so the wait spans
            // several of them.
            QTimer::singleShot(3000, qApp, [&, box = QPointer(box), before = sent, button] {
                sentWhileAsked += sent - before;
                if (box)
                    QTest::mouseClick(box->button(button), Qt::LeftButton);
                if (button == QMessageBox::No)
                    QTimer::singleShot(100, qApp, [&] {
                        visibleAfterNo = rig.window->isVisible();
                        answer(QMessageBox::Yes);
                        rig.window->close();
                    });
            });
            return true;
        });
    };
    rig.AtTxByte(50, [&] {
        answer(QMessageBox::No);
        QTimer::singleShot(0, qApp, [&] { rig.window->close(); });
    });
    QTimer::singleShot(0, qApp, [&] { QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton); });
    // The program's own loop: closing its last window ends it, once the send has unwound.
    const bool lastWindowQuits = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    const int exitCode = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(lastWindowQuits);

    QCOMPARE(exitCode, 0);
    const QString question = u"\u00c8 in corso una trasmissione. Interromperla e chiudere la "
                             "finestra?"_s;
    QCOMPARE(questions, (QStringList{question, question}));
    // Both questions waited three seconds of a 2000 bytes/s CNC without holding the send up.
    QVERIFY2(sentWhileAsked > 60, qPrintable(QString::number(sentWhileAsked)));
    QVERIFY(visibleAfterNo);
    QVERIFY(!rig.window->isVisible());
    QVERIFY(rig.reports.messages.isEmpty());
    QCOMPARE(rig.Followup(), (QStringList{Line(1234, u"A.nc"_s), Line(1236)}));
    QVERIFY(rig.LogLines().contains(u"-> Stop requested by user"_s));
    QVERIFY(!rig.window->Engine()->ComPort()->IsOpen());
    QVERIFY(rig.cnc.get()->Received().size() >= 400);
    QVERIFY(rig.cnc.get()->Received().size() < 20000);
    QVERIFY(!rig.cnc.get()->Received().contains('b'));
    rig.window.reset();
}

// Receive, Send and Cancel stay where they are when a transfer starts and ends; F5 reads the
// list anew during the transfer, as the pop-up menu's refresh does.
void TstRsTransferController::panelDuringATransfer()
{
    Rig rig(Plain(9600));
    rig.Write(rig.Parts() + u"A.nc"_s, QByteArray(800, 'a'));
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    const auto places = [&] {
        QList<QRect> rects;
        for (QWidget *button : std::initializer_list<QWidget *>{
                 rig.Panel()->BbnReceive, rig.Panel()->BbnSend, rig.Panel()->BbnCancel})
            rects << QRect(button->mapTo(rig.window.get(), QPoint(0, 0)), button->size());
        return rects;
    };
    QTest::qWait(50);
    const QList<QRect> before = places();
    QList<QRect> during;
    bool progressShown = false;
    bool refreshed = false;
    rig.AtTxByte(300, [&] {
        QTest::qWait(250);
        during = places();
        progressShown = rig.Panel()->PgbTransfer->isVisible();
        rig.Write(rig.Parts() + u"new.nc"_s, "x");
        QTest::keyClick(PC(*rig.window)->LvFileList, Qt::Key_F5);
        refreshed = rig.Listed(u"new.nc"_s);
    });
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(progressShown);
    QVERIFY(refreshed);
    QCOMPARE(during, before);
    QCOMPARE(places(), before);
    QVERIFY(rig.reports.messages.isEmpty());
}

// A file that comes into the shown folder during a transfer is listed once the transfer is
// over: reading a folder meanwhile would hold up the line.
void TstRsTransferController::folderFollowedAfterATransfer()
{
    Rig rig(Plain(9600));
    rig.Write(rig.Parts() + u"A.nc"_s, QByteArray(800, 'a'));
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    bool listedDuring = true;
    rig.AtTxByte(100, [&] { rig.Write(rig.Parts() + u"late.nc"_s, "x"); });
    rig.AtTxByte(500, [&] {
        QTest::qWait(400);
        listedDuring = rig.Listed(u"late.nc"_s);
    });
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QVERIFY(!listedDuring);
    QTRY_VERIFY(rig.Listed(u"late.nc"_s));
    QVERIFY(rig.reports.messages.isEmpty());
}

// After a switch of language the lines already in the operations list stay as they were, and
// the next transfer adds its lines in the new language.
void TstRsTransferController::followupFollowsTheLanguage()
{
    Rig rig(Plain(), {u"English"_s});
    rig.Write(rig.Parts() + u"A.nc"_s, "G1\r\n");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QAction *english = nullptr;
    for (QAction *entry : Named<QMenu>(rig.window.get(), "MnuLanguage")->actions()) {
        if (entry->text() == u"English"_s)
            english = entry;
    }
    QVERIFY(english);
    english->trigger();
    rig.Select({u"A.nc"_s});
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), QByteArray("G1\r\nG1\r\n"), Long);
    QCOMPARE(rig.Followup(),
             (QStringList{Line(1234, u"A.nc"_s), Line(1235), Line(1234, u"A.nc"_s, u"English"_s),
                          Line(1235, {}, u"English"_s)}));
    CompareCaptions({{rig.Panel()->LblTransmittedCharTitle->text(), 1240}}, u"English"_s);
    QVERIFY(rig.reports.messages.isEmpty());
}

void TstRsTransferController::consolePortAsksFirst_data()
{
    QTest::addColumn<bool>("sent"); // the answer is yes
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// The system's console is never a CNC: a send on it asks first, and No sends nothing.
void TstRsTransferController::consolePortAsksFirst()
{
    QFETCH(bool, sent);
    Rig rig;
    rig.Write(rig.Parts() + u"A.nc"_s, "G1\r\n");
    PC(*rig.window)->GoToFolder(rig.Parts());
    rig.Select({u"A.nc"_s});
    // The system lists the CNC's line among its console's devices, by its name under /dev.
    const QString device = QFileInfo(rig.cnc->Path()).canonicalFilePath();
    QVERIFY(device.startsWith(u"/dev/"_s));
    rig.Write(rig.dir.filePath(u"console"_s), "tty0 " + QFile::encodeName(device.mid(5)) + "\n");
    rig.window->PortCheck().ConsoleList = rig.dir.filePath(u"console"_s);

    QString question;
    WhenModal(Answer(sent ? "BtnOk" : "BtnCancel", &question));
    QTest::mouseClick(rig.Panel()->BbnSend, Qt::LeftButton);
    QVERIFY2(question.contains(u"console"_s), qPrintable(question));
    if (sent) {
        QTRY_COMPARE_WITH_TIMEOUT(rig.cnc->Received(), QByteArray("G1\r\n"), Long);
        QCOMPARE(rig.Followup().size(), 2);
    } else {
        QCOMPARE(rig.Followup(), QStringList());
        QCOMPARE(rig.cnc->Received(), QByteArray());
        QVERIFY(!rig.window->Engine()->ComPort()->IsOpen());
    }
    QVERIFY(rig.reports.messages.isEmpty());
}

void TstRsTransferController::rateOfTheLine_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("hidden");
    QTest::newRow("19200, a line that tells what it holds") << u"19200"_s << 0;
    QTest::newRow("19200, 4 KB it does not tell of") << u"19200"_s << 4096;
    QTest::newRow("38400, 4 KB it does not tell of") << u"38400"_s << 4096;
}

// The rate that the panel shows while a send runs and after it is the line's own: bytes that
// left over the time they took, within 3 %, also when the line swallows its first kilobytes
// at once.
void TstRsTransferController::rateOfTheLine()
{
    QFETCH(QString, speed);
    QFETCH(int, hidden);
    LoadItalianTexts();
    QTemporaryDir dir;
    TCfgSerial cfg;
    cfg.SetDefaults();
    cfg.ComPort = u"model"_s;
    cfg.Speed = speed;
    TNotedFiles files;
    files.Folder = dir.path() + u'/';
    files.Selected = {u"P.nc"_s};
    // About two seconds of line beyond what it swallows.
    const int bytes = hidden + speed.toInt() / 10 * 2;
    QFile program(files.Folder + u"P.nc"_s);
    QVERIFY(program.open(QIODevice::WriteOnly) && program.write(QByteArray(bytes, 'x')) == bytes);
    program.close();
    QWidget window;
    auto *panel = new TMachinePanel(&window);
    auto *line = new THidingLine(hidden);
    new TTransferController(panel, &files, new TMySerialCom(&cfg, line, &window),
                            new TRSLog(&window), dir.filePath(u"m.crs"_s), &window);
    QStringList shown;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const QString text = panel->LblTransferRate->text();
        if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
            shown << text;
    });
    look.start(20);
    const Reports reports;
    panel->ActSend->trigger();
    look.stop();
    QVERIFY2(reports.messages.isEmpty(), qPrintable(reports.messages.join(u'\n')));
    QCOMPARE(files.Sent.size(), 1);
    shown << panel->LblTransferRate->text();
    QVERIFY(shown.size() >= 3);
    const double rate = line->Rate();
    for (const QString &text : std::as_const(shown)) {
        bool ok = false;
        const double kB = QLocale().toDouble(text.section(u' ', 0, 0), &ok);
        QVERIFY2(ok && std::abs(kB * 1000 - rate) <= 0.03 * rate,
                 qPrintable(u"%1 for a line of %2 B/s"_s.arg(text).arg(rate)));
    }
}

QTEST_MAIN(TstRsTransferController)
// The commands need no main window: a machine panel, a file list and the engine do; the window
// only hears when a transfer starts and ends.
void TstRsTransferController::commandsApartFromTheMainWindow()
{
    QTemporaryDir dir;
    TServedCnc cnc(Plain());
    TCfgSerial cfg;
    OnTheCnc(cfg, cnc.Path());
    TNotedFiles files;
    files.Folder = dir.path() + u'/';
    files.Selected = {u"A.nc"_s, u"B.nc"_s};
    QFile a(files.Folder + u"A.nc"_s), b(files.Folder + u"B.nc"_s);
    QVERIFY(a.open(QIODevice::WriteOnly) && a.write("G1\r\n") == 4);
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write("M30\r\n") == 5);
    a.close();
    b.close();
    QWidget window;
    auto *panel = new TMachinePanel(&window);
    auto *controller =
        new TTransferController(panel, &files, new TMySerialCom(&cfg, &window), new TRSLog(&window),
                                dir.filePath(u"m.crs"_s), &window);
    QSignalSpy states(controller, &TTransferController::TransferStateChanged);
    bool busyAtFirstByte = false;
    connect(controller->Session()->Engine(), &TMySerialCom::OnProcessTxValue, this,
            [&](int) { busyAtFirstByte = states.size() == 1 && states.first().first().toBool(); });

    panel->ActSend->trigger();
    QVERIFY(busyAtFirstByte);
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.last().first().toBool(), false);
    QCOMPARE(files.Sent, (QStringList{files.Folder + u"A.nc"_s, files.Folder + u"B.nc"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(cnc.Received(), QByteArray("G1\r\nM30\r\n"), Long);
    QVERIFY(panel->ActSend->isEnabled());
    QVERIFY(!panel->ActCancel->isEnabled());
    QCOMPARE(files.ReceivesEnded, 0);

    // A receive that the user stops: the list is read anew all the same.
    controller->SetSaveDialog([&](const QString &folder, QString &name) {
        name = folder + u"R.nc"_s;
        return true;
    });
    QTimer::singleShot(300, controller, [controller] { controller->ActCancelExecute(); });
    controller->ActReceiveExecute();
    QCOMPARE(states.size(), 4);
    QCOMPARE(files.ReceivesEnded, 1);
    QCOMPARE(files.Sent.size(), 2);
}

#include "tst_rstransfercontroller.moc"
