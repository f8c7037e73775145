/*
 * Checks a three-dimensional colour table, Lut3D, against results worked out separately here.
 * Tables are filled from 512-based pictures, from a 27 x 27 picture or point by point, then read
 * back through mapPixel, mapRow, lookup, point and toHaldImage. The helpers level and entry give
 * the colour expected at a grid point, and Grid redoes the interpolation in plain scalar code as
 * the reference. Several tests reuse one table across writes and sizes, so that state left by an
 * earlier step would show up as a difference from a fresh table or from the identity.
 */
#include "KernelTestSupport.h"

#include "editor/filter/Lut3D.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Spreads 64 grid indices over 0..255, rounding to nearest: 10 gives 40 (40.48), 20 gives 81
// (80.95), 30 gives 121 (121.43) and 63 gives 255. No index lands on a half, since 63 is odd, so
// level(63 - i) equals 255 - level(i).
int level(int i)
{
    return int(std::lround(i * 255.0 / 63.0));
}

// Opaque pixel for a grid point: entry(10, 20, 30) is 0xff285179.
quint32 entry(int r, int g, int b)
{
    return 0xff000000u | (quint32(level(r)) << 16) | (quint32(level(g)) << 8) | quint32(level(b));
}

// Channel by channel within one level: between grid points the table interpolates.
bool near(quint32 a, quint32 b)
{
    // Each byte is taken out and made signed before subtracting; an unsigned difference would
    // wrap. Comparing whole pixels would not do either: 0x00ff and 0x0100 differ by 1 as numbers
    // but by 255 in one channel.
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1)
            return false;
    return true;
}

// The table's mapping written out plainly: tetrahedral interpolation by the order of the
// fractions, each component int(v * 255 + 0.5), colours limited to a pixel's alpha.
struct Grid {
    // values must hold 3 * n * n * n floats before map is called; at() checks no bounds.
    int n = 0;
    QVector<float> values; // red-major, three floats a point

    // Blue runs fastest here, the reverse of the picture layout, where red does. With n = 64,
    // point (10, 20, 30) is number (10 * 64 + 20) * 64 + 30 = 42270 and its floats start at
    // 126810.
    const float* at(int r, int g, int b) const { return values.constData() + 3 * ((r * n + g) * n + b); }

