/*
 * Tests the thumbnail helpers: which file names are tried for a program's picture, how a picture
 * size is fitted into a box, how TThumbPictures finds and caches pictures in a folder, and how
 * DecodeJpeg and LoadThumbPicture read JPEG, PNG and bitmap files, including damaged ones.
 * Pictures are built in memory by TestPicture and encoded with Qt's writers, or with libjpeg
 * directly for CMYK. They are then written into a new temporary folder per test and compared
 * channel by channel with Compare. QTEST_GUILESS_MAIN runs the tests without widgets.
 */
#include "app/window/RSPicture.h"
#include "tests/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace
{

// A picture with smooth colour ramps and a few hard edges, so that a wrong reduction, a wrong
// channel order or a shifted row shows.
QImage TestPicture(int width, int height)
{
    // Red grows with x and green with y, from 0 up to below 255; blue stays 128. For example,
    // width 600 at x 300 gives red 255 * 300 / 600 = 127.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(255 * x / width, 255 * y / height, 128);
    }
    QPainter painter(&image);
    // The red block starts at one eighth of each side, the blue one at the centre, so their hard
    // edges sit in different quarters.
    painter.fillRect(width / 8, height / 8, width / 4, height / 4, Qt::red);
    painter.fillRect(width / 2, height / 2, width / 3, height / 3, Qt::blue);
    return image;
}

// Encodes into memory with Qt's writer for format. Quality 95 keeps JPEG loss small enough for the
// mean limits the tests use.
QByteArray Encoded(const QImage &image, const char *format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A CMYK JPEG of one colour, written the way Adobe's programs write them: inks inverted, with
// the Adobe marker that says so.
QByteArray CmykJpeg(int width, int height, const uchar (&inverted)[4])
{
    // With 4 input components and JCS_CMYK, jpeg_set_defaults picks a CMYK file colour space and
    // the marker for inverted inks. Every row is the same, so the picture is one colour.
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output with malloc and sets out and size when compression
    // finishes. The bytes are copied into a QByteArray before free releases the buffer.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    QByteArray row;
    for (int x = 0; x < width; ++x)
        row.append(reinterpret_cast<const char *>(inverted), 4);
    // next_scanline counts the rows written; the same prepared row is passed each time until it
    // reaches the height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Mean and largest difference of the colour channels of two pictures of the same size.
struct Difference {
    double Mean = 0;
    int Max = 0;
};

// Both pictures are converted to RGB32, so grey and other formats compare in the same three
// channels, and alpha is ignored. The size of a sets the walk, so b must be at least as large.
// Mean divides the sum by three channels times pixels: for a 2 x 1 picture with one channel off by
// 6, it is 6 / 6 = 1.0.
Difference Compare(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    Difference d;
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (const int diff : {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                                   qBlue(p[col]) - qBlue(q[col])}) {
                sum += std::abs(diff);
                d.Max = std::max(d.Max, std::abs(diff));
            }
        }
    }
    d.Mean = double(sum) / (3.0 * x.width() * x.height());
    return d;
}

} // namespace

