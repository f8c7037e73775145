/*
 * Checks the Dither kernel itself, one layer below the worker: the tests hand in the thresholds,
 * tables and error buffers that a caller has to provide. Parameters travel in a QVariantMap with
 * raw pointers, so the memory behind them belongs to the test and must live until the run is over.
 * Expected pictures come from worked values, from the tables, or from the same run in a single
 * band. The refusal tests start from a destination filled with kUntouched and require it
 * unchanged.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

const quint32 kBlack = 0xff000000u;
const quint32 kWhite = 0xffffffffu;

// The 4 x 4 Bayer order as 16k - 1.
const int kBayer4[16] = {15, 207, 63, 255, 143, 79, 191, 127, 47, 239, 31, 223, 175, 111, 159, 95};

// The 8 x 8 Bayer order (k = 1..64) as 4k - 1, built by the usual doubling.
std::vector<int> bayer8()
{
    std::vector<int> m{0};
    // Each pass doubles the side and turns an entry v into 4 v in the upper left, + 2 to the
    // right, + 3 below and + 1 diagonally: {0} becomes {0, 2, 3, 1}. In the 8 x 8 result the
    // second entry is 32, which the last loop turns into 4 * 33 - 1 = 131.
    for (int n = 1; n < 8; n *= 2) {
        std::vector<int> next(4 * n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int v = 4 * m[y * n + x];
                next[y * 2 * n + x] = v;
                next[y * 2 * n + x + n] = v + 2;
                next[(y + n) * 2 * n + x] = v + 3;
                next[(y + n) * 2 * n + x + n] = v + 1;
            }
        m = next;
    }
    for (int& v : m)
        v = 4 * (v + 1) - 1;
    return m;
}

// Floyd and Steinberg's weights over columns -1..1 and rows 0..1, the first three never used.
const int kFloydSteinberg[6] = {0, 0, 7, 3, 5, 1};

// Type 5 selects diffusion, but the weights come from the table handed in: rows of 3 cells for
// columns -1 to 1, with the right neighbour at index 2 and the row below at 3 to 5. The tests
// provide one float per pixel, zeroed before the run.
QVariantMap diffusion(const int* table, float* errors, int yDown = 1)
{
    return {{"ditherType", 5}, {"threshold", 128}, {"table", ptr(table)}, {"errors", ptr(errors)},
            {"divisor", 16},   {"xLeft", -1},      {"xRight", 1},         {"yDown", yDown}};
}

int whiteCount(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += px(img, x, y) == kWhite;
    return n;
}

} // namespace

class TestDitherKernels : public QObject {
    Q_OBJECT
private slots:
    void threshold_data();
    void threshold();
    void orderedDitherKeepsHalfOfMidGrey_data();
    void orderedDitherKeepsHalfOfMidGrey();
    void errorDiffusionWorkedValues();
    void errorDiffusionDropsWeightsOutside();
    void errorDiffusionWithoutRowsBelowOnlyThresholds();
    void errorDiffusionIsTheSameForAnyBandCount();
    void badValuesWriteNothing_data();
    void badValuesWriteNothing();
    void brokenRequestsWriteNothing_data();
    void brokenRequestsWriteNothing();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// A pixel is white when its luminance is at least the level, so 0 takes in black as well, and 256
// lies above the highest possible 255.
void TestDitherKernels::threshold_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QVector<quint32>>("input");
    QTest::addColumn<QVector<quint32>>("expected");
    QTest::newRow("0 makes every pixel white") << 0 << QVector<quint32>{kBlack, grey(3), 0xff102030u}
                                               << QVector<quint32>{kWhite, kWhite, kWhite};
    QTest::newRow("256 makes every pixel black") << 256 << QVector<quint32>{kWhite, grey(200), 0xfff0e0d0u}
                                                 << QVector<quint32>{kBlack, kBlack, kBlack};
    QTest::newRow("luminance at the level is white, below it black")
        << 100 << QVector<quint32>{grey(100), grey(99)} << QVector<quint32>{kWhite, kBlack};
    QTest::newRow("transparent pixels stay transparent on both sides")
        << 0 << QVector<quint32>{0u} << QVector<quint32>{0u};
    QTest::newRow("half-transparent white keeps its alpha in every byte")
        << 50 << QVector<quint32>{grey(128, 128), grey(20, 128)} << QVector<quint32>{0x80808080u, 0x80000000u};
}

void TestDitherKernels::threshold()
{
    QFETCH(int, level);
    QFETCH(QVector<quint32>, input);
    QFETCH(QVector<quint32>, expected);
    QCOMPARE(runKernel(1, "Dither", row(input), {{"ditherType", 0}, {"threshold", level}}), row(expected));
}

void TestDitherKernels::orderedDitherKeepsHalfOfMidGrey_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::newRow("4 x 4 table") << 1 << 4;
    QTest::newRow("8 x 8 table") << 2 << 8;
}

void TestDitherKernels::orderedDitherKeepsHalfOfMidGrey()
{
    QFETCH(int, type);
    QFETCH(int, size);
    const std::vector<int> table = size == 4 ? std::vector<int>(kBayer4, kBayer4 + 16) : bayer8();
    // Guards the table against a wrong order or scale: k = 13 gives 16 * 13 - 1 = 207, k = 33
    // gives 4 * 33 - 1 = 131.
    QCOMPARE(table[1], size == 4 ? 207 : 131);
    // With a threshold of 256, grey 128 needs an entry of 128 or more: 128 + 127 = 255 stays
    // black. The picture holds two tables each way, so their repetition is covered too.
    const QImage out = runKernel(3, "Dither", solid(2 * size, 2 * size, grey(128)),
                                 {{"ditherType", type},
                                  {"threshold", 256},
                                  {"table", ptr(table.data())},
                                  {"tableWidth", size},
                                  {"tableHeight", size}});
    // Exactly the entries of at least 128 give white: 8 of every 16.
    QCOMPARE(whiteCount(out), 2 * size * size);
    for (int y = 0; y < 2 * size; ++y)
        for (int x = 0; x < 2 * size; ++x)
            QCOMPARE(px(out, x, y), table[(y % size) * size + x % size] >= 128 ? kWhite : kBlack);
}

void TestDitherKernels::errorDiffusionWorkedValues()
{
    // (0,0) is 100: black, 700/16 to the right, 500/16 below, 100/16 below right. (1,0) reaches 143:
    // white, passing -112 on. The second row then sees 110 and 119: both black.
    std::vector<float> errors(4, 0.0f);
    const QImage out = runKernel(1, "Dither", solid(2, 2, grey(100)), diffusion(kFloydSteinberg, errors.data()));
    QCOMPARE(px(out, 0, 0), kBlack);
    QCOMPARE(px(out, 1, 0), kWhite);
    QCOMPARE(px(out, 0, 1), kBlack);
    QCOMPARE(px(out, 1, 1), kBlack);
    // The buffer keeps what each pixel received: the last one has 6.25 - 35 + 48.125 = 19.375.
    // Sixteenths of this size are exact in binary floats, so plain equality works.
    QCOMPARE(errors, (std::vector<float>{0.0f, 43.75f, 10.25f, 19.375f}));
}

void TestDitherKernels::errorDiffusionDropsWeightsOutside()
{
    // A lone pixel has no neighbour right of or below it: nothing reaches the buffer.
    std::vector<float> one(1, 0.0f);
    QCOMPARE(px(runKernel(1, "Dither", solid(1, 1, grey(100)), diffusion(kFloydSteinberg, one.data())), 0, 0),
             kBlack);
    QCOMPARE(one[0], 0.0f);
    // On a single row only the right neighbour takes error; nothing wraps into the next row.
    std::vector<float> line(3, 0.0f);
    runKernel(1, "Dither", row({grey(100), grey(0), grey(0)}), diffusion(kFloydSteinberg, line.data()));
    // The second pixel holds 43.75 but counts as 43, so it passes on 43 * 7 / 16 = 18.8125.
    QCOMPARE(line, (std::vector<float>{0.0f, 43.75f, 18.8125f}));
}

void TestDitherKernels::errorDiffusionWithoutRowsBelowOnlyThresholds()
{
    const QImage src = generatedPicture(11, 9, 7);
    std::vector<float> errors(11 * 9, 0.0f);
    // A yDown of -1 leaves no rows of weights, not even the current one, so the null table is
    // accepted and what remains is the plain threshold.
    const QImage out = runKernel(3, "Dither", src, diffusion(nullptr, errors.data(), -1));
    QCOMPARE(out, runKernel(1, "Dither", src, {{"ditherType", 0}, {"threshold", 128}}));
    QVERIFY(std::all_of(errors.begin(), errors.end(), [](float e) { return e == 0.0f; }));
}

void TestDitherKernels::errorDiffusionIsTheSameForAnyBandCount()
{
    // Diffusion carries errors from row to row, so a band depends on the rows above it; picture
    // and buffer must still match the single-band run exactly.
    const QImage src = generatedPicture(29, 41, 9);
    std::vector<float> errors(29 * 41, 0.0f);
    const QImage whole = runKernel(1, "Dither", src, diffusion(kFloydSteinberg, errors.data()));
    const std::vector<float> wholeErrors = errors;
    QVERIFY(whiteCount(whole) > 0);
    for (int threads : {3, 16}) {
        // The kernel adds to the buffer and leaves its sums there, so without clearing, the old
        // errors would count again in the next run.
        std::fill(errors.begin(), errors.end(), 0.0f);
        QCOMPARE(runKernel(threads, "Dither", src, diffusion(kFloydSteinberg, errors.data())), whole);
        QCOMPARE(errors, wholeErrors);
    }
}

void TestDitherKernels::badValuesWriteNothing_data()
{
    // Static, because the maps store bare pointers that the test uses after this function has
    // returned.
    static const int table[16] = {};
    static float errors[64] = {};
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("ordered without a table") << QVariantMap{{"ditherType", 1}, {"threshold", 128},
                                                            {"tableWidth", 4}, {"tableHeight", 4}};
    QTest::newRow("ordered with a table of width 0")
        << QVariantMap{{"ditherType", 2}, {"table", ptr(table)}, {"tableWidth", 0}, {"tableHeight", 4}};
    QTest::newRow("ordered with a negative height")
        << QVariantMap{{"ditherType", 1}, {"table", ptr(table)}, {"tableWidth", 4}, {"tableHeight", -4}};
    QTest::newRow("diffusion without an error buffer") << diffusion(kFloydSteinberg, nullptr);
    // Here yDown is 1, so weights are needed and the null table is refused, unlike in the case
    // without rows.
    QTest::newRow("diffusion without weights") << diffusion(nullptr, errors);
    QVariantMap noDivisor = diffusion(kFloydSteinberg, errors);
    noDivisor.insert("divisor", 0);
    QTest::newRow("diffusion with divisor 0") << noDivisor;
}

void TestDitherKernels::badValuesWriteNothing()
{
    QFETCH(QVariantMap, params);
    // The same filled picture serves as destination and as expected result, so a changed pixel
    // shows.
    const QImage dst = solid(8, 8, kUntouched);
    QCOMPARE(runKernel(3, "Dither", generatedPicture(8, 8, 2), params, KernelWorker::Rows, dst), dst);
}

void TestDitherKernels::brokenRequestsWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("withSource");
    static float errors[42] = {};
    // The first word of a label is the kernel name, which section() cuts out below; the rest tells
    // the rows apart.
    const QList<QPair<QString, QVariantMap>> kernels{
            {"Dither threshold", {{"ditherType", 0}, {"threshold", 0}}},
            {"Dither ordered",
             {{"ditherType", 1}, {"table", ptr(kBayer4)}, {"tableWidth", 4}, {"tableHeight", 4}}},
            {"Dither diffusion", diffusion(kFloydSteinberg, errors)}};
    for (const auto& k : kernels) {
        QTest::newRow(qPrintable(k.first + " without a source")) << k.first.section(' ', 0, 0) << k.second << false;
        QTest::newRow(qPrintable(k.first + " into a wider destination"))
            << k.first.section(' ', 0, 0) << k.second << true;
    }
}

void TestDitherKernels::brokenRequestsWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(bool, withSource);
    const QImage out = runOnBrokenRequest(kernel, params, withSource);
    QCOMPARE(out, solid(out.width(), 5, kUntouched));
}

void TestDitherKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("threshold") << QVariantMap{{"ditherType", 0}, {"threshold", 90}};
    QTest::newRow("ordered 4 x 4") << QVariantMap{{"ditherType", 1}, {"threshold", 200}, {"table", ptr(kBayer4)},
                                                  {"tableWidth", 4}, {"tableHeight", 4}};
}

void TestDitherKernels::sameResultForAnyBandCount()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(17, 23, 4);
    const QImage whole = runKernel(1, "Dither", src, params);
    // A kernel that merely copied the source would also agree for these band counts.
    QVERIFY(whole != src);
    // 23 rows divide evenly by neither 3 nor 16, and the table position must follow the row in the
    // picture, not the row in the band.
    QCOMPARE(runKernel(3, "Dither", src, params), whole);
    QCOMPARE(runKernel(16, "Dither", src, params), whole);
}

// Images need no window system, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(TestDitherKernels)
#include "tst_ditherkernels.moc"
