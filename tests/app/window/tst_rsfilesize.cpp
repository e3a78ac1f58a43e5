/*
 * Checks that SizeText writes a byte count as plain decimal digits followed by one space, with no
 * grouping, for zero, a negative value and a size beyond 32 bits.
 */
#include "app/window/RSFileSize.h"

#include <QTest>

class TestRSFileSize : public QObject
{
    Q_OBJECT

private slots:
    void sizeText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("small") << qint64(1234) << u"1234 "_qs;
        QTest::newRow("zero") << qint64(0) << u"0 "_qs;
        // 5368709120 is 5 × 2^30.
        QTest::newRow("beyond 32 bits") << qint64(5368709120) << u"5368709120 "_qs;
        QTest::newRow("negative") << qint64(-1) << u"-1 "_qs;
    }
    void sizeText()
    {
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        QCOMPARE(SizeText(size), expected);
    }
};

QTEST_GUILESS_MAIN(TestRSFileSize)
#include "tst_rsfilesize.moc"
