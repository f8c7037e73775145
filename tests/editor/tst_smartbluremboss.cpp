// The smart blur and embossing workers (the selective Gaussian, the smoothing-and-restore forms,
// the grey relief) and their pages: controls, stored actions, presets, cancelled previews and
// the recorded step replayed through the macro table.
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/basic/EditorPropertyEmbossing.h"
#include "editor/basic/EditorPropertySmartBlur.h"
#include "editor/basic/FilterEmbossingWorker.h"
#include "editor/workers/FilterSmartBlurWorker.h"
#include "editor/filter/FilterWorkerPreset.h"

#include "common/widgets/CoSlider.h"
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The worker outlives this call but the controller is a local, so the worker is detached again
// before returning; otherwise it would keep a pointer to a dead object. That also lets a test run
// one worker several times with different thread counts.
QImage throughWorker(FilterWorker& worker, int threads, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage out = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return out;
}

// Soft vertical bands with a sharp step in the middle: blurs change the bands, not the step.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The left half holds 40 to 54 and the right half 200 to 214, so neighbours within a
            // half differ by at most 14 while the step is at least 146. At (0, 0) v is 40, giving
            // the colour (40, 40, 215). The pixels are opaque, so the premultiplied format stores
            // these values unchanged.
            const int v = x < w / 2 ? 40 + (x * 7 + y * 3) % 15 : 200 + (x * 5 + y) % 15;
            image.setPixel(x, y, qRgb(v, v / 2 + 20, 255 - v));
        }
    return image;
}

// The relief of one pixel as the mask and the edge rule give it, in the kernel's float order.
quint32 reliefOf(const QImage& src, int x, int y, float amount, float bias)
{
    const int w = src.width(), h = src.height();
    // The two ends differ: -1 becomes 1, a mirror that does not repeat the edge pixel, while n
    // becomes n - 1, which does repeat it. The mask reaches one pixel out, so a single fold is
    // enough. The picture must be at least two pixels wide and high, because -1 maps to 1.
    auto fold = [](int i, int n) { return i < 0 ? -i : (i < n ? i : n - 1); };
    auto at = [&](int dx, int dy) { return px(src, fold(x + dx, w), fold(y + dy, h)); };
    int c[3];
    for (int ch = 0; ch < 3; ++ch) {
        // Channel 0 is blue, 1 green and 2 red, following the 0xAARRGGBB layout; the grey weights
        // further down are matched to that order.
        const int s = 8 * ch;
        auto v = [&](quint32 p) { return float((p >> s) & 0xff); };
        // Three neighbours above and to the left count +1, three below and to the right count -1,
        // and the centre is not read. On a flat area the sum is 0.
        const float sum = v(at(-1, -1)) + v(at(-1, 0)) + v(at(0, -1)) - v(at(1, 0)) - v(at(0, 1)) - v(at(1, 1));
        // An amount of 10 is a gain of 1, and the bias shifts the mid grey of 128. With amount 20,
        // bias -40 and a sum of 30 this gives 30 * 2 + 88 = 148. The tests compare exactly, so
        // regrouping the operations or computing in double could move a result by one level.
        const float r = sum * (amount / 10.0f) + (bias + 128.0f);
        // The limits are applied while the value is still a float, and what lies between them is
        // truncated, not rounded.
        c[ch] = r <= 0 ? 0 : (r >= 255 ? 255 : int(r));
    }
    const int a = int(px(src, x, y) >> 24);
    // In premultiplied format a colour channel may not exceed alpha, so the grey is capped at the
    // source pixel's alpha. The weighted sum is truncated as well, which can cost one level even
    // when all three channels are equal.
    const int g = std::min(int(float(c[1]) * 0.715f + float(c[2]) * 0.213f + float(c[0]) * 0.072f), a);
    return (quint32(a) << 24) | (quint32(g) << 16) | (quint32(g) << 8) | quint32(g);
}

// Two flat halves (70 and 180) with noise of up to 12 levels in each channel.
QImage noisyEdge(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed makes repeated runs of the same build draw the same noise, so the limits in the
    // tests do not meet a new picture each time.
    quint32 s = 12345;
    auto noise = [&s]() {
        s = s * 1664525u + 1013904223u;
        // The top byte modulo 25 gives 0 to 24, and taking off 12 gives -12 to 12. The halves
        // therefore span 58 to 82 and 168 to 192, well inside a byte, so no channel wraps in qRgb.
        return int(s >> 24) % 25 - 12;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = x < w / 2 ? 70 : 180;
            image.setPixel(x, y, qRgb(v + noise(), v + noise(), v + noise()));
        }
    return image;
}