class TestRSPicture : public QObject
{
    Q_OBJECT

private slots:
    // A fresh folder per test; the old one is removed when it is replaced.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void candidates_data();
    void candidates();
    void scaledSize_data();
    void scaledSize();
    void searchOrderAndCase_data();
    void searchOrderAndCase();
    void pictureAddedToTheFolderIsFound();
    void jpegReducedAsTheFullPictureScaled_data();
    void jpegReducedAsTheFullPictureScaled();
    void jpegColourSpaces();
    void eachKindLoads_data();
    void eachKindLoads();
    void unreadablePictures_data();
    void unreadablePictures();
    void cacheKeepsDecodedPictures();

private:
    // Writes bytes under the test's folder and returns the full path.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = Folder() + name;
        writeBytes(path, bytes);
        return path;
    }
    QString Folder() const { return m_dir->path() + u'/'; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRSPicture::candidates_data()
{
    // The last extension is replaced by bmp, png and jpg, in that order. A name without a dot gets
    // them appended, "A.B.C" keeps "A.B", and a lone trailing dot is replaced as well.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("extension replaced")
        << u"PROG.NC"_qs << QStringList{u"PROG.bmp"_qs, u"PROG.png"_qs, u"PROG.jpg"_qs};
    QTest::newRow("no dot") << u"O1234"_qs
                            << QStringList{u"O1234.bmp"_qs, u"O1234.png"_qs, u"O1234.jpg"_qs};
    QTest::newRow("two dots") << u"A.B.C"_qs
                              << QStringList{u"A.B.bmp"_qs, u"A.B.png"_qs, u"A.B.jpg"_qs};
    QTest::newRow("the picture itself")
        << u"PROG.jpg"_qs << QStringList{u"PROG.bmp"_qs, u"PROG.png"_qs, u"PROG.jpg"_qs};
    QTest::newRow("dot last") << u"PROG."_qs
                              << QStringList{u"PROG.bmp"_qs, u"PROG.png"_qs, u"PROG.jpg"_qs};
}

void TestRSPicture::candidates()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QCOMPARE(ThumbnailCandidates(name), expected);
}

void TestRSPicture::scaledSize_data()
{
    // The scale is the smaller of box width / picture width and box height / picture height, and
    // it applies above 1 too. For example, 100 x 50 in 300 x 200 gives 3 and 4, so 3 wins and the
    // result is 300 x 150.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("reduced") << QSize(600, 400) << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("enlarged, the smaller scale wins")
        << QSize(100, 50) << QSize(300, 200) << QSize(300, 150);
    // 1000 x 100 gives 0.3 and 2, so the result is 300 x 30; the tall row mirrors it as 20 x 200.
    QTest::newRow("wide") << QSize(1000, 100) << QSize(300, 200) << QSize(300, 30);
    QTest::newRow("tall") << QSize(100, 1000) << QSize(300, 200) << QSize(20, 200);
    // Scale 0.5 turns 101 into 50.5, which becomes 50, and 103 into 51.5, which becomes 52: halves
    // go to the even neighbour.
    QTest::newRow("half rounded down to even")
        << QSize(300, 101) << QSize(150, 200) << QSize(150, 50);
    QTest::newRow("half rounded up to even")
        << QSize(300, 103) << QSize(150, 200) << QSize(150, 52);
    QTest::newRow("narrower box") << QSize(600, 400) << QSize(150, 200) << QSize(150, 100);
    QTest::newRow("24 megapixels") << QSize(6000, 4000) << QSize(300, 200) << QSize(300, 200);
    // A zero or negative box side gives 0 x 0, while an empty picture gives an invalid QSize (-1 x
    // -1).
    QTest::newRow("zero box") << QSize(600, 400) << QSize(0, 200) << QSize(0, 0);
    QTest::newRow("negative box") << QSize(600, 400) << QSize(-5, 200) << QSize(0, 0);
    QTest::newRow("no picture") << QSize(0, 0) << QSize(300, 200) << QSize();
}

void TestRSPicture::scaledSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    QCOMPARE(ThumbScaledSize(picture, box.width(), box.height()), expected);
}

