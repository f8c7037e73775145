/*
 * Runs the image helpers on tiny pictures whose results can be worked out by hand, and compares
 * single pixels, rectangles or whole images with them. The helpers at the top build clear images
 * with a few lit pixels and read coverage back. Where a test has a data function, QtTest runs that
 * first and then calls the test once per row. The tests share no state, so they can run alone or
 * in another order.
 */
#include "editor/filter/ImageUtil.h"

#include <QPainter>
#include <QtTest>

using Points = QList<QPoint>;

namespace {

// Starts from a clear image and writes bytes straight into the scan lines, which works because
// Alpha8 holds one byte per pixel. There is no bounds check, so each point must lie inside w x h.
QImage mask(int w, int h, const Points& lit, int value = 255)
{
    QImage image(w, h, QImage::Format_Alpha8);
    image.fill(0);
    for (const QPoint& p : lit)
        image.scanLine(p.y())[p.x()] = uchar(value);
    return image;
}

// The lit value has alpha 0x80 and colour parts 0x40, 0x20 and 0x10. None exceeds the alpha, so
// the same number is also a valid premultiplied pixel. RGB32 ignores the alpha and stays opaque.
QImage argb(int w, int h, const Points& lit, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(Qt::transparent);
    for (const QPoint& p : lit)
        image.setPixel(p, 0x80402010u);
    return image;
}

// Reads one byte per pixel, so x is a pixel index only for Alpha8 images.
int at(const QImage& image, int x, int y)
{
    return image.constScanLine(y)[x];
}

} // namespace

// Several slots have the same name as the function they test. Inside the class the member hides
// the free function, which is why those calls are written with a leading ::.
class TestImageUtil : public QObject {
    Q_OBJECT

private slots:
    void blurAlpha8_data();
    void blurAlpha8();
    void blurAlpha8IgnoresOtherInput();
    void blurAlpha8LargeRadiusKeepsFlatMask();
    void blurAlpha8PassIntoOtherImage();
    void blurImageSpreads();
    void drawBlurredImage();
    void opaqueBoundingRect_data();
    void opaqueBoundingRect();
    void hasTransparentBorder_data();
    void hasTransparentBorder();
};

// Expected values are 255 times the product of the two axis weights over the total, rounded. At
// radius 1 the centre is 255 * 4 / 16 = 63.75 -> 64, the side 255 * 2 / 16 -> 32 and the corner
// 255 / 16 -> 16.
void TestImageUtil::blurAlpha8_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("corner");
    // Weights 1 2 1 per axis, 16 in all.
    QTest::newRow("radius 1") << 1.0 << false << 64 << 32 << 16;
    // Weights 0.5 1.5 0.5 per axis, 2.5 each: centre 255 * 2.25 / 6.25.
    QTest::newRow("radius 0.5") << 0.5 << false << 92 << 31 << 10;
    // The first row's results subtracted from 255. The table must act once: inverting after both
    // passes would cancel out and give 64 at the centre again.
    QTest::newRow("radius 1 through an inverting table") << 1.0 << true << 191 << 223 << 239;
}

void TestImageUtil::blurAlpha8()
{
    QFETCH(double, radius);
    QFETCH(bool, inverted);
    QFETCH(int, centre);
    QFETCH(int, side);
    QFETCH(int, corner);
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(255 - i);
    QImage image = mask(7, 7, {{3, 3}});
    ::blurAlpha8(image, float(radius), inverted ? table : nullptr);
    QCOMPARE(at(image, 3, 3), centre);
    QCOMPARE(at(image, 2, 3), side);
    QCOMPARE(at(image, 3, 4), side);
    QCOMPARE(at(image, 4, 4), corner);
    // Radius 1 reaches columns and rows 2 to 4 only, so the corner keeps 0, which the inverting
    // table turns into 255.
    QCOMPARE(at(image, 0, 0), inverted ? 255 : 0);
}

// Radius zero, a negative radius, a format other than Alpha8 and a null image must all come back
// unchanged. The reference copies share pixels with the originals until one side is written, when
// QImage detaches.
void TestImageUtil::blurAlpha8IgnoresOtherInput()
{
    QImage image = mask(5, 5, {{2, 2}});
    const QImage before = image;
    ::blurAlpha8(image, 0, nullptr);
    ::blurAlpha8(image, -3, nullptr);
    QCOMPARE(image, before);
    QImage colour = argb(5, 5, {{2, 2}}, QImage::Format_ARGB32);
    const QImage colourBefore = colour;
    ::blurAlpha8(colour, 2, nullptr);
    QCOMPARE(colour, colourBefore);
    QImage null;
    ::blurAlpha8(null, 2, nullptr);
    QVERIFY(null.isNull());
}