    // Splits the cell around the colour into six tetrahedra and blends the four corners of the one
    // that holds it. The walk goes from the lower corner to the upper one, stepping first along
    // the axis with the largest fraction.
    quint32 map(quint32 pixel) const
    {
        // Each coordinate the level times (n - 1) / 255 in double precision, stored as float.
        const double scale = (n - 1) / 255.0;
        const float x = float(((pixel >> 16) & 0xff) * scale), y = float(((pixel >> 8) & 0xff) * scale),
                    z = float((pixel & 0xff) * scale);
        // Level 255 reaches coordinate n - 1, the last point. The lower index then stays there,
        // the upper one is held back to the same point and the fraction is 0, so at() is not asked
        // for a point past the end.
        const int x0 = std::min(int(x), n - 1), y0 = std::min(int(y), n - 1), z0 = std::min(int(z), n - 1);
        const int x1 = std::min(x0 + 1, n - 1), y1 = std::min(y0 + 1, n - 1), z1 = std::min(z0 + 1, n - 1);
        const float fx = x - x0, fy = y - y0, fz = z - z0;
        int c[3];
        for (int i = 0; i < 3; ++i) {
            const float *p0 = at(x0, y0, z0), *p3 = at(x1, y1, z1);
            float v;
            // In every branch the weights add up to 1: fractions 0.7, 0.5, 0.2 for red, green,
            // blue weigh the corners 0.3, 0.2, 0.3, 0.2. The comparisons are strict, so ties fall
            // through to an else; a grey, with three equal fractions, ends in the last branch,
            // where both middle weights are 0.
            if (fx > fy) {
                if (fy > fz)
                    v = (1 - fx) * p0[i] + (fx - fy) * at(x1, y0, z0)[i] + (fy - fz) * at(x1, y1, z0)[i] + fz * p3[i];
                else if (fx > fz)
                    v = (1 - fx) * p0[i] + (fx - fz) * at(x1, y0, z0)[i] + (fz - fy) * at(x1, y0, z1)[i] + fy * p3[i];
                else
                    v = (1 - fz) * p0[i] + (fz - fx) * at(x0, y0, z1)[i] + (fx - fy) * at(x1, y0, z1)[i] + fy * p3[i];
            } else {
                if (fz > fy)
                    v = (1 - fz) * p0[i] + (fz - fy) * at(x0, y0, z1)[i] + (fy - fx) * at(x0, y1, z1)[i] + fx * p3[i];
                else if (fz > fx)
                    v = (1 - fy) * p0[i] + (fy - fz) * at(x0, y1, z0)[i] + (fz - fx) * at(x0, y1, z1)[i] + fx * p3[i];
                else
                    v = (1 - fy) * p0[i] + (fy - fx) * at(x0, y1, z0)[i] + (fx - fz) * at(x1, y1, z0)[i] + fz * p3[i];
            }
            // The cast comes before the clamp, so v * 255 has to fit an int. The steepest tables
            // given to Grid stay near 65536 in size, about 16.7 million after scaling. A slightly
            // negative -0.05 becomes -12 and is then raised to 0.
            c[i] = std::clamp(int(v * 255.0f + 0.5f), 0, 255);
        }
        // Keeps the result valid as premultiplied colour: with alpha 128, a component of 200 comes
        // out as 128. Alpha itself passes through unchanged.
        const int a = int(pixel >> 24);
        return (quint32(a) << 24) | (quint32(std::min(c[0], a)) << 16) | (quint32(std::min(c[1], a)) << 8) |
               quint32(std::min(c[2], a));
    }
};

} // namespace

// Qt Test runs the private slots in order. Where a slot has a partner ending in _data, that one
// runs first and the slot is repeated for each row it adds; the names and types in QFETCH must
// match the columns added there.
class TestLut3DHald : public QObject {
    Q_OBJECT

private slots:
    void identityLayout_data();
    void identityLayout();
    void identityReadsBackAsNoChange();
    void changedHaldIsRead_data();
    void changedHaldIsRead();
    void mixedBlockReadsAsRootMeanSquare_data();
    void mixedBlockReadsAsRootMeanSquare();
    void tableReadsAfterOtherSizes();
    void identityAfterEveryWrite_data();
    void identityAfterEveryWrite();
    void otherImagesGiveTheIdentity_data();
    void otherImagesGiveTheIdentity();
    void rowsMapAsPixels_data();
    void rowsMapAsPixels();
    void haldImageFollowsLookup_data();
    void haldImageFollowsLookup();
    void integerRoadMapsAsFloats_data();
    void integerRoadMapsAsFloats();
    void gridCoordinateIsTheDoubleProduct_data();
    void gridCoordinateIsTheDoubleProduct();
};

// A side of 512 follows from the 64 levels: 64 * 64 * 64 = 262144 = 512 * 512, one block per
// entry.
void TestLut3DHald::identityLayout_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1 is 512 square") << 1;
    QTest::newRow("scale 2 is 1024 square, blocks of 2") << 2;
}

void TestLut3DHald::identityLayout()
{
    QFETCH(int, scale);
    const QImage hald = Lut3D::identityHaldImage(scale);
    QCOMPARE(hald.size(), QSize(512 * scale, 512 * scale));
    QCOMPARE(hald.format(), QImage::Format_ARGB32_Premultiplied);
    // n = r + 64 g + 4096 b at block (n mod 512, n div 512), red fastest.
    const int samples[][3] = {{0, 0, 0}, {1, 0, 0}, {63, 0, 0}, {0, 1, 0}, {5, 9, 0}, {0, 0, 1}, {63, 63, 63}, {31, 32, 33}};
    for (const auto& s : samples) {
        // Entry (5, 9, 0) is number 581, so column 69 of block row 1; (0, 0, 1) is number 4096, at
        // the start of block row 8; (63, 63, 63) is 262143, the last block.
        const int n = s[0] + 64 * s[1] + 4096 * s[2];
        const int x = (n % 512) * scale, y = (n / 512) * scale;
        // Looks at every pixel of the block, since at scale 2 an entry must fill all four.
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                QCOMPARE(px(hald, x + dx, y + dy), entry(s[0], s[1], s[2]));
    }
    // Level 32 is round(129.52) = 130.
    QCOMPARE(level(32), 130);
}

