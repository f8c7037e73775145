/*
 * Tests the hue and saturation filter on two levels: the worker run directly with hand-made
 * parameter maps, and the editor page driven through its widgets. Worker tests pass a tiny picture
 * through run() and check single pixels against the untouched source. Page tests open a page over
 * the same picture, wait until no run is in flight, change controls, then read the result image
 * and the action the page builds. The parameter names link both levels: hueN, saturationN and
 * lightnessN for a channel, hr0_N to hr3_N for its range, plus channel, process and opacity.
 */
#include "PropertyPageSupport.h"

#include "common/pickers/CoHueSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyHueSaturation.h"
#include "editor/color/FilterHueSaturationWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QComboBox>
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/FilterWorkerController.h"

#include <QtTest>

#include <memory>

// Opening waits for the source's histogram: the page loads its action once the source arrives.
#define SETTLE(page) \
    QTRY_VERIFY_WITH_TIMEOUT(!(page)->sourceImage().isNull() && !(page)->isProcessing() && (page)->runsInFlight() == 0, 10000)

namespace {

// Hues 0, 30, 60 and 120 along the row, then half-transparent red and a transparent pixel.
QImage hues()
{
    // For this format setPixel() and pixel() pass the stored premultiplied value through
    // unchanged, so pixels can be compared exactly.
    QImage image(6, 2, QImage::Format_ARGB32_Premultiplied);
    // The opaque pixels all have maximum 200 and minimum 50, so each starts with chroma 150. Hue
    // 30, for example, is 60 x (125 - 50) / 150.
    const QRgb row[6] = {qRgb(200, 50, 50), qRgb(200, 125, 50), qRgb(200, 200, 50), qRgb(50, 200, 50),
                         qPremultiply(qRgba(200, 50, 50, 128)), 0};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, row[x]);
    return image;
}

QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterHueSaturationWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller is declared after the worker and is therefore destroyed first; without this
    // the worker would outlive it while still holding the pointer.
    worker.setController(nullptr);
    return result;
}

// The page's full map with one channel's saturation set.
QVariantMap saturationMap(int channel, int saturation, double opacity = 100)
{
    // "channel" is the number of entries, not the selected one: index 0 is the master, 1 to 6 are
    // the hue ranges.
    QVariantMap map{{"channel", 7}, {"process", 1}, {"opacity", opacity}};
    for (int i = 0; i < 7; ++i) {
        map.insert(QStringLiteral("hue%1").arg(i), 0);
        map.insert(QStringLiteral("saturation%1").arg(i), i == channel ? saturation : 0);
        map.insert(QStringLiteral("lightness%1").arg(i), 0);
        // The master covers every hue and so gets no range keys; pageControls() expects the same
        // of the page's own action.
        if (i == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            map.insert(QStringLiteral("hr%1_%2").arg(k).arg(i), EditorPropertyHueSaturation::defaultRange(i)[k]);
    }
    return map;
}

// Spread between the largest and the smallest channel, 0 for any grey. It is not divided by alpha,
// so the tests apply it to opaque pixels only.
int chroma(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a test with a matching _data slot
// once for each row.
class TestHueSaturation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // A fixed screen size keeps the page tests independent of the machine's display. cleanup()
    // also runs after a failed test, so the override does not reach the next one.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void gateLeavesThePicture_data();
    void gateLeavesThePicture();
    void redsRangeWeights();
    void masterLightness_data();
    void masterLightness();
    void opacityBlendsOverTheSource();
    void badStoredValuesNeverCrash_data();
    void badStoredValuesNeverCrash();
    void pageControls();
    void pageRangeOnlyCountsButDoesNotProcess();
    void pageLoadsStoredAction_data();
    void pageLoadsStoredAction();
    void pageApplyAndUndo();
};

void TestHueSaturation::gateLeavesThePicture_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("empty map") << QVariantMap();
    QTest::newRow("process 0 with values") << QVariantMap{{"channel", 7}, {"process", 0}, {"hue0", 90}};
    // The text converts to the integer 0, so this row has to behave like process 0 although hue0
    // is set.
    QTest::newRow("process not a number") << QVariantMap{{"channel", 7}, {"process", "yes"}, {"hue0", 90}};
    // Here process is 1 but no channel has a value, so the filter must not change a pixel through
    // rounding either.
    QTest::newRow("all zero") << saturationMap(0, 0);
}

