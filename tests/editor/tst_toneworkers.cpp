/*
 * Checks the bloom, white balance and vignette workers, together with the white balance engine and
 * its temperature formulas. Worker results are compared with pictures put together from single
 * kernels, with directly computed pixels, or with another run of the same worker. The number given
 * to runWorker() and runKernel() is the band count; it varies between calls because the split must
 * not change a result. White balance is tested from the bottom up: temperature to multipliers,
 * picked colour to temperature, then the engine, which needs prepare() before apply() or
 * develop(), and the worker on top.
 */
#include "KernelTestSupport.h"

#include "common/pickers/Lut.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/filter/FilterVignetteWorker.h"
#include "editor/filter/FilterWhiteBalanceWorker.h"
#include "editor/filter/WhiteBalanceEngine.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Packs the colour as the int that the "color" parameter takes. qRgb() sets alpha to 255, so the
// sign bit is set and the value is negative: (0, 0, 255) gives -16776961. Even black differs from
// 0, the value that stands for no colour.
int colourInt(int r, int g, int b)
{
    return int(qRgb(r, g, b));
}

} // namespace

class TestToneWorkers : public QObject {
    Q_OBJECT

private slots:
    void bloomRadiusScalesWithTheShorterSide();
    void bloomRunsBlurLutAndBlend();
    void bloomWithoutRadiusRaisesContrastOfACopy();
    void bloomContrastAbove100CountsAs100();
    void presets_data();
    void presets();
    void presetAsBatchChoice();
    void multipliers_data();
    void multipliers();
    void multipliersLimitTheTemperature();
    void gainTable();
    void estimateMakesThePickedColourNeutral_data();
    void estimateMakesThePickedColourNeutral();
    void greyPickLiesWhereRedAndBlueMatch();
    void pickWithoutRedOrGreenStaysFinite_data();
    void pickWithoutRedOrGreenStaysFinite();
    void applyKeepsAlpha_data();
    void applyKeepsAlpha();
    void preserveLuminosity();
    void whiteBalanceWithoutColourCopies();
    void vignetteWorker();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// The values fit shorter side * radius / 100 * 0.0375: 1080 * 0.5 * 0.0375 = 20.25 and 960 * 1 *
// 0.0375 = 36. Turning the picture on its side changes nothing, because only the shorter side
// counts.
void TestToneWorkers::bloomRadiusScalesWithTheShorterSide()
{
    QCOMPARE(bloomRadius(1920, 1080, 50), 20.25);
    QCOMPARE(bloomRadius(1080, 1920, 50), 20.25);
    QCOMPARE(bloomRadius(960, 4000, 100), 36.0);
    QCOMPARE(bloomRadius(1920, 1080, 0), 0.0);
}

void TestToneWorkers::bloomRunsBlurLutAndBlend()
{
    const QImage src = generatedPicture(1920, 1080, 4);
    FilterBloomWorker worker;
    const QVariantMap parameters{{"radius", 50}, {"contrast", 40}, {"alpha", 60}, {"blendMode", "screen"}};
    const QImage out = runWorker(worker, 16, src, parameters);

    // Rebuilds the worker's result one kernel at a time: blur the source, raise the contrast of
    // the blurred copy, then blend that copy with the source. Radius 50 on a shorter side of 1080
    // gives 20.25.
    QImage expected = runKernel(16, "Blur", src, {{"radius", 20.25}}, KernelWorker::RowsThenColumns);
    // Makes sure the picture can tell 20.25 from 20.0; otherwise a worker that rounds the radius
    // would pass as well.
    QVERIFY(expected != runKernel(16, "Blur", src, {{"radius", 20.0}}, KernelWorker::RowsThenColumns));
    Lut lut;
    lut.setBrightnessContrast(0, 40);
    // The kernel receives only the address of the table, so lut has to live until the call
    // returns.
    expected = runKernel(16, "Lut", expected, {{"lutRgb", ptr(&lut)}});
    // The untouched source is the base here and the blurred, contrast-raised picture comes in as
    // the second image.
    expected = runKernel(16, "BlendBloom", src, {{"blendMode", "screen"}, {"alpha", 60}}, KernelWorker::Rows, expected);
    QCOMPARE(out, expected);
    QVERIFY(channelsWithinAlpha(out));
}

// A radius of 0 skips the blur but not the other steps: the source itself gets the contrast and is
// then blended with its unchanged original.
void TestToneWorkers::bloomWithoutRadiusRaisesContrastOfACopy()
{
    const QImage src = generatedPicture(50, 30, 5);
    FilterBloomWorker worker;
    const QImage out = runWorker(worker, 3, src, {{"radius", 0}, {"contrast", 50}, {"alpha", 50}, {"blendMode", "multiply"}});
    Lut lut;
    lut.setBrightnessContrast(0, 50);
    const QImage raised = runKernel(1, "Lut", src, {{"lutRgb", ptr(&lut)}});
    QCOMPARE(out, runKernel(1, "BlendBloom", src, {{"blendMode", "multiply"}, {"alpha", 50}}, KernelWorker::Rows, raised));
    QVERIFY(out != src);
}

void TestToneWorkers::bloomContrastAbove100CountsAs100()
{
    const QImage src = generatedPicture(40, 40, 6);
    FilterBloomWorker worker;
    const QVariantMap base{{"radius", 10}, {"alpha", 50}, {"blendMode", "screen"}};
    // Two copies of one base differ in contrast alone, so equal output can only mean that 150 was
    // limited to 100.
    QVariantMap at100 = base, at150 = base;
    at100.insert("contrast", 100);
    at150.insert("contrast", 150);
    QCOMPARE(runWorker(worker, 3, src, at150), runWorker(worker, 3, src, at100));
}

void TestToneWorkers::presets_data()
{
    QTest::addColumn<QString>("worker");
    QTest::addColumn<int>("level");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("bloom low") << "bloom" << 0
                               << QVariantMap{{"blendMode", "screen"}, {"radius", 25}, {"alpha", 40}, {"contrast", 50}};
    // The level -2 tells presets() to set no level, so this row shows the one a new worker starts
    // with. The value isn't passed to the preset.
    QTest::newRow("bloom default is mid") << "bloom" << -2
                                          << QVariantMap{{"blendMode", "screen"}, {"radius", 50}, {"alpha", 50}, {"contrast", 50}};
    QTest::newRow("bloom high") << "bloom" << 2
                                << QVariantMap{{"blendMode", "screen"}, {"radius", 75}, {"alpha", 60}, {"contrast", 50}};
    // Level 9 lies above the last index, 2, and must give the same values as the row for the high
    // level.
    QTest::newRow("bloom above clamps to high") << "bloom" << 9
                                                << QVariantMap{{"blendMode", "screen"}, {"radius", 75}, {"alpha", 60}, {"contrast", 50}};
    QTest::newRow("vignette low") << "vignette" << 0 << QVariantMap{{"amount", 20}, {"size", 0}, {"blendType", 0}};
    QTest::newRow("vignette default is mid") << "vignette" << -2 << QVariantMap{{"amount", 50}, {"size", 0}, {"blendType", 0}};
    QTest::newRow("vignette high") << "vignette" << 2 << QVariantMap{{"amount", 80}, {"size", 0}, {"blendType", 0}};
}

void TestToneWorkers::presets()
{
    QFETCH(QString, worker);
    QFETCH(int, level);
    QFETCH(QVariantMap, expected);
    // The cast gives the conditional operator a common type; pointers to two sibling classes have
    // none of their own. The unique_ptr deletes the worker even when a failed check leaves the
    // function early.
    std::unique_ptr<FilterWorker> w(worker == "bloom" ? static_cast<FilterWorker*>(new FilterBloomWorker)
                                                      : new FilterVignetteWorker);
    QCOMPARE(w->preset()->levelCount(), 3);
    QCOMPARE(w->preset()->levelName(0, true), QString("option/low"));
    QCOMPARE(w->preset()->levelName(2, true), QString("option/high"));
    if (level != -2)
        w->preset()->setCurrentLevel(level);
    QCOMPARE(w->presetProperty().parameters(), expected);
}

// A preset appears in a batch as one choice list. Item data is the level plus 1: data 1 selects
// level 0 with amount 20, and data 3 selects level 2 with radius 75. The four items are thus the
// three levels and one more entry.
void TestToneWorkers::presetAsBatchChoice()
{
    FilterVignetteWorker vignette;
    QList<FilterBatchParameter*> parameters = vignette.batchParameters();
    QCOMPARE(parameters.size(), 1);
    auto* combo = dynamic_cast<FilterBatchComboParameter*>(parameters.first());
    QVERIFY(combo);
    QCOMPARE(combo->name(), QString("amount"));
    QCOMPARE(combo->title(), QString("filter/vignette"));
    QCOMPARE(combo->items().size(), 4);
    combo->setCurrentData(1);
    QCOMPARE(vignette.propertyFromBatchParameters(parameters).value("amount").toInt(), 20);
    // Reading the property from the batch parameters also moves the worker's own preset to the
    // chosen level.
    QCOMPARE(vignette.preset()->currentLevel(), 0);
    // The caller owns the parameter objects. qDeleteAll() leaves the dead pointers in the list, so
    // both the list and combo are assigned anew before their next use.
    qDeleteAll(parameters);

    FilterBloomWorker bloom;
    parameters = bloom.batchParameters();
    combo = dynamic_cast<FilterBatchComboParameter*>(parameters.first());
    QVERIFY(combo);
    QCOMPARE(combo->title(), QString("filter/bloom"));
    combo->setCurrentData(3);
    QCOMPARE(bloom.propertyFromBatchParameters(parameters).value("radius").toInt(), 75);
    qDeleteAll(parameters);
}

// The factors are scaled so that the smallest one is 1. The tint row follows from the 6500 row:
// green becomes 1.0 * 1.2 = 1.2, red at 1.00055 is now the smallest, and dividing by it gives 1.0,
// 1.2 / 1.00055 = 1.19934 and 1.00164 / 1.00055 = 1.00109.
void TestToneWorkers::multipliers_data()
{
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("greenFactor");
    QTest::addColumn<double>("blue");
    // Worked through the daylight-locus formulas by hand (single-precision RGB step).
    QTest::newRow("2000 first range") << 2000.0 << 1.0 << 1.0 << 3.96172 << 44.01493;
    QTest::newRow("4000 first range") << 4000.0 << 1.0 << 1.0 << 1.48234 << 2.79609;
    QTest::newRow("4001 second range") << 4001.0 << 1.0 << 1.0 << 1.48262 << 2.79749;
    QTest::newRow("6500 close to neutral") << 6500.0 << 1.0 << 1.00055 << 1.0 << 1.00164;
    QTest::newRow("7001 third range") << 7001.0 << 1.0 << 1.11831 << 1.07050 << 1.0;
    QTest::newRow("12000") << 12000.0 << 1.0 << 1.98318 << 1.52345 << 1.0;
    QTest::newRow("green tint 1.2") << 6500.0 << 1.2 << 1.0 << 1.19934 << 1.00109;
}

void TestToneWorkers::multipliers()
{
    QFETCH(double, temperature);
    QFETCH(double, green);
    QFETCH(double, red);
    QFETCH(double, greenFactor);
    QFETCH(double, blue);
    // The function takes the temperature by reference and may write a limited value back, so it
    // needs a variable. Inside the range the value must stay as it was.
    double t = temperature;
    const WhiteBalanceMultipliers m = temperatureToMultipliers(t, green);
    QCOMPARE(t, temperature);
    QVERIFY2(std::abs(m.red - red) < 2e-4, qPrintable(QString::number(m.red, 'f', 6)));
    QVERIFY2(std::abs(m.green - greenFactor) < 2e-4, qPrintable(QString::number(m.green, 'f', 6)));
    // Blue gets a relative tolerance because it grows large at low temperatures: at 2000 the limit
    // is 2e-4 * 44.01493, about 0.0088. For the other two factors a fixed limit is enough.
    QVERIFY2(std::abs(m.blue - blue) < 2e-4 * blue, qPrintable(QString::number(m.blue, 'f', 6)));
}

// A temperature above the range is lowered to 12000, and the caller sees this in its own variable.
// The factors can be compared exactly, since both calls end up computing from the same
// temperature.
void TestToneWorkers::multipliersLimitTheTemperature()
{
    double t = 13000.0;
    const WhiteBalanceMultipliers m = temperatureToMultipliers(t, 1.0);
    QCOMPARE(t, 12000.0);
    double limit = 12000.0;
    const WhiteBalanceMultipliers at = temperatureToMultipliers(limit, 1.0);
    QCOMPARE(m.red, at.red);
    QCOMPARE(m.blue, at.blue);
}

void TestToneWorkers::gainTable()
{
    WhiteBalanceEngine engine;
    engine.prepare(0, 0, 6500, 1.0, 0.5, 1.0, 1.0);
    const WhiteBalanceEngine::Develop& d = engine.develop();
    QCOMPARE(d.blackPoint, 0);
    QCOMPARE(d.whitePoint, 256);
    // Entry 0 must be exactly 0, while the others are compared with a tolerance. The table climbs
    // steeply at the dark end, from 0.50 at 1 to 0.97 at 20, and is flat from 30 to 255.
    QCOMPARE(d.gain[0], 0.0f);
    QVERIFY(std::abs(d.gain[1] - 0.50f) < 0.01f);
    QVERIFY(std::abs(d.gain[10] - 0.76f) < 0.01f);
    QVERIFY(std::abs(d.gain[20] - 0.97f) < 0.01f);
    for (int i = 30; i < 256; ++i)
        QVERIFY(std::abs(d.gain[i] - 0.996f) < 0.001f);
}

void TestToneWorkers::estimateMakesThePickedColourNeutral_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::newRow("warm") << 200 << 180 << 140;
    QTest::newRow("cool") << 120 << 140 << 190;
    QTest::newRow("green cast") << 130 << 170 << 140;
    QTest::newRow("magenta cast") << 170 << 120 << 160;
}