void TestImageUtil::blurAlpha8LargeRadiusKeepsFlatMask()
{
    // The repeated ends keep a flat mask flat for radii far past its size.
    QImage image(9, 4, QImage::Format_Alpha8);
    image.fill(200);
    ::blurAlpha8(image, 37.3f, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(at(image, x, y), 200);
}

// One pass blurs along rows only. The lit pixel gives 255 / 4 = 63.75 -> 64 beside it and 255 * 2
// / 4 = 127.5 -> 128 in place, while row 0 stays empty. The null target must take the source's
// size, and the source must keep its 255.
void TestImageUtil::blurAlpha8PassIntoOtherImage()
{
    const QImage source = mask(5, 3, {{2, 1}});
    QImage rows;
    blurAlpha8Pass(source, rows, 1, nullptr, 1);
    QCOMPARE(rows.size(), source.size());
    QCOMPARE(at(rows, 1, 1), 64);
    QCOMPARE(at(rows, 2, 1), 128);
    QCOMPARE(at(rows, 2, 0), 0);
    QCOMPARE(at(source, 2, 1), 255);
}

void TestImageUtil::blurImageSpreads()
{
    QImage image(21, 21, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A single opaque pixel: after the blur it must have lost alpha, and a pixel two columns away
    // must have gained some.
    image.setPixel(10, 10, 0xffffffffu);
    ::blurImage(image, 4);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(qAlpha(image.pixel(10, 10)) < 255);
    QVERIFY(qAlpha(image.pixel(12, 10)) > 0);
    QImage untouched = image;
    ::blurImage(untouched, 0);
    QCOMPARE(untouched, image);
}

void TestImageUtil::drawBlurredImage()
{
    QImage source(9, 9, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    source.setPixel(4, 4, 0xff0000ffu);
    QImage target(9, 9, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the target is compared or filled again.
        QPainter painter(&target);
        ::drawBlurredImage(&painter, source, 0);
    }
    QCOMPARE(target, source);
    // Cleared so that the alpha found at 5,4 can only come from the second, blurred drawing.
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        ::drawBlurredImage(&painter, source, 3);
    }
    QVERIFY(qAlpha(target.pixel(5, 4)) > 0);
}

void TestImageUtil::opaqueBoundingRect_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<Points>("lit");
    QTest::addColumn<QRect>("rect");
    for (const auto format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8}) {
        const QByteArray f = QByteArray::number(int(format));
        QTest::newRow("one pixel at 3,7, format " + f) << int(format) << Points{{3, 7}} << QRect(3, 7, 1, 1);
        // Left 1 and top 2 come from different points, and so do right 6 and bottom 8: width 6 - 1
        // + 1 = 6, height 8 - 2 + 1 = 7.
        QTest::newRow("two corners, format " + f) << int(format) << Points{{1, 8}, {6, 2}} << QRect(1, 2, 6, 7);
        QTest::newRow("edges, format " + f) << int(format) << Points{{0, 5}, {9, 0}, {4, 9}} << QRect(0, 0, 10, 10);
        // With no lit pixel the answer is the full image and not an empty rectangle, so trimming
        // leaves such an image whole.
        QTest::newRow("nothing lit, format " + f) << int(format) << Points{} << QRect(0, 0, 10, 10);
    }
    QTest::newRow("no alpha is the whole image") << int(QImage::Format_RGB32) << Points{{3, 7}} << QRect(0, 0, 10, 10);
}

void TestImageUtil::opaqueBoundingRect()
{
    QFETCH(int, format);
    QFETCH(Points, lit);
    QFETCH(QRect, rect);
    const auto f = QImage::Format(format);
    const QImage image = f == QImage::Format_Alpha8 ? mask(10, 10, lit) : argb(10, 10, lit, f);
    QCOMPARE(::opaqueBoundingRect(image), rect);
    const QImage trimmed = trimTransparent(image);
    QCOMPARE(trimmed, image.copy(rect));
}

// The image is 8 x 6, so column 7 and row 5 are its last ones, and -1 matches no column or row.
// One wholly clear edge is enough for true; a clear column inside is not.
void TestImageUtil::hasTransparentBorder_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("clearColumn");
    QTest::addColumn<int>("clearRow");
    QTest::addColumn<bool>("border");
    for (const auto format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8}) {
        const QByteArray f = QByteArray::number(int(format));
        QTest::newRow("opaque, format " + f) << int(format) << -1 << -1 << false;
        QTest::newRow("left column clear, format " + f) << int(format) << 0 << -1 << true;
        QTest::newRow("right column clear, format " + f) << int(format) << 7 << -1 << true;
        QTest::newRow("bottom row clear, format " + f) << int(format) << -1 << 5 << true;
        QTest::newRow("inner column clear, format " + f) << int(format) << 3 << -1 << false;
    }
    // Clearing column 0 writes 0, but RGB32 keeps its pixels opaque, so no border is found.
    QTest::newRow("no alpha") << int(QImage::Format_RGB32) << 0 << -1 << false;
}

void TestImageUtil::hasTransparentBorder()
{
    QFETCH(int, format);
    QFETCH(int, clearColumn);
    QFETCH(int, clearRow);
    QFETCH(bool, border);
    QImage image(8, 6, QImage::Format(format));
    // This overload of fill takes the raw pixel value: one coverage byte for Alpha8, a full 32-bit
    // pixel otherwise.
    image.fill(format == QImage::Format_Alpha8 ? 255u : 0xff808080u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if (x == clearColumn || y == clearRow) {
                if (format == QImage::Format_Alpha8)
                    image.scanLine(y)[x] = 0;
                else
                    image.setPixel(x, y, 0u);
            }
    QCOMPARE(::hasTransparentBorder(image), border);
    QVERIFY(!::hasTransparentBorder(QImage()));
}

QTEST_MAIN(TestImageUtil)
#include "tst_imageutil.moc"
