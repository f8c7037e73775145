/*
 * Tests the tone-mapping kernels, the logarithmic operator built on them, the colour table it is
 * applied through, and the array types that hold the planes. The engine tests follow the pipeline:
 * a picture becomes red, green, blue and gray planes, the gray plane is measured and turned into a
 * level, the level scales the channels, and the result is written back under the amount and the
 * colour protections. Many tests repeat a run on 1, 3 and 16 bands, because splitting the rows
 * must not change the picture. Others recompute the formula in double precision and allow a small
 * difference.
 */
#include "KernelTestSupport.h"

#include "editor/filter/Lut3D.h"
#include "editor/workers/FilterTonemappingEngine.h"
#include "editor/workers/PyramidT.h"
#include "editor/workers/TonemapMath.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A worker that only lends its controller to an engine.
class HostWorker : public FilterWorker {
public:
    // Not part of what is tested: the tests either build an engine on the host or call runKernelN
    // on it directly.
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// Runs body(engine) with an engine on a controller of the given band count.
template <class Body>
void withEngine(int threads, Body&& body)
{
    // The engine refers to the host and the host to the controller, so they are declared in this
    // order and destroyed in reverse.
    FilterWorkerController controller(threads);
    HostWorker host;
    host.setController(&controller);
    FilterTonemappingEngine engine(&host);
    // The plan is in place before the body runs, because many bodies call single steps such as
    // prepareChannels or writeResult outside an operator. dragoMatchesReference builds its engines
    // without one, as it calls only dragoStatistics and drago.
    engine.plan.build({{"prepare", 1}, {"luminance", 1}, {"scale", 1}, {"result", 1}});
    body(engine);
}

QVector<float> planeValues(const Array2D<float>& plane)
{
    // A real copy of the elements is needed, because callers compare the values after the engine
    // that owned the plane is gone.
    return QVector<float>(plane.data, plane.data + plane.elements());
}

void fillPlane(Array2D<float>& plane, quint64 w, quint64 h, const std::function<float(quint64)>& f)
{
    // Elements are addressed by one running index, row after row, so f receives y * w + x.
    plane.allocate(w, h);
    for (quint64 i = 0; i < plane.elements(); ++i)
        plane.data[i] = f(i);
}

quint32 px(int a, int r, int g, int b)
{
    // Packs the bytes as given, without premultiplying, so callers must pass channels no larger
    // than the alpha and within 0 to 255; a larger value would spill into the neighbouring byte.
    // px(255, 10, 20, 30) is 0xff0a141e.
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

int hald(int k)
{
    // Spreads the 64 grid steps over 0 to 255 with rounding: step 1 gives 4, step 32 gives 130 and
    // step 63 gives 255.
    return int(std::lround(k * 255.0 / 63.0));
}

// A photo whose colours all lie on the colour table's grid, so the table route is exact.
QImage gridPhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The remainder keeps each step within 0 to 63, and the different factors keep the channels
    // from moving together. Pixel (1, 2) uses steps 5, 15 and 11, which are the levels 20, 61 and
    // 45.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, px(255, hald((x * 3 + y) % 64), hald((x + y * 7) % 64), hald((x * 5 + y * 3) % 64)));
    return img;
}

} // namespace

class TestTonemapKernels : public QObject {
    Q_OBJECT

private slots:
    void prepareChannels_data();
    void prepareChannels();
    void blackLuminanceStatistics();
    void planeKernelsAnyBands_data();
    void planeKernelsAnyBands();
    void luminanceStatisticsAnyBands();
    void normalizeRangeOfFlatPlane();
    void resultStep_data();
    void resultStep();
    void imageKernelsAnyBands_data();
    void imageKernelsAnyBands();
    void amountBlendsInDouble_data();
    void amountBlendsInDouble();
    void dragoLevelBiasOne();
    void dragoLevelFourAtATimeKeepsTheFormula();
    void identityTable();
    void dragoWithoutStatisticsMeasuresTable();
    void dragoMatchesReference_data();
    void dragoMatchesReference();
    void arrayHelpers_data();
    void arrayHelpers();
    void singlePrecisionFunctions();
    void arraysCopyTheirElements();
    void arraysOfEverySizeKeepTheirElements_data();
    void arraysOfEverySizeKeepTheirElements();
};

void TestTonemapKernels::prepareChannels_data()
{
    QTest::addColumn<float>("gamma");
    // The exponent applied to a level is 1 / gamma, so gamma 0.5 squares: level 128 becomes about
    // 0.252 instead of 0.502.
    QTest::newRow("gamma 1 planes equal i / 255") << 1.0f;
    QTest::newRow("gamma 0 maps below 255 to 0 and 255 to 1") << 0.0f;
    QTest::newRow("gamma 0.5 squares the levels") << 0.5f;
}

