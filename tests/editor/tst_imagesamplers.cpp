/*
 * Checks the picture samplers against exact pixel values, from the folding of coordinates outside
 * a picture up to bicubic, bilinear, nearest and grey reads. Modes are plain integers: 0 reads a
 * fill colour outside, 1 clamps, 2 repeats, 3 and 4 mirror in two different ways, and the other
 * numbers tried act like 0. The folding tests hold literal results, and a later test builds on
 * them by folding a point first and expecting the same sample from both positions. Others set one
 * entry point against another, such as a row of points against single points, or grey against
 * colour. The tests share no state, so their order doesn't matter.
 */
#include "KernelTestSupport.h"

#include "imageworker/ImageSamplers.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The samplers get a width but no line stride, so pixels must be packed. That holds for 32-bit
// formats, whose rows need no padding in QImage. The pointer is valid only while the image lives
// and keeps its buffer.
const quint32* bits(const QImage& image)
{
    return reinterpret_cast<const quint32*>(image.constBits());
}

// Shift is 0, 8, 16 or 24 for blue, green, red and alpha. The result is an int so that weighted
// sums and differences can't wrap.
int channelOf(quint32 p, int shift)
{
    return int((p >> shift) & 0xff);
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for each
// row that one adds. A new table therefore needs exactly that name.
class TestImageSamplers : public QObject {
    Q_OBJECT
private slots:
    void integerFolding_data();
    void integerFolding();
    void floatFolding_data();
    void floatFolding();
    void foldingLeavesTheInsideAxis();
    void unknownModesReadTheFill_data();
    void unknownModesReadTheFill();
    void integerPositionsReturnThePixel_data();
    void integerPositionsReturnThePixel();
    void fillModeOutside();
    void bilinearInsideTruncatesInFixedPoint();
    void bilinearEdgeRounds();
    void bicubicStaysInRange();
    void bicubicFoldsWhollyOutsidePoints();
    void bicubicRowMatchesSinglePoints();
    void nearestRoundsHalvesUp();
    void grayFollowsColour();
    void badCoordinatesAndEmptyBuffers_data();
    void badCoordinatesAndEmptyBuffers();
};

void TestImageSamplers::integerFolding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("clamp -3") << 1 << -3 << 0;
    QTest::newRow("clamp 12") << 1 << 12 << 9;
    // Repeat needs a remainder that is never negative. In C++ -1 % 10 is -1, while the row wants
    // 9, and -10 has to give 0 rather than 10.
    QTest::newRow("repeat -1") << 2 << -1 << 9;
    QTest::newRow("repeat 10") << 2 << 10 << 0;
    QTest::newRow("repeat -10") << 2 << -10 << 0;
    QTest::newRow("repeat 23") << 2 << 23 << 3;
    // Mode 3 treats its two sides differently. Below zero the edge pixel isn't doubled, so -1
    // reads 1; past the end it is, so 10 reads 9. Further out the pattern doesn't alternate: 25
    // leaves remainder 5 and reads 9 - 5 = 4.
    QTest::newRow("mirror -1 reads 1") << 3 << -1 << 1;
    QTest::newRow("mirror -10") << 3 << -10 << 0;
    QTest::newRow("mirror 10 repeats the edge") << 3 << 10 << 9;
    QTest::newRow("mirror 25") << 3 << 25 << 4;
    // Mode 4 alternates direction with each tile. 25 lies in the third tile, which runs forward,
    // and reads 5; -13 is taken as 13, in a backward tile, and reads 9 - 3 = 6. Only the rows
    // further out tell it apart from mode 3.
    QTest::newRow("mirror repeat -1") << 4 << -1 << 1;
    QTest::newRow("mirror repeat 10") << 4 << 10 << 9;
    QTest::newRow("mirror repeat 25") << 4 << 25 << 5;
    QTest::newRow("mirror repeat -13") << 4 << -13 << 6;
}

void TestImageSamplers::integerFolding()
{
    QFETCH(int, mode);
    QFETCH(int, in);
    QFETCH(int, out);
    // Both axes of size 10; the folded pixel is also what pixelAt and the nearest sampler read.
    int x = in, y = in;
    wrapToBorderMode(x, y, 10, 10, mode);
    QCOMPARE(x, out);
    QCOMPARE(y, out);
    const QImage src = generatedPicture(10, 10, 3);
    // Here the folded value is the column, while the nearest sampler below gets it as the row, so
    // a mix-up of the axes shows in one of the two.
    QCOMPARE(pixelAt(bits(src), 10, 10, in, 4, mode, 0x12345678u), px(src, out, 4));
    QCOMPARE(sampleNearest(bits(src), 10, 10, 4, float(in), mode, 0x12345678u), px(src, 4, out));
}

