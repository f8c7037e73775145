/*
 * Runs the mask packing, mask unpacking and bucket update kernels by name on tiny pictures and
 * compares the bytes with values worked out by hand or by a pixel-by-pixel model. Packing and
 * unpacking go through runKernel; the update goes through a local worker that holds the
 * destination and the row count and passes the parameter map on. That map carries the rectangle,
 * the mask with its offset, the brush and the blend mode. Several tests repeat the work on 1, 3
 * and 16 bands, because the split must not show in the result.
 */
#include "KernelTestSupport.h"

#include "common/pickers/CoBrush.h"
#include "editor/filter/ColorUtil.h"
#include "editor/kernels/BucketKernels.h"
#include "editor/kernels/KernelRows.h"

#include <QtTest>

namespace {

// Bytes are laid out row by row, so index 8 in a mask 7 wide lands at (1, 1). Bytes not given stay
// 0, which means inside the fill: an empty list makes a mask that fills everything. Passing more
// than w * h bytes would write past the last row.
QImage maskImage(int w, int h, const QVector<int>& bytes)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    for (int i = 0; i < bytes.size(); ++i)
        img.scanLine(i / w)[i % w] = uchar(bytes[i]);
    return img;
}

// Reading through scan lines leaves out the row padding: QImage aligns rows to 4 bytes, so 10
// pixels take up 12.
QVector<int> maskBytes(const QImage& img)
{
    QVector<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out << img.constScanLine(y)[x];
    return out;
}

// QColor::fromRgb ignores the top byte and gives an opaque colour, so the brush's strength comes
// from opacity alone.
QString colourBrush(quint32 rgb, int opacity)
{
    CoBrush brush;
    brush.setColor(QColor::fromRgb(rgb));
    brush.setOpacity(opacity);
    return brush.toString();
}

// The text holds no picture. The caller passes one under the "pattern" key; without it the update
// writes nothing.
QString patternBrush(int opacity)
{
    CoBrush brush;
    brush.setType(1);
    brush.setOpacity(opacity);
    return brush.toString();
}

// The update as the bucket tool dispatches it: items are the rectangle's rows.
class BucketWorker : public FilterWorker {
public:
    // The picture the update writes onto. Tests fill it with a telltale colour to see which pixels
    // were written.
    QImage destination;
    // The number of items to share out, counted in rows of the rectangle and not of the picture.
    // Left at 0 there is nothing to run.
    int rows = 0;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        QImage dst = destination;
        // The copy still shares its pixels with destination and the caller's image. Detaching
        // gives the result its own, so the caller can go on comparing against the untouched
        // original.
        dst.detach();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BucketUpdate");
        req.setImages(image, dst);
        runKernelN(&req, parameters, rows, from, to);
        return dst;
    }
};

// Rows the rectangle has are passed separately because the parameters give only its top, y1, and
// no bottom.
QImage update(int threads, const QImage& src, const QImage& before, int rows, const QVariantMap& parameters)
{
    BucketWorker worker;
    worker.destination = before;
    worker.rows = rows;
    return runWorker(worker, threads, src, parameters);
}

} // namespace

class TestBucketKernels : public QObject {
    Q_OBJECT
private slots:
    void compressPacksBits();
    void restoreUnpacksBits();
    void roundTripOnEveryBandCount();
    void strengthIsAPercentage_data();
    void strengthIsAPercentage();
    void transparentFill_data();
    void transparentFill();
    void colourFillThroughTheMask_data();
    void colourFillThroughTheMask();
    void patternFill();
    void maskOutsideItsImageLeavesPixels();
    void emptyRectangleWritesNothing();
    void patternBrushWithoutPatternWritesNothing();
    void rectangleOutsideThePictureIsClipped();
    void updateOnEveryBandCount();
    void colourRoadsEqualEachPixelsBlend_data();
    void colourRoadsEqualEachPixelsBlend();
};

void TestBucketKernels::compressPacksBits()
{
    const QImage src = maskImage(10, 1, {0, 7, 0, 0, 0, 0, 0, 255, 1, 0});
    for (int threads : {1, 3, 16}) {
        // Pixels 1 and 7 give 0x40 + 0x01 = 0x41, and pixel 8 is the top bit of the second byte,
        // 0x80. The values 7 and 1 count just like 255. With a single row, most of the 16 bands
        // have nothing to do.
        const QImage out = runKernel(threads, "BucketCompress", src, {}, KernelWorker::Rows, QImage(), QSize(2, 1));
        QCOMPARE(maskBytes(out), QVector<int>({0x41, 0x80}));
    }
}

