/*
 * Checks the numbers that the tone-mapping kernels write, by comparing them with values worked out
 * by hand or by a plain reference loop in the test. A test builds its own planes, puts their
 * addresses and the scalar settings into a parameter map, and starts the kernel by name through
 * runItems, or through runImageRows for a picture. The kernel answers through those addresses, so
 * the test reads its own variables once the call returns. Most cases repeat with several thread
 * counts and fresh outputs, because a result must not depend on how the rows are split.
 */
#include "KernelTestSupport.h"

#include <QMutex>
#include <QtTest>

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <vector>

// The shared steps of the tone-mapping operators run as named kernels over float planes; each is
// run on 1, 3 and 16 band threads through the real band road.
namespace {

// The least a worker needs in order to host a kernel run: process hands the picture back
// untouched, and runImageRows uses only the controller link and runKernelRows.
class HostWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// Runs kernel `name` over `count` items on a controller of `threads` band threads.
void runItems(int threads, const QString& name, const QVariantMap& params, int count)
{
    // The map carries addresses made by ptr, not plane contents. The planes and result variables
    // therefore have to outlive the call, and callers read them straight afterwards, which relies
    // on the bands having finished by then.
    runItemKernel(threads, name, params, count);
}

// Runs an image kernel over the source rows; the destination is rewritten in place.
void runImageRows(int threads, const QString& name, const QVariantMap& params, const QImage& src, QImage& dst)
{
    // Declared before the host, so it is destroyed after it: the host never holds a pointer to a
    // dead controller.
    FilterWorkerController controller(threads);
    HostWorker host;
    host.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = name;
    req.setImages(src, dst);
    host.runKernelRows(&req, params, true, 0, 100);
}

using Plane = std::vector<float>;

// A linear congruential generator: the same seed gives the same plane on every run, so a failure
// can be repeated. The unsigned arithmetic wraps by definition. With the default range the values
// lie from 0 up to, but not including, 1.
Plane randomPlane(int n, quint32 seed, float lo = 0.0f, float hi = 1.0f)
{
    Plane p(static_cast<size_t>(n));
    for (float& v : p) {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the quotient is at
        // most 1 - 2^-24 and cannot round up to 1.
        v = lo + float(seed >> 8) / float(1 << 24) * (hi - lo);
    }
    return p;
}

// The tolerance is absolute while the expected value b is within 1 of zero, and relative beyond
// that: 1e-5 allows 0.00001 at b = 0.5 but 0.01 at b = 1000. The arguments are therefore not
// interchangeable. A NaN on either side makes the comparison false and fails the check.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// A loop body that counts the rows it was given.
class CountingBody : public cv::ParallelLoopBody {
public:
    // The counters are sized here once and start at zero. Atomics can be neither copied nor moved,
    // so the vector could not grow later.
    explicit CountingBody(int rows)
        : counts(size_t(rows))
    {
    }
    // The range is half open: end belongs to the next band. Bands may call this at the same time,
    // hence the atomic increments.
    void operator()(const cv::Range& range) const override
    {
        for (int i = range.start; i < range.end; ++i)
            ++counts[size_t(i)];
    }
    // Mutable because the base class declares the call operator const, while counting has to
    // change the body.
    mutable std::vector<std::atomic<int>> counts;
};

// Unnormalised DCT-I of one line, in double precision.
std::vector<double> dct1(const std::vector<double>& x)
{
    // The line needs at least two samples, since n - 1 is a divisor below. The cost grows with the
    // square of n, which is fine for the short lines used here.
    const int n = int(x.size());
    std::vector<double> out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // The two end samples count once and the inner ones twice. At the last sample the cosine
        // is cos(pi * k), which is just +1 or -1. Four ones give 1 + 1 + 2 * 2 = 6 at k = 0, that
        // is 2 * (n - 1), and 0 at k = 1.
        double s = x[0] + ((k % 2) ? -1.0 : 1.0) * x[size_t(n - 1)];
        for (int j = 1; j < n - 1; ++j)
            s += 2.0 * x[size_t(j)] * std::cos(M_PI * j * k / (n - 1));
        out[size_t(k)] = s;
    }
    return out;
}

} // namespace

// Qt Test calls the private slots as test functions, and a slot with the suffix _data fills the
// table for the slot of the same name. No members are kept, so the tests do not depend on their
// order.
class TestTonemapSteps : public QObject {
    Q_OBJECT

private slots:
    void statisticsOfConstantPlane_data();
    void statisticsOfConstantPlane();
    void minmaxReportsNegativeMinimum();
    void minmaxRgb_data();
    void minmaxRgb();
    void averageAnyBands();
    void luminanceEqSums();
    void scaleByLevel_data();
    void scaleByLevel();
    void multiply();
    void normalize_data();
    void normalize();
    void normalizeRgb();
    void colourSpaceRoundTrip();
    void transformCh_data();
    void transformCh();
    void downsampleAverages2x2();
    void upsampleRepeatsEdges();
    void bilateralRunsEveryRowOnce();
    void dctOfConstantPlane();
    void dctMatchesPlainTransform();
    void reinhardLogavgSums();
    void reinhardScaleAndCurve();
    void maiTableCodes();
    void pattanaikKernel();
    void ashikhminSimpleRoundsIntoTheTable();
    void ashikhminScaleByLevelOverGray();
    void fattalGradientOfARamp();
    void fattalDivergenceOfAConstantField();
    void fattalExponentiate();
};

void TestTonemapSteps::statisticsOfConstantPlane_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    // The minimum is 0 although each sample is 0.5: the test starts both ends at 0 for this
    // kernel, and no sample lies below that.
    QTest::newRow("TonemapLuminance starts its range at 0") << "TonemapLuminance" << 0.0f << 0.5f;
    QTest::newRow("TonemapLuminanceEq starts at the first sample") << "TonemapLuminanceEq" << 0.5f << 0.5f;
    QTest::newRow("TonemapMinmax starts at the first sample") << "TonemapMinmax" << 0.5f << 0.5f;
    // This kernel is given no address for a minimum, so that column only compares the test's own
    // start value of 0.5.
    QTest::newRow("TonemapMaxvalue") << "TonemapMaxvalue" << 0.5f << 0.5f;
}