void TestImageSamplers::floatFolding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("in");
    QTest::addColumn<float>("out");
    // Clamping stops at the last pixel's position, 9, and not at the width. The value 9.7 moves
    // only because the other axis puts the point outside.
    QTest::newRow("clamp 9.7") << 1 << 9.7f << 9.0f;
    QTest::newRow("clamp -0.2") << 1 << -0.2f << 0.0f;
    QTest::newRow("repeat -2.5") << 2 << -2.5f << 7.5f;
    QTest::newRow("repeat 23.25") << 2 << 23.25f << 3.25f;
    QTest::newRow("mirror -0.25") << 3 << -0.25f << 0.25f;
    // Mirroring reflects about the last pixel: 10.25 is 0.25 into the next tile and lands on 9 -
    // 0.25 = 8.75. Mirror repeat does the same with 12.5, giving 9 - 2.5 = 6.5.
    QTest::newRow("mirror 10.25") << 3 << 10.25f << 8.75f;
    QTest::newRow("mirror repeat 12.5") << 4 << 12.5f << 6.5f;
    QTest::newRow("mirror repeat -3.5") << 4 << -3.5f << 3.5f;
}

void TestImageSamplers::floatFolding()
{
    QFETCH(int, mode);
    QFETCH(float, in);
    QFETCH(float, out);
    // The other axis lies outside, so the point is folded.
    float x = in, y = -20.0f;
    wrapToBorderModeF(x, y, 10, 10, mode);
    QCOMPARE(x, out);
    // A point with both axes in 0 to below 10 is left alone in every mode, even at 9.7 between the
    // last pixel and the border, where clamping alone would give 9.
    float insideX = 9.7f, insideY = 3.5f;
    wrapToBorderModeF(insideX, insideY, 10, 10, mode);
    QCOMPARE(insideX, 9.7f);
    QCOMPARE(insideY, 3.5f);
}

void TestImageSamplers::foldingLeavesTheInsideAxis()
{
    int x = 4, y = -3;
    // Width and height differ here, so folding an axis against the wrong size would show. The row
    // -3 mirrors to 3 while column 4 is kept.
    wrapToBorderMode(x, y, 10, 6, 3);
    QCOMPARE(x, 4);
    QCOMPARE(y, 3);
    float fx = 12.5f, fy = 2.25f;
    wrapToBorderModeF(fx, fy, 10, 6, 4);
    QCOMPARE(fx, 6.5f);
    QCOMPARE(fy, 2.25f);
}

void TestImageSamplers::unknownModesReadTheFill_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
}

void TestImageSamplers::unknownModesReadTheFill()
{
    QFETCH(int, mode);
    const QImage src = generatedPicture(12, 9, 5);
    const quint32 fill = 0x80402010u;
    int x = -3, y = 20;
    wrapToBorderMode(x, y, 12, 9, mode);
    QCOMPARE(x, -3);
    QCOMPARE(y, 20);
    // The grid starts and ends outside the picture, so it covers points wholly outside, points
    // whose taps straddle an edge and points inside. Mode 0 with the same fill is the reference.
    for (float y = -3.25f; y < 12; y += 0.75f)
        for (float x = -3.5f; x < 15; x += 0.625f) {
            QCOMPARE(sampleBicubic(bits(src), 12, 9, x, y, mode, fill), sampleBicubic(bits(src), 12, 9, x, y, 0, fill));
            QCOMPARE(sampleBilinear(bits(src), 12, 9, x, y, mode, fill),
                     sampleBilinear(bits(src), 12, 9, x, y, 0, fill));
            QCOMPARE(sampleNearest(bits(src), 12, 9, x, y, mode, fill), sampleNearest(bits(src), 12, 9, x, y, 0, fill));
        }
}

void TestImageSamplers::integerPositionsReturnThePixel_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("fill") << 0;
    QTest::newRow("clamp") << 1;
    QTest::newRow("repeat") << 2;
    QTest::newRow("mirror") << 3;
    QTest::newRow("mirror repeat") << 4;
}

void TestImageSamplers::integerPositionsReturnThePixel()
{
    // Also at the edges: the taps outside weigh 0 there.
    QFETCH(int, mode);
    // The opaque red fill makes a stray outside tap visible: any weight on it would shift the
    // result away from the stored pixel.
    const QImage src = generatedPicture(11, 7, 9);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            const quint32 p = px(src, x, y);
            QCOMPARE(sampleBicubic(bits(src), 11, 7, float(x), float(y), mode, 0xffff0000u), p);
            QCOMPARE(sampleBilinear(bits(src), 11, 7, float(x), float(y), mode, 0xffff0000u), p);
            QCOMPARE(sampleNearest(bits(src), 11, 7, float(x), float(y), mode, 0xffff0000u), p);
            QCOMPARE(pixelAt(bits(src), 11, 7, x, y, mode, 0xffff0000u), p);
        }
}