void TestHueSaturation::gateLeavesThePicture()
{
    QFETCH(QVariantMap, parameters);
    QCOMPARE(run(hues(), parameters), hues());
}

void TestHueSaturation::redsRangeWeights()
{
    // Reds 315, 345, 15, 45: hue 0 in full, hue 30 half, hue 60 and 120 not at all.
    const QImage result = run(hues(), saturationMap(1, -100));
    QCOMPARE(chroma(result.pixel(0, 0)), 0);
    // Hue 30 lies on the falling side from 15 to 45: (45 - 30) / 30 = 0.5, so chroma 150 should
    // end near 75. The tolerance of 3 leaves room for integer rounding.
    const int half = chroma(result.pixel(1, 0));
    QVERIFY2(half > 0 && half < chroma(hues().pixel(1, 0)), qPrintable(QString::number(half)));
    QVERIFY(std::abs(half - chroma(hues().pixel(1, 0)) / 2) <= 3);
    // Hues past the outer end at 45 must come back bit for bit, not just close.
    QCOMPARE(result.pixel(2, 0), hues().pixel(2, 0));
    QCOMPARE(result.pixel(3, 0), hues().pixel(3, 0));
}

void TestHueSaturation::masterLightness_data()
{
    QTest::addColumn<int>("lightness");
    QTest::addColumn<bool>("brighter");
    QTest::newRow("+50 lightens") << 50 << true;
    QTest::newRow("-50 darkens") << -50 << false;
}

void TestHueSaturation::masterLightness()
{
    QFETCH(int, lightness);
    QFETCH(bool, brighter);
    QVariantMap map = saturationMap(0, 0);
    map.insert("lightness0", lightness);
    const QImage result = run(hues(), map);
    // Only the four opaque pixels are compared by brightness; the translucent and the transparent
    // one are checked below.
    for (int x = 0; x < 4; ++x) {
        const int before = qGray(hues().pixel(x, 0));
        const int after = qGray(result.pixel(x, 0));
        QVERIFY2(brighter ? after > before : after < before, qPrintable(QString::number(x)));
    }
    // Alpha stays and every channel stays within it.
    const quint32 half = reinterpret_cast<const quint32*>(result.constScanLine(0))[4];
    QCOMPARE(int(half >> 24), 128);
    QVERIFY(int((half >> 16) & 0xff) <= 128 && int((half >> 8) & 0xff) <= 128 && int(half & 0xff) <= 128);
    // Lightening must not give colour to a fully transparent pixel: with alpha 0, any other
    // channel value would be invalid in premultiplied form.
    QCOMPARE(reinterpret_cast<const quint32*>(result.constScanLine(0))[5], 0u);
}

void TestHueSaturation::opacityBlendsOverTheSource()
{
    const int full = chroma(run(hues(), saturationMap(0, -100)).pixel(0, 0));
    const int half = chroma(run(hues(), saturationMap(0, -100, 50)).pixel(0, 0));
    QCOMPARE(full, 0);
    // At opacity 50 half of the removed chroma returns: between 150 in the source and 0 in the
    // full result lies 75.
    QVERIFY(std::abs(half - chroma(hues().pixel(0, 0)) / 2) <= 2);
}