void TestTonemapSteps::statisticsOfConstantPlane()
{
    QFETCH(QString, kernel);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    const int w = 7, h = 5;
    const Plane gray(size_t(w * h), 0.5f);
    float logbuf[256];
    // The small offset keeps entry 0 finite, as the logarithm of 0 is minus infinity.
    for (int i = 0; i < 256; ++i)
        logbuf[i] = std::log(float(i) / 255.0f + 0.0001f);
    // Five rows cannot be shared evenly by 3 threads, and 16 threads are more than there are rows,
    // so uneven and surplus bands are both covered.
    for (int threads : {1, 3, 16}) {
        // Reset for each thread count, because the kernels are given these variables as start
        // values as well as results; leftovers would carry one run into the next.
        float lo = 0.5f, hi = 0.5f, sum = 0, logSum = 0;
        if (kernel == "TonemapLuminance")
            lo = hi = 0;
        QVariantMap p{{"width", w}, {"gray", ptr(gray.data())}, {"level", ptr(gray.data())},
                      {"logbuf", ptr(logbuf)}};
        if (kernel == "TonemapLuminance") {
            p.insert("minlum", ptr(&lo));
            p.insert("maxlum", ptr(&hi));
            p.insert("avlum", ptr(&logSum));
        } else if (kernel == "TonemapLuminanceEq") {
            p.insert("min", ptr(&lo));
            p.insert("max", ptr(&hi));
            p.insert("avg", ptr(&sum));
            p.insert("adapted", ptr(&logSum));
        } else if (kernel == "TonemapMinmax") {
            p.insert("minlum", ptr(&lo));
            p.insert("maxlum", ptr(&hi));
        } else {
            p.insert("maxval", ptr(&hi));
        }
        runItems(threads, kernel, p, h);
        // QCOMPARE compares floats with a small relative tolerance. That tolerance vanishes at 0,
        // so an expected 0 has to be met exactly.
        QCOMPARE(lo, minimum);
        QCOMPARE(hi, maximum);
        // The results are sums over the plane, not means, despite names such as avg: 35 samples of
        // 0.5 give 17.5. The logarithm comes from entry 128, because 0.5 * 255 + 0.5 = 128.
        if (kernel == "TonemapLuminance" || kernel == "TonemapLuminanceEq")
            QVERIFY(near(logSum, w * h * double(logbuf[128]), 1e-5));
        if (kernel == "TonemapLuminanceEq")
            QVERIFY(near(sum, w * h * 0.5, 1e-6));
    }
}

void TestTonemapSteps::minmaxReportsNegativeMinimum()
{
    const int w = 4, h = 6;
    Plane gray = randomPlane(w * h, 3, -2.0f, 1.0f);
    // Planted outside the random range of -2 to 1, so these two are certain to be the extremes.
    // With a width of 4 they sit in rows 3 and 5, which can fall into different bands whose
    // partial results must then be merged.
    gray[13] = -3.5f;
    gray[22] = 4.0f;
    for (int threads : {1, 3, 16}) {
        // The start value is a sample of the plane itself, so it cannot widen the range. Starting
        // at 0 would hide a minimum above 0 or a maximum below it.
        float lo = gray[0], hi = gray[0];
        runItems(threads, "TonemapMinmax",
                 {{"width", w}, {"gray", ptr(gray.data())}, {"minlum", ptr(&lo)}, {"maxlum", ptr(&hi)}}, h);
        QCOMPARE(lo, -3.5f);
        QCOMPARE(hi, 4.0f);
    }
}

void TestTonemapSteps::minmaxRgb_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    // One range covers all three colours: the minimum 10 comes from red and the maximum 200 from
    // green. The alpha of 255 must not count, or the maximum would be 255.
    QTest::newRow("one colour (10, 200, 30)") << solid(5, 7, 0xff0ac81eu) << 10 << 200;
    QTest::newRow("transparent black") << solid(5, 7, 0u) << 0 << 0;
    QImage mixed = solid(5, 7, 0xff808080u);
    // Red is 3, green 240 and blue 255 while the other pixels are 128 throughout, so a run that
    // misses the last row or the last column reports 128 for both ends.
    mixed.setPixel(4, 6, 0xff03f0ffu);
    QTest::newRow("the last pixel holds both ends") << mixed << 3 << 255;
}

void TestTonemapSteps::minmaxRgb()
{
    QFETCH(QImage, picture);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    for (int threads : {1, 3, 16}) {
        // Starts as an inverted range, which the first pixel read replaces at both ends.
        int lo = 255, hi = 0;
        // The kernel only gathers numbers from the source, so a null image serves as the
        // destination.
        QImage none;
        runImageRows(threads, "TonemapMinmaxRGB", {{"min", ptr(&lo)}, {"max", ptr(&hi)}}, picture, none);
        QCOMPARE(lo, minimum);
        QCOMPARE(hi, maximum);
    }
}

void TestTonemapSteps::averageAnyBands()
{
    const int w = 9, h = 11;
    const Plane r = randomPlane(w * h, 1), g = randomPlane(w * h, 2), b = randomPlane(w * h, 3);
    // Summed in double, so that the rounding of a long float sum stays out of the reference.
    double expected[3] = {0, 0, 0};
    for (int i = 0; i < w * h; ++i) {
        expected[0] += r[size_t(i)];
        expected[1] += g[size_t(i)];
        expected[2] += b[size_t(i)];
    }
    for (int threads : {1, 3, 16}) {
        // One address serves three results, in the order red, green, blue. They are sums over the
        // 99 samples; the kernel does not divide them.
        float avg[3] = {0, 0, 0};
        runItems(threads, "TonemapAverage",
                 {{"width", w}, {"red", ptr(r.data())}, {"green", ptr(g.data())}, {"blue", ptr(b.data())},
                  {"avg", ptr(avg)}},
                 h);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(near(avg[k], expected[k], 1e-5), qPrintable(QString::number(threads)));
    }
}