void TestTonemapKernels::prepareChannels()
{
    QFETCH(float, gamma);
    // Four rows do not divide evenly among three bands, so the bands differ in height.
    const QImage picture = generatedPicture(4, 4, 7);
    withEngine(3, [&](FilterTonemappingEngine& engine) {
        engine.prepareChannels(picture, gamma);
        QCOMPARE(engine.red.cols, quint64(4));
        QCOMPARE(engine.gray.rows, quint64(4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const quint32 p = picture.pixel(x, y);
                const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                const float* planes[3] = {engine.red.data, engine.green.data, engine.blue.data};
                for (int k = 0; k < 3; ++k) {
                    // Gamma 0 means an infinite exponent, whose limit is 0 for levels below 255
                    // and 1 for 255. It is written out here so that the test does not divide by
                    // zero.
                    const float expected = gamma == 0.0f ? (c[k] == 255 ? 1.0f : 0.0f)
                                                         : float(std::pow(c[k] / 255.0, 1.0 / gamma));
                    QVERIFY2(std::abs(planes[k][y * 4 + x] - expected) < 1e-6f, qPrintable(QString::number(c[k])));
                }
                // The gray value is computed from the levels before gamma, so the gray plane must
                // stay the same whatever gamma is passed. The weights add up to 1, so white gives
                // 1.
                const double gray = (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) / 255.0;
                QVERIFY(std::abs(engine.gray.data[y * 4 + x] - gray) < 1e-6);
            }
    });
}

void TestTonemapKernels::blackLuminanceStatistics()
{
    withEngine(3, [&](FilterTonemappingEngine& engine) {
        engine.prepareLuminance(solid(4, 4, 0xff000000u));
        // Starting at -1 makes an output that was never written visible, since no expected value
        // is negative.
        float logAverage = -1, maximum = -1, minimum = -1;
        const float returned = engine.luminanceStatistics(logAverage, maximum, minimum);
        QCOMPARE(maximum, 0.0f);
        QCOMPARE(minimum, 0.0f);
        // A small offset of 0.0001 is added before the logarithm, because log(0) is not finite. On
        // an all-black picture the offset is all that remains, and the average equals it.
        QVERIFY(std::abs(logAverage - 0.0001f) < 1e-7f);
        QCOMPARE(returned, logAverage);
    });
}

void TestTonemapKernels::planeKernelsAnyBands_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("TonemapChannels") << "channels";
    QTest::newRow("TonemapTransformGRAY") << "luminance";
    QTest::newRow("TonemapScale") << "scale";
    QTest::newRow("TonemapNormalizeLum after TonemapMinmax") << "normalize";
    QTest::newRow("DragoLevel") << "drago";
}

// Each plane kernel gives the same planes on 1, 3 and 16 bands.
void TestTonemapKernels::planeKernelsAnyBands()
{
    QFETCH(QString, step);
    const QImage picture = generatedPicture(4, 4, 3);
    auto run = [&](int threads) {
        QVector<float> out;
        withEngine(threads, [&](FilterTonemappingEngine& engine) {
            if (step == "luminance") {
                // This step produces the gray plane alone. It returns before prepareChannels,
                // which would fill gray by another route and hide a mistake in prepareLuminance.
                engine.prepareLuminance(picture);
                out = planeValues(engine.gray);
                return;
            }
            engine.prepareChannels(picture, 0.7f);
            if (step == "channels") {
                out = planeValues(engine.red) + planeValues(engine.green) + planeValues(engine.blue) +
                      planeValues(engine.gray);
            } else if (step == "scale") {
                Array2D<float> level;
                // Levels run from 0 to 0.75, so a level of exactly 0 is covered too.
                fillPlane(level, 4, 4, [](quint64 i) { return 0.05f * float(i); });
                engine.scaleChannels(level);
                out = planeValues(engine.red) + planeValues(engine.green) + planeValues(engine.blue);
            } else if (step == "normalize") {
                // The gray plane is normalised in place: its smallest value has to become exactly
                // 0 and its largest exactly 1, as checked at the end of the test.
                engine.normalizeRange(engine.gray, 0, 100);
                out = planeValues(engine.gray);
            }
        });
        return out;
    };
    if (step == "drago") {
        // Through the whole operator: same table for every band count.
        auto table = [&](int threads) {
            // The output starts as a copy of the input, so the check that one differs from picture
            // shows that the operator wrote to it.
            QImage out = picture.copy();
            withEngine(threads, [&](FilterTonemappingEngine& engine) {
                engine.drago(picture, out, 0.7f, 0.85f, QVariantMap());
            });
            return out;
        };
        const QImage one = table(1);
        QVERIFY(one != picture);
        QCOMPARE(table(3), one);
        QCOMPARE(table(16), one);
        // The run lambda has no branch for this step and would return an empty vector, which the
        // check below rejects.
        return;
    }
    const QVector<float> one = run(1);
    QVERIFY(!one.isEmpty());
    QCOMPARE(run(3), one);
    QCOMPARE(run(16), one);
    if (step == "normalize") {
        QCOMPARE(*std::min_element(one.begin(), one.end()), 0.0f);
        QCOMPARE(*std::max_element(one.begin(), one.end()), 1.0f);
    }
}