void TestRSPicture::searchOrderAndCase_data()
{
    // files are created in the folder (a trailing slash makes a folder), name is the program, and
    // expected is the picture to find, or empty. The candidate order bmp, png, jpg decides first,
    // and case is ignored. Among names that match regardless of case, the exact spelling wins.
    // "A.B.C.png" is no candidate for "A.B.C".
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bitmap before JPEG")
        << QStringList{u"PROG.NC"_qs, u"PROG.jpg"_qs, u"PROG.bmp"_qs} << u"PROG.NC"_qs
        << u"PROG.bmp"_qs;
    QTest::newRow("PNG before JPEG") << QStringList{u"PROG.NC"_qs, u"PROG.jpg"_qs, u"PROG.png"_qs}
                                     << u"PROG.NC"_qs << u"PROG.png"_qs;
    QTest::newRow("only a PNG") << QStringList{u"PROG.NC"_qs, u"PROG.png"_qs} << u"PROG.NC"_qs
                                << u"PROG.png"_qs;
    QTest::newRow("case ignored") << QStringList{u"prog.nc"_qs, u"PROG.JPG"_qs} << u"prog.nc"_qs
                                  << u"PROG.JPG"_qs;
    QTest::newRow("case ignored keeps the order")
        << QStringList{u"PROG.NC"_qs, u"PROG.jpg"_qs, u"Prog.BMP"_qs} << u"PROG.NC"_qs
        << u"Prog.BMP"_qs;
    QTest::newRow("exact spelling wins")
        << QStringList{u"PROG.NC"_qs, u"prog.png"_qs, u"PROG.png"_qs} << u"PROG.NC"_qs
        << u"PROG.png"_qs;
    QTest::newRow("the picture itself")
        << QStringList{u"PROG.jpg"_qs} << u"PROG.jpg"_qs << u"PROG.jpg"_qs;
    QTest::newRow("no dot") << QStringList{u"O1234"_qs, u"O1234.bmp"_qs} << u"O1234"_qs
                            << u"O1234.bmp"_qs;
    QTest::newRow("two dots") << QStringList{u"A.B.C"_qs, u"A.B.png"_qs, u"A.B.C.png"_qs}
                              << u"A.B.C"_qs << u"A.B.png"_qs;
    QTest::newRow("none") << QStringList{u"PROG.NC"_qs, u"PROG.gif"_qs, u"PROGR.bmp"_qs}
                          << u"PROG.NC"_qs << QString();
    QTest::newRow("a folder is no picture")
        << QStringList{u"PROG.NC"_qs, u"PROG.bmp/"_qs} << u"PROG.NC"_qs << QString();
}

void TestRSPicture::searchOrderAndCase()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    for (const QString &file : files) {
        if (file.endsWith(u'/'))
            QVERIFY(QDir(Folder()).mkdir(file.chopped(1)));
        else
            Write(file, "x");
    }
    TThumbPictures pictures;
    // A found picture comes back as a full path inside the folder.
    QCOMPARE(pictures.FindPicture(Folder(), name),
             expected.isEmpty() ? QString() : Folder() + expected);
}