void TestTonemapSteps::luminanceEqSums()
{
    const int w = 6, h = 4;
    const Plane gray = randomPlane(w * h, 9);
    float logbuf[256];
    for (int i = 0; i < 256; ++i)
        logbuf[i] = std::log(float(i) / 255.0f + 0.000023f);
    double sum = 0, logSum = 0;
    for (float v : gray) {
        sum += v;
        // The table index is v * 255 rounded to the nearest integer, with halves going up. Samples
        // are below 1, so the index stays at 255 or less.
        logSum += logbuf[int(std::floor(v * 255.0f + 0.5f))];
    }
    // The extremes are picked from the samples, not computed, so all thread counts have to report
    // these same values.
    const float lo0 = *std::min_element(gray.begin(), gray.end());
    const float hi0 = *std::max_element(gray.begin(), gray.end());
    for (int threads : {1, 16}) {
        float lo = gray[0], hi = gray[0], a = 0, l = 0;
        runItems(threads, "TonemapLuminanceEq",
                 {{"width", w}, {"gray", ptr(gray.data())}, {"logbuf", ptr(logbuf)}, {"min", ptr(&lo)},
                  {"max", ptr(&hi)}, {"avg", ptr(&a)}, {"adapted", ptr(&l)}},
                 h);
        QCOMPARE(lo, lo0);
        QCOMPARE(hi, hi0);
        QVERIFY(near(a, sum, 1e-5));
        QVERIFY(near(l, logSum, 1e-5));
    }
}

void TestTonemapSteps::scaleByLevel_data()
{
    QTest::addColumn<float>("gray");
    QTest::addColumn<float>("level");
    QTest::addColumn<float>("factor");
    // The factor is level / gray, here 0.25 / 0.5.
    QTest::newRow("level half of gray halves the channels") << 0.5f << 0.25f << 0.5f;
    // Dividing 0.7 by a luminance of 0 would give infinity; the expected factor is 0 instead.
    QTest::newRow("zero luminance turns black") << 0.0f << 0.7f << 0.0f;
    // 0.6 / 0.2 = 3 takes the green channel from 0.4 to 1.2, so the result must not be clamped to
    // 1.
    QTest::newRow("level above gray brightens") << 0.2f << 0.6f << 3.0f;
}

void TestTonemapSteps::scaleByLevel()
{
    QFETCH(float, gray);
    QFETCH(float, level);
    QFETCH(float, factor);
    const int w = 3, h = 5;
    for (int threads : {1, 3, 16}) {
        // Rebuilt for each thread count because the kernel scales the channels in place; a second
        // run on the same planes would apply the factor twice.
        Plane r(size_t(w * h), 0.2f), g(size_t(w * h), 0.4f), b(size_t(w * h), 0.1f);
        const Plane lum(size_t(w * h), gray), lev(size_t(w * h), level);
        runItems(threads, "TonemapScale",
                 {{"width", w}, {"red", ptr(r.data())}, {"green", ptr(g.data())}, {"blue", ptr(b.data())},
                  {"gray", ptr(lum.data())}, {"level", ptr(lev.data())}},
                 h);
        for (int i = 0; i < w * h; ++i) {
            QVERIFY(near(r[size_t(i)], 0.2 * factor, 1e-6));
            QVERIFY(near(g[size_t(i)], 0.4 * factor, 1e-6));
            QVERIFY(near(b[size_t(i)], 0.1 * factor, 1e-6));
        }
    }
}

void TestTonemapSteps::multiply()
{
    const int w = 4, h = 7;
    const Plane r0 = randomPlane(w * h, 4);
    for (int threads : {1, 3, 16}) {
        // Fresh copies for each run, as the kernel overwrites them, while r0 stays intact as the
        // reference.
        Plane r = r0, g = r0, b = r0;
        runItems(threads, "TonemapMultiply",
                 {{"width", w}, {"multiplier", 2.5}, {"red", ptr(r.data())}, {"green", ptr(g.data())},
                  {"blue", ptr(b.data())}},
                 h);
        for (int i = 0; i < w * h; ++i) {
            QCOMPARE(r[size_t(i)], r0[size_t(i)] * 2.5f);
            QCOMPARE(b[size_t(i)], r0[size_t(i)] * 2.5f);
        }
    }
}

void TestTonemapSteps::normalize_data()
{
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    // With equal ends the scale would divide by zero, so the planes have to come back unchanged.
    QTest::newRow("flat range leaves the planes") << 0.2f << 0.2f;
    QTest::newRow("inverted range leaves the planes") << 0.6f << 0.2f;
    QTest::newRow("0.2 to 0.6 onto 0 to 1") << 0.2f << 0.6f;
}

void TestTonemapSteps::normalize()
{
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    // 5 x 3 elements on 16 bands: the bands are single elements, on 3 they end inside rows.
    const int n = 15;
    Plane r0(static_cast<size_t>(n));
    // The samples repeat 0.2, 0.4, 0.6. Mapped from the range 0.2 to 0.6 they become 0, 0.5 and 1,
    // for example (0.4 - 0.2) / 0.4 = 0.5.
    for (int i = 0; i < n; ++i)
        r0[size_t(i)] = 0.2f + 0.4f * float(i % 3) / 2.0f;
    for (int threads : {1, 3, 16}) {
        Plane r = r0, g = r0, b = r0;
        // No width is passed: this kernel counts single elements instead of rows, so the item
        // count is n.
        runItems(threads, "TonemapNormalize",
                 {{"min", minimum}, {"max", maximum}, {"red", ptr(r.data())}, {"green", ptr(g.data())},
                  {"blue", ptr(b.data())}},
                 n);
        for (int i = 0; i < n; ++i) {
            const float expected = maximum > minimum ? float(i % 3) / 2.0f : r0[size_t(i)];
            // An absolute limit, since some expected values are 0 and a relative one would leave
            // no room for rounding there.
            QVERIFY2(std::abs(r[size_t(i)] - expected) < 1e-6f, qPrintable(QString::number(i)));
            QVERIFY(std::abs(g[size_t(i)] - expected) < 1e-6f);
            QVERIFY(std::abs(b[size_t(i)] - expected) < 1e-6f);
        }
    }
}