// A false return does not mean the table was left empty: it is also what an identity picture
// gives, and the table still has 64 levels afterwards.
void TestLut3DHald::identityReadsBackAsNoChange()
{
    Lut3D lut;
    QVERIFY(!lut.fromHaldImage(Lut3D::identityHaldImage(1)));
    QCOMPARE(lut.size(), 64);
    Lut3D big;
    QVERIFY(!big.fromHaldImage(Lut3D::identityHaldImage(2)));
}

void TestLut3DHald::changedHaldIsRead_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("512") << 1;
    QTest::newRow("1024") << 2;
}

void TestLut3DHald::changedHaldIsRead()
{
    QFETCH(int, scale);
    // Every entry inverted: the table maps each grid level to its opposite.
    QImage hald = Lut3D::identityHaldImage(scale);
    // Inverts the colours and leaves alpha alone. The picture is opaque, so premultiplied and
    // plain values are the same and nothing is lost.
    hald.invertPixels();
    Lut3D lut;
    QVERIFY(lut.fromHaldImage(hald));
    QCOMPARE(lut.size(), 64);
    QCOMPARE(lut.mapPixel(0xff000000u), 0xffffffffu);
    QCOMPARE(lut.mapPixel(0xffffffffu), 0xff000000u);
    // One level of tolerance is needed because rounded levels miss the grid points slightly: level
    // 40 sits at coordinate 40 * 63 / 255 = 9.88, not 10, so its neighbours' rounded values take
    // part. The inverse of 0xff285179 is 0xffd7ae86.
    const quint32 mapped = lut.mapPixel(entry(10, 20, 30));
    QVERIFY2(near(mapped, 0xff000000u | (~entry(10, 20, 30) & 0xffffffu)), qPrintable(QString::number(mapped, 16)));
}

void TestLut3DHald::mixedBlockReadsAsRootMeanSquare_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("1024") << 2;
    QTest::newRow("1536") << 3;
    QTest::newRow("2048") << 4;
}

void TestLut3DHald::mixedBlockReadsAsRootMeanSquare()
{
    QFETCH(int, scale);
    // Entry (10, 20, 30)'s central pixels (all of a block up to 3, its middle 2 x 2 above)
    // given reds 0, 255, 255, ... one after another; its neighbour's left whole.
    QImage hald = Lut3D::identityHaldImage(scale);
    // Entry number 124170: block column 266, block row 242. At scale 4 the middle pixels therefore
    // start at (1065, 969), after a margin of 1.
    const int n = 10 + 64 * (20 + 64 * 30);
    const int margin = scale <= 3 ? 0 : (scale - 2) / 2, inner = scale - 2 * margin;
    const int left = (n % 512) * scale + margin, top = (n / 512) * scale + margin;
    double squares = 0;
    for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x) {
            // Four pixels get 0, 255, 255, 0, whose root mean square is 180.3, read as 180; a
            // plain mean would give 127.5. Nine pixels get three zeros and six 255s: 208.2, read
            // as 208, against a plain mean of 170.
            const int red = (y * inner + x) % 3 == 0 ? 0 : 255;
            squares += double(red) * red;
            hald.setPixel(left + x, top + y, (hald.pixel(left + x, top + y) & 0xff00ffffu) | quint32(red) << 16);
        }
    // The one pixel around the centre of a block of 4 does not count.
    if (margin)
        hald.setPixel(left - 1, top - 1, 0xffffffffu);
    Lut3D lut;
    QVERIFY(lut.fromHaldImage(hald));
    float rgb[3];
    lut.point(10, 20, 30, rgb);
    const int expected = int(std::floor(std::sqrt(squares / (inner * inner)) + 0.5));
    // Only red was changed, so green and blue must still be the entry's own levels.
    QCOMPARE(rgb[0], expected / 255.0f);
    QCOMPARE(rgb[1], level(20) / 255.0f);
    QCOMPARE(rgb[2], level(30) / 255.0f);
    // The block directly to the right must be unaffected, which shows that the averaging stops at
    // the block's edge.
    lut.point(11, 20, 30, rgb);
    QCOMPARE(rgb[0], level(11) / 255.0f);
}

