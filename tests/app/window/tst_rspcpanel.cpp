/*
 * Drives a TPCPanel file browser over a fresh temporary folder for each test, with the Italian
 * translation loaded once, and sends it the same mouse and key events a user would. The tests
 * cover its listing, sort order, navigation, drive box, renaming, deletion, viewer signals,
 * display styles and folder watching. init builds the folder and a 500 x 600 panel. cleanup
 * destroys the panel before the folder, then fails the test if m_reports.messages is not empty. A
 * message box would block inside the action that opens it, so each test that expects one first
 * builds a BoxAnswerer, whose timer answers the box from inside that blocking loop. Names, IndexOf
 * and Select read and click the list through the column-0 text of its model.
 */
#include "app/window/RSFileModel.h"
#include "app/window/RSPCPanel.h"
#include "tests/ErrorReports.h"
#include "tests/WidgetTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace
{

// Expected titles of the panel's question and error boxes under the Italian translation that
// initTestCase installs; the deletion and failure tests compare seen titles against them.
const QString Warning = QStringLiteral("Avviso");
const QString ErrorTitle = QStringLiteral("Errore");

// Answers the message boxes that the panel opens, one answer per box, and records what they said.
class BoxAnswerer
{
public:
    // One record per box, taken before the answer is sent, so a test can check title, text and
    // icon after the box has gone.
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // The timer starts at once and fires every 5 ms, and it keeps firing while the test's own call
    // sits in the box's nested event loop. That is how a box opened by a synchronous action gets
    // answered, so the answerer must exist before that action runs.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        // The timer is also the context object, so the connection ends with the answerer and no
        // poll runs on a destroyed object.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Poll(); });
        m_timer.start();
    }

    QList<Seen> seen;
    int Remaining() const { return int(m_answers.size()); }

private:
    // Only the active modal widget is looked at, and a modal that is not a message box is ignored.
    // m_last keeps one open box from being recorded and answered again on later ticks. Because it
    // is a QPointer, a destroyed box reads as null, so a new box is never mistaken for the old
    // one.
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(qApp->activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        seen.append({box->windowTitle(), box->text(), box->icon()});
        // Once the script is used up, every further box gets Ok, so an unexpected box cannot hang
        // the test, and it still shows in seen. Example: answers {Yes} and two boxes give Yes,
        // then Ok.
        const QMessageBox::StandardButton answer =
            m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
        // The answer is posted with a zero delay and the box as context, so it runs inside the
        // box's own loop and is dropped if the box is already gone. A button the box lacks, such
        // as NoButton, rejects the box as closing its window would.
        QTimer::singleShot(0, box, [box, answer] {
            // Default stands for the Enter key.
            if (answer == QMessageBox::Default)
                QTest::keyClick(box, Qt::Key_Return);
            else if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
        });
    }

    // Taken from the front, one per new box.
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// Creates or truncates path and fills it with size bytes of 'x'. A failed open records the failure
// but returns only from this helper, so the calling test keeps running.
void WriteFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(QByteArray(size, 'x'));
}

// Sets the stored modification time (seconds since 1970 UTC) of a file or folder.
void SetTime(const QString &path, qint64 seconds)
{
    // utimensat takes the access time, then the modification time; both get the same seconds with
    // nanoseconds 0. AT_FDCWD and flags 0 resolve a relative path from the working directory and
    // follow a symbolic link.
    struct timespec times[2];
    times[0].tv_sec = time_t(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Seconds since 1970 for a UTC calendar time, whatever the machine's zone; for example Utc(2001,
// 1, 1) is 978307200.
qint64 Utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

// QtTest calls initTestCase once, then init, the test and cleanup around every test function and
// every data row of it.
class TestRSPCPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columns();
    void listing();
    void sorting_data();
    void sorting();
    void parentAtRoot();
    void goToFolder();
    void newFolderTwice();
    void rename_data();
    void rename();
    void deleteEntries_data();
    void deleteEntries();
    void deleteNonEmptyFolder();
    void doubleClick();
    void viewFileAndSelection();
    void displayStyles_data();
    void displayStyles();
    void driveChange();
    void unreadableFolder();
    void followsTheFolder();

private:
    // The temporary folder with exactly one trailing slash, the form CurrentFolder reports, so the
    // two can be compared as plain strings.
    QString Folder() const { return WithSlash(m_dir->path()); }
    static QString WithSlash(const QString &p) { return p.endsWith(u'/') ? p : p + u'/'; }
    // Column-0 texts of every row in model order, which the tests take as the order the list
    // shows.
    QStringList Names() const;
    // First row whose column-0 text equals name, or an invalid index; tests wait on that
    // invalidity to see an entry appear or go.
    QModelIndex IndexOf(const QString &name) const;
    void Select(const QStringList &names);
    void Show();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TPCPanel> m_panel;
    Reports m_reports;
};

void TestRSPCPanel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The browser's messages and the name of a new folder follow the language.
    InstallTranslations(u"Italiano"_qs);
}

void TestRSPCPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_panel = std::make_unique<TPCPanel>();
    m_panel->resize(500, 600);
    m_reports.messages.clear();
}

