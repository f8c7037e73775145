/*
 * Runs the Crayon and Crystallize kernels on small pictures and compares the output with pixels
 * worked out by hand. Each test builds a source, packs the parameters into a map and calls
 * runKernel(), whose first argument is the number of bands. Crystallize receives its seeds as a
 * bare pointer inside that map, so the seed vector has to outlive the call. Tests with unusable
 * requests look for kUntouched in the destination, and the last test expects the same picture from
 * 1, 3 and 16 bands.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <vector>

namespace {

// The kernel gets an array of these by address, so the order and width of the two fields must stay
// as they are.
struct Seed {
    qint32 x, y;
};

// One seed per cell of `cell` pixels, at the cell's centre.
std::vector<Seed> centredSeeds(int rows, int cols, int cell)
{
    // Filled row by row: the seed of cell (r, c) has index r * cols + c. With 3 columns and cells
    // of 4, index 5 is row 1, column 2, at (10, 6).
    std::vector<Seed> seeds;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            seeds.push_back({c * cell + cell / 2, r * cell + cell / 2});
    return seeds;
}

// ptr() is given an address without a length, so the map refers to the caller's array and does not
// hold the seeds. Keep the vector alive and unchanged while the map is in use.
QVariantMap cells(int cell, int rows, int cols, const std::vector<Seed>& seeds)
{
    return {{"cellSize", cell}, {"rows", rows}, {"cols", cols}, {"pts", ptr(seeds.data())}};
}

// Brightness from 0 to 1. The channels are not divided by alpha, so the value is meaningful for
// opaque pixels.
double luma(quint32 p)
{
    return (0.299 * ((p >> 16) & 0xff) + 0.587 * ((p >> 8) & 0xff) + 0.114 * (p & 0xff)) / 255.0;
}

} // namespace

class TestCrayonKernels : public QObject {
    Q_OBJECT
private slots:
    void crayon_data();
    void crayon();
    void crayonCurvesTheBrightness_data();
    void crayonCurvesTheBrightness();
    void crystallizeCentredSeedsGiveSquareCells();
    void crystallizeSeedsAreLimitedToThePicture();
    void crystallizeCopiesAlphaWithTheColour();
    void crystallizeNearestSeedWins();
    void crystallizeSmallGridStaysInside();
    void crystallizeBadValuesWriteNothing_data();
    void crystallizeBadValuesWriteNothing();
    void brokenRequestsWriteNothing_data();
    void brokenRequestsWriteNothing();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestCrayonKernels::crayon_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QImage>("expected");
    QTest::newRow("uniform grey becomes white") << solid(6, 5, grey(90)) << 50 << solid(6, 5, 0xffffffffu);
    QTest::newRow("uniform grey becomes white at any amount")
        << solid(4, 4, grey(7)) << 100 << solid(4, 4, 0xffffffffu);
    QTest::newRow("black stays black") << solid(3, 3, 0xff000000u) << 50 << solid(3, 3, 0xff000000u);
    QTest::newRow("black turns white at amount 0") << solid(3, 3, 0xff000000u) << 0 << solid(3, 3, 0xffffffffu);
    // Amount 0 lifts even black to white, but a premultiplied colour cannot exceed its alpha, so
    // alpha 0 leaves nothing to lift.
    QTest::newRow("transparent stays transparent black") << solid(3, 3, 0u) << 0 << solid(3, 3, 0u);
    QTest::newRow("half-transparent grey is white of its alpha")
        << solid(3, 3, grey(60, 128)) << 50 << solid(3, 3, 0x80808080u);
    // Uniform red: only red is normalised to 1, so the brightness is 0.299 and the hue stays.
    QTest::newRow("uniform red keeps its hue") << solid(5, 5, 0xffc80000u) << 50 << solid(5, 5, 0xffd91011u);
    // Red 163 alone has the brightness 0.299 * 163 / 255 = 0.191, well above the plain square
    // 0.299 * 0.299 = 0.089. This row holds the dark end, where the simple power does not apply.
    QTest::newRow("uniform red darkens at amount 100") << solid(5, 5, 0xffc80000u) << 100 << solid(5, 5, 0xffa30000u);
    // The dark pixel's window holds (200, 100, 80): it leans towards its normalised colour.
    QTest::newRow("a dark pixel beside a bright one")
        << row({0xff280a14u, 0xffc86450u}) << 50 << row({0xff371b2eu, 0xffffe3cfu});
}

void TestCrayonKernels::crayon()
{
    QFETCH(QImage, source);
    QFETCH(int, amount);
    QFETCH(QImage, expected);
    QCOMPARE(runKernel(3, "Crayon", source, {{"amount", amount}}), expected);
}

void TestCrayonKernels::crayonCurvesTheBrightness_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<double>("power");
    // In these rows the power is amount / 50.
    QTest::newRow("amount 50 keeps the brightness") << 50 << 1.0;
    QTest::newRow("amount 100 squares it") << 100 << 2.0;
    QTest::newRow("amount 25 takes its root") << 25 << 0.5;
}

void TestCrayonKernels::crayonCurvesTheBrightness()
{
    QFETCH(int, amount);
    QFETCH(double, power);
    // Green alone normalises to 1 and gives the brightness 0.587, above the dark limit.
    const QImage out = runKernel(1, "Crayon", solid(5, 5, 0xff008000u), {{"amount", amount}});
    // The brightness to expect is 0.587, 0.345 and 0.766 for the three rows. The tolerance leaves
    // room for rounding to 8-bit channels.
    QVERIFY(qAbs(luma(px(out, 2, 2)) - std::pow(0.587, power)) < 0.01);
}

void TestCrayonKernels::crystallizeCentredSeedsGiveSquareCells()
{
    const QImage src = generatedPicture(12, 12, 3);
    const std::vector<Seed> seeds = centredSeeds(3, 3, 4);
    const QImage out = runKernel(3, "Crystallize", src, cells(4, 3, 3, seeds));
    // Column 4 is 2 away from the seeds at 2 and 6 and must go to its own cell, 4 / 4 * 4 + 2 = 6.
    // Were such ties settled otherwise, the cells would not come out square.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            QCOMPARE(px(out, x, y), px(src, x / 4 * 4 + 2, y / 4 * 4 + 2));
}

void TestCrayonKernels::crystallizeSeedsAreLimitedToThePicture()
{
    // Seeds left of or above the picture read column or row 0, seeds past it the last one.
    const QImage src = generatedPicture(8, 4, 5);
    const QVector<QPoint> cases{{-6, -3}, {40, 1}, {3, -9}, {3, 99}};
    for (const QPoint& seed : cases) {
        const std::vector<Seed> seeds{{seed.x(), seed.y()}};
        // The seed (40, 1) reads pixel (7, 1) and (3, 99) reads (3, 3). With a single cell, that
        // one pixel fills the whole result.
        const QPoint read(qBound(0, seed.x(), 7), qBound(0, seed.y(), 3));
        QCOMPARE(runKernel(1, "Crystallize", src, cells(8, 1, 1, seeds)), solid(8, 4, px(src, read.x(), read.y())));
    }
}

void TestCrayonKernels::crystallizeCopiesAlphaWithTheColour()
{
    QImage src = solid(6, 3, 0xff336699u);
    // Only the pixel under the first seed is cleared, so a transparent left half proves that alpha
    // came from the seed and not from each pixel's own place.
    reinterpret_cast<quint32*>(src.scanLine(1))[1] = 0u;
    const std::vector<Seed> seeds{{1, 1}, {4, 1}};
    const QImage out = runKernel(1, "Crystallize", src, cells(3, 1, 2, seeds));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(px(out, x, y), x < 3 ? 0u : 0xff336699u);
}

void TestCrayonKernels::crystallizeNearestSeedWins()
{
    // The second cell's seed sits near the first cell: pixels nearer to it take its colour, and
    // at equal distance the pixel's own cell wins.
    const QImage src = generatedPicture(8, 1, 11);
    // Column 3 belongs to the first cell but is 3 from its seed and 1 from the other, so it
    // changes sides. Column 2 is 2 from both and stays.
    const std::vector<Seed> seeds{{0, 0}, {4, 0}};
    const QImage out = runKernel(1, "Crystallize", src, cells(4, 1, 2, seeds));
    const QVector<int> expected{0, 0, 0, 4, 4, 4, 4, 4};
    for (int x = 0; x < 8; ++x)
        QCOMPARE(px(out, x, 0), px(src, expected[x], 0));
    // Column 4 lies 2 from both seeds: its own cell's seed is taken, not the first one visited.
    const std::vector<Seed> tie{{2, 0}, {6, 0}};
    QCOMPARE(px(runKernel(1, "Crystallize", src, cells(4, 1, 2, tie)), 4, 0), px(src, 6, 0));
}

void TestCrayonKernels::crystallizeSmallGridStaysInside()
{
    // A grid of one cell for a picture of many: every pixel falls back to that cell's seed.
    const QImage src = generatedPicture(20, 17, 2);
    // With cells of 2, pixel (19, 16) would belong to column 9, row 8, far outside the 1 x 1 grid.
    // An index that is not limited would read past the single seed.
    const std::vector<Seed> seeds{{3, 5}};
    const QImage out = runKernel(3, "Crystallize", src, cells(2, 1, 1, seeds));
    QCOMPARE(out, solid(20, 17, px(src, 3, 5)));
}

void TestCrayonKernels::crystallizeBadValuesWriteNothing_data()
{
    // Static because the rows keep the address of the seeds and are used after this function has
    // returned.
    static const std::vector<Seed> seeds = centredSeeds(2, 2, 4);
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("no seeds") << QVariantMap{{"cellSize", 4}, {"rows", 2}, {"cols", 2}};
    QTest::newRow("cell size 0") << cells(0, 2, 2, seeds);
    QTest::newRow("negative cell size") << cells(-4, 2, 2, seeds);
    QTest::newRow("no rows") << cells(4, 0, 2, seeds);
    QTest::newRow("no columns") << cells(4, 2, -1, seeds);
}

void TestCrayonKernels::crystallizeBadValuesWriteNothing()
{
    QFETCH(QVariantMap, params);
    const QImage dst = solid(8, 8, kUntouched);
    QCOMPARE(runKernel(3, "Crystallize", generatedPicture(8, 8, 1), params, KernelWorker::Rows, dst), dst);
}

void TestCrayonKernels::brokenRequestsWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("withSource");
    static const std::vector<Seed> seeds = centredSeeds(2, 2, 4);
    const QList<QPair<QString, QVariantMap>> kernels{
            {"Crayon", {{"amount", 50}}},
            {"Crystallize", cells(4, 2, 2, seeds)}};
    for (const auto& k : kernels) {
        QTest::newRow(qPrintable(k.first + " without a source")) << k.first.section(' ', 0, 0) << k.second << false;
        // A crystallize destination may have its own size.
        if (k.first == "Crayon")
            QTest::newRow("Crayon into a wider destination") << k.first << k.second << true;
    }
}

void TestCrayonKernels::brokenRequestsWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(bool, withSource);
    const QImage out = runOnBrokenRequest(kernel, params, withSource);
    // The width is taken from the result because one of the requests uses a wider destination.
    QCOMPARE(out, solid(out.width(), 5, kUntouched));
}

void TestCrayonKernels::sameResultForAnyBandCount_data()
{
    // One seed in each cell of the 3 x 4 grid, off centre. Cells of 6 cover 18 x 24, enough for
    // the 17 x 23 picture, and band edges fall inside cells.
    static const std::vector<Seed> seeds{{1, 2}, {9, 0}, {12, 4}, {3, 9}, {6, 6}, {15, 7}, {0, 17}, {7, 14},
                                         {16, 16}, {2, 22}, {10, 19}, {14, 22}};
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("Crayon") << "Crayon" << QVariantMap{{"amount", 70}};
    QTest::newRow("Crystallize") << "Crystallize" << cells(6, 4, 3, seeds);
}

void TestCrayonKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(17, 23, 4);
    const QImage whole = runKernel(1, kernel, src, params);
    // A kernel that merely handed back its source would agree with itself for every band count, so
    // a real change is required first.
    QVERIFY(whole != src);
    QCOMPARE(runKernel(3, kernel, src, params), whole);
    QCOMPARE(runKernel(16, kernel, src, params), whole);
    QVERIFY(channelsWithinAlpha(whole));
}

QTEST_GUILESS_MAIN(TestCrayonKernels)
#include "tst_crayonkernels.moc"
