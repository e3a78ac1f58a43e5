/*
 * Tests the character-table dialog TFCharTable under the Italian texts: its catalogue captions,
 * the grid of character buttons, the code Execute returns for each way of picking and closing, a
 * fresh start on reuse, the fit of the selection line in two languages, and where hover hints go.
 * Each interaction runs inside a WhenModal callback, which clicks or reads widgets and then closes
 * the dialog so that the blocking Execute call returns.
 */
#include "config/RSChrtbl.h"
#include "platform/TextFile.h"
#include "tests/WidgetTest.h"

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace
{

// Finds the button for a character by its object name, "TbnChar" followed by the decimal code;
// findChild yields null when no such button exists, which the check for code 127 relies on.
QToolButton *charButton(TFCharTable &table, int code)
{
    return table.findChild<QToolButton *>(u"TbnChar"_s + QString::number(code));
}

} // namespace

class TestRSChrtbl : public QObject
{
    Q_OBJECT

private slots:
    // Italian texts are loaded once, so catalogue-numbered captions compare against known strings;
    // selectionLineShowsWhole reloads them after switching language.
    void initTestCase() { LoadItalianTexts(); }

    void buttons()
    {
        TFCharTable table;
        CompareCaptions({{table.windowTitle(), 1131},
                         {table.BtnOk->text(), 1132},
                         {table.BtnOk->toolTip(), 1133},
                         {table.BtnCancel->text(), 1134},
                         {table.BtnCancel->toolTip(), 1135},
                         {table.SelectionTitle, 1136}});

        // Codes 0 to 126 give exactly 127 tool buttons, and button 127 must be absent.
        QCOMPARE(table.findChildren<QToolButton *>().size(), 127);
        QVERIFY(!charButton(table, 127));
        auto *grid = qobject_cast<QGridLayout *>(table.TbrChars->layout());
        QVERIFY(grid);
        // Control codes show their abbreviations; code 38 shows "&&" because a single ampersand in
        // button text would be taken as a mnemonic marker.
        const struct {
            int code;
            const char *caption;
        } expected[] = {{0, "NUL"}, {9, "TAB"}, {13, "CR"}, {27, "ESC"}, {31, "US"},
                        {32, " "},  {38, "&&"}, {48, "0"},  {65, "A"},   {126, "~"}};
        for (const auto &e : expected) {
            QToolButton *button = charButton(table, e.code);
            QVERIFY(button);
            QCOMPARE(button->text(), QLatin1StringView(e.caption));
            QCOMPARE(button->statusTip(), u"ASCII: "_s + QString::number(e.code));
            // Ten to a row, in ascending order.
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            // For example, code 27 must sit at row 2, column 7.
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(row, e.code / 10);
            QCOMPARE(column, e.code % 10);
        }
    }

