/*
 * Checks the pixels of the denoise worker mode by mode, without any page: non-local means, the two
 * medians, the wavelet mode and the trigonometric bilateral filter. Small generators make pictures
 * with known grain; a test runs the worker on one of them and either compares with a reference run
 * exactly or measures how far the grain shrank. The wavelet tests take the run with all thresholds
 * at 0 as their baseline, because the colour conversions alone already move values slightly. The
 * trigonometric filter's helpers are also tested directly on plain number arrays.
 */
#include "KernelTestSupport.h"

#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/TrigBilateralFilter.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterProcessor.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>

namespace {

// A grey picture with a deterministic grain of +-amplitude on every pixel.
QImage grainyGrey(int w, int h, int base, int amplitude, bool splitTone = false)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed: two calls with the same arguments return the same picture, and the left half
    // does not depend on splitTone.
    quint32 s = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // The remainder runs from 0 to 2 * amplitude, so amplitude 12 gives 0..24 and, less
            // 12, a grain of -12..12. With splitTone a base of 60 becomes 195 on the right half.
            // The clamp matters when base and amplitude together leave 0..255.
            const int v = std::clamp((splitTone && x >= w / 2 ? 255 - base : base) +
                                         int((s >> 24) % quint32(2 * amplitude + 1)) - amplitude,
                                     0, 255);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// The same, with the grain in the colour only: red and blue move against each other.
QImage colourGrain(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const int d = int((s >> 24) % 41u) - 20;
            // At d = 20 a pixel is 148, 128, 108: red and blue part by the same amount while green
            // stands still.
            image.setPixel(x, y, qRgb(128 + d, 128, 128 - d));
        }
    return image;
}

// Spread of a channel (largest minus smallest) over the picture, a border of `inset` left out.
int spread(const QImage& image, int shift, int inset = 0)
{
    int lo = 255, hi = 0;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x) {
            const int v = int((px(image, x, y) >> shift) & 0xff);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return hi - lo;
}

// Differences of 2 and 4 over two pixels give (4 + 16) / 2 = 10, so a few large errors weigh more
// than many small ones. Both pictures must have the same size, and not be empty, as the size is
// taken from the first.
double meanSquareDifference(const QImage& a, const QImage& b, int shift)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int d = int((px(a, x, y) >> shift) & 0xff) - int((px(b, x, y) >> shift) & 0xff);
            sum += d * d;
        }
    return sum / (a.width() * a.height());
}

// The loops run over the size of the first picture, so the second must be at least as large;
// callers that care compare the sizes themselves.
bool sameAlpha(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((px(a, x, y) >> 24) != (px(b, x, y) >> 24))
                return false;
    return true;
}

// One colour value goes to both Cb and Cr, just as the page does it, and the default softness
// values are the page's own 70 and 90.
QVariantMap wavelet(int lum, int colour, int lumSoftness = 70, int colourSoftness = 90)
{
    return {{"type", 9},           {"lumThreshold", lum},        {"lumSoftness", lumSoftness},
            {"CbThreshold", colour}, {"CbSoftness", colourSoftness}, {"CrThreshold", colour},
            {"CrSoftness", colourSoftness}};
}

// Asks its own cancelable run to stop, then lets the denoise worker run inside it.
class CancelledRun : public FilterWorker {
public:
    // Set by the test before the run and not owned; it names the processor whose run is to be
    // stopped.
    FilterProcessor* processor = nullptr;
    FilterDenoiseWorker inner{9, 0};
    QVariantMap parameters;
    // What the denoise worker returned, kept apart from the picture this worker returns to the
    // controller.
    QImage result;
    // Tells a null result from a run that never happened, since a QImage starts out null.
    bool ran = false;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        // Asking for the stop before the inner worker starts takes timing out of the test: the
        // request is already in place when the denoise code first looks for it.
        controller()->cancel(processor);
        // The inner worker is called directly and not started by the controller, so it has to be
        // lent the controller to notice the stop. The link is taken away again once the call is
        // over.
        inner.setController(controller());
        result = inner.process(image, parameters, 0, 100);
        inner.setController(nullptr);
        ran = true;
        return image;
    }
};

} // namespace