// The spread of red over the columns [from, to) of the picture.
double redSpread(const QImage& image, int from, int to)
{
    // Standard deviation, computed as the mean of the squares minus the square of the mean. The
    // range must hold at least one column, or n stays 0 and the division has no meaning.
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x) {
            const double v = qRed(image.pixel(x, y));
            sum += v;
            squares += v * v;
            ++n;
        }
    const double mean = sum / n;
    // On a flat area rounding can leave the difference slightly below zero, and the square root of
    // that would be NaN; hence the floor at 0.
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// Mean red over the columns [from, to), all rows included. The range may be a single column, which
// is how the pixels right beside a step are measured.
double redMean(const QImage& image, int from, int to)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x)
            sum += qRed(image.pixel(x, y));
    return sum / (image.height() * (to - from));
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. The worker tests call the filters directly with
// parameter maps, while the page tests drive the widgets and check what they send, so a failure in
// both groups points to the filter first.
class TestSmartBlurEmboss : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. QSignalSpy keeps signal arguments as QVariants, which
    // needs their types registered beforehand.
    void initTestCase() { ActionProperty::registerMetaType(); }

    // ---- smart blur worker ----
    void smartBlurPresetLevels();
    void selectiveBlurKeepsALoneSpot_data();
    void selectiveBlurKeepsALoneSpot();
    void medianStrengthFollowsTheShorterSide_data();
    void medianStrengthFollowsTheShorterSide();
    void blurThenRestore();
    void otherTypesKeepThePicture_data();
    void otherTypesKeepThePicture();

    // ---- embossing worker ----
    void embossUniformAreaIsTheBiasGrey_data();
    void embossUniformAreaIsTheBiasGrey();
    void embossFollowsTheMask_data();
    void embossFollowsTheMask();

    // ---- smart blur page ----
    void smartBlurPageOpensOnTheDefaultLevel();
    void smartBlurDefaultsSmoothNoiseAndKeepTheEdge();
    void smartBlurPageStoredActions_data();
    void smartBlurPageStoredActions();
    void smartBlurPagePresets();
    void smartBlurPageCancel();

    // ---- embossing page ----
    void embossPageControlsAndReplay();
    void embossPageStoredActions_data();
    void embossPageStoredActions();
    void applyRecordsTheStep_data();
    void applyRecordsTheStep();
};

void TestSmartBlurEmboss::smartBlurPresetLevels()
{
    FilterSmartBlurWorker worker;
    FilterWorkerPreset* preset = worker.preset();
    QVERIFY(preset);
    QCOMPARE(preset->levelCount(), 7);
    // Levels are indexed from 0 but named from 1, so the default index 2 is the level called "3",
    // with a radius of 3 * 3 = 9.
    QCOMPARE(preset->defaultLevel(), 2);
    QCOMPARE(preset->currentLevel(), 2);
    for (int n = 1; n <= 7; ++n) {
        QCOMPARE(preset->levelName(n - 1, false), QString::number(n));
        QCOMPARE(preset->levelValue(n - 1), 3 * n);
    }
    // No scaling to the picture: a big one still gets 9.
    worker.setImageSize(QSize(6000, 4000));
    const ActionProperty property = worker.presetProperty();
    // Only the radius is in the preset, so choosing a level says nothing about the type.
    QCOMPARE(property.parameters().keys(), QStringList{"radius"});
    QCOMPARE(property.value("radius").type(), QVariant::Int);
    QCOMPARE(property.value("radius").toInt(), 9);
}

void TestSmartBlurEmboss::selectiveBlurKeepsALoneSpot_data()
{
    QTest::addColumn<int>("spot");
    QTest::addColumn<bool>("kept");
    QTest::newRow("21 above its neighbours: kept") << 121 << true;
    QTest::newRow("60 above: kept") << 160 << true;
    // Together with the 121 row this pins the limit from both sides: a difference of 21 stays out
    // of the average, one of exactly 20 still goes in.
    QTest::newRow("20 above: averaged in") << 120 << false;
}

