/*
 * Tests the threshold filter twice over: first the worker on its own, then the property page that
 * drives it inside a real editor. The worker tests pass a parameter map through the run helpers
 * and inspect pixels of small made-up images whose right answer can be worked out by hand. The
 * page tests build an OpenPage, wait for its first preview, then operate the controls and wait
 * again, because results arrive later through the event loop. The last test joins the two by
 * replaying a recorded page step through the worker. A threshold of -1 stands for "find it by
 * Otsu's method" throughout.
 */
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyThreshold.h"
#include "editor/workers/FilterThresholdWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QCheckBox>
#include <QtTest>

#include <limits>

namespace {

// qRgb sets alpha to 255, so comparing with these also requires a fully opaque pixel.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// A quarter at grey 20, a quarter at 60, the rest at 200, in vertical stripes. Otsu's
// variance is 3333 at k = 20 and 6400 from k = 60 to 199, so the split is 60.
QImage threeLevels(QSize size = QSize(16, 8))
{
    // The stripe borders follow from the width. At 16 wide, 20 covers columns 0 to 3, 60 covers 4
    // to 7 and 200 the rest; at 64 wide the borders are at 16 and 32. The pixel positions probed
    // in the tests rely on this.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < size.width(); ++x) {
        const int v = x < size.width() / 4 ? 20 : (x < size.width() / 2 ? 60 : 200);
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, qRgb(v, v, v));
    }
    return image;
}

// A light page with one dark dot in the middle.
QImage dotOnLight(QSize size = QSize(40, 40), QRgb dot = qRgb(90, 90, 90))
{
    // The dot is 2x2 pixels: at 40x40 it covers columns and rows 19 and 20. At grey 90 it is 110
    // levels darker than the page, which the delta cases depend on.
    QImage image = filledPhoto(size, qRgb(200, 200, 200));
    for (int y = size.height() / 2 - 1; y <= size.height() / 2; ++y)
        for (int x = size.width() / 2 - 1; x <= size.width() / 2; ++x)
            image.setPixel(x, y, dot);
    return image;
}

// Takes the worker from outside so that its cache survives from one call to the next, as
// greyStageIsCached needs.
QImage run(FilterThresholdWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller is local and the worker outlives it, so it must be detached before returning
    // or the worker would keep a dangling pointer.
    worker.setController(nullptr);
    return result;
}

// Uses a fresh worker, so nothing cached by an earlier run can influence the result.
QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterThresholdWorker worker;
    return run(worker, source, parameters);
}

// Compares the whole pixel, alpha included, so it suits opaque sources. A null image has no pixels
// and passes, which is why callers check the size as well.
bool blackAndWhiteOnly(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p != kBlack && p != kWhite)
                return false;
        }
    return true;
}

// The page on a real editor, shown and active, once its first preview has arrived.
struct OpenPage {
    // The editor must be declared before the page: the page is built on editor.area, and members
    // are destroyed in reverse order, so the page goes first.
    PageEditor editor;
    EditorPropertyThreshold page;

    // With history set the page edits a recorded step: it never asks for Otsu's threshold.
    explicit OpenPage(const QImage& photo, const ActionProperty& stored = ActionProperty(), bool history = false)
        : editor(photo)
        , page(editor.area)
    {
        // The history mode and the stored property are set before activate(), so that the page's
        // first run already uses them. A default ActionProperty has an empty name and means there
        // is nothing to restore.
        editor.area->historyManager()->setKeepRedoHistory(history);
        editor.host.show();
        if (!stored.name().isEmpty())
            page.setDefinedProperty(stored);
        page.show();
        page.activate();
    }
    // Waits for both conditions, since a picture may already be there while a further run is in
    // progress. The wait keeps the event loop turning and gives false after 10 seconds.
    bool previewed() { return QTest::qWaitFor([this]() { return !page.resultImage().isNull() && !page.isProcessing(); }, 10000); }
};

} // namespace