void TestTonemapKernels::luminanceStatisticsAnyBands()
{
    const QImage picture = generatedPicture(4, 4, 11);
    float reference[3] = {};
    // The single-band pass has to come first, because it fills the reference that the passes on 3
    // and 16 bands are compared with.
    for (int threads : {1, 3, 16}) {
        withEngine(threads, [&](FilterTonemappingEngine& engine) {
            engine.prepareLuminance(picture);
            float av = 0, mx = 0, mn = 0;
            engine.luminanceStatistics(av, mx, mn);
            float lo = 0, hi = 0;
            engine.minMax(engine.gray.data, 4, 4, lo, hi, 0, 100);
            QCOMPARE(lo, *std::min_element(engine.gray.data, engine.gray.data + 16));
            QCOMPARE(hi, *std::max_element(engine.gray.data, engine.gray.data + 16));
            // The statistics and minMax are separate routes to the same maximum, so they must
            // agree exactly. The minimum of the statistics is checked against 0, not against lo.
            QCOMPARE(mx, hi);
            QCOMPARE(mn, 0.0f);
            double logSum = 0;
            // The logarithmic average works on gray rounded to whole levels: 0.5 becomes 128 /
            // 255, about 0.50196, and 0.0001 is added before the logarithm. Leaving the rounding
            // out here would shift the expected value.
            for (int i = 0; i < 16; ++i)
                logSum += std::log(std::floor(engine.gray.data[i] * 255.0 + 0.5) / 255.0 + 0.0001);
            QVERIFY(std::abs(av - std::exp(logSum / 16)) < 1e-5);
            if (threads == 1) {
                reference[0] = av;
                reference[1] = mx;
                reference[2] = mn;
            } else {
                // The average is a floating-point sum, whose rounding depends on how the rows are
                // grouped, so it gets a small relative tolerance. The extremes do not depend on
                // grouping and must match exactly.
                QVERIFY(std::abs(av - reference[0]) <= 1e-6f * reference[0]);
                QCOMPARE(mx, reference[1]);
                QCOMPARE(mn, reference[2]);
            }
        });
    }
}

void TestTonemapKernels::normalizeRangeOfFlatPlane()
{
    withEngine(3, [&](FilterTonemappingEngine& engine) {
        Array2D<float> plane;
        // Here the maximum equals the minimum, so dividing by the range would be 0 / 0. The rule
        // is that a flat plane becomes 0 everywhere, not NaN.
        fillPlane(plane, 4, 4, [](quint64) { return 0.25f; });
        engine.normalizeRange(plane, 0, 100);
        for (quint64 i = 0; i < plane.elements(); ++i)
            QCOMPARE(plane.data[i], 0.0f);
    });
}

void TestTonemapKernels::resultStep_data()
{
    QTest::addColumn<quint32>("source");
    QTest::addColumn<float>("plane");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("skintones");
    QTest::addColumn<bool>("bluetones");
    QTest::addColumn<quint32>("expected");
    // Rounding is to the nearest level with halves going up: 0.5 * 255 = 127.5 gives 128.
    QTest::newRow("plane 0.5 gives 128") << px(255, 10, 20, 30) << 0.5f << 100 << false << false << px(255, 128, 128, 128);
    QTest::newRow("plane above 1 gives 255") << px(255, 0, 0, 0) << 3.0f << 100 << false << false << px(255, 255, 255, 255);
    QTest::newRow("negative plane gives 0") << px(255, 9, 9, 9) << -0.2f << 100 << false << false << px(255, 0, 0, 0);
    QTest::newRow("NaN plane gives 0") << px(255, 9, 9, 9) << std::nanf("") << 100 << false << false << px(255, 0, 0, 0);
    QTest::newRow("amount 0 gives the source") << px(255, 10, 20, 30) << 1.0f << 0 << false << false << px(255, 10, 20, 30);
    // The mapped level is 255 and the two sides weigh one half each: 100 gives 177.5 and so 178, 0
    // gives 127.5 and so 128, and 1 gives exactly 128.
    QTest::newRow("amount 50 halves, rounding up") << px(255, 100, 0, 1) << 1.0f << 50 << false << false << px(255, 178, 128, 128);
    // The hue of (255, 85, 0) is 60 * 85 / 255 = 20 degrees. With protection on, the source
    // survives a full amount; with it off, as in the next row, the plane wins with 0.2 * 255 = 51.
    QTest::newRow("skin: saturated hue 20 keeps the source") << px(255, 255, 85, 0) << 0.2f << 100 << true << false << px(255, 255, 85, 0);
    QTest::newRow("skin off changes hue 20") << px(255, 255, 85, 0) << 0.2f << 100 << false << false << px(255, 51, 51, 51);
    QTest::newRow("skin leaves a blue source") << px(255, 0, 0, 255) << 0.2f << 100 << true << false << px(255, 51, 51, 51);
    // Pixels are premultiplied, so 255 is cut to the alpha of 100; a channel above its alpha would
    // not be a valid pixel.
    QTest::newRow("channels never exceed a non-opaque alpha") << px(100, 50, 60, 70) << 1.0f << 100 << false << false << px(100, 100, 100, 100);
}