void TestRSPCPanel::cleanup()
{
    m_panel.reset();
    m_dir.reset();
    QVERIFY2(m_reports.messages.isEmpty(), qPrintable(m_reports.messages.join(u'\n')));
}

QStringList TestRSPCPanel::Names() const
{
    QStringList names;
    const QAbstractItemModel *model = m_panel->LvFileList->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

QModelIndex TestRSPCPanel::IndexOf(const QString &name) const
{
    const QAbstractItemModel *model = m_panel->LvFileList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return model->index(row, 0);
    }
    return {};
}

// Selects entries as the user does: a click on the first, Ctrl+click on the others.
void TestRSPCPanel::Select(const QStringList &names)
{
    // scrollTo comes first because visualRect of an off-screen row lies outside the viewport, and
    // the click would miss. The point is a fixed offset inside the item's rectangle. A plain click
    // on the first name replaces any earlier selection.
    QAbstractItemView *list = m_panel->LvFileList;
    for (int i = 0; i < names.size(); ++i) {
        const QModelIndex index = IndexOf(names[i]);
        QVERIFY2(index.isValid(), qPrintable(names[i]));
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).topLeft() + QPoint(25, 4);
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          i == 0 ? Qt::NoModifier : Qt::ControlModifier, at);
    }
}

// Waits until the window is really exposed, then activates it and focuses the list, so clicks land
// on laid-out items and the name editor can take focus.
void TestRSPCPanel::Show()
{
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    m_panel->activateWindow();
    m_panel->LvFileList->setFocus();
}

// The column widths at start, and the titles that the language loader puts on the model.
void TestRSPCPanel::columns()
{
    QHeaderView *header = m_panel->LvFileList->Header();
    // A fresh panel is expected to give 200, 65 and 120 pixels to name, size and date.
    QCOMPARE(header->sectionSize(0), 200);
    QCOMPARE(header->sectionSize(1), 65);
    QCOMPARE(header->sectionSize(2), 120);
    QAbstractItemModel *model = m_panel->LvFileList->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Nome"_qs);
    // A title set on the model must survive the folder read below, which must not reset titles or
    // user widths.
    QVERIFY(model->setHeaderData(1, Qt::Horizontal, u"Size"_qs));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Size"_qs);
    // Re-reading a folder keeps the widths the user gave.
    header->resizeSection(0, 150);
    m_panel->GoToFolder(Folder());
    QCOMPARE(header->sectionSize(0), 150);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Size"_qs);
    QCOMPARE(header->sectionSize(1), 65);
    QCOMPARE(header->sectionSize(2), 120);

    // The size and date columns grow to show their widest text whole.
    {
        QFile big(Folder() + u"big.nc"_qs);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(120148000000)); // sparse: takes no room
    }
    m_panel->GoToFolder(Folder());
    const QFontMetrics metrics = m_panel->LvFileList->fontMetrics();
    const QModelIndex entry = IndexOf(u"big.nc"_qs);
    const QString size = entry.siblingAtColumn(1).data().toString();
    const QString date = entry.siblingAtColumn(2).data().toString();
    // The size text has one trailing blank and no digit grouping: 120148000000 bytes show as
    // "120148000000 ".
    QCOMPARE(size, u"120148000000 "_qs);
    // At least 6 px beyond the text's advance is required; a wider column also passes.
    QVERIFY2(header->sectionSize(1) >= metrics.horizontalAdvance(size) + 6,
             qPrintable(QString::number(header->sectionSize(1))));
    QVERIFY2(header->sectionSize(2) >= metrics.horizontalAdvance(date) + 6,
             qPrintable(QString::number(header->sectionSize(2))));
    // Growing size and date leaves the name column at the user's 150.
    QCOMPARE(header->sectionSize(0), 150);

    // A longer title (another language) widens its column at once.
    const QString title = u"Dimensione del file in byte"_qs;
    QVERIFY(model->setHeaderData(1, Qt::Horizontal, title));
    // Measured with the header's own font, since the header draws the title.
    QVERIFY2(header->sectionSize(1) > header->fontMetrics().horizontalAdvance(title),
             qPrintable(QString::number(header->sectionSize(1))));
}