// There is no shared fixture: each test that needs a worker makes its own, and the trigonometric
// helpers are called through TrigBilateral directly.
class TestDenoiseWorker : public QObject {
    Q_OBJECT
private slots:
    void presetOnlyRunsNonLocalMeans();
    void nonLocalMeansSmoothsAndKeepsAlpha();
    void batchParameters_data();
    void batchParameters();
    void histogramMedianTakesTheAmountAsRadius();
    void weightedMedianWindow_data();
    void weightedMedianWindow();
    void weightedMedianRemovesSpecks();

    void waveletGates();
    void waveletWithoutThresholdsIsTheRoundTrip();
    void waveletLuminanceLeavesTheColours();
    void waveletColourLeavesTheLuminance();
    void waveletSoftnessZeroChangesNothing();
    void waveletOnTinyAndOddPictures_data();
    void waveletOnTinyAndOddPictures();
    void waveletStoredValuesOutOfRange();
    void waveletCancelledGivesNoPicture_data();
    void waveletCancelledGivesNoPicture();

    void trigSeriesStopsAfterElevenTerms();
    void trigLocalExcess();
    void trigRecursiveGaussians_data();
    void trigRecursiveGaussians();
    void trigBilateralSmallAmountsKeepThePicture_data();
    void trigBilateralSmallAmountsKeepThePicture();
    void trigBilateralSmoothsAndKeepsEdges();
};

void TestDenoiseWorker::presetOnlyRunsNonLocalMeans()
{
    // Without a "type" the worker runs non-local means, whatever it was made for.
    const QImage src = grainyGrey(24, 20, 100, 12);
    // Made for the wavelet mode on purpose, so that a worker falling back on its constructor
    // argument would give another picture than the explicit type 0 below.
    FilterDenoiseWorker worker(FilterDenoiseWorker::WaveletNoise, 0);
    QVERIFY(!worker.isPlaceholder());
    const ActionProperty preset = worker.presetProperty();
    QVERIFY(!preset.contains("type"));
    QCOMPARE(preset.value("amount").toInt(), 40);
    const QImage fromPreset = runWorkerOnAnyBands(worker, src, preset.parameters());
    QVERIFY(!fromPreset.isNull());
    QVariantMap explicitType = preset.parameters();
    explicitType.insert("type", 0);
    // Type 0 spelled out must equal the preset without a type, pixel for pixel.
    QCOMPARE(runWorker(worker, 2, src, explicitType), fromPreset);
    // Red is enough here as the picture is grey; two border pixels are left out on each side.
    QVERIFY(spread(fromPreset, 16, 2) < spread(src, 16, 2));
}

void TestDenoiseWorker::nonLocalMeansSmoothsAndKeepsAlpha()
{
    FilterDenoiseWorker worker(0, 0);
    const QImage picture = generatedPicture(30, 22, 5);
    const QImage out = runWorkerOnAnyBands(worker, picture, {{"type", 0}, {"amount", 30}});
    QVERIFY(!out.isNull());
    QVERIFY(sameAlpha(out, picture));
    // Rules out a worker that hands back its input, which would pass the alpha check too.
    QVERIFY(out != picture);
    // At sigma 0 every weight fails its cut-off: no pixel gets an estimate and each keeps its own.
    QCOMPARE(runWorker(worker, 3, picture, {{"type", 0}, {"amount", 0}}), picture);
    // A stored amount that is no number reads as 0; a wild one stays in the page's range.
    QCOMPARE(runWorker(worker, 3, picture, {{"type", 0}, {"amount", std::nan("")}}), picture);
    // Where NaN falls to 0, a huge but finite amount is cut to the top: 1e30 runs as 100.
    QCOMPARE(runWorker(worker, 3, picture, {{"type", 0}, {"amount", 1e30}}),
             runWorker(worker, 3, picture, {{"type", 0}, {"amount", 100}}));
}

