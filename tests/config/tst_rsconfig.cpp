/*
 * Drives the machine configuration dialog TFConfig the way a user would, through clicks, keys,
 * menus and answers to the modals it opens, then checks the record it returns, the store file and
 * the side file "vespira.ers". Each case goes through edit, which opens the dialog on a record and
 * runs the case's actions once the dialog is modal and active. If the actions leave the dialog
 * open, edit cancels it. init rebuilds the store with a Default block and a Fresa block before
 * every case, and cleanup requires that no error report was collected. Any answer to a name
 * picker, file dialog, message or pop-up menu is registered before the command that opens it,
 * because that command does not return until the modal closes.
 */
#include "config/RSCfgext.h"
#include "config/RSCfgmng.h"
#include "config/RSChrtbl.h"
#include "config/RSConfig.h"
#include "config/RSSelnam.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "tests/ErrorReports.h"
#include "tests/TestFiles.h"
#include "tests/TestPrint.h"
#include "tests/WidgetTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace
{

// Opens the right-click menu of the dialog as the user does; null when none shows.
QMenu *rightClick(TFConfig &dialog)
{
    // The right button's press, then the context-menu request that the platform sends with it.
    QWidget *target = dialog.LblConfigName;
    QTest::mouseClick(target, Qt::RightButton);
    const QPoint pos = target->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &request);
    // The menu is read only after sendEvent returns, so this finds the menu only while it is still
    // up; qobject_cast gives null when the active popup is no QMenu or when there is none.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Clicks the action at the centre of its own item, so the menu handles the release as the user's
// choice and runs the action's command.
void choose(QMenu *menu, QAction *action)
{
    if (!menu)
        return; // the test finds the action's effect missing
    // A disabled action ignores the click and its menu stays open, which callers that test a
    // greyed Delete rely on.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Answers the next name picker with a name (after noting what it proposed), or cancels it.
void AnswerNamePicker(const QString &name, QString *proposed = nullptr)
{
    // The handler is only registered here; it runs when the next modal opens, so call this before
    // the command that opens the picker.
    WhenModal([name, proposed](QWidget *modal) {
        // A modal that is no name picker makes the handler return false, leaving it for other
        // handlers.
        auto *picker = qobject_cast<TFSelectName *>(modal);
        if (!picker)
            return false;
        // Read before the name is replaced, so the caller sees the dialog's own proposal.
        if (proposed)
            *proposed = picker->EdtCfgName->text();
        // A null name cancels; an empty but non-null name would instead be typed and confirmed
        // with OK.
        if (name.isNull()) {
            QTest::mouseClick(picker->BtnCancel, Qt::LeftButton);
        } else {
            picker->EdtCfgName->setText(name);
            QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
        }
        return true;
    });
}

// Runs act on the next pop-up menu once it is up.
void WhenPopup(std::function<void(QMenu *)> act, int attempts = 500)
{
    // Polls every 10 ms; qApp as context keeps the timer alive whatever widget opens the menu.
    // With 500 attempts there are at most 501 checks, roughly five seconds, after which act is
    // dropped without any report.
    QTimer::singleShot(10, qApp, [act = std::move(act), attempts] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            act(menu);
        else if (attempts > 0)
            WhenPopup(act, attempts - 1);
    });
}

// Runs command; a file dialog or name picker that it opens is cancelled. Whether one opened.
bool opensADialog(const std::function<void()> &command)
{
    // A message box or any other modal is not handled here, so a caller that expects one wraps
    // this call in MessageDuring.
    return AnswerDuring(
        [](QWidget *modal) {
            // Only these two kinds count as "a dialog opened"; the result stays false for anything
            // else.
            if (!qobject_cast<QFileDialog *>(modal) && !qobject_cast<TFSelectName *>(modal))
                return false;
            // Rejecting works like Cancel, so the command under test gets no file name and no new
            // machine name.
            static_cast<QDialog *>(modal)->reject();
            return true;
        },
        command);
}

// Types a file name into a file dialog and presses its accept button.
void typeFileName(QFileDialog *dialog, const QString &file)
{
    // "fileNameEdit" is the name of the line edit in Qt's own file dialog; a native dialog has no
    // such child and gets the file through selectFile.
    auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    if (edit)
        edit->setText(file);
    else
        dialog->selectFile(file);
    // accept is virtual, so QFileDialog's own handling of the typed name runs, as if the user had
    // pressed the accept button.
    static_cast<QDialog *>(dialog)->accept();
}

// Answers the next file dialog with a file, or cancels it.
void AnswerFileDialog(const QString &file, QString *proposed = nullptr)
{
    // Like AnswerNamePicker, this only arms a handler for the next file dialog and must be called
    // before the command that opens one.
    WhenModal([file, proposed](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        if (proposed)
            *proposed = dialog->selectedFiles().value(0);
        // A null file rejects the dialog, so the command sees a cancelled choice.
        if (file.isNull()) {
            dialog->reject();
        } else {
            typeFileName(dialog, file);
        }
        return true;
    });
}

} // namespace

// Each private slot is one case; init and cleanup wrap every case and every data row, so the store
// and the side file start the same for each.
class TestRSConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The data folder with a trailing slash; the cases build file names by appending to it.
    QString m_data;
    // Path of the store; recreated by init before every case.
    QString m_store;
    // An existing folder, so fresa's WorkingDir names a folder that exists.
    QString m_work;
    TCfgSerial m_main; // the main window's machine
    // Collects error reports; cleanup fails the case if any were collected.
    Reports m_errors;

    // A record with a value in every field, in a folder that exists.
    TCfgSerial fresa() const
    {
        // A record with a distinct, non-default value in each field, so a field that was lost or
        // swapped shows up when records are compared.
        TCfgSerial c;
        c.ConfigName = u"Fresa"_s;
        c.WorkingDir = m_work;
        c.StartCode = u"37"_s;
        c.EndCode = u"38"_s;
        c.SendCode = u"17"_s;
        c.Coding = 1;
        // A port that no computer has, used to check that the dialog shows and keeps a port it
        // cannot find.
        c.ComPort = u"/dev/vespira-no-such-port"_s;
        c.Speed = u"4800"_s;
        c.Parity = 2;
        c.DataBits = u"7"_s;
        c.StopBits = u"1.5"_s;
        c.FlowControl = 2;
        c.StartNullChar = u"10"_s;
        c.EndNullChar = u"20"_s;
        c.MessageBefore = true;
        c.SendRemoveLines = u"1"_s;
        c.SendFindStartEnd = true;
        c.SendWaitSignal = false;
        c.StayOpen = true;
        c.ReceiveRemoveLines = u"2"_s;
        c.ReceiveFindStartEnd = false;
        c.ReceiveWaitSignal = true;
        return c;
    }

    // Runs act inside the dialog, opened on config, and returns EditConfig's result.
    // Ports, when given, stands for the ports of the computer.
    bool edit(TCfgSerial &config, bool allowChoice, std::function<void(TFConfig &)> act,
              std::function<QList<TSerialPortEntry>()> ports = {})
    {
        // Built on the stack for each call, so no state carries over between calls except the
        // store file and m_main.
        TFConfig dialog(m_store, &m_main);
        // An empty function when the case gives none; windowsPortNameListedOnce passes a fixed
        // list instead.
        dialog.PortSource = std::move(ports);
        // Armed before EditConfig, because EditConfig does not return while the dialog is shown.
        WhenModal([&dialog, act](QWidget *modal) {
            // Compared by address, so pickers, file dialogs and messages opened later are left to
            // their own handlers.
            if (modal != &dialog)
                return false;
            // Keys and focus changes reach only the active window.
            dialog.activateWindow();
            if (!QTest::qWaitForWindowActive(&dialog))
                qWarning("the dialog did not become active");
            // act runs while the dialog is modal; the clicks it makes act on the live dialog.
            act(dialog);
            // Left open, the dialog is cancelled; what it saved stays.
            if (dialog.isVisible())
                MessageDuring("BtnCancel", [&dialog] { dialog.reject(); });
            return true;
        });
        // The cases read true as closed with OK and false as cancelled, and cfg as the record the
        // dialog handed back.
        return dialog.EditConfig(config, allowChoice);
    }

    QStringList names() const
    {
        QStringList list;
        // Names are listed in the order the store holds them; the cases compare whole lists, order
        // included.
        ReadConfigNames(m_store, list);
        return list;
    }