void TestImageSamplers::fillModeOutside()
{
    const QImage src = solid(8, 6, 0xff204060u);
    const quint32 fill = 0x40102030u;
    QCOMPARE(sampleBicubic(bits(src), 8, 6, -5, 3, 0, fill), fill);
    QCOMPARE(sampleBilinear(bits(src), 8, 6, 8 + 2, 0, 0, fill), fill);
    // Half the last column, half the fill, rounded halves up.
    const quint32 half = sampleBilinear(bits(src), 8, 6, 8 - 0.5f, 0, 0, fill);
    // Worked for alpha: 255 and 64 add up to 319, half is 159.5, and rounding up gives 160. For
    // blue, 96 and 48 give 72 with nothing to round.
    for (int s = 0; s < 32; s += 8)
        QCOMPARE(channelOf(half, s), int(std::floor((channelOf(0xff204060u, s) + channelOf(fill, s)) / 2.0 + 0.5)));
}

void TestImageSamplers::bilinearInsideTruncatesInFixedPoint()
{
    // Two by two taps inside, weights in 256ths: (x - i) * 256 and (y - j) * 256 truncated.
    QImage src(3, 3, QImage::Format_ARGB32_Premultiplied);
    const quint32 taps[9] = {0xff000000u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff808080u,
                             0xfffefdfcu, 0x10203040u, 0x7f010203u, 0xffffffffu};
    for (int i = 0; i < 9; ++i)
        reinterpret_cast<quint32*>(src.scanLine(i / 3))[i % 3] = taps[i];
    // Positions stay below 2, so the taps at i + 1 and j + 1 are at most 2 and still inside the 3
    // by 3 picture. A larger value would take the edge path, which rounds differently.
    for (float y : {0.0f, 0.1f, 0.33f, 0.5f, 0.999f, 1.25f, 1.7f})
        for (float x : {0.0f, 0.05f, 0.3f, 0.5f, 0.77f, 1.0f, 1.49f, 1.9999f}) {
            const int i = int(std::floor(x)), j = int(std::floor(y));
            const int fx = int((x - i) * 256), fy = int((y - j) * 256);
            // Only w11 is truncated and the others are derived from it, so the four always sum to
            // 256 and a flat area keeps its value. For x = 0.3 and y = 0.5, fx is 76 and fy 128,
            // giving w11 = 38, w10 = 38, w01 = 90 and w00 = 90.
            const int w11 = (fx * fy) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
            quint32 expected = 0;
            for (int s = 0; s < 32; s += 8) {
                const int v = (channelOf(px(src, i, j), s) * w00 + channelOf(px(src, i + 1, j), s) * w10 +
                               channelOf(px(src, i, j + 1), s) * w01 + channelOf(px(src, i + 1, j + 1), s) * w11) >>
                              8;
                expected |= quint32(v) << s;
            }
            QCOMPARE(sampleBilinear(bits(src), 3, 3, x, y, 0, 0), expected);
        }
    // 0 and 255 at a quarter: 255 * 64 / 256 = 63.75, truncated.
    QImage pair(2, 2, QImage::Format_ARGB32_Premultiplied);
    pair.fill(0);
    reinterpret_cast<quint32*>(pair.scanLine(0))[1] = 0xffffffffu;
    reinterpret_cast<quint32*>(pair.scanLine(1))[1] = 0xffffffffu;
    QCOMPARE(sampleBilinear(bits(pair), 2, 2, 0.25f, 0.5f, 0, 0), 0x3f3f3f3fu);
}

void TestImageSamplers::bilinearEdgeRounds()
{
    // At the edge the float path rounds: a quarter of 255 over the clamped edge.
    QImage src(2, 1, QImage::Format_ARGB32_Premultiplied);
    reinterpret_cast<quint32*>(src.scanLine(0))[0] = 0;
    reinterpret_cast<quint32*>(src.scanLine(0))[1] = 0xffffffffu;
    // With a single row the lower taps lie outside, which selects the edge path. 255 / 4 = 63.75
    // rounds to 64, or 0x40, where the inside path would give 0x3f.
    QCOMPARE(sampleBilinear(bits(src), 2, 1, 0.25f, 0.0f, 1, 0), 0x40404040u);
    // Mirror past the right edge repeats the last pixel.
    QCOMPARE(sampleBilinear(bits(src), 2, 1, 1.5f, 0.0f, 3, 0), 0xffffffffu);
    // Mirror before the left edge reads pixel 1.
    QCOMPARE(sampleBilinear(bits(src), 2, 1, -1.0f, 0.0f, 3, 0), 0xffffffffu);
}

