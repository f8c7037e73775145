/*
 * Checks the local level stretch from the pixel worker up to the editor page that drives it. The
 * worker tests push small synthetic pictures through run() and compare single pixels or whole
 * images. The page tests open a page on a PageEditor and wait for it to settle or for its result
 * to match a reference worker's picture before they touch a control. The threshold travels in two
 * scales, the slider's 10 to 100 and the worker's 0 to 0.5, and the mapping test ties the two
 * together.
 */
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyLocalLevelEnhancement.h"
#include "editor/color/FilterLocalLevelEnhancementWorker.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QAction>
#include <QtTest>

#include <limits>

namespace {

// The worker can be used again after a call, and storedValuesAreBounded relies on that by running
// one worker five times.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller dies with this function, so the worker must let go of it before the return.
    worker.setController(nullptr);
    return result;
}

// Grey columns: the left half at level a, the right half at level b.
QImage twoLevels(int a, int b, const QSize& size = QSize(12, 5))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Integer division decides the border: with the default width of 12, columns 0 to 5
            // get a and columns 6 to 11 get b.
            const int v = x < size.width() / 2 ? a : b;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// A picture of many levels, the same for every run.
QImage pattern(int w, int h)
{
    // The three channels follow different formulas and stay within 0 to 255, 20 to 219 and 40 to
    // 219, so each has its own range to stretch.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 200 + 20, (x * y * 7) % 180 + 40));
    return image;
}

} // namespace

class TestLocalLevel : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, so the type is registered by the time a page or a signal
    // spy handles an ActionProperty.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before each test and each data row, which keeps the page tests independent of the real
    // display.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void sliderMapping_data();
    void sliderMapping();
    void stretch_data();
    void stretch();
    void alphaIsKept();
    void storedValuesAreBounded();
    void presets();
    void pageOpensAtMid();
    void pagePresetMenu();
    void pageApplyAndUndo();
};

// The rows describe two straight pieces that meet at slider 50. Below it a step is worth 0.0025,
// so 30 gives 20 * 0.0025 = 0.05; above it a step is worth 0.008, so 75 gives 0.1 + 25 * 0.008 =
// 0.3.
void TestLocalLevel::sliderMapping_data()
{
    QTest::addColumn<double>("slider");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("back");
    QTest::newRow("10 is no clipping") << 10.0 << 0.0 << 10;
    QTest::newRow("30 is 0.05") << 30.0 << 0.05 << 30;
    QTest::newRow("50 is 0.1") << 50.0 << 0.1 << 50;
    QTest::newRow("75 is 0.3") << 75.0 << 0.3 << 75;
    QTest::newRow("100 is 0.5") << 100.0 << 0.5 << 100;
    // 49.9 counts as 49, and 39 * 0.0025 = 0.0975. Without the truncation the result would be
    // 0.09975.
    QTest::newRow("fractions are truncated") << 49.9 << 0.0975 << 49;
}

void TestLocalLevel::sliderMapping()
{
    QFETCH(double, slider);
    QFETCH(double, threshold);
    QFETCH(int, back);
    const double forward = EditorPropertyLocalLevelEnhancement::thresholdOfSlider(slider);
    QVERIFY2(qAbs(forward - threshold) < 1e-9, qPrintable(QString::number(forward)));
    // Thresholds such as 0.05 have no exact double, yet the way back must land on the same whole
    // slider step and not on the one below.
    QCOMPARE(EditorPropertyLocalLevelEnhancement::sliderOfThreshold(forward), back);
    // The backward mapping keeps the slider's range.
    QCOMPARE(EditorPropertyLocalLevelEnhancement::sliderOfThreshold(7.0), 100);
    QCOMPARE(EditorPropertyLocalLevelEnhancement::sliderOfThreshold(-1.0), 10);
    // NaN fails every ordered comparison, so it needs an answer of its own; it is the low end, the
    // same as for -1.
    QCOMPARE(EditorPropertyLocalLevelEnhancement::sliderOfThreshold(std::numeric_limits<double>::quiet_NaN()), 10);
}