void TestDenoiseWorker::batchParameters_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lum");
    QTest::addColumn<int>("colour");
    QTest::newRow("luminance stage") << 1 << "filteroption/luminancenoisereduction" << 40 << 0;
    QTest::newRow("colour stage") << 2 << "filteroption/colornoisereduction" << 0 << 40;
    // Target 0 names no stage, and the single slider then drives the two colour thresholds, the
    // same as target 2.
    QTest::newRow("no stage counts as colour") << 0 << "filteroption/colornoisereduction" << 0 << 40;
}

void TestDenoiseWorker::batchParameters()
{
    QFETCH(int, target);
    QFETCH(QString, title);
    QFETCH(int, lum);
    QFETCH(int, colour);
    FilterDenoiseWorker worker(9, target);
    const QList<FilterBatchParameter*> parameters = worker.batchParameters();
    QCOMPARE(parameters.size(), 1);
    auto* slider = dynamic_cast<FilterBatchSliderParameter*>(parameters.first());
    QVERIFY(slider);
    QCOMPARE(slider->name(), QStringLiteral("amount"));
    QCOMPARE(slider->title(), title);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->value(), 0);
    // The property is built from the slider's current value, so this has to come first; otherwise
    // the thresholds would be the initial 0.
    slider->setValue(40);
    const ActionProperty property = worker.propertyFromBatchParameters(parameters);
    QVERIFY(property.name().isEmpty());
    QCOMPARE(property.parameters(), (QVariantMap{{"type", 9},
                                                 {"lumSoftness", 70},
                                                 {"lumThreshold", lum},
                                                 {"CbSoftness", 90},
                                                 {"CbThreshold", colour},
                                                 {"CrSoftness", 90},
                                                 {"CrThreshold", colour}}));
    // QVariant treats 40 and 40.0 as equal, so the map comparison above cannot tell them apart;
    // the stored type is checked on its own.
    QCOMPARE(property.value("lumThreshold").type(), QVariant::Int);
    // The caller owns the parameter objects. The property holds its own values and is still used
    // after they are gone.
    qDeleteAll(parameters);
    // The property runs the wavelet mode as it says.
    const QImage src = grainyGrey(20, 18, 120, 10);
    QCOMPARE(runWorker(worker, 2, src, property.parameters()), runWorker(worker, 2, src, wavelet(lum, colour)));
}

void TestDenoiseWorker::histogramMedianTakesTheAmountAsRadius()
{
    const QImage src = generatedPicture(33, 27, 4);
    FilterDenoiseWorker worker(FilterDenoiseWorker::MedianNoise, 0);
    // 6.4 shows that the worker passes a fractional amount on as it is: the expected picture comes
    // from the kernel called with that same radius.
    for (double amount : {1.0, 3.0, 6.4}) {
        const QImage expected = runKernelOnAnyBands("HistogramMedian", src, {{"radius", float(amount)}});
        QVERIFY(!expected.isNull());
        QCOMPARE(runWorkerOnAnyBands(worker, src, {{"type", 6}, {"amount", amount}}), expected);
    }
    // An amount that is no number ends as radius 0, so the kernel still runs, with its smallest
    // window.
    QCOMPARE(runWorker(worker, 2, src, {{"type", 6}, {"amount", std::nan("")}}),
             runKernel(2, "HistogramMedian", src, {{"radius", 0.0f}}));
}

// The sigmas lie on two straight lines that meet at amount 50: 5 + 0.8 * amount up to there, then
// 45 + 1.1 * (amount - 50). So 5 gives 9 and 80 gives 45 + 33 = 78. The radius grows in whole
// steps and stays 1 for the first two rows.
void TestDenoiseWorker::weightedMedianWindow_data()
{
    QTest::addColumn<float>("amount");
    QTest::addColumn<float>("sigma");
    QTest::addColumn<int>("radius");
    QTest::newRow("amount 0: sigma 5, radius 1") << 0.0f << 5.0f << 1;
    QTest::newRow("amount 5: sigma 9, radius 1") << 5.0f << 9.0f << 1;
    QTest::newRow("amount 50: sigma 45, radius 3") << 50.0f << 45.0f << 3;
    QTest::newRow("amount 60: sigma 56, radius 4") << 60.0f << 56.0f << 4;
    QTest::newRow("amount 80: sigma 78, radius 7") << 80.0f << 78.0f << 7;
    QTest::newRow("amount 100: sigma 100, radius 11") << 100.0f << 100.0f << 11;
}