// QtTest runs these slots in the order they are declared. The first group calls the worker
// directly, and the slots starting with "page" go through the editor.
class TestThreshold : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // A fixed screen size makes the page's layout the same on any display. QtTest calls init and
    // cleanup around each data row, and cleanup also after a failure, so the override does not
    // leak into the next test.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void globalThreshold_data();
    void globalThreshold();
    void otsu_data();
    void otsu();
    void adaptiveFindsDarkerThanAround_data();
    void adaptiveFindsDarkerThanAround();
    void zeroMeansDefault_data();
    void zeroMeansDefault();
    void keepsAlpha_data();
    void keepsAlpha();
    void badParameters_data();
    void badParameters();
    void greyStageIsCached();
    void denoisedStageDoesNotDependOnBands();
    void presets_data();
    void presets();

    void pageControls();
    void pageFindsOtsuOnFirstChange();
    void pageAdaptiveRunKeepsThreshold();
    void pageChangesWhileOtsuRuns();
    void pageRestoresStoredMap();
    void pageBadStoredMap();
    void pagePresetChoice();
    void pageApplyUndoAndReplay();
};

void TestThreshold::globalThreshold_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("at20");
    QTest::addColumn<QRgb>("at60");
    QTest::addColumn<QRgb>("at200");
    // A level turns black when it is below the threshold and white otherwise. With 40, level 20 is
    // black while 60 and 200 are white.
    QTest::newRow("between 20 and 60") << QVariantMap{{"threshold", 40.0}} << kBlack << kWhite << kWhite;
    QTest::newRow("equal level is white") << QVariantMap{{"threshold", 60.0}} << kBlack << kWhite << kWhite;
    QTest::newRow("just above 60") << QVariantMap{{"threshold", 61.0}} << kBlack << kBlack << kWhite;
    QTest::newRow("highest") << QVariantMap{{"threshold", 254.0}} << kBlack << kBlack << kBlack;
    // No level lies below 0, so nothing turns black. Zero is taken literally here, unlike a radius
    // or delta of 0 in adaptive mode.
    QTest::newRow("zero: all white") << QVariantMap{{"threshold", 0}} << kWhite << kWhite << kWhite;
    // With blur 0 the source colours are thresholded: denoise has no effect.
    QTest::newRow("denoise without blur") << QVariantMap{{"threshold", 61.0}, {"median", true}} << kBlack << kBlack
                                          << kWhite;
}

void TestThreshold::globalThreshold()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, at20);
    QFETCH(QRgb, at60);
    QFETCH(QRgb, at200);
    const QImage result = run(threeLevels(), parameters);
    QCOMPARE(result.size(), QSize(16, 8));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // Columns 1, 5 and 12 lie inside the 20, 60 and 200 stripes of the 16 pixel wide image.
    QCOMPARE(result.pixel(1, 3), at20);
    QCOMPARE(result.pixel(5, 3), at60);
    QCOMPARE(result.pixel(12, 3), at200);
    QVERIFY(blackAndWhiteOnly(result));
}

void TestThreshold::otsu_data()
{
    QTest::addColumn<QImage>("photo");
    QTest::addColumn<bool>("withBuffer");
    QTest::addColumn<int>("found");
    QTest::addColumn<QRgb>("first");
    QTest::newRow("three levels") << threeLevels() << true << 60 << kBlack;
    // Without a buffer the level is still found and applied, so the picture is the same and the
    // local variable keeps its -1.
    QTest::newRow("three levels, not reported") << threeLevels() << false << -1 << kBlack;
    // One level: no split has variance, so 0, and everything is white.
    QTest::newRow("uniform") << filledPhoto(QSize(8, 8), qRgb(30, 30, 30)) << true << 0 << kWhite;
}