// Hidden files are listed, "." and ".." never; a folder has no size, an empty file "0 ". The
// hidden files of a program still coming in (the server's, a receive's) are no programs: they
// are left out, names that only look like them are not.
void TestRSPCPanel::listing()
{
    const QString f = Folder();
    WriteFile(f + u".hidden"_qs, 3);
    WriteFile(f + u"empty"_qs, 0);
    // Of the four look-alike names, only the two hidden ones with a hex tail are expected to be
    // left out; the hidden notes file and the unhidden part file stay listed.
    WriteFile(f + u".vespira-receive-3fa9c01d2b"_qs, 40);
    WriteFile(f + u".O1000.NC.part-7e2f"_qs, 40);
    WriteFile(f + u".vespira-receive-notes"_qs, 1);
    WriteFile(f + u"O1000.NC.part-7e2f"_qs, 1);
    QVERIFY(QDir(f).mkdir(u"sub"_qs));
    SetTime(f + u"empty"_qs, Utc(2002, 3, 4, 5, 6, 7));
    // Passed without a trailing slash; CurrentFolder comes back with one.
    m_panel->GoToFolder(m_dir->path());
    QCOMPARE(m_panel->CurrentFolder(), f);
    // The folder comes first, then the files by name compared as capitals, where "." sorts before
    // any letter, so ".HIDDEN" < ".VES..." < "EMPTY" < "O1000...".
    QCOMPARE(Names(), (QStringList{u"sub"_qs, u".hidden"_qs, u".vespira-receive-notes"_qs,
                                   u"empty"_qs, u"O1000.NC.part-7e2f"_qs}));
    // The path label shows the folder after two leading blanks.
    QCOMPARE(m_panel->PnlPCDirectory->text(), u"  "_qs + f);
    const QModelIndex sub = IndexOf(u"sub"_qs);
    const QModelIndex empty = IndexOf(u"empty"_qs);
    QCOMPARE(sub.siblingAtColumn(1).data().toString(), QString());
    QCOMPARE(empty.siblingAtColumn(1).data().toString(), u"0 "_qs);
    // Built with FileDateText from the same seconds, so the check follows that function's format
    // and time zone instead of a fixed string.
    QCOMPARE(empty.siblingAtColumn(2).data().toString(), FileDateText(Utc(2002, 3, 4, 5, 6, 7)));
    QVERIFY(m_panel->IsFolder(u"sub"_qs));
    QVERIFY(!m_panel->IsFolder(u"empty"_qs));
    QVERIFY(!sub.data(Qt::DecorationRole).value<QIcon>().isNull());
}

void TestRSPCPanel::sorting_data()
{
    // Traced from the expected rows: folders come before files in every column, and ties fall back
    // to the name. By date, b and _u share 2003, so B comes before _U.
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("expected");
    // Folders Zeta (2001) and alpha (2005); files b 30 bytes (2003), C 10 (2002), d 10 (2004),
    // _u 5 (2003). Letters compare as capitals, so "_" (95) comes after every letter.
    QTest::newRow("name") << 0 << QStringList{u"alpha"_qs, u"Zeta"_qs, u"b"_qs,
                                              u"C"_qs,     u"d"_qs,    u"_u"_qs};
    // Folders alpha and Zeta have no size and keep name order; then _u 5, C 10, d 10 (tie broken
    // by name: C before D), b 30.
    QTest::newRow("size") << 1 << QStringList{u"alpha"_qs, u"Zeta"_qs, u"_u"_qs,
                                              u"C"_qs,     u"d"_qs,    u"b"_qs};
    // Folders by date: Zeta 2001, alpha 2005; then files C 2002, b 2003, _u 2003, d 2004.
    QTest::newRow("date") << 2 << QStringList{u"Zeta"_qs, u"alpha"_qs, u"C"_qs,
                                              u"b"_qs,    u"_u"_qs,    u"d"_qs};
}

void TestRSPCPanel::sorting()
{
    QFETCH(int, column);
    QFETCH(QStringList, expected);
    const QString f = Folder();
    struct File {
        const char *name;
        qint64 size;
        int year;
    };
    // Each time is noon on 1 June of the file's year, so b and _u have exactly the same date and
    // the tie rule decides.
    for (const File &file :
         {File{"b", 30, 2003}, File{"C", 10, 2002}, File{"d", 10, 2004}, File{"_u", 5, 2003}}) {
        WriteFile(f + QLatin1String(file.name), file.size);
        SetTime(f + QLatin1String(file.name), Utc(file.year, 6, 1, 12));
    }
    QVERIFY(QDir(f).mkdir(u"Zeta"_qs));
    QVERIFY(QDir(f).mkdir(u"alpha"_qs));
    SetTime(f + u"Zeta"_qs, Utc(2001, 1, 1));
    SetTime(f + u"alpha"_qs, Utc(2005, 1, 1));
    // The header can only be clicked and checked for visibility once the window is shown.
    Show();
    m_panel->GoToFolder(f);
    QHeaderView *header = m_panel->LvFileList->Header();
    QVERIFY(header->isVisible());
    // Clicks 10 px into the chosen section, halfway down, which lands in that section whatever its
    // width.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    QCOMPARE(m_panel->SortColumn(), column);
    QCOMPARE(Names(), expected);
    // A second click keeps the order (ascending only), and so does a refresh.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    m_panel->ActReadDir->trigger();
    QCOMPARE(Names(), expected);
}