void TestDenoiseWorker::weightedMedianWindow()
{
    QFETCH(float, amount);
    QFETCH(float, sigma);
    QFETCH(int, radius);
    // The sigma is a float and gets a small tolerance; the radius is a whole number, worked out
    // from the computed sigma and not from the amount, and has to match exactly.
    QVERIFY(std::fabs(FilterDenoiseWorker::weightedMedianSigma(amount) - sigma) < 1e-4f);
    QCOMPARE(FilterDenoiseWorker::weightedMedianRadius(FilterDenoiseWorker::weightedMedianSigma(amount)), radius);
}

void TestDenoiseWorker::weightedMedianRemovesSpecks()
{
    // The weights follow the likeness to the centre: a narrow sigma keeps an isolated bright
    // speck on grey, the widest one takes it away. The alpha stays the source's.
    QImage src = solid(26, 20, qRgb(90, 100, 110));
    for (const QPoint& p : {QPoint(5, 5), QPoint(13, 9), QPoint(20, 15)})
        src.setPixel(p, qRgb(255, 255, 255));
    // One translucent pixel gives the alpha check something to find; in a fully opaque picture a
    // worker that writes 255 everywhere would pass.
    src.setPixel(0, 0, qRgba(10, 10, 10, 40));
    FilterDenoiseWorker worker(5, 0);
    // The radii are 1, 3 and 11. At 50 just the alpha is checked, as the speck's fate is pinned
    // down at the two ends of the range. At 100 the other specks fall within the window of the
    // middle one, and the grey around them still wins.
    for (int amount : {0, 50, 100}) {
        const QImage out = runWorkerOnAnyBands(worker, src, {{"type", 5}, {"amount", amount}});
        QVERIFY(!out.isNull());
        QVERIFY(sameAlpha(out, src));
        if (amount == 0)
            QCOMPARE(out.pixel(13, 9), qRgb(255, 255, 255));
        if (amount == 100)
            QCOMPARE(out.pixel(13, 9), qRgb(90, 100, 110));
    }
    // A negative or unreadable amount reads as 0.
    const QImage zero = runWorker(worker, 2, src, {{"type", 5}, {"amount", 0}});
    QCOMPARE(runWorker(worker, 2, src, {{"type", 5}, {"amount", -80}}), zero);
    QCOMPARE(runWorker(worker, 2, src, {{"type", 5}, {"amount", std::nan("")}}), zero);
}

void TestDenoiseWorker::waveletGates()
{
    // The gate drops from level to level, so a mix-up of levels fails at once. The tolerance of
    // 1e-4 allows for the four decimals given here; on failure the message prints the computed
    // value.
    const float expected[] = {0.0625f, 0.0213f, 0.0093f, 0.0046f, 0.0025f};
    for (int level = 0; level < 5; ++level)
        QVERIFY2(std::fabs(FilterDenoiseWorker::waveletGate(level) - expected[level]) < 1e-4f,
                 qPrintable(QString::number(FilterDenoiseWorker::waveletGate(level))));
}

