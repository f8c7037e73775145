/*
 * Tests the AdaptiveSmooth, AdaptiveThreshold and AdaptiveThresholdGray kernels by running them
 * through runKernel and comparing pixels. Small pictures have results worked out by hand, and
 * larger generated ones are compared with referenceThreshold, which adds up each window directly.
 * The smoothing kernel also takes an already blurred picture as the last argument and moves its
 * pixels back towards the source. Many cases run on several thread counts, because the way rows
 * are split into bands must not change a pixel.
 */
#include "KernelTestSupport.h"

#include "editor/kernels/AdaptiveKernels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Fills the picture row by row: with w = 2, index 3 lands in row 1, column 1. A new QImage is
// uninitialised, so the list must hold w * h pixels.
QImage picture(int w, int h, const QVector<quint32>& pixels)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < pixels.size(); ++i)
        reinterpret_cast<quint32*>(img.scanLine(i / w))[i % w] = pixels[i];
    return img;
}

// The rows are identical, so a square window's mean depends on the columns it covers and not on
// its vertical position.
QImage greyColumns(int h, const QVector<int>& columns)
{
    QImage img(columns.size(), h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < columns.size(); ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = grey(columns[x]);
    return img;
}

// Reflects an index once at either border. It stays in range for k from -(size - 1) to 2 * size -
// 1, so a window must not be longer than the side it runs along.
int mirrorIndex(int k, int size)
{
    // The borders differ: the left one skips the edge pixel and the right one repeats it. With
    // size 7, index -1 reads 1, but index 7 reads 2 * 7 - 7 - 1 = 6.
    return k < 0 ? -k : (k < size ? k : 2 * size - k - 1);
}

// The threshold windows summed pixel by pixel.
QImage referenceThreshold(const QImage& src, int n, int offset, bool grey)
{
    QImage out(src.size(), src.format());
    // The grey window starts n / 2 before the pixel, so n = 5 covers x - 2 to x + 2 and n = 4
    // covers x - 2 to x + 1. The colour window starts at the pixel itself and reaches right and
    // down.
    const int h = grey ? n / 2 : 0;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            // Indexed by byte position in the pixel: 0 blue, 1 green, 2 red, 3 alpha.
            qint64 sum[4] = {};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const quint32 p = px(src, mirrorIndex(x - h + i, src.width()), mirrorIndex(y - h + j, src.height()));
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xff;
                }
            const float area = float(n * n);
            const quint32 p = px(src, x, y);
            quint32 v;
            if (grey) {
                // The grey form reads the red byte alone. A pixel equal to its mean plus offset
                // turns black. Converting the offset to float first keeps INT_MIN and INT_MAX from
                // overflowing in the addition.
                v = float(sum[2]) / area + float(offset) >= float((p >> 16) & 0xff) ? 0xff000000u : 0xffffffffu;
            } else {
                // Here the comparison is strict, so a pixel equal to its mean plus offset fails.
                // An opaque picture with offset 0 compares 255 > 255 and becomes transparent.
                const quint32 a = float(p >> 24) > float(sum[3]) / area + float(offset) ? 255 : 0;
                v = a << 24;
                // a is 0 or 255, so a channel above its mean becomes 255 in an opaque pixel and
                // stays 0 in a transparent one. That keeps the premultiplied rule that no colour
                // exceeds alpha.
                for (int c = 0; c < 3; ++c)
                    if (float((p >> (8 * c)) & 0xff) > float(sum[c]) / area + float(offset))
                        v |= a << (8 * c);
            }
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = v;
        }
    return out;
}

} // namespace

class TestAdaptiveKernels : public QObject {
    Q_OBJECT
private slots:
    void deviation_data();
    void deviation();
    void smoothTolerance_data();
    void smoothTolerance();
    void smoothRestoresByDeviation();
    void smoothOnEveryBandCount_data();
    void smoothOnEveryBandCount();
    void thresholdGrayUniform_data();
    void thresholdGrayUniform();
    void thresholdGrayMirrorsAtTheEdges();
    void thresholdWindowsFitThePicture_data();
    void thresholdWindowsFitThePicture();
    void thresholdOpaqueWithoutOffsetIsTransparent();
    void thresholdsMatchTheWindowSums_data();
    void thresholdsMatchTheWindowSums();
    void thresholdGrayMatchesTheWindowSumsOnAnyWidth_data();
    void thresholdGrayMatchesTheWindowSumsOnAnyWidth();
};