void TestToneWorkers::estimateMakesThePickedColourNeutral()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    FilterWhiteBalanceWorker worker;
    // The picture is filled with the picked colour itself, so one pixel is enough to judge the
    // result. In the warm row the channels start up to 60 apart (200 against 140) and must end
    // within 3 of each other.
    const QImage out = runWorker(worker, 3, solid(8, 4, qRgb(r, g, b)), {{"color", colourInt(r, g, b)}});
    const quint32 p = px(out, 3, 2);
    const int R = qRed(p), G = qGreen(p), B = qBlue(p);
    QVERIFY2(qAbs(R - G) <= 3 && qAbs(G - B) <= 3 && qAbs(R - B) <= 3,
             qPrintable(QString("%1 %2 %3").arg(R).arg(G).arg(B)));
    QCOMPARE(qAlpha(p), 255);
}

void TestToneWorkers::greyPickLiesWhereRedAndBlueMatch()
{
    const WhiteBalanceEstimate e = estimateTemperature(qRgb(128, 128, 128));
    // The estimate is const, so its temperature is copied into a variable that the function can
    // write to.
    double t = e.temperature;
    const WhiteBalanceMultipliers m = temperatureToMultipliers(t, 1.0);
    // The limit leaves room for a temperature close to neutral: at 6500 the factors 1.00055 and
    // 1.00164 have a ratio of about 0.9989, which passes.
    QVERIFY2(std::abs(m.red / m.blue - 1.0) < 0.005, qPrintable(QString::number(e.temperature)));
    QVERIFY(std::abs(e.green - 1.0) < 0.01);
}

