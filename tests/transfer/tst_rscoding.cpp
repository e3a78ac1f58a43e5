#include "transfer/RSCoding.h"

#include <QTest>

namespace
{

// Runs steps until InBuffer is empty, as the engine does at the end of a transfer; a step sees
// only the character after its own, so this gives the same bytes as the engine's look-ahead.
QByteArray encodeAll(int coding, QByteArray in)
{
    QByteArray out;
    while (!in.isEmpty()) {
        const qsizetype before = in.size();
        EncodeStep(coding, in, out);
        if (in.size() >= before)
            return QByteArrayLiteral("<step took nothing>");
    }
    return out;
}

QByteArray decodeAll(int coding, QByteArray in)
{
    QByteArray out;
    while (!in.isEmpty()) {
        const qsizetype before = in.size();
        DecodeStep(coding, in, out);
        if (in.size() >= before)
            return QByteArrayLiteral("<step took nothing>");
    }
    return out;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

// Every byte value that a coding carries there and back, as a line of its own and inside a
// line, with CR LF line ends.
QByteArray roundTripText(const QList<int> &values)
{
    QByteArray text("%\r\n");
    for (const int v : values) {
        text.append(char(v));
        text.append("\r\nN");
        text.append(char(v));
        text.append("X\r\n");
    }
    return text;
}

bool isEiaTableCharacter(int c)
{
    return c == 0 || AsciiToEia(uchar(c)) != c;
}

} // namespace

class TestRSCoding : public QObject
{
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<int>("coding");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");

        QTest::newRow("none leaves everything")
            << 0 << QByteArray("%\r\nO1\n:\r\xdb") << QByteArray("%\r\nO1\n:\r\xdb");
        QTest::newRow("iso crlf keeps O")
            << 1 << QByteArray("%\r\nO1000\r\n") << QByteArray("%\nO1000\n");
        QTest::newRow("iso bare lf O becomes colon")
            << 1 << QByteArray("%\nO1000\n") << QByteArray("%\n:1000\n");
        QTest::newRow("iso lf then other") << 1 << QByteArray("\nN10\n") << QByteArray("\nN10\n");
        QTest::newRow("iso lone cr inside") << 1 << QByteArray("A\rB") << QByteArray("A\rB");
        QTest::newRow("iso last cr") << 1 << QByteArray("M30\r") << QByteArray("M30\r");
        QTest::newRow("iso last lf") << 1 << QByteArray("M30\n") << QByteArray("M30\n");
        QTest::newRow("iso cr cr lf") << 1 << QByteArray("\r\r\n") << QByteArray("\r\n");
        QTest::newRow("iso lower-case o stays") << 1 << QByteArray("\no") << QByteArray("\no");
        QTest::newRow("eia block") << 2 << QByteArray("G01 X-5.\r\n")
                                   << bytes({0x67, 0x20, 0x01, 0x10, 0x37, 0x40, 0x15, 0x6B, 0x80});
        QTest::newRow("eia lone cr") << 2 << QByteArray("A\rB") << bytes({0x61, 0x80, 0x62});
        QTest::newRow("eia last cr") << 2 << QByteArray("M30\r") << bytes({0x54, 0x13, 0x20, 0x80});
        QTest::newRow("eia lone lf passes") << 2 << QByteArray("\n") << QByteArray("\n");
        QTest::newRow("eia lower-case passes") << 2 << QByteArray("x") << QByteArray("\x78");
        QTest::newRow("eia block character") << 2 << QByteArray("\xdb") << QByteArray("\x7f");
        QTest::newRow("eia nul") << 2 << QByteArray(1, '\0') << QByteArray(1, '\0');
        QTest::newRow("eia signs") << 2 << QByteArray("\b\t%&()+,/")
                                   << bytes({0x2A, 0x3E, 0x0B, 0x0E, 0x1A, 0x4A, 0x70, 0x3B, 0x31});
        QTest::newRow("unknown coding codes as none")
            << 7 << QByteArray("A\r\nO") << QByteArray("A\r\nO");
        QTest::newRow("negative coding codes as none")
            << -1 << QByteArray("\r\n") << QByteArray("\r\n");
    }
    void encode()
    {
        QFETCH(int, coding);
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(encodeAll(coding, in), out);
    }

    void decode_data()
    {
        QTest::addColumn<int>("coding");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");

        QTest::newRow("none leaves everything")
            << 0 << QByteArray("%\n:1\r\x80") << QByteArray("%\n:1\r\x80");
        QTest::newRow("iso colon after lf")
            << 1 << QByteArray("%\n:1000\n") << QByteArray("%\r\nO1000\r\n");
        QTest::newRow("iso crlf from line")
            << 1 << QByteArray("%\r\nN1\r\n") << QByteArray("%\r\nN1\r\n");
        QTest::newRow("iso cr dropped") << 1 << QByteArray("A\rB\r") << QByteArray("AB");
        QTest::newRow("iso colon inside line") << 1 << QByteArray("A:B") << QByteArray("A:B");
        QTest::newRow("iso cr between lf and colon")
            << 1 << QByteArray("\n\r:") << QByteArray("\r\n:");
        QTest::newRow("iso last lf") << 1 << QByteArray("\n") << QByteArray("\r\n");
        QTest::newRow("eia end of block") << 2 << QByteArray("\x80") << QByteArray("\r\n");
        QTest::newRow("eia delete") << 2 << QByteArray("\x7f") << QByteArray("\xdb");
        QTest::newRow("eia block")
            << 2 << bytes({0x67, 0x20, 0x01, 0x10, 0x37, 0x40, 0x15, 0x6B, 0x80})
            << QByteArray("G01 X-5.\r\n");
        QTest::newRow("eia lower-case x") << 2 << QByteArray("\x78") << QByteArray("x");
        QTest::newRow("eia code of A") << 2 << QByteArray("\x61") << QByteArray("A");
        // A raw CR decodes to CR as well, so it ends a line like 0x80.
        QTest::newRow("eia raw cr ends a line") << 2 << QByteArray("\r") << QByteArray("\r\n");
        QTest::newRow("unknown coding decodes as none")
            << 3 << QByteArray("\n:\x80") << QByteArray("\n:\x80");
    }
    void decode()
    {
        QFETCH(int, coding);
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(decodeAll(coding, in), out);
    }