void TestBucketKernels::restoreUnpacksBits()
{
    const QImage bits = maskImage(2, 1, {0x41, 0x80});
    QImage target = maskImage(10, 1, {});
    // Starting from 255 shows that the kernel also writes the zeros. Only two bits of the second
    // byte are used, since the row ends at pixel 9.
    target.fill(255);
    const QImage out = runKernel(1, "BucketRestore", bits, {}, KernelWorker::Rows, target);
    QCOMPARE(maskBytes(out), QVector<int>({0, 255, 0, 0, 0, 0, 0, 255, 255, 0}));
}

// Compressing and restoring turns every non-zero byte into 255, on any band split.
void TestBucketKernels::roundTripOnEveryBandCount()
{
    QImage mask(21, 13, QImage::Format_Grayscale8);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            mask.scanLine(y)[x] = uchar((x * 7 + y * 3) % 5 == 0 ? 0 : (x * 31 + y * 17) % 256);
    for (int threads : {1, 3, 16}) {
        // 21 pixels need 3 bytes, which hold 24 bits; the three left over are the low ones, hence
        // the 0x07 below.
        const QImage bits = runKernel(threads, "BucketCompress", mask, {}, KernelWorker::Rows, QImage(), QSize(3, 13));
        QImage target(21, 13, QImage::Format_Grayscale8);
        target.fill(255);
        const QImage back = runKernel(threads, "BucketRestore", bits, {}, KernelWorker::Rows, target);
        for (int y = 0; y < 13; ++y) {
            // Bits past the row's last pixel stay clear.
            QCOMPARE(int(bits.constScanLine(y)[2] & 0x07), 0);
            for (int x = 0; x < 21; ++x)
                QCOMPARE(int(back.constScanLine(y)[x]), mask.constScanLine(y)[x] ? 255 : 0);
        }
    }
}

void TestBucketKernels::strengthIsAPercentage_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("strength");
    QTest::newRow("inside, full brush") << 0 << 255 << 100;
    QTest::newRow("outside") << 255 << 255 << 0;
    // The strength is (255 - mask) * opacity * 100 / 65025 in whole numbers. Here 100 * 255 * 100
    // / 65025 = 39.2, cut to 39.
    QTest::newRow("mask 155 is no longer a full blend") << 155 << 255 << 39;
    QTest::newRow("half brush inside") << 0 << 128 << 50;
    // 127 * 128 * 100 / 65025 = 24.9996, truncated.
    QTest::newRow("mask 128 half brush") << 128 << 128 << 24;
}

void TestBucketKernels::strengthIsAPercentage()
{
    QFETCH(int, mask);
    QFETCH(int, opacity);
    QFETCH(int, strength);
    QCOMPARE(bucketStrength(mask, opacity), strength);
}

void TestBucketKernels::transparentFill_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("mask 0 erases") << 0 << 0xff336699u << 0x00000000u;
    QTest::newRow("mask 255 copies") << 255 << 0xc0306090u << 0xc0306090u;
    // The mask becomes the alpha, 0x80, and channels are cut to it, not scaled: 0xa0 and 0xff both
    // end at 0x80, while 0x20 is below the limit and stays.
    QTest::newRow("mask 128 over opaque leaves alpha 128") << 128 << 0xff20a0ffu << 0x80208080u;
}

void TestBucketKernels::transparentFill()
{
    QFETCH(int, mask);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    const QImage src = solid(3, 2, source);
    // This colour appears in none of the expected values, so each pixel has to be written, even
    // where the source is merely copied.
    const QImage before = solid(3, 2, 0x11223344u);
    // x2 is the last column itself, so 0 to 2 covers all three. The red brush must leave no trace,
    // since a transparent fill takes its colour from the source.
    const QVariantMap p{{"x1", 0}, {"x2", 2}, {"y1", 0}, {"mask", maskImage(3, 2, QVector<int>(6, mask))},
                        {"transparent", true}, {"brush", colourBrush(0xff0000u, 255)}};
    const QImage out = update(1, src, before, 2, p);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(px(out, x, y), expected);
}

