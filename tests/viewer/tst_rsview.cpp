/*
 * Widget tests for the G-code viewer window TFView. Each test writes a small file into a temporary
 * folder, opens it, and drives the editor, toolbar and dialogs with simulated keys and clicks. It
 * then compares the bytes on disk, the editor's bytes, and which buttons are enabled. Message
 * boxes and file dialogs are answered through WhenModal handlers, which are set up before the
 * action that opens them. Messages the viewer reports are gathered in m_reports, which is cleared
 * before each test. Most expected strings are the Italian texts loaded once in initTestCase;
 * language() switches to another language and then puts Italian back.
 */
#include "lang/RSLng.h"
#include "lang/RSTranslator.h"
#include "platform/Error.h"
#include "tests/ErrorReports.h"
#include "tests/TestFiles.h"
#include "tests/WidgetTest.h"
#include "viewer/RSView.h"
#include "viewer/RSViewFind.h"
#include "viewer/RSViewPrint.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace
{

using Base = QsciScintillaBase;

// Answers the next message box with button, noting its title, text and buttons.
void AnswerBox(QMessageBox::StandardButton button, QStringList *seen)
{
    // The recorded entry is "title|text|buttons", the form the tests' expected strings use. The
    // button captions are sorted so that the entry does not depend on the order in which the
    // platform lays the buttons out.
    WhenModal<QMessageBox>([button, seen](QMessageBox *box) {
        if (seen) {
            QStringList buttons;
            for (QAbstractButton *shown : box->buttons())
                buttons << shown->text();
            buttons.sort();
            *seen << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') +
                         buttons.join(QLatin1Char(','));
        }
        // Clicking the chosen standard button closes the box with that answer, and the viewer's
        // code goes on with it.
        box->button(button)->click();
    });
}

// Chooses path in the next file dialog, typed into its name box as the user does. The box has
// the focus then, so that the dialog's own selection, which comes once the folder is listed,
// leaves the typed name alone.
void ChooseFile(const QString &path)
{
    // Returns false for a modal that is not an active QFileDialog, leaving that one unanswered,
    // and true once the name is typed and the dialog accepted.
    WhenModal([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || !dialog->isActiveWindow())
            return false;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Focus goes to the name box before the text is set, as the comment above explains, so the
        // dialog's later selection does not replace the name.
        name->setFocus();
        name->setText(path);
        // QFileDialog declares accept as protected. Calling it through QDialog makes it reachable,
        // and the virtual call still runs the file dialog's own accept, which takes the typed
        // name.
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
}

void Type(QsciScintilla *editor, const QString &text)
{
    QTest::keyClicks(editor, text);
}

void Key(QsciScintilla *editor, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(editor, key, modifiers);
}

// The enabled states in the order Save, Save As, Incolla, Taglia; the tests compare against lists
// written in this order.
QList<bool> Buttons(const TFView &view)
{
    return {view.TbnSave->isEnabled(), view.TbnSaveAs->isEnabled(), view.TbnIncolla->isEnabled(),
            view.TbnTaglia->isEnabled()};
}

} // namespace

class TestRSView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void nulConvention_data();
    void nulConvention();
    void roundTrip_data();
    void roundTrip();
    void saveButtonsFollowChanges();
    void readOnly();
    void copyPasteDelete();
    void quit_data();
    void quit();
    void changedTextAsks_data();
    void changedTextAsks();
    void saveAs();
    void saveFailureKeepsEverything();
    void unreadableFile_data();
    void unreadableFile();
    void find();
    void replace();
    void searchKeys_data();
    void searchKeys();
    void replaceAllWithNothingAsks_data();
    void replaceAllWithNothingAsks();
    void zoom_data();
    void zoom();
    void print();
    void largeFileIsPlain();
    void boundsKept();
    void language_data();
    void language();

private:
    QString Write(const QString &name, const QByteArray &bytes);
    void Open(TFView &view, const QString &path);

    QTemporaryDir m_dir;
    Reports m_reports;
    TTranslator m_translator;
};

void TestRSView::initTestCase()
{
    // Test mode sends QStandardPaths to test locations, so settings the viewer writes do not touch
    // the user's own.
    QStandardPaths::setTestModeEnabled(true);
    LoadItalianTexts();
    // The program's own texts in Italian, as an Italian user sees them.
    m_translator.SetLanguage(QStringLiteral("Italiano"));
    // Confirms that the Italian translation is active before any test relies on Italian captions.
    QCOMPARE(QCoreApplication::translate("TFView", "Open"), QStringLiteral("Apri"));
}

void TestRSView::init()
{
    m_reports.messages.clear();
}

QString TestRSView::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    // Owner read and write are restored before writing. saveFailureKeepsEverything leaves its file
    // read-only, and data rows write the same name again, so without this the next write could
    // fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    writeBytes(path, bytes);
    return path;
}