    // A step looks one character ahead; when the data go on later, the engine keeps the next
    // character in the buffer, so the result of a step does not depend on what follows it.
    void stepTakesWhatItShould()
    {
        QByteArray in("\r\nN1");
        QByteArray out;
        EncodeStep(1, in, out);
        QCOMPARE(in, QByteArray("N1"));
        QCOMPARE(out, QByteArray("\n"));

        in = QByteArray("\n:N");
        out.clear();
        DecodeStep(1, in, out);
        QCOMPARE(in, QByteArray("N"));
        QCOMPARE(out, QByteArray("\r\nO"));

        in.clear();
        out = QByteArray("kept");
        EncodeStep(2, in, out);
        DecodeStep(2, in, out);
        QCOMPARE(out, QByteArray("kept"));
    }

    void eiaTable()
    {
        int mapped = 0;
        for (int c = 0; c < 256; ++c) {
            const uchar e = AsciiToEia(uchar(c));
            if (e == c)
                continue;
            ++mapped;
            QCOMPARE(int(EiaToAscii(e)), c);
        }
        // NUL is the one table entry whose EIA code is its own value.
        QCOMPARE(mapped, 50);
        QCOMPARE(int(AsciiToEia(0)), 0);
        QCOMPARE(int(EiaToAscii(0)), 0);
        QCOMPARE(int(AsciiToEia('Z')), 0x29);
        QCOMPARE(int(AsciiToEia('z')), int('z'));
        QCOMPARE(int(EiaToAscii('z')), int('z'));
    }

    void receivedCodeValue_data()
    {
        QTest::addColumn<int>("coding");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<int>("value");
        QTest::newRow("none") << 0 << QByteArray("\x0b%") << 0x0b;
        QTest::newRow("iso compares bytes") << 1 << QByteArray("%") << 37;
        QTest::newRow("iso colon stays colon") << 1 << QByteArray(":") << 58;
        QTest::newRow("eia percent") << 2 << QByteArray("\x0bX") << 37;
        QTest::newRow("eia end of block") << 2 << QByteArray("\x80") << 13;
        QTest::newRow("eia high byte") << 2 << QByteArray("\xff") << 255;
        QTest::newRow("other coding") << 5 << QByteArray("\x0b") << 0x0b;
        QTest::newRow("empty") << 2 << QByteArray() << -1;
    }
    void receivedCodeValue()
    {
        QFETCH(int, coding);
        QFETCH(QByteArray, in);
        QFETCH(int, value);
        QCOMPARE(ReceivedCodeValue(coding, in), value);
    }

    // Which byte values survive a send and a receive in each coding. Without coding every byte
    // does. ISO carries every byte but CR and LF outside a CR LF pair, and a ":" at the start
    // of a line comes back as "O". EIA carries the 51 table characters and every byte that is
    // neither in the table nor the EIA code of a table character; CR only as part of CR LF.
    void roundTrip_data()
    {
        QTest::addColumn<int>("coding");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<int>>("lost");

        QList<int> all;
        for (int c = 0; c < 256; ++c)
            all.append(c);
        QTest::newRow("none") << 0 << all << QList<int>{};

        QList<int> iso;
        for (int c = 0; c < 256; ++c) {
            if (c != 10 && c != 13 && c != ':')
                iso.append(c);
        }
        QTest::newRow("iso") << 1 << iso << QList<int>{10, 13, ':'};

        QList<int> eia;
        QList<int> eiaLost;
        for (int c = 0; c < 256; ++c) {
            const bool inTable = isEiaTableCharacter(c);
            const bool isCodeOfOther = !inTable && EiaToAscii(uchar(c)) != c;
            if (c == 13 || isCodeOfOther)
                eiaLost.append(c);
            else
                eia.append(c);
        }
        QTest::newRow("eia") << 2 << eia << eiaLost;
    }
    void roundTrip()
    {
        QFETCH(int, coding);
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, lost);

        QCOMPARE(values.size() + lost.size(), 256);
        const QByteArray text = roundTripText(values);
        QCOMPARE(decodeAll(coding, encodeAll(coding, text)), text);
        for (const int c : lost) {
            const QByteArray one = roundTripText({c});
            QVERIFY2(decodeAll(coding, encodeAll(coding, one)) != one,
                     qPrintable(QString::number(c)));
        }
    }

    void eiaLosesCodesOfOtherCharacters()
    {
        // 30 bytes outside the table are EIA codes of table characters (control characters,
        // "#*;>@", eleven lower-case letters, 127 and 128); with the lone CR, 31 byte values
        // cannot cross an EIA line as themselves.
        int lost = 0;
        for (int c = 0; c < 256; ++c) {
            if (!isEiaTableCharacter(c) && EiaToAscii(uchar(c)) != c)
                ++lost;
        }
        QCOMPARE(lost, 30);
        QCOMPARE(decodeAll(2, encodeAll(2, "a\x80")), QByteArray("A\r\n"));
        QCOMPARE(decodeAll(1, encodeAll(1, "\r\n:1")), QByteArray("\r\nO1"));
    }
};

QTEST_GUILESS_MAIN(TestRSCoding)
#include "tst_rscoding.moc"