void TestThreshold::otsu()
{
    QFETCH(QImage, photo);
    QFETCH(bool, withBuffer);
    QFETCH(int, found);
    QFETCH(QRgb, first);
    int buffer = -1;
    QVariantMap parameters{{"threshold", -1}};
    // The worker writes the level it found through this pointer. The variable lives on this stack
    // frame, which is enough because process has finished by the time run returns.
    if (withBuffer)
        parameters.insert("threshold_buf", QVariant::fromValue(static_cast<void*>(&buffer)));
    const QImage result = run(photo, parameters);
    QCOMPARE(buffer, found);
    QCOMPARE(result.pixel(0, 0), first);
    QCOMPARE(result.pixel(photo.width() - 1, 0), kWhite);
    FilterThresholdWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    // Asking for the threshold directly must agree with the run. The row without a buffer expects
    // -1 in the variable, so the true level of 60 is put in its place here.
    QCOMPARE(worker.otsuThreshold(photo, 0, 100), withBuffer ? found : 60);
    worker.setController(nullptr);
}

void TestThreshold::adaptiveFindsDarkerThanAround_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("dotBlack");
    QTest::newRow("default radius and delta") << QVariantMap{{"adaptive", true}} << true;
    // Even a 3x3 median window sees at most four dark pixels out of nine, so the light page wins
    // at each pixel of the dot.
    QTest::newRow("with denoise: the 2x2 dot is smoothed away") << QVariantMap{{"adaptive", true}, {"median", true}}
                                                                << false;
    // The dot is 200 - 90 = 110 levels darker than the page, so no pixel can be 200 darker than
    // its surroundings and the dot stays white.
    QTest::newRow("with blur") << QVariantMap{{"adaptive", true}, {"blur", 10.0}} << true;
    QTest::newRow("delta beyond the dot's depth")
            << QVariantMap{{"adaptive", true}, {"delta", 200.0}, {"radius", 100.0}} << false;
}

void TestThreshold::adaptiveFindsDarkerThanAround()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, dotBlack);
    const QImage result = run(dotOnLight(), parameters);
    QCOMPARE(result.size(), QSize(40, 40));
    QCOMPARE(result.pixel(19, 19), dotBlack ? kBlack : kWhite);
    // Uneven nothing: the light page around is not darker than its neighbourhood.
    QCOMPARE(result.pixel(2, 2), kWhite);
    // Both probes are close to the border, where the neighbourhood reaches past the edge of the
    // image.
    QCOMPARE(result.pixel(37, 30), kWhite);
    QVERIFY(blackAndWhiteOnly(result));
}

void TestThreshold::zeroMeansDefault_data()
{
    QTest::addColumn<QVariantMap>("zero");
    QTest::addColumn<QVariantMap>("given");
    // In adaptive mode a radius of 0 acts as 21 and a delta of 0 as 8. Each pair of rows differs
    // in one value, so a mismatch points to that default.
    QTest::newRow("radius") << QVariantMap{{"adaptive", true}, {"radius", 0.0}, {"delta", 3.0}}
                            << QVariantMap{{"adaptive", true}, {"radius", 21.0}, {"delta", 3.0}};
    QTest::newRow("delta") << QVariantMap{{"adaptive", true}, {"radius", 100.0}, {"delta", 0.0}}
                           << QVariantMap{{"adaptive", true}, {"radius", 100.0}, {"delta", 8.0}};
}

void TestThreshold::zeroMeansDefault()
{
    QFETCH(QVariantMap, zero);
    QFETCH(QVariantMap, given);
    // A ramp with a wide dark band, so both radius and delta matter for some pixel.
    QImage photo(960, 8, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < photo.width(); ++x)
        for (int y = 0; y < photo.height(); ++y) {
            // Bands are 7 columns wide and alternate between flat 180 and a ramp from 150 to 168
            // in steps of 3.
            const int v = (x / 7) % 2 ? 180 : 150 + (x % 7) * 3;
            photo.setPixel(x, y, qRgb(v, v, v));
        }
    const QImage a = run(photo, zero);
    QCOMPARE(a, run(photo, given));
    // Different settings must give a different picture, otherwise the equality above would hold
    // whatever the defaults were.
    QVERIFY(a != run(photo, QVariantMap{{"adaptive", true}, {"radius", 1.0}, {"delta", 1.0}}));
}