void TestHueSaturation::badStoredValuesNeverCrash_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("many channels") << QVariantMap{{"channel", 1000}, {"process", 1}, {"hue0", 30}};
    QTest::newRow("negative channels") << QVariantMap{{"channel", -5}, {"process", 1}};
    // Each of these numbers fits into an int, so conversion does not reduce them and the worker's
    // own arithmetic meets them at full size.
    QTest::newRow("huge values") << QVariantMap{{"channel", 7},      {"process", 1},          {"hue0", 2000000000},
                                                {"saturation0", 1e9}, {"lightness0", -1e9},    {"saturation3", -2000000000},
                                                {"hr0_3", -2000000000}, {"hr3_3", 2000000000}, {"opacity", -50}};
    QTest::newRow("text values") << QVariantMap{{"channel", "seven"}, {"process", 1}, {"hue0", "x"}, {"opacity", "y"}};
}

void TestHueSaturation::badStoredValuesNeverCrash()
{
    QFETCH(QVariantMap, parameters);
    const QImage result = run(hues(), parameters);
    QCOMPARE(result.size(), hues().size());
    // No colour is defined for such input, so only the size and the alpha of an opaque pixel in
    // the second row are checked.
    QCOMPARE(qAlpha(result.pixel(3, 1)), 255);
}

void TestHueSaturation::pageControls()
{
    PageEditor editor(hues());
    auto page = openShownPage<EditorPropertyHueSaturation>(editor, "HueSaturatioin");
    QVERIFY(page);
    SETTLE(page);
    QCOMPARE(page->channelBox()->count(), 7);
    QCOMPARE(page->channelBox()->currentIndex(), 0);
    QVERIFY(!page->hueRangeSlider()->isVisible());
    QCOMPARE(page->hueBox()->minimum(), -180.0);
    QCOMPARE(page->hueBox()->maximum(), 180.0);
    QCOMPARE(page->saturationBox()->minimum(), -100.0);
    QCOMPARE(page->lightnessBox()->maximum(), 100.0);
    QCOMPARE(page->amountBox()->value(), 100.0);
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(page->isHistogramEnabled());

    // Channel 1 is the reds. Their range wraps through 0, which is why the first two ends are
    // larger than the last two.
    page->channelBox()->setCurrentIndex(1);
    QVERIFY(page->hueRangeSlider()->isVisible());
    int r[4];
    page->hueRangeSlider()->range(r[0], r[1], r[2], r[3]);
    QCOMPARE(QVector<int>({r[0], r[1], r[2], r[3]}), QVector<int>({315, 345, 15, 45}));
    page->saturationBox()->setValue(-100);
    QVERIFY(page->resetButton()->isEnabled());
    // The result arrives asynchronously, so the check polls. Pixel 0 has hue 0 and loses all
    // colour, while hue 120 in pixel 3 stays untouched.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull() && chroma(page->resultImage().pixel(0, 0)) == 0, 10000);
    QCOMPARE(page->resultImage().pixel(3, 0), hues().pixel(3, 0));
    // The action carries all channels, not just the selected one: the reds' -100 is there together
    // with the untouched range of channel 6.
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.value("channel").toInt(), 7);
    QCOMPARE(property.value("process").toInt(), 1);
    QCOMPARE(property.value("saturation1").toInt(), -100);
    QCOMPARE(property.value("hr0_1").toInt(), 315);
    QCOMPARE(property.value("hr3_6").toInt(), 345);
    QVERIFY(!property.contains("hr0_0"));
    QCOMPARE(property.value("opacity").toDouble(), 100.0);

    page->channelBox()->setCurrentIndex(0);
    QVERIFY(!page->hueRangeSlider()->isVisible());
    // Each channel keeps its own values. The box shows the master's 0 again, while the reds still
    // hold -100 and go on shaping the result.
    QCOMPARE(page->saturationBox()->value(), 0.0);
    page->amountBox()->setValue(50);
    // The earlier grey result stays readable until a new run replaces it, so waiting for chroma
    // above 0 is what proves that the amount took effect.
    QTRY_VERIFY_WITH_TIMEOUT(chroma(page->resultImage().pixel(0, 0)) > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->resetButton()->click();
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->buildActionProperty(false).value("process").toInt(), 0);
    page->deactivate();
}

