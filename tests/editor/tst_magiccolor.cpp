/*
 * Checks the haze-removal and brightening filter twice: first by calling its worker directly on
 * small synthetic photos, then by driving the property page that offers it. The worker tests fix
 * exact pixel values, the order of the two passes, and how often each cached stage is recomputed.
 * The page tests use a fresh worker as a reference and compare the page's image with what that
 * worker makes from the same parameters. Page work finishes asynchronously, so results are polled
 * with a timeout and the page is left to settle before the next step.
 */
#include "PropertyPageSupport.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyMagicColor.h"
#include "editor/workers/FilterMagicColorWorker.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QCheckBox>
#include <QtTest>

#include <limits>

namespace {

// The worker comes in by reference because it keeps its computed stages between calls; the cache
// and run-count tests depend on passing the same one again.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller lives on this stack frame, so the worker must drop its pointer before the
    // function returns. A reused worker would otherwise hold a dangling one.
    worker.setController(nullptr);
    return result;
}

// Soft grey and colour steps, so the maps are not flat.
QImage steps(int w, int h, bool colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stays within 40 to 219. At x = 1, y = 1 the sum is 42, so v is 82: grey gives (82,
            // 82, 82), and colour gives (82, 40, 173), as 82 * 3 + 50 = 296 wraps to 40.
            const int v = 40 + (x * 13 + y * 29) % 180;
            image.setPixel(x, y, colour ? qRgb(v, (v * 3 + 50) % 256, 255 - v) : qRgb(v, v, v));
        }
    return image;
}

} // namespace

class TestMagicColor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before every test function and every data row, so page layout does not depend on the
    // monitor of the machine running the tests.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void passes_data();
    void passes();
    void brighteningFollowsTheDehazePass();
    void skinTonesAreKept();
    void mapsAndCutoff();
    void stagesRerunOnlyWhatChanged();
    void storedValuesAreBounded();
    void alphaIsKept();
    void presets();
    void pageControls();
    void pageSliderLink();
    void pageTestingModeControls();
    void pageLoadsStoredAction();
    void pageApplyAndReplay();
};

void TestMagicColor::passes_data()
{
    // Flat photos: each map and its airlight are the darkest channel, so t = max(0.4, 1 - w).
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("both amounts 0 keep the photo")
            << qRgb(150, 160, 170) << QVariantMap{{"amountDrk", 0}, {"amountBrt", 0}} << qRgb(150, 160, 170);
    QTest::newRow("no parameters keep the photo") << qRgb(150, 160, 170) << QVariantMap{} << qRgb(150, 160, 170);
    // The airlight is 150, so green becomes (160 - 150) / 0.6 + 150 = 166.67 and blue 183.33. The
    // expected values are these with the fraction cut off, not rounded. Red equals the airlight
    // and stays.
    QTest::newRow("dehaze 50 with t 0.6")
            << qRgb(150, 160, 170) << QVariantMap{{"amountDrk", 50.0}, {"amountBrt", 0.0}, {"tolerance", 40.0}}
            << qRgb(150, 166, 183);
    QTest::newRow("absent tolerance is 40")
            << qRgb(150, 160, 170) << QVariantMap{{"amountDrk", 50}} << qRgb(150, 166, 183);
    // Inverted (195, 175, 155), airlight 155: |(c - 155) / 0.6 + 155|, inverted back.
    QTest::newRow("brighten alone works on the photo")
            << qRgb(60, 80, 100) << QVariantMap{{"amountDrk", 0}, {"amountBrt", 50}, {"skintones", false}}
            << qRgb(34, 67, 100);
    // The darkest channel is 0 here, so even the full amount must leave the other channels alone
    // instead of stretching them.
    QTest::newRow("a map of zeros has no haze")
            << qRgb(0, 100, 200) << QVariantMap{{"amountDrk", 100}} << qRgb(0, 100, 200);
}