void TestRSView::Open(TFView &view, const QString &path)
{
    view.LoadFile(path);
    view.show();
    // Waits until the window is on screen so that key clicks and focus reach a visible editor.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

void TestRSView::nulConvention_data()
{
    QTest::addColumn<bool>("throughOpen");
    QTest::newRow("view") << false;
    QTest::newRow("open") << true;
}

// Twenty leading NULs show as code 1 and go back to the file as NULs after an edit elsewhere,
// whether the file came through the View command or the Open button.
void TestRSView::nulConvention()
{
    QFETCH(bool, throughOpen);
    // The length 24 is given because the literal holds a NUL after X1; without the length the
    // QByteArray would end at that NUL.
    const QByteArray file =
        QByteArray(20, '\0') + QByteArray("%\r\nO1000\r\nG01 X1\0Y2\r\n%\r\n", 24);
    const QString path = Write(QStringLiteral("nul.nc"), file);
    const QString other = Write(QStringLiteral("other.nc"), "M30\r\n");

    TFView view;
    // ShowFile returns only once the window closes, so the steps are queued on a zero timer to run
    // while it is shown. The scope guard closes the window even when a check fails and returns
    // early from the lambda.
    QTimer::singleShot(0, &view, [&] {
        const auto closer = qScopeGuard([&view] { view.close(); });
        if (throughOpen) {
            // The file dialog handler is set up before Open is triggered, because the dialog
            // blocks inside trigger.
            ChooseFile(path);
            view.TbnOpen->trigger();
            QCOMPARE(view.FileName(), path);
            QCOMPARE(view.windowTitle(), path);
        }
        // A file opens read-only whichever way it came in.
        QVERIFY(view.ChbxReadOnly->isChecked());
        QVERIFY(view.EditorBytes().startsWith(QByteArray(QByteArray(20, '\x01') + "%\r\n")));
        QVERIFY(view.EditorBytes().contains("X1\x01Y2"));
        // Unchecking Read-only lets the typed M30 reach the editor.
        view.ChbxReadOnly->click();
        Key(view.SynEdit, Qt::Key_End, Qt::ControlModifier);
        Type(view.SynEdit, QStringLiteral("M30"));
        view.TbnSave->trigger();
    });
    // In the Open row the window first shows other and then switches to path, so other must stay
    // untouched, as checked at the end.
    view.ShowFile(throughOpen ? other : path);
    QVERIFY(m_reports.messages.isEmpty());
    // Only the appended M30 differs: the leading NULs and the NUL inside the line are written back
    // as NULs, not as code 1.
    QCOMPARE(readBytes(path), file + "M30");
    if (throughOpen)
        QCOMPARE(readBytes(other), QByteArray("M30\r\n"));
}

void TestRSView::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("added");

    QTest::newRow("cr lf") << QByteArray("%\r\nG01 X1\r\n") << QByteArray("M30\r\n");
    QTest::newRow("lf") << QByteArray("%\nG01 X1\n") << QByteArray("M30\n");
    QTest::newRow("cr") << QByteArray("%\rG01 X1\r") << QByteArray("M30\r");
    QTest::newRow("mixed") << QByteArray("%\r\nG01\nX1\r\n") << QByteArray("M30\r\n");
    QTest::newRow("cp1252") << QByteArray("(\xE8 \x80)\r\n") << QByteArray("M30\r\n");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF(\xC3\xA8)\n") << QByteArray("M30\n");
    // Lengths are passed because the UTF-16 bytes contain NULs; added is M30 with a line break in
    // the file's own encoding and line-break style.
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE(\0\xE8\0)\0\r\0\n\0", 12)
                               << QByteArray("M\x00"
                                             "3\x00"
                                             "0\x00\r\x00\n\x00",
                                             10);
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0(\0)\0\n", 8)
                               << QByteArray("\x00M\x00"
                                             "3\x00"
                                             "0\x00\n",
                                             8);
}

// An edit undone by hand writes the very bytes that were read; a new line takes the file's
// line break and encoding.
void TestRSView::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, added);
    const QString path = Write(QStringLiteral("round.nc"), file);
    TFView view;
    Open(view, path);
    view.ChbxReadOnly->click();
    Key(view.SynEdit, Qt::Key_End, Qt::ControlModifier);
    // Typing and then erasing one character marks the text as changed while leaving it as it was
    // read. Save stays enabled, and the save must reproduce the file byte for byte.
    Type(view.SynEdit, QStringLiteral("X"));
    Key(view.SynEdit, Qt::Key_Backspace);
    QVERIFY(view.TbnSave->isEnabled());
    view.TbnSave->trigger();
    QVERIFY(m_reports.messages.isEmpty());
    QCOMPARE(readBytes(path), file);

    // The caret is still at the end after the save, so the new line goes after the file's last
    // line break.
    Type(view.SynEdit, QStringLiteral("M30"));
    Key(view.SynEdit, Qt::Key_Return);
    view.TbnSave->trigger();
    QCOMPARE(readBytes(path), file + added);
}

void TestRSView::saveButtonsFollowChanges()
{
    const QString path = Write(QStringLiteral("buttons.nc"), "G0\r\n");
    TFView view;
    Open(view, path);
    const QList<bool> none{false, false, false, false};
    const QList<bool> all{true, true, true, true};
    // Just opened, and so read-only: the two save buttons are off while Incolla and Taglia are on.
    QCOMPARE(Buttons(view), (QList<bool>{false, false, true, true}));
    QVERIFY(view.SynEdit->isReadOnly());
    // Find next and find previous stay disabled until a search text exists; find() shows them
    // enabled once Find has taken a word.
    QVERIFY(!view.TbnTrovaSucc->isEnabled());
    QVERIFY(!view.TbnTrovaPrec->isEnabled());

    view.ChbxReadOnly->click();
    Type(view.SynEdit, QStringLiteral("N"));
    QCOMPARE(Buttons(view), all);
    // Ctrl+Z back to the text as opened leaves nothing changed, so all four buttons go off.
    Key(view.SynEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Buttons(view), none);
    Type(view.SynEdit, QStringLiteral("N"));
    QCOMPARE(Buttons(view), all);
    // Save makes the current text the new unchanged point, so the buttons go off without any undo.
    view.TbnSave->trigger();
    QCOMPARE(Buttons(view), none);
    Type(view.SynEdit, QStringLiteral("1"));
    QCOMPARE(Buttons(view), all);
    // Undoing to the saved text leaves nothing to save; undoing past it offers to save again.
    Key(view.SynEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Buttons(view), none);
    Key(view.SynEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Buttons(view), all);
    // The file holds the text saved earlier, "NG0\r\n"; the edits and undos after that save were
    // never written.
    QCOMPARE(readBytes(path), QByteArray("NG0\r\n"));
}

void TestRSView::readOnly()
{
    const QString path = Write(QStringLiteral("ro.nc"), "G01 X1\r\n");
    TFView view;
    Open(view, path);
    QApplication::clipboard()->setText(QStringLiteral("M30"));
    // While read-only, typing, cut, paste and Replace All all leave the bytes alone. SearchReplace
    // reports 0 replacements, and the buttons keep their just-opened states.
    Type(view.SynEdit, QStringLiteral("N10"));
    view.SynEdit->selectAll();
    view.TbnTaglia->trigger();
    view.TbnIncolla->trigger();
    QCOMPARE(view.SearchReplace(QStringLiteral("G01"), QStringLiteral("G1"),
                                TFView::Replace | TFView::ReplaceAll),
             0);
    QCOMPARE(view.EditorBytes(), QByteArray("G01 X1\r\n"));
    QCOMPARE(Buttons(view), (QList<bool>{false, false, true, true}));

    view.ChbxReadOnly->click();
    QVERIFY(!view.SynEdit->isReadOnly());
    // With Read-only unchecked, Ctrl+Home and typing insert at the start of the text.
    Key(view.SynEdit, Qt::Key_Home, Qt::ControlModifier);
    Type(view.SynEdit, QStringLiteral("N10 "));
    QCOMPARE(view.EditorBytes(), QByteArray("N10 G01 X1\r\n"));
    // Checking the box again makes the editor read-only once more.
    view.ChbxReadOnly->click();
    QVERIFY(view.SynEdit->isReadOnly());
}