void TestRSPCPanel::parentAtRoot()
{
    const QString f = Folder();
    QVERIFY(QDir(f).mkpath(u"one/two"_qs));
    // The volume source lists "/" and the temp folder, so the temp folder counts as a drive root,
    // and going up stops there although its real parent exists.
    m_panel->SetVolumeSource([f] { return QStringList{u"/"_qs, f}; });
    m_panel->GoToFolder(f + u"one/two"_qs);
    // Both volumes contain the path; the test expects the temp folder, not "/", as its drive.
    QCOMPARE(m_panel->CurrentDrive(), f);
    QCOMPARE(m_panel->DcbPCDriveList->currentText(), f);
    QVERIFY(m_panel->ActPreviousDir->isEnabled());
    m_panel->ActPreviousDir->trigger();
    QCOMPARE(m_panel->CurrentFolder(), f + u"one/"_qs);
    QCOMPARE(Names(), QStringList{u"two"_qs});
    m_panel->ActPreviousDir->trigger();
    QCOMPARE(m_panel->CurrentFolder(), f);
    QVERIFY(!m_panel->ActPreviousDir->isEnabled());
    // A further trigger while the action is disabled leaves the folder as it is.
    m_panel->ActPreviousDir->trigger();
    QCOMPARE(m_panel->CurrentFolder(), f);

    // At "/", the root is its own drive, so there is no parent step either.
    m_panel->GoToFolder(u"/"_qs);
    QCOMPARE(m_panel->CurrentDrive(), u"/"_qs);
    QVERIFY(!m_panel->ActPreviousDir->isEnabled());
}

void TestRSPCPanel::goToFolder()
{
    const QString f = Folder();
    QVERIFY(QDir(f).mkpath(u"a/b"_qs));
    // The ".." step is resolved: "a/b/../b" ends as "a/b/" with one trailing slash.
    m_panel->GoToFolder(f + u"a/b/../b"_qs);
    QCOMPARE(m_panel->CurrentFolder(), f + u"a/b/"_qs);
    // A folder that does not exist leaves the current one, and the list is read again.
    WriteFile(f + u"a/b/new"_qs, 1);
    m_panel->GoToFolder(f + u"missing"_qs);
    QCOMPARE(m_panel->CurrentFolder(), f + u"a/b/"_qs);
    QCOMPARE(Names(), QStringList{u"new"_qs});
    // An empty path is treated like a missing folder.
    m_panel->GoToFolder(QString());
    QCOMPARE(m_panel->CurrentFolder(), f + u"a/b/"_qs);
}

// The new folder gets the fixed name and its name editor at once; a second one before the first
// was renamed fails.
void TestRSPCPanel::newFolderTwice()
{
    const QString f = Folder();
    WriteFile(f + u"prog.nc"_qs, 5);
    Show();
    m_panel->GoToFolder(f);
    m_panel->ActNewDir->trigger();
    // The default name comes from the installed translation.
    QVERIFY(QFileInfo(f + u"Nuova cartella"_qs).isDir());
    QVERIFY(m_panel->LvFileList->IsEditing());
    // While the name is being edited, the new folder is expected at the end of the list, not
    // sorted in place.
    QCOMPARE(Names().last(), u"Nuova cartella"_qs);
    auto *editor = m_panel->LvFileList->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Focus reaches the editor through the event loop, hence the waiting check.
    QTRY_VERIFY(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, u"Lavori"_qs);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo(f + u"Lavori"_qs).isDir());
    QVERIFY(!QFileInfo::exists(f + u"Nuova cartella"_qs));
    // Once renamed, the folder sorts before the file: "LAVORI" < "PROG.NC".
    QCOMPARE(Names(), (QStringList{u"Lavori"_qs, u"prog.nc"_qs}));

    // Cancelled editing keeps the name; a second new folder then fails.
    m_panel->ActNewDir->trigger();
    editor = m_panel->LvFileList->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!m_panel->LvFileList->IsEditing());
    QVERIFY(QFileInfo(f + u"Nuova cartella"_qs).isDir());
    // The second creation fails because the default name already exists. The answerer is built
    // first because the error box blocks inside the trigger.
    BoxAnswerer answerer({QMessageBox::Ok});
    m_panel->ActNewDir->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, ErrorTitle);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer.seen[0].text, u"Impossibile creare la cartella"_qs);
    // The cancelled folder is still last, out of name order, and the failed creation added
    // nothing.
    QCOMPARE(Names(), (QStringList{u"Lavori"_qs, u"prog.nc"_qs, u"Nuova cartella"_qs}));
}

void TestRSPCPanel::rename_data()
{
    // Each row types over "a.nc" in a folder holding a.nc (1 byte), b.nc (2 bytes) and sub;
    // renamed says whether a.nc must end up under the typed name.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("existing file") << u"b.nc"_qs << false;
    QTest::newRow("existing folder") << u"sub"_qs << false;
    QTest::newRow("into a subfolder") << u"sub/a.nc"_qs << false;
    QTest::newRow("parent") << u"../a.nc"_qs << false;
    QTest::newRow("dot dot") << u".."_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks, accents, # and ,") << u"pezzo 1 àè#,x.nc"_qs << true;
    QTest::newRow("unchanged") << u"a.nc"_qs << true;
}

