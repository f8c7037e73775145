/*
 * Checks the tone-mapping kernels, the pyramid and its solver, the transducer tables and the
 * finished tone-map calls against hand-worked numbers or slower step-by-step versions. Kernel
 * tests pack raw pointers and sizes into a parameter map and start the kernel by name through a
 * small host worker, which needs a controller before it can run anything. Picture tests go through
 * a worker or straight to the engine and look at the resulting image. Several tests repeat the
 * work on different thread counts, because a result must not depend on how the rows are split into
 * bands. Cancellation is tested by a worker that cancels its own run before doing the work.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/kernels/Array2D.h"
#include "editor/workers/FilterTonemapWorker.h"
#include "editor/workers/FilterTonemappingEngine.h"
#include "editor/workers/MantiukContrast.h"
#include "editor/workers/PyramidT.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// A worker that only lends its controller to the kernels.
class HostWorker : public FilterWorker {
public:
    // The kernel tests start kernels directly on this worker, so its own process step has nothing
    // to do and hands the picture back.
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// Runs one kernel over count rows, or count elements for kernels that go by elements. The map
// carries bare addresses, so the caller's buffers must stay alive and in place until this returns;
// callers read the results straight afterwards.
void runRows(const char* name, const QVariantMap& params, int count, int threads = 3)
{
    FilterWorkerController controller(threads);
    HostWorker host;
    // The worker borrows the controller, which is declared first and therefore outlives it.
    host.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(name);
    host.runKernelN(&req, params, count, 0, 100);
}

// One tone-map call on a fresh worker, so that no cached picture answers it.
QImage tonemap(const QImage& photo, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    FilterTonemapWorker worker;
    worker.setController(&controller);
    return worker.process(photo, parameters, 0, 100);
}

// Defaults of scale 1 and no equalising select the plain contrast mapping; conteq switches to the
// equalising branch. The type entry picks the operator.
QVariantMap mantiukParameters(double scale = 1.0, bool conteq = false)
{
    return {{"type", "mantiuk06"}, {"gamma", 0.5}, {"scale", scale}, {"saturation", 1.0}, {"detail", 1.0},
            {"conteq", conteq}};
}

QVariantMap ferradansParameters(double rho = -2.0, double alpha = 5.0)
{
    return {{"type", "ferradans11"}, {"gamma", 0.3}, {"rho", rho}, {"alpha", alpha}};
}

// Grey from dark on the left to bright on the right.
QImage horizontalRamp(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer steps from 20 at x = 0 to 235 at x = w - 1; with w = 24, x = 1 gives 20 +
            // 215 / 23 = 29. The width must be at least 2, or the divisor is zero.
            const int v = 20 + x * 215 / (w - 1);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

// Mean luma of one column. The three weights add up to 1, so a grey column of value v gives v back
// and the limits in the tests can be read as 8-bit levels.
double columnMean(const QImage& img, int x)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb p = img.pixel(x, y);
        sum += 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
    }
    return sum / img.height();
}

bool opaqueEverywhere(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 255)
                return false;
    return true;
}

// Asks its own run to stop, then runs the body inside it.
class CancelingWorker : public FilterWorker {
public:
    // Must point at the processor the run was started for before process is entered, because that
    // is the run it cancels.
    FilterProcessor* processor = nullptr;
    // The work under test. It receives this worker so that it can start kernels on, or borrow the
    // controller of, the run that has just been canceled.
    std::function<QImage(FilterWorker*, const QImage&)> body;
    QImage result;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        // The cancel has to come before the body: whatever the body starts then meets an already
        // canceled run, with no dependence on timing.
        controller()->cancel(processor);
        result = body(this, image);
        return result;
    }
};

// Drives a real run through a one-thread controller and waits for its end. The body may capture
// the caller's locals by reference, since a normal return comes after the finished signal.
void runCanceled(const QImage& photo, std::function<QImage(FilterWorker*, const QImage&)> body)
{
    FilterWorkerController controller(1);
    FilterProcessor processor;
    // The spy has to be connected before the run starts, or a quick finish would be missed.
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    controller.registerProcessor(&processor);
    CancelingWorker canceling;
    canceling.processor = &processor;
    canceling.body = std::move(body);
    controller.processImage(&processor, &canceling, photo, ActionProperty("Tonemap", QVariantMap()), 1, 0, 100);
    // Keeps the event loop turning while it waits, so that a signal sent from another thread can
    // be delivered; gives up after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
    controller.forgetProcessor(&processor);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

// Qt Test calls the private slots in order of declaration. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestTonemapMantiuk : public QObject {
    Q_OBJECT

private slots:
    void normalizeLiftsBlackToTheFloor();
    void gradientForwardDifferences();
    void divergenceOfOneElement();
    void divergenceSumsBothDirections();
    void multiplyPairs();
    void divergenceFromTheRepeatedCoarseSum();
    void weighIsTheMapThenTheProduct();
    void advanceMakesTheHalvedDirection_data();
    void advanceMakesTheHalvedDirection();
    void weightedDivergenceChainMatchesLevelByLevel();
    void weightedDivergenceMatchesTheStoredSteps_data();
    void weightedDivergenceMatchesTheStoredSteps();
    void canceledKernelsStopAfterTheirRow_data();
    void canceledKernelsStopAfterTheirRow();
    void solverRebuildsAPlaneFromItsGradients();
    void transducerRoundTrip_data();
    void transducerRoundTrip();
    void transducerEnds();
    void transducerSegmentsFollowTheTables_data();
    void transducerSegmentsFollowTheTables();
    void downsampleEvenAndOdd();
    void upsampleKeepsAConstant();
    void pyramidLevels_data();
    void pyramidLevels();
    void equalizeKeepsZeroGradients();
    void displayCutMapsTheSamples();
    void displayCutLeavesAFlatPlane();
    void displayCutMatchesTheSortedSamples_data();
    void displayCutMatchesTheSortedSamples();
    void mantiukFlatPictureStaysInRange_data();
    void mantiukFlatPictureStaysInRange();
    void mantiukKeepsTheOrder_data();
    void mantiukKeepsTheOrder();
    void mantiukParameterLimits_data();
    void mantiukParameterLimits();
    void mantiukSameOnAnyBandCount();
    void canceledRunGivesTheSource_data();
    void canceledRunGivesTheSource();
    void ferradansFlatPictureStaysInRange();
    void ferradansKeepsTheOrder();
    void ferradansParameterLimits_data();
    void ferradansParameterLimits();
};

void TestTonemapMantiuk::normalizeLiftsBlackToTheFloor()
{
    float red[3] = {0, 0.5f, 0.2f}, green[3] = {0, 0.25f, 0.4f}, blue[3] = {0, 1.0f, 0.1f};
    float gray[3] = {0, 1.0f, 0.5f};
    runRows("MantiukNormalizeRGBL",
            {{"red", ptr(red)}, {"green", ptr(green)}, {"blue", ptr(blue)}, {"gray", ptr(gray)}, {"maxlum", 1.0},
             {"width", 3}, {"height", 1}},
            1);
    // Black gets the floor 1e-7 in all four: ratios 1, logarithm -7.
    QCOMPARE(red[0], 1.0f);
    QCOMPARE(green[0], 1.0f);
    QCOMPARE(blue[0], 1.0f);
    QVERIFY(std::abs(gray[0] + 7.0f) < 1e-5f);
    // The luminance here is already 1, so dividing by it leaves the colours alone and the
    // logarithm is 0.
    QCOMPARE(red[1], 0.5f);
    QCOMPARE(green[1], 0.25f);
    QCOMPARE(blue[1], 1.0f);
    QCOMPARE(gray[1], 0.0f);
    // The third pixel has luminance 0.5: 0.2 / 0.5 = 0.4, 0.4 / 0.5 = 0.8 and 0.1 / 0.5 = 0.2,
    // while gray itself turns into log10(0.5).
    QVERIFY(std::abs(red[2] - 0.4f) < 1e-6f);
    QVERIFY(std::abs(green[2] - 0.8f) < 1e-6f);
    QVERIFY(std::abs(blue[2] - 0.2f) < 1e-6f);
    QVERIFY(std::abs(gray[2] - std::log10(0.5f)) < 1e-6f);
}

// Each gradient is the next sample minus the current one, to the right for gx and downwards for
// gy. The last column has no right neighbour and the last row none below, so those components are
// 0.
void TestTonemapMantiuk::gradientForwardDifferences()
{
    // 3 x 2:  1 2 4
    //         0 5 5
    const float plane[6] = {1, 2, 4, 0, 5, 5};
    // This kernel is handed the array object rather than its data, and no width or height entry
    // goes with it.
    Array2D<XYGradient> gradient(3, 2);
    // With two threads the two rows can fall into different bands, although the first row's gy
    // reads the second row: 0 - 1 = -1 in the first column.
    for (int threads : {1, 2}) {
        runRows("MantiukGradient", {{"src", ptr(plane)}, {"gradient", ptr(&gradient)}}, 2, threads);
        const float gx[6] = {1, 2, 0, 5, 0, 0};
        const float gy[6] = {-1, 3, 1, 0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(gradient.data[i].gx, gx[i]);
            QCOMPARE(gradient.data[i].gy, gy[i]);
        }
    }
}

void TestTonemapMantiuk::divergenceOfOneElement()
{
    XYGradient g{0.75f, -0.25f};
    float div = 2.0f;
    runRows("MantiukDivergence", {{"gradient", ptr(&g)}, {"div", ptr(&div)}, {"width", 1}}, 1);
    // The result is added to what div held: 2 + 0.75 - 0.25 = 2.5. With no left or upper
    // neighbour, the element's own gradient counts in full.
    QCOMPARE(div, 2.5f);
}

// The divergence takes backward differences, the counterpart of the forward ones: gx minus the
// left gx, plus gy minus the upper gy. The last element gives (7 - 5) + (8 - 4) = 6.
void TestTonemapMantiuk::divergenceSumsBothDirections()
{
    // 2 x 2 gradients, (gx, gy) per element.
    const XYGradient g[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    float div[4] = {0, 0, 0, 0};
    runRows("MantiukDivergence", {{"gradient", ptr(g)}, {"div", ptr(div)}, {"width", 2}}, 2, 2);
    QCOMPARE(div[0], 1.0f + 2.0f);
    QCOMPARE(div[1], (3.0f - 1.0f) + 4.0f);
    QCOMPARE(div[2], 5.0f + (6.0f - 2.0f));
    QCOMPARE(div[3], (7.0f - 5.0f) + (8.0f - 4.0f));
}

// The product goes component by component and lands in dst: (3, 4) times (0.5, -1) gives (1.5,
// -4). The zero factors and negative values check that the two components are not mixed.
void TestTonemapMantiuk::multiplyPairs()
{
    XYGradient dst[4] = {{1, 2}, {3, 4}, {-1, 0.5f}, {0, 9}};
    const XYGradient src[4] = {{2, 3}, {0.5f, -1}, {4, 4}, {7, 0}};
    runRows("MantiukMultiply", {{"dst", ptr(dst)}, {"src", ptr(src)}, {"width", 2}, {"height", 2}}, 2);
    const XYGradient expected[4] = {{2, 6}, {1.5f, -4}, {-4, 2}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(dst[i].gx, expected[i].gx);
        QCOMPARE(dst[i].gy, expected[i].gy);
    }
}

void TestTonemapMantiuk::divergenceFromTheRepeatedCoarseSum()
{
    // Given the half-size sum, every element starts from its coarse element instead of from what
    // the plane held: the same bits as repeating the sum first and adding the divergence to it.
    const int w = 6, h = 4;
    std::vector<XYGradient> g(size_t(w * h));
    std::vector<float> coarse(size_t((w / 2) * (h / 2)));
    for (int i = 0; i < w * h; ++i)
        g[size_t(i)] = {0.37f * float(i % 5) - 0.6f, 0.11f * float(i % 7) - 0.3f};
    for (size_t i = 0; i < coarse.size(); ++i)
        coarse[i] = 0.5f - 0.29f * float(i);
    // The repeated sum: a coarse value covers a block of 2 x 2, so the element at x = 3, y = 2
    // takes coarse element 1 * 3 + 1 = 4. Both sides are even, so no element lies outside the
    // coarse plane.
    std::vector<float> expected(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected[size_t(y * w + x)] = coarse[size_t((y / 2) * (w / 2) + x / 2)];
    runRows("MantiukDivergence", {{"gradient", ptr(g.data())}, {"div", ptr(expected.data())}, {"width", w}}, h, 1);
    // The filler would show up in the result if the kernel added to the old contents instead of
    // starting from the coarse sum.
    std::vector<float> out(size_t(w * h), -99.0f);
    runRows("MantiukDivergence",
            {{"gradient", ptr(g.data())}, {"div", ptr(out.data())}, {"coarse", ptr(coarse.data())}, {"width", w}}, h,
            3);
    QVERIFY(std::memcmp(out.data(), expected.data(), sizeof(float) * out.size()) == 0);
}

void TestTonemapMantiuk::weighIsTheMapThenTheProduct()
{
    // It captures nothing, so it converts to a plain function pointer, which is what can travel
    // through the parameter map as an address.
    const MantiukGradientMap half = [](float arg, float g) { return arg + 0.5f * g; };
    // 37 elements do not divide evenly among three threads, so the bands differ in length. The
    // untouched copy is needed because the kernel overwrites data with the products.
    std::vector<XYGradient> data(37), original(37), weights(37, XYGradient{-9, -9});
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = original[i] = {0.3f * float(i) - 4.0f, 1.7f - 0.09f * float(i)};
    runRows("MantiukMapGradients",
            {{"data", ptr(data.data())}, {"weights", ptr(weights.data())},
             {"map", ptr(reinterpret_cast<void*>(half))}, {"arg", 0.25}},
            int(data.size()), 3);
    for (size_t i = 0; i < data.size(); ++i) {
        // For the first element gx = -4: the weight is 0.25 + 0.5 * -4 = -1.75 and the product 7.
        // The weight must come from the gradient before it was multiplied.
        const XYGradient w{half(0.25f, original[i].gx), half(0.25f, original[i].gy)};
        QCOMPARE(weights[i].gx, w.gx);
        QCOMPARE(weights[i].gy, w.gy);
        QCOMPARE(data[i].gx, original[i].gx * w.gx);
        QCOMPARE(data[i].gy, original[i].gy * w.gy);
    }
}

void TestTonemapMantiuk::advanceMakesTheHalvedDirection_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<int>("depth");
    QTest::newRow("next direction, one halving") << false << 1;
    QTest::newRow("next direction, three halvings") << false << 3;
    QTest::newRow("restart keeps the direction") << true << 2;
}

void TestTonemapMantiuk::advanceMakesTheHalvedDirection()
{
    // Going by rows of the last halving, the step gives the same x and p as going by elements,
    // and the successive halvings of the new p; a restart moves x only and leaves them alone.
    QFETCH(bool, restart);
    QFETCH(int, depth);
    // Sides that are multiples of 2^depth stay even through every halving. With depth 3 the block
    // is 8, the plane 40 x 24, and the halvings are 20 x 12, 10 x 6 and 5 x 3.
    const int block = 1 << depth, w = 5 * block, h = 3 * block, n = w * h;
    std::vector<float> x(static_cast<size_t>(n)), p(static_cast<size_t>(n)), r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = 0.1f * float(i % 9) - 0.2f;
        p[size_t(i)] = 0.7f - 0.03f * float(i % 41);
        r[size_t(i)] = 0.013f * float(i * i % 17) - 0.1f;
    }
    std::vector<float> x1 = x, p1 = p;
    const QVariantMap common{{"r", ptr(r.data())}, {"alpha", 0.37}, {"beta", 0.61}, {"restart", restart}};
    QVariantMap plain = common;
    plain.insert("x", ptr(x1.data()));
    plain.insert("p", ptr(p1.data()));
    // Without the half entries the step goes by single elements, so the count is n. Its x1 and p1
    // are the reference for the fused call below.
    runRows("MantiukAdvance", plain, n, 1);
    // The halvings one after the other, and the planes the step is to fill.
    std::vector<std::vector<float>> expected, halves;
    const float* src = p1.data();
    for (int k = 1, sw = w, sh = h; k <= depth; ++k, sw /= 2, sh /= 2) {
        expected.emplace_back(size_t((sw / 2) * (sh / 2)), -99.0f);
        // The expected plane and the plane to fill start with the same filler. On a restart the
        // reference is not halved either, so the final comparison proves that the fused step wrote
        // nothing there.
        halves.emplace_back(expected.back().size(), -99.0f);
        if (!restart)
            mantiukHalveRows(sw, sh, src, expected.back().data(), 0, sh / 2);
        // The next halving reads this one. The pointer survives growth of the outer vector,
        // because moving an inner vector keeps its buffer.
        src = expected.back().data();
    }
    std::vector<float*> deeper;
    // The first halving has its own entry, half; this list holds the second and later ones. With
    // depth 1 it is empty.
    for (int k = 1; k < depth; ++k)
        deeper.push_back(halves[size_t(k)].data());
    QVariantMap fused = common;
    fused.insert("x", ptr(x.data()));
    fused.insert("p", ptr(p.data()));
    fused.insert("half", ptr(halves[0].data()));
    fused.insert("depth", depth);
    fused.insert("halves", ptr(deeper.data()));
    fused.insert("width", w);
    fused.insert("height", h);
    // A row of the fused step is a row of the smallest halving and stands for block rows of the
    // full plane: 24 / 8 = 3 at depth 3. A restart makes no halvings and goes by elements again.
    runRows("MantiukAdvance", fused, restart ? n : h / block, 3);
    QVERIFY(std::memcmp(x.data(), x1.data(), sizeof(float) * size_t(n)) == 0);
    QVERIFY(std::memcmp(p.data(), p1.data(), sizeof(float) * size_t(n)) == 0);
    for (int k = 0; k < depth; ++k)
        QVERIFY2(halves[size_t(k)] == expected[size_t(k)], qPrintable(QString::number(k + 1)));
}

void TestTonemapMantiuk::weightedDivergenceChainMatchesLevelByLevel()
{
    // Three even levels in one sweep give, bit for bit, the sums and row dots of the levels done
    // one after the other, coarsest first, on any band count.
    const int levels = 3, w = 24, h = 16;
    quint32 seed = 99;
    // A fixed-seed generator, so each run sees the same numbers. The upper 24 bits divided by 2^24
    // fit a float exactly and lie in [0, 1).
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    std::vector<std::vector<float>> planes(levels), expected(levels);
    std::vector<std::vector<XYGradient>> weights(levels);
    for (int k = 0; k < levels; ++k) {
        // Sizes per level are 24 x 16, 12 x 8 and 6 x 4. The sum above the coarsest level is then
        // 3 x 2, held in top.
        const size_t n = size_t((w >> k) * (h >> k));
        planes[size_t(k)].resize(n);
        weights[size_t(k)].resize(n);
        for (size_t i = 0; i < n; ++i) {
            planes[size_t(k)][i] = next() * 4.0f - 2.0f;
            // Weights run from 0.5 to below 20.5, so they are positive and none of them cancels a
            // gradient.
            weights[size_t(k)][i] = {0.5f + next() * 20.0f, 0.5f + next() * 20.0f};
        }
        expected[size_t(k)].assign(n, -99.0f);
    }
    std::vector<float> top(size_t((w >> levels) * (h >> levels)));
    for (float& v : top)
        v = next() - 0.5f;
    std::vector<double> expectedDots(size_t(h), -99.0);
    // The order matters: a level starts from the finished sum of the next coarser one, and the
    // coarsest starts from top.
    for (int k = levels - 1; k >= 0; --k) {
        const float* coarse = k == levels - 1 ? top.data() : expected[size_t(k + 1)].data();
        QVariantMap band{{"plane", ptr(planes[size_t(k)].data())}, {"weights", ptr(weights[size_t(k)].data())},
                         {"out", ptr(expected[size_t(k)].data())}, {"coarse", ptr(coarse)},
                         {"width", w >> k}, {"height", h >> k}, {"repeat", true}};
        // Row dots are asked for at the finest level only, matching the chain call, which returns
        // one dot per finest row.
        if (k == 0)
            band.insert("dots", ptr(expectedDots.data()));
        runRows("MantiukWeightedDivergence", band, h >> k, 1);
    }
    for (int threads : {1, 3}) {
        std::vector<std::vector<float>> sums(levels);
        std::vector<MantiukChainLevel> chain(levels);
        for (int k = 0; k < levels; ++k) {
            sums[size_t(k)].assign(planes[size_t(k)].size(), -99.0f);
            chain[size_t(k)].plane = planes[size_t(k)].data();
            chain[size_t(k)].weights = weights[size_t(k)].data();
            chain[size_t(k)].out = sums[size_t(k)].data();
            chain[size_t(k)].width = w >> k;
            chain[size_t(k)].height = h >> k;
        }
        // The links need a loop of their own. In the loop above, the sum of level k + 1 has no
        // storage yet when level k is filled in, so its address would not be the final one.
        for (int k = 0; k < levels; ++k)
            chain[size_t(k)].coarse = k == levels - 1 ? top.data() : sums[size_t(k + 1)].data();
        std::vector<double> dots(size_t(h), -99.0);
        // The count is the rows of the coarsest level, 16 >> 2 = 4. One such row carries two rows
        // of the middle level and four of the finest.
        runRows("MantiukWeightedDivergence",
                {{"chain", ptr(chain.data())}, {"levels", levels}, {"dots", ptr(dots.data())}}, h >> (levels - 1),
                threads);
        for (int k = 0; k < levels; ++k)
            QVERIFY2(sums[size_t(k)] == expected[size_t(k)], qPrintable(QString::number(k)));
        QVERIFY(dots == expectedDots);
    }
}

// The three bases are no starting sum, a half-size sum repeated over 2 x 2 blocks, and a sum of
// the plane's own size. The repeated case uses even sides so that the halves fit exactly.
void TestTonemapMantiuk::weightedDivergenceMatchesTheStoredSteps_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("base");
    QTest::newRow("no base") << 7 << 5 << "none";
    QTest::newRow("coarser level repeated") << 8 << 6 << "repeat";
    QTest::newRow("plane of the same size") << 9 << 7 << "plane";
}

void TestTonemapMantiuk::weightedDivergenceMatchesTheStoredSteps()
{
    // The solver's one pass must give bit for bit what forward differences, the products with
    // the weights and the divergence give through stored gradients, on any band count.
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, base);
    const int n = width * height;
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    std::vector<float> plane(static_cast<size_t>(n)), coarse;
    Array2D<XYGradient> weights(width, height);
    for (int i = 0; i < n; ++i) {
        plane[size_t(i)] = next() * 4.0f - 2.0f;
        weights.data[i] = {0.5f + next() * 20.0f, 0.5f + next() * 20.0f};
    }
    // Zeros are the right start when there is no base, because the stored divergence step adds to
    // what the plane holds.
    std::vector<float> expected(static_cast<size_t>(n), 0.0f);
    QVariantMap band{{"plane", ptr(plane.data())}, {"weights", ptr(weights.data)}, {"width", width},
                     {"height", height}, {"repeat", base == "repeat"}};
    if (base != "none") {
        const int cw = base == "repeat" ? width / 2 : width, ch = base == "repeat" ? height / 2 : height;
        coarse.resize(size_t(cw * ch));
        for (float& v : coarse)
            v = next() - 0.5f;
        // Puts the base into the expected plane before the divergence is added, the same starting
        // point the single pass takes from its coarse entry.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                expected[size_t(y * width + x)] =
                        base == "repeat" ? coarse[size_t((y / 2) * cw + x / 2)] : coarse[size_t(y * width + x)];
        band.insert("coarse", ptr(coarse.data()));
    }
    Array2D<XYGradient> gradient(width, height);
    // The reference in three separate steps: differences, weighting in place, then divergence on
    // top of the base. The order is fixed, as each step reads what the one before wrote.
    runRows("MantiukGradient", {{"src", ptr(plane.data())}, {"gradient", ptr(&gradient)}}, height, 1);
    runRows("MantiukMultiply",
            {{"dst", ptr(gradient.data)}, {"src", ptr(weights.data)}, {"width", width}, {"height", height}}, height, 1);
    runRows("MantiukDivergence", {{"gradient", ptr(gradient.data)}, {"div", ptr(expected.data())}, {"width", width}},
            height, 1);
    for (int threads : {1, 3}) {
        std::vector<float> out(static_cast<size_t>(n), -99.0f);
        std::vector<double> dots(static_cast<size_t>(height), -99.0);
        // Inserting under an existing key replaces the old value, so the second round does not
        // write to the vectors of the first, which are gone by then.
        band.insert("out", ptr(out.data()));
        band.insert("dots", ptr(dots.data()));
        runRows("MantiukWeightedDivergence", band, height, threads);
        QVERIFY(std::memcmp(out.data(), expected.data(), sizeof(float) * size_t(n)) == 0);
        for (int y = 0; y < height; ++y) {
            // The dot pairs the input plane with the finished output row, base included, and is
            // summed in double.
            double dot = 0;
            for (int x = 0; x < width; ++x)
                dot += double(plane[size_t(y * width + x)]) * double(out[size_t(y * width + x)]);
            // A relative tolerance, with a floor of 1e-12 for small dots: adding the products in
            // another order may change the last bits of a double sum.
            QVERIFY2(std::abs(dots[size_t(y)] - dot) <= 1e-12 * std::max(1.0, std::abs(dot)),
                     qPrintable(QString::number(y)));
        }
    }
}

void TestTonemapMantiuk::canceledKernelsStopAfterTheirRow_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("multiply") << "MantiukMultiply";
    QTest::newRow("divergence") << "MantiukDivergence";
}

void TestTonemapMantiuk::canceledKernelsStopAfterTheirRow()
{
    QFETCH(QString, kernel);
    // All ones, so a row the multiplication reached holds 2 and an untouched one still 1.
    XYGradient gradients[6] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    const XYGradient factors[6] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}};
    float div[6] = {};
    // The divergence reads the factors, not the gradients. A full run would leave 2 in the left
    // element of the second and third rows, so the zeros checked below do tell the two outcomes
    // apart.
    const QVariantMap params = kernel == "MantiukMultiply"
        ? QVariantMap{{"dst", ptr(gradients)}, {"src", ptr(factors)}, {"width", 2}, {"height", 3}}
        : QVariantMap{{"gradient", ptr(factors)}, {"div", ptr(div)}, {"width", 2}};
    // The picture only serves to start the run; the kernel works on the arrays captured here.
    runCanceled(solid(2, 3, 0xff000000u), [&](FilterWorker* worker, const QImage& image) {
        FilterThreadWorkerReq req;
        req.name = kernel;
        worker->runKernelN(&req, params, 3, 0, 0);
        return image;
    });
    // A run canceled before the kernel reaches its second row leaves every row after the
    // first as it was.
    for (int i = 2; i < 6; ++i) {
        QCOMPARE(gradients[i].gx, 1.0f);
        QCOMPARE(gradients[i].gy, 1.0f);
        QCOMPARE(div[i], 0.0f);
    }
}

void TestTonemapMantiuk::solverRebuildsAPlaneFromItsGradients()
{
    // The pyramid holds the gradients of a known plane; fitting a plane to them from zero gives
    // that plane back, up to a constant.
    const int w = 24, h = 16;
    std::vector<float> plane(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[size_t(y * w + x)] = 0.05f * float(x) + 0.3f * std::sin(0.4f * float(y)) + 0.02f * float(x * y % 7);
    FilterWorkerController controller(3);
    HostWorker host;
    host.setController(&controller);
    PyramidT pyramid{quint64(w), quint64(h)};
    pyramid.setController(host.controller());
    // 24 x 16, 12 x 8 and 6 x 4 are kept; the next size, 3 x 2, is too small for a level.
    QCOMPARE(pyramid.levels.size(), 3);
    pyramid.computeGradients(plane.data(), 0, 100);
    std::vector<float> fitted(plane.size(), 0.0f);
    pyramid.transformToLuminance(fitted.data(), 200, 0.005f);
    // Gradients say nothing about a constant added to the plane, so the mean difference is taken
    // out before the largest error is measured.
    double offset = 0;
    for (size_t i = 0; i < plane.size(); ++i)
        offset += double(fitted[i]) - double(plane[i]);
    offset /= double(plane.size());
    double worst = 0;
    for (size_t i = 0; i < plane.size(); ++i)
        worst = std::max(worst, std::abs(double(fitted[i]) - double(plane[i]) - offset));
    // The plane spans about 2: the fit is within a hundredth everywhere.
    QVERIFY2(worst < 0.01, qPrintable(QString::number(worst)));
}

// The steepest row stays just inside the table: a gradient of 1.7 gives a contrast of 10^(1.7 *
// 2.3025851) - 1, about 8200, against a last entry of 10510.081.
void TestTonemapMantiuk::transducerRoundTrip_data()
{
    QTest::addColumn<float>("gradient");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("small") << 0.01f;
    QTest::newRow("negative") << -0.2f;
    QTest::newRow("large") << 1.5f;
    QTest::newRow("near the end") << -1.7f;
}

void TestTonemapMantiuk::transducerRoundTrip()
{
    QFETCH(float, gradient);
    const float p = 2.3025851f;
    const float r = contrastToResponse(p, gradient);
    QVERIFY(r >= -1.0f && r <= 1.0f);
    // The transducer works on the magnitude and puts the sign back, so a negative gradient must
    // give a negative response.
    QCOMPARE(r < 0, gradient < 0);
    // Back through the transducer, unscaled: the gradient comes back times ln 10.
    const float back = responseToContrast(1.0f / p, r);
    QVERIFY2(std::abs(back - gradient * 2.3025851f) < 2e-3f * std::max(1.0f, std::abs(gradient)),
             qPrintable(QString::number(back)));
}

void TestTonemapMantiuk::transducerEnds()
{
    const float* R = transducerResponses();
    const float* W = transducerContrasts();
    QCOMPARE(R[0], 0.0f);
    QCOMPARE(R[1], 0.009434f);
    QCOMPARE(R[kTransducerSamples - 1], 1.0f);
    QCOMPARE(W[kTransducerSamples - 1], 10510.081f);
    // Beyond the table's last contrast the response is 1, and a response of 1 or more maps back
    // to ln(10511.081) / p.
    QCOMPARE(contrastToResponse(2.3025851f, 5.0f), 1.0f);
    QCOMPARE(contrastToResponse(2.3025851f, -5.0f), -1.0f);
    const float q = 1.0f / 2.3025851f;
    QVERIFY(std::abs(responseToContrast(q, 1.0f) - std::log(10511.081f) * q) < 1e-5f);
    // A response beyond -1 is held at the end of the table and keeps its sign, so -1.7 gives the
    // same magnitude as 1.
    QVERIFY(std::abs(responseToContrast(q, -1.7f) + std::log(10511.081f) * q) < 1e-5f);
    // W(1) = 0.01 sits on the second sample: 10^(g p) - 1 = 0.01.
    const float g = std::log10(1.01f) / 2.3025851f;
    QVERIFY(std::abs(contrastToResponse(2.3025851f, g) - 0.009434f) < 1e-4f);
}

void TestTonemapMantiuk::transducerSegmentsFollowTheTables_data()
{
    QTest::addColumn<QString>("direction");
    QTest::newRow("contrast to response") << "response";
    QTest::newRow("response to contrast") << "contrast";
}

void TestTonemapMantiuk::transducerSegmentsFollowTheTables()
{
    // Both maps against the plain upper bound in the tables, on every sample, its neighbours
    // and a sweep between them, bit for bit.
    QFETCH(QString, direction);
    const float* R = transducerResponses();
    const float* W = transducerContrasts();
    const bool toResponse = direction == "response";
    const float* from = toResponse ? W : R;
    const float* to = toResponse ? R : W;
    const float p = 2.3025851f, q = 1.0f / p;
    // The slow reference: find the segment that holds v, then interpolate linearly between its two
    // ends.
    const auto expected = [&](float v) {
        // v is the table coordinate (a contrast or a response magnitude).
        float out;
        if (v < from[0]) {
            out = to[0];
        } else {
            // The search starts at the second entry, so i is the segment with from[i] <= v <
            // from[i + 1]; a value equal to a sample opens the segment that begins there. Past the
            // last sample there is no segment, and the last output is used.
            const int i = int(std::upper_bound(from + 1, from + kTransducerSamples, v) - (from + 1));
            out = i >= kTransducerSamples - 1 ? to[kTransducerSamples - 1]
                                              : to[i] + (v - from[i]) / (from[i + 1] - from[i]) * (to[i + 1] - to[i]);
        }
        return out;
    };
    std::vector<float> values;
    // The neighbouring floats on both sides of a sample show whether the map changes segment at
    // exactly the right value.
    for (int i = 0; i < kTransducerSamples; ++i)
        for (float v : {from[i], std::nextafter(from[i], -kInf), std::nextafter(from[i], kInf)})
            values.push_back(v);
    // The sweep runs 20 percent past the last sample, so the flat end is covered as well; infinity
    // is added after it.
    for (int k = 0; k <= 4000; ++k)
        values.push_back(from[kTransducerSamples - 1] * 1.2f * float(k) / 4000.0f);
    values.push_back(kInf);
    for (float v : values) {
        if (toResponse) {
            // g such that 10^(|g| p) - 1 is near v; the map's own contrast is then looked up.
            const float g = std::log10(v + 1.0f) / p;
            // Rounding in the logarithm and the power moves the contrast slightly away from v.
            // Next to a sample that could change the segment, so the reference looks up the
            // recomputed contrast.
            const float w = std::pow(10.0f, std::abs(g) * p) - 1.0f;
            QCOMPARE(contrastToResponse(p, g), expected(w));
            QCOMPARE(contrastToResponse(p, -g), -expected(w));
        } else {
            const float a = expected(v);
            QCOMPARE(responseToContrast(q, v), std::log(a + 1.0f) * q);
            QCOMPARE(responseToContrast(q, -v), -(std::log(a + 1.0f) * q));
        }
    }
}

void TestTonemapMantiuk::downsampleEvenAndOdd()
{
    const float even[16] = {1, 3, 5, 7, 1, 3, 5, 7, 0, 0, 8, 8, 4, 4, 0, 0};
    float half[4] = {};
    mantiukDownsample(4, 4, even, half);
    // Even sides average blocks of 2 x 2: (1 + 3 + 1 + 3) / 4 = 2 for the first and (8 + 8 + 0 +
    // 0) / 4 = 4 for the last.
    QCOMPARE(half[0], 2.0f);
    QCOMPARE(half[1], 6.0f);
    QCOMPARE(half[2], 2.0f);
    QCOMPARE(half[3], 4.0f);
    // An odd 3 x 3 becomes one value weighting all nine samples alike: their mean.
    const float odd[9] = {1, 2, 3, 4, 5, 6, 7, 8, 18};
    float one = 0;
    mantiukDownsample(3, 3, odd, &one);
    QVERIFY(std::abs(one - 6.0f) < 1e-5f);
}

void TestTonemapMantiuk::upsampleKeepsAConstant()
{
    // 3 x 2 from 1 x 1, and 7 x 5 from 3 x 2: area weighting keeps a constant plane constant.
    const float c = 0.625f;
    // Six values fill the 3 x 2 source of the larger case; the smaller one has a 1 x 1 source and
    // needs just the first.
    const std::vector<float> source(6, c);
    for (auto size : {std::pair<int, int>{3, 2}, std::pair<int, int>{7, 5}}) {
        std::vector<float> out(size_t(size.first * size.second), -1.0f);
        mantiukUpsampleArea(size.first, size.second, source.data(), out.data());
        for (float v : out)
            QVERIFY2(std::abs(v - c) < 1e-5f, qPrintable(QString::number(v)));
    }
}

// A level is kept while both of its sides are at least 3. 6 x 6 halves to 3 x 3 and gives two
// levels, 4 x 4 stops at once because 2 x 2 is too small, and 2 x 100 has none at all.
void TestTonemapMantiuk::pyramidLevels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("levels");
    QTest::newRow("6 x 6") << 6 << 6 << 2;
    QTest::newRow("4 x 4") << 4 << 4 << 1;
    QTest::newRow("2 x 100") << 2 << 100 << 0;
    QTest::newRow("13 x 7") << 13 << 7 << 2;
}

void TestTonemapMantiuk::pyramidLevels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, levels);
    PyramidT pyramid{quint64(width), quint64(height)};
    QCOMPARE(pyramid.levels.size(), levels);
    if (levels > 1) {
        // Odd sides round down: 13 x 7 is followed by 6 x 3.
        QCOMPARE(pyramid.levels[1].cols, quint64(width / 2));
        QCOMPARE(pyramid.levels[1].rows, quint64(height / 2));
    }
    // A new pyramid must start out zeroed, which other tests rely on when they set only some of
    // the gradients.
    for (const auto& level : pyramid.levels)
        for (quint64 i = 0; i < level.elements(); ++i) {
            QCOMPARE(level.data[i].gx, 0.0f);
            QCOMPARE(level.data[i].gy, 0.0f);
        }
}

void TestTonemapMantiuk::equalizeKeepsZeroGradients()
{
    PyramidT pyramid(3, 3);
    QCOMPARE(pyramid.levels.size(), 1);
    auto& level = pyramid.levels[0];
    // Magnitudes 5, 0, 1, 2, 0 ... : ranks by magnitude, zero ones stay zero.
    level.data[0] = {3, 4};
    level.data[2] = {0, 1};
    level.data[4] = {-2, 0};
    pyramid.equalizeContrast(0.5f);
    // Six of the nine gradients are zero. Rescaling those by new over old magnitude would divide
    // by zero, so the finite check guards that case.
    for (int i = 0; i < 9; ++i) {
        QVERIFY(std::isfinite(level.data[i].gx));
        QVERIFY(std::isfinite(level.data[i].gy));
    }
    QCOMPARE(level.data[1].gx, 0.0f);
    // Nine elements: the largest magnitude has rank 8 / 9, the smallest non-zero one 6 / 9.
    const float top = std::hypot(level.data[0].gx, level.data[0].gy);
    QVERIFY(std::abs(top - 0.5f * 8.0f / 9.0f) < 1e-6f);
    // The six zero elements take ranks 0 to 5, which leaves 6, 7 and 8 for magnitudes 1, 2 and 5.
    // The new magnitude is 0.5 * rank / 9, and the sign of the component stays.
    QVERIFY(std::abs(level.data[2].gy - 0.5f * 6.0f / 9.0f) < 1e-6f);
    QVERIFY(std::abs(level.data[4].gx + 0.5f * 7.0f / 9.0f) < 1e-6f);
    // The direction is kept.
    QVERIFY(std::abs(level.data[0].gx / level.data[0].gy - 0.75f) < 1e-5f);
}

void TestTonemapMantiuk::displayCutMapsTheSamples()
{
    // 1001 values 0..1000, shuffled: the 0.1 % sample is 1, the 99.9 % sample 999.
    Array2D<float> plane(1001, 1);
    // 389 shares no factor with 1001, so the products modulo 1001 run through each value from 0 to
    // 1000 exactly once.
    for (int i = 0; i < 1001; ++i)
        plane.data[i] = float((i * 389) % 1001);
    QVERIFY(plane.cutToDisplayRange());
    for (int i = 0; i < 1001; ++i) {
        const float v = float((i * 389) % 1001);
        // The samples 1 and 999 map to -2.3 and 0. Values outside them are not clamped: 1000 comes
        // out at about 0.0023, more than the tolerance away from 0.
        const float expected = (v - 1.0f) * (2.3f / 998.0f) - 2.3f;
        QVERIFY2(std::abs(plane.data[i] - expected) < 1e-3f, qPrintable(QString::number(v)));
    }
}

void TestTonemapMantiuk::displayCutLeavesAFlatPlane()
{
    Array2D<float> plane(4, 3);
    std::fill(plane.data, plane.data + 12, -1.5f);
    // The two samples are equal here, so there is no range to stretch and the division by it must
    // not happen. The false return tells the caller that the plane was left alone.
    QVERIFY(!plane.cutToDisplayRange());
    for (int i = 0; i < 12; ++i)
        QCOMPARE(plane.data[i], -1.5f);
}

void TestTonemapMantiuk::displayCutMatchesTheSortedSamples_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    // The kinds cover values over many powers of ten, a handful of repeated values, a band too
    // narrow to hold many distinct floats, the smallest count with a range, and zeros of both
    // signs.
    QTest::newRow("spread over magnitudes") << "spread" << 20011;
    QTest::newRow("few values, many ties") << "ties" << 5003;
    QTest::newRow("all in one narrow band") << "narrow" << 30000;
    QTest::newRow("two elements") << "spread" << 2;
    QTest::newRow("signed zeros and negatives") << "zeros" << 4001;
}

void TestTonemapMantiuk::displayCutMatchesTheSortedSamples()
{
    // The mapped plane is, bit for bit, what the 0.1 % and 99.9 % samples of the fully sorted
    // plane give.
    QFETCH(QString, kind);
    QFETCH(int, count);
    quint32 seed = 777;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    Array2D<float> plane(quint64(count), 1);
    for (int i = 0; i < count; ++i) {
        const float u = next();
        float v = 0;
        // Magnitudes range over roughly 10^-4 to 10^4, and about three values in ten are negative.
        if (kind == "spread")
            v = (u - 0.3f) * std::pow(10.0f, next() * 8.0f - 4.0f);
        else if (kind == "ties")
            v = float(int(u * 7.0f)) - 3.0f;
        else if (kind == "narrow")
            v = 1.0f + u * 1e-4f;
        else
            v = u < 0.4f ? (u < 0.2f ? -0.0f : 0.0f) : -u;
        plane.data[i] = v;
    }
    std::vector<float> sorted(plane.data, plane.data + count);
    std::sort(sorted.begin(), sorted.end());
    const quint64 n = quint64(count);
    // Interpolates between the two nearest ranks. With 20011 elements the 0.1 percent position is
    // 20.01, so the result is 0.99 of sorted[20] plus 0.01 of sorted[21]. The limit to n - 1 keeps
    // the upper rank inside the plane.
    const auto percentile = [&](float percent) {
        const float d = float(n - 1) * percent * 0.01f;
        const float f = d - std::floor(d);
        const quint64 upper = std::min(quint64(std::ceil(d)), n - 1), lower = quint64(std::floor(d));
        return (1.0f - f) * sorted[size_t(lower)] + f * sorted[size_t(upper)];
    };
    const float low = percentile(0.1f), high = percentile(99.9f);
    // The grouping matters: float arithmetic rounds after each operation, so 2.3 / (high - low)
    // could differ in the last bit.
    const float k = (1.0f / (high - low)) * 2.3f;
    // Copied before the cut, because the cut rewrites the plane in place.
    std::vector<float> expected(plane.data, plane.data + count);
    for (float& v : expected)
        v = (v - low) * k - 2.3f;
    QVERIFY(plane.cutToDisplayRange());
    for (int i = 0; i < count; ++i)
        QCOMPARE(plane.data[i], expected[size_t(i)]);
}

void TestTonemapMantiuk::mantiukFlatPictureStaysInRange_data()
{
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("conteq");
    QTest::newRow("grey") << 0xff808080u << false;
    QTest::newRow("black") << 0xff000000u << false;
    QTest::newRow("white, equalised") << 0xffffffffu << true;
    QTest::newRow("orange") << 0xffff8020u << true;
}

// 9 x 7 is large enough for two pyramid levels, so the flat picture is not merely passed by for
// being too small.
void TestTonemapMantiuk::mantiukFlatPictureStaysInRange()
{
    QFETCH(quint32, colour);
    QFETCH(bool, conteq);
    const QImage photo = solid(9, 7, colour);
    const QImage out = tonemap(photo, mantiukParameters(0.3, conteq));
    QCOMPARE(out.size(), photo.size());
    // A flat luminance has nothing to remap: the colours stay as they are.
    QCOMPARE(out, photo);
}

void TestTonemapMantiuk::mantiukKeepsTheOrder_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("conteq");
    QTest::newRow("mapping 1") << 1.0 << false;
    QTest::newRow("mapping 0.3") << 0.3 << false;
    QTest::newRow("equalising 0.3") << 0.3 << true;
}

void TestTonemapMantiuk::mantiukKeepsTheOrder()
{
    QFETCH(double, scale);
    QFETCH(bool, conteq);
    const QImage photo = horizontalRamp(24, 10);
    const QImage out = tonemap(photo, mantiukParameters(scale, conteq));
    QCOMPARE(out.size(), photo.size());
    QVERIFY(opaqueEverywhere(out));
    // Rules out a pass by returning the source, which would satisfy the order checks below by
    // itself.
    QVERIFY(out != photo);
    // Darker on the left than on the right, and no column much darker than one to its left.
    QVERIFY(columnMean(out, 0) + 30 < columnMean(out, out.width() - 1));
    // Neighbouring columns may fall back by up to 2 levels, which leaves room for rounding and
    // small ripples of the fit.
    for (int x = 1; x < out.width(); ++x)
        QVERIFY2(columnMean(out, x) + 2.0 >= columnMean(out, x - 1), qPrintable(QString::number(x)));
}

// Besides the ends of the ranges, the rows hold zeros, values far outside and values that are not
// numbers. NaN deserves its own row because comparisons with it are false, so an ordinary limit
// check can let it through.
void TestTonemapMantiuk::mantiukParameterLimits_data()
{
    QTest::addColumn<float>("gamma");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("saturation");
    QTest::addColumn<float>("detail");
    QTest::addColumn<bool>("conteq");
    QTest::newRow("lowest") << 0.1f << 0.01f << 0.0f << 1.0f << false;
    QTest::newRow("highest") << 5.0f << 1.0f << 2.0f << 99.0f << true;
    QTest::newRow("zeros") << 0.0f << 0.0f << 0.0f << 0.0f << true;
    QTest::newRow("outside") << -3.0f << 40.0f << -5.0f << 1e6f << false;
    QTest::newRow("not numbers") << kNaN << kInf << kNaN << -kInf << true;
}

void TestTonemapMantiuk::mantiukParameterLimits()
{
    QFETCH(float, gamma);
    QFETCH(float, scale);
    QFETCH(float, saturation);
    QFETCH(float, detail);
    QFETCH(bool, conteq);
    // 17 x 11 has several pyramid levels, 3 x 3 exactly one, and 2 x 9 and 1 x 1 none.
    for (QSize size : {QSize(17, 11), QSize(3, 3), QSize(2, 9), QSize(1, 1)}) {
        const QImage photo = generatedPicture(size.width(), size.height(), 7);
        FilterWorkerController controller(2);
        HostWorker host;
        host.setController(&controller);
        FilterTonemappingEngine engine(&host);
        // The engine writes into a picture the caller has allocated at the size of the photo. What
        // it holds for such parameters is left open; the test asks that the call returns and the
        // size stays.
        QImage out(photo.size(), QImage::Format_ARGB32_Premultiplied);
        engine.mantiuk(photo, out, gamma, scale, saturation, detail, conteq);
        QCOMPARE(out.size(), photo.size());
    }
}

// 13 rows do not divide evenly among five threads, so band edges fall at different places than
// with one thread, where the whole picture is worked without a split.
void TestTonemapMantiuk::mantiukSameOnAnyBandCount()
{
    const QImage photo = generatedPicture(19, 13, 3);
    const QImage one = tonemap(photo, mantiukParameters(0.7, false), 1);
    QCOMPARE(tonemap(photo, mantiukParameters(0.7, false), 5), one);
}

void TestTonemapMantiuk::canceledRunGivesTheSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("mantiuk06") << mantiukParameters();
    QTest::newRow("mantiuk06, equalised") << mantiukParameters(0.5, true);
    QTest::newRow("ferradans11") << ferradansParameters();
}

void TestTonemapMantiuk::canceledRunGivesTheSource()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(20, 14, 9);
    // Lives outside the canceled run on purpose: the same worker is asked again below, so anything
    // it had stored would come back.
    FilterTonemapWorker worker;
    QImage result;
    runCanceled(photo, [&](FilterWorker* host, const QImage& image) {
        // The inner worker shares the controller of the canceled run, which is how the
        // cancellation reaches its kernels.
        worker.setController(host->controller());
        result = worker.process(image, parameters, 0, 100);
        return result;
    });
    QCOMPARE(result, photo);
    // Nothing was cached for the canceled run.
    FilterWorkerController controller(2);
    // The controller of the canceled run ended with that helper, so the worker needs a live one
    // before it is used again.
    worker.setController(&controller);
    // Same picture and same parameters: if the source had been stored as the answer, it would be
    // returned here and the comparison would fail.
    QVERIFY(worker.process(photo, parameters, 0, 100) != photo);
}

void TestTonemapMantiuk::ferradansFlatPictureStaysInRange()
{
    // Black, grey and white have no spread in any channel, so there is nothing to stretch and the
    // picture must come back unchanged.
    for (quint32 colour : {0xff808080u, 0xff000000u, 0xffffffffu}) {
        const QImage photo = solid(8, 6, colour);
        QCOMPARE(tonemap(photo, ferradansParameters()), photo);
    }
    // One flat channel keeps its value while the others are mapped.
    QImage photo(8, 6, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            photo.setPixel(x, y, qRgb(255, x * 30, y * 40));
    const QImage out = tonemap(photo, ferradansParameters());
    QVERIFY(opaqueEverywhere(out));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(qRed(out.pixel(x, y)), 255);
}

void TestTonemapMantiuk::ferradansKeepsTheOrder()
{
    const QImage photo = horizontalRamp(20, 8);
    const QImage out = tonemap(photo, ferradansParameters());
    QCOMPARE(out.size(), photo.size());
    QVERIFY(opaqueEverywhere(out));
    // The channels are stretched to the full range: black on the left, white on the right.
    QVERIFY(columnMean(out, 0) < 5.0);
    QVERIFY(columnMean(out, out.width() - 1) > 250.0);
    for (int x = 1; x < out.width(); ++x)
        QVERIFY2(columnMean(out, x) + 2.0 >= columnMean(out, x - 1), qPrintable(QString::number(x)));
}

void TestTonemapMantiuk::ferradansParameterLimits_data()
{
    QTest::addColumn<float>("gamma");
    QTest::addColumn<float>("rho");
    QTest::addColumn<float>("alpha");
    QTest::newRow("lowest") << 0.1f << -10.0f << 0.1f;
    QTest::newRow("highest") << 1.0f << 10.0f << 10.0f;
    QTest::newRow("zeros") << 0.0f << 0.0f << 0.0f;
    QTest::newRow("outside") << 7.0f << -100.0f << -4.0f;
    QTest::newRow("not numbers") << kNaN << kInf << kNaN;
}

// The single pixel and the one-column picture have no horizontal neighbours and, for 1 x 1, no
// spread in any channel; together with zero or non-finite parameters the call must still return.
void TestTonemapMantiuk::ferradansParameterLimits()
{
    QFETCH(float, gamma);
    QFETCH(float, rho);
    QFETCH(float, alpha);
    for (QSize size : {QSize(9, 6), QSize(1, 1), QSize(1, 5)}) {
        const QImage photo = generatedPicture(size.width(), size.height(), 5);
        FilterWorkerController controller(2);
        HostWorker host;
        host.setController(&controller);
        FilterTonemappingEngine engine(&host);
        QImage out(photo.size(), QImage::Format_ARGB32_Premultiplied);
        engine.ferradans(photo, out, gamma, rho, alpha);
        QCOMPARE(out.size(), photo.size());
    }
}

// Supplies the main function that runs the slots. The moc output is included after it because the
// class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestTonemapMantiuk)

#include "tst_tonemapmantiuk.moc"
