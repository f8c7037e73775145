/*
 * Runs the vibrance, colour fill and black-and-white workers on small generated pictures and
 * compares pixels with hand-worked values or the kernel's own output. The page tests then open the
 * fill and black-and-white pages on a PageEditor, move the controls, and wait for the background
 * preview with QTRY checks before comparing. Their reference is usually a fresh worker run on the
 * same photo with the parameters from buildActionProperty(), so page and worker have to agree. The
 * apply tests follow a step into the history, replay it through the macro worker table and undo
 * it. The tint colour lives in the shared config store, so init() resets it before each test.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyBWAdjust.h"
#include "editor/color/EditorPropertyFill.h"
#include "editor/color/FilterBWAdjustWorker.h"
#include "editor/color/FilterFillWorker.h"
#include "editor/color/FilterVibranceWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QAction>
#include <QCheckBox>
#include <QtTest>

#include <cmath>

namespace {

// Runs a worker synchronously, outside any page. The controller is a local, so the worker's
// pointer to it is cleared before returning. That matters for the replay checks, where the worker
// belongs to the shared macro container and outlives this call.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

// The saturation matrix of the vibrance rule for an opaque pixel whose saturation byte is s
// (the kernel's HSL saturation).
QRgb expectedVibrance(QRgb p, int s, int amount)
{
    // x falls from 2 for a grey pixel to 0 for a fully saturated one. The two quadratic halves of
    // ease meet at 0.5 when x is 1, so the boost fades smoothly as saturation rises. For s = 51, x
    // is 1.6 and ease is 0.92; for s = 153, x is 0.8 and ease is 0.32.
    const double x = 2.0 * (1.0 - s / 255.0);
    const double ease = x < 1.0 ? x * x / 2.0 : -((x - 1.0) * (x - 3.0) - 1.0) / 2.0;
    const double e = amount * ease / 100.0;
    // Multiplying by abs(e) squares the effect but keeps its sign. With s = 51, amount 60 gives e
    // = 0.552 and w = 1.3047, while amount -60 gives w = 0.6953. A w above 1 pushes channels away
    // from the luma and one below 1 pulls them towards it.
    const double w = 1.0 + std::abs(e) * e;
    const double R = qRed(p), G = qGreen(p), B = qBlue(p);
    // The fraction is cut off before clamping, not rounded. For (150, 100, 100) at amount 60 red
    // comes to 161.99 and is stored as 161, so rounding here would break the exact pixel
    // comparison.
    const auto channel = [](double v) { return std::clamp(int(v), 0, 255); };
    const double k = 1.0 - w;
    // The luma factors 0.213, 0.715 and 0.072 add up to 1, so each row of the matrix sums to k + w
    // = 1. That is why a grey pixel keeps its value whatever w is.
    return qRgb(channel((0.213 * k + w) * R + 0.715 * k * G + 0.072 * k * B),
                channel(0.213 * k * R + (0.715 * k + w) * G + 0.072 * k * B),
                channel(0.213 * k * R + 0.715 * k * G + (0.072 * k + w) * B));
}

// The order matters: bwWorkerPresets() pairs these keys by index with the weight lists of its data
// table, and the page's sliders are expected in the same order.
const char* const WeightKeys[] = {"red", "yellow", "green", "cyan", "blue", "magenta"};

// Reads the sliders in the order of weightBoxes(), so that a whole set of weights can be compared
// in one go and a swapped pair of sliders shows up.
QList<double> sliderValues(const EditorPropertyBWAdjust& page)
{
    QList<double> values;
    for (CoSliderBox* box : page.weightBoxes())
        values.append(box->value());
    return values;
}

} // namespace

// Qt Test calls the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() before and cleanup() after each run.
class TestColorFillBW : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    }
    void init()
    {
        // The override is static state shared by the pages. It gives them the same screen size on
        // whatever machine the tests run, and cleanup() takes it away again with an invalid size.
        EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080));
        // bwPageKeepsTintColour() writes another colour under this key. Without the reset, tests
        // that expect (72, 61, 46) on a newly opened page would depend on the order in which they
        // run.
        CoConfigStore::setValue(QStringLiteral("Editor/FilterBWAdjust.Color"), QColor(72, 61, 46));
    }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void vibrancePreset();
    void vibrancePixels_data();
    void vibrancePixels();
    void vibranceWithoutAmount();

    void fillGate_data();
    void fillGate();
    void fillPageOpensRedOverlay();
    void fillPageControlsPreview_data();
    void fillPageControlsPreview();
    void fillPageRestoresStoredAction_data();
    void fillPageRestoresStoredAction();
    void fillPageApplyAndUndo();

    void bwWorkerPixels_data();
    void bwWorkerPixels();
    void bwWorkerPresets_data();
    void bwWorkerPresets();
    void bwWorkerBadValues();
    void bwPageOpensWithDefaults();
    void bwPagePresetSwitchesTintOff();
    void bwPageRestoresStoredAction();
    void bwPageKeepsTintColour();
    void bwPageApplyAndUndo();
};

// ---- vibrance ----

void TestColorFillBW::vibrancePreset()
{
    FilterVibranceWorker worker;
    QVERIFY(!worker.isPlaceholder());
    QCOMPARE(worker.presetProperty().parameters(), (QVariantMap{{"amount", 60}}));
    QCOMPARE(worker.preset()->levelCount(), 10);
    // The level index is not the amount: index 0 stands for 10, index 2 for 30 and index 9 for
    // 100. The flag of levelName() decides whether the percent sign is added.
    QCOMPARE(worker.preset()->levelValue(0), 10);
    QCOMPARE(worker.preset()->levelValue(9), 100);
    QCOMPARE(worker.preset()->levelName(2, false), QStringLiteral("30"));
    QCOMPARE(worker.preset()->levelName(2, true), QStringLiteral("30%"));
}

void TestColorFillBW::vibrancePixels_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("grey keeps at 60") << qRgb(120, 120, 120) << 0 << 60 << qRgb(120, 120, 120);
    // At full saturation ease is 0, so w is 1 and the matrix leaves the pixel alone even though
    // the amount is 60.
    QTest::newRow("full colour keeps at 60 (w = 1)") << qRgb(255, 0, 0) << 255 << 60 << qRgb(255, 0, 0);
    // (150, 100, 100) has the saturation 50 x 255 / 250 = 51, (200, 50, 50) 150 x 255 / 250 = 153.
    QTest::newRow("weak colour boosted at 60") << qRgb(150, 100, 100) << 51 << 60
                                               << expectedVibrance(qRgb(150, 100, 100), 51, 60);
    QTest::newRow("stronger colour boosted less") << qRgb(200, 50, 50) << 153 << 60
                                                  << expectedVibrance(qRgb(200, 50, 50), 153, 60);
    QTest::newRow("negative amount desaturates") << qRgb(150, 100, 100) << 51 << -60
                                                 << expectedVibrance(qRgb(150, 100, 100), 51, -60);
    QTest::newRow("amount 0 keeps") << qRgb(255, 128, 128) << 127 << 0 << qRgb(255, 128, 128);
    // Here e is 920 and w about 846401, so the raw channels lie far outside a byte. Red has to
    // stop at 255 and green and blue at 0 instead of wrapping round.
    QTest::newRow("huge amount stays in range") << qRgb(150, 100, 100) << 51 << 100000
                                                << expectedVibrance(qRgb(150, 100, 100), 51, 100000);
}

void TestColorFillBW::vibrancePixels()
{
    QFETCH(QRgb, pixel);
    QFETCH(int, saturation);
    QFETCH(int, amount);
    QFETCH(QRgb, expected);
    FilterVibranceWorker worker;
    const QImage result = run(worker, filledPhoto(QSize(5, 7), pixel), {{"amount", amount}});
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // Checks the last pixel of the last row. Seven rows do not divide evenly among three threads,
    // so a band that stopped short would show here.
    QCOMPARE(result.pixel(4, 6), expected);
    // The rows that pass this test are reddish, with green below the luma, so a boost must lower
    // green. Greys and fully saturated pixels are left out because they do not change.
    if (amount > 0 && saturation > 0 && saturation < 255) {
        QVERIFY(qGreen(result.pixel(0, 0)) < qGreen(pixel));
    } else if (amount < 0) {
        // A negative amount moves both ends towards the luma. (150, 100, 100) at -60 becomes
        // roughly (138, 103, 103): green rises and red falls.
        QVERIFY(qGreen(result.pixel(0, 0)) > qGreen(pixel));
        QVERIFY(qRed(result.pixel(0, 0)) < qRed(pixel));
    }
}

void TestColorFillBW::vibranceWithoutAmount()
{
    // With an amount, the worker's result is the kernel's over any band count.
    const QImage picture = generatedPicture(13, 9, 5);
    FilterVibranceWorker boosted;
    // The extra key goes to the worker but not to the kernel, so equal results also show that an
    // unknown parameter has no effect.
    QCOMPARE(run(boosted, picture, {{"amount", 60}, {"ignored", 1}}),
             runKernelOnAnyBands("Vibrance", picture, {{"amount", 60}}));
    const QImage source = generatedPicture(9, 6, 4);
    FilterVibranceWorker worker;
    // A missing amount and one that cannot be read as a number both leave the picture exactly as
    // it was, rather than falling back to the preset's 60.
    QCOMPARE(run(worker, source, {}), source);
    QCOMPARE(run(worker, source, {{"amount", "junk"}, {"other", 5}}), source);
}

// ---- colour fill ----

void TestColorFillBW::fillGate_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("changes");
    const QVariantMap base{{"color", 0xffff0000u}, {"blend", "normal"}};
    // Each call copies the base map before adding alpha, so the rows do not affect one another and
    // the first row really has no alpha key.
    auto with = [&](const QVariant& alpha) {
        QVariantMap m = base;
        m.insert("alpha", alpha);
        return m;
    };
    QTest::newRow("no alpha") << base << false;
    QTest::newRow("alpha 0") << with(0) << false;
    // This row and the next pin the threshold: the alpha percentage is rounded before it is tested
    // for 0, so 0.4 does nothing while 0.5 counts as 1 per cent.
    QTest::newRow("alpha 0.4 rounds to 0") << with(0.4) << false;
    QTest::newRow("alpha 0.5 rounds to 1") << with(0.5) << true;
    QTest::newRow("alpha 50") << with(50) << true;
    QTest::newRow("alpha text") << with("junk") << false;
}

void TestColorFillBW::fillGate()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, changes);
    const QImage source = filledPhoto(QSize(6, 4), qRgb(0, 0, 200));
    FilterFillWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result = run(worker, source, parameters);
    QCOMPARE(result == source, !changes);
    if (changes) {
        // Red over pure blue must add red and take away blue. The checks are loose on purpose of
        // direction, so they hold at 1 per cent as well as at 50.
        QVERIFY(qRed(result.pixel(3, 2)) > 0);
        QVERIFY(qBlue(result.pixel(3, 2)) < 200);
    }
}

void TestColorFillBW::fillPageOpensRedOverlay()
{
    const QImage photo = filledPhoto(QSize(64, 48), qRgb(128, 128, 128));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFill>(editor, "Fill");
    QVERIFY(page);
    QCOMPARE(page->opacityBox()->minimum(), 0.0);
    QCOMPARE(page->opacityBox()->maximum(), 100.0);
    QCOMPARE(page->opacityBox()->value(), 50.0);
    QCOMPARE(page->colorButton()->color(), QColor(255, 0, 0));
    QCOMPARE(page->blendCombo()->currentData().toString(), QStringLiteral("overlay"));
    // The drop-down list is expected to show all blend modes at once, without scrolling.
    QCOMPARE(page->blendCombo()->maxVisibleItems(), page->blendCombo()->count());
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->resultImage().size(), photo.size());
    // Overlaying red on mid grey at half opacity lifts the red channel above 128 and pulls green
    // below it, so the two checks tell a real overlay from an unchanged photo.
    const QRgb p = page->resultImage().pixel(10, 10);
    QVERIFY(qRed(p) > 128);
    QVERIFY(qGreen(p) < 128);
    const ActionProperty property = page->buildActionProperty(false);
    // The step stores the colour as an unsigned ARGB number, the blend mode as its text key and
    // the opacity as a percentage under the name alpha.
    QCOMPARE(property.parameters(),
             (QVariantMap{{"color", 0xffff0000u}, {"blend", "overlay"}, {"alpha", 50.0}}));
    FilterFillWorker worker;
    // The worker gets the full photo here, so equality also means that the page previewed this
    // small picture without scaling it.
    QCOMPARE(page->resultImage(), run(worker, photo, property.parameters()));
    page->deactivate();
}

void TestColorFillBW::fillPageControlsPreview_data()
{
    QTest::addColumn<int>("control");
    QTest::newRow("opacity") << 0;
    QTest::newRow("colour") << 1;
    QTest::newRow("blend mode") << 2;
}

void TestColorFillBW::fillPageControlsPreview()
{
    QFETCH(int, control);
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(100, 150, 200));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFill>(editor, "Fill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    // A first result may be visible while a run is still going. The reference image is taken after
    // the page is idle, otherwise a late opening result could pass for the effect of the control
    // changed below.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    const QImage before = page->resultImage();
    if (control == 0)
        page->opacityBox()->setValue(0);
    else if (control == 1)
        page->colorButton()->onColorChanged(QColor(0, 0, 255));
    else
        page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("multiply")));
    // Leaving the old image is not enough, as a further run may still be under way. The comparison
    // with the worker therefore waits for the page to become idle too.
    QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != before, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    FilterFillWorker worker;
    QCOMPARE(page->resultImage(), run(worker, photo, page->buildActionProperty(false).parameters()));
    // Opacity 0 must give back the photo's own pixel, which the worker comparison alone would not
    // prove, since both sides could be wrong in the same way.
    if (control == 0)
        QCOMPARE(page->resultImage().pixel(1, 1), photo.pixel(1, 1));
    page->deactivate();
}

void TestColorFillBW::fillPageRestoresStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("blend");
    QTest::newRow("full map") << QVariantMap{{"color", 0xff00ff00u}, {"blend", "screen"}, {"alpha", 70.0}} << 70.0
                              << QColor(0, 255, 0) << "screen";
    // The stored colour has alpha 0x10, yet the button is expected to show a fully opaque green.
    // Transparency is carried by the opacity value alone.
    QTest::newRow("alpha forced opaque") << QVariantMap{{"color", 0x1000ff00u}, {"blend", "multiply"}, {"alpha", 20}}
                                         << 20.0 << QColor(0, 255, 0) << "multiply";
    QTest::newRow("unknown blend gives normal") << QVariantMap{{"color", 0xff0000ffu}, {"blend", "nosuch"}, {"alpha", 30}}
                                                << 30.0 << QColor(0, 0, 255) << "normal";
    // Unreadable stored values do not bring back the page's opening state of red, overlay and 50.
    // Opacity becomes 0, the missing colour black and the blend mode normal.
    QTest::newRow("junk values") << QVariantMap{{"alpha", "junk"}, {"blend", 5}} << 0.0 << QColor(0, 0, 0) << "normal";
}

void TestColorFillBW::fillPageRestoresStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, opacity);
    QFETCH(QColor, colour);
    QFETCH(QString, blend);
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(100, 150, 200)));
    editor.host.show();
    EditorPropertyFill page(editor.area);
    // The stored step is handed over before the page is shown and activated, so that the page
    // starts from it instead of its opening values.
    page.setDefinedProperty(ActionProperty(QStringLiteral("Fill"), stored));
    page.show();
    page.activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page.resultImage().isNull(), 10000);
    QCOMPARE(page.opacityBox()->value(), opacity);
    QCOMPARE(page.colorButton()->color(), colour);
    QCOMPARE(page.blendCombo()->currentData().toString(), blend);
    page.deactivate();
}

void TestColorFillBW::fillPageApplyAndUndo()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(100, 150, 200));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyFill>(editor, "Fill");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->blendCombo()->setCurrentIndex(page->blendCombo()->findData(QStringLiteral("normal")));
    page->opacityBox()->setValue(100);
    // Changing the blend mode and the opacity can each lead to a preview, so the test waits for
    // the pixel of the final state. Normal blending at 100 per cent replaces the photo with plain
    // red.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(255, 0, 0), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying finishes in the background, so the count is polled. The new step is the second
    // entry, hence index 1 in the action list below.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Fill"));
    QCOMPARE(recorded.value("blend").toString(), QStringLiteral("normal"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(255, 0, 0), 10000);
    // A macro replaying the recorded step by its action name gets the same picture.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(recorded.name());
    QVERIFY(replay && !replay->isPlaceholder());
    // Replays on the untouched photo, not on the edited image, so the recorded parameters alone
    // have to reproduce the applied result.
    QCOMPARE(run(*replay, photo, recorded.parameters()), editor.area->currentImage());
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

// ---- black and white ----

void TestColorFillBW::bwWorkerPixels_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QVariantMap>("weights");
    QTest::addColumn<int>("grey");
    const QVariantMap defaults{{"red", 40}, {"yellow", 60}, {"green", 40}, {"cyan", 60}, {"blue", 20}, {"magenta", 80}};
    const QVariantMap extreme{{"red", 300}, {"yellow", -200}, {"green", 300}, {"cyan", -200}, {"blue", -200},
                              {"magenta", 300}};
    // A grey pixel has no hue for a weight to act on, so 90 stays 90 under the ordinary weights
    // and under the most extreme ones.
    QTest::newRow("grey keeps its lightness (defaults)") << qRgb(90, 90, 90) << defaults << 90;
    QTest::newRow("grey keeps its lightness (extremes)") << qRgb(90, 90, 90) << extreme << 90;
    // A pure primary takes its own weight and nothing from its neighbours: 255 x 40 / 100 = 102,
    // although yellow is at 60 and magenta at 80. Blue at 20 gives 51 in the same way.
    QTest::newRow("red at 40%") << qRgb(255, 0, 0) << defaults << 102;
    QTest::newRow("green at 40%") << qRgb(0, 255, 0) << defaults << 102;
    QTest::newRow("blue at 20%") << qRgb(0, 0, 255) << defaults << 51;
    // 300 per cent of 255 would be 765 and -200 per cent would be -510, so these two rows check
    // both ends of the clamp.
    QTest::newRow("red at 300% clamps") << qRgb(255, 0, 0) << extreme << 255;
    QTest::newRow("blue at -200% clamps") << qRgb(0, 0, 255) << extreme << 0;
    QTest::newRow("missing weights read 0") << qRgb(255, 0, 0) << QVariantMap() << 0;
    QTest::newRow("fractional weights read as whole numbers") << qRgb(255, 0, 0) << QVariantMap{{"red", 100.7}} << 255;
}

void TestColorFillBW::bwWorkerPixels()
{
    QFETCH(QRgb, pixel);
    QFETCH(QVariantMap, weights);
    QFETCH(int, grey);
    FilterBWAdjustWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result = run(worker, filledPhoto(QSize(5, 4), pixel), weights);
    QCOMPARE(result.pixel(4, 3), qRgb(grey, grey, grey));
    // Tint colours the grey but keeps grey pixels' colour from the tint colour.
    weights.insert("tint", true);
    // The tint has blue 0xa0 well above red 0x40, which is what the check on the tinted pixel
    // relies on. The map is the test's own copy, so adding keys does not touch the data table.
    weights.insert("color", 0xff4060a0u);
    const QRgb tinted = run(worker, filledPhoto(QSize(5, 4), pixel), weights).pixel(0, 0);
    // Black and white have no room for a hue, so rows whose grey is 0 or 255 cannot show the tint
    // and are left out.
    if (grey > 0 && grey < 255)
        QVERIFY(qBlue(tinted) > qRed(tinted));
}

void TestColorFillBW::bwWorkerPresets_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("weights");
    // The weights follow the order of WeightKeys, and the names are translation keys which the
    // test translates before comparing.
    QTest::newRow("default") << 0 << "default" << QList<int>{40, 60, 40, 60, 20, 80};
    QTest::newRow("red") << 1 << "color/red" << QList<int>{120, 110, -10, -50, 0, 120};
    QTest::newRow("green") << 2 << "color/green" << QList<int>{50, 120, 90, 50, 0, 0};
    QTest::newRow("blue") << 3 << "color/blue" << QList<int>{0, 0, 0, 110, 110, 110};
    QTest::newRow("yellow") << 4 << "color/yellow" << QList<int>{120, 110, 40, -30, 0, 70};
}

void TestColorFillBW::bwWorkerPresets()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    QFETCH(QList<int>, weights);
    FilterBWAdjustWorker worker;
    QCOMPARE(worker.preset()->levelCount(), 5);
    QCOMPARE(worker.preset()->defaultLevel(), 0);
    QCOMPARE(worker.preset()->levelValue(level), level);
    QCOMPARE(worker.preset()->levelName(level, false), QCoreApplication::translate("", name.toLatin1()));
    // presetProperty() depends on the preset's current level, so the level has to be set first.
    worker.preset()->setCurrentLevel(level);
    const ActionProperty property = worker.presetProperty();
    // A preset carries the six weights and neither tint nor colour. They are whole numbers here,
    // whereas the page writes its slider values as doubles.
    QCOMPARE(property.parameters().size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(property.value(WeightKeys[i]).type(), QVariant::Int);
        QCOMPARE(property.value(WeightKeys[i]).toInt(), weights[i]);
    }
}

void TestColorFillBW::bwWorkerBadValues()
{
    FilterBWAdjustWorker worker;
    const QImage source = generatedPicture(11, 7, 3);
    // Mixes text, a list and a number far beyond the int range. No particular grey is expected,
    // just a result of the same size with the alpha of each pixel kept.
    const QImage result = run(worker, source, {{"red", "junk"}, {"tint", "maybe"}, {"color", QVariantList{1, 2}},
                                               {"blue", 1e300}});
    QCOMPARE(result.size(), source.size());
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            QCOMPARE(qAlpha(p), qAlpha(source.pixel(x, y)));
        }
    // A null picture must pass through as null instead of being allocated or read.
    QVERIFY(run(worker, QImage(), {}).isNull());
}

void TestColorFillBW::bwPageOpensWithDefaults()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(255, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyBWAdjust>(editor, "BWAdjust");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->weightBoxes().size(), 6);
    for (CoSliderBox* box : page->weightBoxes()) {
        QCOMPARE(box->minimum(), -200.0);
        QCOMPARE(box->maximum(), 300.0);
    }
    QCOMPARE(sliderValues(*page), (QList<double>{40, 60, 40, 60, 20, 80}));
    QVERIFY(!page->tintBox()->isChecked());
    QVERIFY(!page->colorButton()->isVisible());
    // The colour comes from the config store value written by init(). It is 0x48, 0x3d, 0x2e in
    // hex, the same number that the built step has to contain below, even with tint switched off.
    QCOMPARE(page->colorButton()->color(), QColor(72, 61, 46));
    QCOMPARE(page->resultImage().pixel(4, 4), qRgb(102, 102, 102));
    // The presets menu marks the default entry.
    QObject menu;
    const QList<QAction*> actions = page->presetMenuActions(&menu);
    QCOMPARE(actions.size(), 5);
    // The sliders match the default preset on opening, so the first entry and no other carries the
    // check mark.
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(actions[i]->isChecked(), i == 0);
    const QVariantMap built = page->buildActionProperty(false).parameters();
    QCOMPARE(built.value("red").type(), QVariant::Double);
    QCOMPARE(built.value("magenta").toDouble(), 80.0);
    QCOMPARE(built.value("tint").toBool(), false);
    QCOMPARE(built.value("color").toUInt(), 0xff483d2eu);
    // A weight change previews at once, darker for a lower red weight.
    page->weightBoxes()[0]->setValue(10);
    // 10 per cent of 255 is 25.5, and the fraction is dropped to give 25.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(4, 4), qRgb(25, 25, 25), 10000);
    page->deactivate();
}

void TestColorFillBW::bwPagePresetSwitchesTintOff()
{
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(0, 0, 255)));
    auto page = openShownPage<EditorPropertyBWAdjust>(editor, "BWAdjust");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->tintBox()->click();
    QVERIFY(page->tintBox()->isChecked());
    QVERIFY(page->colorButton()->isVisible());
    // Without a tint the three channels are equal, so a difference between red and blue proves
    // that the tinted preview has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(qRed(page->resultImage().pixel(2, 2)) != qBlue(page->resultImage().pixel(2, 2)), 10000);
    QObject menu;
    const QList<QAction*> actions = page->presetMenuActions(&menu);
    // Entry 3 is the blue preset. Choosing it must replace the weights, clear the tint box and
    // hide the colour button, but leave the chosen colour alone for later use.
    page->choosePreset(actions[3]);
    QCOMPARE(sliderValues(*page), (QList<double>{0, 0, 0, 110, 110, 110}));
    QVERIFY(!page->tintBox()->isChecked());
    QVERIFY(!page->colorButton()->isVisible());
    QCOMPARE(page->colorButton()->color(), QColor(72, 61, 46));
    // 110 % of a pure blue clamps to white.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(2, 2), qRgb(255, 255, 255), 10000);
    // The actions are fetched again because the check marks are expected to follow the new choice.
    const QList<QAction*> again = page->presetMenuActions(&menu);
    QVERIFY(again[3]->isChecked());
    QVERIFY(!again[0]->isChecked());
    page->deactivate();
}

void TestColorFillBW::bwPageRestoresStoredAction()
{
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(255, 0, 0)));
    editor.host.show();
    EditorPropertyBWAdjust page(editor.area);
    // Yellow, cyan and blue are left out and magenta is text. All four must read 0, not the
    // opening defaults of 60, 60, 20 and 80.
    page.setDefinedProperty(ActionProperty(
            QStringLiteral("BWAdjust"),
            {{"red", 70.0}, {"green", -20.0}, {"tint", true}, {"color", 0xff102030u}, {"magenta", "junk"}}));
    page.show();
    page.activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page.resultImage().isNull(), 10000);
    // Missing and unreadable weights read 0.
    QCOMPARE(sliderValues(page), (QList<double>{70, 0, -20, 0, 0, 0}));
    QVERIFY(page.tintBox()->isChecked());
    // isVisible() is true for a child widget when its parents are shown too, so this check needs
    // the show() calls above.
    QVERIFY(page.colorButton()->isVisible());
    // The colour of the stored step wins over the one that init() put into the config store.
    QCOMPARE(page.colorButton()->color(), QColor(0x10, 0x20, 0x30));
    page.deactivate();
}

void TestColorFillBW::bwPageKeepsTintColour()
{
    {
        // The first editor and page live in their own scope, so they are gone before the second
        // page opens and the colour can reach it through the config store alone.
        PageEditor editor(filledPhoto(QSize(16, 12), qRgb(255, 0, 0)));
        auto page = openShownPage<EditorPropertyBWAdjust>(editor, "BWAdjust");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        page->colorButton()->setColor(QColor(10, 200, 30));
        page->deactivate();
    }
    QCOMPARE(CoConfigStore::value(QStringLiteral("Editor/FilterBWAdjust.Color")).value<QColor>(), QColor(10, 200, 30));
    PageEditor editor(filledPhoto(QSize(16, 12), qRgb(255, 0, 0)));
    auto page = openShownPage<EditorPropertyBWAdjust>(editor, "BWAdjust");
    QCOMPARE(page->colorButton()->color(), QColor(10, 200, 30));
    page->deactivate();
}

void TestColorFillBW::bwPageApplyAndUndo()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(255, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyBWAdjust>(editor, "BWAdjust");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->resultImage().pixel(1, 1), qRgb(102, 102, 102));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("BWAdjust"));
    QCOMPARE(recorded.value("red").toDouble(), 40.0);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(102, 102, 102), 10000);
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(recorded.name());
    QVERIFY(replay && !replay->isPlaceholder());
    // The recorded weights are doubles, unlike the whole numbers of a preset, and the worker must
    // turn them into the same picture that the page applied.
    QCOMPARE(run(*replay, photo, recorded.parameters()), editor.area->currentImage());
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestColorFillBW)
#include "tst_colorfillbw.moc"