void TestRSView::copyPasteDelete()
{
    const QString path = Write(QStringLiteral("clip.nc"), "N10 G01 X1\r\n");
    TFView view;
    Open(view, path);
    view.ChbxReadOnly->click();
    view.SynEdit->setSelection(0, 4, 0, 7);
    view.TbnCopia->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("G01"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("G01"));
    // Elimina removes the selection and leaves the clipboard holding the copied text.
    view.Elimina->trigger();
    QCOMPARE(view.EditorBytes(), QByteArray("N10  X1\r\n"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("G01"));
    view.SynEdit->setCursorPosition(0, 0);
    // With the caret at the start, Incolla inserts the clipboard text there.
    view.Incolla->trigger();
    QCOMPARE(view.EditorBytes(), QByteArray("G01N10  X1\r\n"));
    view.SynEdit->setSelection(0, 0, 0, 3);
    view.TbnTaglia->trigger();
    // Cutting the first three characters and pasting them back in place leaves the bytes as they
    // were.
    view.TbnIncolla->trigger();
    QCOMPARE(view.EditorBytes(), QByteArray("G01N10  X1\r\n"));
    // The context menu holds these three actions in this order and no others.
    QCOMPARE(view.PopMenuView->actions(),
             (QList<QAction *>{view.Copia, view.Incolla, view.Elimina}));
    QCOMPARE(view.Copia->text(), QStringLiteral("Copia"));
}

void TestRSView::quit_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no change") << false << 0 << QByteArray("G0\r\n");
    // Only the edited rows show a question; in the "no change" row the answer is never used.
    QTest::newRow("yes saves") << true << int(QMessageBox::Yes) << QByteArray("M30G0\r\n");
    QTest::newRow("no discards") << true << int(QMessageBox::No) << QByteArray("G0\r\n");
}

void TestRSView::quit()
{
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(QByteArray, expected);
    const QString path = Write(QStringLiteral("quit.nc"), "G0\r\n");
    TFView view;
    QStringList seen;
    // Queued on a zero timer so that it runs while ShowFile keeps the window open.
    QTimer::singleShot(0, &view, [&] {
        if (edit) {
            view.ChbxReadOnly->click();
            Type(view.SynEdit, QStringLiteral("M30"));
            // The answer is set up before Quit is clicked, because the question blocks inside the
            // click.
            AnswerBox(QMessageBox::StandardButton(answer), &seen);
        }
        QTest::mouseClick(view.BtnQuit, Qt::LeftButton);
    });
    QTimer::singleShot(5000, &view, &QWidget::close); // never hang on a failure
    view.ShowFile(path);
    QCOMPARE(readBytes(path), expected);
    if (edit)
        QCOMPARE(seen, QStringList{QStringLiteral(
                           "Conferma|Il file è stato modificato. Salvarlo prima di uscire?\n"
                           "Sì: Sovrascrive.\nNo : Non registra le modifiche al file.\n"
                           "Annulla: Torna al testo.|&No,&Sì,Annulla")});
    // The window ends Accepted in every row, whether the text was saved, dropped or unchanged.
    QCOMPARE(view.result(), int(QDialog::Accepted));
}

void TestRSView::changedTextAsks_data()
{
    QTest::addColumn<QString>("how"); // quit, close box, open
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("expected"); // the file afterwards
    QTest::addColumn<bool>("goesOn");         // the window closed, or the other file shown

    const QByteArray kept("G0\r\n");
    // Typing N1 at the caret, which is at the start after opening, gives "N1G0\r\n" when the text
    // is saved.
    const QByteArray saved("N1G0\r\n");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int cancel = QMessageBox::Cancel;
    QTest::newRow("quit, cancel") << "quit" << true << cancel << kept << false;
    QTest::newRow("close box, no change") << "close" << false << 0 << kept << true;
    QTest::newRow("close box, yes") << "close" << true << yes << saved << true;
    QTest::newRow("close box, no") << "close" << true << no << kept << true;
    QTest::newRow("close box, cancel") << "close" << true << cancel << kept << false;
    QTest::newRow("open, no change") << "open" << false << 0 << kept << true;
    QTest::newRow("open, yes") << "open" << true << yes << saved << true;
    QTest::newRow("open, no") << "open" << true << no << kept << true;
    QTest::newRow("open, cancel") << "open" << true << cancel << kept << false;
}