void TestHueSaturation::pageRangeOnlyCountsButDoesNotProcess()
{
    PageEditor editor(hues());
    auto page = openShownPage<EditorPropertyHueSaturation>(editor, "HueSaturatioin");
    SETTLE(page);
    page->channelBox()->setCurrentIndex(3);
    // The greens' default is 75, 105, 135, 165, so only the range differs now. The test calls the
    // page's handler itself after moving the slider.
    page->hueRangeSlider()->setRange(60, 90, 150, 180);
    page->onHueChanged();
    QCOMPARE(page->firstModifiedChannel(), 3);
    QVERIFY(page->resetButton()->isEnabled());
    QVERIFY(page->compareButton()->isEnabled());
    const ActionProperty property = page->buildActionProperty(false);
    // A moved range counts as a modification for the buttons, but without a hue, saturation or
    // lightness value there is nothing to compute, so process stays 0.
    QCOMPARE(property.value("process").toInt(), 0);
    QCOMPARE(property.value("hr1_3").toInt(), 90);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    QCOMPARE(page->resultImage(), hues());
    page->deactivate();
}

void TestHueSaturation::pageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<double>("amount");
    QVariantMap blues = saturationMap(5, 40, 70);
    QTest::newRow("blues only opens the blues") << blues << 5 << 40 << 70.0;
    // The row above received its own copy of the map, so this insert affects only the next row. A
    // count of 5 differs from the page's seven channels, so the stored blues are not loaded.
    blues.insert("channel", 5);
    QTest::newRow("other channel count loads only the amount") << blues << 0 << 0 << 70.0;
    QTest::newRow("missing amount keeps 100") << QVariantMap{{"channel", 7}, {"lightness0", 10}} << 0 << 0 << 100.0;
}

void TestHueSaturation::pageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, channel);
    QFETCH(int, saturation);
    QFETCH(double, amount);
    PageEditor editor(hues());
    // The page is created by hand because the stored action has to be set before activate(). Being
    // declared after the editor, it is also deleted before it.
    std::unique_ptr<EditorPropertyHueSaturation> page(qobject_cast<EditorPropertyHueSaturation*>(
        EditorPropertyFactory::create("HueSaturatioin", editor.area, editor.area)));
    page->setDefinedProperty(ActionProperty("HueSaturatioin", stored));
    // isVisible() is true only while all parents are shown too, so the range slider check below
    // depends on showing both host and page.
    editor.host.show();
    page->show();
    page->activate();
    SETTLE(page);
    QCOMPARE(page->channelBox()->currentIndex(), channel);
    QCOMPARE(int(page->saturationBox()->value()), saturation);
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->hueRangeSlider()->isVisible(), channel != 0);
    if (channel == 5) {
        int r[4];
        page->hueRangeSlider()->range(r[0], r[1], r[2], r[3]);
        QCOMPARE(r[0], 195);
        QCOMPARE(r[3], 285);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->deactivate();
}

void TestHueSaturation::pageApplyAndUndo()
{
    const QImage photo = hues();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyHueSaturation>(editor, "HueSaturatioin");
    SETTLE(page);
    page->saturationBox()->setValue(-100);
    QTRY_VERIFY_WITH_TIMEOUT(chroma(page->resultImage().pixel(3, 0)) == 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // One entry exists before the click, so the applied action is the second, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("HueSaturatioin"));
    QCOMPARE(recorded.value("saturation0").toInt(), -100);
    QTRY_COMPARE_WITH_TIMEOUT(chroma(editor.area->currentImage().pixel(3, 0)), 0, 10000);
    // Replaying the recorded action on the original photo must give the applied picture exactly.
    // QImage comparison also needs equal formats, hence the conversion.
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 0), photo.pixel(3, 0));
}

// The page tests create widgets, so this main has to provide a full application object.
QTEST_MAIN(TestHueSaturation)

#include "tst_huesaturation.moc"