void TestRSPicture::pictureAddedToTheFolderIsFound()
{
    TThumbPictures pictures;
    Write(u"PROG.NC"_qs, "x");
    // The first search finds nothing, and the later ones must not keep that answer once the folder
    // changes.
    QCOMPARE(pictures.FindPicture(Folder(), u"PROG.NC"_qs), QString());
    // Copied in later, on a file system whose folder times may not have moved.
    Write(u"prog.png"_qs, "x");
    // Polls for up to 5000 ms, so the finder may notice the new file late but must notice it
    // within that time.
    QTRY_COMPARE_WITH_TIMEOUT(pictures.FindPicture(Folder(), u"PROG.NC"_qs),
                              Folder() + u"prog.png"_qs, 5000);
    QVERIFY(QFile::remove(Folder() + u"prog.png"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(pictures.FindPicture(Folder(), u"PROG.NC"_qs), QString(), 5000);
}

void TestRSPicture::jpegReducedAsTheFullPictureScaled_data()
{
    // Every target keeps the picture's shape. 2400 x 1600 to 300 x 200 is exactly 1/8. 2000 x 1500
    // to 300 x 225 is 0.15, between 1/8 and 1/4. The odd sizes give no exact fraction, and the
    // last row enlarges.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("target");
    QTest::newRow("by 1/8") << QSize(2400, 1600) << QSize(300, 200);
    QTest::newRow("between two reductions") << QSize(2000, 1500) << QSize(300, 225);
    QTest::newRow("odd sizes") << QSize(1001, 777) << QSize(257, 199);
    QTest::newRow("enlarged") << QSize(100, 50) << QSize(300, 150);
}

void TestRSPicture::jpegReducedAsTheFullPictureScaled()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, target);
    const QByteArray jpeg = Encoded(TestPicture(picture.width(), picture.height()), "jpg");
    QSize source;
    // An empty target decodes at full size, and source receives the size stored in the file.
    const QImage full = DecodeJpeg(jpeg, {}, &source);
    QCOMPARE(source, picture);
    QCOMPARE(full.size(), picture);
    // The whole picture, as it was encoded (within the JPEG's own loss).
    QVERIFY(Compare(full, TestPicture(picture.width(), picture.height())).Mean < 4.0);

    const QImage reduced = DecodeJpeg(jpeg, target);
    QCOMPARE(reduced.size(), target);
    // Compared with Qt's smooth scaling of the full decode, so a reduced decode must look like the
    // full picture scaled.
    const Difference d =
        Compare(reduced, full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(d.Mean < 2.0, qPrintable(QString::number(d.Mean)));
    // Only the edges of the coloured blocks may differ by more than the rounding.
    QVERIFY2(d.Max < 96, qPrintable(QString::number(d.Max)));
}

void TestRSPicture::jpegColourSpaces()
{
    // Grey pictures keep their grey.
    QImage grey(64, 48, QImage::Format_Grayscale8);
    // One grey level, 100, which must come back within 2 after encoding and halving.
    grey.fill(100);
    const QImage decodedGrey = DecodeJpeg(Encoded(grey, "jpg"), QSize(32, 24));
    QCOMPARE(decodedGrey.size(), QSize(32, 24));
    QVERIFY(std::abs(qGray(decodedGrey.pixel(10, 10)) - 100) <= 2);

    // Red stays red: the channels are in their places.
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QRgb decodedRed = DecodeJpeg(Encoded(red, "jpg"), QSize(16, 12)).pixel(8, 6);
    QVERIFY2(qRed(decodedRed) > 240 && qGreen(decodedRed) < 16 && qBlue(decodedRed) < 16,
             qPrintable(QString::number(decodedRed, 16)));

    // A CMYK picture from a prepress program: full magenta and yellow give red.
    const uchar inks[4] = {255, 0, 0, 255};
    const QImage cmyk = DecodeJpeg(CmykJpeg(64, 48, inks), QSize(64, 48));
    QCOMPARE(cmyk.size(), QSize(64, 48));
    const QRgb fromCmyk = cmyk.pixel(20, 20);
    QVERIFY2(qRed(fromCmyk) > 240 && qGreen(fromCmyk) < 16 && qBlue(fromCmyk) < 16,
             qPrintable(QString::number(fromCmyk, 16)));
}

void TestRSPicture::eachKindLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bitmap") << u"P.bmp"_qs << QByteArray("bmp");
    QTest::newRow("PNG") << u"P.png"_qs << QByteArray("png");
    QTest::newRow("JPEG") << u"P.jpg"_qs << QByteArray("jpg");
    QTest::newRow("upper-case extension") << u"P.JPG"_qs << QByteArray("jpg");
}

void TestRSPicture::eachKindLoads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QImage original = TestPicture(600, 400);
    const QString path = Write(name, Encoded(original, format.constData()));
    // 600 x 400 in a 150 x 200 box gives scales 0.25 and 0.5, so 0.25 makes 150 x 100.
    const auto picture = LoadThumbPicture(path, 150, 200);
    QVERIFY(picture);
    QCOMPARE(picture->SourceSize, QSize(600, 400));
    QCOMPARE(picture->Size, QSize(150, 100));
    QCOMPARE(picture->Image.size(), QSize(150, 100));
    const QImage expected =
        original.scaled(150, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(Compare(picture->Image, expected).Mean < 3.0);

    // A box of no size shows no picture, but the file is still a picture.
    const auto empty = LoadThumbPicture(path, 0, 200);
    QVERIFY(empty);
    QCOMPARE(empty->Size, QSize(0, 0));
    QVERIFY(empty->Image.isNull());
}