// A changed text is set aside (Quit, the close box, another file opened) only after the user
// said so: Yes saves it, No drops it, Cancel keeps the window and the text as they are.
void TestRSView::changedTextAsks()
{
    QFETCH(QString, how);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(QByteArray, expected);
    QFETCH(bool, goesOn);
    const QString path = Write(QStringLiteral("aside.nc"), "G0\r\n");
    const QString other = Write(QStringLiteral("other.nc"), "M30\r\n");
    TFView view;
    Open(view, path);
    QStringList seen;
    if (edit) {
        view.ChbxReadOnly->click();
        Type(view.SynEdit, QStringLiteral("N1"));
        // The box handler is set up only when there is a change; with no change no question may
        // appear, as the size check below confirms.
        AnswerBox(QMessageBox::StandardButton(answer), &seen);
    }
    if (how == QLatin1String("quit")) {
        QTest::mouseClick(view.BtnQuit, Qt::LeftButton);
    } else if (how == QLatin1String("close")) {
        // Closing through the QWindow delivers the same close event as the title bar's close box.
        view.windowHandle()->close(); // what the window's close box does
    } else {
        ChooseFile(other);
        view.TbnOpen->trigger();
    }
    QVERIFY(m_reports.messages.isEmpty());
    QCOMPARE(seen.size(), edit ? 1 : 0);
    // Opening another file asks a question of its own, distinct from the one asked on quitting.
    if (edit && how == QLatin1String("open"))
        QVERIFY2(seen[0].contains(QStringLiteral("Salvarlo prima di aprirne un altro?")),
                 qPrintable(seen[0]));
    QCOMPARE(readBytes(path), expected);
    if (how == QLatin1String("open")) {
        QVERIFY(view.isVisible());
        QCOMPARE(view.FileName(), goesOn ? other : path);
        // After Cancel, the edited text stays in the editor unsaved; otherwise the other file's
        // text is shown.
        QCOMPARE(view.EditorBytes(), goesOn ? QByteArray("M30\r\n") : QByteArray("N1G0\r\n"));
        // The file shown has nothing to save.
        QCOMPARE(view.TbnSave->isEnabled(), !goesOn);
    } else {
        // For Quit and the close box, going on means the window is hidden; after Cancel it stays
        // with the edited text.
        QCOMPARE(view.isVisible(), !goesOn);
        if (!goesOn)
            QCOMPARE(view.EditorBytes(), QByteArray("N1G0\r\n"));
    }
}

void TestRSView::saveAs()
{
    const QString path = Write(QStringLiteral("first.nc"), "G0\r\n");
    const QString copy = m_dir.filePath(QStringLiteral("second.nc"));
    TFView view;
    Open(view, path);
    view.ChbxReadOnly->click();
    Type(view.SynEdit, QStringLiteral("N1"));
    ChooseFile(copy);
    // Save As writes the copy and leaves the first file as it was. The view then follows the copy,
    // so its name, the title and the next Save all refer to it.
    view.TbnSaveAs->trigger();
    QCOMPARE(readBytes(copy), QByteArray("N1G0\r\n"));
    QCOMPARE(readBytes(path), QByteArray("G0\r\n"));
    QCOMPARE(view.FileName(), copy);
    QCOMPARE(view.windowTitle(), copy);
    Type(view.SynEdit, QStringLiteral("2"));
    view.TbnSave->trigger();
    // The later Save writes "N12G0\r\n" to the copy: the 2 is typed after the N1 that is already
    // there.
    QCOMPARE(readBytes(copy), QByteArray("N12G0\r\n"));
}

// A save that cannot write leaves the file, the text and the Save buttons as they were.
void TestRSView::saveFailureKeepsEverything()
{
    const QString path = Write(QStringLiteral("locked.nc"), "G0\r\n");
    TFView view;
    Open(view, path);
    view.ChbxReadOnly->click();
    Type(view.SynEdit, QStringLiteral("N1"));
    // With the write permission removed, the save cannot open the file for writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    view.TbnSave->trigger();
    // Exactly one report, and it names the file that could not be written.
    QCOMPARE(m_reports.messages.size(), 1);
    QVERIFY2(m_reports.messages[0].contains(path), qPrintable(m_reports.messages[0]));
    QCOMPARE(readBytes(path), QByteArray("G0\r\n"));
    QCOMPARE(view.EditorBytes(), QByteArray("N1G0\r\n"));
    // Save stays enabled, so the user can try again once the cause is gone.
    QVERIFY(view.TbnSave->isEnabled());

    // A character that Windows-1252 cannot hold is refused as well.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A key event with key code 0 and only a text puts that character into the editor as typed
    // text.
    QKeyEvent arrow(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u2192"));
    QApplication::sendEvent(view.SynEdit, &arrow);
    // The editor now holds a character that the file's encoding cannot hold, so the save that
    // follows is refused with a second report, and the file is left alone.
    QVERIFY(view.EditorBytes().contains("\xE2\x86\x92"));
    view.TbnSave->trigger();
    QCOMPARE(m_reports.messages.size(), 2);
    QCOMPARE(readBytes(path), QByteArray("G0\r\n"));

    // Quit with Yes on a failing save keeps the window open.
    QFile::setPermissions(path, QFile::ReadOwner);
    // Passing nullptr answers Yes without recording the box.
    AnswerBox(QMessageBox::Yes, nullptr);
    QTest::mouseClick(view.BtnQuit, Qt::LeftButton);
    QCOMPARE(m_reports.messages.size(), 3);
    // The failed save adds the third report, and Quit does not go on to close the window.
    QVERIFY(view.isVisible());
}

void TestRSView::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // part of the message
    QTest::addColumn<bool>("pickable");  // the open dialog takes it
    QTest::newRow("missing") << "missing.nc"
                             << "No such file" << false;
    // A plain open of a FIFO would wait for a writer for ever.
    QTest::newRow("fifo") << "pipe.nc"
                          << "è una FIFO, non un file normale" << true;
    QTest::newRow("folder") << "folder.nc"
                            << "è una cartella, non un file normale" << false;
}

// A file that cannot be read, or is no regular file, is refused at once with a message that
// names it: the View command shows no window, the Open button keeps the text shown.
void TestRSView::unreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(bool, pickable);
    const QString path = Write(QStringLiteral("shown.nc"), "G0\r\n");
    const QString bad = m_dir.filePath(name);
    // m_dir lives for the whole test case, so the FIFO is made only if an earlier run left none.
    // missing.nc must never be created.
    if (name == QLatin1String("pipe.nc") && !QFileInfo::exists(bad))
        QVERIFY(makeFifo(bad));
    // mkpath also succeeds when the folder already exists.
    if (name == QLatin1String("folder.nc"))
        QVERIFY(QDir().mkpath(bad));

    TFView view;
    try {
        // ShowFile is expected to throw before any window is shown; reaching QFAIL means it did
        // not.
        view.ShowFile(bad);
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(bad) && e.message().contains(reason),
                 qPrintable(e.message()));
    }
    QVERIFY(!view.isVisible());
    // No window was shown, so no bounds were recorded.
    QVERIFY(!view.Bounds().isValid());

    Open(view, path);
    // Only the FIFO can be picked in the open dialog. The missing file and the folder go straight
    // to LoadFile, and the thrown error is expected to become the single report checked below.
    if (pickable) {
        ChooseFile(bad);
        view.TbnOpen->trigger();
    } else {
        Guarded([&] { view.LoadFile(bad); });
    }
    QCOMPARE(m_reports.messages.size(), 1);
    QVERIFY2(m_reports.messages[0].contains(bad) && m_reports.messages[0].contains(reason),
             qPrintable(m_reports.messages[0]));
    // The refused file replaces nothing: the name and the text shown stay those of shown.nc.
    QCOMPARE(view.FileName(), path);
    QCOMPARE(view.EditorBytes(), QByteArray("G0\r\n"));
}