void TestImageSamplers::bicubicStaysInRange()
{
    // A lone white pixel on black overshoots: negative lobes clamp to 0, the peak to 255.
    QImage src(9, 9, QImage::Format_ARGB32_Premultiplied);
    src.fill(0xff000000u);
    reinterpret_cast<quint32*>(src.scanLine(4))[4] = 0xffffffffu;
    // The point is 1.5 pixels from the white one, where the cubic weight is negative. The colour
    // would drop below 0 and has to stop at black, while alpha stays 255 because the whole picture
    // is opaque.
    QCOMPARE(sampleBicubic(bits(src), 9, 9, 5.5f, 4.0f, 0, 0), 0xff000000u);
    QImage edge(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<quint32*>(edge.scanLine(y))[x] = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
    // The checkerboard drives overshoot both ways. Mode 3 never needs the transparent fill, so
    // alpha must remain 255 across the edges too.
    for (float y = -1.5f; y < 9; y += 0.3f)
        for (float x = -1.5f; x < 9; x += 0.2f) {
            const quint32 p = sampleBicubic(bits(edge), 8, 8, x, y, 3, 0);
            QCOMPARE(channelOf(p, 24), 255);
        }
}

void TestImageSamplers::bicubicFoldsWhollyOutsidePoints()
{
    // Far outside, the position is folded first and sampled there.
    const QImage src = generatedPicture(10, 8, 13);
    for (int mode : {1, 2, 3, 4})
        for (float y : {-30.25f, -7.5f, 2.75f, 11.5f, 40.125f})
            for (float x : {-41.5f, -12.25f, 3.5f, 13.75f, 52.5f}) {
                // Skips points with at least one bicubic tap on the picture, since there the taps
                // are folded one by one. The taps run from floor - 1 to floor + 2: at x = -2 the
                // last is column 0, and just below 11 the first is column 9.
                if (x >= -2 && x < 11 && y >= -2 && y < 9)
                    continue;
                float fx = x, fy = y;
                wrapToBorderModeF(fx, fy, 10, 8, mode);
                QCOMPARE(sampleBicubic(bits(src), 10, 8, x, y, mode, 0), sampleBicubic(bits(src), 10, 8, fx, fy, mode, 0));
                QCOMPARE(sampleBilinear(bits(src), 10, 8, x, y, mode, 0),
                         sampleBilinear(bits(src), 10, 8, fx, fy, mode, 0));
            }
}

void TestImageSamplers::bicubicRowMatchesSinglePoints()
{
    const QImage src = generatedPicture(17, 13, 31);
    QVector<float> xs, ys;
    // Steps that aren't simple fractions mix wholly outside, edge and inside points within one
    // call, so neighbouring points often need different treatment.
    for (float y = -25.5f; y < 35; y += 0.61f)
        for (float x = -25.5f; x < 39; x += 0.37f) {
            xs << x;
            ys << y;
        }
    // One NaN and one huge point join the row, to show that such a point gives the single-point
    // answer in a row too.
    xs << std::numeric_limits<float>::quiet_NaN() << 1e30f;
    ys << 3.0f << -1e30f;
    for (int mode : {0, 1, 2, 3, 4, 7}) {
        QVector<quint32> row(xs.size());
        sampleBicubicPoints(bits(src), 17, 13, xs.constData(), ys.constData(), xs.size(), mode, 0xff00ff00u,
                            row.data());
        for (int i = 0; i < xs.size(); ++i)
            QCOMPARE(row[i], sampleBicubic(bits(src), 17, 13, xs[i], ys[i], mode, 0xff00ff00u));
    }
}

void TestImageSamplers::nearestRoundsHalvesUp()
{
    const QImage src = generatedPicture(6, 5, 17);
    // Halves go up, not away from zero: -0.5 becomes column 0 and is inside, while -0.51 becomes
    // -1 and reads the fill.
    QCOMPARE(sampleNearest(bits(src), 6, 5, -0.5f, 2.5f, 0, 0), px(src, 0, 3));
    QCOMPARE(sampleNearest(bits(src), 6, 5, 2.5f, 1.49f, 0, 0), px(src, 3, 1));
    QCOMPARE(sampleNearest(bits(src), 6, 5, -0.51f, 0.0f, 0, 0x11111111u), 0x11111111u);
}

void TestImageSamplers::grayFollowsColour()
{
    // A grey image read through padded scan lines gives the blue channel of the same picture.
    const QImage colour = generatedPicture(13, 9, 21);
    QImage grey(13, 9, QImage::Format_Grayscale8);
    // Guards the setup: QImage pads rows to four bytes, so 13 grey pixels take more than 13 bytes.
    // Without padding, a reader that steps by width would pass unnoticed.
    QCOMPARE(grey.bytesPerLine() > 13, true);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            grey.scanLine(y)[x] = uchar(px(colour, x, y) & 0xff);
    for (int mode : {0, 1, 2, 3, 4})
        for (float y = -4.25f; y < 13; y += 0.45f)
            for (float x = -4.5f; x < 17; x += 0.35f) {
                // The grey fill 0x78 is the low byte of this colour fill, so both calls blend the
                // same values outside the picture.
                const quint32 c = sampleBilinear(bits(colour), 13, 9, x, y, mode, 0x12345678u);
                QCOMPARE(int(sampleBilinearGray(grey, 13, 9, x, y, mode, 0x78)), int(c & 0xff));
            }
    // Column -1 mirrors to 1, and row 10 of 9 leaves remainder 1 and mirrors to 8 - 1 = 7. In mode
    // 0 the same column gives the fill, 7.
    QCOMPARE(int(grayPixelAt(grey, 13, 9, -1, 10, 3, 7)), int(grey.constScanLine(7)[1]));
    QCOMPARE(int(grayPixelAt(grey, 13, 9, -1, 0, 0, 7)), 7);
}

void TestImageSamplers::badCoordinatesAndEmptyBuffers_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("mode");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("NaN x, mirror") << nan << 2.0f << 3;
    QTest::newRow("NaN y, clamp") << 2.0f << nan << 1;
    QTest::newRow("infinite x, repeat") << inf << 2.0f << 2;
    QTest::newRow("minus infinite y, mirror repeat") << 1.0f << -inf << 4;
    // These are finite but beyond the range of a 32-bit int, so they must be recognised as outside
    // before any conversion to int.
    QTest::newRow("huge, fill") << 3.0e9f << -3.0e9f << 0;
}

