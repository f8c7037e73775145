/*
 * Checks the morphology kernels pixel by pixel against a slow, direct scan of the window and
 * against values worked out by hand. gather() takes the extremum of one window, limited() packs it
 * under the pixel's own alpha, and the two reference functions build whole pictures from these.
 * The tests send a source picture and a kernelSize through runKernel() and compare exactly, with
 * no tolerance. Several repeat the run with 1, 3 and 16 threads, as the way the rows are shared
 * out must not show in the result.
 */
#include "KernelTestSupport.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The window scan as written: every window pixel inside the image, extremum per channel.
struct Window {
    // Reach to the left and up, with the centre pixel not counted: a window is before + 1 + after
    // pixels wide, so {2, 1} is four pixels wide.
    int before;
    int after;
};

// Writes red, green and blue in that order, the order limited() expects. With grey set, the red
// byte is read for all three.
void gather(const QImage& src, int x, int y, Window w, bool max, bool grey, int out[3])
{
    // Start from the value that any pixel can replace: 0 for a maximum, 255 for a minimum. The
    // centre pixel lies inside the picture, so with a reach of 0 or more at least one pixel is
    // counted.
    for (int c = 0; c < 3; ++c)
        out[c] = max ? 0 : 255;
    for (int dy = -w.before; dy <= w.after; ++dy)
        for (int dx = -w.before; dx <= w.after; ++dx) {
            const int xx = x + dx, yy = y + dy;
            // Pixels outside are skipped rather than read as black, which would pull every eroded
            // border down to 0.
            if (xx < 0 || yy < 0 || xx >= src.width() || yy >= src.height())
                continue;
            const quint32 p = px(src, xx, yy);
            for (int c = 0; c < 3; ++c) {
                const int v = grey ? int((p >> 16) & 0xff) : int((p >> (8 * (2 - c))) & 0xff);
                out[c] = max ? std::max(out[c], v) : std::min(out[c], v);
            }
        }
}

// Premultiplied pixels may not hold a colour above their alpha, so each channel is cut to it:
// alpha 128 with a window value of 207 gives 128.
quint32 limited(int a, const int v[3])
{
    return (quint32(a) << 24) | (quint32(std::min(v[0], a)) << 16) | (quint32(std::min(v[1], a)) << 8) |
           quint32(std::min(v[2], a));
}

QImage referenceInteger(const QImage& src, int k, bool max)
{
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            int v[3];
            // Without a window the start values of gather() stand: a dilation gives black and an
            // erosion 255, which limited() then cuts to the alpha. Otherwise an even size reaches
            // one pixel further left and up than right and down, as 4 becomes {2, 1}.
            if (k <= 0)
                v[0] = v[1] = v[2] = max ? 0 : 255;
            else
                gather(src, x, y, {k / 2, k - k / 2 - 1}, max, false, v);
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = limited(int(px(src, x, y) >> 24), v);
        }
    return out;
}

QImage referenceFloat(const QImage& src, float s, bool max, bool grey)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // returns the source unchanged.
    if (!(s > 1.0f))
        return src;
    // The size is rounded up to the next odd window d, and t is the share of the window one pixel
    // smaller on each side. Size 2.5 gives d = 3, h = 1 and t = 0.25; size 3 gives t = 0, the
    // outer window alone. As s is above 1, h is at least 1 and the inner reach never goes
    // negative.
    const int c = int(std::ceil(s));
    const int d = c % 2 ? c : c + 1, h = d / 2;
    const float t = (float(d) - s) * 0.5f;
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            int inner[3], outer[3], v[3];
            gather(src, x, y, {h - 1, h - 1}, max, grey, inner);
            gather(src, x, y, {h, h}, max, grey, outer);
            // The mix is truncated, not rounded: 255 * 0.5 + 0 * 0.5 = 127.5 becomes 127.
            for (int i = 0; i < 3; ++i)
                v[i] = int(float(outer[i]) * (1.0f - t) + float(inner[i]) * t);
            if (grey)
                v[1] = v[2] = v[0];
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = limited(int(px(src, x, y) >> 24), v);
        }
    return out;
}

// One black opaque picture with a single white pixel.
QImage whiteDot(int w, int h, int x, int y)
{
    QImage img = solid(w, h, 0xff000000u);
    reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xffffffffu;
    return img;
}

