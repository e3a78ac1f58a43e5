// The file list's entries: their texts and their order.
#include "app/window/RSFileModel.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace
{

// Seconds since the epoch for a UTC date and time, so each row's expected text needs no time-zone
// arithmetic.
qint64 Utc(int y, int m, int d, int hh, int mm, int ss)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

class TestRSFileModel : public QObject
{
    Q_OBJECT

private slots:
    void dateText_data();
    void dateText();
};

void TestRSFileModel::dateText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected"); // with "/" and ":" for the system's separators
    QTest::newRow("epoch") << qint64(0) << u"01/01/1970 00:00:00"_qs;
    QTest::newRow("leap day") << Utc(2000, 2, 29, 1, 2, 3) << u"29/02/2000 01:02:03"_qs;
    // -1 checks that a time before the epoch rolls back into the previous day and year.
    QTest::newRow("before 1970") << qint64(-1) << u"31/12/1969 23:59:59"_qs;
    QTest::newRow("evening") << Utc(2024, 12, 31, 23, 0, 59) << u"31/12/2024 23:00:59"_qs;
    QTest::newRow("year 2100") << Utc(2100, 3, 1, 12, 30, 0) << u"01/03/2100 12:30:00"_qs;
}

void TestRSFileModel::dateText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    const QString text = FileDateText(seconds);
    // The layout is DD?MM?YYYY HH?MM?SS, 19 characters with separators at 2, 5, 13 and 16, as in
    // 29/02/2000 01:02:03.
    QCOMPARE(text.size(), 19);
    const QChar dateSep = text[2];
    const QChar timeSep = text[13];
    QVERIFY(!dateSep.isDigit() && !timeSep.isDigit());
    QString normal = text;
    // The separators are normalised before the comparison, so any system separators pass; the
    // checks after it require the two date separators to match, and likewise the two time
    // separators.
    normal[2] = normal[5] = u'/';
    normal[13] = normal[16] = u':';
    QCOMPARE(normal, expected);
    QCOMPARE(text[5], dateSep);
    QCOMPARE(text[16], timeSep);
}

QTEST_GUILESS_MAIN(TestRSFileModel)
#include "tst_rsfilemodel.moc"