    // What the user clicks, how the dialog closes, the code returned and the selection line.
    void execute_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("close"); // "ok", "cancel" or "closebox"
        QTest::addColumn<int>("result");
        // The title comes from the language file, whose lines lose their trailing blanks.
        QTest::addColumn<QString>("line");
        QTest::newRow("CR and OK")
            << QList<int>{13} << u"ok"_s << 13 << u"Selezionato:      CR   (ASCII 13)"_s;
        // Clicking 65 and then 37 returns 37, so each click replaces the earlier choice.
        QTest::newRow("the last click counts")
            << QList<int>{65, 37} << u"ok"_s << 37 << u"Selezionato:       %   (ASCII 37)"_s;
        QTest::newRow("NUL and OK")
            << QList<int>{0} << u"ok"_s << 0 << u"Selezionato:     NUL   (ASCII 0)"_s;
        QTest::newRow("ampersand")
            << QList<int>{38} << u"ok"_s << 38 << u"Selezionato:       &   (ASCII 38)"_s;
        // Cancel and the close box both return 0, although the selection line still shows the
        // clicked character.
        QTest::newRow("click and Cancel")
            << QList<int>{13} << u"cancel"_s << 0 << u"Selezionato:      CR   (ASCII 13)"_s;
        QTest::newRow("click and close box")
            << QList<int>{13} << u"closebox"_s << 0 << u"Selezionato:      CR   (ASCII 13)"_s;
        // With no click, the line is the bare catalogue text 1136, the same text as
        // SelectionTitle.
        QTest::newRow("OK without a click") << QList<int>{} << u"ok"_s << 0 << CatalogueText(1136);
    }
    void execute()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, close);
        QFETCH(int, result);
        QFETCH(QString, line);
        TFCharTable table;
        QString shown;
        WhenModal([&](QWidget *modal) {
            // The callback acts only once the dialog itself is modal and returns false for any
            // other modal widget.
            if (modal != &table)
                return false;
            for (int code : clicks)
                QTest::mouseClick(charButton(table, code), Qt::LeftButton);
            // The line is read after the clicks but before the dialog is closed.
            shown = table.LblSelection->text();
            if (close == u"ok"_s)
                QTest::mouseClick(table.BtnOk, Qt::LeftButton);
            else if (close == u"cancel"_s)
                QTest::mouseClick(table.BtnCancel, Qt::LeftButton);
            else
                table.close();
            return true;
        });
        // Execute blocks until the callback closes the dialog; its result is compared as an int.
        QCOMPARE(int(table.Execute()), result);
        QCOMPARE(shown, line);
    }

    void aSecondUseStartsAfresh()
    {
        TFCharTable table;
        WhenModal([&](QWidget *) {
            QTest::mouseClick(charButton(table, 13), Qt::LeftButton);
            QTest::mouseClick(table.BtnOk, Qt::LeftButton);
            return true;
        });
        // The first run on the same object picks CR; the second must then show no selection and
        // return 0.
        QCOMPARE(int(table.Execute()), 13);
        QString shown;
        WhenModal([&](QWidget *) {
            shown = table.LblSelection->text();
            QTest::mouseClick(table.BtnOk, Qt::LeftButton);
            return true;
        });
        QCOMPARE(int(table.Execute()), 0);
        QCOMPARE(shown, CatalogueText(1136));
    }

    // The selection line shows whole, clear of the buttons, whatever character is picked, in
    // the default language and in English.
    void selectionLineShowsWhole_data()
    {
        QTest::addColumn<QString>("language"); // empty: the default texts
        QTest::newRow("Italiano") << QString();
        QTest::newRow("English") << QStringLiteral(VESPIRA_TEST_DATA "/../../lang/English.lng");
    }
    void selectionLineShowsWhole()
    {
        QFETCH(QString, language);
        // The guard restores the Italian texts even when a failed QCOMPARE returns early.
        const auto restore = qScopeGuard([] { LoadItalianTexts(); });
        if (!language.isEmpty()) {
            for (const QString &line : TextFile::readLines(language)) {
                // Each language-file line is trimmed before it is applied; blank lines and lines
                // starting with '{' are skipped.
                const QString t = TrimLngLine(line);
                if (!t.isEmpty() && !t.startsWith(u'{'))
                    ApplyLngLine(t, nullptr);
            }
        }
        TFCharTable table;
        QStringList cut;
        WhenModal([&](QWidget *) {
            // The label's geometry is taken once, then every code from 0 to 126 is clicked, and a
            // text is recorded when it is wider than the label or when the label overlaps OK or
            // Cancel.
            const QRect line = table.LblSelection->geometry();
            for (int code = 0; code <= 126; ++code) {
                QTest::mouseClick(charButton(table, code), Qt::LeftButton);
                const int needed =
                    table.LblSelection->fontMetrics().horizontalAdvance(table.LblSelection->text());
                if (line.width() < needed || line.intersects(table.BtnOk->geometry()) ||
                    line.intersects(table.BtnCancel->geometry()))
                    cut << table.LblSelection->text();
            }
            // reject closes the dialog; the returned code is not checked here.
            table.reject();
            return true;
        });
        table.Execute();
        QCOMPARE(cut, QStringList());
    }

    void hintsGoToTheDialogsStatusBar()
    {
        // The parent window shows its own message, so the test can check that the dialog's hint
        // leaves that message unchanged.
        QMainWindow main;
        main.statusBar()->showMessage(u"main"_s);
        main.show();
        TFCharTable table(&main);
        QString hint;
        WhenModal([&](QWidget *) {
            // The mouse enters the button "A".
            QToolButton *a = charButton(table, 65);
            // The enter event carries local, scene and global positions for the point (5, 5) on
            // button "A".
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), a->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(a, &enter);
            hint = table.SbrHint->currentMessage();
            table.reject();
            return true;
        });
        table.Execute();
        QCOMPARE(hint, u"ASCII: 65"_s);
        QCOMPARE(main.statusBar()->currentMessage(), u"main"_s);
    }
};

// QTEST_MAIN supplies main(); including the moc output is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestRSChrtbl)
#include "tst_rschrtbl.moc"