void TestThreshold::keepsAlpha_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("global on the source") << QVariantMap{{"threshold", 100.0}};
    QTest::newRow("global after blur") << QVariantMap{{"threshold", 100.0}, {"blur", 30.0}};
    QTest::newRow("adaptive") << QVariantMap{{"adaptive", true}};
}

void TestThreshold::keepsAlpha()
{
    QFETCH(QVariantMap, parameters);
    QImage photo(12, 12, QImage::Format_ARGB32_Premultiplied);
    // Alpha rises with x from 40 to 205, so no pixel is fully opaque or fully transparent.
    // qPremultiply matches the image format, which stores colours already scaled by alpha.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            photo.setPixel(x, y, qPremultiply(qRgba(x * 20, 200 - y * 10, 90, 40 + x * 15)));
    const QImage result = run(photo, parameters);
    QCOMPARE(result.size(), photo.size());
    bool softened = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const QRgb p = result.pixel(x, y);
            // In premultiplied form white is stored as (a, a, a), so a channel may not exceed
            // alpha. Equal channels show that the result is grey.
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) == qRed(p) && qBlue(p) == qRed(p));
            if (!parameters.contains("blur"))
                QCOMPARE(qAlpha(p), qAlpha(photo.pixel(x, y)));
            else
                softened = softened || qAlpha(p) != qAlpha(photo.pixel(x, y));
        }
    // The blur of the grey image also softens its alpha.
    QCOMPARE(softened, parameters.contains("blur"));
}

void TestThreshold::badParameters_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("parameters");
    // These rows fix no particular picture: each must give a black and white result of the right
    // size, whatever the values fall back to.
    QTest::newRow("empty") << QVariantMap{};
    QTest::newRow("text values") << QVariantMap{{"threshold", "x"}, {"radius", "wide"}, {"blur", "much"}};
    QTest::newRow("not a number") << QVariantMap{{"adaptive", true}, {"radius", nan}, {"delta", nan}, {"blur", nan}};
    QTest::newRow("infinite") << QVariantMap{{"adaptive", true}, {"radius", inf}, {"blur", -inf}};
    // Converting a double such as 1e300 to int is undefined in C++, so values like these have to
    // be limited before any such conversion.
    QTest::newRow("huge") << QVariantMap{{"adaptive", true}, {"radius", 1e300}, {"delta", 1e12}, {"blur", 1e300}};
    QTest::newRow("negative") << QVariantMap{{"adaptive", true}, {"radius", -50.0}, {"delta", -9.0}, {"blur", -3.0}};
    QTest::newRow("threshold huge") << QVariantMap{{"threshold", 1e300}};
    // An int where a pointer is expected must not be written through; the run still has to produce
    // its picture.
    QTest::newRow("buffer of the wrong type") << QVariantMap{{"threshold", -1}, {"threshold_buf", 17}};
}

void TestThreshold::badParameters()
{
    QFETCH(QVariantMap, parameters);
    const QImage result = run(dotOnLight(QSize(24, 16)), parameters);
    QCOMPARE(result.size(), QSize(24, 16));
    QVERIFY(blackAndWhiteOnly(result));
    // A null source gives a null result, for each of these parameter maps.
    QVERIFY(run(QImage(), parameters).isNull());
}

