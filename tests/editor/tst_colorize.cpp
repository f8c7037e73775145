/*
 * Tests the colorize page and the remove-colour-cast page, which both work through the Colorize
 * kernel, on a photo with a warm, a grey and a blue area. Expected previews come from running that
 * kernel directly with the parameters the page should have sent. The cast page shows other numbers
 * than it stores, namely the opposite hue and a third of the amount, so its tests check the
 * conversion in both directions. Previews run in the background, and pageSettled() has to succeed
 * before a result is compared. Applied steps are replayed through the macro table, and the last
 * test uses the pages without an editor.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyColorize.h"
#include "editor/color/EditorPropertyRemoveColorCast.h"
#include "editor/filter/ColorUtil.h"

#include <QtTest>

#include <limits>

namespace {

// Red is well above blue here. The gap of 110 is the measure by which the cast test tells whether
// the cast became weaker.
const QRgb Warm = qRgb(200, 150, 90);

// A photo with a warm cast, some grey and a blue.
QImage castPhoto()
{
    // Columns 0 to 19 stay warm, 20 to 24 are grey and 25 to 29 blue. The tests sample (3, 3) for
    // warm and (22, 3) for grey, so moving these borders would break them.
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Warm);
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 25; ++x)
            image.setPixel(x, y, qRgb(120, 120, 120));
        for (int x = 25; x < 30; ++x)
            image.setPixel(x, y, qRgb(40, 60, 180));
    }
    return image;
}

// Serves as the reference for both pages, since a removed cast is also computed by the Colorize
// kernel.
QImage colorized(const QImage& photo, const QVariantMap& parameters)
{
    return runKernelOnAnyBands("Colorize", photo, parameters);
}

// The grey of a pixel at its own HSL lightness.
QRgb lightnessGrey(QRgb p)
{
    // HSL lightness is the middle of the largest and smallest channel, not a weighted luma. For
    // the warm pixel that is (200 + 90) / 2 = 145.
    const int l = ColorUtil::lightness(qRed(p), qGreen(p), qBlue(p));
    int r, g, b;
    ColorUtil::hslToRgb(0, 0, l, &r, &g, &b);
    return qRgb(r, g, b);
}

} // namespace

// Needs no resource path or stored colour, just the registered ActionProperty type and a fixed
// screen size, which is set and removed around every test run.
class TestColorize : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void colorizeControlsAndPreview();
    void colorizeResults_data();
    void colorizeResults();
    void colorizeApplyReplaysThroughMacroTable();
    void colorizeLoadsStoredAction_data();
    void colorizeLoadsStoredAction();
    void removeCastBuildsComplementaryThird();
    void removeCastReloadsSliders_data();
    void removeCastReloadsSliders();
    void removeCastApplyReplaysThroughMacroTable();
    void standalonePagesEditTheStep();
};

void TestColorize::colorizeControlsAndPreview()
{
    const QImage photo = castPhoto();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorize>(editor, "Colorize");
    QVERIFY(page);
    QCOMPARE(page->hueSlider()->minimum(), 0);
    QCOMPARE(page->hueSlider()->maximum(), 360);
    QCOMPARE(page->hueSlider()->sliderType(), int(CoSlider::Bar));
    // With tracking off, dragging the slider does not report each position in between, so a drag
    // does not start a run for every step.
    QVERIFY(!page->hueSlider()->hasTracking());
    QCOMPARE(page->hueSlider()->value(), 45);
    QCOMPARE(page->saturationBox()->minimum(), 0.0);
    QCOMPARE(page->saturationBox()->maximum(), 100.0);
    QCOMPARE(page->saturationBox()->value(), 25.0);
    QCOMPARE(page->amountBox()->value(), 100.0);
    QVERIFY(page->splitToggle());
    QVERIFY(!page->resetButton());
    // Opening previews at once.
    const QVariantMap defaults{{"hue", 45}, {"saturation", 25.0}, {"amount", 100.0}};
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), colorized(photo, defaults), 10000);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.text(), EditorPropertyColorize::tr("filter/colorize"));
    QCOMPARE(built.parameters(), defaults);

    // The spy is attached after the opening preview has arrived, so it counts requests caused by
    // the slider alone. The count is read without waiting, as the request goes out during
    // setValue().
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->hueSlider()->setValue(200);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("hue").toInt(), 200);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->resultImage(), colorized(photo, {{"hue", 200}, {"saturation", 25.0}, {"amount", 100.0}}));
    page->deactivate();
    // Deactivating drops the preview, so results have to be read before it.
    QVERIFY(page->resultImage().isNull());
}

void TestColorize::colorizeResults_data()
{
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QRgb>("warm");
    QTest::newRow("amount 0 keeps the photo") << 60.0 << 0.0 << Warm;
    // Without saturation the hue has no effect, and at full amount nothing of the original colour
    // remains, which leaves the grey of the pixel's own lightness.
    QTest::newRow("saturation 0 is the pixel's own grey") << 0.0 << 100.0 << lightnessGrey(Warm);
}

void TestColorize::colorizeResults()
{
    QFETCH(double, saturation);
    QFETCH(double, amount);
    QFETCH(QRgb, warm);
    const QImage photo = castPhoto();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorize>(editor, "Colorize");
    QVERIFY(pageSettled(page.get()));
    page->saturationBox()->setValue(saturation);
    page->amountBox()->setValue(amount);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->resultImage().pixel(3, 3), warm);
    // Grey 120 survives both rows: amount 0 changes nothing, and at saturation 0 its own lightness
    // is again 120.
    QCOMPARE(page->resultImage().pixel(22, 3), qRgb(120, 120, 120));
    if (amount == 0)
        QCOMPARE(page->resultImage(), photo);
    page->deactivate();
}

void TestColorize::colorizeApplyReplaysThroughMacroTable()
{
    const QImage photo = castPhoto();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorize>(editor, "Colorize");
    page->hueSlider()->setValue(300);
    QVERIFY(pageSettled(page.get()));
    const QImage preview = page->resultImage();
    // Makes sure the step has a visible effect, otherwise the comparisons after applying would
    // pass on an unchanged photo.
    QVERIFY(preview != photo);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Colorize"));
    QCOMPARE(recorded.value("hue").toInt(), 300);
    QCOMPARE(editor.area->currentImage(), preview);
    // The replay starts from the original photo and must match the preview exactly, so page,
    // history and macro table all have to use the same parameters.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    history->undo();
    QCOMPARE(editor.area->currentImage(), photo);
}

void TestColorize::colorizeLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("amount");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("recorded values") << QVariantMap{{"hue", 120}, {"saturation", 70.0}, {"amount", 40.0}} << 120
                                     << 70.0 << 40.0;
    // Each value goes to the nearest end of its range: hue 5000 to 360, saturation -20 to 0 and
    // amount 1e300 to 100.
    QTest::newRow("out of range values are kept in the page's ranges")
            << QVariantMap{{"hue", 5000}, {"saturation", -20.0}, {"amount", 1e300}} << 360 << 0.0 << 100.0;
    // Text and a list cannot be converted to numbers, so hue and amount take their defaults of 45
    // and 100. NaN does count as a number, so saturation becomes 0 and not its default of 25.
    QTest::newRow("unreadable values take the defaults, NaN reads as 0")
            << QVariantMap{{"hue", "red"}, {"saturation", nan}, {"amount", QVariantList{}}} << 45 << 0.0 << 100.0;
}

void TestColorize::colorizeLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, hue);
    QFETCH(double, saturation);
    QFETCH(double, amount);
    PageEditor editor(castPhoto());
    auto page = openShownPage<EditorPropertyColorize>(editor, "Colorize", ActionProperty("Colorize", stored));
    QVERIFY(page);
    QCOMPARE(page->hueSlider()->value(), hue);
    QCOMPARE(page->saturationBox()->value(), saturation);
    QCOMPARE(page->amountBox()->value(), amount);
    QVERIFY(pageSettled(page.get()));
    // The reference uses the corrected values, which shows that the kernel receives what the
    // controls display and not the raw stored numbers.
    QCOMPARE(page->resultImage(),
             colorized(castPhoto(), {{"hue", hue}, {"saturation", saturation}, {"amount", amount}}));
    page->deactivate();
}

void TestColorize::removeCastBuildsComplementaryThird()
{
    const QImage photo = castPhoto();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyRemoveColorCast>(editor, "RemoveColorCast");
    QVERIFY(page);
    QCOMPARE(page->hueSlider()->value(), 45);
    QCOMPARE(page->amountBox()->value(), 50.0);
    QVERIFY(pageSettled(page.get()));
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.text(), EditorPropertyRemoveColorCast::tr("filter/removecolorcast"));
    // The slider names the cast at 45 degrees, and the step stores the opposite hue, 45 + 180 =
    // 225. The amount of 50 is stored as a third, about 16.67.
    QCOMPARE(built.value("hue").toInt(), 225);
    QCOMPARE(built.value("saturation").toInt(), -1);
    QCOMPARE(built.value("amount").toDouble(), 50 / 3.0);
    // The third is truncated: 16 per cent of the complementary hue, not 17.
    const QImage sixteen = colorized(photo, {{"hue", 225}, {"saturation", -1}, {"amount", 16}});
    // If 16 and 17 per cent gave the same picture, the next comparison could not tell truncation
    // from rounding, so the test first proves that they differ.
    QVERIFY(sixteen != colorized(photo, {{"hue", 225}, {"saturation", -1}, {"amount", 17}}));
    QCOMPARE(page->resultImage(), sixteen);
    // The cast is weakened: the warm pixel's red and blue come closer.
    const QRgb out = page->resultImage().pixel(3, 3);
    QVERIFY(qRed(out) - qBlue(out) < qRed(Warm) - qBlue(Warm));
    page->deactivate();
}

void TestColorize::removeCastReloadsSliders_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("hue");
    QTest::addColumn<double>("amount");
    // Loading reverses what building does: 225 goes back by 180 to 45, and a third of 50 times 3
    // is 50 again.
    QTest::newRow("recorded third gives 50 back") << QVariantMap{{"hue", 225}, {"saturation", -1}, {"amount", 50 / 3.0}}
                                                  << 45 << 50.0;
    // A stored hue below 180 is turned forwards instead, so 10 becomes 190 and stays within the
    // slider. The amount of 10 is shown as 30.
    QTest::newRow("complementary hue below 180") << QVariantMap{{"hue", 10}, {"amount", 10.0}} << 190 << 30.0;
    // The huge negative hue is limited, not wrapped round the circle, and ends as 180, the
    // opposite of 0. The amount would be 1200 after tripling and stops at 100.
    QTest::newRow("out of range values are kept in range")
            << QVariantMap{{"hue", -1e12}, {"amount", 400.0}} << 180 << 100.0;
}

void TestColorize::removeCastReloadsSliders()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, hue);
    QFETCH(double, amount);
    PageEditor editor(castPhoto());
    auto page = openShownPage<EditorPropertyRemoveColorCast>(editor, "RemoveColorCast",
                                                             ActionProperty("RemoveColorCast", stored));
    QVERIFY(page);
    QCOMPARE(page->hueSlider()->value(), hue);
    QCOMPARE(page->amountBox()->value(), amount);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestColorize::removeCastApplyReplaysThroughMacroTable()
{
    const QImage photo = castPhoto();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyRemoveColorCast>(editor, "RemoveColorCast");
    page->amountBox()->setValue(90);
    QVERIFY(pageSettled(page.get()));
    const QImage preview = page->resultImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("RemoveColorCast"));
    // The history holds the stored form, 90 / 3 = 30, and not the 90 shown on the slider.
    QCOMPARE(recorded.value("amount").toDouble(), 30.0);
    QCOMPARE(editor.area->currentImage(), preview);
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
}

// The macro panel edits a step on the page without an editor: no buttons, no runs.
void TestColorize::standalonePagesEditTheStep()
{
    // The pages get a pointer to this photo, so it is declared outside both scopes and outlives
    // them.
    QImage photo = castPhoto();
    {
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create("Colorize", nullptr));
        auto* colorize = qobject_cast<EditorPropertyColorize*>(page.get());
        QVERIFY(colorize);
        colorize->showStandalone(ActionProperty("Colorize", {{"hue", 90}, {"saturation", 10}, {"amount", 60}}), &photo);
        QVERIFY(!colorize->applyButton());
        // No run may be started even though a photo is passed in, and the step's values must still
        // come back from the controls unchanged.
        QCOMPARE(colorize->runsInFlight(), 0);
        QCOMPARE(colorize->buildActionProperty(true).parameters(),
                 (QVariantMap{{"hue", 90}, {"saturation", 10.0}, {"amount", 60.0}}));
    }
    {
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create("RemoveColorCast", nullptr));
        auto* cast = qobject_cast<EditorPropertyRemoveColorCast*>(page.get());
        QVERIFY(cast);
        cast->showStandalone(ActionProperty("RemoveColorCast", {{"hue", 300}, {"amount", 20.0}}), &photo);
        QCOMPARE(cast->runsInFlight(), 0);
        // The conversion works without an editor too: hue 300 is shown as 120. The stored 20 is
        // tripled for the slider and divided again, so it comes back as 20.
        QCOMPARE(cast->hueSlider()->value(), 120);
        QCOMPARE(cast->buildActionProperty(true).value("amount").toDouble(), 20.0);
    }
}

QTEST_MAIN(TestColorize)
#include "tst_colorize.moc"