void TestLut3DHald::tableReadsAfterOtherSizes()
{
    // One table reading a standard HALD of 9 levels, the 64-level layout, then the small one
    // again: each reading equals a fresh table's.
    const auto standard = [] {
        // 27 * 27 = 729 = 9 * 9 * 9 entries, red fastest. Red is reversed so the picture is not
        // the identity: index 0 gives 255, index 3 gives 255 - 95 = 160 and index 8 gives 0.
        QImage image(27, 27, QImage::Format_ARGB32);
        for (int i = 0; i < 27 * 27; ++i)
            image.setPixel(i % 27, i / 27, qRgb(255 - (i % 9) * 255 / 8, (i / 9 % 9) * 255 / 8, (i / 81) * 255 / 8));
        return image;
    }();
    QImage layout = Lut3D::identityHaldImage(1);
    layout.invertPixels();
    Lut3D kept;
    // Alternating the two pictures makes the kept table change over in both directions, and return
    // to each layout once after holding the other.
    for (const QImage& picture : {standard, layout, standard, layout}) {
        Lut3D fresh;
        QCOMPARE(kept.fromHaldImage(picture), fresh.fromHaldImage(picture));
        QCOMPARE(kept.size(), fresh.size());
        for (quint32 p : {0xff000000u, 0xffffffffu, 0xff102030u, 0xff7f8081u, 0x80402010u})
            QCOMPARE(kept.mapPixel(p), fresh.mapPixel(p));
        float a[3], b[3];
        for (int i = 0; i < kept.size(); ++i) {
            // Red rises while green falls and blue goes at half pace, so the points read lie
            // across the table and every index stays below size().
            kept.point(i, kept.size() - 1 - i, i / 2, a);
            fresh.point(i, fresh.size() - 1 - i, i / 2, b);
            // Comparing as vectors uses plain equality on the floats, where QCOMPARE on single
            // floats allows a small difference.
            QCOMPARE(QVector<float>(a, a + 3), QVector<float>(b, b + 3));
        }
    }
}

void TestLut3DHald::identityAfterEveryWrite_data()
{
    // The number picks the case in the switch below; 2 and 3 share the default branch and part
    // ways only at the reset.
    QTest::addColumn<int>("write");
    QTest::newRow("point") << 0;
    QTest::newRow("strength") << 1;
    QTest::newRow("hald") << 2;
    QTest::newRow("other picture after hald") << 3;
}

