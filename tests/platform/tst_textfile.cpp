#include "platform/Error.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(TextFile::toCp1252(TextFile::fromCp1252(all)), all);
    }

    void highCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("euro") << QStringLiteral("\u20ac") << QByteArray("\x80");
        QTest::newRow("accents") << QStringLiteral("perché è") << QByteArray("perch\xe9 \xe8");
        QTest::newRow("quotes") << QStringLiteral("\u201cx\u201d") << QByteArray("\x93x\x94");
    }
    void highCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TextFile::toCp1252(text), bytes);
        QCOMPARE(TextFile::fromCp1252(bytes), text);
    }

    void unencodableIsAnError()
    {
        QVERIFY(!TextFile::isCp1252(QStringLiteral("Ω")));
        QVERIFY_THROWS_EXCEPTION(Error, TextFile::toCp1252(QStringLiteral("pezzo Ω")));
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("lf") << QStringLiteral("a\nb\n") << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("no end") << QStringLiteral("a\r\nb") << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("blank lines")
            << QStringLiteral("\r\n\r\nx  \r\n") << QStringList{QString(), QString(), u"x  "_qs};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextFile::splitLines(text), lines);
    }

    void writeThenRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        TextFile::writeLines(path, {QStringLiteral("Città"), QString(), QStringLiteral("x ")});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Citt\xe0\r\n\r\nx \r\n"));
        QCOMPARE(TextFile::readLines(path),
                 (QStringList{QStringLiteral("Città"), QString(), QStringLiteral("x ")}));
    }

    void errorsNameTheFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.ini"));
        try {
            TextFile::readLines(missing);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.message().contains(missing));
        }
        QVERIFY_THROWS_EXCEPTION(
            Error, TextFile::writeLines(dir.filePath(QStringLiteral("no/such/dir/f")), {}));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