// The white square of a picture: first and last column and row holding white.
QRect whiteArea(const QImage& img)
{
    // A null rectangle united with another gives the other one, so the first white pixel sets the
    // area. With no white at all the result stays null. It is a bounding box and does not show
    // gaps inside.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (px(img, x, y) == 0xffffffffu)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row and reads the columns with
// QFETCH.
class TestMorphologyKernels : public QObject {
    Q_OBJECT
private slots:
    void integerWindowAroundWhitePixel_data();
    void integerWindowAroundWhitePixel();
    void floatSizeTwoMixesHalves();
    void floatOddSizeEqualsInteger();
    void cornerTakesInsidePartOnly();
    void alphaLimitsTheResult_data();
    void alphaLimitsTheResult();
    void greyMembersReadRedOnly();
    void everyBandCountMatchesTheWindowScan_data();
    void everyBandCountMatchesTheWindowScan();
    void picturePastTheCachesMatchesTheWindowScan_data();
    void picturePastTheCachesMatchesTheWindowScan();
    void hugeAndInvalidSizes_data();
    void hugeAndInvalidSizes();
    void destinationOfAnotherSizeIsNotWritten();
};

void TestMorphologyKernels::integerWindowAroundWhitePixel_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("square");
    QTest::newRow("size 3 gives a centred 3 x 3 square") << 3 << QRect(3, 3, 3, 3);
    // The window of size 4 covers x - 2 to x + 1, so the white pixel at 4 is seen from x = 3 to 6.
    // The result therefore leans the opposite way to the window.
    QTest::newRow("size 4 reaches one left and up, two right and down") << 4 << QRect(3, 3, 4, 4);
    QTest::newRow("size 1 keeps the pixel") << 1 << QRect(4, 4, 1, 1);
}

void TestMorphologyKernels::integerWindowAroundWhitePixel()
{
    QFETCH(int, size);
    QFETCH(QRect, square);
    const QImage src = whiteDot(9, 9, 4, 4);
    // Sixteen threads are more than the nine rows, so the case of fewer rows than threads is
    // covered too.
    for (int threads : {1, 3, 16}) {
        const QImage out = runKernel(threads, "Dilate", src, {{"kernelSize", size}});
        QCOMPARE(whiteArea(out), square);
        // The square is all white and everything else stays black.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                QCOMPARE(px(out, x, y), square.contains(x, y) ? 0xffffffffu : 0xff000000u);
    }
}

void TestMorphologyKernels::floatSizeTwoMixesHalves()
{
    const QImage src = whiteDot(5, 5, 2, 2);
    const QImage out = runKernel(3, "DilateFloat", src, {{"kernelSize", 2.0}});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // The outer window is 3 x 3 and the inner one the pixel itself, each weighted by half.
            // Only the centre finds white in both; its eight neighbours find it in the outer one
            // alone.
            const bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
            const quint32 expected = x == 2 && y == 2 ? 0xffffffffu : (near ? grey(127) : 0xff000000u);
            QCOMPARE(px(out, x, y), expected);
        }
    // Erosion of the inverse picture mixes the same way: int(0 * 0.5 + 255 * 0.5) = 127.
    QImage inverse = solid(5, 5, 0xffffffffu);
    reinterpret_cast<quint32*>(inverse.scanLine(2))[2] = 0xff000000u;
    const QImage eroded = runKernel(3, "ErodeFloat", inverse, {{"kernelSize", 2.0}});
    QCOMPARE(px(eroded, 1, 1), grey(127));
    QCOMPARE(px(eroded, 2, 2), 0xff000000u);
    QCOMPARE(px(eroded, 0, 0), 0xffffffffu);
}

void TestMorphologyKernels::floatOddSizeEqualsInteger()
{
    const QImage src = generatedPicture(23, 17, 5);
    // At an odd size the inner window has weight 0, and the outer one is the integer window: {1,
    // 1} for size 3, {2, 2} for size 5.
    QCOMPARE(runKernel(3, "DilateFloat", src, {{"kernelSize", 3.0}}), runKernel(3, "Dilate", src, {{"kernelSize", 3}}));
    QCOMPARE(runKernel(3, "ErodeFloat", src, {{"kernelSize", 5.0}}), runKernel(3, "Erode", src, {{"kernelSize", 5}}));
    // Sizes up to 1 must hand the picture back unchanged.
    for (double s : {1.0, 0.5, 0.0, -4.0})
        QCOMPARE(runKernel(3, "DilateFloat", src, {{"kernelSize", s}}), src);
}

void TestMorphologyKernels::cornerTakesInsidePartOnly()
{
    // The minimum at (2, 2) is 20, as its window holds both the 20 at (1, 1) and the 30 at (3, 3).
    // At (3, 0) the four pixels inside are all 128, so anything counted from outside as black
    // would show.
    QImage src = solid(4, 4, 0xff808080u);
    reinterpret_cast<quint32*>(src.scanLine(0))[0] = grey(10);
    reinterpret_cast<quint32*>(src.scanLine(1))[1] = grey(20);
    reinterpret_cast<quint32*>(src.scanLine(3))[3] = grey(30);
    const QImage out = runKernel(1, "Erode", src, {{"kernelSize", 3}});
    QCOMPARE(px(out, 0, 0), grey(10));
    QCOMPARE(px(out, 3, 3), grey(30));
    QCOMPARE(px(out, 3, 0), grey(128));
    QCOMPARE(px(out, 2, 2), grey(20));
}