void TestRSView::find()
{
    const QString path = Write(QStringLiteral("find.nc"), "G01 X1\r\nG02 X2\r\ng01 X3\r\nG011\r\n");
    TFView view;
    Open(view, path);
    QStringList seen;

    // Find with a selected word searches for that word.
    view.SynEdit->setSelection(0, 0, 0, 3);
    view.TbnTrova->trigger();
    QVERIFY(view.FindDialog->isVisible());
    QCOMPARE(view.FindDialog->FindText(), QStringLiteral("G01"));
    QVERIFY(view.TbnTrovaSucc->isEnabled() && view.TbnTrovaPrec->isEnabled());

    // Without match case the lower-case word is found, with whole words the longer one is not.
    view.FindDialog->BtnFindNext->click();
    QCOMPARE(view.SynEdit->selectedText(), QStringLiteral("g01"));
    view.FindDialog->ChbWholeWord->setChecked(true);
    view.FindDialog->ChbMatchCase->setChecked(true);
    view.SynEdit->setCursorPosition(0, 0);
    view.TbnTrovaSucc->trigger();
    int line = 0;
    int index = 0;
    view.SynEdit->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(view.SynEdit->selectedText(), QStringLiteral("G01"));
    // Find next after the last occurrence: beep and the message, nothing wraps around.
    AnswerBox(QMessageBox::Ok, &seen);
    view.TbnTrovaSucc->trigger();
    QCOMPARE(seen,
             QStringList{QStringLiteral("Informazione|Testo di ricerca 'G01' non trovato!|OK")});
    QCOMPARE(view.SynEdit->selectedText(), QStringLiteral("G01"));

    // Find previous from the end.
    view.FindDialog->ChbWholeWord->setChecked(false);
    Key(view.SynEdit, Qt::Key_End, Qt::ControlModifier);
    view.TbnTrovaPrec->trigger();
    view.SynEdit->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    // Find previous leaves the dialog's direction set to up.
    QVERIFY(!view.FindDialog->Down());
    view.TbnTrovaPrec->trigger();
    view.SynEdit->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);

    seen.clear();
    view.SynEdit->setCursorPosition(0, 0);
    // An empty search text is answered with a message instead of a search.
    view.FindDialog->SetFindText(QString());
    AnswerBox(QMessageBox::Ok, &seen);
    view.FindDialog->BtnFindNext->click();
    QCOMPARE(seen, QStringList{QStringLiteral("Informazione|Testo da trovare vuoto!|OK")});
}

void TestRSView::replace()
{
    const QString path = Write(QStringLiteral("replace.nc"), "G01 X1\r\nG01 X2\r\nG01 X3\r\n");
    TFView view;
    Open(view, path);
    QStringList seen;

    // The text of the find dialog goes to the replace dialog.
    view.SynEdit->setSelection(0, 0, 0, 3);
    view.TbnTrova->trigger();
    view.SynEdit->setCursorPosition(1, 0);
    view.TbnSostituisci->trigger();
    TReplaceDialog *dialog = view.ReplaceDialog;
    QCOMPARE(dialog->FindText(), QStringLiteral("G01"));

    // Read-only, nothing is replaced, and the message says why.
    AnswerBox(QMessageBox::Ok, &seen);
    dialog->BtnReplace->click();
    QCOMPARE(seen, QStringList{QStringLiteral("Informazione|Il testo è in sola lettura: togliere "
                                              "il segno da \"Sola lettura\" per modificarlo.|OK")});
    QCOMPARE(view.EditorBytes(), QByteArray("G01 X1\r\nG01 X2\r\nG01 X3\r\n"));
    seen.clear();
    view.ChbxReadOnly->click();

    // The replacement is typed where Tab leads from the search text, the first time the
    // dialog is open.
    QCOMPARE(dialog->focusWidget(), dialog->EdtFind);
    QTest::keyClick(dialog->EdtFind, Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), dialog->EdtReplace);
    QTest::keyClicks(dialog->focusWidget(), QStringLiteral("G1"));
    QCOMPARE(dialog->ReplaceText(), QStringLiteral("G1"));

    // Find next only finds; Replace replaces the text found; Replace All every one of the
    // whole text, also those before the caret.
    dialog->BtnFindNext->click();
    QCOMPARE(view.EditorBytes(), QByteArray("G01 X1\r\nG01 X2\r\nG01 X3\r\n"));
    QCOMPARE(view.SynEdit->selectedText(), QStringLiteral("G01"));
    dialog->BtnReplace->click();
    QCOMPARE(view.EditorBytes(), QByteArray("G01 X1\r\nG1 X2\r\nG01 X3\r\n"));
    QVERIFY(view.LblStatus->text().isEmpty());
    // The caret is at the end, yet Replace All still changes the two G01 left before it, and the
    // status reports 2.
    Key(view.SynEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::mouseClick(dialog->BtnReplaceAll, Qt::LeftButton);
    QCOMPARE(view.EditorBytes(), QByteArray("G1 X1\r\nG1 X2\r\nG1 X3\r\n"));
    QCOMPARE(view.LblStatus->text(), QStringLiteral("Sostituite 2 occorrenze di 'G01'."));
    QVERIFY(seen.isEmpty());

    // With no G01 left, Replace All shows a message and clears the status line from the previous
    // count.
    AnswerBox(QMessageBox::Ok, &seen);
    dialog->BtnReplaceAll->click();
    QCOMPARE(seen, QStringList{QStringLiteral(
                       "Informazione|Il testo di ricerca 'G01' non può essere sostituito!|OK")});
    QVERIFY(view.LblStatus->text().isEmpty());
    seen.clear();
    // An empty search text makes Replace show a message instead of replacing.
    dialog->SetFindText(QString());
    AnswerBox(QMessageBox::Ok, &seen);
    dialog->BtnReplace->click();
    QCOMPARE(seen, QStringList{QStringLiteral("Informazione|Testo da sostituire vuoto!|OK")});

    // A count of several, from the middle of the text, and one undo for a whole Replace All.
    view.SynEdit->setCursorPosition(1, 2);
    dialog->SetFindText(QStringLiteral("X"));
    dialog->EdtReplace->setText(QStringLiteral("Y"));
    dialog->BtnReplaceAll->click();
    QCOMPARE(view.EditorBytes(), QByteArray("G1 Y1\r\nG1 Y2\r\nG1 Y3\r\n"));
    QCOMPARE(view.LblStatus->text(), QStringLiteral("Sostituite 3 occorrenze di 'X'."));
    Key(view.SynEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.EditorBytes(), QByteArray("G1 X1\r\nG1 X2\r\nG1 X3\r\n"));
}