void TestTonemapSteps::normalizeRgb()
{
    for (int threads : {1, 3}) {
        // The first pixel has channels 20, 120 and 220, which the range 20 to 220 stretches to 0,
        // 127.5 and 255. The second has alpha 100. The third is 20 throughout, the lower end, and
        // must turn black.
        QImage dst = row({0xff1478dcu, 0x645a6464u, 0xff141414u});
        // The same image is source and destination, so this also covers working in place.
        runImageRows(threads, "TonemapNormalizeRGB", {{"min", 20}, {"max", 220}}, dst, dst);
        QCOMPARE(px(dst, 0, 0), 0xff0080ffu); // 120 gives 127.5, rounded up
        const quint32 half = px(dst, 1, 0);
        QCOMPARE(int(half >> 24), 100);
        // Plain scaling would take a channel of 100 to 80 * 255 / 200 = 102, above the alpha of
        // 100. The colours must stay at or below alpha, as premultiplied pixels require.
        QVERIFY(qRed(half) <= 100 && qGreen(half) <= 100 && qBlue(half) <= 100);
        QCOMPARE(px(dst, 2, 0), 0xff000000u);
        QImage flat = row({0xff1478dcu});
        // A range of zero width must leave the picture as it was.
        runImageRows(threads, "TonemapNormalizeRGB", {{"min", 50}, {"max", 50}}, flat, flat);
        QCOMPARE(px(flat, 0, 0), 0xff1478dcu);
    }
}

void TestTonemapSteps::colourSpaceRoundTrip()
{
    const int w = 5, h = 3;
    const Plane r0 = randomPlane(w * h, 5), g0 = randomPlane(w * h, 6), b0 = randomPlane(w * h, 7);
    for (int threads : {1, 3, 16}) {
        Plane r = r0, g = g0, b = b0;
        // Makes the first pixel white, whose XYZ value is the D65 white point checked below.
        r[0] = g[0] = b[0] = 1.0f;
        // Copied after the white pixel is set, because these planes are both the input of the
        // first run and the reference for the round trip.
        const Plane rr = r, gg = g, bb = b;
        Plane x(r.size()), y(r.size()), z(r.size());
        runItems(threads, "TonemapRGB2XYZ",
                 {{"width", w}, {"in1", ptr(rr.data())}, {"in2", ptr(gg.data())}, {"in3", ptr(bb.data())},
                  {"out1", ptr(x.data())}, {"out2", ptr(y.data())}, {"out3", ptr(z.data())}},
                 h);
        QVERIFY(std::abs(x[0] - 0.95047f) < 1e-5f);
        QVERIFY(std::abs(y[0] - 1.0f) < 1e-5f);
        QVERIFY(std::abs(z[0] - 1.08883f) < 1e-5f);
        // In place gives what separate planes give.
        runItems(threads, "TonemapRGB2XYZ",
                 {{"width", w}, {"in1", ptr(r.data())}, {"in2", ptr(g.data())}, {"in3", ptr(b.data())},
                  {"out1", ptr(r.data())}, {"out2", ptr(g.data())}, {"out3", ptr(b.data())}},
                 h);
        // Equality to the bit. It holds in place only if all three inputs of a pixel are read
        // before its first output is written; otherwise the second row of the matrix would work on
        // a converted value.
        QVERIFY(r == x && g == y && b == z);
        runItems(threads, "TonemapXYZ2RGB",
                 {{"width", w}, {"in1", ptr(r.data())}, {"in2", ptr(g.data())}, {"in3", ptr(b.data())},
                  {"out1", ptr(r.data())}, {"out2", ptr(g.data())}, {"out3", ptr(b.data())}},
                 h);
        for (size_t i = 0; i < r.size(); ++i) {
            QVERIFY(std::abs(r[i] - rr[i]) < 2e-6f);
            QVERIFY(std::abs(g[i] - gg[i]) < 2e-6f);
            QVERIFY(std::abs(b[i] - bb[i]) < 2e-6f);
        }
    }
}

void TestTonemapSteps::transformCh_data()
{
    QTest::addColumn<float>("chadapt");
    QTest::addColumn<float>("liadapt");
    QTest::newRow("local channel adaptation (c 1, l 1)") << 1.0f << 1.0f;
    QTest::newRow("global luminance adaptation (c 0, l 0)") << 0.0f << 0.0f;
    QTest::newRow("mixed (c 0.3, l 0.6)") << 0.3f << 0.6f;
}

