/*
 * Checks the colour space kernels against ColorUtil's per-pixel functions and against values
 * worked out by hand. A case builds a QImage, runs a kernel by name through runKernel with a
 * chosen number of threads, and reads the result from the returned image or from a float buffer.
 * That buffer reaches the kernel as a pointer in the parameter map, so its vector has to stay
 * alive and keep its size until the run ends. Comparisons with ColorUtil's forward conversions are
 * exact; the Lab round trip and the hand-computed floats have small tolerances.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/ColorSpaceKernels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Channels are neither masked nor premultiplied: each must already lie in 0..255, or it spills
// into its neighbour. The casts come before the shifts because an int alpha of 128 or more shifted
// left by 24 would overflow the sign bit.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Runs a kernel that fills a float side buffer of `floatsPerPixel` per pixel under `key`; the
// buffer starts filled with a marker so untouched entries show.
std::vector<float> runToBuffer(int threads, const QString& kernel, const char* key, const QImage& source,
                               int floatsPerPixel, const QVariantMap& extra = {})
{
    // The size_t cast on the first factor makes the whole product size_t, so large pictures cannot
    // overflow int.
    std::vector<float> buffer(size_t(source.width()) * source.height() * floatsPerPixel, -777.0f);
    QVariantMap params = extra;
    // Inserted after the copy of extra, so this buffer wins over an entry of the same name.
    params.insert(key, ptr(buffer.data()));
    // The returned image is dropped; only what the kernel wrote through the pointer counts.
    runKernel(threads, kernel, source, params);
    return buffer;
}

// Every colour of a small cube plus the whole grey ramp and the three primaries' ramps.
QImage colourSweep()
{
    // Steps of 17 hit 0 and 255 exactly, giving 16 levels per channel: 16 x 16 x 16 = 4096
    // colours, and the ramps add 4 x 256 = 1024.
    QVector<quint32> pixels;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                pixels << argb(255, r, g, b);
    for (int v = 0; v < 256; ++v)
        pixels << argb(255, v, v, v) << argb(255, v, 0, 0) << argb(255, 0, v, 0) << argb(255, 0, 0, v);
    // The row count rounds up so that a partly filled last row still fits. The present 5120 pixels
    // fill exactly 80 rows of 64.
    QImage img(64, (pixels.size() + 63) / 64, QImage::Format_ARGB32_Premultiplied);
    // Gives pixels after the last colour a defined value, should the number of colours stop being
    // a multiple of 64.
    img.fill(0xff000000u);
    for (int i = 0; i < pixels.size(); ++i)
        reinterpret_cast<quint32*>(img.scanLine(i / 64))[i % 64] = pixels[i];
    return img;
}

} // namespace

// QFETCH and addColumn carry the enum inside a QVariant, which needs this registration. It must
// stand at global scope and before the first use.
Q_DECLARE_METATYPE(HsvRoad)

class TestColorSpaceKernels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot named like a test plus _data first, then runs the test once for each
    // row it added.
    void encodedPixels_data();
    void encodedPixels();
    void labMatchesColorUtil();
    void hsvMatchesColorUtil();
    void hsvRoadsMatchColorUtilForEveryColour_data();
    void hsvRoadsMatchColorUtilForEveryColour();
    void labRoundTrip_data();
    void labRoundTrip();
    void labOutsideGamut();
    void yccPlanes();
    void yuv601();
    void yuvMatchesColorUtil_data();
    void yuvMatchesColorUtil();
    void missingBuffers_data();
    void missingBuffers();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestColorSpaceKernels::encodedPixels_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QVector<quint32>>("input");
    QTest::addColumn<QVector<quint32>>("expected");
    // The hue code is round((h + 1) / 361 x 255). Red has hue 0, so 1 / 361 x 255 = 0.71 rounds to
    // 1, which keeps it apart from grey, whose hue of -1 gives 0.
    QTest::newRow("Rgb2HSV: red is hue code 1, saturation 255, value 255")
        << "Rgb2HSV" << QVariantMap{} << QVector<quint32>{argb(255, 255, 0, 0)} << QVector<quint32>{argb(255, 1, 255, 255)};
    QTest::newRow("Rgb2HSV: grey is hue code 0")
        << "Rgb2HSV" << QVariantMap{} << QVector<quint32>{grey(128)} << QVector<quint32>{argb(255, 0, 0, 128)};
    // (120 + 1) / 361 x 255 = 85.47; (239 + 1) / 361 x 255 = 169.53.
    QTest::newRow("Rgb2HSV: green and blue hue codes, alpha kept")
        << "Rgb2HSV" << QVariantMap{} << QVector<quint32>{argb(255, 0, 255, 0), argb(200, 0, 1, 200)}
        << QVector<quint32>{argb(255, 85, 255, 255), argb(200, 170, 255, 200)};
    // Hue 359: 360 / 361 x 255 = 254.3.
    QTest::newRow("Rgb2HSV: hue 359 is code 254")
        << "Rgb2HSV" << QVariantMap{} << QVector<quint32>{argb(255, 255, 0, 4)} << QVector<quint32>{argb(255, 254, 255, 255)};
    // With vonly the grey is a weighted brightness, not HSV's value: pure red would have value 255
    // but gives 77, and blue 100 gives 11. Alpha 128 is kept.
    QTest::newRow("Rgb2HSV vonly: red gives grey 77")
        << "Rgb2HSV" << QVariantMap{{"vonly", true}} << QVector<quint32>{argb(255, 255, 0, 0), argb(128, 0, 0, 100)}
        << QVector<quint32>{grey(77), grey(11, 128)};
    // Luma spans 16 to 235 and neutral chroma is 128. The third pixel keeps alpha 64 beside chroma
    // 128, so this kernel does not limit channels to alpha.
    QTest::newRow("Rgb2YUV: white 235 128 128, black 16 128 128")
        << "Rgb2YUV" << QVariantMap{} << QVector<quint32>{grey(255), grey(0), argb(64, 0, 0, 0)}
        << QVector<quint32>{argb(255, 235, 128, 128), argb(255, 16, 128, 128), argb(64, 16, 128, 128)};
    // Red: Y ((66 x 255 + 128) >> 8) + 16 = 82, Cb ((-38 x 255 + 128) >> 8) + 128 = 90, Cr 240.
    QTest::newRow("Rgb2YUV: red")
        << "Rgb2YUV" << QVariantMap{} << QVector<quint32>{argb(255, 255, 0, 0)} << QVector<quint32>{argb(255, 82, 90, 240)};
    // Red's luma of 82, worked out above, fills all three channels here and the chroma is dropped.
    QTest::newRow("Rgb2YUV yonly: luma in all three")
        << "Rgb2YUV" << QVariantMap{{"yonly", true}} << QVector<quint32>{argb(255, 255, 0, 0), grey(255)}
        << QVector<quint32>{grey(82), grey(235)};
}

void TestColorSpaceKernels::encodedPixels()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(QVector<quint32>, input);
    QFETCH(QVector<quint32>, expected);
    // Three threads on a picture read back as a single row also cover having fewer rows than
    // bands.
    const QImage out = runKernel(3, kernel, row(input), params);
    // Compared as hex strings so that a failure prints readable channels instead of decimal words.
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(QString::number(px(out, x, 0), 16), QString::number(expected[x], 16));
}

void TestColorSpaceKernels::labMatchesColorUtil()
{
    // The sweep's rows are 64 wide; the picture's 33 leave a remainder after groups of four.
    for (const QImage& source : {colourSweep(), generatedPicture(33, 21, 8)}) {
        // The table is interleaved, L, a, b for each pixel in row order, and has no padding
        // between rows.
        const std::vector<float> lab = runToBuffer(3, "Rgb2LAB", "labTable", source, 3);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const quint32 p = px(source, x, y);
                float L, a, b;
                // The stored colour bytes go in as they are; alpha is neither used nor divided
                // out.
                ColorUtil::rgbToLab((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &L, &a, &b);
                const float* got = lab.data() + (size_t(y) * source.width() + x) * 3;
                // Exact comparison on purpose: a kernel that reorders the float arithmetic can
                // fail here by one last bit. A NaN fails too, since it differs from everything.
                if (got[0] != L || got[1] != a || got[2] != b)
                    QFAIL(qPrintable(QStringLiteral("%1: %2 %3 %4, expected %5 %6 %7")
                                         .arg(p, 8, 16).arg(got[0]).arg(got[1]).arg(got[2]).arg(L).arg(a).arg(b)));
            }
    }
    // White is L* 100, a* and b* near 0; black all 0.
    const QImage ends = row({grey(255), grey(0)});
    // Elements 0 to 2 belong to the white pixel, and element 3 begins the black one.
    const std::vector<float> e = runToBuffer(1, "Rgb2LAB", "labTable", ends, 3);
    QVERIFY(qAbs(e[0] - 100.0f) < 0.01f);
    QVERIFY(qAbs(e[1]) < 0.05f && qAbs(e[2]) < 0.05f);
    QCOMPARE(e[3], 0.0f);
}

// Every pixel is the hue, saturation and value of ColorUtil::rgbToHsv with the hue encoded as
// round((h + 1) / 361 x 255), on a lattice through the whole colour cube.
void TestColorSpaceKernels::hsvMatchesColorUtil()
{
    // Steps of 5 give 52 levels per channel, so 140608 lattice colours in a picture of 256 x 552 =
    // 141312 pixels.
    QImage source(256, 552, QImage::Format_ARGB32_Premultiplied); // 52 x 52 x 52 lattice points and more
    int i = 0;
    // The counter i runs on through all three loops and picks the pixel. Alpha cycles through 249
    // to 255, so a kernel that forces alpha to 255 is caught.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5, ++i)
                reinterpret_cast<quint32*>(source.scanLine(i / 256))[i % 256] = argb(255 - i % 7, r, g, b);
    // Goes on from the same i and fills the last 704 pixels, which QImage would otherwise leave
    // uninitialised.
    for (; i < 256 * 552; ++i)
        reinterpret_cast<quint32*>(source.scanLine(i / 256))[i % 256] = argb(255, i % 256, (i * 7) % 256, (i / 256) % 256);
    // One band alone, and bands that share out runs of rows.
    for (int threads : {1, 3, 16}) {
        const QImage out = runKernel(threads, "Rgb2HSV", source, {});
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const quint32 p = px(source, x, y);
                int h, s, v;
                ColorUtil::rgbToHsv((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &h, &s, &v);
                // Blue, hue 240: 241 / 361 x 255 = 170.2, so code 170. With 361 hue values in one
                // byte some share a code: hue 1 gives 1.41 and lands on 1 like hue 0.
                const int code = int(std::round(float(h + 1) / 361.0f * 255.0f));
                const quint32 expected = (p & 0xff000000u) | (quint32(code) << 16) | (quint32(s) << 8) | quint32(v);
                if (px(out, x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 threads: %2 gave %3, expected %4")
                                             .arg(threads)
                                             .arg(p, 8, 16)
                                             .arg(px(out, x, y), 8, 16)
                                             .arg(expected, 8, 16)));
            }
    }
}

void TestColorSpaceKernels::hsvRoadsMatchColorUtilForEveryColour_data()
{
    QTest::addColumn<HsvRoad>("road");
    QTest::newRow("plain") << HsvRoad::Plain;
    QTest::newRow("AVX2") << HsvRoad::Avx2;
    QTest::newRow("AVX-512") << HsvRoad::Avx512;
}

// Each road gives ColorUtil's hue, saturation and value (hue coded as above) for all 2^24
// colours, with rows cut so that vectors start at many alignments and leave many remainders.
void TestColorSpaceKernels::hsvRoadsMatchColorUtilForEveryColour()
{
    QFETCH(HsvRoad, road);
    // QSKIP ends only the current data row, so the other roads are still tested. Running a road
    // the processor lacks would stop the program with an illegal instruction.
    if (!hsvRoadAvailable(road))
        QSKIP("this processor lacks the road");
    // One row holds every green and blue pair for a fixed red: green is i >> 8, blue is i & 0xff.
    // The 256 reds then complete the 2^24 colours.
    constexpr int kRow = 65536;
    // The extra element of out is a guard behind the last pixel.
    std::vector<quint32> in(kRow), out(kRow + 1);
    for (int r = 0; r < 256; ++r) {
        for (int i = 0; i < kRow; ++i)
            in[i] = argb((i * 37 + r) & 0xff, r, i >> 8, i & 0xff);
        // Refilled for each red, so a pixel the road skips shows the marker and not a result left
        // from the previous red.
        std::fill(out.begin(), out.end(), 0x5a5a5a5au);
        // Cuts run from 0 to 18. For red 20 the cut is 1, so the calls take 1 and 65535 pixels;
        // for red 0 or 19 the first call gets a length of 0 and must cope with it.
        const int cut = r % 19;
        rgbRowToHsv(in.data(), out.data(), cut, road);
        // Input and output move by the same cut, so the two calls together cover the row once with
        // no gap at the seam.
        rgbRowToHsv(in.data() + cut, out.data() + cut, kRow - cut, road);
        // Fails if a vector store runs over the end of the row.
        QCOMPARE(out[kRow], 0x5a5a5a5au);
        for (int i = 0; i < kRow; ++i) {
            const quint32 p = in[i];
            int h, s, v;
            ColorUtil::rgbToHsv(r, i >> 8, i & 0xff, &h, &s, &v);
            const int code = int(std::round(float(h + 1) / 361.0f * 255.0f));
            const quint32 expected = (p & 0xff000000u) | (quint32(code) << 16) | (quint32(s) << 8) | quint32(v);
            if (out[i] != expected)
                QFAIL(qPrintable(QStringLiteral("%1 gave %2, expected %3").arg(p, 8, 16).arg(out[i], 8, 16).arg(expected, 8, 16)));
        }
    }
}

void TestColorSpaceKernels::labRoundTrip_data()
{
    QTest::addColumn<QImage>("source");
    QTest::newRow("colour sweep") << colourSweep();
    QTest::newRow("translucent picture") << generatedPicture(33, 21, 8);
}

void TestColorSpaceKernels::labRoundTrip()
{
    QFETCH(QImage, source);
    std::vector<float> lab = runToBuffer(3, "Rgb2LAB", "labTable", source, 3);
    // Colours come from the table and alpha from the source picture, so both must describe the
    // same pixels in the same order.
    const QImage back = runKernel(3, "LAB2Rgb", source, {{"labTable", ptr(lab.data())}});
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const quint32 a = px(source, x, y), b = px(back, x, y);
            // Alpha is copied, not converted, so it has to match exactly. The colour channels may
            // move by 1 from rounding.
            QCOMPARE(b >> 24, a >> 24);
            for (int shift : {0, 8, 16})
                if (qAbs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1)
                    QFAIL(qPrintable(QStringLiteral("%1 came back as %2").arg(a, 8, 16).arg(b, 8, 16)));
        }
}

void TestColorSpaceKernels::labOutsideGamut()
{
    // Alpha comes from the source whatever the Lab values say; channels outside sRGB clamp.
    std::vector<float> lab = {50.0f, 200.0f, -200.0f, 100.0f, 0.0f, 0.0f, -50.0f, 0.0f, 0.0f};
    // The alphas are 40, 0 and 255, one for each Lab triple above.
    const QImage source = row({argb(40, 1, 2, 3), 0u, argb(255, 9, 9, 9)});
    const QImage out = runKernel(1, "LAB2Rgb", source, {{"labTable", ptr(lab.data())}});
    // The first triple is far too blue to show: green clamps to 0 and blue to 255, although alpha
    // is only 40. Channels are therefore not limited to alpha.
    QCOMPARE(px(out, 0, 0) >> 24, 40u);
    QCOMPARE((px(out, 0, 0) >> 8) & 0xff, 0u);
    QCOMPARE(px(out, 0, 0) & 0xff, 255u);
    // L* 100 writes full white even under alpha 0, and below it a negative L* clamps to black.
    QCOMPARE(px(out, 1, 0), 0x00ffffffu);
    QCOMPARE(px(out, 2, 0), 0xff000000u);
}

void TestColorSpaceKernels::yccPlanes()
{
    // Three planes: all Y, then all Cb, then all Cr, each width x height.
    const QImage source = row({grey(255), grey(0), argb(255, 255, 0, 0)});
    // With three pixels in one row, floats 0 to 2 are Y, 3 to 5 Cb and 6 to 8 Cr. White is
    // therefore at 0, 3 and 6, not at 0, 1 and 2.
    const std::vector<float> ycc = runToBuffer(3, "Rgb2YCC", "ycc", source, 3);
    // Values are scaled to 0..1 with neutral chroma at 0.5. Red has Y 0.299, Cb 0.5 - 0.1687 =
    // 0.3313 and Cr 1.
    const std::vector<float> expected = {1.0f, 0.0f, 0.299f, 0.5f, 0.5f, 0.5f - 0.1687f, 0.5f, 0.5f, 1.0f};
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(qAbs(ycc[i] - expected[i]) < 1e-6f, qPrintable(QStringLiteral("%1: %2").arg(i).arg(ycc[i])));
}

void TestColorSpaceKernels::yuv601()
{
    const QImage source = row({argb(255, 255, 0, 0), grey(100)});
    const std::vector<float> yuv = runToBuffer(3, "Rgb2YUV601", "yuv", source, 3);
    // This buffer is interleaved per pixel, unlike the planes of Rgb2YCC. Y stays on the 0..255
    // scale (0.299 x 255 = 76.245) and chroma is signed around 0, so grey 100 gives 100, 0, 0.
    const std::vector<float> expected = {76.245f, -37.51815f, 156.825f, 100.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(qAbs(yuv[i] - expected[i]) < 2e-3f, qPrintable(QStringLiteral("%1: %2").arg(i).arg(yuv[i])));
}

// Any 32-bit words, alpha included, so every clamp of the conversions is reached.
QImage randomWords(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same words in every run, so a failure can be repeated.
    quint32 s = 77;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Unsigned overflow wraps modulo 2^32, as this generator needs.
            s = s * 1664525u + 1013904223u;
            // The low bits of such a generator repeat quickly (the lowest just alternates), so
            // higher bits are mixed into them.
            line[x] = s ^ (s >> 13);
        }
    }
    return img;
}

void TestColorSpaceKernels::yuvMatchesColorUtil_data()
{
    QTest::addColumn<QImage>("source");
    QTest::newRow("colour sweep") << colourSweep();
    QTest::newRow("odd width") << randomWords(37, 29);
    // Large enough for the road that writes past the cache; rows of 1501 pixels start unaligned.
    QTest::newRow("large picture") << randomWords(1501, 1400);
}

// Every pixel of "Rgb2YUV" (both modes), "YUV2Rgb" and "Rgb2YUV601" is ColorUtil's per-pixel
// conversion bit for bit.
void TestColorSpaceKernels::yuvMatchesColorUtil()
{
    QFETCH(QImage, source);
    // One band alone, and bands that share out runs of rows.
    for (int threads : {1, 3, 16}) {
        const QImage yuv = runKernel(threads, "Rgb2YUV", source, {});
        const QImage luma = runKernel(threads, "Rgb2YUV", source, {{"yonly", true}});
        // Here the source words themselves are read as Y, u and v, not the output of the first
        // run, so combinations that no RGB colour produces occur too.
        const QImage rgb = runKernel(threads, "YUV2Rgb", source, {});
        const std::vector<float> yuv601 = runToBuffer(threads, "Rgb2YUV601", "yuv", source, 3);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const quint32 p = px(source, x, y);
                const int r0 = (p >> 16) & 0xff, g0 = (p >> 8) & 0xff, b0 = p & 0xff, a = int(p >> 24);
                int Y, u, v;
                ColorUtil::rgbToYuv(r0, g0, b0, &Y, &u, &v);
                const quint32 alpha = p & 0xff000000u;
                const quint32 eYuv = alpha | (quint32(Y) << 16) | (quint32(u) << 8) | quint32(v);
                // The yonly mode repeats Y in all three channels and keeps alpha.
                const quint32 eLuma = alpha | (quint32(Y) << 16) | (quint32(Y) << 8) | quint32(Y);
                int r, g, b;
                ColorUtil::yuvToRgb(r0, g0, b0, &r, &g, &b);
                // Only the way back to RGB limits channels to alpha: with alpha 40, a converted
                // red of 255 is stored as 40. The forward kernels leave values above alpha alone.
                const quint32 eRgb = alpha | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8)
                                     | quint32(std::min(b, a));
                float f[3];
                ColorUtil::rgbToYuvFloat(r0, g0, b0, f, f + 1, f + 2);
                const float* got = yuv601.data() + (size_t(y) * source.width() + x) * 3;
                // If the three words in the message all match their expected values, the
                // difference lies in the Rgb2YUV601 floats, which are not printed.
                if (px(yuv, x, y) != eYuv || px(luma, x, y) != eLuma || px(rgb, x, y) != eRgb || got[0] != f[0]
                    || got[1] != f[1] || got[2] != f[2])
                    QFAIL(qPrintable(QStringLiteral("%1 at %2,%3: %4 %5 %6, expected %7 %8 %9")
                                         .arg(p, 8, 16).arg(x).arg(y).arg(px(yuv, x, y), 8, 16).arg(px(luma, x, y), 8, 16)
                                         .arg(px(rgb, x, y), 8, 16).arg(eYuv, 8, 16).arg(eLuma, 8, 16).arg(eRgb, 8, 16)));
            }
    }
}

void TestColorSpaceKernels::missingBuffers_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("key");
    QTest::newRow("Rgb2LAB without labTable") << "Rgb2LAB" << "labTable";
    QTest::newRow("LAB2Rgb without labTable") << "LAB2Rgb" << "labTable";
    QTest::newRow("Rgb2YCC without ycc") << "Rgb2YCC" << "ycc";
    QTest::newRow("Rgb2YUV601 without yuv") << "Rgb2YUV601" << "yuv";
}

// A missing side buffer (or one given under another key) writes nothing anywhere.
void TestColorSpaceKernels::missingBuffers()
{
    QFETCH(QString, kernel);
    QFETCH(QString, key);
    const QImage source = generatedPicture(17, 11, 3);
    // Used as the destination's starting content, so any write by the kernel shows as a
    // difference.
    const QImage before = generatedPicture(17, 11, 4);
    std::vector<float> other(size_t(17 * 11 * 3), 5.0f);
    // Covers both cases in one run: a valid pointer under a misspelt key such as labTables, and a
    // value of 0 under the right key.
    const QImage out = runKernel(3, kernel, source, {{key + "s", ptr(other.data())}, {key, 0}},
                                 KernelWorker::Rows, before);
    QCOMPARE(out, before);
    QVERIFY(std::all_of(other.begin(), other.end(), [](float v) { return v == 5.0f; }));
}

void TestColorSpaceKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("key"); // empty: the kernel writes the destination
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("Rgb2LAB") << "Rgb2LAB" << "labTable" << QVariantMap{};
    QTest::newRow("Rgb2YCC") << "Rgb2YCC" << "ycc" << QVariantMap{};
    QTest::newRow("Rgb2YUV601") << "Rgb2YUV601" << "yuv" << QVariantMap{};
    QTest::newRow("Rgb2YUV") << "Rgb2YUV" << "" << QVariantMap{};
    QTest::newRow("Rgb2YUV yonly") << "Rgb2YUV" << "" << QVariantMap{{"yonly", true}};
    QTest::newRow("Rgb2HSV") << "Rgb2HSV" << "" << QVariantMap{};
    QTest::newRow("Rgb2HSV vonly") << "Rgb2HSV" << "" << QVariantMap{{"vonly", true}};
    // Its key is empty because labTable is an input here; the test fills it in itself.
    QTest::newRow("LAB2Rgb") << "LAB2Rgb" << "" << QVariantMap{};
}

void TestColorSpaceKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QString, key);
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(61, 47, 5);
    const QImage dst = generatedPicture(61, 47, 13);
    // One band is the reference. The 47 rows divide evenly by neither 3 nor 16, so bands of
    // unequal height are covered.
    const int threads[3] = {1, 3, 16};
    if (!key.isEmpty()) {
        std::vector<float> buffers[3];
        for (int i = 0; i < 3; ++i)
            buffers[i] = runToBuffer(threads[i], kernel, qPrintable(key), src, 3, params);
        // Shows that one band writes every float. The other runs must equal it, so they are
        // complete as well.
        QVERIFY(std::none_of(buffers[0].begin(), buffers[0].end(), [](float v) { return v == -777.0f; }));
        QVERIFY(buffers[1] == buffers[0]);
        QVERIFY(buffers[2] == buffers[0]);
        return;
    }
    // Declared outside the if because params keeps a bare pointer to its storage until the last
    // run below.
    std::vector<float> lab;
    if (kernel == "LAB2Rgb") {
        // The table is made from a separate generatedPicture call, not from src, which supplies
        // the alpha.
        lab = runToBuffer(3, "Rgb2LAB", "labTable", generatedPicture(61, 47, 21), 3);
        params.insert("labTable", ptr(lab.data()));
    }
    QImage results[3];
    for (int i = 0; i < 3; ++i)
        results[i] = runKernel(threads[i], kernel, src, params, KernelWorker::Rows, dst);
    // Without this, a kernel that does nothing would pass, since three untouched copies of dst are
    // equal.
    QVERIFY(results[0] != dst);
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

// A guiless main is enough: QImage works without a GUI application object.
QTEST_GUILESS_MAIN(TestColorSpaceKernels)
#include "tst_colorspacekernels.moc"
