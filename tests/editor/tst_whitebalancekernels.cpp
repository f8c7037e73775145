/*
 * Runs five white balance kernels by name, with parameters in a variant map, and compares their
 * output with values worked out by hand. AWBwithGrayworld, AWBwithQM and AWBwithXYZ turn one image
 * into another through runKernel; AWBwithLab shifts a float table in place and AbSumOfLab sums
 * one, both through runTable. Parameter maps carry raw addresses of arrays and accumulators, so
 * that memory has to stay alive until the run ends. The checks cover pixel values, settings that
 * change nothing, absent pointers, independence from the number of bands, and how much is done
 * after a cancel.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Packs the channels as 0xAARRGGBB, the layout of QRgb. Each argument has to be in 0..255, since a
// larger one would spill into the bits of its neighbour.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Runs a table kernel over `rows` table rows, dispatched as item bands.
class TableWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// The callers read the table or the sums as soon as this returns, and controller, worker and
// request live on this stack frame, so the kernel run has to be complete by then. `rows` counts
// table rows, not pixels; the row length travels separately as "width" in the parameters.
void runTable(int threads, const QString& name, int rows, const QVariantMap& parameters)
{
    FilterWorkerController controller(threads);
    TableWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = name;
    worker.runKernelN(&req, parameters, rows, 0, 100);
}

// A Lab table of w x h pixels with varied lightness and both signs of a* and b*.
std::vector<float> labTable(int w, int h)
{
    std::vector<float> t(size_t(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        // Lightness steps through 0..100, a* stays between -30 and about 40, and b* between -55
        // and about 60. The differing multipliers and moduli keep the three channels from
        // repeating in step, so a mixed-up row or channel shows.
        t[3 * i] = float((i * 37) % 101);
        t[3 * i + 1] = float((i * 13) % 97) * 0.73f - 30.0f;
        t[3 * i + 2] = float((i * 29) % 89) * 1.31f - 55.0f;
    }
    return t;
}

// Coefficients come in pairs, red first and then blue, each with the quadratic term before the
// linear one: v becomes m[0]*v*v + m[1]*v. Green has no pair and is expected to pass through.
// kQmLinear thus scales red by 1.5 and blue by 0.5.
const double kQmIdentity[4] = {0.0, 1.0, 0.0, 1.0};
const double kQmLinear[4] = {0.0, 1.5, 0.0, 0.5};
const double kQmQuadratic[4] = {0.01, 0.0, 0.0, 2.0};
// Gains and offsets are in the order red, green, blue, and a channel becomes v * gain + offset.
const float kGainOne[3] = {1.0f, 1.0f, 1.0f};
const float kOffsetZero[3] = {0.0f, 0.0f, 0.0f};
const float kGainMixed[3] = {2.0f, 1.0f, 0.5f};
const float kOffsetMixed[3] = {10.0f, -5.0f, 0.0f};
// Pushes red below 0 and blue above 255 for every possible byte, to reach both ends of the clamp.
const float kOffsetDown[3] = {-1000.0f, 0.0f, 1000.0f};

QVariantMap grayworld(double fr, double fg, double fb)
{
    return {{"fr", fr}, {"fg", fg}, {"fb", fb}};
}

QVariantMap qm(const double* m, double rate)
{
    return {{"matrix", ptr(m)}, {"rate", rate}};
}

QVariantMap xyz(const float* gain, const float* offset, double rate)
{
    return {{"gainfactor", ptr(gain)}, {"offset", ptr(offset)}, {"rate", rate}};
}

} // namespace

class TestWhiteBalanceKernels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls each slot once per row of the _data slot with the same name, so the two have
    // to be renamed together.
    void pixelValues_data();
    void pixelValues();
    void neutralSettingsGiveTheSource_data();
    void neutralSettingsGiveTheSource();
    void missingPointersWriteNothing_data();
    void missingPointersWriteNothing();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void labShiftFollowsLightness_data();
    void labShiftFollowsLightness();
    void labTablesForAnyBandCount();
    void abSumsForAnyBandCount();
    void cancelStopsAfterTheCurrentRow_data();
    void cancelStopsAfterTheCurrentRow();
    void canceledSumAddsWhatWasSummed();
};

void TestWhiteBalanceKernels::pixelValues_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("grey world doubles red and halves blue") << "AWBwithGrayworld" << grayworld(2, 1, 0.5)
                                                            << argb(255, 100, 60, 200) << argb(255, 200, 60, 100);
    // 101 * 1.5 = 151.5 gives 152 and 3 * 0.5 = 1.5 gives 2.
    QTest::newRow("grey world rounds halves up") << "AWBwithGrayworld" << grayworld(1.5, 0.5, 1)
                                                 << argb(255, 101, 3, 9) << argb(255, 152, 2, 9);
    QTest::newRow("grey world cuts at 255") << "AWBwithGrayworld" << grayworld(3, 1, 1) << argb(255, 100, 1, 2)
                                            << argb(255, 255, 1, 2);
    // The upper limit is the pixel's alpha, not 255, which keeps premultiplied colours valid: red
    // 100 * 3 = 300 is cut to 128, while green 40 * 3 = 120 fits.
    QTest::newRow("grey world keeps colours at or below alpha") << "AWBwithGrayworld" << grayworld(3, 3, 1)
                                                                << argb(128, 100, 40, 20) << argb(128, 128, 120, 20);
    // A missing factor acts as 0, not as a neutral 1.
    QTest::newRow("absent factor turns its channel black")
        << "AWBwithGrayworld" << QVariantMap{{"fr", 1.0}, {"fg", 1.0}} << argb(255, 10, 20, 30) << argb(255, 10, 20, 0);
    QTest::newRow("not-a-number factor gives 0") << "AWBwithGrayworld" << grayworld(nan, 1, 1)
                                                 << argb(255, 10, 20, 30) << argb(255, 0, 20, 30);
    // Red is 1.5 * 100 = 150 and blue 0.5 * 200 = 100. In the next row the red term is 0.01 * 50 *
    // 50 = 25 and blue is 2 * 100 = 200.
    QTest::newRow("quadratic map at rate 1, linear") << "AWBwithQM" << qm(kQmLinear, 1.0) << argb(255, 100, 77, 200)
                                                     << argb(255, 150, 77, 100);
    QTest::newRow("quadratic map at rate 1, quadratic") << "AWBwithQM" << qm(kQmQuadratic, 1.0)
                                                        << argb(255, 50, 77, 100) << argb(255, 25, 77, 200);
    // The shift is what gets truncated, towards zero, not the mixed value. Blue 201 maps to 100.5,
    // so half the shift is -50.25, cut to -50, which gives 151; truncating the mix of 150.75 would
    // give 150. Red moves by 25.25, cut to 25, and ends at 126.
    QTest::newRow("quadratic map at rate 0.5 mixes and truncates")
        << "AWBwithQM" << qm(kQmLinear, 0.5) << argb(255, 101, 77, 201) << argb(255, 126, 77, 151);
    QTest::newRow("quadratic map keeps colours at or below alpha")
        << "AWBwithQM" << qm(kQmQuadratic, 1.0) << argb(128, 20, 30, 100) << argb(128, 4, 30, 128);
    // The shifts here are far outside the int range, so the result depends on clamping before any
    // narrowing: red is driven up to 255 and blue down to 0.
    QTest::newRow("quadratic map at a huge rate stays inside the byte")
        << "AWBwithQM" << qm(kQmLinear, 1e12) << argb(255, 100, 77, 200) << argb(255, 255, 77, 0);
    QTest::newRow("gain and offset at rate 1") << "AWBwithXYZ" << xyz(kGainMixed, kOffsetMixed, 1.0)
                                               << argb(255, 100, 50, 200) << argb(255, 210, 45, 100);
    // Here the mixed value is truncated, unlike in the quadratic map: green lies halfway between
    // 50 and 45, and 47.5 becomes 47. Truncating the shift of -2.5 would have given 48.
    QTest::newRow("gain and offset at rate 0.5") << "AWBwithXYZ" << xyz(kGainMixed, kOffsetMixed, 0.5)
                                                 << argb(255, 100, 50, 200) << argb(255, 155, 47, 150);
    QTest::newRow("offsets beyond the byte are cut") << "AWBwithXYZ" << xyz(kGainOne, kOffsetDown, 1.0)
                                                     << argb(255, 100, 50, 200) << argb(255, 0, 50, 255);
    // Red 90 * 2 + 10 = 190 is cut to the alpha of 100; green 45 and blue 30 are below it and
    // stay.
    QTest::newRow("gain and offset keep colours at or below alpha")
        << "AWBwithXYZ" << xyz(kGainMixed, kOffsetMixed, 1.0) << argb(100, 90, 50, 60) << argb(100, 100, 45, 30);
}

void TestWhiteBalanceKernels::pixelValues()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    const QImage out = runKernel(3, kernel, solid(5, 4, source), parameters);
    // A uniform source must give a uniform result, so each pixel is checked, including those at
    // band borders. Hex strings make a failure show the channels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(QString::number(px(out, x, y), 16), QString::number(expected, 16));
}

void TestWhiteBalanceKernels::neutralSettingsGiveTheSource_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("grey world with factors 1") << "AWBwithGrayworld" << grayworld(1, 1, 1);
    QTest::newRow("quadratic map at rate 0") << "AWBwithQM" << qm(kQmQuadratic, 0.0);
    // The matrix is not neutral, so getting the source back shows that a missing rate counts as 0.
    QTest::newRow("quadratic map without a rate") << "AWBwithQM" << QVariantMap{{"matrix", ptr(kQmLinear)}};
    QTest::newRow("identity quadratic map at rate 1") << "AWBwithQM" << qm(kQmIdentity, 1.0);
    QTest::newRow("gain and offset at rate 0") << "AWBwithXYZ" << xyz(kGainMixed, kOffsetMixed, 0.0);
    QTest::newRow("unit gain, no offset, rate 1") << "AWBwithXYZ" << xyz(kGainOne, kOffsetZero, 1.0);
}

void TestWhiteBalanceKernels::neutralSettingsGiveTheSource()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage source = generatedPicture(23, 17);
    QCOMPARE(runKernel(3, kernel, source, parameters), source);
}

void TestWhiteBalanceKernels::missingPointersWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("quadratic map without a matrix") << "AWBwithQM" << QVariantMap{{"rate", 1.0}};
    QTest::newRow("gain and offset without gains") << "AWBwithXYZ" << QVariantMap{{"offset", ptr(kOffsetZero)}, {"rate", 1.0}};
    QTest::newRow("gain and offset without offsets")
        << "AWBwithXYZ" << QVariantMap{{"gainfactor", ptr(kGainOne)}, {"rate", 1.0}};
}

void TestWhiteBalanceKernels::missingPointersWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    // The marker is the starting content of the output and differs from the source, so both a
    // written pixel and a plain copy of the source would be noticed.
    const QImage marker = solid(6, 5, 0x80402010u);
    QCOMPARE(runKernel(3, kernel, generatedPicture(6, 5), parameters, KernelWorker::Rows, marker), marker);
}

void TestWhiteBalanceKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("grey world") << "AWBwithGrayworld" << grayworld(1.3, 0.8, 1.9);
    QTest::newRow("quadratic map") << "AWBwithQM" << qm(kQmQuadratic, 0.7);
    QTest::newRow("gain and offset") << "AWBwithXYZ" << xyz(kGainMixed, kOffsetMixed, 0.6);
}

void TestWhiteBalanceKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    // 37 rows divide evenly by neither 3 nor 16, so the bands cannot all have the same height.
    const QImage source = generatedPicture(31, 37);
    const QImage one = runKernel(1, kernel, source, parameters);
    // Without this, a kernel that only copied its source would pass the comparisons below.
    QVERIFY(one != source);
    QCOMPARE(runKernel(3, kernel, source, parameters), one);
    QCOMPARE(runKernel(16, kernel, source, parameters), one);
}

void TestWhiteBalanceKernels::labShiftFollowsLightness_data()
{
    QTest::addColumn<float>("L");
    QTest::addColumn<double>("rate");
    QTest::addColumn<float>("expectedA");
    QTest::addColumn<float>("expectedB");
    // Averages a* 10, b* -20; the pixel's own a* 4, b* 6.
    QTest::newRow("L 0 is unchanged") << 0.0f << 1.0 << 4.0f << 6.0f;
    QTest::newRow("L 100 takes the full average") << 100.0f << 1.0 << -6.0f << 26.0f;
    QTest::newRow("L 50 takes half") << 50.0f << 1.0 << -1.0f << 16.0f;
    QTest::newRow("rate 0.5 halves the shift") << 100.0f << 0.5 << -1.0f << 16.0f;
    QTest::newRow("rate 0 is unchanged") << 100.0f << 0.0 << 4.0f << 6.0f;
}

void TestWhiteBalanceKernels::labShiftFollowsLightness()
{
    QFETCH(float, L);
    QFETCH(double, rate);
    QFETCH(float, expectedA);
    QFETCH(float, expectedB);
    // Twelve identical pixels, 4 wide and 3 rows high, so three threads can get one row each. The
    // kernel overwrites this vector, and L has to come out unchanged.
    std::vector<float> table;
    for (int i = 0; i < 4 * 3; ++i)
        table.insert(table.end(), {L, 4.0f, 6.0f});
    runTable(3, "AWBwithLab", 3,
             {{"table", ptr(table.data())}, {"width", 4}, {"avga", 10.0}, {"avgb", -20.0}, {"rate", rate}});
    for (size_t i = 0; i < table.size(); i += 3) {
        QCOMPARE(table[i], L);
        QCOMPARE(table[i + 1], expectedA);
        QCOMPARE(table[i + 2], expectedB);
    }
}

// The kernel works in place, so each run starts from a new copy of the table and the "table" entry
// is replaced with that copy's address. Floats are compared exactly, because a pixel's result
// depends on that pixel and the parameters, never on the split.
void TestWhiteBalanceKernels::labTablesForAnyBandCount()
{
    const std::vector<float> original = labTable(13, 29);
    std::vector<float> one = original;
    const QVariantMap params{{"width", 13}, {"avga", 3.5}, {"avgb", -7.25}, {"rate", 0.8}};
    QVariantMap p = params;
    p.insert("table", ptr(one.data()));
    runTable(1, "AWBwithLab", 29, p);
    QVERIFY(one != original);
    for (int threads : {3, 16}) {
        std::vector<float> banded = original;
        p.insert("table", ptr(banded.data()));
        runTable(threads, "AWBwithLab", 29, p);
        QVERIFY2(banded == one, qPrintable(QString("%1 bands").arg(threads)));
    }
}

void TestWhiteBalanceKernels::abSumsForAnyBandCount()
{
    const std::vector<float> table = labTable(17, 41);
    double wantA = 0, wantB = 0;
    for (size_t i = 0; i < table.size(); i += 3) {
        wantA += table[i + 1];
        wantB += table[i + 2];
    }
    // Makes sure the sums are well away from 0, otherwise accumulators that were never touched
    // could pass the tolerance check.
    QVERIFY(std::fabs(wantA) > 10.0 && std::fabs(wantB) > 10.0);
    for (int threads : {1, 3, 16}) {
        double ta = 0, tb = 0;
        runTable(threads, "AbSumOfLab", 41,
                 {{"table", ptr(table.data())}, {"width", 17}, {"ta", ptr(&ta)}, {"tb", ptr(&tb)}});
        // A tolerance is used because adding band subtotals can change the order of the additions,
        // and with it the rounding.
        QVERIFY2(std::fabs(ta - wantA) < 1e-6 && std::fabs(tb - wantB) < 1e-6,
                 qPrintable(QString("%1 bands: %2 %3").arg(threads).arg(ta).arg(tb)));
    }
    // Without an accumulator nothing is added to the other.
    double ta = 5.0;
    // Only "tb" is absent. Starting at 5.0 shows that "ta" is neither added to nor reset.
    runTable(3, "AbSumOfLab", 41, {{"table", ptr(table.data())}, {"width", 17}, {"ta", ptr(&ta)}});
    QCOMPARE(ta, 5.0);
}

void TestWhiteBalanceKernels::cancelStopsAfterTheCurrentRow_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("grey world") << "AWBwithGrayworld" << grayworld(0.5, 0.5, 0.5);
    QTest::newRow("quadratic map") << "AWBwithQM" << qm(kQmLinear, 1.0);
    QTest::newRow("gain and offset") << "AWBwithXYZ" << xyz(kGainMixed, kOffsetMixed, 1.0);
}

// Uses a single band, because several bands could each finish a row of their own. Row 0 has to
// match an uncanceled run in full, while rows 1 to 4 keep the filler colour: a cancel never leaves
// a row half written.
void TestWhiteBalanceKernels::cancelStopsAfterTheCurrentRow()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage source = solid(7, 5, argb(255, 100, 50, 200));
    const QImage full = runKernel(1, kernel, source, parameters);
    QImage out = solid(7, 5, 0x11223344u);
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) { runSingleBand(worker, kernel, source, out, parameters); }));
    for (int x = 0; x < 7; ++x) {
        QCOMPARE(px(out, x, 0), px(full, x, 0));
        for (int y = 1; y < 5; ++y)
            QCOMPARE(px(out, x, y), 0x11223344u);
    }
    // If the kernel left this colour unchanged, the row 0 comparison could not tell processing
    // from copying.
    QVERIFY(px(full, 0, 0) != px(source, 0, 0));
}

void TestWhiteBalanceKernels::canceledSumAddsWhatWasSummed()
{
    const std::vector<float> table = labTable(9, 6);
    double firstA = 0, firstB = 0;
    for (int i = 0; i < 9; ++i) {
        firstA += table[3 * i + 1];
        firstB += table[3 * i + 2];
    }
    // Nonzero starting values show that the kernel adds to the accumulators instead of assigning
    // them, even when it is canceled.
    double ta = 1.0, tb = 2.0;
    // The shift writes into this copy, so `table` stays intact both as input for the sum and as
    // the reference at the end.
    std::vector<float> lab = table;
    QImage none;
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        // Table kernels take no image, so null images are passed and the band is given as the row
        // range "startN" to "endN", 6 rows here.
        runSingleBand(worker, "AbSumOfLab", none, none,
                      {{"table", ptr(table.data())}, {"width", 9}, {"ta", ptr(&ta)}, {"tb", ptr(&tb)}}, "startN",
                      "endN", 6);
        runSingleBand(worker, "AWBwithLab", none, none,
                      {{"table", ptr(lab.data())}, {"width", 9}, {"avga", 5.0}, {"avgb", 5.0}, {"rate", 1.0}},
                      "startN", "endN", 6);
    }));
    QCOMPARE(ta, 1.0 + firstA);
    QCOMPARE(tb, 2.0 + firstB);
    // The shift stops after its first row as well.
    QVERIFY(!std::equal(lab.begin(), lab.begin() + 27, table.begin()));
    // One row is 9 pixels * 3 floats = 27 values. The check above covers the row as a whole
    // because its first pixel has L 0 and is not shifted.
    QVERIFY(std::equal(lab.begin() + 27, lab.end(), table.begin() + 27));
}

QTEST_GUILESS_MAIN(TestWhiteBalanceKernels)
#include "tst_whitebalancekernels.moc"
