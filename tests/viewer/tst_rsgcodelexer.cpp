/*
 * Checks the G-code lexer one line at a time. Each data row pairs an input line with the style
 * expected for each of its bytes. styleLine turns the lexer's numeric styles into letters through
 * a table and compares the two as strings, so a failure shows which byte got the wrong style.
 */
#include "viewer/RSGCodeLexer.h"

#include <QTest>

class TestRSGCodeLexer : public QObject
{
    Q_OBJECT

private slots:
    void styleLine_data();
    void styleLine();
};

// Styles as one letter per byte: . default, N block number, G, M, A axis word, F feed or
// speed, C comment, P program line.
void TestRSGCodeLexer::styleLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("styles");

    // The blanks between words stay default. Each word takes its letter's style, sign and decimal
    // point included. S is styled like F, and M03 takes the M style.
    QTest::newRow("block") << QByteArray("N10 G01 X-1.5 Y2 F200 S1200 M03")
                           << QByteArray("NNN.GGG.AAAAA.AA.FFFF.FFFFF.MMM");
    QTest::newRow("lower case, no blanks") << QByteArray("n10g1x.5") << QByteArray("NNNGGAAA");
    QTest::newRow("comment in parentheses")
        << QByteArray("G0 (X1 M3) Z1") << QByteArray("GG.CCCCCCC.AA");
    // A parenthesis that is never closed runs the comment to the end of the line.
    QTest::newRow("open comment") << QByteArray("G0 (X1") << QByteArray("GG.CCC");
    // With no blank before the semicolon, G0 keeps its two letters and the rest of the line,
    // semicolon included, is comment.
    QTest::newRow("semicolon comment") << QByteArray("G0;X1") << QByteArray("GGCCC");
    QTest::newRow("percent") << QByteArray("%") << QByteArray("P");
    // The blank after O1000 takes the program style: "O1000 " is six P's, and "(PART)" is the six
    // C's.
    QTest::newRow("program number") << QByteArray("O1000 (PART)") << QByteArray("PPPPPPCCCCCC");
    QTest::newRow("colon program") << QByteArray(":0010") << QByteArray("PPPPP");
    // GOTO, T1 and the slash all stay default, nine bytes in all; only N5 takes the block-number
    // style.
    QTest::newRow("letter without number")
        << QByteArray("GOTO T1 /N5") << QByteArray(".........NN");
}

void TestRSGCodeLexer::styleLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, styles);
    // Each style value indexes this table, so the letters must keep the order of the style numbers
    // listed above styleLine_data.
    const char letters[] = ".NGMAFCP";
    QByteArray got;
    for (const char s : TGCodeLexer::StyleLine(line))
        got += letters[int(s)];
    QCOMPARE(got, styles);
}

QTEST_MAIN(TestRSGCodeLexer)
#include "tst_rsgcodelexer.moc"