void TestMagicColor::passes()
{
    QFETCH(QRgb, colour);
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, expected);
    FilterMagicColorWorker worker;
    const QImage result = run(worker, filledPhoto(QSize(7, 5), colour), parameters);
    QCOMPARE(result.size(), QSize(7, 5));
    // On a flat photo every pixel should come out the same; an inner pixel and the last corner are
    // sampled so that border handling is covered too.
    QCOMPARE(result.pixel(3, 2), expected);
    QCOMPARE(result.pixel(6, 4), expected);
    // Holds for the rows with both amounts at 0 as well: the first map is made even when neither
    // pass changes the photo.
    QCOMPARE(worker.normalMapRuns(), 1);
}

void TestMagicColor::brighteningFollowsTheDehazePass()
{
    const QImage photo = steps(24, 18, true);
    const QVariantMap dark{{"amountDrk", 70}, {"amountBrt", 0}, {"tolerance", 30}, {"skintones", false}};
    const QVariantMap bright{{"amountDrk", 0}, {"amountBrt", 40}, {"tolerance", 30}, {"skintones", false}};
    QVariantMap both = dark;
    both.insert("amountBrt", 40);
    // Three separate workers, so no stage cached by one run can help another reach the expected
    // image.
    FilterMagicColorWorker first, second, together;
    const QImage dehazed = run(first, photo, dark);
    QVERIFY(dehazed != photo);
    const QImage expected = run(second, dehazed, bright);
    QVERIFY(expected != dehazed);
    // One run with both amounts must equal two chained runs, which shows that brightening takes
    // the dehazed image as its input and not the photo.
    QCOMPARE(run(together, photo, both), expected);
}

void TestMagicColor::skinTonesAreKept()
{
    // Hue about 25 and strongly saturated: weight above 0.5, so the pixel keeps its colour.
    const QImage orange = filledPhoto(QSize(6, 4), qRgb(230, 120, 40));
    FilterMagicColorWorker worker;
    const QVariantMap on{{"amountDrk", 100}, {"amountBrt", 100}, {"skintones", true}};
    QCOMPARE(run(worker, orange, on), orange);
    QVariantMap off = on;
    off.insert("skintones", false);
    // Without this check the previous comparison would also pass if the filter did nothing to
    // orange.
    QVERIFY(run(worker, orange, off) != orange);
    // Grey pixels are never protected.
    const QImage grey = steps(20, 12, false);
    const QImage protectedGrey = run(worker, grey, on);
    QVERIFY(protectedGrey != grey);
    QCOMPARE(protectedGrey, run(worker, grey, off));
}

void TestMagicColor::mapsAndCutoff()
{
    const QImage photo = steps(20, 14, true);
    FilterMagicColorWorker worker;
    const QVariantMap plain{{"amountDrk", 80}, {"amountBrt", 60}, {"smooth", false}, {"cutoff", 100}};
    QVariantMap cut = plain;
    cut.insert("cutoff", 50);
    const QImage unsmoothed = run(worker, photo, plain);
    // The cutoff plays no part while smoothing is off; the last check of this test shows that it
    // does once smoothing is on.
    QCOMPARE(run(worker, photo, cut), unsmoothed);
    QVariantMap smooth = plain;
    smooth.insert("smooth", true);
    const QImage smoothed = run(worker, photo, smooth);
    QVERIFY(smoothed != unsmoothed);
    smooth.insert("cutoff", 50);
    QVERIFY(run(worker, photo, smooth) != smoothed);
}