void TestThreshold::denoisedStageDoesNotDependOnBands()
{
    // Noise everywhere, so every band border holds rows whose median matters.
    QImage photo(48, 64, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same noise on each run. The arithmetic is unsigned, so its wraparound
    // is well defined, and bits 16 to 23 become the grey level.
    quint32 seed = 7;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int v = int((seed >> 16) & 0xff);
            photo.setPixel(x, y, qRgb(v, v, v));
        }
    const QVariantMap parameters{{"adaptive", true}, {"radius", 50.0}, {"median", true}, {"blur", 0.0}};
    QImage reference;
    // One thread has no band borders and serves as the reference. With 4 the 64 rows split evenly,
    // with 11 they do not, so borders fall on different rows.
    for (int threads : {1, 4, 11}) {
        // A new worker for each thread count forces the grey stage to be computed again instead of
        // coming from a cache.
        FilterThresholdWorker worker;
        FilterWorkerController controller(threads);
        worker.setController(&controller);
        const QImage result = worker.process(photo, parameters, 0, 100);
        worker.setController(nullptr);
        if (reference.isNull())
            reference = result;
        QCOMPARE(result, reference);
    }
}

void TestThreshold::greyStageIsCached()
{
    FilterThresholdWorker worker;
    const QImage photo = dotOnLight();
    const QImage first = run(worker, photo, {{"adaptive", true}, {"radius", 50.0}, {"median", true}, {"blur", 0.0}});
    QCOMPARE(worker.prepareRuns(), 1);
    // Radius and delta are applied after the grey stage, so changing them reuses the cached one
    // and the count stays at 1.
    run(worker, photo, {{"adaptive", true}, {"radius", 150.0}, {"delta", 5.0}, {"median", true}, {"blur", 0.0}});
    QCOMPARE(worker.prepareRuns(), 1);
    // The blur value is part of the key even where the median wins over it.
    const QImage blurred = run(worker, photo, {{"adaptive", true}, {"radius", 50.0}, {"median", true}, {"blur", 40.0}});
    QCOMPARE(worker.prepareRuns(), 2);
    // This run and the first differ only in blur, 40 against 0. The stage is prepared again, yet
    // the picture is identical because the median replaces the blur.
    QCOMPARE(blurred, first);
    // Global mode without blur needs no grey stage.
    run(worker, photo, {{"threshold", 100.0}});
    QCOMPARE(worker.prepareRuns(), 2);
    // Another source image makes the cached stage useless, so the count goes to 3.
    run(worker, dotOnLight(QSize(30, 30)), {{"adaptive", true}, {"radius", 50.0}, {"median", true}, {"blur", 0.0}});
    QCOMPARE(worker.prepareRuns(), 3);
    worker.resetCache(QVariant());
    // Same image and parameters as the run before, so the fourth preparation can come only from
    // resetCache.
    run(worker, dotOnLight(QSize(30, 30)), {{"adaptive", true}, {"radius", 50.0}, {"median", true}, {"blur", 0.0}});
    QCOMPARE(worker.prepareRuns(), 4);
}

void TestThreshold::presets_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("delta");
    // Level -1 means that the test leaves the preset alone, so this row shows the values of
    // default level 7. Row names count from 1 while levels count from 0: row "10" is level 9.
    QTest::newRow("default") << -1 << 100.0 << 3.0;
    QTest::newRow("1") << 0 << 1.0 << 1.0;
    QTest::newRow("3") << 2 << 4.0 << 2.0;
    QTest::newRow("6") << 5 << 20.0 << 3.0;
    QTest::newRow("10") << 9 << 200.0 << 5.0;
}

void TestThreshold::presets()
{
    QFETCH(int, level);
    QFETCH(double, radius);
    QFETCH(double, delta);
    FilterThresholdWorker worker;
    QVERIFY(!worker.isPlaceholder());
    FilterWorkerPreset* preset = worker.preset();
    QCOMPARE(preset->levelCount(), 10);
    QCOMPARE(preset->defaultLevel(), 7);
    QCOMPARE(preset->levelName(4, false), QStringLiteral("5"));
    if (level >= 0)
        preset->setCurrentLevel(level);
    // The property is read after the level is set, because it reflects the preset's current level.
    const ActionProperty property = worker.presetProperty();
    QCOMPARE(property.value("radius").toDouble(), radius);
    QCOMPARE(property.value("delta").toDouble(), delta);
    QCOMPARE(property.value("adaptive").toBool(), true);
}