void TestDenoiseWorker::waveletWithoutThresholdsIsTheRoundTrip()
{
    // The conversions alone: opaque colours come back within one level, every colour is held to
    // its alpha, the alpha is the source's.
    const QImage picture = generatedPicture(31, 23, 9);
    FilterDenoiseWorker worker(9, 0);
    const QImage out = runWorkerOnAnyBands(worker, picture, wavelet(0, 0));
    QVERIFY(!out.isNull());
    QVERIFY(sameAlpha(out, picture));
    QVERIFY(channelsWithinAlpha(out));
    // Translucent pixels are left out of the one-level rule, because a channel held to its alpha
    // may move much further, as red does from 0xff to 0x80 in the overfull picture below.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                for (int shift : {0, 8, 16})
                    QVERIFY(std::abs(int((px(out, x, y) >> shift) & 0xff) - int((px(picture, x, y) >> shift) & 0xff)) <= 1);
    // Missing keys read as 0.
    QCOMPARE(runWorker(worker, 3, picture, {{"type", 9}}), out);
    // A colour above its alpha after the round trip is held to the alpha.
    const QImage overfull = solid(8, 8, 0x80ff0000u);
    const QImage held = runWorker(worker, 2, overfull, wavelet(0, 0));
    QCOMPARE(px(held, 3, 3) >> 24, 0x80u);
    QCOMPARE((px(held, 3, 3) >> 16) & 0xff, 0x80u);
}

void TestDenoiseWorker::waveletLuminanceLeavesTheColours()
{
    // Grey grain: a luminance threshold smooths it and the picture stays grey (its chroma planes
    // are left as converted); any band count gives one picture.
    const QImage src = grainyGrey(48, 40, 110, 18);
    FilterDenoiseWorker worker(9, 0);
    // Compared with this run and not with the source, so the conversion's rounding is present on
    // both sides and the gain measured comes from the threshold alone.
    const QImage roundTrip = runWorker(worker, 2, src, wavelet(0, 0));
    const QImage out = runWorkerOnAnyBands(worker, src, wavelet(60, 0));
    QVERIFY(!out.isNull());
    // The grain swings around 110, so the flat grey of 110 is the ideal result. The mean square
    // distance to it has to fall below half; one channel is enough for a grey picture.
    QVERIFY(meanSquareDifference(out, solid(48, 40, qRgb(110, 110, 110)), 8) <
            meanSquareDifference(roundTrip, solid(48, 40, qRgb(110, 110, 110)), 8) / 2);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            QVERIFY(std::abs(qRed(p) - qGreen(p)) <= 1 && std::abs(qBlue(p) - qGreen(p)) <= 1);
        }
    // A stronger threshold smooths more.
    const QImage stronger = runWorker(worker, 3, src, wavelet(100, 0));
    // Equal spreads are accepted, since whole levels may hide a small gain. The border of 4 leaves
    // 40 x 32 pixels to compare.
    QVERIFY(spread(stronger, 8, 4) <= spread(out, 8, 4));
}

void TestDenoiseWorker::waveletColourLeavesTheLuminance()
{
    const QImage src = colourGrain(40, 36);
    FilterDenoiseWorker worker(9, 0);
    const QImage roundTrip = runWorker(worker, 2, src, wavelet(0, 0));
    const QImage out = runWorkerOnAnyBands(worker, src, wavelet(0, 80));
    QVERIFY(!out.isNull());
    const QImage flat = solid(40, 36, qRgb(128, 128, 128));
    // Red and blue are checked one by one: they hang on different chroma planes, and a threshold
    // that reached just one of them would fail here.
    QVERIFY(meanSquareDifference(out, flat, 16) < meanSquareDifference(roundTrip, flat, 16) / 2);
    QVERIFY(meanSquareDifference(out, flat, 0) < meanSquareDifference(roundTrip, flat, 0) / 2);
    // Only a luminance threshold: the colour grain stays as converted.
    const QImage lumOnly = runWorker(worker, 2, src, wavelet(80, 0));
    // Not compared for equality: red and blue do not cancel out in the luminance. With the usual
    // YCC weights of 0.299 and 0.114, d = 20 still lifts it by 20 * 0.185 = 3.7, and smoothing
    // that moves red a little.
    QVERIFY(meanSquareDifference(lumOnly, roundTrip, 16) < 2.0);
}