void TestRSPCPanel::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, renamed);
    const QString f = Folder();
    WriteFile(f + u"a.nc"_qs, 1);
    WriteFile(f + u"b.nc"_qs, 2);
    QVERIFY(QDir(f).mkdir(u"sub"_qs));
    Show();
    m_panel->GoToFolder(f);
    // F2 on the selected entry opens the name editor that the test then fills.
    Select({u"a.nc"_qs});
    QTest::keyClick(m_panel->LvFileList, Qt::Key_F2);
    auto *editor = m_panel->LvFileList->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"a.nc"_qs);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!m_panel->LvFileList->IsEditing());

    // Whatever was typed, b.nc keeps its 2 bytes, and nothing has moved into sub or the parent
    // folder.
    QCOMPARE(QFileInfo(f + u"b.nc"_qs).size(), 2);
    QVERIFY(!QFileInfo::exists(f + u"sub/a.nc"_qs));
    QVERIFY(!QFileInfo::exists(QDir::cleanPath(f + u"../a.nc"_qs)));
    if (renamed) {
        QVERIFY(QFileInfo(f + typed).isFile());
        QCOMPARE(QFileInfo(f + typed).size(), 1);
        // The new name sorts after b.nc ("PEZZO" > "B.NC"); the unchanged row keeps a.nc before
        // b.nc.
        const QStringList expected = typed == u"a.nc"_qs
                                         ? QStringList{u"sub"_qs, u"a.nc"_qs, u"b.nc"_qs}
                                         : QStringList{u"sub"_qs, u"b.nc"_qs, typed};
        QCOMPARE(Names(), expected);
        // The selection follows the entry to its new name.
        QCOMPARE(m_panel->SelectedFileNames(), QStringList{typed});
    } else {
        QVERIFY(QFileInfo(f + u"a.nc"_qs).isFile());
        QCOMPARE(Names(), (QStringList{u"sub"_qs, u"a.nc"_qs, u"b.nc"_qs}));
    }
}

void TestRSPCPanel::deleteEntries_data()
{
    // answers feed the boxes in order, asked lists the texts the boxes must show, and left lists
    // the names that must remain, in list order.
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("left");
    using B = QMessageBox;
    // YesToAll on the first question deletes all three selected files without further boxes.
    QTest::newRow("All") << QList<B::StandardButton>{B::YesToAll}
                         << QStringList{u"Eliminare : f 1,#.nc"_qs} << QStringList{u"keep"_qs};
    // Only the Yes on the second question deletes, so g.nc alone goes.
    QTest::newRow("No Yes No") << QList<B::StandardButton>{B::No, B::Yes, B::No}
                               << QStringList{u"Eliminare : f 1,#.nc"_qs, u"Eliminare : g.nc"_qs,
                                              u"Eliminare : h.nc"_qs}
                               << QStringList{u"f 1,#.nc"_qs, u"h.nc"_qs, u"keep"_qs};
    // The second box is rejected through NoButton. That keeps g.nc but does not stop the third
    // question, whose Yes deletes h.nc.
    QTest::newRow("box closed") << QList<B::StandardButton>{B::Yes, B::NoButton, B::Yes}
                                << QStringList{u"Eliminare : f 1,#.nc"_qs, u"Eliminare : g.nc"_qs,
                                               u"Eliminare : h.nc"_qs}
                                << QStringList{u"g.nc"_qs, u"keep"_qs};
    // Enter, pressed out of habit, deletes nothing.
    QTest::newRow("Enter") << QList<B::StandardButton>{B::Default, B::Default, B::Default}
                           << QStringList{u"Eliminare : f 1,#.nc"_qs, u"Eliminare : g.nc"_qs,
                                          u"Eliminare : h.nc"_qs}
                           << QStringList{u"f 1,#.nc"_qs, u"g.nc"_qs, u"h.nc"_qs, u"keep"_qs};
}

// The Delete key asks per selected entry, in list order, unless All was answered.
void TestRSPCPanel::deleteEntries()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, left);
    const QString f = Folder();
    for (const QString &name : {u"f 1,#.nc"_qs, u"g.nc"_qs, u"h.nc"_qs, u"keep"_qs})
        WriteFile(f + name, 4);
    Show();
    m_panel->GoToFolder(f);
    // Selected out of list order, h first, so the asked order shows the questions follow the list,
    // not the clicks.
    Select({u"h.nc"_qs, u"f 1,#.nc"_qs, u"g.nc"_qs});
    BoxAnswerer answerer(answers);
    QTest::keyClick(m_panel->LvFileList, Qt::Key_Delete);
    QStringList texts;
    for (const auto &box : std::as_const(answerer.seen)) {
        QCOMPARE(box.title, Warning);
        QCOMPARE(box.icon, QMessageBox::Warning);
        texts << box.text;
    }
    QCOMPARE(texts, asked);
    QCOMPARE(Names(), left);
    // Both sides are sorted, so only the set of file names on disk is compared with the list.
    QStringList onDisk = QDir(f).entryList(QDir::Files);
    onDisk.sort();
    QStringList sortedLeft = left;
    sortedLeft.sort();
    QCOMPARE(onDisk, sortedLeft);
    // After deleting, no entry remains selected.
    QVERIFY(m_panel->LvFileList->selectionModel()->selectedIndexes().isEmpty());
}