void TestRSPicture::unreadablePictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Every damaged row must make LoadThumbPicture return nothing rather than a partial picture.
    const QByteArray jpeg = Encoded(TestPicture(640, 480), "jpg");
    const QByteArray png = Encoded(TestPicture(640, 480), "png");
    QByteArray damaged = jpeg;
    // Scrambled data behind the header.
    for (qsizetype i = 200; i < damaged.size() - 2; i += 7)
        damaged[i] = char(0xff);
    QTest::newRow("damaged JPEG") << u"P.jpg"_qs << damaged;
    QTest::newRow("truncated JPEG") << u"P.jpg"_qs << jpeg.left(jpeg.size() / 2);
    QTest::newRow("JPEG header only") << u"P.jpg"_qs << jpeg.left(300);
    QTest::newRow("truncated PNG") << u"P.png"_qs << png.left(png.size() / 2);
    QTest::newRow("empty PNG") << u"P.png"_qs << QByteArray();
    QTest::newRow("text as bitmap") << u"P.bmp"_qs << QByteArray("G01 X10 Y20\r\n");
    QTest::newRow("PNG named JPEG") << u"P.jpg"_qs << png;
    QTest::newRow("JPEG named PNG") << u"P.png"_qs << jpeg;
    QByteArray huge = Encoded(TestPicture(64, 64), "jpg");
    // The frame header (SOF0) claims 60000 x 60000 pixels.
    const qsizetype sof = huge.indexOf("\xff\xc0");
    QVERIFY(sof > 0);
    huge[sof + 5] = char(0xea);
    huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xea);
    huge[sof + 8] = char(0x60);
    QTest::newRow("JPEG claiming 60000 x 60000") << u"P.jpg"_qs << huge;
}

void TestRSPicture::unreadablePictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = Write(name, bytes);
    // A missing file also gives no picture.
    QVERIFY(!LoadThumbPicture(path, 300, 200));
    QVERIFY(!LoadThumbPicture(Folder() + u"missing.jpg"_qs, 300, 200));
}

void TestRSPicture::cacheKeepsDecodedPictures()
{
    const QString a = Write(u"A.jpg"_qs, Encoded(TestPicture(800, 600), "jpg"));
    const QString b = Write(u"B.png"_qs, Encoded(TestPicture(80, 60), "png"));
    const QString bad = Write(u"C.jpg"_qs, "not a picture");
    // The decode counts below fit a cache with room for two entries, failures included.
    TThumbPictures pictures(2);

    // 800 x 600 in 300 x 200 gives scales 0.375 and 0.333, so 0.333 wins: 266.67 rounds to 267,
    // and the height is 200.
    QCOMPARE(pictures.Load(a, 300, 200)->Size, QSize(267, 200));
    QCOMPARE(pictures.Load(a, 300, 200)->Size, QSize(267, 200));
    QCOMPARE(pictures.Decodes(), 1);
    // Another box is another picture.
    // 600 x 0.1875 = 112.5, rounded to the even 112.
    QCOMPARE(pictures.Load(a, 150, 200)->Size, QSize(150, 112));
    QCOMPARE(pictures.Decodes(), 2);
    // A damaged picture is not tried again at every move either.
    QVERIFY(!pictures.Load(bad, 300, 200));
    QVERIFY(!pictures.Load(bad, 300, 200));
    QCOMPARE(pictures.Decodes(), 3);
    // The oldest falls out when the cache is full.
    QVERIFY(pictures.Load(b, 300, 200));
    QCOMPARE(pictures.Decodes(), 4);
    QVERIFY(pictures.Load(a, 300, 200));
    QCOMPARE(pictures.Decodes(), 5);

    // A picture saved again is decoded again.
    QFile file(b);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Only the modification time moves back an hour, and the bytes stay the same. The load must
    // still decode again, so the file time is part of what the cache checks.
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(pictures.Load(b, 300, 200));
    QCOMPARE(pictures.Decodes(), 6);
    // The new 60 x 80 picture gives scales 5 and 2.5, so 2.5 makes 150 x 200.
    writeBytes(b, Encoded(TestPicture(60, 80), "png"));
    QCOMPARE(pictures.Load(b, 300, 200)->Size, QSize(150, 200));
    QCOMPARE(pictures.Decodes(), 7);
}

// Runs with a core application only; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestRSPicture)
#include "tst_rspicture.moc"