void TestMagicColor::stagesRerunOnlyWhatChanged()
{
    const QImage photo = steps(16, 12, true);
    FilterMagicColorWorker worker;
    QVariantMap p{{"amountDrk", 50}, {"amountBrt", 50}, {"tolerance", 40}, {"skintones", true}};
    // Order of the counters: normal map, dehaze, inverse map, brighten. They add up over the
    // worker's life, so each expected list below builds on the one before.
    const auto counts = [&worker] {
        return QVector<int>{worker.normalMapRuns(), worker.dehazeRuns(), worker.inverseMapRuns(), worker.brightenRuns()};
    };
    const QImage first = run(worker, photo, p);
    QCOMPARE(counts(), (QVector<int>{1, 1, 1, 1}));
    QCOMPARE(run(worker, photo, p), first);
    // Even an identical request repeats the brightening: its output is not cached, while the three
    // stages before it are.
    QCOMPARE(counts(), (QVector<int>{1, 1, 1, 2}));
    // Only the brightening moves: only the inverse recovery reruns.
    p.insert("amountBrt", 30);
    run(worker, photo, p);
    QCOMPARE(counts(), (QVector<int>{1, 1, 1, 3}));
    // Tolerance reruns the dehaze pass, which the inverse map is made from.
    p.insert("tolerance", 20);
    run(worker, photo, p);
    QCOMPARE(counts(), (QVector<int>{1, 2, 2, 4}));
    p.insert("skintones", false);
    run(worker, photo, p);
    // Skin protection is part of the dehaze pass, so switching it invalidates that pass and both
    // stages after it, but not the normal map.
    QCOMPARE(counts(), (QVector<int>{1, 3, 3, 5}));
    // Without the dehaze pass the inverse map comes from the photo itself, once.
    p.insert("amountDrk", 0);
    run(worker, photo, p);
    run(worker, photo, p);
    // Two runs: the dehaze count stands still, the inverse map is made once for the changed input,
    // and the brightening runs both times, from 5 to 7.
    QCOMPARE(counts(), (QVector<int>{1, 3, 4, 7}));
    p.insert("amountBrt", 0);
    QCOMPARE(run(worker, photo, p), photo);
    // With both amounts at 0 the photo is returned and no stage runs.
    QCOMPARE(counts(), (QVector<int>{1, 3, 4, 7}));
    // A new map drops both later stages.
    p.insert("smooth", true);
    p.insert("amountDrk", 50);
    p.insert("amountBrt", 50);
    run(worker, photo, p);
    QCOMPARE(counts(), (QVector<int>{2, 4, 5, 8}));
    worker.resetCache(QVariant());
    run(worker, photo, p);
    // After the reset each of the four stages runs exactly once more, although the parameters are
    // the same as in the run before.
    QCOMPARE(counts(), (QVector<int>{3, 5, 6, 9}));
}

void TestMagicColor::storedValuesAreBounded()
{
    const QImage photo = steps(12, 10, true);
    FilterMagicColorWorker worker;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and text that is not a number both count as amount 0, so the photo comes back unchanged.
    QCOMPARE(run(worker, photo, {{"amountDrk", nan}, {"amountBrt", "x"}}), photo);
    // Out-of-range values act like the nearest limit: the amounts like 100, the tolerance like 0.
    QCOMPARE(run(worker, photo, {{"amountDrk", 1e12}, {"amountBrt", 1e12}, {"tolerance", -1e9}, {"cutoff", 1e9}}),
             run(worker, photo, {{"amountDrk", 100}, {"amountBrt", 100}, {"tolerance", 0}, {"cutoff", 100}}));
}

void TestMagicColor::alphaIsKept()
{
    QImage photo = steps(10, 8, true);
    // A half-transparent pixel, stored premultiplied: its red is about 125 for an alpha of 128, so
    // there is little room before a brightened channel would exceed alpha.
    photo.setPixel(2, 2, qPremultiply(qRgba(250, 240, 230, 128)));
    // Fully transparent: with alpha 0 the check below accepts nothing but 0 in each channel.
    photo.setPixel(3, 2, 0);
    FilterMagicColorWorker worker;
    const QImage result = run(worker, photo, {{"amountDrk", 100}, {"amountBrt", 100}, {"skintones", true}});
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            QCOMPARE(qAlpha(p), qAlpha(photo.pixel(x, y)));
            // In a premultiplied image no channel may be larger than alpha; a worker that writes
            // unpremultiplied colours fails here.
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
}