// Each of these colours has a zero in red, green or both. A ratio with a zero channel can turn
// infinite or NaN, and such a value would spread into the multipliers and from there into each
// pixel.
void TestToneWorkers::pickWithoutRedOrGreenStaysFinite_data()
{
    QTest::addColumn<int>("colour");
    QTest::newRow("no red") << colourInt(0, 120, 200);
    QTest::newRow("no green") << colourInt(200, 0, 90);
    QTest::newRow("only blue") << colourInt(0, 0, 255);
    QTest::newRow("only red") << colourInt(255, 0, 0);
}

void TestToneWorkers::pickWithoutRedOrGreenStaysFinite()
{
    QFETCH(int, colour);
    const WhiteBalanceEstimate e = estimateTemperature(QRgb(colour));
    QVERIFY(std::isfinite(e.temperature));
    QVERIFY(std::isfinite(e.green));
    // Green is itself a factor in the multipliers, so being finite isn't enough; it has to be
    // above 0 too.
    QVERIFY(e.green > 0);
    WhiteBalanceEngine engine;
    engine.prepare(0, 0, e.temperature, e.green, 0.5, 1.0, 1.0);
    const WhiteBalanceEngine::Develop& d = engine.develop();
    QVERIFY(std::isfinite(d.multipliers.red) && std::isfinite(d.multipliers.green) && std::isfinite(d.multipliers.blue));
    FilterWhiteBalanceWorker worker;
    const QImage src = generatedPicture(30, 20, 8);
    const QImage out = runWorker(worker, 3, src, {{"color", colour}});
    QCOMPARE(out.size(), src.size());
    QVERIFY(channelsWithinAlpha(out));
    // The extreme colour has to give the same picture with 16 bands as with 3.
    QCOMPARE(runWorker(worker, 16, src, {{"color", colour}}), out);
}