void TestBucketKernels::colourFillThroughTheMask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("inside paints the colour") << 0 << 255 << 0xffffffffu;
    QTest::newRow("outside keeps the pixel") << 255 << 255 << 0xff000000u;
    // 39 % of white over black: 255 * 39 / 100 = 99.
    QTest::newRow("mask 155 paints 39 percent") << 155 << 255 << grey(99);
    // Opacity 128 gives strength 50, and 255 * 50 / 100 = 127.5 is cut to 127.
    QTest::newRow("half brush paints half") << 0 << 128 << grey(127);
}

// A white brush over black through one mask byte, blended normally.
void TestBucketKernels::colourFillThroughTheMask()
{
    QFETCH(int, mask);
    QFETCH(int, opacity);
    QFETCH(quint32, expected);
    const QImage src = solid(2, 1, 0xff000000u);
    const QVariantMap p{{"x1", 0}, {"x2", 1}, {"y1", 0}, {"mask", maskImage(2, 1, {mask, mask})},
                        {"brush", colourBrush(0xffffffu, opacity)}, {"blend", int(ColorUtil::Normal)}};
    // The destination starts as 0, not black. Keeping a pixel outside the fill therefore means
    // copying it from the source, not leaving the destination alone.
    const QImage out = update(1, src, solid(2, 1, 0u), 1, p);
    QCOMPARE(px(out, 0, 0), expected);
    QCOMPARE(px(out, 1, 0), expected);
}

void TestBucketKernels::patternFill()
{
    const QImage src = generatedPicture(7, 5, 3);
    QVector<int> bytes(35, 0);
    bytes[8] = 255; // (1, 1) lies outside the fill
    QImage opaquePattern(3, 2, QImage::Format_ARGB32_Premultiplied);
    opaquePattern.fill(0xff10e0a0u);
    // The pattern travels as an address inside the map, so the image has to live until the update
    // has returned.
    const QVariantMap p{{"x1", 0}, {"x2", 6}, {"y1", 0}, {"mask", maskImage(7, 5, bytes)},
                        {"brush", patternBrush(255)}, {"blend", int(ColorUtil::Normal)}, {"pattern", ptr(&opaquePattern)}};
    // The painted pixels keep the source's alpha, and the pattern's channels are limited to it so
    // that the result stays valid premultiplied colour.
    const QImage out = update(3, src, solid(7, 5, 0u), 5, p);
    QCOMPARE(px(out, 1, 1), px(src, 1, 1));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            if (!(x == 1 && y == 1))
                QCOMPARE(px(out, x, y), KernelRows::argbLimited(int(px(src, x, y) >> 24), 0x10, 0xe0, 0xa0));
    // The pattern is tiled from the image origin.
    QImage stripes(2, 1, QImage::Format_ARGB32_Premultiplied);
    reinterpret_cast<quint32*>(stripes.scanLine(0))[0] = 0xff0000ffu;
    reinterpret_cast<quint32*>(stripes.scanLine(0))[1] = 0xffff0000u;
    // Starts from the same rectangle, brush and blend; the two inserts replace the values under
    // keys that exist already.
    QVariantMap q = p;
    q.insert("pattern", ptr(&stripes));
    q.insert("mask", maskImage(7, 5, QVector<int>(35, 0)));
    const QImage tiled = update(1, solid(7, 5, 0xff000000u), solid(7, 5, 0u), 5, q);
    for (int x = 0; x < 7; ++x)
        QCOMPARE(px(tiled, x, 2), x % 2 ? 0xffff0000u : 0xff0000ffu);
}

void TestBucketKernels::maskOutsideItsImageLeavesPixels()
{
    const QImage src = solid(4, 3, 0xff000000u);
    // A 2 x 2 mask, offset by one: only image pixels (0..0, 0..0) map inside it at mask (1, 1).
    const QVariantMap p{{"x1", 0}, {"x2", 3}, {"y1", 0}, {"xOffset", 1}, {"yOffset", 1},
                        {"mask", maskImage(2, 2, {0, 0, 0, 0})}, {"brush", colourBrush(0xffffffu, 255)}};
    // Picture column x reads mask column x + 1, so column 1 already asks for 2, past the mask's
    // end. Such pixels are treated as mask 255: they get the source's black, not the destination's
    // old value.
    const QImage out = update(1, src, solid(4, 3, 0x12345678u), 3, p);
    QCOMPARE(px(out, 0, 0), 0xffffffffu);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            if (x || y)
                QCOMPARE(px(out, x, y), 0xff000000u);
}