void TestThreshold::pageControls()
{
    OpenPage open(threeLevels(QSize(64, 32)));
    EditorPropertyThreshold& page = open.page;
    QVERIFY(open.previewed());
    QCOMPARE(page.amountBox()->minimum(), 1.0);
    QCOMPARE(page.amountBox()->maximum(), 200.0);
    // The slider cannot reach 0, which would turn everything white. Its top value of 254 still
    // leaves pure white pixels white.
    QCOMPARE(page.thresholdBox()->minimum(), 1.0);
    QCOMPARE(page.thresholdBox()->maximum(), 254.0);
    QCOMPARE(page.toleranceBox()->minimum(), 1.0);
    QCOMPARE(page.toleranceBox()->maximum(), 20.0);
    QCOMPARE(page.blurBox()->minimum(), 0.0);
    QCOMPARE(page.blurBox()->maximum(), 100.0);
    // The default preset: adaptive, amount 100, tolerance 3; extra options collapsed.
    QVERIFY(page.adaptiveBox()->isChecked());
    QCOMPARE(page.amountBox()->value(), 100.0);
    QCOMPARE(page.toleranceBox()->value(), 3.0);
    QVERIFY(page.amountBox()->isVisible());
    QVERIFY(!page.thresholdBox()->isVisible());
    QVERIFY(page.presetsButton()->isEnabled());
    QVERIFY(!page.denoiseBox()->isVisible());
    QVERIFY(page.maskFrame());
    // isVisible() also depends on the parents being shown, so the options count as visible only
    // once this toggle opens their section.
    page.moreToggles().first()->click();
    QVERIFY(page.denoiseBox()->isVisible());
    QVERIFY(page.blurBox()->isVisible());
    page.denoiseBox()->click();
    // Denoise takes the place of the blur, as greyStageIsCached shows, so the blur slider has no
    // effect then and is disabled.
    QVERIFY(!page.blurBox()->isEnabled());

    const ActionProperty property = page.buildActionProperty(true);
    QCOMPARE(property.name(), QStringLiteral("Threshold"));
    QVERIFY(!property.text().isEmpty());
    const QVariantMap map = property.parameters();
    // A QVariantMap keeps its keys sorted, so the list can be compared directly. The exact match
    // also proves that no threshold_buf key is present.
    QCOMPARE(QStringList(map.keys()),
             QStringList({"adaptive", "blur", "delta", "median", "radius", "threshold"}));
    QCOMPARE(map.value("adaptive").toBool(), true);
    QCOMPARE(map.value("median").toBool(), true);
    QCOMPARE(map.value("radius").toDouble(), 100.0);
    QCOMPARE(map.value("delta").toDouble(), 3.0);
    page.deactivate();
}