void TestDenoiseWorker::waveletSoftnessZeroChangesNothing()
{
    // Softness 0 keeps every coefficient: the channel is rebuilt as it was.
    const QImage src = grainyGrey(30, 26, 140, 20);
    FilterDenoiseWorker worker(9, 0);
    const QImage roundTrip = runWorker(worker, 2, src, wavelet(0, 0));
    // Full thresholds with softness 0 still split and rebuild the channels, so a level of rounding
    // is allowed.
    QVERIFY(largestChannelDifference(runWorker(worker, 2, src, wavelet(100, 100, 0, 0)), roundTrip) <= 1);
    // The counterpart: with the same luminance threshold and softness 100 the picture must change,
    // which shows that the softness made the difference above.
    QVERIFY(runWorker(worker, 2, src, wavelet(100, 0, 100, 0)) != roundTrip);
}

// These sizes give the filter almost no neighbours: from a single pixel to a height of 3, less
// than the step between samples at the coarsest level.
void TestDenoiseWorker::waveletOnTinyAndOddPictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 x 1") << QSize(1, 1);
    QTest::newRow("2 x 9") << QSize(2, 9);
    QTest::newRow("16 x 3: shorter than the coarsest spacing") << QSize(16, 3);
    QTest::newRow("17 x 17") << QSize(17, 17);
}

void TestDenoiseWorker::waveletOnTinyAndOddPictures()
{
    QFETCH(QSize, size);
    const QImage src = generatedPicture(size.width(), size.height(), 11);
    FilterDenoiseWorker worker(9, 0);
    // Thresholds and softness at their top make every channel go through the shrinkage, so an
    // index outside the picture would have the best chance to show.
    const QImage out = runWorkerOnAnyBands(worker, src, wavelet(100, 100, 100, 100));
    QVERIFY(!out.isNull());
    QCOMPARE(out.size(), size);
    QVERIFY(sameAlpha(out, src));
    QVERIFY(channelsWithinAlpha(out));
}

void TestDenoiseWorker::waveletStoredValuesOutOfRange()
{
    // Stored values are held to 0..100; no number reads as 0.
    const QImage src = grainyGrey(24, 20, 90, 15);
    FilterDenoiseWorker worker(9, 0);
    // Each argument is held by itself: 1000 becomes 100, -5 becomes 0, the luminance softness 400
    // becomes 100, and 70 stays.
    QCOMPARE(runWorker(worker, 2, src, wavelet(1000, -5, 400, 70)), runWorker(worker, 2, src, wavelet(100, 0, 100, 70)));
    QVariantMap odd = wavelet(0, 0);
    odd.insert("lumThreshold", std::nan(""));
    // Infinity counts as no number and ends at 0, unlike the finite 1000 above, which is cut to
    // 100.
    odd.insert("CbThreshold", std::numeric_limits<double>::infinity());
    odd.insert("CrThreshold", "lots");
    QCOMPARE(runWorker(worker, 2, src, odd), runWorker(worker, 2, src, wavelet(0, 0)));
}

void TestDenoiseWorker::waveletCancelledGivesNoPicture_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("during the conversion") << wavelet(0, 0);
    QTest::newRow("during the shrinkage") << wavelet(50, 50);
}

void TestDenoiseWorker::waveletCancelledGivesNoPicture()
{
    QFETCH(QVariantMap, parameters);
    FilterProcessor processor;
    // Connected before the run starts, since the signal may come at any moment after
    // processImage().
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(2);
    controller.registerProcessor(&processor);
    CancelledRun run;
    run.processor = &processor;
    run.parameters = parameters;
    controller.processImage(&processor, &run, grainyGrey(40, 30, 100, 10), ActionProperty("Denoise", {}), 1, 0, 100);
    // wait() sees only signals that arrive from then on. The list is looked at first, because a
    // run that had already finished would otherwise use up the whole 20 seconds and fail.
    QVERIFY(!finished.isEmpty() || finished.wait(20000));
    // The processor is taken off the controller while both still exist.
    controller.forgetProcessor(&processor);
    // Checked ahead of the null picture, which would prove nothing if the worker had not run.
    QVERIFY(run.ran);
    QVERIFY(run.result.isNull());
}