void TestBucketKernels::emptyRectangleWritesNothing()
{
    const QImage before = solid(4, 3, 0x12345678u);
    // x1 beyond x2 means no columns. The mask would fill everything, so a single written pixel
    // would be seen; unlike pixels outside the mask, these do not get the source either.
    const QVariantMap p{{"x1", 3}, {"x2", 1}, {"y1", 0}, {"mask", maskImage(4, 3, {})},
                        {"brush", colourBrush(0xffffffu, 255)}};
    QCOMPARE(update(3, solid(4, 3, 0xff000000u), before, 3, p), before);
}

void TestBucketKernels::patternBrushWithoutPatternWritesNothing()
{
    const QImage before = solid(4, 3, 0x12345678u);
    // Mask and opacity ask for a full fill, so only the absent pattern can keep the destination
    // unchanged.
    const QVariantMap p{{"x1", 0}, {"x2", 3}, {"y1", 0}, {"mask", maskImage(4, 3, {})}, {"brush", patternBrush(255)}};
    QCOMPARE(update(3, solid(4, 3, 0xff000000u), before, 3, p), before);
}

void TestBucketKernels::rectangleOutsideThePictureIsClipped()
{
    const QImage src = solid(4, 3, 0xff000000u);
    // The six rows run from -1 to 4 and the columns from -2 to 9, but the picture has only rows 0
    // to 2 and columns 0 to 3. The mask is as large as the whole rectangle, so clipping must not
    // shift it: pixel (0, 0) reads mask (2, 1).
    const QVariantMap p{{"x1", -2}, {"x2", 9}, {"y1", -1}, {"xOffset", 0}, {"yOffset", 0},
                        {"mask", maskImage(12, 6, {})}, {"brush", colourBrush(0xffffffu, 255)}};
    const QImage out = update(3, src, solid(4, 3, 0u), 6, p);
    QCOMPARE(out, solid(4, 3, 0xffffffffu));
}

void TestBucketKernels::updateOnEveryBandCount()
{
    const QImage src = generatedPicture(19, 14, 4);
    QImage mask(25, 20, QImage::Format_Grayscale8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 25; ++x)
            mask.scanLine(y)[x] = uchar((x * 13 + y * 29) % 256);
    const QImage before = generatedPicture(19, 14, 8);
    const QVariantMap p{{"x1", 2}, {"x2", 15}, {"y1", 3}, {"xOffset", 4}, {"yOffset", 1}, {"mask", mask},
                        {"brush", colourBrush(0x40c020u, 200)}, {"blend", int(ColorUtil::Multiply)}};
    // Nine rows from y1 = 3 reach row 11, which is why row 12 is checked below as untouched.
    const QImage one = update(1, src, before, 9, p);
    QCOMPARE(update(3, src, before, 9, p), one);
    QCOMPARE(update(16, src, before, 9, p), one);
    QVERIFY(channelsWithinAlpha(one));
    QCOMPARE(px(one, 1, 5), px(before, 1, 5)); // left of the rectangle
    QCOMPARE(px(one, 5, 12), px(before, 5, 12)); // below it
    // Without this, an update that did nothing on any band count would pass the comparisons above.
    QVERIFY(one != before);
}

void TestBucketKernels::colourRoadsEqualEachPixelsBlend_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("rect"); // x1, y1 and the mask's offset; x2 = right
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("maskSize");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("mode");
    QTest::newRow("37 x 11 whole, white") << QSize(37, 11) << QRect(0, 0, 37, 11) << QPoint(0, 0) << QSize(37, 11)
                                          << 255 << int(ColorUtil::Normal);
    QTest::newRow("53 x 9 offset, multiply") << QSize(53, 9) << QRect(3, 1, 45, 7) << QPoint(2, 1) << QSize(41, 7)
                                             << 200 << int(ColorUtil::Multiply);
    // The rectangle sticks out of the picture on all four sides and the mask ends before the
    // picture does, so clipping and the rule for missing mask bytes meet in one row.
    QTest::newRow("29 x 13 past the mask, screen") << QSize(29, 13) << QRect(-3, -2, 40, 20) << QPoint(0, 0)
                                                   << QSize(25, 10) << 77 << int(ColorUtil::Screen);
    QTest::newRow("19 x 5 no strength") << QSize(19, 5) << QRect(0, 0, 19, 5) << QPoint(0, 0) << QSize(19, 5) << 0
                                        << int(ColorUtil::Normal);
}