void TestSmartBlurEmboss::selectiveBlurKeepsALoneSpot()
{
    QFETCH(int, spot);
    QFETCH(bool, kept);
    // A grey field of 100 with one pixel brighter in red only.
    QImage src = solid(15, 11, grey(100));
    src.setPixel(7, 5, qRgb(spot, 100, 100));
    FilterSmartBlurWorker worker;
    for (int threads : {1, 3}) {
        // No type is passed, so this is the form the worker takes when only a radius is given. The
        // 11 rows are run with one thread and then with three, and both must satisfy the same
        // checks.
        const QImage out = throughWorker(worker, threads, src, {{"radius", 3.0}});
        QCOMPARE(out.size(), src.size());
        if (kept)
            QCOMPARE(qRed(out.pixel(7, 5)), spot);
        else
            QVERIFY(qRed(out.pixel(7, 5)) < spot);
        // The other channels and the far field stay as they were.
        QCOMPARE(qGreen(out.pixel(7, 5)), 100);
        // The corner is 7 columns and 5 rows from the spot, beyond the radius of 3.
        QCOMPARE(out.pixel(0, 0), src.pixel(0, 0));
        // Out of reach of the spot's neighbours when it differs by more than 20.
        if (kept)
            QCOMPARE(qRed(out.pixel(8, 5)), 100);
    }
}

void TestSmartBlurEmboss::medianStrengthFollowsTheShorterSide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("amount");
    // The rows fit 4 * radius * shorter side / 960: here 4 * 10 * 0.5 = 20. Going by the longer
    // side of 700 would give 29.
    QTest::newRow("480 shorter side, radius 10: 20") << QSize(700, 480) << 10 << 20;
    QTest::newRow("960: 4 x radius") << QSize(960, 1280) << 10 << 40;
    QTest::newRow("1920: twice that") << QSize(2560, 1920) << 3 << 24;
    // 4 * 5 * 100 / 960 is 2.08, which comes out as 2.
    QTest::newRow("100: truncated") << QSize(100, 100) << 5 << 2;
    // The formula gives 2.5e10 here, far past what an int holds, so the result must stop at the
    // largest int instead of overflowing.
    QTest::newRow("a wild radius stays inside int") << QSize(4000, 3000) << 2000000000 << 2147483647;
}

void TestSmartBlurEmboss::medianStrengthFollowsTheShorterSide()
{
    QFETCH(QSize, size);
    QFETCH(int, radius);
    QFETCH(int, amount);
    QCOMPARE(FilterSmartBlurWorker::medianAmount(size, radius), amount);
}

void TestSmartBlurEmboss::blurThenRestore()
{
    // Type 2: the framework's blur of radius / 5, then the restore where it changed too much.
    const QImage src = bands(40, 30);
    // The blur kernel works in two passes and gets this image by pointer through its parameters,
    // so it has to stay alive until runKernel returns.
    QImage temp;
    const QImage blurred =
            runKernel(1, "Blur", src, {{"radius", 2.0}, {"tempImage", ptr(&temp)}}, KernelWorker::RowsThenColumns);
    // If the blur left the picture alone, the comparisons below would hold without proving
    // anything.
    QVERIFY(blurred != src);
    for (int threshold : {0, 30, 80}) {
        // The expected picture is put together from the two kernels by hand. The blur ran with 10
        // / 5 = 2, but the restore gets the full radius of 10, the sharp source and the blurred
        // picture.
        const QImage expected = runKernel(1, "AdaptiveSmooth", src, {{"radius", 10.0}, {"threshold", threshold}},
                                          KernelWorker::Rows, blurred);
        FilterSmartBlurWorker worker;
        // The same worker is run twice, so nothing left over from the first run may change the
        // second.
        for (int threads : {1, 4})
            QCOMPARE(throughWorker(worker, threads, src, {{"type", 2}, {"radius", 10.0}, {"threshold", threshold}}),
                     expected);
        // The step is large: the restore brings it back near its sharp values.
        QVERIFY(expected != blurred);
    }
    // Type 1 keeps the size and format whatever the median gives.
    FilterSmartBlurWorker worker;
    const QImage median = throughWorker(worker, 2, src, {{"type", 1}, {"radius", 10.0}, {"threshold", 50}});
    QCOMPARE(median.size(), src.size());
    QCOMPARE(median.format(), QImage::Format_ARGB32_Premultiplied);
}