void TestTonemapSteps::transformCh()
{
    QFETCH(float, chadapt);
    QFETCH(float, liadapt);
    const int n = 40;
    // The lower limit of 0.01 keeps zeros out, so that only the two planted below reach the
    // branches for zero.
    Plane r0 = randomPlane(n, 11, 0.01f, 1.0f), g0 = randomPlane(n, 12, 0.01f, 1.0f),
          b0 = randomPlane(n, 13, 0.01f, 1.0f), gray = randomPlane(n, 14, 0.01f, 1.0f);
    r0[3] = 0.0f;   // a zero channel stays 0
    gray[7] = 0.0f; // a pixel of zero luminance keeps its channels
    const float avg[3] = {0.4f, 0.5f, 0.6f};
    const float f = std::exp(-0.5f), m = 0.8f, propAvg = 0.45f;
    // The operator normalises by the range found here: the picture must not change with the band split.
    Plane picture;
    for (int threads : {1, 3, 16}) {
        Plane r = r0, g = g0, b = b0;
        // FLT_MIN is the smallest positive normal float, not the most negative one. It serves as
        // the start of a maximum here because the results lie between 0 and 1, and many are well
        // above it.
        float lo = FLT_MAX, hi = FLT_MIN;
        runItems(threads, "TonemapTransformCh",
                 {{"red", ptr(r.data())}, {"green", ptr(g.data())}, {"blue", ptr(b.data())},
                  {"gray", ptr(gray.data())}, {"avg", ptr(avg)}, {"minSample", ptr(&lo)}, {"maxSample", ptr(&hi)},
                  {"chadapt", chadapt}, {"liadapt", liadapt}, {"brightness", f}, {"contrast", m},
                  {"prop_avg", propAvg}},
                 n);
        // The range is that of the new values alone.
        double dlo = 1e30, dhi = -1e30;
        const Plane* in[3] = {&r0, &g0, &b0};
        const Plane* out[3] = {&r, &g, &b};
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                const double v = (*in[k])[size_t(i)], l = gray[size_t(i)];
                double e = v;
                // A zero channel or zero luminance keeps its input value, yet that value still
                // counts towards the range below.
                if (v != 0.0 && l != 0.0) {
                    // Two blends: chadapt moves from luminance to the channel itself, and liadapt
                    // from the plane's averages to the pixel. With both at 0 the level is propAvg
                    // = 0.45 for all channels, so a sample of 0.5 becomes 0.5 / (0.5 + (0.45 *
                    // 0.6065)^0.8), about 0.586.
                    const double ia = (chadapt * avg[k] + (1.0 - chadapt) * propAvg) * (1.0 - liadapt) +
                                      (chadapt * v + (1.0 - chadapt) * l) * liadapt;
                    e = v / (v + std::pow(ia * f, double(m)));
                }
                QVERIFY2(std::abs((*out[k])[size_t(i)] - e) < 1e-5, qPrintable(QString::number(i)));
                dlo = std::min(dlo, e);
                dhi = std::max(dhi, e);
            }
        QCOMPARE(r[3], 0.0f);
        QCOMPARE(g[7], g0[7]);
        QVERIFY2(std::abs(lo - dlo) < 1e-5 && std::abs(hi - dhi) < 1e-5, qPrintable(QString::number(threads)));
        QVERIFY(lo >= 0.0f && hi <= 1.0f);
        // Uses the range this very run reported, so a difference of a single bit in lo or hi
        // between band splits can show up in the normalised planes.
        runItems(threads, "TonemapNormalize",
                 {{"min", lo}, {"max", hi}, {"red", ptr(r.data())}, {"green", ptr(g.data())},
                  {"blue", ptr(b.data())}},
                 n);
        Plane normalised = r;
        normalised.insert(normalised.end(), g.begin(), g.end());
        normalised.insert(normalised.end(), b.begin(), b.end());
        // The first thread count supplies the reference, and the later ones must match it to the
        // bit.
        if (picture.empty())
            picture = normalised;
        QVERIFY2(normalised == picture, qPrintable(QStringLiteral("%1 threads").arg(threads)));
    }
}

void TestTonemapSteps::downsampleAverages2x2()
{
    // Five columns and three rows are both odd. The last column and the last row have no partner
    // and take no part in the result.
    const Plane src = randomPlane(5 * 3, 21);
    for (int threads : {1, 3}) {
        Plane dst(2, -1.0f);
        runItems(threads, "TonemapDownsample",
                 {{"width", 2}, {"height", 1}, {"swidth", 5}, {"sheight", 3}, {"src", ptr(src.data())},
                  {"dst", ptr(dst.data())}},
                 1);
        // Each target sample is the mean of a 2 x 2 block; the 5 in the index steps down one
        // source row. For x = 1 the block is samples 2, 3, 7 and 8.
        for (int x = 0; x < 2; ++x)
            QCOMPARE(dst[size_t(x)],
                     (src[size_t(2 * x)] + src[size_t(2 * x + 1)] + src[size_t(5 + 2 * x)] + src[size_t(6 + 2 * x)]) *
                         0.25f);
    }
}

void TestTonemapSteps::upsampleRepeatsEdges()
{
    const Plane src{1, 2, 3, 4};
    for (int threads : {1, 3, 16}) {
        Plane dst(25, 0.0f);
        runItems(threads, "TonemapUpsample",
                 {{"width", 5}, {"height", 5}, {"swidth", 2}, {"sheight", 2}, {"src", ptr(src.data())},
                  {"dst", ptr(dst.data())}},
                 5);
        // Each source sample covers two target columns and rows, and index 4 / 2 = 2 is held at 1,
        // the last one. The first row therefore reads 1 1 2 2 2 and the last 3 3 4 4 4.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(dst[size_t(y * 5 + x)], src[size_t(std::min(y / 2, 1) * 2 + std::min(x / 2, 1))]);
    }
}

void TestTonemapSteps::bilateralRunsEveryRowOnce()
{
    for (int threads : {1, 3, 16}) {
        CountingBody body(37);
        // The pointer is converted to the base type here, where the compiler knows both classes,
        // before ptr puts it into the parameter map.
        runItems(threads, "TonemapBilateral", {{"invoker", ptr(static_cast<cv::ParallelLoopBody*>(&body))}}, 37);
        // A count of 0 would mean a row that no band ran, and 2 would mean overlapping bands.
        for (const auto& c : body.counts)
            QCOMPARE(c.load(), 1);
    }
}