// Both roads of the colour fill give each pixel's own blend, on every band count: flat runs inside
// and outside the fill (eight at a time), bytes between, colours over their alpha.
void TestBucketKernels::colourRoadsEqualEachPixelsBlend()
{
    QFETCH(QSize, size);
    QFETCH(QRect, rect);
    QFETCH(QPoint, offset);
    QFETCH(QSize, maskSize);
    QFETCH(int, opacity);
    QFETCH(int, mode);
    QImage src = generatedPicture(size.width(), size.height(), 5);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(src.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Every third row repeats one pixel from column 4 on, which makes flat stretches of
            // source colour.
            if (y % 3 == 1 && x > 4)
                row[x] = row[4];
            // These channels are higher than the alpha of 0x40, so the result is right only if it
            // is cut back to the alpha.
            if ((x * 3 + y) % 17 == 0 && y % 3 != 1)
                row[x] = 0x40ff80ffu;
        }
    }
    QImage mask(maskSize, QImage::Format_Grayscale8);
    const int levels[] = {0, 0, 0, 100, 254, 1, 155};
    // Blocks of 11 columns are long enough for a run of eight plus a remainder. Two blocks in
    // three are 255; the third is all 0 on odd rows and a mix of levels on even ones.
    for (int y = 0; y < maskSize.height(); ++y)
        for (int x = 0; x < maskSize.width(); ++x)
            mask.scanLine(y)[x] = (x / 11 + y) % 3 ? 255 : uchar(y % 2 ? 0 : levels[(x + 2 * y) % 7]);
    const quint32 fill = 0x40c020u;
    // QRect::right() is left + width - 1, for example 3 + 45 - 1 = 47, which suits x2 as the last
    // column painted.
    const int x2 = rect.right();
    const QVariantMap p{{"x1", rect.left()},       {"x2", x2},
                        {"y1", rect.top()},        {"xOffset", offset.x()},
                        {"yOffset", offset.y()},   {"mask", mask},
                        {"brush", colourBrush(fill, opacity)}, {"blend", mode}};
    const QImage before = solid(size.width(), size.height(), 0x12345678u);
    // The model starts from the old destination because pixels outside the rectangle must keep it.
    QImage expected = before;
    for (int y = std::max(0, rect.top()); y <= std::min(rect.bottom(), size.height() - 1); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(x2, size.width() - 1); ++x) {
            const int mx = x - rect.left() + offset.x(), my = y - rect.top() + offset.y();
            const int m = mx >= 0 && my >= 0 && mx < maskSize.width() && my < maskSize.height()
                                  ? mask.constScanLine(my)[mx]
                                  : 255;
            reinterpret_cast<quint32*>(expected.scanLine(y))[x] = KernelRows::clampToAlpha(
                    ColorUtil::blendPixel(px(src, x, y), 0xff000000u | fill, mode, bucketStrength(m, opacity)));
        }
    for (bool vector : {true, false}) {
        setBucketVectorRoads(vector);
        for (int threads : {1, 3, 16}) {
            const QImage out = update(threads, src, before, rect.height(), p);
            // The switch outlives this test, and a failing QVERIFY2 returns at once. Turning the
            // vector road on before the check keeps a failure from leaving it off for later tests;
            // the line after the check sets the loop's value again.
            setBucketVectorRoads(true);
            QVERIFY2(out == expected, qPrintable(QStringLiteral("vector %1, %2 bands").arg(vector).arg(threads)));
            setBucketVectorRoads(vector);
        }
    }
    setBucketVectorRoads(true);
}

QTEST_GUILESS_MAIN(TestBucketKernels)
#include "tst_bucketkernels.moc"