void TestTonemapKernels::resultStep()
{
    QFETCH(quint32, source);
    QFETCH(float, plane);
    QFETCH(int, amount);
    QFETCH(bool, skintones);
    QFETCH(bool, bluetones);
    QFETCH(quint32, expected);
    const QImage src = solid(4, 4, source);
    // The target starts as transparent black, so the expected alpha must have been written by the
    // step itself.
    QImage dst = solid(4, 4, 0);
    withEngine(3, [&](FilterTonemappingEngine& engine) {
        // The planes are filled by hand in place of prepareChannels, and their size must match the
        // pictures because writeResult reads one element per pixel.
        fillPlane(engine.red, 4, 4, [&](quint64) { return plane; });
        fillPlane(engine.green, 4, 4, [&](quint64) { return plane; });
        fillPlane(engine.blue, 4, 4, [&](quint64) { return plane; });
        engine.setAmount(amount);
        engine.setSkintones(skintones);
        engine.setBluetones(bluetones);
        engine.writeResult(src, dst);
    });
    // Comparing as hexadecimal text makes a failure print the four channels instead of one large
    // decimal number.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(QString::number(dst.pixel(x, y), 16), QString::number(expected, 16));
}

void TestTonemapKernels::imageKernelsAnyBands_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("protect");
    QTest::newRow("TonemapResult amount 100") << "TonemapResult" << 100 << false;
    QTest::newRow("TonemapResult amount 40, skin and blue") << "TonemapResult" << 40 << true;
    QTest::newRow("TonemapAmount 0") << "TonemapAmount" << 0 << false;
    QTest::newRow("TonemapAmount 63") << "TonemapAmount" << 63 << false;
}

void TestTonemapKernels::imageKernelsAnyBands()
{
    QFETCH(QString, kernel);
    QFETCH(int, amount);
    QFETCH(bool, protect);
    const QImage src = generatedPicture(4, 4, 5);
    // TonemapAmount reads the picture already in its output as the mapped one and blends the
    // source into it, so its result depends on what start holds.
    const QImage start = generatedPicture(4, 4, 9);
    Array2D<float> planes[3];
    // The values run from 0 to 16 / 14, about 1.14, so some lie above 1 and have to be clamped.
    for (int k = 0; k < 3; ++k)
        fillPlane(planes[k], 4, 4, [k](quint64 i) { return float((i * 37 + k * 11) % 17) / 14.0f; });
    // The kernel receives the planes as bare addresses, so they must stay alive and keep their
    // size until the run has finished.
    const QVariantMap params{{"red", ptr(planes[0].data)},    {"green", ptr(planes[1].data)},
                             {"blue", ptr(planes[2].data)},   {"amount", amount},
                             {"skintones", protect},          {"bluetones", protect}};
    const QImage out = runKernelOnAnyBands(kernel, src, params, KernelWorker::Rows, start);
    QVERIFY(!out.isNull());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const quint32 s = src.pixel(x, y), d = out.pixel(x, y);
            QVERIFY(qRed(d) <= qAlpha(d) && qGreen(d) <= qAlpha(d) && qBlue(d) <= qAlpha(d));
            QCOMPARE(qAlpha(d), qAlpha(s));
            if (kernel == "TonemapAmount" && amount == 0)
                QCOMPARE(d, s);
            // The plain blend formula is checked for opaque pixels only; for the others the test
            // relies on the alpha checks above.
            if (kernel == "TonemapAmount" && qAlpha(s) == 255) {
                const quint32 b = start.pixel(x, y);
                const double a = amount / 100.0;
                QCOMPARE(qRed(d), int(std::floor(qRed(s) * (1 - a) + qRed(b) * a + 0.5)));
            }
        }
}

void TestTonemapKernels::amountBlendsInDouble_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("amount");
    for (const char* kernel : {"TonemapAmount", "TonemapResult"})
        for (int amount : {1, 30, 99})
            QTest::addRow("%s amount %d", kernel, amount) << QString::fromLatin1(kernel) << amount;
}

// Every pair of source and tone-mapped level: round(s * (1 - f) + d * f) with f = amount / 100
// in double precision (amount 1, source 12, result 62 gives 12).
void TestTonemapKernels::amountBlendsInDouble()
{
    QFETCH(QString, kernel);
    QFETCH(int, amount);
    // A 256 x 256 picture has one pixel for each pair of levels. Red takes its source from x and
    // its result from y, green does the reverse, and blue pairs 255 - x with (x + y) & 255, so all
    // three channels cover all 65536 pairs.
    QImage src(256, 256, QImage::Format_ARGB32_Premultiplied), mapped(256, 256, QImage::Format_ARGB32_Premultiplied);
    Array2D<float> planes[3];
    for (auto& plane : planes)
        plane.allocate(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            src.setPixel(x, y, px(255, x, y, 255 - x));
            const int d[3] = {y, x, (x + y) & 255};
            mapped.setPixel(x, y, px(255, d[0], d[1], d[2]));
            // TonemapResult takes the mapped level from these planes, so d / 255 in single
            // precision must still lead to the same blend as the whole level d.
            for (int c = 0; c < 3; ++c)
                planes[c].data[y * 256 + x] = float(d[c]) / 255.0f;
        }
    const QVariantMap params{{"red", ptr(planes[0].data)},
                             {"green", ptr(planes[1].data)},
                             {"blue", ptr(planes[2].data)},
                             {"amount", amount}};
    // TonemapAmount needs the mapped picture in its output beforehand. TonemapResult gets a fresh
    // QImage, whose pixels are uninitialised, so its result must come from the source and the
    // planes alone.
    const QImage out = runKernel(3, kernel, src, params, KernelWorker::Rows,
                                 kernel == "TonemapAmount" ? mapped : QImage(256, 256, QImage::Format_ARGB32_Premultiplied));
    QVERIFY(!out.isNull());
    const double f = amount / 100.0;
    const auto blend = [f](int s, int d) { return int(std::floor(s * (1.0 - f) + d * f + 0.5)); };
    // Mismatches are counted and compared once at the end, so a failure tells how many pixels
    // differ instead of stopping at the first.
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const quint32 s = src.pixel(x, y), d = mapped.pixel(x, y), o = out.pixel(x, y);
            wrong += qRed(o) != blend(qRed(s), qRed(d)) || qGreen(o) != blend(qGreen(s), qGreen(d))
                     || qBlue(o) != blend(qBlue(s), qBlue(d));
        }
    QCOMPARE(wrong, 0);
    // This pair sits on a rounding edge. On paper 12 * 0.99 + 62 * 0.01 is 12.5, which would round
    // up to 13, but the double sum lands just below it and gives 12. Changing the precision or the
    // order of the arithmetic can flip it.
    if (amount == 1)
        QCOMPARE(qRed(out.pixel(12, 62)), 12);
}