void TestDenoiseWorker::trigSeriesStopsAfterElevenTerms()
{
    // Planes in 0..1 with sigma 40: L = 128, and k = 10 is the first to bring the error to 0.001.
    const std::vector<double> c = TrigBilateral::cosineSeries(40, 128, 0.001);
    // Eleven coefficients stand for k = 0 to k = 10. The looser error of 0.5 below has to be met
    // with fewer terms.
    QCOMPARE(int(c.size()), 11);
    QVERIFY(TrigBilateral::cosineSeries(40, 128, 0.5).size() < c.size());
}

void TestDenoiseWorker::trigLocalExcess()
{
    // One bright pixel in a dark plane: the pixels that see it rise by its height; outside the
    // plane counts as 0, so a plane of ones rises nowhere.
    std::vector<double> plane(7 * 5, 0.1);
    // Row 2, column 3 of a plane 7 wide and 5 high, the exact middle. Its height over the
    // surroundings is 0.9 - 0.1 = 0.8.
    plane[2 * 7 + 3] = 0.9;
    // 0.9 - 0.1 is not exact in binary, hence the small tolerance; the plane of ones below gives
    // exactly 0.
    QVERIFY(std::fabs(TrigBilateral::localExcess(plane, 7, 5, 1) - 0.8) < 1e-12);
    std::vector<double> ones(6 * 4, 1.0);
    QCOMPARE(TrigBilateral::localExcess(ones, 6, 4, 3), 0.0);
    // A window far wider than the plane still sees the whole plane.
    QVERIFY(std::fabs(TrigBilateral::localExcess(plane, 7, 5, 30) - 0.8) < 1e-12);
}

void TestDenoiseWorker::trigRecursiveGaussians_data()
{
    QTest::addColumn<bool>("deriche");
    QTest::addColumn<int>("sigma");
    QTest::newRow("Deriche 1") << true << 1;
    QTest::newRow("Deriche 4") << true << 4;
    QTest::newRow("Young-van Vliet 2") << false << 2;
    QTest::newRow("Young-van Vliet 5") << false << 5;
}

void TestDenoiseWorker::trigRecursiveGaussians()
{
    // A constant line stays constant inside, and an impulse spreads with the given sigma.
    QFETCH(bool, deriche);
    QFETCH(int, sigma);
    // The line grows with sigma so that the response has room to die out: sigma 4 gives 161
    // samples and a margin r of 12. The length is odd, so the impulse sits on a true centre at 80.
    const int m = 40 * sigma + 1, r = 3 * sigma;
    auto filter = [&](std::vector<std::complex<double>>& line) {
        if (deriche)
            TrigBilateral::dericheLine(line.data(), m, sigma);
        else
            TrigBilateral::youngVanVlietLine(line.data(), m, sigma);
    };
    // The real and imaginary parts differ in size and sign, so a filter that mixed them up would
    // be caught.
    std::vector<std::complex<double>> flat(size_t(m), {0.5, -0.25});
    filter(flat);
    // The ends are skipped, as the constant is expected to hold just inside the line: for sigma 4
    // samples 14 to 146 are checked.
    for (int i = r + 2; i < m - r - 2; ++i) {
        QVERIFY2(std::abs(flat[size_t(i)].real() - 0.5) < 0.02, qPrintable(QString::number(flat[size_t(i)].real())));
        QVERIFY(std::abs(flat[size_t(i)].imag() + 0.25) < 0.01);
    }
    std::vector<std::complex<double>> impulse(size_t(m), 0.0);
    const int centre = m / 2;
    impulse[size_t(centre)] = 1;
    filter(impulse);
    // The sum is the gain of the filter and should be 1. The second moment divided by it is the
    // variance, and its root the width that was really applied; for sigma 4 anything between 3 and
    // 5 passes.
    double sum = 0, second = 0;
    for (int i = 0; i < m; ++i) {
        sum += impulse[size_t(i)].real();
        second += impulse[size_t(i)].real() * (i - centre) * (i - centre);
    }
    QVERIFY2(std::fabs(sum - 1) < 0.03, qPrintable(QString::number(sum)));
    QVERIFY2(std::fabs(std::sqrt(second / sum) - sigma) < 0.25 * sigma, qPrintable(QString::number(std::sqrt(second / sum))));
}

