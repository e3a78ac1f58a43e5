/*
 * Tests the thumbnail tool window TFThumb against real picture files in an empty temporary folder.
 * Each test writes a program file and a picture with the same base name, then calls ShowThumbnail
 * with the folder and the program's name. It checks whether the window shows, that its title is
 * the picture's file name, and the sizes of ImgThumb, its pixmap and the window. The tests change
 * the settings member after construction and expect the next show to use the new width.
 */
#include "app/window/RSThumb.h"
#include "prefs/RSAppliCfg.h"
#include "tests/TestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// Fills an RGB32 image of the given size with one colour and encodes it in memory in the named
// format, such as "png", "bmp" or "jpg".
QByteArray Encoded(const QSize &size, const char *format, QColor colour = Qt::darkGreen)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestRSThumb : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a new empty folder; replacing the old QTemporaryDir deletes the previous
        // test's files.
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = TAppliCfg();
        m_thumb = std::make_unique<TFThumb>(m_settings, nullptr);
    }
    void cleanup() { m_thumb.reset(); }

    void createdHidden();
    void scaledIntoTheBox_data();
    void scaledIntoTheBox();
    void captionWidensThePicture();
    void sizeReadAtEveryShow();
    void hiddenWithoutAPicture();

private:
    QString Folder() const { return m_dir->path() + u'/'; }
    void Write(const QString &name, const QByteArray &bytes) { writeBytes(Folder() + name, bytes); }

    std::unique_ptr<QTemporaryDir> m_dir;
    TAppliCfg m_settings;
    // Declared after m_settings, so it is destroyed first and never outlives the settings it was
    // built with.
    std::unique_ptr<TFThumb> m_thumb;
};

void TestRSThumb::createdHidden()
{
    QVERIFY(!m_thumb->isVisible());
    QVERIFY(m_thumb->windowFlags().testFlag(Qt::Tool));
    // Before any show the picture box is 300 x 200 at the window's origin.
    QCOMPARE(m_thumb->ImgThumb->size(), QSize(300, 200));
    QCOMPARE(m_thumb->ImgThumb->pos(), QPoint(0, 0));
}

void TestRSThumb::scaledIntoTheBox_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    // 600 x 400 halves into the 300 x 200 box; 100 x 50 triples to 300 x 150, capped by the width;
    // 1000 x 100 scales by 0.3 to 300 x 30.
    QTest::newRow("600 x 400") << u"PROG.png"_qs << QSize(600, 400) << QSize(300, 200);
    QTest::newRow("100 x 50, enlarged") << u"PROG.bmp"_qs << QSize(100, 50) << QSize(300, 150);
    QTest::newRow("1000 x 100") << u"PROG.jpg"_qs << QSize(1000, 100) << QSize(300, 30);
}

void TestRSThumb::scaledIntoTheBox()
{
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    Write(u"PROG.NC"_qs, "%\r\n");
    // The last three letters of the name give the encoder format.
    Write(picture, Encoded(size, picture.right(3).toLatin1().constData()));
    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    QVERIFY(m_thumb->isVisible());
    QCOMPARE(m_thumb->windowTitle(), picture);
    QCOMPARE(m_thumb->ImgThumb->size(), shown);
    QCOMPARE(m_thumb->ImgThumb->pixmap().size(), shown);
    // The window holds the picture exactly, under its title bar.
    QCOMPARE(m_thumb->size(), shown);
}

void TestRSThumb::captionWidensThePicture()
{
    Write(u"O1234"_qs, "%\r\n");
    // At scale 1 the 40 x 200 picture fits the box's 200-pixel height, so it stays 40 pixels wide,
    // narrower than its caption.
    Write(u"O1234.bmp"_qs, Encoded(QSize(40, 200), "bmp", Qt::black));
    m_thumb->ShowThumbnail(Folder(), u"O1234"_qs);
    QVERIFY(m_thumb->isVisible());
    QCOMPARE(m_thumb->windowTitle(), u"O1234.bmp"_qs);
    // (9 characters + 2) x 7 pixels.
    QCOMPARE(m_thumb->ImgThumb->size(), QSize(77, 200));
    QCOMPARE(m_thumb->size(), QSize(77, 200));
    // The picture keeps its size at the left; the rest of the control is white.
    const QImage shown = m_thumb->ImgThumb->grab().toImage();
    // x 20 lies inside the 40-pixel picture; x 60 lies in the widened strip.
    QCOMPARE(QColor(shown.pixel(20, 100)), QColor(Qt::black));
    QCOMPARE(QColor(shown.pixel(60, 100)), QColor(Qt::white));
}

void TestRSThumb::sizeReadAtEveryShow()
{
    Write(u"PROG.NC"_qs, "%\r\n");
    Write(u"PROG.jpg"_qs, Encoded(QSize(600, 400), "jpg"));
    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    QCOMPARE(m_thumb->ImgThumb->size(), QSize(300, 200));
    m_settings.ThumbWidth = 150;
    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    // 600 x 400 in a 150-wide box scales by 0.25 to 150 x 100.
    QCOMPARE(m_thumb->ImgThumb->size(), QSize(150, 100));
    // A box of no width leaves the caption alone in the window.
    m_settings.ThumbWidth = 0;
    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    QVERIFY(m_thumb->isVisible());
    // "PROG.jpg" has 8 characters, so the caption width is 70 and the picture height is 0.
    QCOMPARE(m_thumb->ImgThumb->size(), QSize((8 + 2) * 7, 0));
}

void TestRSThumb::hiddenWithoutAPicture()
{
    Write(u"PROG.NC"_qs, "%\r\n");
    Write(u"PROG.png"_qs, Encoded(QSize(60, 40), "png"));
    Write(u"BAD.NC"_qs, "%\r\n");
    // Only the first 500 bytes of the JPEG are kept, so it cannot be decoded.
    Write(u"BAD.jpg"_qs, Encoded(QSize(600, 400), "jpg").left(500));
    // NONE.NC has no picture beside it.
    Write(u"NONE.NC"_qs, "%\r\n");

    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    QVERIFY(m_thumb->isVisible());
    m_thumb->ShowThumbnail(Folder(), u"NONE.NC"_qs);
    QVERIFY(!m_thumb->isVisible());

    // A damaged picture hides the preview without a word, however often the mouse passes.
    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    QVERIFY(m_thumb->isVisible());
    m_thumb->ShowThumbnail(Folder(), u"BAD.NC"_qs);
    QVERIFY(!m_thumb->isVisible());
    m_thumb->ShowThumbnail(Folder(), u"BAD.NC"_qs);
    QVERIFY(!m_thumb->isVisible());
    m_thumb->ShowThumbnail(Folder(), u"PROG.NC"_qs);
    QVERIFY(m_thumb->isVisible());
    // A good picture shows again after failed ones, with its own title.
    QCOMPARE(m_thumb->windowTitle(), u"PROG.png"_qs);
}

QTEST_MAIN(TestRSThumb)
#include "tst_rsthumb.moc"