void TestTonemapSteps::dctOfConstantPlane()
{
    const int w = 6, h = 4;
    const Plane ones(size_t(w * h), 1.0f);
    for (int threads : {1, 16}) {
        Plane rows(ones.size()), out(ones.size());
        // Pass 0 transforms rows, so it has h items. Pass 1 transforms the columns of that result
        // and has w items; it can start only when the first pass is complete.
        runItems(threads, "TonemapDct2d",
                 {{"pass", 0}, {"width", w}, {"height", h}, {"src", ptr(ones.data())}, {"dst", ptr(rows.data())}}, h);
        runItems(threads, "TonemapDct2d",
                 {{"pass", 1}, {"width", w}, {"height", h}, {"src", ptr(rows.data())}, {"dst", ptr(out.data())}}, w);
        // A line of n ones sums to 2 * (n - 1), so the rows give 10 and the columns multiply that
        // by 6, making 60. A constant plane has no other frequencies, so the remaining outputs are
        // 0 within rounding.
        QVERIFY(std::abs(out[0] - 4.0f * (w - 1) * (h - 1)) < 1e-3f);
        for (size_t i = 1; i < out.size(); ++i)
            QVERIFY2(std::abs(out[i]) < 1e-3f, qPrintable(QString::number(i)));
    }
}

void TestTonemapSteps::dctMatchesPlainTransform()
{
    // Columns go through the transform in blocks: a narrow plane, and one of two blocks and a part.
    for (const QSize size : {QSize(9, 7), QSize(37, 23)}) {
        const int w = size.width(), h = size.height();
        const Plane src = randomPlane(w * h, 31, -1.0f, 1.0f);
        // Rows, then columns, in double precision.
        std::vector<double> tmp(src.size()), expected(src.size());
        for (int y = 0; y < h; ++y) {
            const auto line = dct1(std::vector<double>(src.begin() + y * w, src.begin() + (y + 1) * w));
            std::copy(line.begin(), line.end(), tmp.begin() + y * w);
        }
        for (int x = 0; x < w; ++x) {
            std::vector<double> col(static_cast<size_t>(h));
            for (int y = 0; y < h; ++y)
                col[size_t(y)] = tmp[size_t(y * w + x)];
            const auto line = dct1(col);
            for (int y = 0; y < h; ++y)
                expected[size_t(y * w + x)] = line[size_t(y)];
        }
        // Holds the output of the first thread count. The loop compares the later ones with it to
        // the bit, so the way columns are grouped must not affect the rounding.
        Plane first;
        for (int threads : {1, 3, 16}) {
            Plane rows(src.size()), out(src.size());
            runItems(threads, "TonemapDct2d",
                     {{"pass", 0}, {"width", w}, {"height", h}, {"src", ptr(src.data())}, {"dst", ptr(rows.data())}}, h);
            runItems(threads, "TonemapDct2d",
                     {{"pass", 1}, {"width", w}, {"height", h}, {"src", ptr(rows.data())}, {"dst", ptr(out.data())}}, w);
            for (size_t i = 0; i < out.size(); ++i)
                QVERIFY2(std::abs(out[i] - expected[i]) < 1e-4, qPrintable(QString::number(i)));
            if (first.empty())
                first = out;
            QVERIFY(out == first);
        }
    }
}

void TestTonemapSteps::reinhardLogavgSums()
{
    const int w = 5, h = 4;
    Plane gray = randomPlane(w * h, 31);
    // Black and white are planted to reach both ends of the table, entries 0 and 255.
    gray[0] = 0.0f;
    gray[1] = 1.0f;
    float table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = std::log(float(i) / 255.0f + 0.00001f);
    double expected = 0;
    for (float v : gray)
        expected += table[int(std::floor(v * 255.0f + 0.5f))];
    for (int threads : {1, 3, 16}) {
        // Filled with -1, which the gray plane never contains, so a sample that the kernel fails
        // to copy shows up.
        Plane level(gray.size(), -1.0f);
        float sum = 0;
        runItems(threads, "ReinhardLogavg",
                 {{"gray", ptr(gray.data())}, {"level", ptr(level.data())}, {"logbuf", ptr(table)},
                  {"sum", ptr(&sum)}, {"width", w}},
                 h);
        QVERIFY(level == gray);
        QVERIFY(near(sum, expected, 1e-5));
    }
    // Black adds ln(0.00001), white ln(1.00001).
    QVERIFY(near(table[0], std::log(0.00001), 1e-6));
    QVERIFY(near(table[255], std::log(1.00001), 1e-4));
}

void TestTonemapSteps::reinhardScaleAndCurve()
{
    const int w = 3, h = 3;
    Plane level{0.0f, 0.5f, 1.0f, 2.0f, 4.0f, 0.25f, 0.1f, 3.0f, 1.5f};
    const Plane original = level;
    // The two factors combine to 0.4, so a level of 2.0 becomes 0.8.
    runItems(3, "ReinhardScalemid", {{"level", ptr(level.data())}, {"scalefactor", 0.5f}, {"key", 0.8f}, {"width", w}},
             h);
    for (size_t i = 0; i < level.size(); ++i)
        QCOMPARE(level[i], original[i] * (0.8f * 0.5f));
    Plane curve = original;
    // With lmax = 1 the curve reduces to the level itself: 4.0 gives (4 + 1) * 4 / 5 = 4. Results
    // above 1 are therefore expected and must not be cut off.
    runItems(3, "ReinhardTonemap", {{"level", ptr(curve.data())}, {"lmax", 1.0f}, {"width", w}}, h);
    QCOMPARE(curve[0], 0.0f);
    QCOMPARE(curve[2], 1.0f);
    for (size_t i = 0; i < curve.size(); ++i) {
        const float l = original[i];
        QCOMPARE(curve[i], (l / 1.0f + 1.0f) * l / (1.0f + l));
    }
}