void TestRSView::searchKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("replace");
    // One row for each platform binding of Find, then Ctrl+H. The other Replace bindings follow,
    // except Ctrl+H, which would repeat the row already added.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Find))
        QTest::addRow("find %s", qPrintable(keys.toString())) << keys << false;
    QTest::newRow("replace Ctrl+H") << QKeySequence(Qt::CTRL | Qt::Key_H) << true;
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Replace)) {
        if (keys != QKeySequence(Qt::CTRL | Qt::Key_H))
            QTest::addRow("replace %s", qPrintable(keys.toString())) << keys << true;
    }
}

// The desktop's keys open the find and replace dialogs; each stays above its viewer, Escape
// closes it, and the key of Find Next then searches from the viewer.
void TestRSView::searchKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, replace);
    const QString path = Write(QStringLiteral("keys.nc"), "G01 X1\r\nG01 X2\r\n");
    TFView view;
    Open(view, path);
    // The viewer must be the active window for the shortcut to reach the editor.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.SynEdit->setFocus();
    QTest::keySequence(view.SynEdit, keys);
    TSearchDialog *dialog = replace ? static_cast<TSearchDialog *>(view.ReplaceDialog)
                                    : static_cast<TSearchDialog *>(view.FindDialog);
    // QTRY waits while events are processed, because the dialog may only show after the key event
    // has been handled.
    QTRY_VERIFY(dialog->isVisible());
    // The dialog is a tool window transient for the viewer, which keeps it above its viewer.
    QCOMPARE(dialog->windowType(), Qt::Tool);
    QCOMPARE(dialog->windowHandle()->transientParent(), view.windowHandle());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClicks(dialog->EdtFind, QStringLiteral("G01"));
    // Escape hides only the dialog; the viewer stays visible.
    QTest::keyClick(dialog->EdtFind, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(view.isVisible());
    if (replace)
        return;

    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Key(view.SynEdit, Qt::Key_Home, Qt::ControlModifier);
    // The first FindNext binding is used; the check fails on a platform that has none.
    const QKeySequence next = QKeySequence::keyBindings(QKeySequence::FindNext).value(0);
    QVERIFY(!next.isEmpty());
    for (const int expected : {0, 1}) {
        QTest::keySequence(view.SynEdit, next);
        int line = -1;
        int index = -1;
        view.SynEdit->getCursorPosition(&line, &index);
        QCOMPARE(line, expected);
        QCOMPARE(view.SynEdit->selectedText(), QStringLiteral("G01"));
    }
}

void TestRSView::replaceAllWithNothingAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no") << int(QMessageBox::No) << QByteArray("G01 X1\r\nG01 X2\r\n");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QByteArray(" X1\r\n X2\r\n");
}

// Replace All with an empty replacement deletes every occurrence: it asks first.
void TestRSView::replaceAllWithNothingAsks()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, expected);
    const QString path = Write(QStringLiteral("empty.nc"), "G01 X1\r\nG01 X2\r\n");
    TFView view;
    Open(view, path);
    view.ChbxReadOnly->click();
    view.TbnSostituisci->trigger();
    // Only the search text is typed, so the replacement field stays empty.
    QTest::keyClicks(view.ReplaceDialog->EdtFind, QStringLiteral("G01"));
    QStringList seen;
    AnswerBox(QMessageBox::StandardButton(answer), &seen);
    view.ReplaceDialog->BtnReplaceAll->click();
    // This question offers only No and Yes, with no Cancel.
    QCOMPARE(seen, QStringList{QStringLiteral("Conferma|Il testo sostitutivo è vuoto: cancellare "
                                              "ogni 'G01' in tutto il testo?|&No,&Sì")});
    QCOMPARE(view.EditorBytes(), expected);
    // The status line reports a count only when the deletion went ahead.
    QCOMPARE(view.LblStatus->text(), answer == QMessageBox::Yes
                                         ? QStringLiteral("Sostituite 2 occorrenze di 'G01'.")
                                         : QString());
}

void TestRSView::zoom_data()
{
    QTest::addColumn<QString>("clicks"); // i in, o out, r normal
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inEnabled");
    QTest::addColumn<bool>("outEnabled");

    QTest::newRow("start") << QString() << 10 << true << true;
    // Each Zoom In adds 2 to the size of 10: eight clicks give 26 and twenty give 50. A
    // twenty-first click keeps 50 and disables Zoom In.
    QTest::newRow("in eight times") << QStringLiteral("iiiiiiii") << 26 << true << true;
    QTest::newRow("to 50") << QString(20, QLatin1Char('i')) << 50 << true << true;
    QTest::newRow("past 50") << QString(21, QLatin1Char('i')) << 50 << false << true;
    QTest::newRow("out to 6") << QStringLiteral("oo") << 6 << true << true;
    // Two Zoom Out clicks reach 6. A third keeps 6 and disables Zoom Out, and one Zoom In then
    // gives 8.
    QTest::newRow("past 6") << QStringLiteral("ooo") << 6 << true << false;
    QTest::newRow("in after past 6") << QStringLiteral("oooi") << 8 << true << true;
    QTest::newRow("normal") << QStringLiteral("iiir") << 10 << true << true;
    QTest::newRow("normal after past 6") << QStringLiteral("ooor") << 10 << true << true;
}