void TestLocalLevel::stretch_data()
{
    QTest::addColumn<QImage>("photo");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    // The dark level lands on 0 and the bright one on 254, not 255. The comparison is exact, so a
    // change in the worker's rounding shows up here.
    QTest::newRow("threshold 0 stretches between the darkest and the brightest")
            << twoLevels(100, 150) << QVariantMap{{"threshold", 0.0f}, {"radius", 10.0}} << qRgb(0, 0, 0)
            << qRgb(254, 254, 254);
    QTest::newRow("missing radius is 10") << twoLevels(100, 150) << QVariantMap{{"threshold", 0.0f}}
                                          << qRgb(0, 0, 0) << qRgb(254, 254, 254);
    // The levels already fill the whole range, so here the bright side stays at 255 and does not
    // drop to 254 as in the rows above.
    QTest::newRow("a window spanning 0..255 keeps its pixel")
            << twoLevels(0, 255) << QVariantMap{{"threshold", 0.0f}, {"radius", 10.0}} << qRgb(0, 0, 0)
            << qRgb(255, 255, 255);
    // Darkest and brightest are equal, which leaves a range of zero to stretch over; the pixel has
    // to pass through unchanged.
    QTest::newRow("a uniform window keeps its pixel")
            << twoLevels(90, 90) << QVariantMap{{"threshold", 0.1f}, {"radius", 10.0}} << qRgb(90, 90, 90)
            << qRgb(90, 90, 90);
}

void TestLocalLevel::stretch()
{
    QFETCH(QImage, photo);
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);
    FilterLocalLevelEnhancementWorker worker;
    const QImage result = run(worker, photo, parameters);
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // With the 12 by 5 picture these are columns 1 and 10 of the middle row, one well inside each
    // half.
    QCOMPARE(result.pixel(1, 2), left);
    QCOMPARE(result.pixel(photo.width() - 2, 2), right);
}

void TestLocalLevel::alphaIsKept()
{
    QImage photo = twoLevels(60, 200);
    // Premultiplied, this is about (98, 94, 90) at alpha 100, already close to the most a channel
    // may hold. A stretch towards 255 that ignored alpha would break the format.
    photo.setPixel(9, 1, qPremultiply(qRgba(250, 240, 230, 100)));
    FilterLocalLevelEnhancementWorker worker;
    const QImage result = run(worker, photo, {{"threshold", 0.0f}, {"radius", 10.0}});
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            QCOMPARE(qAlpha(p), qAlpha(photo.pixel(x, y)));
            // The rule of premultiplied pixels: no channel is larger than alpha.
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
}