void TestToneWorkers::applyKeepsAlpha_data()
{
    QTest::addColumn<bool>("luminosity");
    QTest::newRow("plain") << false;
    QTest::newRow("luminosity kept") << true;
}

void TestToneWorkers::applyKeepsAlpha()
{
    QFETCH(bool, luminosity);
    WhiteBalanceEngine engine;
    engine.setPreserveLuminosity(luminosity);
    const WhiteBalanceEstimate e = estimateTemperature(qRgb(90, 140, 230));
    engine.prepare(0, 0, e.temperature, e.green, 0.5, 1.0, 1.0);
    // A fully transparent pixel has to stay 0, with no colour left behind at alpha 0.
    QCOMPARE(engine.apply(0u), 0u);
    for (int a : {1, 40, 128, 254, 255})
        for (int v : {0, 1, 17, 90, 200, 255}) {
            // Limiting each channel to alpha keeps the input valid as a premultiplied pixel. With
            // a = 128 and v = 200 the pixel is red 128, green min(55, 128) = 55 and blue 64.
            const int c = qMin(v, a);
            const QRgb out = engine.apply(qRgba(c, qMin(255 - v, a), c / 2, a));
            QCOMPARE(qAlpha(out), a);
            QVERIFY(qRed(out) <= a && qGreen(out) <= a && qBlue(out) <= a);
        }
}