void TestRSPCPanel::deleteNonEmptyFolder()
{
    const QString f = Folder();
    QVERIFY(QDir(f).mkpath(u"full/inner"_qs));
    QVERIFY(QDir(f).mkdir(u"vuota"_qs));
    WriteFile(f + u"x.nc"_qs, 1);
    Show();
    m_panel->GoToFolder(f);
    Select({u"full"_qs, u"vuota"_qs, u"x.nc"_qs});
    {
        // YesToAll at the first question covers all three entries. Removing full fails, and its
        // error box takes the Ok. Only two boxes appear, so that failure neither stops vuota and
        // x.nc from going nor asks again.
        BoxAnswerer answerer({QMessageBox::YesToAll, QMessageBox::Ok});
        QTest::keyClick(m_panel->LvFileList, Qt::Key_Delete);
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[0].text, u"Eliminare : full"_qs);
        QCOMPARE(answerer.seen[1].title, ErrorTitle);
        QCOMPARE(answerer.seen[1].icon, QMessageBox::Critical);
        QCOMPARE(answerer.seen[1].text,
                 u"Impossibile eliminare la cartella.\nCartella non vuota o protetta."_qs);
    }
    QCOMPARE(Names(), QStringList{u"full"_qs});
    QVERIFY(QFileInfo(f + u"full/inner"_qs).isDir());
    QVERIFY(!QFileInfo::exists(f + u"vuota"_qs));
    QVERIFY(!QFileInfo::exists(f + u"x.nc"_qs));
    QVERIFY(m_panel->LvFileList->selectionModel()->selectedIndexes().isEmpty());

    // A link to a folder is removed itself; the folder it names stays whole.
    QVERIFY(QFile::link(f + u"full"_qs, f + u"link"_qs));
    m_panel->ActReadDir->trigger();
    QVERIFY(m_panel->IsFolder(u"link"_qs));
    Select({u"link"_qs});
    BoxAnswerer yes({QMessageBox::Yes});
    QTest::keyClick(m_panel->LvFileList, Qt::Key_Delete);
    QCOMPARE(yes.seen.size(), 1);
    // The link is gone, and inner still exists, so the deletion did not reach through the link
    // into full.
    QVERIFY(!QFileInfo(f + u"link"_qs).isSymLink());
    QVERIFY(QFileInfo(f + u"full/inner"_qs).isDir());
}

void TestRSPCPanel::doubleClick()
{
    const QString f = Folder();
    QVERIFY(QDir(f).mkpath(u"Prog 2#/inner"_qs));
    Show();
    m_panel->GoToFolder(f);
    const QModelIndex index = IndexOf(u"Prog 2#"_qs);
    const QPoint at = m_panel->LvFileList->visualRect(index).topLeft() + QPoint(25, 4);
    // A single click first selects the entry, as a real double-click starts with one. The blank
    // and "#" in the name must reach the folder path unchanged.
    QTest::mouseClick(m_panel->LvFileList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_panel->LvFileList->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_panel->CurrentFolder(), f + u"Prog 2#/"_qs);
    QCOMPARE(m_panel->PnlPCDirectory->text(), u"  "_qs + f + u"Prog 2#/"_qs);
    QCOMPARE(Names(), QStringList{u"inner"_qs});
    // After going down one level, Previous becomes available.
    QVERIFY(m_panel->ActPreviousDir->isEnabled());
}

// F3, the pop-up entry and a double-click on a file ask for the viewer; a folder or no selection
// does nothing. The selected files come in list order, folders left out.
void TestRSPCPanel::viewFileAndSelection()
{
    const QString f = Folder();
    WriteFile(f + u"z.nc"_qs, 1);
    WriteFile(f + u"pezzo è,#.nc"_qs, 1);
    QVERIFY(QDir(f).mkdir(u"dir"_qs));
    Show();
    m_panel->GoToFolder(f);
    QSignalSpy spy(m_panel.get(), &TPCPanel::ViewFileRequested);
    // With nothing selected, F3 emits nothing.
    QTest::keyClick(m_panel->LvFileList, Qt::Key_F3);
    QCOMPARE(spy.count(), 0);
    Select({u"dir"_qs});
    QTest::keyClick(m_panel->LvFileList, Qt::Key_F3);
    QCOMPARE(spy.count(), 0);
    // Clicked in the order z, dir, pezzo. SelectedFileNames still gives files in list order and
    // drops the folder: "PEZZO" sorts before "Z".
    Select({u"z.nc"_qs, u"dir"_qs, u"pezzo è,#.nc"_qs});
    QCOMPARE(m_panel->SelectedFileNames(), (QStringList{u"pezzo è,#.nc"_qs, u"z.nc"_qs}));
    // DeselectEntry removes one name from the selection without a click; dir stays selected and is
    // first in list order.
    m_panel->DeselectEntry(u"pezzo è,#.nc"_qs);
    QCOMPARE(m_panel->SelectedFileNames(), QStringList{u"z.nc"_qs});
    // The command looks at the first selected entry only: here the folder.
    QTest::keyClick(m_panel->LvFileList, Qt::Key_F3);
    QCOMPARE(spy.count(), 0);
    m_panel->DeselectEntry(u"dir"_qs);
    QTest::keyClick(m_panel->LvFileList, Qt::Key_F3);
    QCOMPARE(spy.count(), 1);
    // The signal carries the full path, not the bare name.
    QCOMPARE(spy[0][0].toString(), f + u"z.nc"_qs);
    Select({u"pezzo è,#.nc"_qs});
    // The pop-up menu entry asks for the viewer just as F3 does.
    m_panel->PmnuDisplay->trigger();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy[1][0].toString(), f + u"pezzo è,#.nc"_qs);

    // The mouse over the list names the entry under it (the thumbnail follows it), or none.
    QSignalSpy hover(m_panel.get(), &TPCPanel::FileListMouseMove);
    QWidget *viewport = m_panel->LvFileList->viewport();
    // Moving to the middle of a row's rectangle must name that row; the signal arrives through the
    // event loop, so the test waits.
    QTest::mouseMove(viewport, m_panel->LvFileList->visualRect(IndexOf(u"z.nc"_qs)).center());
    QTRY_VERIFY(!hover.isEmpty());
    QCOMPARE(hover.last()[0].toString(), u"z.nc"_qs);
    // A point 5 px above the viewport's bottom is expected to lie below all three rows, where no
    // entry is; the signal then carries an empty name.
    QTest::mouseMove(viewport, QPoint(10, viewport->height() - 5));
    QTRY_COMPARE(hover.last()[0].toString(), QString());
}