void TestImageSamplers::badCoordinatesAndEmptyBuffers()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, mode);
    const QImage src = generatedPicture(7, 5, 3);
    const quint32 fill = 0x55667788u;
    QCOMPARE(sampleBicubic(bits(src), 7, 5, x, y, mode, fill), fill);
    QCOMPARE(sampleBilinear(bits(src), 7, 5, x, y, mode, fill), fill);
    QCOMPARE(sampleNearest(bits(src), 7, 5, x, y, mode, fill), fill);
    // Huge finite positions fold like any other in the folding modes.
    if (std::isfinite(x) && std::isfinite(y)) {
        for (int m : {1, 2, 3, 4}) {
            float fx = x, fy = y;
            wrapToBorderModeF(fx, fy, 7, 5, m);
            // Floats are coarse at this size, so only a loose range is asked of the folded point,
            // not an exact place. The sampler calls below have no expected value; they just have
            // to return.
            QVERIFY(fx >= -1 && fx <= 7 && fy >= -1 && fy <= 5);
            sampleBicubic(bits(src), 7, 5, x, y, m, fill);
            sampleBilinear(bits(src), 7, 5, x, y, m, fill);
            sampleNearest(bits(src), 7, 5, x, y, m, fill);
        }
    }
    // An empty buffer answers the fill in every mode.
    const quint32 one = 0xffffffffu;
    // The pointer is valid but the sizes say there is nothing to read. One zero side is enough, as
    // 0 by 3 and 3 by 0 show, and folding must not divide by such a size.
    for (int m = 0; m <= 4; ++m) {
        QCOMPARE(sampleBicubic(&one, 0, 0, 0.5f, 0.5f, m, fill), fill);
        QCOMPARE(sampleBilinear(&one, 0, 3, 0.5f, 0.5f, m, fill), fill);
        QCOMPARE(sampleNearest(&one, 3, 0, 0.0f, 0.0f, m, fill), fill);
        QCOMPARE(pixelAt(&one, 0, 0, -1, -1, m, fill), fill);
        QCOMPARE(int(sampleBilinearGray(QImage(), 0, 0, 0, 0, m, 9)), 9);
        quint32 row = 0;
        sampleBicubicPoints(&one, 0, 0, &x, &y, 1, m, fill, &row);
        QCOMPARE(row, fill);
    }
}

QTEST_GUILESS_MAIN(TestImageSamplers)
#include "tst_imagesamplers.moc"
