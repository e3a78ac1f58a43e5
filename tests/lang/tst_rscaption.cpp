/*
 * Checks the two caption helpers with table rows; the helper column selects Capitalize, and any
 * other value selects MenuCaptionToName. Capitalize gives an upper-case first letter and a
 * lower-case rest, accented letters included, and leaves an empty string empty. MenuCaptionToName
 * lowers the caption and drops only the first ampersand, so "A&&B" keeps one and becomes "a&b".
 */
#include "lang/RSCaption.h"

#include <QTest>

class TestRSCaption : public QObject
{
    Q_OBJECT

private slots:
    void captions_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Capitalize upper") << u"Capitalize"_qs << u"ENGLISH"_qs << u"English"_qs;
        QTest::newRow("Capitalize lower") << u"Capitalize"_qs << u"english"_qs << u"English"_qs;
        QTest::newRow("Capitalize accent") << u"Capitalize"_qs << u"ÉTÉ"_qs << u"Été"_qs;
        QTest::newRow("Capitalize one") << u"Capitalize"_qs << u"x"_qs << u"X"_qs;
        QTest::newRow("Capitalize empty") << u"Capitalize"_qs << QString() << QString();
        QTest::newRow("MenuCaption accelerator first")
            << u"MenuCaptionToName"_qs << u"&English"_qs << u"english"_qs;
        QTest::newRow("MenuCaption accelerator inside")
            << u"MenuCaptionToName"_qs << u"Ital&iano"_qs << u"italiano"_qs;
        QTest::newRow("MenuCaption only the first &")
            << u"MenuCaptionToName"_qs << u"A&&B"_qs << u"a&b"_qs;
        QTest::newRow("MenuCaption none")
            << u"MenuCaptionToName"_qs << u"Deutsch"_qs << u"deutsch"_qs;
    }
    void captions()
    {
        QFETCH(QString, helper);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString result =
            helper == QLatin1String("Capitalize") ? Capitalize(input) : MenuCaptionToName(input);
        QCOMPARE(result, expected);
    }
};

QTEST_GUILESS_MAIN(TestRSCaption)
#include "tst_rscaption.moc"