void TestLocalLevel::storedValuesAreBounded()
{
    // A stored radius beyond the page's reach is the page's largest; a threshold that is not
    // a number clips nothing.
    const QImage photo = pattern(30, 20);
    FilterLocalLevelEnhancementWorker worker;
    const QImage expected = run(worker, photo, {{"threshold", 0.0}, {"radius", 200.0}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(run(worker, photo, {{"threshold", nan}, {"radius", 1e12}}), expected);
    // Text that does not parse as a number has to end up like NaN, at a threshold of 0.
    QCOMPARE(run(worker, photo, {{"threshold", "x"}, {"radius", 1e12}}), expected);
    // Values below the range go to its low end: threshold -5 becomes 0 and radius -3 becomes 10.
    QCOMPARE(run(worker, photo, {{"threshold", -5.0}, {"radius", -3.0}}),
             run(worker, photo, {{"threshold", 0.0}, {"radius", 10.0}}));
}

void TestLocalLevel::presets()
{
    FilterLocalLevelEnhancementWorker worker;
    FilterWorkerPreset* preset = worker.preset();
    QVERIFY(preset);
    QCOMPARE(preset->levelCount(), 3);
    QCOMPARE(preset->defaultLevel(), 1);
    QCOMPARE(preset->currentLevel(), 1);
    // These are the thresholds of slider positions 10, 50 and 100, so a preset always matches a
    // position the page can show.
    const double expected[3] = {0.0, 0.1, 0.5};
    const char* keys[3] = {"option/low", "option/mid", "option/high"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(preset->levelName(i, true), QCoreApplication::translate("", keys[i]));
        preset->setCurrentLevel(i);
        // Choosing a level has to show through in the worker's own property, because the preset
        // object belongs to the worker.
        QCOMPARE(worker.presetProperty().value("threshold").toDouble(), expected[i]);
    }
}

void TestLocalLevel::pageOpensAtMid()
{
    const QImage photo = twoLevels(100, 150, QSize(40, 30));
    PageEditor editor(photo);
    // A stored action is not what the page opens with.
    auto page = openShownPage<EditorPropertyLocalLevelEnhancement>(
            editor, "LocalLevelEnhancement", ActionProperty("LocalLevelEnhancement", {{"threshold", 0.5f}, {"radius", 150.0}}));
    QVERIFY(page);
    QCOMPARE(page->thresholdBox()->minimum(), 10.0);
    QCOMPARE(page->thresholdBox()->maximum(), 100.0);
    QCOMPARE(page->radiusBox()->minimum(), 10.0);
    QCOMPARE(page->radiusBox()->maximum(), 200.0);
    // Slider 50 stands for threshold 0.1, the middle preset; the stored 0.5 would have shown as
    // 100 and the stored radius as 150.
    QCOMPARE(page->thresholdBox()->value(), 50.0);
    QCOMPARE(page->radiusBox()->value(), 10.0);
    QVERIFY(page->presetsButton());
    QVERIFY(page->compareButton());
    FilterLocalLevelEnhancementWorker reference;
    const QImage expected = run(reference, photo, {{"threshold", 0.1f}, {"radius", 10.0}});
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), expected, 10000);
    QVERIFY(pageSettled(page.get()));

    // The spy is created only after the page has settled, so the request made by opening is not
    // counted and the radius change accounts for the single one.
    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    page->radiusBox()->setValue(20);
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 10000);
    const ActionProperty built = sentAt(sent, 0);
    QCOMPARE(built.name(), QStringLiteral("LocalLevelEnhancement"));
    // The threshold is carried as a float. Comparing it as a double with 0.1 would fail, hence the
    // comparison with 0.1f on the next line.
    QCOMPARE(built.value("threshold").userType(), int(QMetaType::Float));
    QCOMPARE(built.value("threshold").toFloat(), 0.1f);
    QCOMPARE(built.value("radius").toDouble(), 20.0);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLocalLevel::pagePresetMenu()
{
    PageEditor editor(twoLevels(100, 150, QSize(40, 30)));
    auto page = openShownPage<EditorPropertyLocalLevelEnhancement>(editor, "LocalLevelEnhancement");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    const QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(actions[i]->isCheckable());
        // Index 1 is the middle preset, which is the one the page opens with.
        QCOMPARE(actions[i]->isChecked(), i == 1);
    }
    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    page->choosePreset(actions[2]);
    // The slider follows at once, while the request for a new picture arrives later and has to be
    // waited for.
    QCOMPARE(page->thresholdBox()->value(), 100.0);
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 10000);
    QCOMPARE(sentAt(sent, 0).value("threshold").toDouble(), 0.5);
    // The check mark is read from a newly requested list. The actions of the first list are used
    // again below, so asking for a second list must leave them alive.
    QCOMPARE(page->presetMenuActions(&owner).at(2)->isChecked(), true);
    page->choosePreset(actions[0]);
    QCOMPARE(page->thresholdBox()->value(), 10.0);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLocalLevel::pageApplyAndUndo()
{
    const QImage photo = twoLevels(100, 150, QSize(40, 30));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLocalLevelEnhancement>(editor, "LocalLevelEnhancement");
    QVERIFY(page);
    FilterLocalLevelEnhancementWorker reference;
    const QImage expected = run(reference, photo, {{"threshold", 0.1f}, {"radius", 10.0}});
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), expected, 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history holds two entries after the apply, and the filter's own entry is the second, at
    // index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("LocalLevelEnhancement"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), expected.pixel(3, 3), 10000);
    // Replaying the recorded parameters must give the same picture the page showed, so the record
    // has to hold all the worker needs.
    QCOMPARE(run(reference, photo, recorded.parameters()), expected);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));

    // Reopening after an apply starts at mid and radius 10 again.
    page->deactivate();
    // The recorded action is handed over between deactivate() and activate(), so the second
    // activation is the one that has to disregard it.
    page->setDefinedProperty(recorded);
    page->activate();
    QCOMPARE(page->thresholdBox()->value(), 50.0);
    QCOMPARE(page->radiusBox()->value(), 10.0);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

QTEST_MAIN(TestLocalLevel)
#include "tst_locallevel.moc"