// Values below 0 use entry 0, values of 1 or more entry 255, and 0.5 entry 128 (127.5 goes up).
void TestTonemapSteps::maiTableCodes()
{
    // Each entry holds its own index, so the output planes show directly which entry a sample
    // picked.
    float table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = float(i);
    const int w = 4, h = 2;
    const Plane src{-0.3f, 0.0f, 0.5f, 1.0f, 1.7f, 0.2f, 0.999f, 0.001f};
    // In between the limits, 0.2 gives 51, 0.999 gives 254.745 and rounds to 255, and 0.001 gives
    // 0.255 and rounds to 0.
    const Plane codes{0, 0, 128, 255, 255, 51, 255, 0};
    Plane dst(src.size(), -1.0f);
    runItems(3, "MaiLogLuminance",
             {{"src", ptr(src.data())}, {"dst", ptr(dst.data())}, {"safelog", ptr(table)}, {"width", w},
              {"height", h}},
             h);
    QVERIFY(dst == codes);
    Plane r = src, g = src, b = src;
    // With a null lut the expected output is the bare table value, written over the input planes.
    runItems(3, "MaiTonemap",
             {{"red", ptr(r.data())}, {"green", ptr(g.data())}, {"blue", ptr(b.data())}, {"safelog", ptr(table)},
              {"width", w}, {"height", h}, {"lut", ptr(nullptr)}},
             h);
    QVERIFY(r == codes && g == codes && b == codes);
}

void TestTonemapSteps::pattanaikKernel()
{
    const int w = 3, h = 2;
    // A black pixel, two gray ones, a coloured one, one whose response saturates the display.
    const Plane gray0{0.0f, 0.2f, 0.8f, 0.4f, 0.6f, 1.0f};
    Plane r{0.0f, 0.2f, 0.8f, 0.6f, 0.3f, 1.0f}, g{0.0f, 0.2f, 0.8f, 0.3f, 0.9f, 1.0f},
        b{0.0f, 0.2f, 0.8f, 0.2f, 0.5f, 1.0f};
    // The display values 0, 1 and 0 leave the response unchanged, which is why the expected total
    // goes into the inversion below as it is.
    const QVariantMap params{{"red", ptr(r.data())}, {"green", ptr(g.data())}, {"blue", ptr(b.data())},
                             {"gray", ptr(gray0.data())}, {"width", w}, {"sigma_rod", 0.05},
                             {"sigma_cone", 0.5}, {"brod", 0.3}, {"bcone", 0.9}, {"disp_x", 0.0},
                             {"disp_y", 1.0}, {"disp_z", 0.0}, {"s_d", 0.5}, {"dsbydw", 0.2}};
    // Saved first, because the kernel overwrites the channels that the expected values are
    // computed from.
    const Plane r0 = r, g0 = g, b0 = b;
    runItems(3, "PattanaikTonemap", params, h);
    // A black pixel would need 0 / 0 for its colour ratio. It has to come out as 0, and the loop
    // below starts at 1 for that reason.
    QCOMPARE(r[0], 0.0f);
    QCOMPARE(g[0], 0.0f);
    QCOMPARE(b[0], 0.0f);
    const float n = 0.73f;
    const float sc = std::pow(0.5f, n), sr = std::pow(0.05f, n);
    for (int i = 1; i < w * h; ++i) {
        const double y = std::pow(double(gray0[size_t(i)]), 0.73);
        double wr = 0.3 * y / (y + sr), wc = 0.9 * y / (y + sc);
        // Taken before the weights are divided by it, as the inversion below needs the unscaled
        // sum. For gray 1 the rod and cone parts are about 0.27 and 0.56, together 0.83.
        const double total = wr + wc;
        wr /= total;
        wc /= total;
        // The slope of the cone response with respect to the logarithm of luminance, divided by
        // s_d = 0.5. It becomes the exponent of the colour ratio.
        const double e = y * (sc * 0.9 * 0.73) / ((y + sc) * (y + sc)) / 0.5;
        const double t = std::min(total, double(0.9999999f));
        // Undoes a response of the form x^0.73 / (x^0.73 + 1): the exponent is 1 / 0.73, and 0.2
        // is dsbydw. It needs t below 1, or the denominator is 0.
        const double s = std::pow(t / (1 - t), 1.369863) * 0.2;
        const Plane* in[3] = {&r0, &g0, &b0};
        const Plane* out[3] = {&r, &g, &b};
        for (int k = 0; k < 3; ++k) {
            // In a gray pixel the colour ratio is 1, so the exponent has no effect, the weights
            // add up to 1 and each channel equals s.
            const double c = (std::pow(double((*in[k])[size_t(i)]) / gray0[size_t(i)], e) * wc + wr) * s;
            QVERIFY2(near((*out[k])[size_t(i)], c, 1e-4), qPrintable(QString("%1 %2").arg(i).arg(k)));
        }
    }
    // A response mapped to 1 or more is held just below 1 before the display inversion.
    Plane one{1.0f}, oneR{1.0f}, oneG{1.0f}, oneB{1.0f};
    QVariantMap high = params;
    // Inserting a map replaces the values of keys already present, so the sigma, response and
    // display settings not listed here stay as before.
    high.insert({{"red", ptr(oneR.data())}, {"green", ptr(oneG.data())}, {"blue", ptr(oneB.data())},
                 {"gray", ptr(one.data())}, {"width", 1}, {"disp_z", 5.0}});
    runItems(1, "PattanaikTonemap", high, 1);
    // Channel and luminance are equal, so the colour ratio is 1 and only the inversion remains. At
    // the held value it is large but finite, where 1 itself would divide by zero.
    const double held = std::pow(0.9999999f / (1 - 0.9999999f), 1.369863) * 0.2;
    QVERIFY(std::isfinite(oneR[0]) && near(oneR[0], held, 1e-3));
}

void TestTonemapSteps::ashikhminSimpleRoundsIntoTheTable()
{
    // 0.5 / 255 scales to exactly half a step and must go up to entry 1. Likewise 0.3 scales to
    // 76.5 and takes entry 77, which holds 770.
    const Plane src{0.0f, 1.0f, 0.5f / 255.0f, 0.3f};
    Plane table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = float(i) * 10.0f;
    for (int threads : {1, 3, 16}) {
        Plane dst(4, -1.0f);
        runItems(threads, "AshikhminSimple", {{"width", 2}, {"src", ptr(src.data())}, {"dst", ptr(dst.data())},
                                              {"tmbuf", ptr(table.data())}},
                 2);
        QCOMPARE(dst, (Plane{0.0f, 2550.0f, 10.0f, 770.0f}));
    }
}