void TestRSView::zoom()
{
    QFETCH(QString, clicks);
    QFETCH(int, size);
    QFETCH(bool, inEnabled);
    QFETCH(bool, outEnabled);
    const QString path = Write(QStringLiteral("zoom.nc"), "G0\r\n");
    TFView view;
    Open(view, path);
    // The line-number margin size is recorded before zooming; zoom changes the text style 0 only,
    // so the margin size must come out the same.
    const long gutter = view.SynEdit->SendScintilla(Base::SCI_STYLEGETSIZE, Base::STYLE_LINENUMBER);
    for (const QChar c : clicks) {
        QAction *button = c == QLatin1Char('i')   ? view.TbnZoomIn
                          : c == QLatin1Char('o') ? view.TbnZoomOut
                                                  : view.TbnZoomRst;
        button->trigger();
    }
    QCOMPARE(view.FontSize(), size);
    QCOMPARE(view.TbnZoomIn->isEnabled(), inEnabled);
    QCOMPARE(view.TbnZoomOut->isEnabled(), outEnabled);
    QCOMPARE(view.SynEdit->SendScintilla(Base::SCI_STYLEGETSIZE, 0UL), long(size));
    QCOMPARE(view.SynEdit->SendScintilla(Base::SCI_STYLEGETSIZE, Base::STYLE_LINENUMBER), gutter);
}

void TestRSView::print()
{
    QByteArray program("%\r\nO1000\r\n");
    // 120 numbered lines plus the header lines are enough to need at least two pages.
    for (int i = 1; i <= 120; ++i)
        program += "N" + QByteArray::number(i * 10) + " G01 X" + QByteArray::number(i) + "\r\n";
    const QString path = Write(QStringLiteral("print.nc"), program);
    const QString pdf = m_dir.filePath(QStringLiteral("print.pdf"));
    TFView view;
    Open(view, path);

    // Printing twice gives the same header and footer both times.
    for (int round = 0; round < 2; ++round) {
        // Removing the PDF first ensures that the text read is from this round's print.
        QFile::remove(pdf);
        view.Printer().setOutputFormat(QPrinter::PdfFormat);
        view.Printer().setOutputFileName(pdf);
        WhenModal<QPrintDialog>([](QPrintDialog *dialog) { dialog->accept(); });
        view.TbnPrint->trigger();
        QVERIFY(m_reports.messages.isEmpty());
        QProcess text;
        // -layout keeps the page layout, and "-" sends the text to standard output.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) is needed");
        // The text extractor gives "fi" as its ligature.
        const QString out = QString::fromUtf8(text.readAllStandardOutput())
                                .replace(QChar(0xFB01), QStringLiteral("fi"));
        const int pages = view.Printer().PageCount();
        QVERIFY(pages >= 2);
        // Each header and footer field appears exactly once per page, and every page number is
        // shown out of the total.
        QCOMPARE(out.count(QStringLiteral("Nome del file:")), pages);
        QCOMPARE(out.count(path), pages);
        QCOMPARE(out.count(QStringLiteral("Data di stampa: ")), pages);
        QCOMPARE(out.count(QStringLiteral(". Ora: ")), pages);
        QCOMPARE(out.count(QStringLiteral("Stampato da Vespira")), pages);
        for (int page = 1; page <= pages; ++page)
            QVERIFY(out.contains(QStringLiteral("Pagina: %1 di %2").arg(page).arg(pages)));
        QVERIFY(out.contains(QStringLiteral("N1200 G01 X120")));
        // No $PAGE placeholder is left unreplaced in the printed text.
        QVERIFY(!out.contains(QStringLiteral("$PAGE")));
    }
    // After two rounds the header still holds 2 entries and the footer 3, so printing does not add
    // to them.
    QCOMPARE(view.Printer().Header.size(), 2);
    QCOMPARE(view.Printer().Footer.size(), 3);
}

void TestRSView::largeFileIsPlain()
{
    const QString small = Write(QStringLiteral("small.nc"), "N10 G01 X1 (cut)\r\n");
    TFView view;
    Open(view, small);
    QVERIFY(view.Highlighted());
    QByteArray big;
    const QByteArray line("N10 G01 X1.5 Y2.25 F100\r\n");
    // Lines are added until the size is just past HighlightLimit bytes, so the file is only just
    // over the limit.
    big.reserve(TFView::HighlightLimit + line.size());
    while (big.size() <= TFView::HighlightLimit)
        big += line;
    const QString large = Write(QStringLiteral("large.nc"), big);
    view.LoadFile(large);
    QVERIFY(!view.Highlighted());
    // The line count is the whole lines written plus one for the empty line after the final line
    // break.
    QCOMPARE(view.SynEdit->lines(), int(big.size() / line.size()) + 1);
    QCOMPARE(view.SynEdit->SendScintilla(Base::SCI_GETWRAPMODE), long(Base::SC_WRAP_NONE));
    // Zooming reaches a text without colours too.
    view.TbnZoomIn->trigger();
    // One Zoom In from the size of 10 gives 12, even with highlighting off.
    QCOMPARE(view.SynEdit->SendScintilla(Base::SCI_STYLEGETSIZE, 0UL), 12L);
    view.LoadFile(small);
    QVERIFY(view.Highlighted());
    // Loading the small file again turns highlighting back on and keeps the zoomed size of 12.
    QCOMPARE(view.SynEdit->SendScintilla(Base::SCI_STYLEGETSIZE, 0UL), 12L);
}

// The viewer opens at a size that shows its whole toolbar; the place and size it is left at
// are those the next one takes.
void TestRSView::boundsKept()
{
    const QString path = Write(QStringLiteral("bounds.nc"), "G0\r\n");
    const QRect moved(60, 70, 620, 430);
    QRect bounds;
    {
        TFView first;
        Open(first, path);
        // The whole toolbar shows, unless the screen is too narrow for it (without an icon
        // theme its buttons show their texts).
        const int room = first.screen()->availableGeometry().width() * 9 / 10;
        const int needed = first.ToolBar->sizeHint().width();
        QVERIFY(first.width() >= std::min(room, needed));
        QVERIFY(first.width() > 477 && first.height() > 350);
        // When the toolbar fits, its extension button, which would hide the buttons that do not
        // fit, must not be shown.
        if (needed < room) {
            const auto *more =
                first.ToolBar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            QVERIFY(more && !more->isVisible());
        }
        first.setGeometry(moved);
        // close succeeds at once, since nothing was changed and no question is asked.
        QVERIFY(first.close());
        // The bounds are read after closing, so they are the place and size the window was left
        // at.
        bounds = first.Bounds();
    }
    QCOMPARE(bounds, moved);
    // The second viewer is given those bounds when it is built and must open exactly there.
    TFView second(nullptr, bounds);
    Open(second, path);
    QCOMPARE(second.geometry(), moved);
}