void TestToneWorkers::preserveLuminosity()
{
    WhiteBalanceEngine engine;
    engine.setPreserveLuminosity(true);
    const WhiteBalanceEstimate e = estimateTemperature(qRgb(220, 160, 100));
    engine.prepare(0, 0, e.temperature, e.green, 0.5, 1.0, 1.0);
    // The second engine gets the same values but not the luminosity setting. It shows that the
    // setting has an effect: if both engines agreed on all three colours, changed would stay 0 and
    // the test would fail.
    WhiteBalanceEngine plain;
    plain.prepare(0, 0, e.temperature, e.green, 0.5, 1.0, 1.0);
    int changed = 0;
    for (const QRgb in : {qRgb(200, 120, 60), qRgb(90, 100, 140), qRgb(40, 60, 30)}) {
        const QRgb out = engine.apply(in);
        const int before = ColorUtil::luminance(qRed(in), qGreen(in), qBlue(in));
        // One level of difference is allowed, since luminance and channels are whole numbers here.
        QVERIFY(qAbs(ColorUtil::luminance(qRed(out), qGreen(out), qBlue(out)) - before) <= 1);
        if (plain.apply(in) != out)
            ++changed;
    }
    QVERIFY(changed > 0);
}

void TestToneWorkers::whiteBalanceWithoutColourCopies()
{
    FilterWhiteBalanceWorker worker;
    const QImage src = generatedPicture(20, 10, 3);
    // A colour of 0 and a missing colour key both mean that nothing was picked, and the source
    // must come back unchanged.
    QCOMPARE(runWorker(worker, 3, src, {{"color", 0}}), src);
    QCOMPARE(runWorker(worker, 3, src, {}), src);
}