void TestRSPCPanel::displayStyles_data()
{
    // code goes to SetFileListDisplay, shown is what FileListDisplay must then report, and button
    // is the objectName of the one action that must be checked. Codes 0 to 3 map to themselves; 7
    // and -1 fall back to details (2).
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("button");
    QTest::newRow("small icons") << 0 << 0 << u"ActSmallIcon"_qs;
    QTest::newRow("list") << 1 << 1 << u"ActList"_qs;
    QTest::newRow("details") << 2 << 2 << u"ActDetail"_qs;
    QTest::newRow("large icons") << 3 << 3 << u"ActIcon"_qs;
    QTest::newRow("unknown") << 7 << 2 << u"ActDetail"_qs;
    QTest::newRow("negative") << -1 << 2 << u"ActDetail"_qs;
}

void TestRSPCPanel::displayStyles()
{
    QFETCH(int, code);
    QFETCH(int, shown);
    QFETCH(QString, button);
    WriteFile(Folder() + u"a.nc"_qs, 1);
    Show();
    m_panel->GoToFolder(Folder());
    // Another style is set first, so a fall-back to details shows as a real change, not as a style
    // left over from before.
    if (code != 3)
        m_panel->SetFileListDisplay(3);
    else
        m_panel->SetFileListDisplay(2);
    m_panel->SetFileListDisplay(code);
    QCOMPARE(m_panel->FileListDisplay(), shown);
    // Exactly one of the four actions may be checked, and it must be the expected one.
    int checked = 0;
    for (QAction *action :
         {m_panel->ActIcon, m_panel->ActSmallIcon, m_panel->ActList, m_panel->ActDetail}) {
        checked += action->isChecked();
        QCOMPARE(action->isChecked(), action->objectName() == button);
    }
    QCOMPARE(checked, 1);
    // The column header is visible only in the details style.
    QCOMPARE(m_panel->LvFileList->Header()->isVisible(), shown == 2);
    // The toolbar buttons switch the same way.
    QTest::mouseClick(m_panel->TbrPC->widgetForAction(m_panel->ActList), Qt::LeftButton);
    QCOMPARE(m_panel->FileListDisplay(), 1);
    QVERIFY(m_panel->ActList->isChecked() && !m_panel->ActDetail->isChecked());
}

void TestRSPCPanel::driveChange()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString a = Folder();
    const QString b = WithSlash(other.path());
    QVERIFY(QDir(a).mkdir(u"sub"_qs));
    WriteFile(b + u"on b"_qs, 1);
    // The lambda holds volumes by reference, so removing an entry later changes what the panel
    // gets on its next query.
    QStringList volumes{u"/"_qs, a, b};
    m_panel->SetVolumeSource([&volumes] { return volumes; });
    // Setting the source fills the drive box at once with all three volumes.
    QCOMPARE(m_panel->DcbPCDriveList->count(), 3);
    Show();
    m_panel->SetShown(true);
    m_panel->GoToFolder(a + u"sub"_qs);
    QCOMPARE(m_panel->CurrentDrive(), a);
    QCOMPARE(m_panel->DcbPCDriveList->currentText(), a);

    // Down to the next volume: its root; up again: the folder left there.
    m_panel->DcbPCDriveList->setFocus();
    // Down from a moves to the next entry, b, and the panel goes to b's root.
    QTest::keyClick(m_panel->DcbPCDriveList, Qt::Key_Down);
    QCOMPARE(m_panel->CurrentDrive(), b);
    QCOMPARE(m_panel->CurrentFolder(), b);
    QCOMPARE(Names(), QStringList{u"on b"_qs});
    // After the change, focus passes to the list.
    QVERIFY(m_panel->LvFileList->hasFocus());
    m_panel->DcbPCDriveList->setFocus();
    // Up returns to a and to a/sub, the folder last shown there, not to a's root.
    QTest::keyClick(m_panel->DcbPCDriveList, Qt::Key_Up);
    QCOMPARE(m_panel->CurrentFolder(), a + u"sub/"_qs);
    QCOMPARE(m_panel->CurrentDrive(), a);

    // The volume goes away: error naming it, the box back on the current volume.
    volumes.removeLast();
    BoxAnswerer answerer({QMessageBox::Ok});
    m_panel->DcbPCDriveList->setFocus();
    QTest::keyClick(m_panel->DcbPCDriveList, Qt::Key_Down);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, ErrorTitle);
    QCOMPARE(answerer.seen[0].text, u"Unità \""_qs + b + u"\" non disponibile"_qs);
    // After the error, the box shows the current volume again, and the folder is unchanged.
    QCOMPARE(m_panel->DcbPCDriveList->currentText(), a);
    QCOMPARE(m_panel->CurrentFolder(), a + u"sub/"_qs);
    QCOMPARE(m_panel->CurrentDrive(), a);
}