void TestMorphologyKernels::alphaLimitsTheResult_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<quint32>("centre");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("transparent pixel stays transparent black") << "Dilate" << QVariant(3) << 0x00000000u << 0x00000000u;
    // For red the outer maximum is 255 and the inner window is the pixel's own 0x40 = 64: 255 *
    // 0.75 + 64 * 0.25 = 207, cut to the alpha of 128. Green and blue are cut in the same way.
    QTest::newRow("half-transparent pixel keeps colours under alpha")
        << "DilateFloat" << QVariant(2.5) << 0x80402010u << 0x80808080u;
    QTest::newRow("size 0 dilates to black with the alpha") << "Dilate" << QVariant(0) << 0x80402010u << 0x80000000u;
    QTest::newRow("size 0 erodes to the alpha in every byte") << "Erode" << QVariant(0) << 0x80402010u << 0x80808080u;
}

// A pixel in a white picture: its own alpha bounds what the window brings.
void TestMorphologyKernels::alphaLimitsTheResult()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, size);
    QFETCH(quint32, centre);
    QFETCH(quint32, expected);
    QImage src = solid(3, 3, 0xffffffffu);
    reinterpret_cast<quint32*>(src.scanLine(1))[1] = centre;
    const QImage out = runKernel(3, kernel, src, {{"kernelSize", size}});
    QCOMPARE(px(out, 1, 1), expected);
    QVERIFY(channelsWithinAlpha(out));
}

void TestMorphologyKernels::greyMembersReadRedOnly()
{
    // Red rises to the right, green and blue fall: the result follows red alone.
    QImage src(5, 1, QImage::Format_ARGB32_Premultiplied);
    // Red runs 0, 40, 80, 120, 160, while green goes from 200 down to 40 and blue from 255 down to
    // 55. The expected greys are the extremes of red over each pixel and its neighbours.
    for (int x = 0; x < 5; ++x)
        reinterpret_cast<quint32*>(src.scanLine(0))[x] = 0xff000000u | quint32(40 * x) << 16 | quint32(200 - 40 * x) << 8 |
                                                         quint32(255 - 50 * x);
    const QImage out = runKernel(3, "ErodeGray", src, {{"kernelSize", 3.0}});
    const QVector<quint32> expected{grey(0), grey(0), grey(40), grey(80), grey(120)};
    for (int x = 0; x < 5; ++x)
        QCOMPARE(px(out, x, 0), expected[x]);
    const QImage dilated = runKernel(3, "DilateGray", src, {{"kernelSize", 3.0}});
    QCOMPARE(px(dilated, 0, 0), grey(40));
    QCOMPARE(px(dilated, 4, 0), grey(160));
}

void TestMorphologyKernels::everyBandCountMatchesTheWindowScan_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QSize>("picture");
    const QSize small(37, 29);
    // The sizes include a negative one, even and odd windows, and 1000, which reaches past the
    // picture from every pixel. Among the fractional sizes below, 80.5 does the same with a reach
    // of 40.
    for (const char* k : {"Dilate", "Erode"})
        for (int s : {-3, 1, 2, 3, 4, 7, 1000})
            QTest::addRow("%s %d", k, s) << QString::fromLatin1(k) << QVariant(s) << small;
    for (const char* k : {"DilateFloat", "ErodeFloat", "DilateGray", "ErodeGray"})
        for (double s : {1.5, 2.0, 2.6, 3.0, 4.25, 6.0, 11.0, 80.5})
            QTest::addRow("%s %.2f", k, s) << QString::fromLatin1(k) << QVariant(s) << small;
    // Rows longer than the stretches the long windows are taken in.
    const QSize wide(1100, 6);
    QTest::newRow("Dilate 9, wide rows") << "Dilate" << QVariant(9) << wide;
    QTest::newRow("Erode 4, wide rows") << "Erode" << QVariant(4) << wide;
    QTest::newRow("DilateFloat 11, wide rows") << "DilateFloat" << QVariant(11.0) << wide;
    QTest::newRow("ErodeFloat 6.5, wide rows") << "ErodeFloat" << QVariant(6.5) << wide;
    QTest::newRow("ErodeGray 4.25, wide rows") << "ErodeGray" << QVariant(4.25) << wide;
}

