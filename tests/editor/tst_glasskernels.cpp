/*
 * Checks the glass, tile, ball and halo kernels by working out what chosen output pixels should be
 * and comparing them with a kernel run. The displacement tests feed in pictures whose colours hold
 * their own coordinates, so an output pixel tells which source pixel it was read from. The
 * expected positions come from the noise function or from tables worked by hand. The ball and halo
 * tests screen a known grey level over the source pixel instead. The last tests cover requests
 * that cannot be carried out and results that must not depend on how the work is split.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/GlassKernels.h"

#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Every pixel names its own place: red is the column, green the row.
QImage coordinates(int w, int h)
{
    // Each coordinate has one byte, so column() and sourceRow() read it back exactly only while
    // both sides are at most 256. Pixel (7, 20) is stored as 0xff071400. Alpha is full, so the
    // premultiplied format puts no lower limit on the two numbers.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | quint32(x) << 16 | quint32(y) << 8;
    return img;
}

int column(quint32 p) { return int((p >> 16) & 0xff); }
int sourceRow(quint32 p) { return int((p >> 8) & 0xff); }

// Builds the pixel that a ball or halo test expects, by screening one pixel and then capping each
// colour at the resulting alpha. The cap keeps the value valid as premultiplied ARGB, where no
// colour may exceed its alpha.
quint32 screened(quint32 base, quint32 top, int opacity)
{
    const quint32 p = ColorUtil::blendPixel(base, top, ColorUtil::Screen, opacity);
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}


} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test itself: it is
// called first and fills the table for the slot of the same name, which then runs once per row.
// The names must stay paired, and QFETCH must use the column names and types declared there.
class TestGlassKernels : public QObject {
    Q_OBJECT
private slots:
    void latticeNoise_data();
    void latticeNoise();
    void glassDisplacesByTheNoise_data();
    void glassDisplacesByTheNoise();
    void glassWithoutStrengthOrCellCopies_data();
    void glassWithoutStrengthOrCellCopies();
    void glassTileRows_data();
    void glassTileRows();
    void glassTileColumns_data();
    void glassTileColumns();
    void glassTileAmountsScaleWithThePicture();
    void glassTileSidesFromAmounts_data();
    void glassTileSidesFromAmounts();
    void glowBall_data();
    void glowBall();
    void halos_data();
    void halos();
    void haloRingIsZeroInsideFourFifths();
    void haloSizeZeroChangesNothing();
    void haloUnknownTypeLeavesTheBall();
    void brokenRequestsWriteNothing_data();
    void brokenRequestsWriteNothing();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// Fixed values pin the noise itself. The displacement test below takes its expected shifts from
// the same function, so it cannot tell by itself whether the noise has changed.
void TestGlassKernels::latticeNoise_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<float>("expected");
    QTest::newRow("origin") << 0 << 0 << 0.007429830729961395f;
    QTest::newRow("one to the right") << 1 << 0 << -0.08973367512226105f;
    QTest::newRow("one down") << 0 << 1 << 0.13840465247631073f;
    QTest::newRow("inside") << 5 << 7 << -0.03923714533448219f;
    QTest::newRow("negative column") << -3 << 2 << 0.2966529428958893f;
    QTest::newRow("far point wraps around") << 100000 << -7 << 0.21799246966838837f;
}

void TestGlassKernels::latticeNoise()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(float, expected);
    // For floats QCOMPARE allows a small relative difference, so the last bits may vary between
    // platforms.
    QCOMPARE(smoothLatticeNoise(x, y), expected);
}

void TestGlassKernels::glassDisplacesByTheNoise_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("factor");
    // A factor of exactly 2 is the boundary: the second octave is added only above 2.
    QTest::newRow("small cells, one octave") << 3.0 << 2.0;
    QTest::newRow("large cells add a second octave") << 6.0 << 7.5;
    // At strength 400 a noise difference of 0.1 is already a shift of 40 pixels, more than either
    // side of the 23 x 19 picture, so the clamp to the edges comes into play.
    QTest::newRow("strong push reaches the edges") << 400.0 << 3.0;
    QTest::newRow("negative strength pushes the other way") << -5.0 << 4.0;
}

// Repeats the displacement sum for every pixel and compares the source position with the one
// stored in the output colour.
void TestGlassKernels::glassDisplacesByTheNoise()
{
    QFETCH(double, radius);
    QFETCH(double, factor);
    const int w = 23, h = 19;
    const QImage out = runKernel(3, "Glass", coordinates(w, h), {{"radius", radius}, {"factor", factor}});
    // The sums below are done in float on purpose: in double, a shift close to a half could round
    // to the neighbouring pixel.
    const float r = float(radius), c = float(factor);
    bool moved = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by the factor gives the noise cell: at factor 7.5, column 22 gives 2.93 and
            // falls in cell 2.
            const float tx = float(x) / c, ty = float(y) / c;
            // C is the noise at the pixel's cell, A one cell to the right and B one cell down, so
            // A - C and B - C are the slopes that push the pixel along x and y.
            float C = smoothLatticeNoise(int(tx), int(ty)), A = smoothLatticeNoise(int(tx + 1), int(ty)),
                  B = smoothLatticeNoise(int(tx), int(ty + 1));
            if (c > 2) {
                // The second octave takes the position less its cell coordinate and divides by the
                // factor again: column 22 at 7.5 gives (22 - 2.93) / 7.5 = 2.54, so cell 2. All
                // three samples get their share, which keeps the differences below meaningful.
                const int x2 = int((float(x) - tx) / c), y2 = int((float(y) - ty) / c);
                C += smoothLatticeNoise(x2, y2);
                A += smoothLatticeNoise(x2 + 1, y2);
                B += smoothLatticeNoise(x2, y2 + 1);
            }
            // floor(v + 0.5) rounds halves upwards for both signs: -2.5 becomes -2, where
            // std::round would give -3. The shift is rounded before it is added, and the clamp
            // comes last so that the position stays inside the picture.
            const int sx = qBound(0, x + int(std::floor((A - C) * r + 0.5f)), w - 1);
            const int sy = qBound(0, y + int(std::floor((B - C) * r + 0.5f)), h - 1);
            QCOMPARE(column(px(out, x, y)), sx);
            QCOMPARE(sourceRow(px(out, x, y)), sy);
            moved = moved || sx != x || sy != y;
        }
    }
    // Guards against an empty success: each row of the table must displace at least one pixel.
    QVERIFY(moved);
}

void TestGlassKernels::glassWithoutStrengthOrCellCopies_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("radius 0 copies") << QVariantMap{{"radius", 0.0}, {"factor", 3.0}};
    // No factor is passed here, so this row covers the value the kernel falls back on when the key
    // is absent.
    QTest::newRow("cell size 0 copies") << QVariantMap{{"radius", 5.0}};
    QTest::newRow("negative cell size copies") << QVariantMap{{"radius", 5.0}, {"factor", -2.0}};
    // NaN is not equal to 0, so a plain comparison with zero does not catch it; the picture must
    // still come out unchanged.
    QTest::newRow("an undefined strength moves nothing")
        << QVariantMap{{"radius", std::nan("")}, {"factor", 3.0}};
}

void TestGlassKernels::glassWithoutStrengthOrCellCopies()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(13, 11, 3);
    QCOMPARE(runKernel(3, "Glass", src, params), src);
}

// A tile centred on c reads row c + 2 x (y - c), so it shows twice its own extent at half size.
// The centres lie at 0, one tile, two tiles and so on, which leaves only the lower half of the
// first tile in the picture.
void TestGlassKernels::glassTileRows_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("height");
    QTest::addColumn<QVector<int>>("rows");
    // With tiles of 10 on 20 rows, rows 0 to 4 belong to centre 0 and read 0 to 8, rows 5 to 14
    // belong to centre 10 and read 0 to 18, and rows 15 to 19 belong to centre 20 and read 10 to
    // 18.
    QVector<int> tens{0, 2, 4, 6, 8};
    for (int r = 0; r <= 18; r += 2)
        tens << r;
    tens << 10 << 12 << 14 << 16 << 18;
    QTest::newRow("tiles of 10: half a tile, then the tile centred on row 10")
        << QVariantMap{{"width", 10}, {"height", 10}, {"mode", 2}} << 20 << tens;
    // The tile centred on 5 starts 3 rows before it.
    QTest::newRow("odd tiles of 5 start a row earlier")
        << QVariantMap{{"width", 5}, {"height", 5}, {"mode", 2}} << 8
        << QVector<int>{0, 2, 1, 1, 3, 5, 7, 4};
    // A row past the bottom folds back to 2 x height - 1 - row: at height 7, row 4 would read 8
    // and gets 5. Above the top the sign is dropped instead: with the tiles of 5, row 2 would read
    // 5 - 6 = -1 and gets 1.
    QTest::newRow("height 0 is one half tile, folded at the bottom")
        << QVariantMap{{"width", 3}, {"height", 0}, {"mode", 2}} << 7 << QVector<int>{0, 2, 4, 6, 5, 3, 1};
    QTest::newRow("height 1 never reaches a boundary")
        << QVariantMap{{"width", 3}, {"height", 1}, {"mode", 2}} << 5 << QVector<int>{0, 2, 4, 3, 1};
    QTest::newRow("mode 1 keeps the rows")
        << QVariantMap{{"width", 4}, {"height", 4}, {"mode", 1}} << 6 << QVector<int>{0, 1, 2, 3, 4, 5};
}

void TestGlassKernels::glassTileRows()
{
    QFETCH(QVariantMap, params);
    QFETCH(int, height);
    QFETCH(QVector<int>, rows);
    const QImage out = runKernel(3, "GlassTile", coordinates(9, height), params);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 9; ++x) {
            QCOMPARE(sourceRow(px(out, x, y)), rows[y]);
            // In mode 2 the columns must stay in place, so a kernel that tiles both ways fails
            // here even when its rows are right.
            if (params.value("mode").toInt() == 2)
                QCOMPARE(column(px(out, x, y)), x);
        }
    }
}

void TestGlassKernels::glassTileColumns_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<int>>("columns");
    // The tile centred on 4 covers columns 2 to 5 and reads 0, 2, 4 and 6; the one centred on 8
    // begins at column 6 and reads from 4 again.
    QTest::newRow("tiles of 4 along x")
        << QVariantMap{{"width", 4}, {"height", 4}, {"mode", 1}} << 9 << QVector<int>{0, 2, 0, 2, 4, 6, 4, 6, 8};
    // One half tile wider than the picture: the right half is out of reach and stays where it is.
    QTest::newRow("columns past the width read themselves")
        << QVariantMap{{"width", 100}, {"height", 100}, {"mode", 1}} << 8 << QVector<int>{0, 2, 4, 6, 4, 5, 6, 7};
    // Columns past the right edge are not folded as rows are: column 3 would read 6, outside a
    // width of 5, and keeps 3.
    QTest::newRow("width 1 is one half tile")
        << QVariantMap{{"width", 1}, {"height", 1}, {"mode", 1}} << 5 << QVector<int>{0, 2, 4, 3, 4};
    QTest::newRow("mode 2 keeps the columns")
        << QVariantMap{{"width", 4}, {"height", 4}, {"mode", 2}} << 6 << QVector<int>{0, 1, 2, 3, 4, 5};
}

void TestGlassKernels::glassTileColumns()
{
    QFETCH(QVariantMap, params);
    QFETCH(int, width);
    QFETCH(QVector<int>, columns);
    const QImage out = runKernel(3, "GlassTile", coordinates(width, 7), params);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < width; ++x) {
            QCOMPARE(column(px(out, x, y)), columns[x]);
            if (params.value("mode").toInt() == 1)
                QCOMPARE(sourceRow(px(out, x, y)), y);
        }
    }
}

void TestGlassKernels::glassTileAmountsScaleWithThePicture()
{
    // The shorter side 240 makes the scale 1: amounts 10 and 30 are tiles of 10 by 30.
    const QImage src = coordinates(250, 240);
    // No mode is given, and both directions are tiled.
    const QImage byAmount = runKernel(3, "GlassTile", src, {{"widthAmount", 10}, {"heightAmount", 30}});
    QCOMPARE(byAmount, runKernel(1, "GlassTile", src, {{"width", 10}, {"height", 30}}));
    // Column 7 lies in the tile centred on 10 and reads 10 + 2 x (7 - 10) = 4. Row 20 lies in the
    // tile centred on 30 and reads 30 + 2 x (20 - 30) = 10.
    QCOMPARE(column(px(byAmount, 7, 0)), 4);
    QCOMPARE(sourceRow(px(byAmount, 0, 20)), 10);
    // An amount of 0 still gives tiles of 2.
    QCOMPARE(runKernel(1, "GlassTile", src, {{"widthAmount", 0}, {"heightAmount", 0}}),
             runKernel(1, "GlassTile", src, {{"width", 2}, {"height", 2}}));
    // At scale 2 the largest amounts pass the int range: still tiles larger than the picture.
    const QImage wide = coordinates(490, 480);
    const QImage huge = runKernel(3, "GlassTile", wide, {{"widthAmount", INT_MAX}, {"heightAmount", INT_MAX}});
    QCOMPARE(huge, runKernel(1, "GlassTile", wide, {{"width", 1 << 30}, {"height", 1 << 30}}));
    // Twice INT_MAX wrapped to 32 bits is -2, which the lower limit would raise to 2. Comparing
    // with tiles of 2 rules that result out.
    QVERIFY(huge != runKernel(1, "GlassTile", wide, {{"width", 2}, {"height", 2}}));
}

// The order of the sum matters. 336 / 240 held as a double is slightly below 1.4, so multiplying
// it by 45 lands just under 63 and would be cut to 62, while 45 x 4 x 336 / 960 is exactly 63.
void TestGlassKernels::glassTileSidesFromAmounts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("widthAmount");
    QTest::addColumn<int>("heightAmount");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    // A side is max(2, amount x 4 x shorter side / 960), the product taken whole before dividing.
    QTest::newRow("shorter side 336, width 45 gives 63") << QSize(340, 336) << 45 << 10 << 63 << 14;
    // Fractions are dropped: 20 x 4 x 88 / 960 is 7.33 and gives 7, while 150 x 4 x 88 / 960 is
    // exactly 55.
    QTest::newRow("shorter side 88, height 150 gives 55") << QSize(120, 88) << 20 << 150 << 7 << 55;
    QTest::newRow("shorter side 84, width 180 gives 63") << QSize(84, 90) << 180 << 30 << 63 << 10;
    QTest::newRow("shorter side 240, width 10 gives 10") << QSize(250, 240) << 10 << 30 << 10 << 30;
}

void TestGlassKernels::glassTileSidesFromAmounts()
{
    QFETCH(QSize, size);
    QFETCH(int, widthAmount);
    QFETCH(int, heightAmount);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    const QImage src = coordinates(size.width(), size.height());
    const QImage byAmount =
            runKernel(3, "GlassTile", src, {{"mode", 0}, {"widthAmount", widthAmount}, {"heightAmount", heightAmount}});
    QCOMPARE(byAmount, runKernel(1, "GlassTile", src, {{"mode", 0}, {"width", tileWidth}, {"height", tileHeight}}));
    // One pixel either way tiles differently.
    QVERIFY(byAmount != runKernel(1, "GlassTile", src, {{"mode", 0}, {"width", tileWidth - 1}, {"height", tileHeight}}));
    QVERIFY(byAmount != runKernel(1, "GlassTile", src, {{"mode", 0}, {"width", tileWidth}, {"height", tileHeight - 1}}));
}

// The level is 255 times the square of 1 - distance / size, cut to a whole number. At distance 4
// of 8 that is 0.25 x 255 = 63.75, so 63; at (3, 4) the distance is 5 and 0.375 squared x 255 =
// 35.86 gives 35. A level of -1 means that the source pixel must come through untouched.
void TestGlassKernels::glowBall_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("level");
    QTest::newRow("centre is screened with white") << 0 << 0 << 255;
    QTest::newRow("half way gives a quarter") << 4 << 0 << 63;
    QTest::newRow("on the diagonal") << 3 << 4 << 35;
    QTest::newRow("at the radius unchanged") << 0 << 8 << -1;
    // The offset (8, 8) is inside the bounding square but about 11.3 pixels from the centre, so a
    // kernel that checks only the square fails here.
    QTest::newRow("in the corner of the square unchanged") << 8 << 8 << -1;
    QTest::newRow("outside the square unchanged") << 9 << 0 << -1;
}

void TestGlassKernels::glowBall()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, level);
    const QImage src = generatedPicture(25, 23, 8);
    const QImage out =
        runKernel(3, "GlowBall", src, {{"center_x", 10}, {"center_y", 11}, {"size", 8}, {"opacity", 70}});
    const quint32 in = px(src, 10 + dx, 11 + dy);
    // The ball is screened as an opaque grey: the level fills the three colours and alpha stays
    // 0xff.
    const quint32 expected = level < 0 ? in : screened(in, 0xff000000u | quint32(level) * 0x010101u, 70);
    QCOMPARE(px(out, 10 + dx, 11 + dy), expected);
    QVERIFY(channelsWithinAlpha(out));
    // Screening with white at full opacity gives white whatever the base colour is.
    QCOMPARE(px(runKernel(1, "GlowBall", solid(3, 3, 0xff204060u),
                          {{"center_x", 1}, {"center_y", 1}, {"size", 2}, {"opacity", 100}}),
                1, 1),
             0xffffffffu);
}

// Type 0 rises evenly with the distance: half the radius gives 127.5, cut to 127. Type 2 is a
// narrow band that is zero at 0.8 and again at the radius, with its peak between them. As with the
// ball, -1 stands for an unchanged pixel.
void TestGlassKernels::halos_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("level");
    QTest::newRow("disc is clear at the centre") << 0 << 0 << 0;
    QTest::newRow("disc at half the radius") << 0 << 5 << 127;
    QTest::newRow("disc at the radius") << 0 << 10 << 255;
    QTest::newRow("rim at 0.9") << 1 << 9 << 72;
    QTest::newRow("rim at half the radius") << 1 << 5 << 0;
    QTest::newRow("ring at 0.9") << 2 << 9 << 254;
    QTest::newRow("ring at 0.8") << 2 << 8 << 0;
    QTest::newRow("ring at the radius") << 2 << 10 << 0;
    QTest::newRow("beyond the radius unchanged") << 2 << 11 << -1;
}

void TestGlassKernels::halos()
{
    QFETCH(int, type);
    QFETCH(int, distance);
    QFETCH(int, level);
    const QImage src = generatedPicture(31, 25, 5);
    const QImage out = runKernel(
        3, "Halos", src, {{"center_x", 12}, {"center_y", 12}, {"size", 10}, {"opacity", 90}, {"type", type}});
    const quint32 in = px(src, 12 + distance, 12);
    // Unlike the ball, the halo's alpha equals its level: 127 becomes 0x7f7f7f7f, a premultiplied
    // white of that strength, and level 0 is fully transparent.
    QCOMPARE(px(out, 12 + distance, 12), level < 0 ? in : screened(in, quint32(level) * 0x01010101u, 90));
    QVERIFY(channelsWithinAlpha(out));
}

// Scans the whole ring on opaque black, where any light added by the halo shows directly in the
// blue channel.
void TestGlassKernels::haloRingIsZeroInsideFourFifths()
{
    const QImage src = solid(41, 41, 0xff000000u);
    const QImage out =
        runKernel(3, "Halos", src, {{"center_x", 20}, {"center_y", 20}, {"size", 20}, {"opacity", 100}, {"type", 2}});
    int brightest = 0;
    double brightestAt = 0;
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x) {
            const double r = std::hypot(x - 20, y - 20) / 20;
            const int v = int(px(out, x, y) & 0xff);
            if (r <= 0.8)
                QCOMPARE(px(out, x, y), 0xff000000u);
            // The strict comparison keeps the first of equally bright pixels. At radius 20 the
            // peak is at distance 18, which whole offsets reach only straight along an axis.
            if (v > brightest)
                brightest = v, brightestAt = r;
        }
    }
    QVERIFY(brightest > 200);
    QCOMPARE(brightestAt, 0.9);
}

void TestGlassKernels::haloSizeZeroChangesNothing()
{
    const QImage src = generatedPicture(9, 9, 2);
    for (int type : {0, 1, 2}) {
        QCOMPARE(runKernel(3, "Halos", src,
                           {{"center_x", 4}, {"center_y", 4}, {"size", 0}, {"opacity", 100}, {"type", type}}),
                 src);
        // The loop variable is reused to give the ball sizes of -2, -1 and 0, so negative sizes
        // are covered as well.
        const QVariantMap ball{{"center_x", 4}, {"center_y", 4}, {"size", type - 2}, {"opacity", 100}};
        QCOMPARE(runKernel(3, "GlowBall", src, ball), src);
    }
}

// The destination is filled with a marker first, which shows where the kernel wrote. With an
// unknown type, pixels up to and including the radius keep the marker and those outside it are
// copied from the source.
void TestGlassKernels::haloUnknownTypeLeavesTheBall()
{
    const QImage src = generatedPicture(11, 11, 6);
    const QImage out = runKernel(3, "Halos", src,
                                 {{"center_x", 5}, {"center_y", 5}, {"size", 3}, {"opacity", 100}, {"type", 3}},
                                 KernelWorker::Rows, solid(11, 11, kUntouched));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            QCOMPARE(px(out, x, y), std::hypot(x - 5, y - 5) <= 3 ? kUntouched : px(src, x, y));
}

void TestGlassKernels::brokenRequestsWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("withSource");
    const QVariantMap ball{{"center_x", 3}, {"center_y", 2}, {"size", 3}, {"opacity", 100}};
    const QList<QPair<QString, QVariantMap>> kernels{
            {"Glass", {{"radius", 3.0}, {"factor", 2.0}}},
            {"GlassTile", {{"width", 4}, {"height", 4}}},
            {"GlowBall", ball},
            {"Halos", ball}};
    // Each kernel gets two rows, one with no source and one whose destination is wider than the
    // source. section() takes the first word of the label as the kernel name, so a label may carry
    // further words.
    for (const auto& k : kernels) {
        QTest::newRow(qPrintable(k.first + " without a source")) << k.first.section(' ', 0, 0) << k.second << false;
        QTest::newRow(qPrintable(k.first + " into a wider destination"))
            << k.first.section(' ', 0, 0) << k.second << true;
    }
}

void TestGlassKernels::brokenRequestsWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(bool, withSource);
    const QImage out = runOnBrokenRequest(kernel, params, withSource);
    // The destination must still hold the fill everywhere; even a partial write fails.
    QCOMPARE(out, solid(out.width(), 5, kUntouched));
}

void TestGlassKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("Glass") << "Glass" << QVariantMap{{"radius", 4.0}, {"factor", 3.5}};
    QTest::newRow("GlassTile both") << "GlassTile" << QVariantMap{{"width", 6}, {"height", 5}};
    // On the 17 x 23 picture used below these amounts give tiles of 2 by 4: 40 x 4 x 17 / 960 is
    // 2.83 and 70 x 4 x 17 / 960 is 4.96.
    QTest::newRow("GlassTile by amount") << "GlassTile" << QVariantMap{{"widthAmount", 40}, {"heightAmount", 70}};
    QTest::newRow("GlowBall") << "GlowBall"
                              << QVariantMap{{"center_x", 8}, {"center_y", 9}, {"size", 7}, {"opacity", 60}};
    QTest::newRow("Halos ring") << "Halos"
                                << QVariantMap{{"center_x", 9}, {"center_y", 14}, {"size", 9}, {"opacity", 80},
                                               {"type", 2}};
    // The centre (3, 4) with size 12 reaches past the left and top edges, so the halo is clipped
    // while the work is split.
    QTest::newRow("Halos rim") << "Halos"
                               << QVariantMap{{"center_x", 3}, {"center_y", 4}, {"size", 12}, {"opacity", 100},
                                              {"type", 1}};
}

void TestGlassKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    // 23 rows is a prime number, so no split into 2 to 22 bands comes out even.
    verifySameOnAnyBandCount(kernel, generatedPicture(17, 23, 4), params);
}

// The guiless main creates only a QCoreApplication, which is enough for QImage. The moc file is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGlassKernels)
#include "tst_glasskernels.moc"