void TestTonemapKernels::dragoLevelBiasOne()
{
    // bias 1: level = log10(Y / Lav + 1) / log10(Lmax / Lav + 1), so Lmax maps to 1, black to 0.
    const int n = 16;
    Array2D<float> gray, level;
    // Gray runs from 0 to 1 in fifteenths, so the first element is black and the last equals lmax.
    fillPlane(gray, 4, 4, [](quint64 i) { return float(i) / 15.0f; });
    level.allocate(4, 4);
    const float lav = 0.3f, lmax = 1.0f, m = lmax / lav;
    const QImage unused = solid(1, 4, 0);
    // Bias 1 makes the exponent biasp 0, so the power term is 1 and the inner logarithm is that of
    // 2 + 8 = 10. Dividing a natural logarithm by log(10) yields log10, which is how the general
    // formula shrinks to the one above.
    const QVariantMap params{{"gray", ptr(gray.data)},
                             {"level", ptr(level.data)},
                             {"width", 4},
                             {"avlum", double(lav)},
                             {"biasp", 0.0},
                             {"divider", double(std::log10(m + 1))},
                             {"logmaxlum", double(std::log(m))}};
    FilterWorkerController controller(3);
    HostWorker host;
    host.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "DragoLevel";
    // The 4 is the number of rows to share among the bands. It has to match the planes, since the
    // kernel sees only addresses and a width.
    host.runKernelN(&req, params, 4, 0, 100);
    QCOMPARE(level.data[0], 0.0f);
    QVERIFY(std::abs(level.data[n - 1] - 1.0f) < 1e-6f);
    for (int i = 1; i < n; ++i)
        QVERIFY(std::abs(level.data[i] - std::log10(gray.data[i] / lav + 1) / std::log10(m + 1)) < 1e-6);
}

// Rows of every length take the eight- and four-pixel roads and the single pixels after them; a level plane
// that is the gray plane itself takes the single-pixel road. Both give the formula.
void TestTonemapKernels::dragoLevelFourAtATimeKeepsTheFormula()
{
    // The brightest value is 3, so m is 7.5, and a bias of 0.85 gives an exponent of about 0.234.
    const float lav = 0.4f, m = 3.0f / lav, bias = 0.85f;
    const float biasp = std::log(bias) / -0.693147f, divider = std::log10(m + 1), logmax = std::log(m);
    // The widths mix the roads: 13 is 8 + 4 + 1, 19 is 8 + 8 + 3, 7 is 4 + 3, and 1 has nothing
    // but a single pixel.
    for (int w : {1, 4, 7, 13, 19}) {
        std::vector<float> gray(size_t(w) * 3);
        // Every fifth value is 0, so black falls inside groups beside bright pixels and must come
        // out as 0 without disturbing them. The rest reach up to 3.
        for (size_t i = 0; i < gray.size(); ++i)
            gray[i] = i % 5 == 0 ? 0.0f : 3.0f * float((i * 29) % 97) / 96.0f;
        // The -1 fill exposes elements the kernel skipped. The copy inPlace is overwritten by its
        // own run, which leaves gray untouched as the input for the expected values.
        std::vector<float> level(gray.size(), -1.0f), inPlace = gray;
        const QVariantMap common{{"width", w}, {"avlum", lav}, {"biasp", biasp}, {"divider", divider},
                                 {"logmaxlum", logmax}};
        for (auto [planeIn, planeOut] : {std::pair{gray.data(), level.data()}, std::pair{inPlace.data(), inPlace.data()}}) {
            QVariantMap params = common;
            params.insert("gray", ptr(planeIn));
            params.insert("level", ptr(planeOut));
            FilterWorkerController controller(3);
            HostWorker host;
            host.setController(&controller);
            FilterThreadWorkerReq req;
            req.name = "DragoLevel";
            host.runKernelN(&req, params, 3, 0, 100);
        }
        for (size_t i = 0; i < gray.size(); ++i) {
            const double x = double(gray[i]) / lav;
            // For the brightest value x is 7.5 and x / m is 1, so the quotient is log(8.5) /
            // (log(10) * log10(8.5)) = 1: the maximum maps to 1 for this bias as well.
            const double expected =
                x > 0 ? std::log(x + 1) / (std::log(std::pow(x / m, double(biasp)) * 8 + 2) * divider) : 0.0;
            QVERIFY2(std::abs(level[i] - expected) <= 1e-5 * std::max(1.0, expected), qPrintable(QString::number(i)));
            QVERIFY2(std::abs(inPlace[i] - expected) <= 1e-5 * std::max(1.0, expected), qPrintable(QString::number(i)));
        }
    }
}