// The band road, cut into 1, 3 and 16 bands, gives what the direct scan of the window gives.
void TestMorphologyKernels::everyBandCountMatchesTheWindowScan()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, size);
    QFETCH(QSize, picture);
    const QImage src = generatedPicture(picture.width(), picture.height(), 7);
    // The kernel's name selects the reference: its start gives maximum or minimum, its end whether
    // red alone is read.
    const bool max = kernel.startsWith("Dilate");
    const QImage expected = kernel == "Dilate" || kernel == "Erode"
                                ? referenceInteger(src, size.toInt(), max)
                                : referenceFloat(src, size.toFloat(), max, kernel.endsWith("Gray"));
    for (int threads : {1, 3, 16})
        QCOMPARE(runKernel(threads, kernel, src, {{"kernelSize", size}}), expected);
}

void TestMorphologyKernels::picturePastTheCachesMatchesTheWindowScan_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("DilateFloat 11") << QStringLiteral("DilateFloat");
    QTest::newRow("ErodeFloat 11") << QStringLiteral("ErodeFloat");
}

// A picture of more than 32 MB, whose results go to memory past the caches; rows of an odd width
// start at every alignment. Each row's ends and a sparse grid are checked against the scan.
void TestMorphologyKernels::picturePastTheCachesMatchesTheWindowScan()
{
    QFETCH(QString, kernel);
    // 8401 pixels make 33604 bytes a row, 4 more than a multiple of 32, so the row starts move on
    // by 4 bytes each time.
    const QImage src = generatedPicture(8401, 1000, 3);
    const bool max = kernel.startsWith("Dilate");
    for (int threads : {1, 3}) {
        const QImage out = runKernel(threads, kernel, src, {{"kernelSize", 11.0}});
        // The first and last 25 columns are all checked, and every 61st between them. The std::min
        // makes the last long step land on column width - 25 instead of jumping into the tail.
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); x = x < 24 || x >= src.width() - 25 ? x + 1 : std::min(x + 61, src.width() - 25)) {
                int v[3];
                // Size 11 is odd, so there is no mixing and a single window of reach 5 is the
                // whole reference.
                gather(src, x, y, {5, 5}, max, false, v);
                if (px(out, x, y) != limited(int(px(src, x, y) >> 24), v))
                    QFAIL(qPrintable(QStringLiteral("%1 threads, pixel (%2, %3)").arg(threads).arg(x).arg(y)));
            }
    }
}

void TestMorphologyKernels::hugeAndInvalidSizes_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QVariant>("same");
    // 75 x 75 covers the 37 x 29 picture from every pixel.
    QTest::newRow("Dilate INT_MAX covers the picture") << "Dilate" << QVariant(INT_MAX) << QVariant(75);
    // At size 75 the reach is 37 on each side, while no pixel is further than 36 columns or 28
    // rows from another. A larger window cannot find anything more.
    QTest::newRow("Erode INT_MAX covers the picture") << "Erode" << QVariant(INT_MAX) << QVariant(75);
    QTest::newRow("DilateFloat 1e30 covers the picture") << "DilateFloat" << QVariant(1e30) << QVariant(75.0);
    QTest::newRow("ErodeGray infinity covers the picture")
        << "ErodeGray" << QVariant(double(INFINITY)) << QVariant(75.0);
    QTest::newRow("DilateFloat NaN copies") << "DilateFloat" << QVariant(double(NAN)) << QVariant(1.0);
    QTest::newRow("ErodeFloat minus infinity copies") << "ErodeFloat" << QVariant(-double(INFINITY)) << QVariant(0.0);
}

void TestMorphologyKernels::hugeAndInvalidSizes()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, size);
    QFETCH(QVariant, same);
    const QImage src = generatedPicture(37, 29, 12);
    // The expected picture comes from the kernel itself at an ordinary size. The direct scan would
    // walk through every position of an INT_MAX window, and 1e30 does not fit the int that
    // referenceFloat() rounds to.
    const QImage expected = runKernel(1, kernel, src, {{"kernelSize", same}});
    for (int threads : {1, 3, 16})
        QCOMPARE(runKernel(threads, kernel, src, {{"kernelSize", size}}), expected);
}

void TestMorphologyKernels::destinationOfAnotherSizeIsNotWritten()
{
    const QImage src = generatedPicture(8, 8, 2);
    // Two columns narrower than the source. The colours of the fill exceed its alpha of 0x12,
    // which a result limited to the alpha cannot do, so any pixel written would show.
    const QImage before = solid(6, 8, 0x12345678u);
    QCOMPARE(runKernel(3, "Dilate", src, {{"kernelSize", 3}}, KernelWorker::Rows, before), before);
    QCOMPARE(runKernel(3, "ErodeFloat", src, {{"kernelSize", 2.5}}, KernelWorker::Rows, before), before);
}

// QImage needs no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestMorphologyKernels)
#include "tst_morphologykernels.moc"