void TestLut3DHald::identityAfterEveryWrite()
{
    // A table set to the identity, written to, then set to the identity of the same size again
    // holds the identity, however it was written.
    QFETCH(int, write);
    QImage inverted = Lut3D::identityHaldImage(1);
    inverted.invertPixels();
    Lut3D lut;
    lut.setIdentity(64);
    switch (write) {
    case 0:
        lut.setPoint(10, 20, 30, 1.0f, 0.0f, 0.5f);
        break;
    case 1:
        lut.setStrength(std::nanf(""));
        break;
    default:
        QVERIFY(lut.fromHaldImage(inverted));
        break;
    }
    // Makes sure the write took effect, as otherwise the checks below would pass without testing a
    // reset. In the point case the changed corner weighs about 0.87 for this pixel, by the
    // interpolation in Grid, so red moves far from 40.
    QVERIFY(lut.mapPixel(entry(10, 20, 30)) != entry(10, 20, 30));
    // Here the rejected picture must itself bring the identity back, so setIdentity is not called.
    // A QImage made from a size holds uninitialised pixels, hence the outcome may depend on its
    // dimensions only.
    if (write == 3)
        QVERIFY(!lut.fromHaldImage(QImage(100, 100, QImage::Format_ARGB32)));
    else
        lut.setIdentity(64);
    QCOMPARE(lut.size(), 64);
    float rgb[3];
    lut.point(10, 20, 30, rgb);
    // Identity points are i / 63 and not the rounded level over 255: 10 / 63 is 0.1587, while 40 /
    // 255 is 0.1569.
    QCOMPARE(QVector<float>(rgb, rgb + 3), (QVector<float>{10 / 63.0f, 20 / 63.0f, 30 / 63.0f}));
    for (quint32 p : {entry(10, 20, 30), entry(0, 0, 0), entry(63, 63, 63), entry(1, 62, 31)})
        QCOMPARE(lut.mapPixel(p), p);
}

void TestLut3DHald::otherImagesGiveTheIdentity_data()
{
    QTest::addColumn<QImage>("image");
    // The pictures with content are cut or scaled from an inverted layout, so reading one by
    // mistake would show up as changed colours instead of passing as the identity.
    QImage inverted = Lut3D::identityHaldImage(1);
    inverted.invertPixels();
    QTest::newRow("null") << QImage();
    QTest::newRow("not square") << inverted.copy(0, 0, 512, 256);
    QTest::newRow("side not a multiple of 512") << inverted.scaled(600, 600);
}

void TestLut3DHald::otherImagesGiveTheIdentity()
{
    QFETCH(QImage, image);
    Lut3D lut;
    QVERIFY(!lut.fromHaldImage(image));
    QCOMPARE(lut.size(), 64);
    // 0xff7f3f1f lies between grid points (level 127 is at coordinate 31.38), so interpolation is
    // covered along with the points themselves.
    for (quint32 p : {0xff000000u, 0xffffffffu, entry(10, 20, 30), 0xff7f3f1fu})
        QCOMPARE(lut.mapPixel(p), p);
}

void TestLut3DHald::rowsMapAsPixels_data()
{
    QTest::addColumn<int>("size");
    // Width of a picture four rows high; the rows are joined, so mapRow gets 244, 12, 32 and 4004
    // pixels in one run.
    QTest::addColumn<int>("count");
    QTest::newRow("64 levels, 61 pixels") << 64 << 61;
    QTest::newRow("17 levels, 3 pixels") << 17 << 3;
    QTest::newRow("2 levels, 8 pixels") << 2 << 8;
    QTest::newRow("68 levels, 1001 pixels") << 68 << 1001;
}