void TestSmartBlurEmboss::otherTypesKeepThePicture_data()
{
    // The column holds a QVariant so that the value goes into the parameter map as it stands. The
    // rows cover the number just after type 2, a negative one and one far out.
    QTest::addColumn<QVariant>("type");
    QTest::newRow("3") << QVariant(3);
    QTest::newRow("-1") << QVariant(-1);
    QTest::newRow("1000") << QVariant(1000);
}

void TestSmartBlurEmboss::otherTypesKeepThePicture()
{
    QFETCH(QVariant, type);
    const QImage src = generatedPicture(23, 17, 4);
    FilterSmartBlurWorker worker;
    // A radius is still passed, so it is the type alone that leaves the picture untouched.
    QCOMPARE(throughWorker(worker, 2, src, {{"type", type}, {"radius", 5.0}}), src);
}

void TestSmartBlurEmboss::embossUniformAreaIsTheBiasGrey_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("level");
    QTest::newRow("default: 128") << QVariantMap{{"amount", 10.0}, {"bias", 0.0}} << 128;
    QTest::newRow("bias 30: 158") << QVariantMap{{"amount", 20.0}, {"bias", 30.0}} << 158;
    QTest::newRow("bias -28: 100") << QVariantMap{{"amount", 1.0}, {"bias", -28.0}} << 100;
    QTest::newRow("bias 72: 200") << QVariantMap{{"amount", 5.0}, {"bias", 72.0}} << 200;
    // An empty map has to draw the same grey as bias 0. The amount cannot show in this test,
    // because it multiplies a sum of 0.
    QTest::newRow("no parameters: 128") << QVariantMap() << 128;
}

void TestSmartBlurEmboss::embossUniformAreaIsTheBiasGrey()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, level);
    // The mask's weights add up to 0: whatever the colour, a flat area is the mid grey. (The
    // grey weights in single precision truncate some levels one lower, 28 to 27: the rows
    // keep to levels they hold.)
    FilterEmbossingWorker worker;
    QVERIFY(!worker.isPlaceholder());
    // The three channels of the source differ, so an equal grey in the result cannot be the source
    // colour passed through. The loop takes in the border pixels too, whose folded neighbours have
    // the same colour.
    const QImage out = throughWorker(worker, 3, solid(12, 9, 0xff3080c0u), parameters);
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(px(out, x, y), grey(level));
}

void TestSmartBlurEmboss::embossFollowsTheMask_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("bias");
    QTest::newRow("10, 0") << 10.0 << 0.0;
    QTest::newRow("20, -40") << 20.0 << -40.0;
    // A gain of 0.3 around a mid grey of 203, against a gain of 2 around 88 in the row above: one
    // row flattens the relief near white, the other drives it towards both limits.
    QTest::newRow("3, 75") << 3.0 << 75.0;
}

void TestSmartBlurEmboss::embossFollowsTheMask()
{
    QFETCH(double, amount);
    QFETCH(double, bias);
    // Every pixel, the edges with their mirrored neighbours, and translucent pixels limited
    // to their alpha.
    const QImage src = generatedPicture(9, 7, 6);
    FilterEmbossingWorker worker;
    const QVariantMap parameters{{"amount", amount}, {"bias", bias}};
    for (int threads : {1, 4}) {
        const QImage out = throughWorker(worker, threads, src, parameters);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                QCOMPARE(px(out, x, y), reliefOf(src, x, y, float(amount), float(bias)));
    }
    // The macro table's step draws the same.
    QCOMPARE(replayThroughMacroTable("Embossing", src, parameters), throughWorker(worker, 2, src, parameters));
}