void TestRSView::language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("captions"); // the toolbar
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QStringList>("dialogs"); // find, then replace
    QTest::addColumn<QString>("question");

    QTest::newRow("english")
        << "English" << QStringList{u"Open"_s,      u"Save"_s,          u"Save As"_s, u"Print"_s,
                                    u"Copy"_s,      u"Paste"_s,         u"Delete"_s,  u"Find"_s,
                                    u"Find Next"_s, u"Find Previous"_s, u"Replace"_s, u"Zoom In"_s,
                                    u"Zoom Out"_s,  u"Normal Size"_s}
        << QStringList{u"Copy"_s, u"Paste"_s, u"Delete"_s}
        << QStringList{u"Find"_s,         u"Match &case"_s, u"Whole &words only"_s,
                       u"&Find Next"_s,   u"Cancel"_s,      u"Direction"_s,
                       u"&Up"_s,          u"&Down"_s,       u"Fi&nd what:"_s,
                       u"Replace"_s,      u"Match &case"_s, u"Whole &words only"_s,
                       u"&Find Next"_s,   u"Cancel"_s,      u"&Replace"_s,
                       u"Replace &All"_s, u"Fi&nd what:"_s, u"Re&place with:"_s}
        << u"Confirm|The file has been changed. Save it before quitting?\nYes: Overwrites the "
           "file.\nNo: Drops the changes.\nCancel: Goes back to the text.|&No,&Yes,Cancel"_s;
    QTest::newRow("italian")
        << "Italiano"
        << QStringList{u"Apri"_s,
                       u"Salva"_s,
                       u"Salva con nome"_s,
                       u"Stampa"_s,
                       u"Copia"_s,
                       u"Incolla"_s,
                       u"Elimina"_s,
                       u"Trova"_s,
                       u"Trova successivo"_s,
                       u"Trova precedente"_s,
                       u"Sostituisci"_s,
                       u"Ingrandisci"_s,
                       u"Riduci"_s,
                       u"Dimensione normale"_s}
        << QStringList{u"Copia"_s, u"Incolla"_s, u"Elimina"_s}
        << QStringList{u"Trova"_s,
                       u"&Maiuscole/minuscole"_s,
                       u"Solo parole &intere"_s,
                       u"&Trova successivo"_s,
                       u"Annulla"_s,
                       u"Direzione"_s,
                       u"&Su"_s,
                       u"&Giù"_s,
                       u"T&rova:"_s,
                       u"Sostituisci"_s,
                       u"&Maiuscole/minuscole"_s,
                       u"Solo parole &intere"_s,
                       u"&Trova successivo"_s,
                       u"Annulla"_s,
                       u"&Sostituisci"_s,
                       u"Sostituisci t&utto"_s,
                       u"T&rova:"_s,
                       u"Sostituisci &con:"_s}
        << u"Conferma|Il file è stato modificato. Salvarlo prima di uscire?\nSì: Sovrascrive.\n"
           "No : Non registra le modifiche al file.\nAnnulla: Torna al testo.|&No,&Sì,Annulla"_s;
}

// Every caption and message of the viewer is in the language chosen, none in another.
void TestRSView::language()
{
    QFETCH(QString, language);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, question);
    // Italian is put back even when a check fails, because the other tests expect Italian strings.
    const auto restore = qScopeGuard([this] {
        LoadItalianTexts();
        m_translator.SetLanguage(QStringLiteral("Italiano"));
    });
    m_translator.SetLanguage(language);
    LoadCatalogue(language);

    const QString path = Write(QStringLiteral("language.nc"), "G0\r\n");
    TFView view;
    Open(view, path);
    QStringList shown;
    // Separators have no caption and are skipped.
    for (QAction *action : view.ToolBar->actions()) {
        if (!action->isSeparator())
            shown << action->text();
    }
    QCOMPARE(shown, captions);
    // The tooltips and the bottom bar from the language.
    CompareCaptions({{view.TbnOpen->toolTip(), 1171},
                     {view.TbnSave->toolTip(), 1172},
                     {view.TbnSaveAs->toolTip(), 1173},
                     {view.ChbxReadOnly->text(), 1174},
                     {view.BtnQuit->text(), 1175}},
                    language);
    shown.clear();
    for (QAction *action : view.PopMenuView->actions())
        shown << action->text();
    QCOMPARE(shown, menu);
    shown.clear();
    // The captions are collected in the order findChildren yields the children, so the expected
    // lists follow that order for each dialog.
    for (const QDialog *dialog :
         {static_cast<QDialog *>(view.FindDialog), static_cast<QDialog *>(view.ReplaceDialog)}) {
        shown << dialog->windowTitle();
        for (const QWidget *child : dialog->findChildren<QWidget *>()) {
            if (const auto *button = qobject_cast<const QAbstractButton *>(child))
                shown << button->text();
            else if (const auto *label = qobject_cast<const QLabel *>(child))
                shown << label->text();
            else if (const auto *box = qobject_cast<const QGroupBox *>(child))
                shown << box->title();
        }
    }
    QCOMPARE(shown, dialogs);

    view.ChbxReadOnly->click();
    Type(view.SynEdit, QStringLiteral("N1"));
    QStringList seen;
    // Cancel keeps the window open; the box is answered only so that its title, text and buttons
    // can be recorded.
    AnswerBox(QMessageBox::Cancel, &seen);
    QTest::mouseClick(view.BtnQuit, Qt::LeftButton);
    QCOMPARE(seen, QStringList{question});
}

QTEST_MAIN(TestRSView)
#include "tst_rsview.moc"