void TestThreshold::pageFindsOtsuOnFirstChange()
{
    OpenPage open(threeLevels(QSize(64, 32)));
    EditorPropertyThreshold& page = open.page;
    QVERIFY(open.previewed());
    // Leaving adaptive mode is the first change that needs a global threshold. None is known yet,
    // so the page asks for Otsu's, and the slider moves to 60 when the run reports it.
    page.adaptiveBox()->click();
    QVERIFY(!page.amountBox()->isVisible());
    QVERIFY(page.thresholdBox()->isVisible());
    QVERIFY(!page.presetsButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(page.thresholdBox()->value(), 60.0, 10000);
    QCOMPARE(page.automaticThreshold(), 60);
    QTRY_COMPARE_WITH_TIMEOUT(page.resultImage().pixel(2, 2), kBlack, 10000);
    // Column 20 lies in the stripe of level 60, which equals the threshold and therefore stays
    // white. Raising the slider to 100 below turns it black, while column 40 at level 200 stays
    // white.
    QCOMPARE(page.resultImage().pixel(20, 2), kWhite);
    // From then on the slider's value is sent.
    page.thresholdBox()->setValue(100);
    QTRY_COMPARE_WITH_TIMEOUT(page.resultImage().pixel(20, 2), kBlack, 10000);
    QCOMPARE(page.resultImage().pixel(40, 2), kWhite);
    QCOMPARE(page.buildActionProperty(true).value("threshold").toDouble(), 100.0);
    // The buffer entry is a memory address valid just for one run, so it must not get into a
    // property that is recorded and replayed.
    QVERIFY(!page.buildActionProperty(true).contains("threshold_buf"));
    page.deactivate();
}

void TestThreshold::pageChangesWhileOtsuRuns()
{
    OpenPage open(threeLevels(QSize(256, 128)));
    EditorPropertyThreshold& page = open.page;
    QVERIFY(open.previewed());
    // The second change comes before the first run's threshold is known: both ask for it, each
    // through its own slot, and the page ends on the found value.
    page.adaptiveBox()->click();
    // There is no wait between the two changes, so this value is set while the threshold is still
    // unknown. The found 60 then replaces the 200.
    page.thresholdBox()->setValue(200);
    // An automatic threshold of -1 means that none has been reported yet. Checking isProcessing()
    // alone would not show that the value has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!page.isProcessing() && page.automaticThreshold() != -1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page.thresholdBox()->value(), 60.0, 10000);
    QCOMPARE(page.automaticThreshold(), 60);
    page.deactivate();
}

void TestThreshold::pageAdaptiveRunKeepsThreshold()
{
    const ActionProperty stored(QStringLiteral("Threshold"),
                                {{"adaptive", true}, {"threshold", 140.0}, {"radius", 50.0}, {"delta", 4.0}});
    OpenPage open(dotOnLight(), stored);
    QVERIFY(open.previewed());
    // The adaptive run finds no threshold; the slider is not moved to the missing value.
    QCOMPARE(open.page.thresholdBox()->value(), 140.0);
    QCOMPARE(open.page.resultImage().pixel(19, 19), kBlack);
    open.page.deactivate();
}

void TestThreshold::pageRestoresStoredMap()
{
    const ActionProperty stored(
            QStringLiteral("Threshold"),
            {{"adaptive", false}, {"threshold", 61.0}, {"radius", 20.0}, {"delta", 7.0}, {"median", true}, {"blur", 25.0}});
    // The photo's own Otsu split is 60 and the stored threshold is 61, so finding 61 in both
    // places below proves that the stored value was kept and not searched for again.
    OpenPage open(threeLevels(QSize(64, 32)), stored, true);
    EditorPropertyThreshold& page = open.page;
    QVERIFY(open.previewed());
    QVERIFY(!page.adaptiveBox()->isChecked());
    QCOMPARE(page.thresholdBox()->value(), 61.0);
    QCOMPARE(page.automaticThreshold(), 61);
    QCOMPARE(page.amountBox()->value(), 20.0);
    QCOMPARE(page.toleranceBox()->value(), 7.0);
    QVERIFY(page.denoiseBox()->isChecked());
    QCOMPARE(page.blurBox()->value(), 25.0);
    // Values other than the preset's open the extra options.
    QVERIFY(page.moreToggles().first()->isChecked());
    QVERIFY(page.denoiseBox()->isVisible());
    QVERIFY(page.thresholdBox()->isVisible());
    QVERIFY(!page.amountBox()->isVisible());
    page.deactivate();
}

void TestThreshold::pageBadStoredMap()
{
    const ActionProperty stored(QStringLiteral("Threshold"),
                                {{"adaptive", "yes"},
                                 {"threshold", std::numeric_limits<double>::quiet_NaN()},
                                 {"radius", 1e300},
                                 {"delta", "x"},
                                 {"blur", -1e300}});
    OpenPage open(threeLevels(QSize(32, 16)), stored);
    QVERIFY(open.previewed());
    // The stored radius of 1e300 is limited to the slider's maximum of 200. The preview must still
    // come out at full size despite the other unusable values.
    QCOMPARE(open.page.amountBox()->value(), 200.0);
    QCOMPARE(open.page.resultImage().size(), QSize(32, 16));
    open.page.deactivate();
}

void TestThreshold::pagePresetChoice()
{
    OpenPage open(dotOnLight());
    EditorPropertyThreshold& page = open.page;
    QVERIFY(open.previewed());
    QList<QAction*> actions = page.presetMenuActions(&page);
    QCOMPARE(actions.size(), 10);
    QVERIFY(actions.at(7)->isChecked());
    QVERIFY(!actions.at(9)->isChecked());
    // Entry 9 is the tenth preset, with radius 200 and delta 5, the same pair as row "10" in
    // presets_data.
    page.choosePreset(actions.at(9));
    QCOMPARE(page.amountBox()->value(), 200.0);
    QCOMPARE(page.toleranceBox()->value(), 5.0);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isProcessing(), 10000);
    QCOMPARE(page.buildActionProperty(true).value("delta").toDouble(), 5.0);
    // The caller deletes the actions it asked for. This must come after choosePreset, which takes
    // one of them, and a new list is then requested to see the check mark on the chosen entry.
    qDeleteAll(actions);
    actions = page.presetMenuActions(&page);
    QVERIFY(actions.at(9)->isChecked());
    qDeleteAll(actions);
    page.deactivate();
}