private slots:
    void initTestCase()
    {
        // Message texts below mix Italian and English because of this; everyTabShows explains
        // which texts come from where.
        LoadItalianTexts();
        m_data = m_dir.path() + u"/data/"_s;
        m_work = m_dir.path() + u"/work/"_s;
        QVERIFY(QDir().mkpath(m_data));
        QVERIFY(QDir().mkpath(m_work));
        QVERIFY(QDir().mkpath(m_dir.path() + u"/program"_s));
        // Points the program's folders into the temporary directory, so the store and the side
        // file never touch real data.
        SetFolders(m_dir.path() + u"/program/"_s, u"vespira"_s, m_data);
        m_store = m_data + u"vespira.crs"_s;
    }

    void init()
    {
        m_errors.messages.clear();
        // Several cases check that the side file does not exist, so every case starts without one.
        QFile::remove(m_data + u"vespira.ers"_s);
        // After these two lines names() gives Default then Fresa, the list most cases start from.
        CreateDefaultConfigFile(m_store);
        fresa().SaveConfig(m_store, u"Fresa"_s);
        // The cases treat this machine as Default, whose Delete stays greyed; okOffersToSave
        // replaces it with Fresa.
        m_main.SetDefaults();
    }
    // Compared with an empty list, so a case that raised any error report fails even if all its
    // own checks passed.
    void cleanup() { QCOMPARE(m_errors.messages, QStringList()); }

    void captionsAndPages()
    {
        TCfgSerial cfg = fresa();
        // -1 makes the last compare fail if act never ran.
        int pageAtShow = -1;
        edit(cfg, true, [&](TFConfig &d) {
            pageAtShow = d.PgCtrlConfig->currentIndex();
            // Each pair is a shown text and the number of the catalogue text it must equal.
            CompareCaptions({{d.windowTitle(), 1001},
                             {d.PgCtrlConfig->tabText(0), 1010},
                             {d.PgCtrlConfig->tabText(1), 1021},
                             {d.PgCtrlConfig->tabText(2), 1043},
                             {d.PgCtrlConfig->tabText(3), 1058},
                             {d.BtnSave->text(), 1008},
                             {d.EdtStartCode->toolTip(), 1016},
                             {d.ChbSendWaitSignal->text(), 1067},
                             {d.CbxCoding->itemText(0), 1024},
                             {d.CbxFlowControl->itemText(2), 1042},
                             {d.MnuItemExport->text(), 1084}});
            QCOMPARE(d.CbxCoding->itemText(1), u"ISO"_s);
            QCOMPARE(d.CbxCoding->itemText(2), u"EIA"_s);
            // The speed list has 16 entries, Custom first and 256000 last.
            QCOMPARE(d.CbxSpeed->count(), 16);
            QCOMPARE(d.CbxSpeed->itemText(0), u"Custom"_s);
            QCOMPARE(d.CbxSpeed->itemText(15), u"256000"_s);
            // Three digits are enough for every code from 0 to 255.
            QCOMPARE(d.EdtStartCode->maxLength(), 3);
            // The working folder is picked with its button: the field takes no typing and does
            // not look as if it did.
            QVERIFY(d.EdtWorkingDir->isReadOnly());
            QCOMPARE(d.EdtWorkingDir->focusPolicy(), Qt::NoFocus);
            QCOMPARE(d.EdtWorkingDir->palette().color(QPalette::Base),
                     d.palette().color(QPalette::Window));
            // The store starts with two machines, and the list is enabled because allowChoice is
            // true.
            QCOMPARE(d.CbxConfigName->count(), 2);
            QVERIFY(d.CbxConfigName->isEnabled());
            // Changes the page only after pageAtShow was read, so it does not affect the check
            // below.
            d.PgCtrlConfig->setCurrentIndex(2);
        });
        // The dialog opens on the first page, whatever page was in front before.
        QCOMPARE(pageAtShow, 0);
    }

    // The controls show the record and give it back unchanged, a port that the computer lacks
    // included.
    void showThenStoreKeepsEveryField()
    {
        TCfgSerial cfg = fresa();
        QString portText, question;
        QVERIFY(edit(cfg, true, [&](TFConfig &d) {
            portText = d.CbxComPort->currentText();
            // The store holds every value: nothing to ask.
            question = MessageDuring("BtnOk", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
        }));
        QCOMPARE(question, QString());
        // The whole record is compared, so every control must give back exactly what it was shown.
        QCOMPARE(cfg, fresa());
        // The shown entry adds a suffix after the dash for a port the computer lacks, while the
        // record keeps the bare path.
        QVERIFY2(portText.startsWith(u"/dev/vespira-no-such-port — "_s), qPrintable(portText));
    }

    // What the user chooses or types in the lists, and what the record holds after OK.
    void portAndSpeed_data()
    {
        QTest::addColumn<QString>("recordPort");
        // An empty cell leaves the control untouched, so the record's own value must survive.
        QTest::addColumn<QString>("typedPort"); // empty: not touched
        QTest::addColumn<QString>("recordSpeed");
        QTest::addColumn<QString>("chosenSpeed"); // empty: not touched
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("speed");
        QTest::newRow("a typed device path")
            << u"COM1"_s << u"/tmp/cnc"_s << u"9600"_s << QString() << u"/tmp/cnc"_s << u"9600"_s;
        // Leading and trailing blanks are dropped from a typed port.
        QTest::newRow("a typed short name, blanks dropped")
            << u"COM1"_s << u" ttyUSB7 "_s << u"9600"_s << QString() << u"ttyUSB7"_s << u"9600"_s;
        QTest::newRow("a Windows name kept")
            << u"COM3"_s << QString() << u"9600"_s << QString() << u"COM3"_s << u"9600"_s;
        // Choosing Custom stores the word itself as the speed.
        QTest::newRow("Custom") << u"COM1"_s << QString() << u"9600"_s << u"Custom"_s << u"COM1"_s
                                << u"Custom"_s;
        // A rate missing from the list is shown and stored unchanged, not replaced by a listed
        // rate.
        QTest::newRow("a rate the list lacks is kept")
            << u"COM1"_s << QString() << u"31250"_s << QString() << u"COM1"_s << u"31250"_s;
        QTest::newRow("a chosen rate")
            << u"COM1"_s << QString() << u"31250"_s << u"115200"_s << u"COM1"_s << u"115200"_s;
    }
    void portAndSpeed()
    {
        QFETCH(QString, recordPort);
        QFETCH(QString, typedPort);
        QFETCH(QString, recordSpeed);
        QFETCH(QString, chosenSpeed);
        QFETCH(QString, port);
        QFETCH(QString, speed);
        TCfgSerial cfg = fresa();
        cfg.ComPort = recordPort;
        cfg.Speed = recordSpeed;
        QVERIFY(edit(cfg, true, [&](TFConfig &d) {
            d.PgCtrlConfig->setCurrentWidget(d.TshComPort);
            if (!typedPort.isEmpty()) {
                // Selecting first makes the typed text replace the whole entry.
                d.CbxComPort->lineEdit()->selectAll();
                QTest::keyClicks(d.CbxComPort->lineEdit(), typedPort);
            }
            if (!chosenSpeed.isEmpty())
                d.CbxSpeed->setCurrentText(chosenSpeed);
            // A change makes OK offer to save; BtnCancel answers No, so the record changes but the
            // store stays as it was for the next row.
            MessageDuring("BtnCancel", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
        }));
        // Compares the record after OK with what the row expects for a port that was typed, kept
        // or chosen.
        QCOMPARE(cfg.ComPort, port);
        QCOMPARE(cfg.Speed, speed);
    }

    // A port that another machine uses is named under the port, as it is shown and as it is
    // typed.
    void portOfAnotherMachine_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the record's port
        QTest::addColumn<QString>("warning");
        // Tornio and Centro share the device, so both are named, in the order the store holds
        // them.
        const QString both =
            u"Also the port of \"Tornio\", \"Centro\": only one of them can use it at a time."_s;
        QTest::newRow("the record's port") << QString() << both;
        // The link is resolved to the same device, so it is reported as shared just as the device
        // path itself is.
        QTest::newRow("typed, with a link to it") << u"<link>"_s << both;
        // A port that no other machine uses gives no text, and the label is hidden.
        QTest::newRow("a port of none") << u"/dev/vespira-other-port"_s << QString();
        // Only Default uses COM2 after the changes below, so the message names one machine.
        QTest::newRow("the port of one")
            << u"COM2"_s
            << u"Also the port of \"Default\": only one of them can use it at a time."_s;
    }
    void portOfAnotherMachine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        // A file stands for the device, a link to it for its stable name.
        const QString device = m_dir.filePath(u"cnc-device"_s);
        // Link and device both live in m_dir, which persists across rows.
        const QString link = m_dir.filePath(u"cnc-link"_s);
        writeBytes(device, QByteArray());
        // Removes the link an earlier row made; QFile::link fails when the link already exists.
        QFile::remove(link);
        QVERIFY(QFile::link(device, link));
        // The placeholder is swapped for the real link path, known only now.
        typed.replace(u"<link>"_s, link);
        TCfgSerial other = fresa();
        other.ComPort = device;
        other.SaveConfig(m_store, u"Tornio"_s);
        other.SaveConfig(m_store, u"Centro"_s);
        // Default is loaded and saved back with only its port changed, so its other fields stay as
        // init made them.
        TCfgSerial first;
        first.LoadConfig(m_store, u"Default"_s);
        first.ComPort = u"COM2"_s;
        first.SaveConfig(m_store, u"Default"_s);
        TCfgSerial cfg = fresa();
        // The edited machine uses the device too, and only the other machines are named.
        cfg.ComPort = device;
        QString shown;
        bool visible = false;
        edit(cfg, true, [&](TFConfig &d) {
            d.PgCtrlConfig->setCurrentWidget(d.TshComPort);
            if (!typed.isEmpty()) {
                d.CbxComPort->lineEdit()->selectAll();
                QTest::keyClicks(d.CbxComPort->lineEdit(), typed);
            }
            // Read without pressing OK; edit then cancels the dialog, so no row changes the store.
            shown = d.LblPortShared->text();
            visible = d.LblPortShared->isVisible();
        });
        QCOMPARE(shown, warning);
        // The label is shown exactly when there is a warning.
        QCOMPARE(visible, !warning.isEmpty());
    }

    // A Windows name from a carried-over store is listed once, as the device it stands for, and
    // the record keeps it; the device's entry chosen instead stores the device's name.
    void windowsPortNameListedOnce_data()
    {
        QTest::addColumn<bool>("chooseAnother");
        QTest::addColumn<QString>("port");
        QTest::newRow("kept") << false << u"COM1"_s;
        QTest::newRow("another chosen") << true << u"ttyUSB0"_s;
    }
    void windowsPortNameListedOnce()
    {
        QFETCH(bool, chooseAnother);
        QFETCH(QString, port);
        // Two ports as the computer would report them; the first is the device COM1 stands for in
        // this case.
        const auto ports = [] {
            QList<TSerialPortEntry> list(2);
            list[0].Name = u"ttyS0"_s;
            list[0].Location = u"/dev/ttyS0"_s;
            list[1].Name = u"ttyUSB0"_s;
            list[1].Location = u"/dev/ttyUSB0"_s;
            return list;
        };
        TCfgSerial cfg = fresa();
        // A Windows name, as a store carried over from another system holds it.
        cfg.ComPort = u"COM1"_s;
        QStringList entries;
        QString shown;
        QVERIFY(edit(
            cfg, true,
            [&](TFConfig &d) {
                d.PgCtrlConfig->setCurrentWidget(d.TshComPort);
                for (int i = 0; i < d.CbxComPort->count(); ++i)
                    entries << d.CbxComPort->itemText(i);
                shown = d.CbxComPort->currentText();
                // Index 1 is ttyUSB0, the device's own entry rather than the one shown for COM1.
                if (chooseAnother)
                    d.CbxComPort->setCurrentIndex(1);
                MessageDuring("BtnCancel", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
            },
            ports));
        // COM1 is folded into ttyS0's entry, not listed on its own.
        QCOMPARE(entries, (QStringList{u"ttyS0 (COM1)"_s, u"ttyUSB0"_s}));
        QCOMPARE(shown, u"ttyS0 (COM1)"_s);
        // Kept, the record keeps COM1; the other entry stores the device's name, not its path.
        QCOMPARE(cfg.ComPort, port);
    }

    // A key typed into a number field, then the field left with Tab: the text it keeps, the
    // message shown and whether the focus stays.
    void numberFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters do not appear")
            << u"EdtStartCode"_s << u"a1b2"_s << u"12"_s << QString();
        QTest::newRow("code 255") << u"EdtEndCode"_s << u"255"_s << u"255"_s << QString();
        // A code is checked against 0 to 255, so 256 is kept in the field but refused with a
        // message.
        QTest::newRow("code 256")
            << u"EdtStartCode"_s << u"256"_s << u"256"_s
            << u"\"256\" non è un codice valido.\n Valori validi da 0 a 255!"_s;
        // An empty code is allowed and stays empty.
        QTest::newRow("no code") << u"EdtSendCode"_s << QString() << QString() << QString();
        // An empty count is filled in as 0 without a message.
        QTest::newRow("empty count becomes 0")
            << u"EdtStartNullChar"_s << QString() << u"0"_s << QString();
        // 2147483647 is the largest count accepted and 2147483648 the first refused.
        QTest::newRow("largest count")
            << u"EdtEndNullChar"_s << u"2147483647"_s << u"2147483647"_s << QString();
        QTest::newRow("count too large")
            << u"EdtStartNullChar"_s << u"2147483648"_s << u"2147483648"_s
            << u"\"2147483648\" non è un valore corretto"_s;
        // The minus sign, the blank and the letter are refused, so "-7 x" becomes "7".
        QTest::newRow("lines to drop")
            << u"EdtReceiveRemoveLines"_s << u"-7 x"_s << u"7"_s << QString();
        QTest::newRow("request number 0")
            << u"EdtRequestNumber"_s << u"0"_s << u"0"_s
            << u"\"0\" is not a valid value.\nValid values are 1 to 9999."_s;
        QTest::newRow("request number 9999")
            << u"EdtRequestNumber"_s << u"O9999"_s << u"9999"_s << QString();
        // An empty request number becomes 0, and 0 is then refused as below the range 1 to 9999.
        QTest::newRow("empty request number")
            << u"EdtRequestNumber"_s << QString() << u"0"_s
            << u"\"0\" is not a valid value.\nValid values are 1 to 9999."_s;
        QTest::newRow("delay over an hour")
            << u"EdtRequestDelay"_s << u"3601"_s << u"3601"_s
            << u"\"3601\" is not a valid value.\nValid values are 0 to 3600."_s;
        QTest::newRow("no delay") << u"EdtRequestDelay"_s << QString() << u"0"_s << QString();
        QTest::newRow("program size 0")
            << u"EdtMaxProgramSize"_s << u"0"_s << u"0"_s
            << u"\"0\" is not a valid value.\nValid values are 1 to 65536."_s;
        QTest::newRow("list of 10001 programs")
            << u"EdtMaxListEntries"_s << u"10001"_s << u"10001"_s
            << u"\"10001\" is not a valid value.\nValid values are 1 to 10000."_s;
        QTest::newRow("one backup") << u"EdtMaxBackups"_s << u"1"_s << u"1"_s << QString();
    }
    void numberFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TCfgSerial cfg = fresa();
        QString shownText, shownMessage;
        bool focusKept = false;
        edit(cfg, true, [&](TFConfig &d) {
            // Found by object name, so each field must carry an object name equal to its member's
            // name.
            auto *e = d.findChild<QLineEdit *>(field);
            // Brings the page holding the field to the front, so it can take the focus and the
            // keys.
            for (int i = 0; i < d.PgCtrlConfig->count(); ++i) {
                if (d.PgCtrlConfig->widget(i)->isAncestorOf(e))
                    d.PgCtrlConfig->setCurrentIndex(i);
            }
            e->setFocus();
            e->clear();
            QTest::keyClicks(e, typed);
            // Armed only when a message is expected; otherwise shownMessage stays empty.
            if (!message.isEmpty())
                AnswerMessage("BtnOk", &shownMessage);
            // Tab moves the focus away, which is what triggers the field's check.
            QTest::keyClick(e, Qt::Key_Tab);
            // The field is checked once the focus has moved.
            QCoreApplication::processEvents();
            shownText = e->text();
            focusKept = d.focusWidget() == e;
            // Leaving it valid lets the dialog go.
            e->setText(u"1"_s);
        });
        QCOMPARE(shownText, text);
        QCOMPARE(shownMessage, message);
        QCOMPARE(focusKept, !message.isEmpty());
    }

    void enterMovesOnAndOkChecksTheField()
    {
        TCfgSerial cfg = fresa();
        QWidget *afterEnter = nullptr;
        QWidget *startCode = nullptr;
        bool openAfterEnter = false;
        QString message;
        bool closedWithBadCode = true;
        const bool ok = edit(cfg, true, [&](TFConfig &d) {
            startCode = d.EdtStartCode;
            d.EdtStartCode->setFocus();
            // Return moves to the next field instead of accepting the dialog, which the two reads
            // below check.
            QTest::keyClick(d.EdtStartCode, Qt::Key_Return);
            afterEnter = d.focusWidget();
            openAfterEnter = d.isVisible();
            // A shortcut does not move the focus: OK checks the field itself.
            d.EdtEndCode->setText(u"300"_s);
            d.EdtEndCode->setFocus();
            // Armed before the shortcut, since the refusal is a modal message.
            AnswerMessage("BtnOk", &message);
            // The accelerator clicks the button a moment later.
            QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier);
            // Waits for the message, because the accelerator's click arrives only after this call
            // returns.
            QVERIFY(QTest::qWaitFor([&] { return !message.isEmpty(); }));
            closedWithBadCode = !d.isVisible();
            // A valid code lets OK through; MessageDuring then answers No to the question about
            // saving.
            d.EdtEndCode->setText(u"30"_s);
            MessageDuring("BtnCancel", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
        });
        QVERIFY(openAfterEnter);
        QVERIFY(afterEnter && afterEnter != startCode);
        QVERIFY(!closedWithBadCode);
        QCOMPARE(message, u"\"300\" non è un codice valido.\n Valori validi da 0 a 255!"_s);
        QVERIFY(ok);
        // The corrected code reaches the record.
        QCOMPARE(cfg.EndCode, u"30"_s);
    }

    void characterTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("CR") << 13 << u"13"_s;
        // Choosing NUL leaves fresa's start code 37 in place.
        QTest::newRow("NUL leaves the code") << 0 << u"37"_s;
        QTest::newRow("tilde") << 126 << u"126"_s;
    }
    void characterTable()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        TCfgSerial cfg = fresa();
        QString shown;
        edit(cfg, true, [&](TFConfig &d) {
            // Clicks the button of the chosen code, named TbnChar plus the code, then OK in the
            // table.
            WhenModal([code](QWidget *modal) {
                auto *table = qobject_cast<TFCharTable *>(modal);
                if (!table)
                    return false;
                QTest::mouseClick(
                    table->findChild<QToolButton *>(u"TbnChar"_s + QString::number(code)),
                    Qt::LeftButton);
                QTest::mouseClick(table->BtnOk, Qt::LeftButton);
                return true;
            });
            // The table is modal, so this click returns only once the handler above has closed it,
            // and the field can be read at once.
            QTest::mouseClick(d.SbnStartCode, Qt::LeftButton);
            shown = d.EdtStartCode->text();
        });
        QCOMPARE(shown, text);
    }

    // Opened from the machine button: only this record, no list, no menu, and OK writes no
    // store.
    void withoutChoice()
    {
        // The store's bytes before the dialog, compared at the end to prove that nothing was
        // written.
        const QByteArray before = readBytes(m_store);
        TCfgSerial cfg = fresa();
        bool listEnabled = true, buttonEnabled = true;
        // A non-null starting value, so the check that there was no menu passes only if rightClick
        // ran and found none.
        QMenu *menu = reinterpret_cast<QMenu *>(1);
        QString question;
        QVERIFY(edit(cfg, false, [&](TFConfig &d) {
            listEnabled = d.CbxConfigName->isEnabled();
            buttonEnabled = d.BtnCommands->isEnabled();
            menu = rightClick(d);
            d.EdtEndNullChar->setText(u"99"_s);
            d.ChbStayOpen->setChecked(false);
            question =
                MessageDuring("BtnCancel", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
        }));
        QVERIFY(!listEnabled);
        QVERIFY(!buttonEnabled);
        QVERIFY(!menu);
        QVERIFY(!question.isEmpty());
        // The edits still reach the record even though the store is left unchanged.
        QCOMPARE(cfg.EndNullChar, u"99"_s);
        QVERIFY(!cfg.StayOpen);
        QCOMPARE(readBytes(m_store), before);
    }

    void cancelKeepsTheRecord()
    {
        TCfgSerial cfg = fresa();
        QVERIFY(!edit(cfg, true, [&](TFConfig &d) {
            d.EdtEndNullChar->setText(u"99"_s);
            // Escape cancels; the 99 typed before must not reach the record.
            QTest::keyClick(&d, Qt::Key_Escape);
        }));
        QCOMPARE(cfg, fresa());
    }

    // Save writes the store; choosing another machine with changes not saved asks first: Yes
    // saves them, No drops them, the close box stays with them. Without changes it does not ask.
    void saveAndSwitch_data()
    {
        QTest::addColumn<QString>("answer"); // "BtnOk" (Yes), "BtnCancel" (No), "close"
        QTest::addColumn<QString>("shownAfterSwitch");
        QTest::addColumn<QString>("endShownBack");
        QTest::addColumn<QString>("endStored");
        // Yes stores 77 and shows Default, whose start NUL count is 0; No drops 77, so Fresa shows
        // its stored 20 again.
        QTest::newRow("yes saves") << u"BtnOk"_s << u"Default/0"_s << u"77"_s << u"77"_s;
        QTest::newRow("no drops") << u"BtnCancel"_s << u"Default/0"_s << u"20"_s << u"20"_s;
        // Closing the box keeps Fresa in front with its unsaved 77, while the store still holds
        // 20.
        QTest::newRow("close box stays") << u"close"_s << u"Fresa/5"_s << u"77"_s << u"20"_s;
    }
    void saveAndSwitch()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shownAfterSwitch);
        QFETCH(QString, endShownBack);
        QFETCH(QString, endStored);
        TCfgSerial cfg = fresa();
        QString shown, back, endBack, question, secondQuestion;
        edit(cfg, true, [&](TFConfig &d) {
            // Written to the store by the Save click right after, so the question that follows
            // concerns only the end count.
            d.EdtStartNullChar->setText(u"5"_s);
            QTest::mouseClick(d.BtnSave, Qt::LeftButton);
            d.EdtEndNullChar->setText(u"77"_s); // not saved
            // The list must have the focus for Home and End to choose its first and last entries.
            d.CbxConfigName->setFocus();
            // For "close" the box is recognised by its LblMessage label, its text kept, and the
            // box closed as with its title-bar button.
            const auto answerIt = [&](QWidget *box) {
                if (answer != u"close"_s)
                    return PressMessageButton(box, answer.toLatin1().constData(), &question);
                if (!box->findChild<QLabel *>(u"LblMessage"_s))
                    return false;
                question = box->findChild<QLabel *>(u"LblMessage"_s)->text();
                box->close();
                return true;
            };
            // Home selects Default, the first entry, which raises the question about Fresa's
            // unsaved change.
            AnswerDuring(answerIt, [&] { QTest::keyClick(d.CbxConfigName, Qt::Key_Home); });
            shown = d.CbxConfigName->currentText() + u'/' + d.EdtStartNullChar->text();
            // Back to the machine: nothing to ask about Default, which was not changed.
            secondQuestion =
                MessageDuring("BtnCancel", [&] { QTest::keyClick(d.CbxConfigName, Qt::Key_End); });
            back = d.CbxConfigName->currentText() + u'/' + d.EdtStartNullChar->text();
            endBack = d.EdtEndNullChar->text();
        });
        QCOMPARE(question, u"Save the changes to \"Fresa\" before showing \"Default\"?\n"
                           "With No they are dropped."_s);
        QCOMPARE(shown, shownAfterSwitch);
        QCOMPARE(secondQuestion, QString());
        QCOMPARE(back, u"Fresa/5"_s);
        // Shows whether 77 survived the switch: kept after Yes and after closing the box, dropped
        // after No.
        QCOMPARE(endBack, endShownBack);
        TCfgSerial stored;
        stored.LoadConfig(m_store, u"Fresa"_s);
        QCOMPARE(stored.StartNullChar, u"5"_s);
        QCOMPARE(stored.EndNullChar, endStored);
    }

    // New saves the machine at once; Cancel offers to take back everything the dialog wrote to
    // the store, and Enter keeps it.
    void cancelAfterNew_data()
    {
        QTest::addColumn<QString>("answer"); // "BtnOk" (Yes), "BtnCancel" (No), "enter"
        QTest::addColumn<QStringList>("names");
        const QStringList before{u"Default"_s, u"Fresa"_s};
        QTest::newRow("yes undoes") << u"BtnOk"_s << before;
        QTest::newRow("no keeps") << u"BtnCancel"_s << (before + QStringList{u"Nuova"_s});
        QTest::newRow("enter keeps") << u"enter"_s << (before + QStringList{u"Nuova"_s});
    }
    void cancelAfterNew()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, names);
        // The store's bytes before New, compared at the end when the changes are taken back.
        const QByteArray store = readBytes(m_store);
        TCfgSerial cfg = fresa();
        QString question;
        bool listedAfterNew = false;
        QVERIFY(!edit(cfg, true, [&](TFConfig &d) {
            // Armed first, because New opens the picker from inside the menu command.
            AnswerNamePicker(u"Nuova"_s);
            choose(rightClick(d), d.MnuItemNew);
            // Served is kept in the side file, so taking back the changes must also undo that
            // file.
            d.ChbServed->setChecked(true);
            QTest::mouseClick(d.BtnSave, Qt::LeftButton);
            // New writes the store at once, before OK or Cancel.
            listedAfterNew = this->names().contains(u"Nuova"_s);
            AnswerDuring(
                [&](QWidget *box) {
                    if (answer != u"enter"_s)
                        return PressMessageButton(box, answer.toLatin1().constData(), &question);
                    // For "enter" only the application's own box, recognised by its LblMessage
                    // label and having a focused widget, is answered.
                    auto *label = box->findChild<QLabel *>(u"LblMessage"_s);
                    if (!label || !box->focusWidget())
                        return false;
                    question = label->text();
                    // Return goes to the focused button; the expected names show that this keeps
                    // the changes.
                    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
                    return true;
                },
                [&] { QTest::mouseClick(d.BtnCancel, Qt::LeftButton); });
        }));
        QVERIFY(listedAfterNew);
        QVERIFY2(question.startsWith(u"The configuration file was changed while this dialog"_s),
                 qPrintable(question));
        QCOMPARE(this->names(), names);
        // Two names mean the changes were taken back.
        const bool undone = names.size() == 2;
        // The record goes back with the store, or keeps what New made of it.
        QCOMPARE(cfg.ConfigName, undone ? u"Fresa"_s : u"Nuova"_s);
        // Taken back, both the record and the store bytes must equal their state before the
        // dialog.
        if (undone)
            QCOMPARE(cfg, fresa());
        if (undone)
            QCOMPARE(readBytes(m_store), store);
        // The settings beside the store go back with it.
        QCOMPARE(ReadMachineExtra(m_data + u"vespira.ers"_s, u"Nuova"_s).Served, !undone);
        // When undone, the side file is removed, since it did not exist before.
        QCOMPARE(QFileInfo::exists(m_data + u"vespira.ers"_s), !undone);
    }

    // Every page's tab shows at the dialog's own size, in either language: none hides behind
    // scroll arrows.
    void everyTabShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Italiano") << u"Italiano"_s;
        QTest::newRow("English") << u"English"_s;
    }
    void everyTabShows()
    {
        QFETCH(QString, language);
        // The other cases read the program's own texts in English, the language files' in Italian.
        const auto back = qScopeGuard([] {
            InstallTranslations(u"English"_s);
            LoadItalianTexts();
        });
        // Both the language's translations and its catalogue are loaded, so the tabs show this
        // language's texts.
        InstallTranslations(language);
        LoadCatalogue(language);
        TCfgSerial cfg = fresa();
        QStringList hidden;
        QString firstTab;
        edit(cfg, true, [&](TFConfig &d) {
            QTabBar *tabs = d.PgCtrlConfig->tabBar();
            firstTab = tabs->tabText(0);
            for (int i = 0; i < tabs->count(); ++i) {
                // A tab whose rectangle leaves the bar's own rectangle is the one that would sit
                // behind the scroll arrows.
                if (!tabs->rect().contains(tabs->tabRect(i)))
                    hidden << tabs->tabText(i);
            }
        });
        // The first tab's text proves the language really changed.
        CompareCaptions({{firstTab, 1010}}, language);
        QCOMPARE(hidden, QStringList());
    }

    void newCopyAndDelete()
    {
        TCfgSerial cfg = fresa();
        QString proposed, refused, deleteQuestion;
        bool deleteForMain = true, deleteForOther = false;
        edit(cfg, true, [&](TFConfig &d) {
            // New: the picker proposes NuovoNome; a name in use, in any case, is refused.
            AnswerNamePicker(u"Nuova"_s, &proposed);
            choose(rightClick(d), d.MnuItemNew);
            QCOMPARE(d.CbxConfigName->currentText(), u"Nuova"_s);
            // New starts from an empty start code, not from the record it was chosen on.
            QCOMPARE(d.EdtStartCode->text(), QString());

            // Copy: the controls, unsaved changes included, under a new name.
            d.CbxConfigName->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand to act as
            // the user's choice.
            d.CbxConfigName->activated(1);
            // Left unsaved on purpose: the copy must take the shown value, not the stored one.
            d.EdtSendRemoveLines->setText(u"4"_s);
            WhenModal([&refused](QWidget *modal) {
                auto *picker = qobject_cast<TFSelectName *>(modal);
                if (!picker)
                    return false;
                // Lower case, yet still refused: names are compared without regard to case.
                picker->EdtCfgName->setText(u"fresa"_s);
                // Armed before OK, since the refusal is a modal message.
                AnswerMessage("BtnOk", &refused);
                QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
                picker->EdtCfgName->setText(u"Fresa copia"_s);
                // A free name is accepted, and the copy is added to the store.
                QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
                return true;
            });
            choose(rightClick(d), d.MnuItemCopy);

            // Delete is greyed for the main window's machine.
            d.CbxConfigName->setCurrentIndex(0);
            d.CbxConfigName->activated(0);
            QMenu *menu = rightClick(d);
            deleteForMain = d.MnuItemDelete->isEnabled();
            // Closed before the next right-click opens a menu of its own.
            menu->close();
            // Index 1 is Fresa again; its Delete is enabled, and Yes deletes it.
            d.CbxConfigName->setCurrentIndex(1);
            d.CbxConfigName->activated(1);
            menu = rightClick(d);
            deleteForOther = d.MnuItemDelete->isEnabled();
            AnswerMessage("BtnOk", &deleteQuestion);
            choose(menu, d.MnuItemDelete);
            // After the delete, Default is shown and three machines remain listed.
            QCOMPARE(d.CbxConfigName->currentText(), u"Default"_s);
            QCOMPARE(d.CbxConfigName->count(), 3);
        });
        QCOMPARE(proposed, u"NuovoNome"_s);
        QCOMPARE(refused, u"\"fresa\" è un nome già utilizzato!"_s);
        QVERIFY(!deleteForMain);
        QVERIFY(deleteForOther);
        QCOMPARE(deleteQuestion, u"Vuoi cancellare \"Fresa\" ?"_s);
        // New and copied machines are appended after the existing ones.
        QCOMPARE(names(), (QStringList{u"Default"_s, u"Nuova"_s, u"Fresa copia"_s}));
        TCfgSerial copy;
        copy.LoadConfig(m_store, u"Fresa copia"_s);
        TCfgSerial expected = fresa();
        expected.ConfigName = u"Fresa copia"_s;
        expected.SendRemoveLines = u"4"_s;
        // The copy equals fresa apart from its name and the unsaved 4.
        QCOMPARE(copy, expected);
        TCfgSerial fresh;
        fresh.LoadConfig(m_store, u"Nuova"_s);
        // New gives the machine COM1 as its port.
        QCOMPARE(fresh.ComPort, u"COM1"_s);
    }

    // The idle time lives beside the store, which keeps its format: kept on OK, not on Cancel,
    // carried by a copy and gone with a deleted machine.
    void idleTimeBesideTheStore()
    {
        const QString extra = m_data + u"vespira.ers"_s;
        const QByteArray store = readBytes(m_store);
        TCfgSerial cfg = fresa();
        QString shown;
        QVERIFY(edit(cfg, true, [&](TFConfig &d) {
            shown = d.EdtReceiveIdleTime->text();
            // No change, so OK asks nothing and writes nothing.
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        }));
        QCOMPARE(shown, u"0"_s);
        QVERIFY(!QFileInfo::exists(extra)); // nothing set, nothing written

        QVERIFY(!edit(cfg, true, [&](TFConfig &d) {
            d.EdtReceiveIdleTime->setText(u"30"_s);
            // Escape drops the typed 30, so the side file is still not written.
            QTest::keyClick(&d, Qt::Key_Escape);
        }));
        QVERIFY(!QFileInfo::exists(extra));
        QVERIFY(edit(cfg, true, [&](TFConfig &d) {
            d.PgCtrlConfig->setCurrentWidget(d.TshReceive);
            d.EdtReceiveIdleTime->setFocus();
            d.EdtReceiveIdleTime->selectAll();
            // "1x2" keeps only its digits, 12.
            QTest::keyClicks(d.EdtReceiveIdleTime, u"1x2"_s); // a letter is refused
            // No answer is armed: a change that is kept only beside the store raises no question.
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        }));
        // The side file has one section per machine, with CRLF line ends, holding only the value
        // that was set.
        QCOMPARE(readBytes(extra), QByteArray("[Fresa]\r\nIdleTime=12\r\n"));
        // The store itself is not touched by the idle time.
        QCOMPARE(readBytes(m_store), store);

        QString shownDefault;
        edit(cfg, true, [&](TFConfig &d) {
            shown = d.EdtReceiveIdleTime->text();
            // Default has no section, so 0 is shown for it.
            d.CbxConfigName->setCurrentIndex(0);
            d.CbxConfigName->activated(0);
            shownDefault = d.EdtReceiveIdleTime->text();
            // The list reads Default, Fresa here; Fresa is copied, and the copy is added after it.
            d.CbxConfigName->setCurrentIndex(1);
            d.CbxConfigName->activated(1);
            AnswerNamePicker(u"Fresa copia"_s);
            choose(rightClick(d), d.MnuItemCopy);
            // Index 1 is still Fresa, the machine then deleted with Yes.
            d.CbxConfigName->setCurrentIndex(1);
            d.CbxConfigName->activated(1);
            AnswerMessage("BtnOk");
            choose(rightClick(d), d.MnuItemDelete);
        });
        QCOMPARE(shown, u"12"_s);
        QCOMPARE(shownDefault, u"0"_s);
        QCOMPARE(names(), (QStringList{u"Default"_s, u"Fresa copia"_s}));
        // Fresa's section went with Fresa, while the copy's section carries its 12.
        QCOMPARE(readBytes(extra), QByteArray("[Fresa copia]\r\nIdleTime=12\r\n"));
    }

    // The Server page as a user works it: what it shows for a machine without settings, the
    // boxes clicked and the fields typed, kept beside the store on OK (and only there) and shown
    // again; a copy carries them.
    void serverPage()
    {
        const QString extra = m_data + u"vespira.ers"_s;
        const QByteArray store = readBytes(m_store);
        TCfgSerial cfg = fresa();
        QString caption;
        QList<bool> boxes;
        QStringList fields;
        // Captures the three boxes and the six fields, in the order the expectations list them.
        const auto shown = [&](TFConfig &d) {
            boxes = {d.ChbServed->isChecked(), d.ChbAutoReceive->isChecked(),
                     d.ChbRemoteRequest->isChecked()};
            fields = QStringList{d.EdtRequestNumber->text(),  d.EdtRequestDelay->text(),
                                 d.EdtExtension->text(),      d.EdtMaxProgramSize->text(),
                                 d.EdtMaxListEntries->text(), d.EdtMaxBackups->text()};
        };
        // Selecting first makes the typed text replace the field's contents.
        const auto type = [](QLineEdit *e, const QString &text) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        const auto work = [&](TFConfig &d) {
            auto *tabs = d.PgCtrlConfig->findChild<QTabBar *>();
            const int index = d.PgCtrlConfig->indexOf(d.TshServer);
            caption = tabs->tabText(index);
            // Clicks the tab itself, as a user would, rather than setting the page.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
            shown(d);
            // On the box itself: a check box spans its row, its text may not reach the middle.
            for (QCheckBox *box : {d.ChbServed, d.ChbRemoteRequest})
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            type(d.EdtRequestNumber, u"8000"_s);
            type(d.EdtRequestDelay, u"0"_s);
            // The leading blank is dropped, and ".mpf" is stored.
            type(d.EdtExtension, u" .mpf"_s);
            type(d.EdtMaxBackups, u"3"_s);
        };

        QVERIFY(!edit(cfg, true, [&](TFConfig &d) {
            work(d);
            // Cancel after changes: the side file must still not exist.
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        }));
        QCOMPARE(caption, u"Server"_s);
        QCOMPARE(boxes, (QList<bool>{false, true, true}));
        // What the page shows for a machine without settings.
        QCOMPARE(fields, (QStringList{u"9999"_s, u"3"_s, u".NC"_s, u"64"_s, u"200"_s, u"10"_s}));
        QVERIFY(!QFileInfo::exists(extra));

        QVERIFY(edit(cfg, true, [&](TFConfig &d) {
            work(d);
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        }));
        // Automatic receive, program size and list size, left as shown, do not appear in the
        // section.
        const QByteArray section("Served=1\r\nRemoteRequest=0\r\nRequestNumber=8000\r\n"
                                 "RequestDelay=0\r\nExtension=.mpf\r\nMaxBackups=3\r\n");
        QCOMPARE(readBytes(extra), "[Fresa]\r\n" + section);
        // The store keeps its bytes; the server settings go only to the side file.
        QCOMPARE(readBytes(m_store), store);

        edit(cfg, true, [&](TFConfig &d) {
            shown(d);
            AnswerNamePicker(u"Fresa copia"_s);
            // Copy writes the copy's section at once, even though this dialog is cancelled
            // afterwards.
            choose(rightClick(d), d.MnuItemCopy);
        });
        // The boxes and fields show the values saved by the previous OK.
        QCOMPARE(boxes, (QList<bool>{true, true, false}));
        QCOMPARE(fields, (QStringList{u"8000"_s, u"0"_s, u".mpf"_s, u"64"_s, u"200"_s, u"3"_s}));
        QCOMPARE(readBytes(extra), "[Fresa]\r\n" + section + "[Fresa copia]\r\n" + section);
    }

    void deleteAnsweredNo()
    {
        TCfgSerial cfg = fresa();
        edit(cfg, true, [&](TFConfig &d) {
            // Armed before Delete, since Delete asks first; BtnCancel answers No.
            AnswerMessage("BtnCancel");
            choose(rightClick(d), d.MnuItemDelete);
        });
        QCOMPARE(names(), (QStringList{u"Default"_s, u"Fresa"_s}));
    }

    // Export writes the shown configuration, unsaved changes included; a file that exists is
    // replaced only on Yes, No brings the save dialog back.
    void exportFile()
    {
        const QString file = m_data + u"fresa.xrs"_s;
        // The target must not exist, so the second Export writes without a question.
        QFile::remove(file);
        // An existing file, whose content must survive the No answer.
        writeBytes(m_data + u"old.xrs"_s, "keep");
        TCfgSerial cfg = fresa();
        QString proposed, question;
        edit(cfg, true, [&](TFConfig &d) {
            d.EdtEndNullChar->setText(u"21"_s);
            d.ChbServed->setChecked(true);
            // Over an existing file: No, then the dialog again, cancelled.
            WhenModal([&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                if (!dialog)
                    return false;
                // The file the dialog proposes before anything is typed.
                proposed = dialog->selectedFiles().value(0);
                // Both answers are armed before typing, since the overwrite question and the
                // reopened dialog follow the accept.
                AnswerMessage("BtnCancel", &question);
                AnswerFileDialog(QString());
                typeFileName(dialog, m_data + u"old.xrs"_s);
                return true;
            });
            choose(rightClick(d), d.MnuItemExport);
            // The second Export gets a new file name, and the dialog writes it.
            AnswerFileDialog(file);
            choose(rightClick(d), d.MnuItemExport);
        });
        QCOMPARE(QFileInfo(proposed).fileName(), u"Fresa.xrs"_s);
        // The proposal lies in the data folder and is named after the machine.
        QCOMPARE(QFileInfo(proposed).absolutePath() + u'/', m_data);
        QCOMPARE(question,
                 u"Il file \""_s + m_data + u"old.xrs\" è già esistente. Vuoi sovrascriverlo?"_s);
        // No left the old file's bytes untouched.
        QCOMPARE(readBytes(m_data + u"old.xrs"_s), QByteArray("keep"));
        TCfgSerial expected = fresa();
        expected.EndNullChar = u"21"_s;
        const QString golden = m_data + u"expected.xrs"_s;
        // The settings beside the store go too, as they are shown.
        TMachineExtra extra;
        extra.Served = true;
        // The expected file is built with the same export call, the unsaved end count and Served
        // included, so the bytes must match exactly.
        expected.ExportConfig(golden, u"Fresa"_s, &extra);
        QCOMPARE(readBytes(file), readBytes(golden));
        // The seventh line carries the machine's name as written by the export.
        QCOMPARE(TextFile::readLines(file).value(6), u"1#Fresa"_s);
    }

    // Import under a new name adds a block whose lines equal the exported ones.
    void importFile_data()
    {
        QTest::addColumn<QString>("source"); // "export", "store", "invalid"
        QTest::addColumn<QStringList>("namesAfter");
        QTest::newRow("an export, renamed")
            << u"export"_s << QStringList{u"Default"_s, u"Fresa"_s, u"Fresa 2"_s};
        QTest::newRow("a store file")
            << u"store"_s << QStringList{u"Default"_s, u"Fresa"_s, u"Fresa 2"_s};
        QTest::newRow("invalid") << u"invalid"_s << QStringList{u"Default"_s, u"Fresa"_s};
    }
    void importFile()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, namesAfter);
        QString file = m_data + u"in.xrs"_s;
        TMachineExtra extra;
        extra.IdleTime = 7;
        extra.RequestNumber = 8000;
        // Saved with extras, so the side-file settings travel with the export.
        if (source == u"export"_s) {
            fresa().ExportConfig(file, u"Fresa"_s, &extra);
        } else if (source == u"store"_s) {
            // A copy of a store file, with Default's block overwritten by fresa's values.
            file = m_data + u"other.crs"_s;
            QFile::copy(m_store, file);
            // Its first block is Default: made the same as Fresa for the comparison below.
            TCfgSerial f = fresa();
            f.SaveConfig(file, u"Default"_s);
            // Cut to its first twelve lines, so that only the first block stays.
            TextFile::writeLines(file, TextFile::readLines(file).mid(0, 12));
        } else {
            // A header and a name line alone, which the import must reject.
            writeBytes(file, "{ Version 1.1 }\r\n1#X\r\n");
        }
        TCfgSerial cfg;
        cfg.LoadConfig(m_store, u"Default"_s);
        QString proposed, refused, invalid;
        edit(cfg, true, [&](TFConfig &d) {
            AnswerFileDialog(file);
            if (source == u"invalid"_s) {
                // An invalid file shows an error instead of a picker.
                AnswerMessage("BtnOk", &invalid);
            } else {
                WhenModal([&](QWidget *modal) {
                    auto *picker = qobject_cast<TFSelectName *>(modal);
                    if (!picker)
                        return false;
                    // The name found in the file is proposed first; it is taken, so its refusal is
                    // captured before a free name is given.
                    proposed = picker->EdtCfgName->text();
                    AnswerMessage("BtnOk", &refused);
                    QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
                    picker->EdtCfgName->setText(u"Fresa 2"_s);
                    QTest::mouseClick(picker->BtnOK, Qt::LeftButton);
                    return true;
                });
            }
            choose(rightClick(d), d.MnuItemImport);
        });
        QCOMPARE(names(), namesAfter);
        if (source == u"invalid"_s) {
            QCOMPARE(invalid, u"File di configurazione non valido."_s);
            return;
        }
        QCOMPARE(proposed, source == u"store"_s ? u"Default"_s : u"Fresa"_s);
        QCOMPARE(refused, u"\""_s + proposed + u"\" è un nome già utilizzato!"_s);
        const QStringList lines = TextFile::readLines(m_store);
        const qsizetype first = lines.indexOf(u"1#Fresa"_s);
        const qsizetype second = lines.indexOf(u"1#Fresa 2"_s);
        // Both blocks exist in the store, the import placed after the original.
        QVERIFY(first > 0 && second > first);
        // The four lines after each name line must be equal, so the import copies the values and
        // not just the name.
        QCOMPARE(lines.mid(second + 1, 4), lines.mid(first + 1, 4));
        // The settings beside the store come with an export file; a store file has none.
        QCOMPARE(ReadMachineExtra(m_data + u"vespira.ers"_s, u"Fresa 2"_s),
                 source == u"export"_s ? extra : TMachineExtra());
    }

    // A cancelled import leaves the record, the list and the store as they were, and Delete
    // goes by the machine on screen, not by the name in the file.
    void importCancelledAtTheName_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("imported");
        QTest::newRow("on the main window's machine") << u"Default"_s << u"Fresa"_s;
        QTest::newRow("on another machine") << u"Fresa"_s << u"Tornio"_s;
    }
    void importCancelledAtTheName()
    {
        QFETCH(QString, shown);
        QFETCH(QString, imported);
        TCfgSerial tornio = fresa();
        tornio.ConfigName = u"Tornio"_s;
        // A start code different from Fresa's, so a mix-up between the two machines would show.
        tornio.StartCode = u"40"_s;
        tornio.SaveConfig(m_store, u"Tornio"_s);
        const QString file = m_data + u"in.xrs"_s;
        (imported == u"Tornio"_s ? tornio : fresa()).ExportConfig(file, imported);
        const QStringList namesBefore = names();
        const QByteArray before = readBytes(m_store);
        TCfgSerial cfg;
        cfg.LoadConfig(m_store, shown);
        // A copy of the record before the dialog, to compare with after OK.
        const TCfgSerial record = cfg;
        QStringList listed;
        QByteArray storeAfterImport;
        QString nameShown, question;
        bool deleteEnabled = false;
        QVERIFY(edit(cfg, true, [&](TFConfig &d) {
            AnswerFileDialog(file);
            // A null name cancels the picker, which ends the import.
            AnswerNamePicker(QString());
            choose(rightClick(d), d.MnuItemImport);
            for (int i = 0; i < d.CbxConfigName->count(); ++i)
                listed << d.CbxConfigName->itemText(i);
            nameShown = d.CbxConfigName->currentText();
            storeAfterImport = readBytes(m_store);
            QMenu *menu = rightClick(d);
            deleteEnabled = d.MnuItemDelete->isEnabled();
            // On Default Delete is greyed, so the click does nothing and no question appears.
            question = MessageDuring("BtnOk", [&] { choose(menu, d.MnuItemDelete); });
            // The greyed click leaves the menu open; it is closed before OK.
            if (menu && menu->isVisible())
                menu->close();
            // Appended, so a question from OK would also make the Default check fail.
            question +=
                MessageDuring("BtnCancel", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
        }));
        QCOMPARE(listed, namesBefore);
        QCOMPARE(nameShown, shown);
        QCOMPARE(storeAfterImport, before);
        if (shown == u"Default"_s) {
            // The main window's machine can never be deleted, and OK finds nothing to save.
            QVERIFY(!deleteEnabled);
            QCOMPARE(question, QString());
            QCOMPARE(cfg, record);
            QCOMPARE(readBytes(m_store), before);
        } else {
            QVERIFY(deleteEnabled);
            // Delete names Fresa, the machine on screen, not Tornio, the name in the file.
            QCOMPARE(question, u"Vuoi cancellare \"Fresa\" ?"_s);
            QCOMPARE(names(), (QStringList{u"Default"_s, u"Tornio"_s}));
            TCfgSerial kept;
            kept.LoadConfig(m_store, u"Tornio"_s);
            // Tornio is left in the store exactly as it was saved.
            QCOMPARE(kept, tornio);
        }
    }

    // A wrong number anywhere stops OK, Save, Export and Copy: its page comes to the front with
    // the focus in the field, and nothing is stored, written or asked.
    void wrongFieldStopsCommands_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        const QString code = u"\"999\" non è un codice valido.\n Valori validi da 0 a 255!"_s;
        const QString count = u"\"2147483648\" non è un valore corretto"_s;
        QTest::newRow("start code, OK") << u"EdtStartCode"_s << u"999"_s << u"ok"_s << code;
        QTest::newRow("start code, Save") << u"EdtStartCode"_s << u"999"_s << u"save"_s << code;
        QTest::newRow("start code, Export") << u"EdtStartCode"_s << u"999"_s << u"export"_s << code;
        QTest::newRow("end NULs, Copy")
            << u"EdtEndNullChar"_s << u"2147483648"_s << u"copy"_s << count;
        QTest::newRow("lines to drop on receiving, OK")
            << u"EdtReceiveRemoveLines"_s << u"2147483648"_s << u"ok"_s << count;
        QTest::newRow("request number, OK")
            << u"EdtRequestNumber"_s << u"10000"_s << u"ok"_s
            << u"\"10000\" is not a valid value.\nValid values are 1 to 9999."_s;
        QTest::newRow("request delay, Save")
            << u"EdtRequestDelay"_s << u"99999"_s << u"save"_s
            << u"\"99999\" is not a valid value.\nValid values are 0 to 3600."_s;
        // %1 is replaced by the refused text in each row.
        const QString extension =
            u"\"%1\" is not a valid extension.\nAn extension is a dot and up to 15 characters, "
            u"without a further dot, a slash or a blank: .NC"_s;
        QTest::newRow("extension without its dot, OK")
            << u"EdtExtension"_s << u"NC"_s << u"ok"_s << extension.arg(u"NC"_s);
        QTest::newRow("extension with a path, Copy")
            << u"EdtExtension"_s << u"./x"_s << u"copy"_s << extension.arg(u"./x"_s);
        // An empty extension is refused too.
        QTest::newRow("no extension, Export")
            << u"EdtExtension"_s << QString() << u"export"_s << extension.arg(QString());
    }
    void wrongFieldStopsCommands()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, command);
        QFETCH(QString, message);
        const QByteArray before = readBytes(m_store);
        TCfgSerial cfg = fresa();
        QString shown;
        // dialogOpened starts true, so the check passes only if opensADialog ran and reported
        // none.
        bool fieldInFront = false, focused = false, open = false, dialogOpened = true;
        QVERIFY(!edit(cfg, true, [&](TFConfig &d) {
            auto *e = d.findChild<QLineEdit *>(field);
            // setText raises no check, so only the command's own check can stop the wrong value.
            e->setText(text);
            // Another page in front, the focus elsewhere.
            d.PgCtrlConfig->setCurrentWidget(d.TshComPort);
            d.CbxCoding->setFocus();
            // MessageDuring answers the refusal; opensADialog would cancel any file dialog or
            // picker that opened anyway.
            shown = MessageDuring("BtnOk", [&] {
                dialogOpened = opensADialog([&] {
                    if (command == u"ok"_s)
                        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
                    else if (command == u"save"_s)
                        QTest::mouseClick(d.BtnSave, Qt::LeftButton);
                    else
                        choose(rightClick(d),
                               command == u"export"_s ? d.MnuItemExport : d.MnuItemCopy);
                });
            });
            fieldInFront = d.PgCtrlConfig->currentWidget()->isAncestorOf(e);
            focused = d.focusWidget() == e;
            open = d.isVisible();
        }));
        QCOMPARE(shown, message);
        QVERIFY(fieldInFront);
        QVERIFY(focused);
        QVERIFY(open);
        QVERIFY(!dialogOpened);
        QCOMPARE(cfg, fresa());
        QCOMPARE(readBytes(m_store), before);
        // No side file either: a refused Export or Copy wrote nothing beside the store.
        QVERIFY(!QFileInfo::exists(m_data + u"vespira.ers"_s));
    }

    // Leaving a wrong code for another page brings the page back with the focus in the field,
    // and OK still refuses it: the code never reaches the record.
    void wrongCodeLeftForAnotherPage()
    {
        TCfgSerial cfg = fresa();
        QString message, again;
        bool fieldInFront = false, focused = false, open = false;
        QVERIFY(!edit(cfg, true, [&](TFConfig &d) {
            d.EdtStartCode->setFocus();
            d.EdtStartCode->clear();
            // Typed with the field focused, so leaving it triggers the check.
            QTest::keyClicks(d.EdtStartCode, u"999"_s);
            auto *tabs = d.PgCtrlConfig->findChild<QTabBar *>();
            message = MessageDuring("BtnOk", [&] {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
                // Lets the check that follows the focus change run while the message handler is
                // still armed.
                QCoreApplication::processEvents();
            });
            // The General page, holding the start code, comes back to the front.
            fieldInFront = d.PgCtrlConfig->currentWidget() == d.TshGeneral;
            focused = d.focusWidget() == d.EdtStartCode;
            // OK checks the field again and shows the same refusal.
            again = MessageDuring("BtnOk", [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
            open = d.isVisible();
        }));
        const QString refused = u"\"999\" non è un codice valido.\n Valori validi da 0 a 255!"_s;
        QCOMPARE(message, refused);
        QVERIFY(fieldInFront);
        QVERIFY(focused);
        QCOMPARE(again, refused);
        QVERIFY(open);
        // The refused code never reaches the record, which keeps fresa's 37.
        QCOMPARE(cfg.StartCode, u"37"_s);
    }

    // OK with changes that the store lacks asks whether to save them: Yes writes the store, No
    // leaves them in the record for the session only.
    void okOffersToSave_data()
    {
        QTest::addColumn<bool>("allowChoice");
        QTest::addColumn<bool>("mainMachine"); // the record is the main window's machine
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("saveFirst");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<bool>("stored");
        // Asked when the record is the main window's machine; No keeps the change for this run of
        // the program.
        const QString kept = u"Save the changes to \"Fresa\" in the configuration file too?\n"
                             u"With No they last only until the program closes."_s;
        // Asked for another machine, where No drops the change.
        const QString dropped = u"Save the changes to \"Fresa\" in the configuration file?\n"
                                u"With No they are dropped."_s;
        QTest::newRow("Yes") << true << true << true << false << u"BtnOk"_s << kept << true;
        QTest::newRow("No") << true << true << true << false << u"BtnCancel"_s << kept << false;
        QTest::newRow("another machine, No")
            << true << false << true << false << u"BtnCancel"_s << dropped << false;
        QTest::newRow("machine button, Yes")
            << false << true << true << false << u"BtnOk"_s << kept << true;
        // Saved with the Save button first, so the store already holds the change and OK asks
        // nothing.
        QTest::newRow("saved before")
            << true << true << true << true << u"BtnOk"_s << QString() << false;
        QTest::newRow("unchanged")
            << true << true << false << false << u"BtnOk"_s << QString() << false;
    }
    void okOffersToSave()
    {
        QFETCH(bool, allowChoice);
        QFETCH(bool, mainMachine);
        QFETCH(bool, change);
        QFETCH(bool, saveFirst);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, stored);
        // The main machine becomes Fresa for this row, choosing the first of the two questions.
        if (mainMachine)
            m_main = fresa();
        TCfgSerial cfg = fresa();
        QByteArray beforeOk;
        QString asked;
        QVERIFY(edit(cfg, allowChoice, [&](TFConfig &d) {
            if (change)
                d.EdtEndNullChar->setText(u"5"_s);
            if (saveFirst)
                QTest::mouseClick(d.BtnSave, Qt::LeftButton);
            // The store's bytes just before OK, so the check sees only what OK itself wrote.
            beforeOk = readBytes(m_store);
            asked = MessageDuring(answer.toLatin1().constData(),
                                  [&] { QTest::mouseClick(d.BtnOk, Qt::LeftButton); });
        }));
        QCOMPARE(asked, question);
        QCOMPARE(cfg.EndNullChar, change ? u"5"_s : u"20"_s);
        // The store changes on OK only when it was answered Yes.
        QCOMPARE(readBytes(m_store) != beforeOk, stored);
        TCfgSerial inStore;
        inStore.LoadConfig(m_store, u"Fresa"_s);
        // Save or Yes leaves 5 in the store; otherwise it keeps fresa's 20.
        QCOMPARE(inStore.EndNullChar, stored || saveFirst ? u"5"_s : u"20"_s);
    }

    // The button beside OK opens the commands of the right-click menu, Delete greyed as there.
    void commandsButton()
    {
        TCfgSerial cfg = fresa();
        QString caption, question;
        QStringList items;
        bool deleteForNew = false, deleteForMain = true;
        edit(cfg, true, [&](TFConfig &d) {
            caption = d.BtnCommands->text();
            AnswerNamePicker(u"Nuova"_s);
            // Armed before the click, since the button opens the menu.
            WhenPopup([&](QMenu *menu) {
                for (QAction *action : menu->actions())
                    items << action->objectName();
                choose(menu, d.MnuItemNew);
            });
            QTest::mouseClick(d.BtnCommands, Qt::LeftButton);

            // Nuova, just made by New, is shown, so Delete is enabled and Yes deletes it.
            WhenPopup([&](QMenu *menu) {
                deleteForNew = d.MnuItemDelete->isEnabled();
                question = MessageDuring("BtnOk", [&] { choose(menu, d.MnuItemDelete); });
            });
            QTest::mouseClick(d.BtnCommands, Qt::LeftButton);

            // Delete showed Default, the main window's machine.
            WhenPopup([&](QMenu *menu) {
                deleteForMain = d.MnuItemDelete->isEnabled();
                menu->close();
            });
            QTest::mouseClick(d.BtnCommands, Qt::LeftButton);
        });
        QCOMPARE(caption, u"Configurations"_s);
        QCOMPARE(items, (QStringList{u"MnuItemNew"_s, u"MnuItemCopy"_s, u"MnuItemExport"_s,
                                     u"MnuItemImport"_s, QString(), u"MnuItemDelete"_s}));
        QVERIFY(deleteForNew);
        QCOMPARE(question, u"Vuoi cancellare \"Nuova\" ?"_s);
        QVERIFY(!deleteForMain);
        // New and then Delete leave the store with its two machines.
        QCOMPARE(names(), (QStringList{u"Default"_s, u"Fresa"_s}));
    }
};

// Creates the application object the widgets need and runs every private slot in order, with init
// and cleanup around each.
QTEST_MAIN(TestRSConfig)
#include "tst_rsconfig.moc"