void TestLut3DHald::rowsMapAsPixels()
{
    QFETCH(int, size);
    QFETCH(int, count);
    // A table that is neither smooth nor in range, over pixels with every kind of alpha and with
    // fractions that tie.
    Lut3D lut;
    QVERIFY(lut.resize(size));
    Grid grid;
    // Both tables are filled in the same loops. Grid only appends, so blue has to be the innermost
    // loop and red the outermost to match at().
    grid.n = size;
    quint32 s = 7;
    for (int r = 0; r < size; ++r)
        for (int g = 0; g < size; ++g)
            for (int b = 0; b < size; ++b) {
                s = s * 1664525u + 1013904223u;
                // Red spans about -0.05 to 1.09 and so needs limiting at both ends, green jumps
                // about within 0..1, and blue is a smooth ramp. The unsigned generator wraps,
                // giving the same values on each run.
                const float v[3] = {(s >> 8 & 0x3ff) / 900.0f - 0.05f, (s >> 18 & 0xff) / 255.0f,
                                    float(r + g) / (2 * size - 2)};
                lut.setPoint(r, g, b, v[0], v[1], v[2]);
                grid.values << v[0] << v[1] << v[2];
            }
    QVector<quint32> pixels;
    const QImage picture = generatedPicture(count, 4, 9);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < count; ++x)
            pixels << px(picture, x, y);
    // Fixed colours for the edges: black and white hit the first and last points, the grey ties
    // all three fractions, and the half-transparent one ties red with blue and has a low alpha
    // limit.
    pixels[0] = 0xff000000u;
    pixels[pixels.size() - 1] = 0xffffffffu;
    pixels[1 % pixels.size()] = 0xff808080u;
    pixels[2 % pixels.size()] = 0x80402040u;
    QVector<quint32> mapped(pixels.size());
    lut.mapRow(pixels.constData(), mapped.data(), pixels.size());
    for (int i = 0; i < pixels.size(); ++i) {
        // mapPixel is checked against the reference and mapRow against mapPixel, so a failure
        // tells which of the two departs. The hexadecimal strings make the message readable.
        QCOMPARE(QString::number(lut.mapPixel(pixels[i]), 16), QString::number(grid.map(pixels[i]), 16));
        QCOMPARE(QString::number(mapped[i], 16), QString::number(lut.mapPixel(pixels[i]), 16));
    }
    // In place as well.
    QVector<quint32> inPlace = pixels;
    lut.mapRow(inPlace.constData(), inPlace.data(), inPlace.size());
    QCOMPARE(inPlace, mapped);
}

void TestLut3DHald::haldImageFollowsLookup_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<float>("strength");
    // Sizes below and above the picture's 64 levels, so entries fall both between table points and
    // past some of them.
    QTest::newRow("2 levels") << 2 << 1.0f;
    QTest::newRow("17 levels") << 17 << 1.0f;
    QTest::newRow("33 levels, blended") << 33 << 0.6f;
    QTest::newRow("68 levels") << 68 << 1.0f;
}

void TestLut3DHald::haldImageFollowsLookup()
{
    QFETCH(int, size);
    QFETCH(float, strength);
    // Values far outside 0..1 and repeated ones (ties between corners), read from a smaller
    // table first so the memory is reused.
    Lut3D lut;
    lut.setIdentity(3);
    QVERIFY(lut.resize(size));
    quint32 s = 11;
    for (int r = 0; r < size; ++r)
        for (int g = 0; g < size; ++g)
            for (int b = 0; b < size; ++b) {
                s = s * 1664525u + 1013904223u;
                // About one point in eight has its green multiplied by a million. Green otherwise
                // takes just 0, 1/3, 2/3 or 1, which produces the equal corners.
                const float huge = (s & 0x70) == 0 ? 1e6f : 1.0f;
                lut.setPoint(r, g, b, ((s >> 8) & 0x3ff) / 700.0f - 0.2f, float((s >> 20) & 3) / 3.0f * huge,
                             -float(g) / (size - 1) + 1.0f);
            }
    if (strength != 1.0f)
        lut.setStrength(strength);
    const QImage hald = lut.toHaldImage();
    QCOMPARE(hald.size(), QSize(512, 512));
    QCOMPARE(hald.format(), QImage::Format_ARGB32_Premultiplied);
    // Each entry as lookup() gives it at its levels' grid coordinates, rounded to the nearest
    // level and limited to 0..255.
    const auto toLevel = [](float v) {
        // Range tests come before the cast because converting a negative float to an unsigned
        // integer is undefined. -0.2 gives -50.5 and so 0; 0.5 gives 128.
        const float x = v * 255.0f + 0.5f;
        return x >= 255.0f ? 255u : (x >= 1.0f ? quint32(x) : 0u);
    };
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                float rgb[3];
                // The product is formed in double and narrowed once, as in Grid::map; multiplying
                // in float could land on a neighbouring coordinate.
                lut.lookup(float(level(r) * double(lut.scale())), float(level(g) * double(lut.scale())),
                           float(level(b) * double(lut.scale())), rgb);
                const quint32 expected = 0xff000000u | (toLevel(rgb[0]) << 16) | (toLevel(rgb[1]) << 8) | toLevel(rgb[2]);
                const int n = r + 64 * g + 4096 * b;
                if (px(hald, n % 512, n / 512) != expected)
                    QFAIL(qPrintable(QStringLiteral("entry %1 %2 %3: %4, lookup gives %5")
                                             .arg(r)
                                             .arg(g)
                                             .arg(b)
                                             .arg(px(hald, n % 512, n / 512), 0, 16)
                                             .arg(expected, 0, 16)));
            }
}

