/*
 * Drives the folder picker through its modal loop to check its Italian captions, the folder and
 * file it opens on for each kind of start path, what OK, Cancel and the close box return, and
 * making a subfolder. initTestCase builds a temporary tree with program/, cnc/tornio/ and an empty
 * cnc/o1000.nc, and every data row names paths relative to that root. Each test registers a
 * WhenModal callback before calling Execute. The callback reads the dialog's state into locals and
 * closes it, and the checks on those locals run only after Execute returns.
 */
#include "config/RSSeldir.h"
#include "platform/Folders.h"
#include "tests/WidgetTest.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace
{

// The names that the file list shows.
QStringList listed(const QListView *view)
{
    QStringList names;
    // Rows are read under the view's root index, so the result is the entries of the folder the
    // list shows, not the whole model.
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

} // namespace

class TestRSSeldir : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root; // with a trailing "/"

private slots:
    void initTestCase()
    {
        LoadItalianTexts();
        // The trailing slash lets every data row append a relative path directly.
        m_root = m_dir.path() + u'/';
        QVERIFY(QDir().mkpath(m_root + u"program"_s));
        QVERIFY(QDir().mkpath(m_root + u"cnc/tornio"_s));
        QFile program(m_root + u"cnc/o1000.nc"_s);
        // Opening for writing creates the empty file that the "a file" row starts from.
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The folder passed here is the one the "empty" row expects the picker to open on.
        SetFolders(m_root + u"program/"_s, u"vespira"_s, m_root + u"program/"_s);
    }

    void captions()
    {
        TFSelectDir picker;
        CompareCaptions({{picker.windowTitle(), 1111},
                         {picker.LblSelectedDirTitle->text(), 1112},
                         {picker.BtnOk->text(), 1113},
                         {picker.BtnOk->toolTip(), 1114},
                         {picker.BtnCancel->text(), 1115},
                         {picker.BtnCancel->toolTip(), 1116},
                         {picker.BtnNewDir->text(), 1117},
                         {picker.BtnNewDir->toolTip(), 1118}});
        QVERIFY(picker.LblSelectedDirTitle->font().underline());
        // findData gives -1 when no drive item carries "/" as its data.
        QVERIFY(picker.DcbDrive->findData(u"/"_s) >= 0);
    }

    // Where the picker opens, and what OK, Cancel and the close box return.
    void startFolder_data()
    {
        QTest::addColumn<QString>("start"); // below the temporary folder; "<empty>" for none
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("listedName"); // a name the file list shows, or empty
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty: the program folder")
            << u"<empty>"_s << u"program/"_s << QString() << u"ok"_s << u"program/"_s;
        QTest::newRow("a folder with its slash")
            << u"cnc/tornio/"_s << u"cnc/tornio/"_s << QString() << u"ok"_s << u"cnc/tornio/"_s;
        QTest::newRow("without the slash: the folder itself")
            << u"cnc/tornio"_s << u"cnc/tornio/"_s << QString() << u"ok"_s << u"cnc/tornio/"_s;
        // A file path opens on its folder, cnc/, and the file list must then show o1000.nc.
        QTest::newRow("a file: its folder, the file inside")
            << u"cnc/o1000.nc"_s << u"cnc/"_s << u"o1000.nc"_s << u"ok"_s << u"cnc/"_s;
        QTest::newRow("a folder that is gone: the nearest above")
            << u"cnc/gone/deeper/"_s << u"cnc/"_s << QString() << u"ok"_s << u"cnc/"_s;
        QTest::newRow("cancel") << u"cnc/tornio/"_s << u"cnc/tornio/"_s << QString() << u"cancel"_s
                                << QString();
        QTest::newRow("close box")
            << u"cnc/tornio/"_s << u"cnc/tornio/"_s << QString() << u"closebox"_s << QString();
    }
    void startFolder()
    {
        QFETCH(QString, start);
        QFETCH(QString, current);
        QFETCH(QString, listedName);
        QFETCH(QString, close);
        QFETCH(QString, result);
        TFSelectDir picker;
        QString shownDir;
        QString label;
        bool shownInTree = false;
        QStringList files;
        WhenModal([&](QWidget *modal) {
            // Returning false leaves any other modal widget unhandled by this callback.
            if (modal != &picker)
                return false;
            shownDir = picker.CurrentDir();
            label = picker.LblSelectedDir->text();
            // The tree shows the current folder, open down to it, not its root.
            QTreeView *tree = picker.DlbDirectory;
            // The current index counts as shown only if every ancestor is expanded and its
            // rectangle meets the viewport, so it has been opened down to and scrolled into view;
            // the condition is polled for up to 30000 ms.
            shownInTree = QTest::qWaitFor(
                [&] {
                    const QModelIndex index = tree->currentIndex();
                    bool open = index.isValid();
                    for (QModelIndex above = index.parent(); open && above.isValid();
                         above = above.parent())
                        open = tree->isExpanded(above);
                    return open && tree->viewport()->rect().intersects(tree->visualRect(index));
                },
                30000);
            // The wait only gives the list time to fill, since QVERIFY cannot be used inside a
            // callback that returns bool; the result is dropped and the check is made after
            // Execute returns.
            if (!listedName.isEmpty())
                // Checked below, once the dialog is closed.
                static_cast<void>(QTest::qWaitFor(
                    [&] { return listed(picker.FlbFile).contains(listedName); }, 30000));
            // Read after the wait, so the list reflects whatever entries had appeared by then.
            files = listed(picker.FlbFile);
            if (close == u"ok"_s)
                QTest::mouseClick(picker.BtnOk, Qt::LeftButton);
            else if (close == u"cancel"_s)
                QTest::mouseClick(picker.BtnCancel, Qt::LeftButton);
            else
                picker.close();
            return true;
        });
        // "<empty>" becomes a null QString, so Execute gets no start path at all.
        const QString got = picker.Execute(start == u"<empty>"_s ? QString() : m_root + start);
        QCOMPARE(shownDir, m_root + current);
        QCOMPARE(label, m_root + current);
        QVERIFY(shownInTree);
        if (!listedName.isEmpty())
            QVERIFY2(files.contains(listedName), qPrintable(files.join(u", "_s)));
        // The cancel and close-box rows have an empty result and so expect an empty string back.
        QCOMPARE(got, result.isEmpty() ? QString() : m_root + result);
    }

    // A subfolder is made in the current folder and becomes the current folder; a name that
    // cannot be made shows the error and keeps the current folder.
    void newFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancelInput");
        QTest::addColumn<bool>("created");
        QTest::newRow("a new name") << u"nuova"_s << false << true;
        QTest::newRow("a name already there") << u"tornio"_s << false << false;
        QTest::newRow("a name that reaches another folder") << u"../fuori"_s << false << false;
        QTest::newRow("a path") << u"a/b"_s << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("input cancelled") << u"altra"_s << true << false;
    }
    void newFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, cancelInput);
        QFETCH(bool, created);
        // Removed first so each row starts without cnc/nuova; only the "a new name" row should
        // leave it behind.
        QDir(m_root + u"cnc/nuova"_s).removeRecursively();
        TFSelectDir picker;
        QString inputTitle, inputLabel, errorText;
        QPoint errorPos, pickerPos;
        QString after;
        // An empty name expects no error box, while an existing name, "../fuori" and "a/b" each
        // expect one.
        const bool failureShown = !created && !cancelInput && !name.isEmpty();
        WhenModal([&](QWidget *modal) {
            if (modal != &picker)
                return false;
            // Registered inside the picker's callback and before BtnNewDir is clicked, so the
            // input dialog that the click opens is caught.
            WhenModal([&](QWidget *input) {
                auto *dialog = qobject_cast<QInputDialog *>(input);
                if (!dialog)
                    return false;
                inputTitle = dialog->windowTitle();
                inputLabel = dialog->labelText();
                if (failureShown) {
                    // Registered before the input is accepted, because accepting starts the
                    // creation whose failure opens the message box.
                    WhenModal([&](QWidget *box) {
                        auto *message = qobject_cast<QMessageBox *>(box);
                        if (!message)
                            return false;
                        errorText = message->text();
                        errorPos = message->pos();
                        pickerPos = picker.pos();
                        message->button(QMessageBox::Ok)->click();
                        return true;
                    });
                }
                dialog->setTextValue(name);
                if (cancelInput)
                    dialog->reject();
                else
                    dialog->accept();
                return true;
            });
            QTest::mouseClick(picker.BtnNewDir, Qt::LeftButton);
            // Read after the click has returned, once the input dialog and any error box are
            // closed.
            after = picker.CurrentDir();
            picker.reject();
            return true;
        });
        // Starting in cnc/ makes "tornio" an existing name and "../fuori" a path leading out of
        // cnc/.
        picker.Execute(m_root + u"cnc/"_s);
        CompareCaptions({{inputTitle, 1119}, {inputLabel, 1120}});
        QCOMPARE(after, created ? m_root + u"cnc/nuova/"_s : m_root + u"cnc/"_s);
        QCOMPARE(QFileInfo(m_root + u"cnc/nuova"_s).isDir(), created);
        // Neither "../fuori" nor "a/b" may create anything, whether outside cnc/ or as an
        // intermediate folder.
        QVERIFY(!QFileInfo::exists(m_root + u"fuori"_s));
        QVERIFY(!QFileInfo::exists(m_root + u"cnc/a"_s));
        QCOMPARE(errorText, failureShown ? CatalogueText(1121) : QString());
        // The error box must sit at the picker's own position.
        if (failureShown)
            QCOMPARE(errorPos, pickerPos);
    }
};

QTEST_MAIN(TestRSSeldir)
#include "tst_rsseldir.moc"