void TestAdaptiveKernels::deviation_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<double>("expected");
    // The mean is 14 and each pixel lies 4 away from it in all three channels, so the mean square
    // is 16 and its root 4.
    QTest::newRow("greys 10 10 18 18 give 4") << picture(2, 2, {grey(10), grey(10), grey(18), grey(18)}) << 0 << 0
                                              << 4.0;
    QTest::newRow("flat picture gives 0") << solid(9, 9, 0xff406080u) << 4 << 4 << 0.0;
    // Only blue differs, by 6 around a mean of 3 on half the pixels: sqrt(9 * 4 / (3 * 4)).
    QTest::newRow("one channel counts a third")
        << picture(2, 2, {0xff000000u, 0xff000006u, 0xff000000u, 0xff000006u}) << 1 << 1 << std::sqrt(3.0);
}

void TestAdaptiveKernels::deviation()
{
    QFETCH(QImage, image);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(double, expected);
    const auto* pixels = reinterpret_cast<const quint32*>(image.constBits());
    // QCOMPARE on doubles uses a relative tolerance, which is useless against an expected 0.
    // Adding 1 to both sides makes it work for the flat picture too.
    QCOMPARE(windowColourDeviation(pixels, x, y, image.width(), image.height()) + 1.0, expected + 1.0);
}

void TestAdaptiveKernels::smoothTolerance_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("radius");
    QTest::addColumn<quint32>("blurred");
    QTest::addColumn<quint32>("expected");
    // Source grey 100. Tolerance 35 from radius 2: a squared distance of 35 stays blurred.
    QTest::newRow("tolerance 35 keeps distance 35") << 0 << 2 << 0xff696765u << 0xff696765u;
    // 36 > 35: blue 106 moves by (100 - 106) * (1 - 35/36) to 105.83, truncated.
    QTest::newRow("tolerance 35 restores distance 36") << 0 << 2 << 0xff64646au << 0xff646469u;
    // Threshold 10 with radius 0 reaches the same tolerance as threshold 0 with radius 2 in the
    // rows above, so both parameters feed into it.
    QTest::newRow("threshold 10 is tolerance 35 too") << 10 << 0 << 0xff64646au << 0xff646469u;
    // Threshold 60: tolerance 225; distance 3 * 9^2 = 243, f = 1 - 225/243.
    QTest::newRow("threshold 60 is tolerance 225") << 60 << 0 << 0xff6d6d6du << 0xff6c6c6cu;
    QTest::newRow("equal pixels stay") << 0 << 0 << grey(100) << grey(100);
    // A negative tolerance never divides by an equal pixel's distance 0.
    QTest::newRow("negative tolerance keeps an equal pixel") << -40 << 0 << grey(100) << grey(100);
    // Tolerance -100000 pulls red a hundred thousand times past the source: it stops at 0.
    QTest::newRow("negative tolerance stays inside the byte") << -100025 << 0 << 0xff656464u << 0xff006464u;
}

void TestAdaptiveKernels::smoothTolerance()
{
    QFETCH(int, threshold);
    QFETCH(int, radius);
    QFETCH(quint32, blurred);
    QFETCH(quint32, expected);
    const QImage src = solid(3, 2, grey(100));
    // Three threads meet a picture of two rows here, so there are more threads than rows to share
    // out.
    const QImage out = runKernel(3, "AdaptiveSmooth", src, {{"threshold", threshold}, {"radius", radius}},
                                 KernelWorker::Rows, solid(3, 2, blurred));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(px(out, x, y), expected);
}

void TestAdaptiveKernels::smoothRestoresByDeviation()
{
    // Deviation 4 over the 2 x 2 picture: f = 0.4, so 64 moves to 64 + (10 - 64) * 0.4 = 42.4
    // and 64 + (18 - 64) * 0.4 = 45.6.
    const QImage src = picture(2, 2, {grey(10), grey(10), grey(18), grey(18)});
    const QImage blurred = solid(2, 2, grey(64));
    const QImage out = runKernel(1, "AdaptiveSmooth", src, {{"useRms", true}}, KernelWorker::Rows, blurred);
    // Results are truncated, not rounded: 42.4 gives 42 and 45.6 gives 45.
    QCOMPARE(px(out, 0, 0), grey(42));
    QCOMPARE(px(out, 1, 1), grey(45));
    // The blurred pixel's alpha is kept and bounds the colours.
    const QImage half = runKernel(1, "AdaptiveSmooth", src, {{"useRms", true}}, KernelWorker::Rows,
                                  solid(2, 2, 0x80202020u));
    // The source pixel at (1, 0) is grey 10, so 32 moves to 32 + (10 - 32) * 0.4 = 23.2, which is
    // stored as 23, or 0x17. The alpha 0x80 comes from the blurred picture although the source is
    // opaque.
    QCOMPARE(px(half, 1, 0), 0x80171717u);
}