// A folder that cannot be read shows an empty list, without a message.
void TestRSPCPanel::unreadableFolder()
{
    const QString f = Folder();
    QVERIFY(QDir(f).mkdir(u"closed"_qs));
    WriteFile(f + u"closed/secret"_qs, 1);
    // Leaves only owner write permission: no read and no search.
    QVERIFY(QFile::setPermissions(f + u"closed"_qs, QFileDevice::WriteOwner));
    // If the listing still succeeds, the permissions cannot make the folder unreadable for this
    // user. Read, write and search rights are given back before skipping, so the temporary folder
    // can be removed.
    if (QDir(f + u"closed"_qs).entryList(QDir::Files).size() == 1) {
        QFile::setPermissions(f + u"closed"_qs, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        QSKIP("permissions do not stop this user from reading a folder");
    }
    // Empty script: any box would be recorded, and the test needs seen to stay empty.
    BoxAnswerer answerer({});
    m_panel->GoToFolder(f + u"closed"_qs);
    QCOMPARE(m_panel->CurrentFolder(), f + u"closed/"_qs);
    QVERIFY(Names().isEmpty());
    QVERIFY(answerer.seen.isEmpty());
    // Rights are restored so cleanup can delete the folder.
    QFile::setPermissions(f + u"closed"_qs,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// QTEST_MAIN creates the QApplication that widgets need. The moc include supplies the Q_OBJECT
// code of the test class; the member defined below is an ordinary definition and still runs as a
// slot.
QTEST_MAIN(TestRSPCPanel)
#include "tst_rspcpanel.moc"

// What another program does in the shown folder shows without a refresh, the selection, the
// current entry and the scroll position kept.
void TestRSPCPanel::followsTheFolder()
{
    const QString f = Folder();
    // 300 files, O0000.nc to O0299.nc, make the list tall enough to scroll.
    for (int i = 0; i < 300; ++i)
        WriteFile(f + u"O%1.nc"_qs.arg(i, 4, 10, QLatin1Char('0')), 1);
    Show();
    m_panel->GoToFolder(f);
    // The current index is the last clicked row, O0152.nc.
    Select({u"O0150.nc"_qs, u"O0152.nc"_qs});
    QScrollBar *scroll = m_panel->LvFileList->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // Scrolled to mid-range, so an unchanged value shows the position survived the update.
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();
    const QString current = m_panel->LvFileList->currentIndex().data().toString();
    QCOMPARE(current, u"O0152.nc"_qs);

    // A-new.nc sorts first and O0299.nc was last, so both changes lie outside the middle of the
    // list, yet the position must not move.
    WriteFile(f + u"A-new.nc"_qs, 5);
    QVERIFY(QFile::remove(f + u"O0299.nc"_qs));
    // The change arrives through the event loop, not at once, so the checks wait.
    QTRY_VERIFY(IndexOf(u"A-new.nc"_qs).isValid());
    QTRY_VERIFY(!IndexOf(u"O0299.nc"_qs).isValid());
    QCOMPARE(m_panel->SelectedFileNames(), (QStringList{u"O0150.nc"_qs, u"O0152.nc"_qs}));
    QCOMPARE(m_panel->LvFileList->currentIndex().data().toString(), current);
    QCOMPARE(scroll->value(), position);

    // Once another folder is shown, the list follows that one.
    QVERIFY(QDir(f).mkdir(u"sub"_qs));
    QTRY_VERIFY(IndexOf(u"sub"_qs).isValid());
    m_panel->GoToFolder(f + u"sub"_qs);
    // B-new.nc goes into the folder no longer shown and must not appear; the test waits for
    // inside.nc and then expects it alone.
    WriteFile(f + u"B-new.nc"_qs, 5);
    WriteFile(f + u"sub/inside.nc"_qs, 5);
    QTRY_VERIFY(IndexOf(u"inside.nc"_qs).isValid());
    QCOMPARE(Names(), QStringList{u"inside.nc"_qs});
}