void TestSmartBlurEmboss::smartBlurPageOpensOnTheDefaultLevel()
{
    const QImage photo = bands(120, 90);
    PageEditor editor(photo);
    // The page is declared after the editor, so it is destroyed first, while the area it was given
    // still exists. The cast yields null when the factory returns another kind of page.
    std::unique_ptr<EditorPropertySmartBlur> page(qobject_cast<EditorPropertySmartBlur*>(
            EditorPropertyFactory::create("SmartBlur", editor.area, editor.area)));
    QVERIFY(page);
    // The spy has to be in place before the page is shown and activated, because the first preview
    // request goes out then and is counted below.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(page->presetsButton() && page->splitToggle() && page->applyButton() && page->cancelButton());
    CoSliderBox* box = page->radiusBox();
    QCOMPARE(box->slider()->label(), QStringLiteral("radius (px)"));
    QVERIFY(!box->isDecimal());
    QVERIFY(!box->hasTracking());
    QCOMPARE(box->minimum(), 1.0);
    QCOMPARE(box->maximum(), 30.0);
    // The radius of the default preset level, index 2.
    QCOMPARE(box->value(), 9.0);
    // The full-size photo, one cancelable preview.
    QVERIFY(!page->isPreviewScaled());
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(4).toInt(), 1);
    QCOMPARE(requests.at(0).at(2).value<QImage>().size(), photo.size());
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.name(), QStringLiteral("SmartBlur"));
    QCOMPARE(sent.text(), QStringLiteral("filter/smartblur"));
    // The page sends a double although its box holds whole numbers and the preset stores an int.
    QCOMPARE(sent.value("radius").type(), QVariant::Double);
    QCOMPARE(sent.value("radius").toDouble(), 9.0);
    // Without a type the worker takes the same form as in selectiveBlurKeepsALoneSpot.
    QVERIFY(!sent.contains("type"));
    // The preview does not finish within activate(), so the result may only be read once the page
    // has settled.
    QVERIFY(pageSettled(page.get()));
    const QImage result = page->previewResultImage();
    // QImage counts a different format as a difference, so both sides need the same one; otherwise
    // this check could pass on a picture that was not blurred at all.
    QVERIFY(result != photo.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The recorded step replayed through the macro table draws the same picture.
    QCOMPARE(replayThroughMacroTable(sent, photo), result);

    // A committed change runs again with the new radius.
    box->setValue(4);
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("radius").toDouble(), 4.0);
    QVERIFY(pageSettled(page.get()));
}

// The page as it opens, on a noisy photo: the flat areas come out much smoother and the step
// between them stays as sharp and as high as it was.
void TestSmartBlurEmboss::smartBlurDefaultsSmoothNoiseAndKeepTheEdge()
{
    // Columns 0 to 39 are dark and 40 to 79 light. With the noise the halves are still at least
    // 168 - 82 = 86 levels apart, far over the limit of 20, so the blur should not average across
    // the step.
    const QImage photo = noisyEdge(80, 40);
    PageEditor editor(photo);
    std::unique_ptr<EditorPropertySmartBlur> page(qobject_cast<EditorPropertySmartBlur*>(
            EditorPropertyFactory::create("SmartBlur", editor.area, editor.area)));
    QVERIFY(page);
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(pageSettled(page.get()));
    const QImage result = page->previewResultImage();
    QCOMPARE(result.size(), photo.size());
    // Four columns are left out at the picture's border and at the step. Noise spread evenly over
    // -12 to 12 has a deviation of about 7.2, so the result has to fall below roughly 3.6.
    const double before = redSpread(photo, 4, 36), after = redSpread(result, 4, 36);
    QVERIFY2(after < before / 2, qPrintable(QString("spread %1 -> %2").arg(before).arg(after)));
    QVERIFY(redSpread(result, 44, 76) < redSpread(photo, 44, 76) / 2);
    // The last column of the dark half and the first of the light one keep their levels.
    QVERIFY(std::abs(redMean(result, 39, 40) - 70) < 6);
    // Averaging across the step would pull these columns towards 125, far outside the 6 levels
    // allowed.
    QVERIFY(std::abs(redMean(result, 40, 41) - 180) < 6);
    page->deactivate();
}

void TestSmartBlurEmboss::smartBlurPageStoredActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("radius");
    QTest::newRow("4") << QVariantMap{{"radius", 4.0}} << 4.0;
    QTest::newRow("12 as an int") << QVariantMap{{"radius", 12}} << 12.0;
    QTest::newRow("6.6 rounds") << QVariantMap{{"radius", 6.6}} << 7.0;
    QTest::newRow("past the range") << QVariantMap{{"radius", 1.0e12}} << 30.0;
    // NaN compares false with everything, so an ordinary range check may not catch it; the page
    // still has to land on the lower end.
    QTest::newRow("not a number") << QVariantMap{{"radius", std::nan("")}} << 1.0;
    QTest::newRow("text") << QVariantMap{{"radius", "wide"}} << 1.0;
    // The expected 1 instead of 9 shows that a stored action without a radius does not fall back
    // on the default level.
    QTest::newRow("other keys only: the level's radius is replaced") << QVariantMap{{"type", 2}} << 1.0;
}