void TestDenoiseWorker::trigBilateralSmallAmountsKeepThePicture_data()
{
    // A QVariant column lets one table hold numbers, NaN and an invalid value that stands for a
    // missing key.
    QTest::addColumn<QVariant>("amount");
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("9: sigma 0") << QVariant(9);
    QTest::newRow("missing") << QVariant();
    QTest::newRow("not a number") << QVariant(std::nan(""));
    QTest::newRow("negative") << QVariant(-50);
}

void TestDenoiseWorker::trigBilateralSmallAmountsKeepThePicture()
{
    QFETCH(QVariant, amount);
    const QImage src = generatedPicture(15, 11, 3);
    FilterDenoiseWorker worker(2, 0);
    QVariantMap parameters{{"type", 2}};
    // For the invalid row the key is left out altogether, not stored as an empty value.
    if (amount.isValid())
        parameters.insert("amount", amount);
    // Equality without tolerance: at these amounts not a single level may be lost, while a real
    // run may lower a flat picture by one.
    QCOMPARE(runWorker(worker, 2, src, parameters), src);
}

void TestDenoiseWorker::trigBilateralSmoothsAndKeepsEdges()
{
    // Grain on both sides of a hard edge: it shrinks, the edge stays, the alpha is the source's;
    // a flat picture stays flat (one level lower at most, from the truncation).
    const QImage src = grainyGrey(36, 24, 60, 10, true);
    FilterDenoiseWorker worker(2, 0);
    const QImage out = runWorker(worker, 2, src, {{"type", 2}, {"amount", 19}});
    QCOMPARE(out.size(), src.size());
    QVERIFY(sameAlpha(out, src));
    // Columns 2 to 15 and 20 to 33, rows 2 to 21: the cuts stay two pixels away from the border
    // and from the edge, so the spread measures grain and not the step between the tones.
    QImage left = out.copy(2, 2, 14, 20), right = out.copy(20, 2, 14, 20);
    QVERIFY(spread(left, 8) < spread(src.copy(2, 2, 14, 20), 8));
    QVERIFY(spread(right, 8) < spread(src.copy(20, 2, 14, 20), 8));
    // Two pixels close to the edge, one on each side. The limits of 90 and 165 leave 20 levels
    // beyond the grain; a blur across the edge would pull the values towards the middle and break
    // them.
    QVERIFY(qGreen(out.pixel(16, 12)) < 90);
    QVERIFY(qGreen(out.pixel(19, 12)) > 165);
    const QImage flat = solid(20, 14, qRgb(100, 150, 200));
    const QImage kept = runWorker(worker, 2, flat, {{"type", 2}, {"amount", 25}});
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            for (int shift : {0, 8, 16}) {
                // Source minus result, so the sign counts: the filter may lose one level but must
                // not add any.
                const int d = int((px(flat, x, y) >> shift) & 0xff) - int((px(kept, x, y) >> shift) & 0xff);
                QVERIFY2(d >= 0 && d <= 1, qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(d)));
            }
    // A stored amount past the page's range runs as its top.
    const QImage small = generatedPicture(12, 9, 2);
    // 5000 and 100 must give the same picture, so the amount is cut before sigma is derived from
    // it.
    QCOMPARE(runWorker(worker, 2, small, {{"type", 2}, {"amount", 5000}}),
             runWorker(worker, 2, small, {{"type", 2}, {"amount", 100}}));
}

// Defines main(), as the page tests do for themselves, so the two test files have to be built as
// separate programs.
QTEST_MAIN(TestDenoiseWorker)
#include "tst_denoiseworker.moc"