void TestTonemapKernels::identityTable()
{
    const QImage table = Lut3D::identityImage(1);
    // The side of 512 is no free choice: 512 * 512 = 262144 = 64 * 64 * 64, one pixel for each
    // colour of the grid.
    QCOMPARE(table.size(), QSize(512, 512));
    QCOMPARE(table.format(), QImage::Format_ARGB32_Premultiplied);
    for (int index : {0, 1, 63, 64, 4095, 4096, 100000, 262143}) {
        // Red changes fastest, then green, then blue. Index 100000 splits into red 32, green 26
        // and blue 24, since 32 + 26 * 64 + 24 * 4096 = 100000, and it lies at pixel (160, 195).
        const int r = index % 64, g = (index / 64) % 64, b = index / 4096;
        QCOMPARE(table.pixel(index % 512, index / 512), px(255, hald(r), hald(g), hald(b)));
    }
    Lut3D lut;
    // A false result does not mean an unusable table: loadHald returns false for the identity, yet
    // the run below applies the same lut. The altered tables in dragoMatchesReference give true.
    QVERIFY(!lut.loadHald(table));
    const QImage photo = generatedPicture(37, 23, 4);
    const QImage out = runKernelOnAnyBands("Lut3D", photo, {{"lut", ptr(&lut)}});
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const quint32 s = photo.pixel(x, y), d = out.pixel(x, y);
            QCOMPARE(qAlpha(d), qAlpha(s));
            // Levels between grid points are reached through the table, so a difference of one
            // level is allowed.
            QVERIFY(std::abs(qRed(d) - qRed(s)) <= 1 && std::abs(qGreen(d) - qGreen(s)) <= 1 &&
                    std::abs(qBlue(d) - qBlue(s)) <= 1);
        }
}

void TestTonemapKernels::dragoWithoutStatisticsMeasuresTable()
{
    const QImage table = Lut3D::identityImage(1);
    QImage measured = table.copy(), given = table.copy();
    // An empty map makes drago measure its own input. Handing it the statistics of that same
    // picture, as done below, must lead to the same table. Each call has its own engine, so no
    // measured value can carry over.
    withEngine(4, [&](FilterTonemappingEngine& engine) { engine.drago(table, measured, 0.7f, 0.85f, QVariantMap()); });
    QVariantMap statistics;
    withEngine(4, [&](FilterTonemappingEngine& engine) { statistics = engine.dragoStatistics(table); });
    // The table contains both black and white, so its extremes are known: 0, and 1 apart from
    // rounding in the gray weights.
    QCOMPARE(statistics.value("min").toDouble(), 0.0);
    QVERIFY(std::abs(statistics.value("max").toDouble() - 1.0) < 1e-5);
    withEngine(4, [&](FilterTonemappingEngine& engine) { engine.drago(table, given, 0.7f, 0.85f, statistics); });
    QVERIFY(measured != table);
    int worst = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const quint32 a = measured.pixel(x, y), b = given.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
}

void TestTonemapKernels::dragoMatchesReference_data()
{
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("bias");
    // Bias 1 removes the power term, and gamma 1 leaves the channels unbent, so the second row
    // checks the logarithm by itself. The third moves both values well away from the first.
    QTest::newRow("defaults gamma 0.7 bias 0.85") << 0.7 << 0.85;
    QTest::newRow("bias 1 is a plain log10") << 1.0 << 1.0;
    QTest::newRow("gamma 0.4 bias 0.6") << 0.4 << 0.6;
}