// Level over gray, each raised to 1e-5 first; "green" may be the gray plane itself.
void TestTonemapSteps::ashikhminScaleByLevelOverGray()
{
    const Plane gray{0.0f, 0.2f, 1e-6f, 0.5f};
    const Plane level{0.5f, 0.4f, 1e-6f, 0.25f};
    // The first pixel has gray 0 and gives 0.5 / 0.00001 = 50000. In the third, both values are
    // below 1e-5 and are raised to it, so the ratio is 1.
    const Plane ratio{50000.0f, 2.0f, 1.0f, 0.5f};
    for (int threads : {1, 3, 16}) {
        Plane red{1, 2, 3, 4}, green = gray, blue{-1, 0.5f, 7, 8};
        runItems(threads, "AshikhminScale",
                 {{"width", 2}, {"gray", ptr(gray.data())}, {"level", ptr(level.data())}, {"red", ptr(red.data())},
                  {"green", ptr(green.data())}, {"blue", ptr(blue.data())}},
                 2);
        Plane shared = gray, sharedRed{1, 2, 3, 4}, sharedBlue{-1, 0.5f, 7, 8};
        // Here writing green overwrites gray. The ratio of a pixel must be fixed before that, or
        // blue would be scaled by a ratio taken from the new value.
        runItems(threads, "AshikhminScale",
                 {{"width", 2}, {"gray", ptr(shared.data())}, {"level", ptr(level.data())},
                  {"red", ptr(sharedRed.data())}, {"green", ptr(shared.data())}, {"blue", ptr(sharedBlue.data())}},
                 2);
        const Plane r0{1, 2, 3, 4}, b0{-1, 0.5f, 7, 8};
        for (size_t i = 0; i < 4; ++i) {
            QVERIFY(near(red[i], r0[i] * ratio[i], 1e-6));
            QVERIFY(near(blue[i], b0[i] * ratio[i], 1e-6));
            QVERIFY(near(green[i], gray[i] * ratio[i], 1e-6));
        }
        QCOMPARE(sharedRed, red);
        QCOMPARE(shared, green);
        QCOMPARE(sharedBlue, blue);
    }
}

// src = x with divider 2: the central difference is 1 inside, the one-sided one 0.5 at the edges.
void TestTonemapSteps::fattalGradientOfARamp()
{
    const int w = 5, h = 3;
    Plane src(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        src[size_t(i)] = float(i % w);
    for (int threads : {1, 3, 16}) {
        Plane dst(src.size(), -1.0f);
        double grad = 0;
        runItems(threads, "FattalGradients",
                 {{"width", w}, {"height", h}, {"src", ptr(src.data())}, {"dst", ptr(dst.data())},
                  {"grad", ptr(&grad)}, {"divider", 2.0f}},
                 h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(dst[size_t(y * w + x)], x == 0 || x == w - 1 ? 0.5f : 1.0f);
        // The sum of the gradients, not their mean: each row adds 0.5 + 1 + 1 + 1 + 0.5 = 4, over
        // three rows. The rows are alike, so the vertical direction adds nothing.
        QCOMPARE(grad, 12.0);
    }
}

void TestTonemapSteps::fattalDivergenceOfAConstantField()
{
    const int w = 4, h = 3;
    // Two different values, so that swapping the horizontal and vertical fields would change the
    // result.
    const float a = 0.5f, b = 0.25f;
    const Plane srcx(size_t(w * h), a), srcy(size_t(w * h), b);
    for (int threads : {1, 3, 16}) {
        Plane dst(srcx.size(), -7.0f);
        runItems(threads, "FattalDivergence",
                 {{"width", w}, {"height", h}, {"srcx", ptr(srcx.data())}, {"srcy", ptr(srcy.data())},
                  {"dst", ptr(dst.data())}},
                 h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Differences with the previous sample cancel in a constant field. At the first
                // column or row the expected value is twice the sample, as if the one before it
                // were its negative: 1.5 in the corner, 1 down the left edge, 0.5 along the top, 0
                // elsewhere.
                const float expected = (x == 0 ? 2 * a : 0.0f) + (y == 0 ? 2 * b : 0.0f);
                QCOMPARE(dst[size_t(y * w + x)], expected);
            }
    }
}

// Rows of every length cover the four-at-a-time path and the single pixels after it.
void TestTonemapSteps::fattalExponentiate()
{
    // Width 1 has only a single pixel, 4 is exactly one group, 7 leaves three pixels over and 13
    // is three groups and one pixel.
    for (int w : {1, 4, 7, 13}) {
        const Plane src = randomPlane(w * 3, quint32(w), -6.0f, 6.0f);
        for (int threads : {1, 3, 16}) {
            Plane one(src.size(), -1.0f), plain(src.size(), -1.0f);
            // A gamma of 0 must give exp(0) = 1 whatever the source holds, and the gamma of 1 in
            // the next run the plain exponential.
            runItems(threads, "FattalExponentiate",
                     {{"width", w}, {"src", ptr(src.data())}, {"dst", ptr(one.data())}, {"gamma", 0.0f}}, 3);
            runItems(threads, "FattalExponentiate",
                     {{"width", w}, {"src", ptr(src.data())}, {"dst", ptr(plain.data())}, {"gamma", 1.0f}}, 3);
            for (size_t i = 0; i < src.size(); ++i) {
                QCOMPARE(one[i], 1.0f);
                QVERIFY2(near(plain[i], std::exp(double(src[i])), 1e-6), qPrintable(QString::number(i)));
            }
        }
    }
}

// Starts the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestTonemapSteps)
#include "tst_tonemapsteps.moc"