void TestLut3DHald::integerRoadMapsAsFloats_data()
{
    QTest::addColumn<int>("kind");
    // Whether the table read from the picture is expected to report mapsInIntegers().
    QTest::addColumn<bool>("integers");
    QTest::newRow("colour adjustment") << 0 << true;
    QTest::newRow("steps of up to 60 levels") << 1 << true;
    QTest::newRow("threshold") << 2 << false;
}

void TestLut3DHald::integerRoadMapsAsFloats()
{
    QFETCH(int, kind);
    QFETCH(bool, integers);
    // A HALD through a colour change, read as a table; its twin holds the same points written
    // one by one, which maps through the floats.
    QImage hald = Lut3D::identityHaldImage(1);
    const auto limited = [](int v) { return std::clamp(v, 0, 255); };
    for (int y = 0; y < hald.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(hald.scanLine(y));
        for (int x = 0; x < hald.width(); ++x) {
            // Signed values, since the formulas below can go under 0 before they are limited.
            const int r = int((row[x] >> 16) & 0xff), g = int((row[x] >> 8) & 0xff), b = int(row[x] & 0xff);
            int out[3];
            if (kind == 0) {
                // Integer division drops the fraction: (40, 81, 121) becomes (58, 98, 117), and
                // black becomes (12, 7, 0) after limiting.
                out[0] = (140 * r - 25 * g + 9 * b) / 100 + 12, out[1] = (-10 * r + 125 * g - 5 * b) / 100 + 7,
                out[2] = (4 * r - 30 * g + 118 * b) / 100 - 3;
            } else if (kind == 1) {
                // Grid points 4 or 5 levels apart: steps of up to 60 levels.
                out[0] = 12 * (r - 120), out[1] = 255 - g, out[2] = (r + b) / 2;
            } else {
                // Grid levels 31 and 32 are 125 and 130, on either side of 128, so red jumps by
                // 255 between neighbouring points. This is the row that expects no integer
                // mapping.
                out[0] = r > 128 ? 255 : 0, out[1] = g, out[2] = b;
            }
            row[x] = 0xff000000u | quint32(limited(out[0])) << 16 | quint32(limited(out[1])) << 8 |
                     quint32(limited(out[2]));
        }
    }
    Lut3D lut;
    QVERIFY(lut.fromHaldImage(hald));
    QCOMPARE(lut.mapsInIntegers(), integers);
    Lut3D floats = lut;
    float first[3];
    floats.point(0, 0, 0, first);
    // Writes back the value just read: the points stay equal to those of lut, and only the way of
    // mapping changes. Without this, both sides of the comparison would run the same code.
    floats.setPoint(0, 0, 0, first[0], first[1], first[2]);
    QVERIFY(!floats.mapsInIntegers());
    // Every colour, opaque, in rows of 4099 pixels, so that each row's last ones take the
    // narrower roads; then every alpha over a spread of colours.
    constexpr int rowLength = 4099;
    QVector<quint32> in(rowLength), a(rowLength), b(rowLength);
    quint32 colour = 0;
    // Returns the message and leaves failing to the caller: QFAIL ends in a bare return, which a
    // lambda yielding a QString cannot contain.
    const auto check = [&](int count) {
        lut.mapRow(in.constData(), a.data(), count);
        floats.mapRow(in.constData(), b.data(), count);
        for (int i = 0; i < count; ++i) {
            if (a[i] != b[i])
                return QStringLiteral("pixel %1: %2, the floats give %3").arg(in[i], 8, 16).arg(a[i], 8, 16).arg(b[i], 8, 16);
        }
        return QString();
    };
    while (colour < (1u << 24)) {
        // 2^24 colours make 4093 full rows and a last one of 9 pixels.
        const int count = int(std::min<quint32>(rowLength, (1u << 24) - colour));
        for (int i = 0; i < count; ++i)
            in[i] = 0xff000000u | colour++;
        const QString fault = check(count);
        if (!fault.isEmpty())
            QFAIL(qPrintable(fault));
    }
    quint32 s = 5;
    // Alpha 255 was covered above. The colours are not held to their alpha, so the limiting step
    // must agree on both sides too.
    for (int alpha = 0; alpha < 255; ++alpha) {
        for (int i = 0; i < 64; ++i) {
            s = s * 1664525u + 1013904223u;
            in[i] = quint32(alpha) << 24 | (s >> 8);
        }
        const QString fault = check(64);
        if (!fault.isEmpty())
            QFAIL(qPrintable(fault));
    }
}