void TestMagicColor::presets()
{
    FilterMagicColorWorker worker;
    FilterWorkerPreset* preset = worker.preset();
    QVERIFY(preset);
    QCOMPARE(preset->levelCount(), 10);
    QCOMPARE(preset->defaultLevel(), 8);
    QCOMPARE(preset->levelName(0, false), QStringLiteral("10%"));
    QCOMPARE(preset->levelName(9, false), QStringLiteral("100%"));
    // Levels count from 0, and the amount is not the number in the level's name: level 8 gives 85
    // under each of the three keys, level 0 gives 5.
    const ActionProperty property = worker.presetProperty();
    for (const char* key : {"amount", "amountDrk", "amountBrt"})
        QCOMPARE(property.value(key).toInt(), 85);
    preset->setCurrentLevel(0);
    QCOMPARE(worker.presetProperty().value("amountBrt").toInt(), 5);
}

void TestMagicColor::pageControls()
{
    const QImage photo = steps(40, 30, true);
    // Declared before the page, so it is destroyed after it.
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMagicColor>(editor, "MagicColor");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->magicColorBox()->value(), 50.0);
    QCOMPARE(page->brightenBox()->value(), 50.0);
    QCOMPARE(page->toleranceBox()->value(), 40.0);
    QCOMPARE(page->toleranceBox()->minimum(), 1.0);
    QCOMPARE(page->toleranceBox()->maximum(), 50.0);
    QVERIFY(page->skinTonesBox()->isChecked());
    QVERIFY(!page->sharpenBox()->isChecked());
    // Outside testing mode the developer controls are hidden and keep their defaults.
    QVERIFY(!page->cutoffBox());
    QVERIFY(!page->sharpenBox()->isVisible());
    QVERIFY(!page->toleranceBox()->isVisible());
    FilterMagicColorWorker reference;
    const QVariantMap defaults{{"amountDrk", 50.0}, {"amountBrt", 50.0}, {"tolerance", 40.0},
                               {"skintones", true}, {"smooth", false}};
    QCOMPARE(page->resultImage(), run(reference, photo, defaults));
    const ActionProperty handed = page->resultProperty();
    QVERIFY(!handed.parameters().contains("useCache"));
    QCOMPARE(handed.value("mode").toString(), QString());
    // Reading an absent key as text also gives an empty string, so this check is what proves that
    // the key is present.
    QVERIFY(handed.value("mode").isValid());

    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("MagicColor"));
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        QCOMPARE(built.value(it.key()), it.value());
    QVERIFY(!built.parameters().contains("cutoff"));

    page->skinTonesBox()->setChecked(false);
    QVariantMap off = defaults;
    off.insert("skintones", false);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), run(reference, photo, off), 10000);
    QVERIFY(pageSettled(page.get()));

    // Both amounts 0: the photo itself, and nothing to apply without the history flag.
    page->magicColorBox()->setValue(0);
    QVERIFY(pageSettled(page.get()));
    // The brighten slider followed through the link: both started at 50, so it drops to 0 together
    // with the first.
    QCOMPARE(page->brightenBox()->value(), 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), photo, 10000);
    QCOMPARE(page->applyButton()->isEnabled(), page->historyFlag());
    page->brightenBox()->setValue(10);
    // Checked before the page settles: a brighten amount alone is enough to enable the button,
    // without waiting for a run.
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestMagicColor::pageSliderLink()
{
    PageEditor editor(steps(30, 20, true));
    auto page = openShownPage<EditorPropertyMagicColor>(editor, "MagicColor");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->linkOffset(), 0);
    page->magicColorBox()->setValue(80);
    QCOMPARE(page->brightenBox()->value(), 80.0);
    page->brightenBox()->setValue(30);
    // The offset is the first amount minus the brighten amount, 80 - 30 = 50, and is set anew when
    // the brighten box is changed by itself.
    QCOMPARE(page->linkOffset(), 50);
    page->magicColorBox()->setValue(60);
    QCOMPARE(page->brightenBox()->value(), 10.0);
    page->magicColorBox()->setValue(40);
    // 40 - 50 would be -10, so the box stops at 0. The offset itself stays 50, which is why 90
    // gives 40 further down.
    QCOMPARE(page->brightenBox()->value(), 0.0);
    QVERIFY(pageSettled(page.get()));

    // Dragging moves the brighten slider at once and runs nothing until the release.
    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    auto* slider = page->magicColorBox()->findChild<CoSlider*>();
    QVERIFY(slider);
    // Sets the inner slider, not the box: this stands for a drag without release, while setting
    // the box's value starts a run.
    slider->setValue(90);
    QCOMPARE(page->magicColorBox()->value(), 90.0);
    QCOMPARE(page->brightenBox()->value(), 40.0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(page->runsInFlight(), 0);

    // Reopening resets the link.
    page->deactivate();
    page->activate();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->linkOffset(), 0);
    page->magicColorBox()->setValue(70);
    QCOMPARE(page->brightenBox()->value(), 70.0);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestMagicColor::pageTestingModeControls()
{
    setTestingMode(true);
    const QImage photo = steps(40, 30, true);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMagicColor>(editor, "MagicColor");
    // The page has built its controls by now, so the mode is switched off before the first check;
    // a failing check returns early and would leave it on for later tests.
    setTestingMode(false);
    QVERIFY(page);
    QVERIFY(page->cutoffBox());
    QCOMPARE(page->cutoffBox()->minimum(), 50.0);
    QCOMPARE(page->cutoffBox()->maximum(), 100.0);
    QCOMPARE(page->cutoffBox()->value(), 100.0);
    QVERIFY(page->sharpenBox()->isVisible());
    QVERIFY(page->toleranceBox()->isVisible());
    QVERIFY(pageSettled(page.get()));
    page->sharpenBox()->setChecked(true);
    QVERIFY(pageSettled(page.get()));
    page->cutoffBox()->setValue(60);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("cutoff").toDouble(), 60.0);
    // The sharpen box is stored under the key "smooth".
    QCOMPARE(built.value("smooth").toBool(), true);
    FilterMagicColorWorker reference;
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), run(reference, photo, built.parameters()), 10000);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestMagicColor::pageLoadsStoredAction()
{
    const QImage photo = steps(40, 30, true);
    PageEditor editor(photo);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto page = openShownPage<EditorPropertyMagicColor>(
            editor, "MagicColor",
            ActionProperty("MagicColor", {{"amountDrk", 70.0}, {"amountBrt", 20.0}, {"tolerance", nan},
                                          {"skintones", false}, {"smooth", true}}));
    QVERIFY(page);
    // The stored values arrive once the source's histogram is back.
    QTRY_COMPARE_WITH_TIMEOUT(page->magicColorBox()->value(), 70.0, 10000);
    // Loading must not pull the brighten value along through the link: it stays at 20 instead of
    // following to 70.
    QCOMPARE(page->brightenBox()->value(), 20.0);
    // The stored NaN is replaced by the default of 40.
    QCOMPARE(page->toleranceBox()->value(), 40.0);
    QVERIFY(!page->skinTonesBox()->isChecked());
    QVERIFY(page->sharpenBox()->isChecked());
    QVERIFY(pageSettled(page.get()));
    FilterMagicColorWorker reference;
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(),
                              run(reference, photo,
                                  {{"amountDrk", 70.0}, {"amountBrt", 20.0}, {"tolerance", 40.0},
                                   {"skintones", false}, {"smooth", true}}),
                              10000);
    page->deactivate();
}

void TestMagicColor::pageApplyAndReplay()
{
    const QImage photo = steps(40, 30, true);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMagicColor>(editor, "MagicColor");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    const QImage expected = page->resultImage();
    QVERIFY(expected != photo);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // One entry is there before the click, so the applied action is the second, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("MagicColor"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), expected.pixel(3, 3), 10000);
    // The recorded action alone must rebuild the whole image from the photo, so its parameters
    // have to be complete.
    QCOMPARE(replayThroughMacroTable(recorded, photo), expected);
    history->undo();
    // Compared without polling: undo has to restore the image before it returns.
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

// The test class is declared in this .cpp, so the moc output is included at the end, where the
// class is already known.
QTEST_MAIN(TestMagicColor)
#include "tst_magiccolor.moc"
