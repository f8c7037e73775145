/*
 * Checks an opacity filter and a bilateral smoothing filter at two levels: the workers alone on
 * small synthetic pictures, then the editor pages that drive them. Page tests open a page on a
 * PageEditor, let its background run finish, then read the result picture, the slider, the sent
 * requests or the history. Since results arrive later, a test waits for a picture or for
 * pageSettled before comparing. The screen size override is shared state, set before each test and
 * taken back after it.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/color/EditorPropertyBilateral.h"
#include "editor/color/EditorPropertyOpacity.h"
#include "editor/workers/FilterOpacityWorker.h"
#include "editor/filter/FilterBlurWorker.h"

#include <QAction>
#include <QtTest>

#include <limits>

namespace {

quint32 argb(int a, int r, int g, int b)
{
    // Each part is widened to quint32 before shifting, as an int alpha of 200 moved up 24 bits
    // would not fit a signed int. Nothing is masked, so every argument has to lie in 0..255 or it
    // spills into its neighbour.
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Light and dark halves with a little texture, so smoothing has something to do.
QImage texturedHalves(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int base = x < w / 2 ? 40 : 210;
            // The remainder is 0..4, so the texture adds -12..12 in steps of 6. The dark half
            // stays in 28..52 and the light half in 198..222, which needs no clamping and keeps
            // the edge between the halves strong.
            const int v = base + ((x * 7 + y * 13) % 5) * 6 - 12;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

} // namespace

class TestOpacityBilateral : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any page is opened or any signal spy reads an ActionProperty.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before every test function and every data row. The matching cleanup also runs after a
    // failed row, so an override never reaches the next one.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void opacityPixels_data();
    void opacityPixels();
    void opacityWholePicture();
    void opacityPageOpens();
    void opacityPageRestoresStoredAction_data();
    void opacityPageRestoresStoredAction();
    void opacityPageApplyUndoAndReplay();

    void denoisePresets_data();
    void denoisePresets();
    void bilateralPageOpens();
    void bilateralPresetsMenu();
    void bilateralCancelPutsSliderBack();
    void bilateralApplyAndUndo();
};

void TestOpacityBilateral::opacityPixels_data()
{
    QTest::addColumn<quint32>("pixel");
    // The column is a QVariant so that one table can hold doubles, an int, text, NaN and no value
    // at all.
    QTest::addColumn<QVariant>("opacity");
    QTest::addColumn<quint32>("expected");
    // 255 * 0.5 is 127.5 and the worker drops the fraction; rounding would give 128.
    QTest::newRow("50 on opaque white truncates to 127") << 0xffffffffu << QVariant(50.0) << argb(127, 127, 127, 127);
    QTest::newRow("100 keeps") << argb(200, 150, 90, 10) << QVariant(100.0) << argb(200, 150, 90, 10);
    QTest::newRow("0 clears") << argb(200, 150, 90, 10) << QVariant(0.0) << 0u;
    // This row passes an int where the others pass a double. With the factor 0.3 the channels 200,
    // 150, 90, 10 become 60, 45, 27, 3, alpha being scaled like the colours.
    QTest::newRow("30 on a half-transparent pixel") << argb(200, 150, 90, 10) << QVariant(30) << argb(60, 45, 27, 3);
    QTest::newRow("missing clears") << 0xffffffffu << QVariant() << 0u;
    QTest::newRow("not a number clears") << 0xffffffffu << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0u;
    QTest::newRow("text clears") << 0xffffffffu << QVariant("junk") << 0u;
    // Out-of-range values end at the nearer limit: 1e12 acts as 100 and -1e12 as 0, although
    // neither would fit an int.
    QTest::newRow("far above 100 keeps") << argb(200, 150, 90, 10) << QVariant(1e12) << argb(200, 150, 90, 10);
    QTest::newRow("below 0 clears") << argb(200, 150, 90, 10) << QVariant(-1e12) << 0u;
}

void TestOpacityBilateral::opacityPixels()
{
    QFETCH(quint32, pixel);
    QFETCH(QVariant, opacity);
    QFETCH(quint32, expected);
    FilterOpacityWorker worker;
    QVERIFY(!worker.isPlaceholder());
    QVariantMap parameters;
    // The "missing" row carries an invalid QVariant. Its key is left out altogether, so the worker
    // meets an empty map and not a key with an empty value.
    if (opacity.isValid())
        parameters.insert("opacity", opacity);
    const QImage result = runWorkerOnAnyBands(worker, solid(5, 4, pixel), parameters);
    QCOMPARE(result.size(), QSize(5, 4));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // The last column of the last row is read, so a run that stops short of the picture's far edge
    // fails here.
    QCOMPARE(px(result, 4, 3), expected);
}

void TestOpacityBilateral::opacityWholePicture()
{
    const QImage source = generatedPicture(31, 19, 4);
    FilterOpacityWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, {{"opacity", 65}});
    QVERIFY(!result.isNull());
    // The comparison is exact, so the expected value repeats the float factor and the truncation:
    // a channel of 101 gives 65.65 and is stored as 65.
    const float f = 65 / 100.0f;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const quint32 p = px(source, x, y);
            QCOMPARE(px(result, x, y), argb(int(float(p >> 24) * f), int(float((p >> 16) & 0xff) * f),
                                           int(float((p >> 8) & 0xff) * f), int(float(p & 0xff) * f)));
        }
    // Premultiplied pixels need every colour at or below alpha. Scaling all four channels by one
    // factor and truncating keeps that order.
    QVERIFY(channelsWithinAlpha(result));
}

void TestOpacityBilateral::opacityPageOpens()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(255, 255, 255));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyOpacity>(editor, "Opacity");
    QVERIFY(page);
    QCOMPARE(page->actionName(), QStringLiteral("Opacity"));
    CoSliderBox* box = page->opacityBox();
    QCOMPARE(box->value(), 50.0);
    QCOMPARE(box->minimum(), 0.0);
    QCOMPARE(box->maximum(), 100.0);
    QVERIFY(!box->hasTracking());
    QVERIFY(!box->isDecimal());
    QVERIFY(page->maskFrame());
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    // The first preview is made without any user action, but not yet when the page has just
    // opened, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(px(page->resultImage(), 7, 7), argb(127, 127, 127, 127));
    const ActionProperty property = page->buildActionProperty(false);
    // The property's text is the lower-case word, while the page and its history entry go by
    // "Opacity".
    QCOMPARE(property.text(), QStringLiteral("opacity"));
    QCOMPARE(property.parameters(), (QVariantMap{{"opacity", 50.0}}));
    // A change previews after the page's delay.
    box->setValue(20);
    // 255 * 0.2 gives 51. The wait is for the pixel itself, because the picture for 50 is still
    // there and a non-null check would pass at once.
    QTRY_COMPARE_WITH_TIMEOUT(px(page->resultImage(), 7, 7), argb(51, 51, 51, 51), 10000);
    QVERIFY(pageSettled(page.get()));
    // Deactivating drops the preview picture, so a result has to be read before this call.
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestOpacityBilateral::opacityPageRestoresStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("opacity");
    QTest::newRow("stored 30") << QVariantMap{{"opacity", 30.0}} << 30.0;
    // The fraction is cut off, not rounded: 30.9 restores as 30.
    QTest::newRow("stored fraction as a whole number") << QVariantMap{{"opacity", 30.9}} << 30.0;
    // A stored action without the key opens at 0. The page's own starting value of 50 applies only
    // when no action is passed in.
    QTest::newRow("missing reads 0") << QVariantMap{{"other", 1}} << 0.0;
    QTest::newRow("text reads 0") << QVariantMap{{"opacity", "junk"}} << 0.0;
    QTest::newRow("not a number reads 0") << QVariantMap{{"opacity", std::numeric_limits<double>::quiet_NaN()}}
                                          << 0.0;
    QTest::newRow("far out stays in range") << QVariantMap{{"opacity", 1e300}} << 100.0;
}

void TestOpacityBilateral::opacityPageRestoresStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, opacity);
    PageEditor editor(filledPhoto(QSize(20, 10), qRgb(10, 200, 30)));
    // The stored action is handed over while the page is being opened, so the slider already has
    // to show it when the first run is done.
    auto page = openShownPage<EditorPropertyOpacity>(editor, "Opacity", ActionProperty("Opacity", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->opacityBox()->value(), opacity);
    page->deactivate();
}

void TestOpacityBilateral::opacityPageApplyUndoAndReplay()
{
    const QImage photo = generatedPicture(24, 18, 11);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyOpacity>(editor, "Opacity");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->opacityBox()->setValue(80);
    // The change is previewed after a delay and the result for 50 already exists. Waiting for the
    // last property to report 80 proves that the new value was taken up.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("opacity").toDouble(), 80.0, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Entry 0 is the opening picture and entry 1 the applied step, so the count goes from 1 to 2.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Opacity"));
    QCOMPARE(recorded.value("opacity").toDouble(), 80.0);
    const QImage applied = editor.area->currentImage();
    // The recorded name is the key into the macro worker table. Without a real worker under
    // exactly "Opacity" the step could not be replayed.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("Opacity");
    QVERIFY(replay && !replay->isPlaceholder());
    // QImage equality also compares the format, so the applied picture is brought to the
    // premultiplied format before it is held against the replay.
    QCOMPARE(replayThroughMacroTable(recorded, photo), applied.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
}

// ---- bilateral ----

void TestOpacityBilateral::denoisePresets_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("values");
    // Mode and values belong together: the list holds the strength of each level from 0 to 6.
    QTest::newRow("bilateral") << 1 << QList<int>{10, 25, 40, 55, 70, 85, 100};
    QTest::newRow("median") << 6 << QList<int>{1, 2, 3, 5, 7, 8, 20};
    QTest::newRow("wavelet") << 9 << QList<int>{10, 25, 40, 55, 70, 85, 100};
}

void TestOpacityBilateral::denoisePresets()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, values);
    FilterDenoiseWorker worker(mode, 0);
    FilterWorkerPreset* preset = worker.preset();
    QVERIFY(preset);
    QCOMPARE(preset->levelCount(), 7);
    // Levels count from 0 while their names count from 1, so the default level 2 is shown as "3"
    // and stands for 40 in bilateral mode.
    QCOMPARE(preset->defaultLevel(), 2);
    QCOMPARE(preset->currentLevel(), 2);
    for (int level = 0; level < 7; ++level) {
        QCOMPARE(preset->levelName(level, false), QString::number(level + 1));
        QCOMPARE(preset->levelName(level, true), QString::number(level + 1));
        QVERIFY(preset->isLevelEnabled(level));
        QCOMPARE(preset->levelValue(level), values[level]);
        preset->setCurrentLevel(level);
        const ActionProperty property = worker.presetProperty();
        QVERIFY(property.name().isEmpty());
        // One level value fills both keys: bilateral level 4 gives radius 70 and amount 70. The
        // property has no name of its own.
        QCOMPARE(property.parameters(), (QVariantMap{{"radius", values[level]}, {"amount", values[level]}}));
        QCOMPARE(property.value("radius").type(), QVariant::Int);
    }
    // The loop leaves level 6 current, so the reset really has something to move back.
    worker.resetPreset();
    QCOMPARE(preset->currentLevel(), 2);
}

void TestOpacityBilateral::bilateralPageOpens()
{
    const QImage photo = texturedHalves(48, 32);
    PageEditor editor(photo);
    // The page is created by hand because the spy and the stored action must be in place before
    // activate() sends the first request. Being declared after the editor, it is also destroyed
    // before it.
    std::unique_ptr<EditorPropertyBilateral> page(
        qobject_cast<EditorPropertyBilateral*>(EditorPropertyFactory::create("Bilateral", editor.area, editor.area)));
    QVERIFY(page);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // A stored action does not reach this page: it always opens on the default level.
    page->setDefinedProperty(ActionProperty("Bilateral", {{"radius", 200}, {"amount", 200}}));
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->actionName(), QStringLiteral("Bilateral"));
    CoSliderBox* box = page->radiusBox();
    QVERIFY(!box->isDecimal());
    QVERIFY(!box->hasTracking());
    QCOMPARE(box->value(), 40.0);
    // The slider holds values to 5..300. Both calls change it and therefore start runs of their
    // own, which the later counts include.
    box->setValue(-5);
    QCOMPARE(box->value(), 5.0);
    box->setValue(1e6);
    QCOMPARE(box->value(), 300.0);
    QVERIFY(page->presetsButton() && page->splitToggle() && page->cancelButton() && page->applyButton());
    QVERIFY(page->maskFrame());
    // The index picks the worker slot. Slots 2 and 3 hold the same worker class and differ only in
    // noise type, 6 and 1.
    QCOMPARE(page->currentIndex(), 3);
    QVERIFY(dynamic_cast<FilterBlurWorker*>(page->worker(0)));
    QVERIFY(dynamic_cast<FilterLensblurWorker*>(page->worker(1)));
    QCOMPARE(static_cast<FilterDenoiseWorker*>(page->worker(2))->noiseType(), 6);
    QCOMPARE(static_cast<FilterDenoiseWorker*>(page->worker(3))->noiseType(), 1);

    QVERIFY(requests.count() >= 1);
    // The oldest request comes from activation, before the range checks, so it still carries 40
    // and not 5 or 300.
    const ActionProperty first = sentAt(requests, 0);
    QCOMPARE(first.text(), QStringLiteral("filter/bilateral"));
    QCOMPARE(first.value("index").toInt(), 3);
    // The page sends the radius as a float, whereas the worker's preset property holds an int.
    QCOMPARE(first.value("radius").type(), QVariant::Type(QMetaType::Float));
    QCOMPARE(first.value("radius").toDouble(), 40.0);
    QCOMPARE(first.value("amount").toDouble(), 40.0);
    QCOMPARE(first.value("type").toInt(), 1);
    QVERIFY(first.value("useopencl").toBool());
    // The second signal argument is the worker that will run; it must be the one the index 3
    // names.
    QCOMPARE(requests.at(0).at(1).value<FilterWorker*>(), page->worker(3));
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);

    FilterDenoiseWorker reference(1, 0);
    // The box stands at 300 by now, so the reference run takes the page's current parameters and
    // not those of the first request.
    const QImage expected = runWorker(reference, 2, photo, page->buildActionProperty(false).parameters());
    QCOMPARE(page->resultImage(), expected);
    QVERIFY(page->resultImage() != photo);
    // Every finished run is counted, the ones from the range checks above too.
    QCOMPARE(page->stateHolder()->captureCount(), requests.count());
    // A slider change runs at once with the new radius.
    requests.clear();
    box->setValue(120);
    // The count is read without waiting: here the request leaves inside setValue, unlike the
    // delayed preview of the opacity page.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("amount").toDouble(), 120.0);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestOpacityBilateral::bilateralPresetsMenu()
{
    PageEditor editor(texturedHalves(40, 24));
    auto page = openShownPage<EditorPropertyBilateral>(editor, "Bilateral");
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 7);
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->text(), QString::number(i + 1));
        QVERIFY(actions[i]->isCheckable());
        QCOMPARE(actions[i]->isChecked(), i == 2);
    }
    // The spy is attached after the opening run has settled, so only requests caused by the choice
    // are counted.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->choosePreset(actions[5]);
    QCOMPARE(page->radiusBox()->value(), 85.0);
    // One run, straight from the choice, not a second one from the slider.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("radius").toDouble(), 85.0);
    QVERIFY(pageSettled(page.get()));
    qDeleteAll(actions);
    actions = page->presetMenuActions(&owner);
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(actions[i]->isChecked(), i == 5);
    // The slider moved by hand to 70 matches level 5 alone.
    qDeleteAll(actions);
    // With signals blocked the slider moves without starting a run, while level index 5 remains
    // the last one chosen. The check mark must then follow the slider's value: 70 is index 4,
    // named "5".
    page->radiusBox()->blockSignals(true);
    page->radiusBox()->setValue(70);
    page->radiusBox()->blockSignals(false);
    actions = page->presetMenuActions(&owner);
    QVERIFY(actions[4]->isChecked());
    QVERIFY(!actions[5]->isChecked());
    qDeleteAll(actions);
    // A null action, as from a menu closed without a choice, leaves the slider alone.
    page->choosePreset(nullptr);
    QCOMPARE(page->radiusBox()->value(), 70.0);
    QVERIFY(pageSettled(page.get()));
}

void TestOpacityBilateral::bilateralCancelPutsSliderBack()
{
    PageEditor editor(texturedHalves(40, 24));
    // The very first run cancelled: nothing to go back to, the page closes.
    {
        std::unique_ptr<EditorPropertyBilateral> page(qobject_cast<EditorPropertyBilateral*>(
            EditorPropertyFactory::create("Bilateral", editor.area, editor.area)));
        editor.host.show();
        page->show();
        page->activate();
        QCOMPARE(page->stateHolder()->captureCount(), 0);
        // A null picture reports a cancelled run. It is handed in directly, while no run has been
        // captured yet.
        page->processFinished(QImage(), page->buildActionProperty(false), 1);
        QVERIFY(!page->isActive());
        QVERIFY(!page->isVisible());
        // The run that activate() started may still be working, so it has to end before the block
        // destroys the page.
        QVERIFY(pageSettled(page.get()));
    }
    auto page = openShownPage<EditorPropertyBilateral>(editor, "Bilateral");
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    const QImage shown = page->resultImage();
    page->radiusBox()->setValue(250);
    QVERIFY(pageSettled(page.get()));
    const QImage second = page->resultImage();
    QVERIFY(second != shown);
    page->radiusBox()->blockSignals(true);
    page->radiusBox()->setValue(90);
    page->radiusBox()->blockSignals(false);
    // A cancelled run: the slider goes back to the last finished run and its picture stays.
    page->processFinished(QImage(), page->buildActionProperty(false), 1);
    QVERIFY(page->isActive());
    // The slider returns to 250, the last finished value, and neither to the unsent 90 nor to the
    // opening 40.
    QCOMPARE(page->radiusBox()->value(), 250.0);
    QCOMPARE(page->resultImage(), second);
    QVERIFY(pageSettled(page.get()));
}

void TestOpacityBilateral::bilateralApplyAndUndo()
{
    const QImage photo = texturedHalves(40, 24);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyBilateral>(editor, "Bilateral");
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    const QImage result = page->resultImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Bilateral"));
    QCOMPARE(recorded.value("index").toInt(), 3);
    // Applying stores the previewed picture itself, so the two match without a format conversion.
    QCOMPARE(editor.area->currentImage(), result);
    // The macro table has no step of this page.
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("Bilateral"));
    history->undo();
    QCOMPARE(editor.area->currentImage(), photo);
}

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestOpacityBilateral)

#include "tst_opacitybilateral.moc"