void TestAdaptiveKernels::smoothOnEveryBandCount_data()
{
    QTest::addColumn<bool>("useRms");
    QTest::newRow("distance") << false;
    QTest::newRow("deviation") << true;
}

void TestAdaptiveKernels::smoothOnEveryBandCount()
{
    QFETCH(bool, useRms);
    const QImage src = generatedPicture(31, 23, 3);
    const QImage blurred = generatedPicture(31, 23, 4);
    const QVariantMap p{{"threshold", 40}, {"radius", 3}, {"useRms", useRms}};
    const QImage one = runKernel(1, "AdaptiveSmooth", src, p, KernelWorker::Rows, blurred);
    // Guards the comparisons below: a kernel that handed the blurred picture back untouched would
    // also agree with itself on any number of threads.
    QVERIFY(one != blurred);
    QVERIFY(channelsWithinAlpha(one));
    // 23 rows divide evenly by neither 3 nor 16, so bands of unequal height are covered.
    QCOMPARE(runKernel(3, "AdaptiveSmooth", src, p, KernelWorker::Rows, blurred), one);
    QCOMPARE(runKernel(16, "AdaptiveSmooth", src, p, KernelWorker::Rows, blurred), one);
}

void TestAdaptiveKernels::thresholdGrayUniform_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("expected");
    // On a flat picture the mean is 120 everywhere, mirrored borders included. 120 + 0 >= 120
    // gives black, and 120 - 1 >= 120 fails and gives white.
    QTest::newRow("offset 0 gives black") << 0 << 0xff000000u;
    QTest::newRow("negative offset gives white") << -1 << 0xffffffffu;
}

void TestAdaptiveKernels::thresholdGrayUniform()
{
    QFETCH(int, offset);
    QFETCH(quint32, expected);
    const QImage out = runKernel(3, "AdaptiveThresholdGray", solid(9, 7, grey(120)), {{"radius", 5}, {"offset", offset}});
    QCOMPARE(out, solid(9, 7, expected));
}

// Width 3 around x = 0 reads columns 1, 0, 1; around the last column it reads it twice.
void TestAdaptiveKernels::thresholdGrayMirrorsAtTheEdges()
{
    // The columns are symmetric, so the two ends can differ through the border rule alone.
    // Repeating the edge on the left would give (90 + 90 + 150) / 3 - 30 = 80 and white. Skipping
    // it on the right would give 100 and black.
    const QImage src = greyColumns(3, {90, 150, 100, 100, 100, 150, 90});
    const QImage out = runKernel(1, "AdaptiveThresholdGray", src, {{"radius", 3}, {"offset", -30}});
    // Left: (150 + 90 + 150) / 3 - 30 = 100 >= 90; right: (150 + 90 + 90) / 3 - 30 = 80 < 90.
    QCOMPARE(px(out, 0, 1), 0xff000000u);
    QCOMPARE(px(out, 6, 1), 0xffffffffu);
}

// The "radius" parameter is the side of the window, and it is brought into the range from 1 to the
// picture's shorter side, which is 6 for the 11 x 6 picture used here.
void TestAdaptiveKernels::thresholdWindowsFitThePicture_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("side");
    for (const char* k : {"AdaptiveThreshold", "AdaptiveThresholdGray"}) {
        QTest::addRow("%s 0 is 1", k) << QString::fromLatin1(k) << 0 << 1;
        QTest::addRow("%s -7 is 1", k) << QString::fromLatin1(k) << -7 << 1;
        QTest::addRow("%s 40 is the short side", k) << QString::fromLatin1(k) << 40 << 6;
        QTest::addRow("%s 2147483647 is the short side", k) << QString::fromLatin1(k) << INT_MAX << 6;
    }
}

void TestAdaptiveKernels::thresholdWindowsFitThePicture()
{
    QFETCH(QString, kernel);
    QFETCH(int, radius);
    QFETCH(int, side);
    const QImage src = generatedPicture(11, 6, 9);
    // The expected picture comes from the kernel itself with a side that already fits, so this
    // shows the limiting and nothing about the window's contents. thresholdsMatchTheWindowSums
    // covers those.
    const QImage expected = runKernel(1, kernel, src, {{"radius", side}, {"offset", -3}});
    QCOMPARE(runKernel(3, kernel, src, {{"radius", radius}, {"offset", -3}}), expected);
}