void TestThreshold::pageApplyUndoAndReplay()
{
    const QImage photo = threeLevels(QSize(64, 32));
    OpenPage open(photo);
    EditorPropertyThreshold& page = open.page;
    QVERIFY(open.previewed());
    page.adaptiveBox()->click();
    QTRY_COMPARE_WITH_TIMEOUT(page.thresholdBox()->value(), 60.0, 10000);
    page.thresholdBox()->setValue(150);
    QTRY_COMPARE_WITH_TIMEOUT(page.resultImage().pixel(20, 2), kBlack, 10000);
    // Waits for the last preview run to finish, so that the click on apply meets a page at rest
    // with threshold 150.
    QTRY_VERIFY_WITH_TIMEOUT(!page.isProcessing(), 10000);
    page.applyButton()->click();
    HistoryManager* history = open.editor.area->historyManager();
    // Entry 0 is the state before the filter and entry 1 the applied step, hence a count of 2 and
    // at(1) below.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Threshold"));
    QCOMPARE(recorded.value("threshold").toDouble(), 150.0);
    QVERIFY(!recorded.contains("threshold_buf"));
    QTRY_COMPARE_WITH_TIMEOUT(open.editor.area->currentImage().pixel(20, 2), kBlack, 10000);
    // Taken only after the wait above has seen column 20 turn black, so this is the filtered
    // picture and not the old one.
    const QImage applied = open.editor.area->currentImage();

    // A macro replaying the step gets the same picture through the catalogue's worker.
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker("Threshold");
    QVERIFY(worker && !worker->isPlaceholder());
    FilterWorkerController controller(2);
    worker->setController(&controller);
    const QImage replayed = worker->process(photo, recorded.parameters(), 0, 100);
    // This worker belongs to the shared catalogue and lives on after the test, while the
    // controller is local, so it has to be detached.
    worker->setController(nullptr);
    // QImage treats images of different formats as unequal, so both are brought to one format and
    // only the pixels decide.
    QCOMPARE(replayed.convertToFormat(QImage::Format_ARGB32), applied.convertToFormat(QImage::Format_ARGB32));

    history->undo();
    // Undo brings back the grey 60 of the source stripe, which the filter had turned black.
    QCOMPARE(open.editor.area->currentImage().pixel(20, 2), qRgb(60, 60, 60));
}

// The page tests show real widgets, so they need the full application object that QTEST_MAIN
// creates.
QTEST_MAIN(TestThreshold)

#include "tst_threshold.moc"