void TestLut3DHald::gridCoordinateIsTheDoubleProduct_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("level");
    // Levels whose coordinate in single precision lies a step away from the double product.
    QTest::newRow("64 points, level 213") << 64 << 213;
    QTest::newRow("35 points, level 246") << 35 << 246;
    QTest::newRow("37 points, level 250") << 37 << 250;
}

// A table that climbs from far below 0 to far above 1 between two red points magnifies the grid
// coordinate: the level comes out mid-way only where the coordinate is the one asked for.
void TestLut3DHald::gridCoordinateIsTheDoubleProduct()
{
    QFETCH(int, size);
    // This local hides the level() helper; here it is the pixel's red level, 0..255.
    QFETCH(int, level);
    Lut3D lut;
    QVERIFY(lut.resize(size));
    QCOMPARE(lut.scale(), (size - 1) / 255.0);
    // Level 213 with 64 points gives 52.62, so lower is 52 and f about 0.62; level 250 with 37
    // points gives 35.29, the one row with f below 0.5.
    const float x = float(level * ((size - 1) / 255.0));
    const int lower = int(x);
    const float f = x - float(lower);
    // Both points within the table's range, the level mid-way at the fraction f.
    const float low = f >= 0.5f ? -65536.0f : (0.5f - 65536.0f * f) / (1.0f - f);
    const float high = f >= 0.5f ? 65536.5f / f - 65536.0f : 65536.0f;
    Grid grid;
    grid.n = size;
    for (int r = 0; r < size; ++r)
        for (int g = 0; g < size; ++g)
            for (int b = 0; b < size; ++b) {
                const float red = r == lower ? low : r == lower + 1 ? high : 0.0f;
                lut.setPoint(r, g, b, red, 0.0f, 0.0f);
                grid.values << red << 0.0f << 0.0f;
            }
    const quint32 pixel = 0xff000000u | quint32(level) << 16;
    const quint32 expected = grid.map(pixel);
    // Tests the set-up itself: 0.5 should come out as 128, and the margin of 8 covers float
    // rounding yet is far smaller than the shift from a wrong coordinate.
    QVERIFY2(std::abs(int((expected >> 16) & 0xff) - 128) <= 8, qPrintable(QString::number(expected, 16)));
    QCOMPARE(QString::number(lut.mapPixel(pixel), 16), QString::number(expected, 16));
    // 37 is odd, so a loop working in groups of 2, 4, 8 or more has pixels left over; grouped and
    // leftover ones must all give the same result.
    const QVector<quint32> pixels(37, pixel);
    QVector<quint32> mapped(pixels.size());
    lut.mapRow(pixels.constData(), mapped.data(), pixels.size());
    for (quint32 m : qAsConst(mapped))
        QCOMPARE(QString::number(m, 16), QString::number(expected, 16));
}

// Runs with a QCoreApplication, enough for QImage, so no display is needed. The moc output is
// included because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLut3DHald)
#include "tst_lut3dhald.moc"