void TestAdaptiveKernels::thresholdOpaqueWithoutOffsetIsTransparent()
{
    // The detour through RGB32 drops the generated alpha, so the picture comes back fully opaque.
    const QImage src = generatedPicture(13, 9, 2).convertToFormat(QImage::Format_RGB32).convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(runKernel(3, "AdaptiveThreshold", src, {{"radius", 4}}), solid(13, 9, 0u));
    // A negative offset keeps opaque pixels and sets the channels above their means.
    const QImage out = runKernel(3, "AdaptiveThreshold", solid(5, 5, 0xff306090u), {{"radius", 3}, {"offset", -1}});
    // Each channel equals its mean and so exceeds the mean minus 1, alpha included, which turns
    // the flat colour into opaque white.
    QCOMPARE(out, solid(5, 5, 0xffffffffu));
}

void TestAdaptiveKernels::thresholdsMatchTheWindowSums_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("offset");
    for (const char* k : {"AdaptiveThreshold", "AdaptiveThresholdGray"})
        for (int n : {1, 2, 5, 12, 17})
            for (int offset : {-9, 0, 4})
                QTest::addRow("%s n=%d offset %d", k, n, offset) << QString::fromLatin1(k) << n << offset;
    // Windows on both sides of 64, where the grey form moves from integer to float comparison.
    for (int n : {64, 65})
        for (int offset : {-2, 0, 1})
            QTest::addRow("AdaptiveThresholdGray n=%d offset %d", n, offset) << QString("AdaptiveThresholdGray") << n
                                                                           << offset;
    // With the extreme offsets the whole picture turns white or black. Adding them to a mean in
    // 32-bit integers could overflow.
    QTest::newRow("AdaptiveThresholdGray n=12 offset INT_MIN") << QString("AdaptiveThresholdGray") << 12 << INT_MIN;
    QTest::newRow("AdaptiveThresholdGray n=12 offset INT_MAX") << QString("AdaptiveThresholdGray") << 12 << INT_MAX;
}

// The running sums, on 1, 3 and 16 bands, give what summing each window gives.
void TestAdaptiveKernels::thresholdsMatchTheWindowSums()
{
    QFETCH(QString, kernel);
    QFETCH(int, n);
    QFETCH(int, offset);
    // The window must fit the picture, because the kernel limits it while the reference does not
    // and mirrors just once. Sides up to 17 fit 23 x 17, and 64 and 65 need the 80 x 70 picture.
    const QImage src = generatedPicture(n > 17 ? 80 : 23, n > 17 ? 70 : 17, 6);
    const QImage expected = referenceThreshold(src, n, offset, kernel.endsWith("Gray"));
    for (int threads : {1, 3, 16})
        QCOMPARE(runKernel(threads, kernel, src, {{"radius", n}, {"offset", offset}}), expected);
}

void TestAdaptiveKernels::thresholdGrayMatchesTheWindowSumsOnAnyWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("offset");
    // Widths on both sides of the eight-pixel steps, so full steps, short tails and rows
    // without a full step all meet the mirrored borders.
    for (int width : {7, 8, 9, 15, 16, 17, 31, 33})
        for (int n : {2, 3, 6, 7})
            QTest::addRow("width %d n=%d", width, n) << width << n << (n % 2 ? -3 : 2);
    // Offsets beyond the byte range decide each pixel regardless of its mean: 300 gives black
    // throughout and -300 gives white.
    QTest::newRow("width 41 n=24 offset 300") << 41 << 24 << 300;
    QTest::newRow("width 41 n=24 offset -300") << 41 << 24 << -300;
}

void TestAdaptiveKernels::thresholdGrayMatchesTheWindowSumsOnAnyWidth()
{
    QFETCH(int, width);
    QFETCH(int, n);
    QFETCH(int, offset);
    // The height grows with n for the same reason: n = 24 needs at least 24 rows, while the small
    // windows make do with 9.
    const QImage src = generatedPicture(width, std::max(n, 9), 11);
    const QImage expected = referenceThreshold(src, n, offset, true);
    for (int threads : {1, 3})
        QCOMPARE(runKernel(threads, "AdaptiveThresholdGray", src, {{"radius", n}, {"offset", offset}}), expected);
}

QTEST_GUILESS_MAIN(TestAdaptiveKernels)
#include "tst_adaptivekernels.moc"
