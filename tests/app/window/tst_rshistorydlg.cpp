// The History dialog driven as a user would: versions listed, differences marked, a restore.
#include "app/window/RSHistoryDlg.h"

#include "history/RSHistory.h"
#include "tests/TestFiles.h"
#include "tests/history/GitTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

namespace
{

const QByteArray First = "%\r\nO1\r\nG0 X1 Y1\r\nG1 Z-2\r\nM30\r\n%\r\n";
const QByteArray Second = "%\r\nO1\r\nG0 X1 Y1\r\nG1 Z-3\r\nM30\r\n%\r\n";
// The file now: blanks added on a line, and a line added.
const QByteArray Now = "%\r\nO1\r\nG0  X1  Y1\r\nG1 Z-3\r\nG0 Z50\r\nM30\r\n%\r\n";

// The lines (1-based) of the editor that carry the changed-line marker.
QList<int> Marked(QsciScintilla *editor)
{
    QList<int> lines;
    for (int line = 0; line < editor->lines(); ++line) {
        if (editor->markersAtLine(line) & (1 << TFHistory::ChangedMarker))
            lines << line + 1;
    }
    return lines;
}

void Click(QTreeWidget *list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(item).center());
}

} // namespace

class TstRsHistoryDlg : public QObject
{
    Q_OBJECT
private slots:
    void showsVersionsDifferencesAndRestores();
};

void TstRsHistoryDlg::showsVersionsDifferencesAndRestores()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"O1.NC"_s);
    {
        THistory history(dir.path(), true);
        writeBytes(file, First);
        history.Commit(file, u"Mill 1"_s, u"punched"_s);
        writeBytes(file, Second);
        history.Commit(file, u"Mill 1"_s, u"punched"_s);
    }
    writeBytes(file, Now);

    TFHistory dialog(file, u"Lathe"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget *list = dialog.LvVersions;
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(2), u"Mill 1"_s);
    QCOMPARE(list->topLevelItem(0)->text(4), u"Mill 1 punched O1 (33 bytes, 1 line changed)"_s);

    // The newest version against the file now: shown at once.
    QCOMPARE(dialog.EdtOld->text().toLatin1(), Second);
    QCOMPARE(dialog.EdtNew->text().toLatin1(), Now);
    QCOMPARE(Marked(dialog.EdtOld), QList<int>{3});
    QCOMPARE(Marked(dialog.EdtNew), (QList<int>{3, 5}));
    QTest::mouseClick(dialog.ChbIgnoreBlanks, Qt::LeftButton, {},
                      QPoint(4, dialog.ChbIgnoreBlanks->height() / 2));
    QCOMPARE(Marked(dialog.EdtOld), QList<int>{});
    QCOMPARE(Marked(dialog.EdtNew), QList<int>{5});

    // Two versions: from the older to the newer.
    Click(list, 1, Qt::ControlModifier);
    QCOMPARE(list->selectedItems().size(), 2);
    QCOMPARE(dialog.EdtOld->text().toLatin1(), First);
    QCOMPARE(dialog.EdtNew->text().toLatin1(), Second);
    QCOMPARE(Marked(dialog.EdtOld), QList<int>{4});
    QCOMPARE(Marked(dialog.EdtNew), QList<int>{4});
    QVERIFY(dialog.LblOld->text().contains(list->topLevelItem(1)->text(0)));
    QVERIFY(!dialog.BtnRestore->isEnabled());

    // The first version back: the edit of the file is kept first, the restore is a version.
    Click(list, 1);
    QVERIFY(dialog.BtnRestore->isEnabled());
    QTest::mouseClick(dialog.BtnRestore, Qt::LeftButton);
    QCOMPARE(readBytes(file), First);
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(list->topLevelItem(0)->text(2), u"Lathe"_s);
    QVERIFY(list->topLevelItem(0)->text(4).startsWith(u"Lathe restored O1 from "_s));
    QCOMPARE(Git(dir.path(), {u"show"_s, u"HEAD~1:O1.NC"_s}), Now);
}

QTEST_MAIN(TstRsHistoryDlg)
#include "tst_rshistorydlg.moc"