void TestSmartBlurEmboss::smartBlurPageStoredActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, radius);
    PageEditor editor(bands(60, 40));
    auto page = openShownPage<EditorPropertySmartBlur>(editor, "SmartBlur",
                                                       ActionProperty(QStringLiteral("SmartBlur"), stored));
    QVERIFY(page);
    QCOMPARE(page->radiusBox()->value(), radius);
    // The action is built from the controls, not handed back as stored: in the row that stores
    // only type 2, the type is gone and the radius is there.
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("radius").toDouble(), radius);
    QVERIFY(!built.contains("type"));
    QVERIFY(pageSettled(page.get()));
}

void TestSmartBlurEmboss::smartBlurPagePresets()
{
    PageEditor editor(bands(60, 40));
    auto page = openShownPage<EditorPropertySmartBlur>(editor, "SmartBlur");
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 7);
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->text(), QString::number(i + 1));
        QCOMPARE(actions[i]->isChecked(), i == 2);
    }
    // Created after the opening preview has settled, so the count below covers the chosen preset
    // alone.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Index 4 is the level named "5", with radius 15. The box changes and a preview starts, yet
    // only one request may go out.
    page->choosePreset(actions[4]);
    QCOMPARE(page->radiusBox()->value(), 15.0);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("radius").toDouble(), 15.0);
    actions = page->presetMenuActions(&owner);
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(actions[i]->isChecked(), i == 4);
    // A radius no level has checks none.
    page->radiusBox()->setValue(10);
    // 10 lies between the levels 9 and 12, and the nearer one must not be checked. The actions are
    // fetched again after a change, so the checks are read from the new list and not from the
    // earlier one.
    actions = page->presetMenuActions(&owner);
    QVERIFY(std::none_of(actions.begin(), actions.end(), [](QAction* a) { return a->isChecked(); }));
    QVERIFY(pageSettled(page.get()));
}

void TestSmartBlurEmboss::smartBlurPageCancel()
{
    PageEditor editor(bands(60, 40));
    // The very first preview cancelled: nothing to go back to, the page closes.
    {
        // The inner scope destroys this page before the next one opens on the same editor.
        std::unique_ptr<EditorPropertySmartBlur> page(qobject_cast<EditorPropertySmartBlur*>(
                EditorPropertyFactory::create("SmartBlur", editor.area, editor.area)));
        editor.host.show();
        page->show();
        page->activate();
        QCOMPARE(page->stateHolder()->captureCount(), 0);
        // A null image reports a cancelled run. It is passed in by hand while no finished state
        // has been captured, as the count of 0 shows.
        page->processFinished(QImage(), page->buildActionProperty(false), 1);
        QVERIFY(!page->isActive());
        // The run that activate() started may still be going, so the test waits for it before the
        // page is destroyed.
        QVERIFY(pageSettled(page.get()));
    }
    auto page = openShownPage<EditorPropertySmartBlur>(editor, "SmartBlur");
    QVERIFY(pageSettled(page.get()));
    // Kept to compare with after the cancel: this picture belongs to the radius of 9 that the page
    // opened with.
    const QImage finished = page->previewResultImage();
    QVERIFY(!finished.isNull());
    page->radiusBox()->setValue(25);
    // The run cancelled: the radius goes back to the finished preview's, whose picture stays.
    page->processFinished(QImage(), page->buildActionProperty(false), 1);
    QVERIFY(page->isActive());
    QCOMPARE(page->radiusBox()->value(), 9.0);
    QCOMPARE(page->previewResultImage(), finished);
    QVERIFY(pageSettled(page.get()));
}