// The operator on a photo against the formula in double precision through the same table route.
void TestTonemapKernels::dragoMatchesReference()
{
    QFETCH(double, gamma);
    QFETCH(double, bias);
    const QImage photo = gridPhoto(64, 16);
    QImage out;
    {
        FilterWorkerController controller(3);
        HostWorker host;
        host.setController(&controller);
        QVariantMap statistics;
        {
            FilterTonemappingEngine measure(&host);
            // The statistics come from the photo although the operator runs on the table below.
            // The curve must follow the photo's average and maximum, not those of a table that
            // holds every grid colour.
            statistics = measure.dragoStatistics(photo);
        }
        const QImage table = Lut3D::identityImage(1);
        QImage output = table.copy();
        FilterTonemappingEngine engine(&host);
        // Tone mapping the identity table records what happens to each grid colour; the Lut3D
        // kernel then carries that over to the photo.
        engine.drago(table, output, float(gamma), float(bias), statistics);
        Lut3D lut;
        QVERIFY(lut.loadHald(output));
        out = runKernel(3, "Lut3D", photo, {{"lut", ptr(&lut)}});
    }
    double lmax = 0, logSum = 0;
    const int n = photo.width() * photo.height();
    // This uses the same weights as the engine's gray plane, on a scale of 0 to 1.
    auto luminance = [](quint32 p) { return (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) / 255.0; };
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const double l = luminance(photo.pixel(x, y));
            lmax = std::max(lmax, l);
            logSum += std::log(std::floor(l * 255 + 0.5) / 255 + 0.0001);
        }
    // The reference measures the photo itself, with the same rounding to whole levels and the same
    // offset, so it does not lean on dragoStatistics. A bias of 0.6 gives an exponent of about
    // 0.737.
    const double lav = std::exp(logSum / n), m = lmax / lav, biasp = std::log(bias) / -0.693147;
    // The formula in double precision on every table colour, applied to the photo the same way.
    QImage reference = Lut3D::identityImage(1);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const quint32 s = reference.pixel(x, y);
            const double l = luminance(s);
            const double level =
                l > 0 ? std::log(l / lav + 1) / (std::log(2 + 8 * std::pow(l / lmax, biasp)) * std::log10(m + 1)) : 0;
            const int src[3] = {qRed(s), qGreen(s), qBlue(s)};
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // All three channels are multiplied by level / l, which moves brightness while
                // keeping their ratios after gamma. At gamma 0.7 a grey of 130 has l of about 0.51
                // and a curved value of about 0.382, so it ends at about 0.75 times its level.
                // Black is set to 0 to avoid 0 / 0.
                const double v = l > 0 ? std::pow(src[k] / 255.0, 1 / gamma) * level / l : 0;
                // Clamping is required because the table holds colours brighter than the photo's
                // maximum, whose level exceeds 1.
                c[k] = int(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0));
            }
            reference.setPixel(x, y, px(255, c[0], c[1], c[2]));
        }
    Lut3D referenceLut;
    QVERIFY(referenceLut.loadHald(reference));
    const QImage expected = runKernel(1, "Lut3D", photo, {{"lut", ptr(&referenceLut)}});
    // Makes sure the formula really changes the photo; otherwise an operator that did nothing
    // would match as well.
    QVERIFY(expected != photo);
    int worst = 0;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const quint32 e = expected.pixel(x, y), d = out.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(e) - qRed(d)), std::abs(qGreen(e) - qGreen(d)),
                              std::abs(qBlue(e) - qBlue(d))});
        }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
}

void TestTonemapKernels::arrayHelpers_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QVector<float>>("expected");
    // Inputs are 1 to 5 and 10 to 50. The first input is the one subtracted from, so the first
    // element is 1 - 10 = -9. Scaled by 0.5, the second input adds or takes away 5, giving 6 and
    // -4.
    QTest::newRow("subtractArrays") << "subtract" << QVector<float>{-9, -18, -27, -36, -45};
    QTest::newRow("addScaledArray by 0.5") << "addScaled" << QVector<float>{6, 12, 18, 24, 30};
    QTest::newRow("subtractScaledArray by 0.5") << "subtractScaled" << QVector<float>{-4, -8, -12, -16, -20};
    QTest::newRow("addScalar 2") << "addScalar" << QVector<float>{3, 4, 5, 6, 7};
    QTest::newRow("multiplyScalar 3") << "multiplyScalar" << QVector<float>{3, 6, 9, 12, 15};
    QTest::newRow("output on the input") << "inPlace" << QVector<float>{-9, -18, -27, -36, -45};
    QTest::newRow("n 0 writes nothing") << "empty" << QVector<float>{1, 2, 3, 4, 5};
}

void TestTonemapKernels::arrayHelpers()
{
    QFETCH(QString, helper);
    QFETCH(QVector<float>, expected);
    QVector<float> a{1, 2, 3, 4, 5}, b{10, 20, 30, 40, 50}, out(5, 0.0f);
    const float half = 0.5f;
    if (helper == "subtract")
        subtractArrays(a.data(), b.data(), out.data(), 5);
    else if (helper == "addScaled")
        addScaledArray(a.data(), b.data(), out.data(), 5, &half);
    else if (helper == "subtractScaled")
        subtractScaledArray(a.data(), b.data(), out.data(), 5, &half);
    else if (helper == "addScalar")
        addScalar(a.data(), 2, out.data(), 5);
    else if (helper == "multiplyScalar")
        multiplyScalar(a.data(), 3, out.data(), 5);
    else if (helper == "inPlace") {
        // The output may be the first input itself, so an element must be read before its place is
        // overwritten.
        subtractArrays(a.data(), b.data(), a.data(), 5);
        out = a;
    } else {
        // The output already holds the expected values, so lengths of 0 and -3 must both leave it
        // untouched.
        out = a;
        subtractArrays(a.data(), b.data(), out.data(), 0);
        addScalar(a.data(), 1, out.data(), -3);
    }
    QCOMPARE(out, expected);
    QCOMPARE(sumOfSquares(a.data(), 0), 0.0f);
    // 100 + 400 + 900 + 1600 + 2500 = 5500. The sum uses b because the in-place case has
    // overwritten a by now.
    QCOMPARE(sumOfSquares(b.data(), 5), 5500.0f);
}