void TestToneWorkers::vignetteWorker()
{
    FilterVignetteWorker worker;
    const QImage src = solid(120, 80, 0xffc0c0c0u);
    QCOMPARE(runWorker(worker, 3, src, {{"amount", 0}}), src);
    // The high level (amount 80) puts the corners beyond the outer radius: 72 % black there.
    worker.preset()->setCurrentLevel(2);
    const QImage out = runWorker(worker, 3, src, worker.presetProperty().parameters());
    // The pixel at (60, 40) lies in the middle of the 120 by 80 picture, inside the part the
    // vignette leaves alone.
    QCOMPARE(px(out, 60, 40), 0xffc0c0c0u);
    QCOMPARE(px(out, 0, 0), ColorUtil::blendPixel(0xffc0c0c0u, 0xff000000u, ColorUtil::Normal, 72));
    // Blend type 1 fades to white where the preset's 0 fades to black. This run uses 16 bands and
    // looks at the opposite corner, so the last band is covered as well.
    const QImage white = runWorker(worker, 16, src, {{"amount", 80}, {"size", 0}, {"blendType", 1}});
    QCOMPARE(px(white, 119, 79), ColorUtil::blendPixel(0xffc0c0c0u, 0xffffffffu, ColorUtil::Normal, 72));
    QCOMPARE(px(white, 60, 40), 0xffc0c0c0u);
}

void TestToneWorkers::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("worker");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("bloom") << "bloom" << QVariantMap{{"radius", 30}, {"contrast", 60}, {"alpha", 70}, {"blendMode", "screen"}};
    // This row has no contrast key, so the worker must also cope with that value missing.
    QTest::newRow("bloom without contrast") << "bloom" << QVariantMap{{"radius", 80}, {"alpha", 50}, {"blendMode", "overlay"}};
    QTest::newRow("white balance") << "whitebalance" << QVariantMap{{"color", colourInt(210, 170, 120)}};
    QTest::newRow("white balance luminosity")
        << "whitebalance" << QVariantMap{{"color", colourInt(100, 150, 210)}, {"preserve_luminosity", true}};
}

void TestToneWorkers::sameResultForAnyBandCount()
{
    QFETCH(QString, worker);
    QFETCH(QVariantMap, parameters);
    // Any name other than "bloom" gets the white balance worker, so a new worker in the table
    // needs its own branch here.
    std::unique_ptr<FilterWorker> w;
    if (worker == "bloom")
        w.reset(new FilterBloomWorker);
    else
        w.reset(new FilterWhiteBalanceWorker);
    // Translucent parts included: no channel may end above its alpha.
    const QImage src = generatedPicture(73, 45, 9);
    // The run with one band is the reference. The 45 rows don't divide evenly by 16, so bands of
    // unequal height are tested too.
    const QImage one = runWorker(*w, 1, src, parameters);
    // A worker that only copied its input would agree for each band count, so the result must
    // first differ from the source.
    QVERIFY(one != src);
    QVERIFY(channelsWithinAlpha(one));
    QCOMPARE(runWorker(*w, 3, src, parameters), one);
    QCOMPARE(runWorker(*w, 16, src, parameters), one);
}

QTEST_MAIN(TestToneWorkers)
#include "tst_toneworkers.moc"