void TestSmartBlurEmboss::embossPageControlsAndReplay()
{
    const QImage photo = bands(80, 60);
    PageEditor editor(photo);
    std::unique_ptr<EditorPropertyEmbossing> page(qobject_cast<EditorPropertyEmbossing*>(
            EditorPropertyFactory::create("Embossing", editor.area, editor.area)));
    QVERIFY(page);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(page->splitToggle() && page->applyButton() && page->cancelButton());
    // Unlike the smart blur page, this one offers no presets.
    QVERIFY(!page->presetsButton());
    QCOMPARE(page->amountBox()->slider()->label(), QStringLiteral("amount"));
    QCOMPARE(page->brightBox()->slider()->label(), QStringLiteral("color/bright"));
    QCOMPARE(page->amountBox()->minimum(), 1.0);
    QCOMPARE(page->amountBox()->maximum(), 20.0);
    // At the ends of this range a flat area comes out near 28 or 228, so brightness alone does not
    // turn it fully black or white.
    QCOMPARE(page->brightBox()->minimum(), -100.0);
    QCOMPARE(page->brightBox()->maximum(), 100.0);
    // Equal minimum widths keep the two sliders lined up under each other.
    QCOMPARE(page->amountBox()->intSpinBox()->minimumWidth(), page->brightBox()->intSpinBox()->minimumWidth());
    QVERIFY(page->amountBox()->intSpinBox()->minimumWidth() > 0);
    QCOMPARE(page->amountBox()->value(), 10.0);
    QCOMPARE(page->brightBox()->value(), 0.0);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(2).value<QImage>().size(), photo.size());
    ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.name(), QStringLiteral("Embossing"));
    QCOMPARE(sent.text(), QStringLiteral("filter/embossing"));
    QCOMPARE(sent.value("amount").type(), QVariant::Double);
    QCOMPARE(sent.value("amount").toDouble(), 10.0);
    // The box called brightBox supplies the parameter named "bias".
    QCOMPARE(sent.value("bias").toDouble(), 0.0);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(replayThroughMacroTable(sent, photo), page->previewResultImage());

    page->brightBox()->setValue(-50);
    QCOMPARE(requests.count(), 2);
    sent = sentAt(requests, 1);
    QCOMPARE(sent.value("bias").toDouble(), -50.0);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(replayThroughMacroTable(sent, photo), page->previewResultImage());
}

void TestSmartBlurEmboss::embossPageStoredActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("bias");
    QTest::newRow("15, -30") << QVariantMap{{"amount", 15.0}, {"bias", -30.0}} << 15.0 << -30.0;
    // The boxes hold whole numbers, so 4.6 becomes 5 and 12.4 becomes 12.
    QTest::newRow("reals round") << QVariantMap{{"amount", 4.6}, {"bias", 12.4}} << 5.0 << 12.0;
    QTest::newRow("past the ranges") << QVariantMap{{"amount", 1.0e15}, {"bias", -1.0e15}} << 20.0 << -100.0;
    // Both unusable values act as 0. For the amount that is below its range and is raised to 1;
    // for the bias 0 is inside the range and stays, instead of dropping to -100.
    QTest::newRow("not numbers") << QVariantMap{{"amount", "x"}, {"bias", std::nan("")}} << 1.0 << 0.0;
    // A missing amount gives 1, the lower end, not the 10 a freshly opened page shows.
    QTest::newRow("bias only") << QVariantMap{{"bias", 40}} << 1.0 << 40.0;
}

void TestSmartBlurEmboss::embossPageStoredActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, amount);
    QFETCH(double, bias);
    PageEditor editor(bands(40, 30));
    auto page = openShownPage<EditorPropertyEmbossing>(editor, "Embossing",
                                                       ActionProperty(QStringLiteral("Embossing"), stored));
    QVERIFY(page);
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->brightBox()->value(), bias);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("amount").toDouble(), amount);
    QCOMPARE(built.value("bias").toDouble(), bias);
    QVERIFY(pageSettled(page.get()));
}

void TestSmartBlurEmboss::applyRecordsTheStep_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("smart blur") << "SmartBlur";
    QTest::newRow("embossing") << "Embossing";
}

void TestSmartBlurEmboss::applyRecordsTheStep()
{
    QFETCH(QString, action);
    const QImage photo = bands(70, 50);
    PageEditor editor(photo);
    // The base class pointer is enough here, since both pages are used only through what they
    // share.
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
    editor.host.show();
    page->show();
    page->activate();
    QVERIFY(pageSettled(page.get()));
    // Taken before the click, because it is the reference for both the edited picture and the
    // replayed record.
    const QImage preview = page->previewResultImage();
    QVERIFY(!preview.isNull());
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying is not finished when click() returns, so the count is polled for up to 20 seconds.
    // The applied step is the second entry, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), action);
    // The full-size preview is what goes in, and what a macro step of the record draws.
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);
    // The replay starts from the untouched photo, so the record must carry every parameter the
    // preview used.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    history->undo();
    // In the photo this pixel is (50, 45, 205), since v is 40 + 100 % 15 = 50.
    QCOMPARE(editor.area->currentImage().pixel(10, 10), photo.pixel(10, 10));
}

// Supplies main(), which sets up the application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSmartBlurEmboss)
#include "tst_smartbluremboss.moc"