void TestTonemapKernels::singlePrecisionFunctions()
{
    // e to the power of -104 is about 6.8e-46, less than half the smallest positive float, so the
    // correctly rounded answer is 0.
    QCOMPARE(fastExp(-104.0f), 0.0f);
    QCOMPARE(fastExp(-200.0f), 0.0f);
    QVERIFY(std::abs(fastExp(1.0f) - 2.7182817f) < 1e-6f);
    // The edges follow std::log: minus infinity at 0, NaN below 0 and infinity at infinity.
    QVERIFY(std::isinf(fastLog(0.0f)) && fastLog(0.0f) < 0);
    QVERIFY(std::isnan(fastLog(-1.0f)));
    QVERIFY(std::isinf(fastLog(INFINITY)) && fastLog(INFINITY) > 0);
    // Negative input must keep its sign; a power of 1 / 3 would give NaN here.
    QCOMPARE(fastCbrt(-27.0f), -3.0f);
    QCOMPARE(fastCbrt(8.0f), 2.0f);
    QCOMPARE(pyramidAdd(1.5f, 2.0f), 3.5f);
    QCOMPARE(pyramidSubtract(1.5f, 2.0f), -0.5f);
}

void TestTonemapKernels::arraysCopyTheirElements()
{
    Array2D<XYGradient> gradients(3, 2);
    for (quint64 i = 0; i < gradients.elements(); ++i)
        gradients.data[i] = XYGradient{float(i), -float(i)};
    const Array2D<XYGradient> copy(gradients);
    QCOMPARE(copy.cols, quint64(3));
    QCOMPARE(copy.rows, quint64(2));
    QVERIFY(copy.data != gradients.data);
    // at takes the column first: (2, 1) in a plane three columns wide is element 1 * 3 + 2 = 5.
    QCOMPARE(copy.at(2, 1).gx, 5.0f);
    QCOMPARE(copy.at(2, 1).gy, -5.0f);
    // An array without elements has a null data pointer, and a copy of it must stay null.
    const Array2D<XYGradient> none;
    QVERIFY(!Array2D<XYGradient>(none).data);
    // A byte count past 64 bits is refused before anything is allocated.
    Array2D<float> huge;
    // The element count would be 2 to the power of 80, which wraps to 0 in 64 bits. Without the
    // check before allocation, the request would look tiny and succeed.
    QVERIFY_EXCEPTION_THROWN(huge.allocate(quint64(1) << 40, quint64(1) << 40), std::bad_alloc);
    QVERIFY(!huge.data);

    PyramidT pyramid(3, 2);
    pyramid.levels.append(gradients);
    const PyramidT other(pyramid);
    QCOMPARE(other.levels.size(), 1);
    // Copying a pyramid has to bring the elements of its levels along: (1, 1) is element 1 * 3 + 1
    // = 4.
    QCOMPARE(other.levels.first().at(1, 1).gx, 4.0f);
    QVERIFY(other.levels.first().data != pyramid.levels.first().data);
    QVERIFY(PyramidT(pyramid).process(solid(2, 2, 0xff000000u), {}, 0, 100).isNull());
}

void TestTonemapKernels::arraysOfEverySizeKeepTheirElements_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("small, from the heap") << 17 << 5;
    // In floats this is 4190208 bytes, 4096 short of 4 MiB. The 1531 x 769 row takes 4709356
    // bytes, which 4096 does not divide.
    QTest::newRow("just under the mapped size") << 1024 << 1023;
    QTest::newRow("mapped, not a whole page") << 1531 << 769;
    QTest::newRow("mapped, several huge pages") << 2048 << 1500;
}

void TestTonemapKernels::arraysOfEverySizeKeepTheirElements()
{
    // Gradients start at zero whatever their size, and every element of a plane is written,
    // copied, moved and freed whole.
    QFETCH(int, cols);
    QFETCH(int, rows);
    const quint64 n = quint64(cols) * quint64(rows);
    Array2D<XYGradient> gradients(cols, rows);
    // Nothing has written to the array yet, so the zeros must come from its construction, for
    // small and large sizes alike.
    for (quint64 i = 0; i < n; ++i)
        QVERIFY(gradients.data[i].gx == 0.0f && gradients.data[i].gy == 0.0f);
    Array2D<float> plane(cols, rows);
    // The pattern repeats after 1000 elements, which matches none of the row lengths, so a copy
    // shifted by a row would not compare equal.
    for (quint64 i = 0; i < n; ++i)
        plane.data[i] = float(i % 1000) - 500.0f;
    Array2D<float> copy(plane);
    QVERIFY(copy.data != plane.data);
    QVERIFY(std::equal(plane.data, plane.data + n, copy.data));
    Array2D<float> moved(std::move(copy));
    // The source must give up its pointer; otherwise both arrays would free the same memory.
    QVERIFY(!copy.data);
    QCOMPARE(moved.at(quint64(cols - 1), quint64(rows - 1)), float((n - 1) % 1000) - 500.0f);
    // Allocating again replaces a block of another size, possibly a far larger one. Element 5 is
    // the last of the new six, so the write below touches the end of the new block.
    moved.allocate(3, 2);
    moved.data[5] = 1.0f;
    QCOMPARE(moved.elements(), quint64(6));
    // Assigning a temporary makes the plane take the new size and let go of its large block.
    plane = Array2D<float>(2, 2);
    QCOMPARE(plane.elements(), quint64(4));
}

QTEST_MAIN(TestTonemapKernels)
#include "tst_tonemapkernels.moc"
