/*
 * Checks the highlight and shadow worker against a second, independent calculation for grey
 * pixels, and then the page that drives it. Worker tests go through one helper that lends the
 * worker a controller for a single run and compare the pixels or the count of masks built. Page
 * tests build the page directly on an editor, activate it, wait for the first result and then use
 * its controls. Uniform grey photos link both halves, since one expected value holds for the whole
 * picture. The screenshot test starts the program again as a child that shows the page on a
 * virtual screen.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyHighlightShadow.h"
#include "editor/workers/FilterHighlightShadowWorker.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const char* const ChildSwitch = "--under-xvfb";

// The tone step of a grey pixel (hue and saturation 0) written out from the rule: the shadow
// weight Ts[m] = 255 (m/255)^gs, the highlight weight 255 - 255 (m/255)^(1/gh), passes of 100.
int expectedGrey(int v, int shadow, int highlight, int gs = 2, int gh = 3)
{
    // The shift undoes the factor 32, so m is simply 255 - v, for example 191 for a grey of 64.
    // Both weights come from this first value and are not computed again while l changes.
    const int m = 255 - ((32 * v) >> 5);
    const auto table = [](double x) { return std::clamp(int(x), 0, 255); };
    // The result is cut and not rounded: for m = 191 and gs = 2, 143.06 becomes 143. An exponent
    // of 1 takes m as it is, so cutting a floating-point result cannot make it one too small.
    const int ws = gs == 1 ? m : table(255 * std::pow(m / 255.0, gs));
    // For m = 191 and gh = 3 the power gives 231, so the weight is 24 and a dark pixel is hardly
    // touched. A gh of 0 makes the exponent infinite, which turns the power of anything below 1
    // into 0 and the weight into the full 255.
    const int wh = 255 - (gh == 1 ? m : table(255 * std::pow(m / 255.0, 1.0 / gh)));
    const auto passes = [](int l, int amount, int weight, auto target) {
        // An amount of 250 runs with n = 250, 150 and 50. For a grey of 64 the weight 143 turns
        // these into 140, 84 and 28: the first pass takes the target whole, the others blend, and
        // the level goes 64, 127, 232, 238.
        for (int n = std::abs(amount); n > 0; n -= 100) {
            // Integer division, so the strength is cut as well: 143 * 50 / 255 gives 28 percent.
            const int w = weight == 255 ? n : weight * n / 255;
            l = w >= 100 ? target(l) : l + (target(l) - l) * w / 100;
        }
        return l;
    };
    // The two targets mirror each other. The first doubles the dark half and makes the rest white,
    // so 64 becomes 127. The second makes the dark half black and stretches the rest, so 200
    // becomes 146.
    const auto up = [](int x) { return x < 128 ? (255 * x) >> 7 : 255; };
    const auto down = [](int x) { return x < 128 ? 0 : 255 - (((255 - x) * 255) >> 7); };
    int l = v;
    if (shadow) {
        const int g = passes(l, shadow, ws, up);
        // A negative amount runs the same passes and then mirrors the change around the start
        // value: +50 takes 64 to 81, so -50 gives 2 * 64 - 81 = 47.
        l = shadow > 0 ? g : 2 * l - g;
    }
    // Works on the level the shadows have left, so the order matters. With the defaults 64 first
    // becomes 81, then 4 percent of the way to black takes off 3, which leaves 78.
    if (highlight) {
        const int g = passes(l, highlight, wh, down);
        l = highlight > 0 ? g : 2 * l - g;
    }
    return l;
}

// A uniform picture has the same mask value everywhere, blurred or not. That is why expectedGrey()
// can leave the blur out.
QImage greyPhoto(int v, QSize size = QSize(4, 4))
{
    return filledPhoto(size, qRgb(v, v, v));
}

QImage pattern()
{
    // The factors keep each channel within a byte at x = 3 and y = 3: 210, 180 and 80.
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(x * 70, y * 60, 200 - x * 40, 255));
    // The only translucent pixel. setPixel() stores the value as given, so it has to be
    // premultiplied by hand for this format. keepsAlpha() reads it back at the same place.
    image.setPixel(1, 1, qPremultiply(qRgba(200, 100, 50, 128)));
    return image;
}

// Runs the worker once with a controller of its own. The thread count sets how the work is
// divided, which sameForAnyBandCount() varies.
QImage run(FilterHighlightShadowWorker& worker, const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller ends with this function while the worker may be used again, so the pointer
    // must be taken back before returning.
    worker.setController(nullptr);
    return result;
}

bool useSourceTheme()
{
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    return selectTheme("basic");
}

// The page open on a grey photo; the shot shows its preview in the view.
int runChild(const QString& output)
{
    useSourceTheme();
    EditorPropertyWidget::setScreenSizeOverride(QSize(1000, 800));
    PageEditor editor(greyPhoto(64, QSize(300, 200)));
    editor.host.show();
    EditorPropertyHighlightShadow page(editor.area);
    // The height is set before the page is shown, and activating the page is what leads to the
    // first result that is awaited below.
    page.setPageHeight(600);
    page.show();
    page.activate();
    page.setGeometry(600, 0, 300, std::min(600, page.sizeHint().height()));
    // The exit code tells which step failed: 3 the window was not exposed, 4 no result within 10
    // seconds, 1 the picture could not be saved.
    if (!QTest::qWaitForWindowExposed(&editor.host))
        return 3;
    if (!QTest::qWaitFor([&]() { return !page.resultImage().isNull(); }, 10000))
        return 4;
    QWidget* viewport = editor.area->view()->viewport();
    // The whole view in global coordinates, to match a picture of the entire screen.
    const QRect cell(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const int v = expectedGrey(64, 50, 50);
    TestSupport::writeCellNote(output, cell, QColor(v, v, v));
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        // A fixed count and not a share of the cell, because the view can be larger than the photo
        // and show background around it. The tolerance of 2 keeps the unprocessed grey of 64 from
        // passing for the expected 78.
        return TestSupport::pixelsNear(image, cell, QColor(v, v, v), 2) > 5000;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// Worker tests create their own worker and page tests their own editor and page, so no cached mask
// or control value passes between test functions.
class TestHighlightShadow : public QObject {
    Q_OBJECT
private:
    // Holds the files of the screenshot run and is deleted with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Qt Test calls this before each test function and each data row, and cleanup() afterwards
    // even when a check has failed. The fixed size keeps the page's layout independent of the real
    // screen.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void radius_data();
    void radius();
    void greyFollowsTheRule_data();
    void greyFollowsTheRule();
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void amountsOnlySkipTheMask();
    void macroValuesAreLimited_data();
    void macroValuesAreLimited();
    void keepsAlpha();
    void presets_data();
    void presets();
    void pageMoreShowsRadius();
    void pageReopensWithSavedRadius();
    void pageApplyAndUndo();
    void pageApplyDisabledForZeroAmounts();
    void screenshot();
};

void TestHighlightShadow::radius_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("blur");
    QTest::addColumn<int>("radius");
    // The halves in these rows pin the rounding: 7.5 must give 8 and 2.5 must give 3, which rules
    // out both cutting and rounding to the even neighbour.
    QTest::newRow("1920 x 1080 at 50 gives 7.5, so 8") << QSize(1920, 1080) << 50 << 8;
    QTest::newRow("720 square at 0 gives 2.5, so 3") << QSize(720, 720) << 0 << 3;
    // The longer side of 2000 is there to show that the shorter one, 1440, decides.
    QTest::newRow("1440 x 2000 at 100 gives 15") << QSize(1440, 2000) << 100 << 15;
    QTest::newRow("small picture gives 0") << QSize(4, 4) << 50 << 0;
}

void TestHighlightShadow::radius()
{
    QFETCH(QSize, size);
    QFETCH(int, blur);
    QFETCH(int, radius);
    QCOMPARE(FilterHighlightShadowWorker::radiusFor(size, blur), radius);
}

void TestHighlightShadow::greyFollowsTheRule_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("expected");
    // This row and the next have the same input. One takes the value from expectedGrey(), the
    // other a plain 78, so a mistake in the helper itself shows up too.
    QTest::newRow("defaults on 64") << 64 << QVariantMap() << expectedGrey(64, 50, 50);
    QTest::newRow("defaults on 64 is 78") << 64 << QVariantMap() << 78;
    // The weight for 64 is 143, which makes 50 a strength of 28 percent. 28 percent of the way
    // from 64 to 127 is 17, hence 81.
    QTest::newRow("shadows +50 on 64 is 81") << 64 << QVariantMap{{"shadowAlpha", 50}, {"highlightAlpha", 0}} << 81;
    QTest::newRow("shadows -50 mirrors: 47") << 64 << QVariantMap{{"shadowAlpha", -50}, {"highlightAlpha", 0}} << 47;
    QTest::newRow("shadows 250 runs three passes") << 64 << QVariantMap{{"shadowAlpha", 250}, {"highlightAlpha", 0}}
                                                   << expectedGrey(64, 250, 0);
    // For 200 the highlight weight is 103, so 80 becomes 32 percent. The target is 146, and 32
    // percent of that way takes off 17, which leaves 183.
    QTest::newRow("highlights +80 on 200") << 200 << QVariantMap{{"shadowAlpha", 0}, {"highlightAlpha", 80}}
                                          << expectedGrey(200, 0, 80);
    // Gammas are rounded to whole numbers. With 0 both weights are the full 255, so 30 acts as 30
    // percent whatever the tone: 200 goes to 216 and then to 205.
    QTest::newRow("gamma 0.4 acts as 0") << 200
                                         << QVariantMap{{"shadowAlpha", 30}, {"highlightAlpha", 30}, {"shadowGamma", 0.4},
                                                        {"highlightGamma", 0.4}}
                                         << expectedGrey(200, 30, 30, 0, 0);
    QTest::newRow("gamma 2.5 acts as 3") << 100 << QVariantMap{{"shadowGamma", 2.5}} << expectedGrey(100, 50, 50, 3, 3);
    // 78 * 1000 / 750 gives 104. The whites are applied to the finished shadow and highlight
    // result.
    QTest::newRow("whites 100 stretch by 4/3") << 64 << QVariantMap{{"whiteAmount", 100}}
                                              << int(expectedGrey(64, 50, 50) * 1000 / 750.0);
    // The distance to white is scaled here: 255 - 78 = 177, times 1000 / 1250 is 141.6, and 255 -
    // 141.6 cut to a whole number gives 113.
    QTest::newRow("blacks 100 pull down") << 64 << QVariantMap{{"blackAmount", 100}}
                                         << int(255 - (255 - expectedGrey(64, 50, 50)) * 1000 / 1250.0);
}

void TestHighlightShadow::greyFollowsTheRule()
{
    QFETCH(int, level);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, expected);
    FilterHighlightShadowWorker worker;
    const QImage result = run(worker, greyPhoto(level), parameters);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(result.pixel(x, y), qRgb(expected, expected, expected));
}

void TestHighlightShadow::sameForAnyBandCount_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("defaults") << QVariantMap();
    QTest::newRow("whites and blacks") << QVariantMap{{"whiteAmount", 40}, {"blackAmount", -30}, {"shadowAlpha", -70}};
}

void TestHighlightShadow::sameForAnyBandCount()
{
    QFETCH(QVariantMap, parameters);
    // A separate worker for each run, so a mask cached by one cannot hide a difference in another.
    FilterHighlightShadowWorker one, three, sixteen;
    const QImage a = run(one, pattern(), parameters, 1);
    QCOMPARE(run(three, pattern(), parameters, 3), a);
    // More threads than the picture has rows, so some of them can have nothing to do.
    QCOMPARE(run(sixteen, pattern(), parameters, 16), a);
    // Without this, a worker that returned its input unchanged would pass the comparisons above.
    QVERIFY(a != pattern());
}

void TestHighlightShadow::amountsOnlySkipTheMask()
{
    FilterHighlightShadowWorker worker;
    const QImage photo = greyPhoto(90, QSize(64, 48));
    // The first run has no mask yet and must build one. The count then stays at 1 as long as only
    // amounts change.
    const QImage first = run(worker, photo, {{"shadowAlpha", 40}});
    QCOMPARE(worker.maskRuns(), 1);
    const QImage second = run(worker, photo, {{"shadowAlpha", 80}, {"highlightAlpha", 10}, {"whiteAmount", 5}});
    QCOMPARE(worker.maskRuns(), 1);
    QVERIFY(first != second);
    // The same radius again from the cache gives what a fresh worker gives.
    FilterHighlightShadowWorker fresh;
    QCOMPARE(second, run(fresh, photo, {{"shadowAlpha", 80}, {"highlightAlpha", 10}, {"whiteAmount", 5}}));
    // 64 x 48 keeps radius 0 for any blur; at 720 the radius goes from 5 to 8 with the blur.
    const QImage large = greyPhoto(90, QSize(720, 720));
    // Both the picture and the radius are new here, from 0 to 5, so a second mask is due.
    run(worker, large, {{"blurAmount", 50}});
    QCOMPARE(worker.maskRuns(), 2);
    run(worker, large, {{"blurAmount", 100}});
    QCOMPARE(worker.maskRuns(), 3);
    // Even a shadow amount of 0 leaves the cached mask in place, because the picture and the
    // radius are the same.
    run(worker, large, {{"blurAmount", 100}, {"shadowAlpha", 0}});
    QCOMPARE(worker.maskRuns(), 3);
    // After the reset, the same picture and parameters as before must build the mask again.
    worker.resetCache(QVariant());
    run(worker, large, {{"blurAmount", 100}});
    QCOMPARE(worker.maskRuns(), 4);
}

void TestHighlightShadow::macroValuesAreLimited_data()
{
    QTest::addColumn<QVariantMap>("macro");
    QTest::addColumn<QVariantMap>("limited");
    QTest::newRow("whites 400 act as 100") << QVariantMap{{"whiteAmount", 400}} << QVariantMap{{"whiteAmount", 100}};
    QTest::newRow("blacks -400 act as -100") << QVariantMap{{"blackAmount", -400}} << QVariantMap{{"blackAmount", -100}};
    // The limit also bounds the work, as every 100 costs a pass: 1000 makes 10 passes, where 2e9
    // would make 20 million.
    QTest::newRow("shadows 2e9 act as 1000") << QVariantMap{{"shadowAlpha", 2e9}} << QVariantMap{{"shadowAlpha", 1000}};
    // Comparisons with NaN are false, so a plain test against a lower and an upper limit would let
    // it through.
    QTest::newRow("NaN gamma acts as 0") << QVariantMap{{"shadowGamma", std::nan("")}} << QVariantMap{{"shadowGamma", 0}};
    QTest::newRow("gamma 50 acts as 3") << QVariantMap{{"highlightGamma", 50}} << QVariantMap{{"highlightGamma", 3}};
}

void TestHighlightShadow::macroValuesAreLimited()
{
    QFETCH(QVariantMap, macro);
    QFETCH(QVariantMap, limited);
    FilterHighlightShadowWorker a, b;
    // Both sides come from the worker, so this checks only that the two inputs act alike. The
    // values themselves are covered by greyFollowsTheRule().
    QCOMPARE(run(a, pattern(), macro), run(b, pattern(), limited));
}

void TestHighlightShadow::keepsAlpha()
{
    FilterHighlightShadowWorker worker;
    const QImage result = run(worker, pattern(), {{"shadowAlpha", 100}, {"whiteAmount", 100}});
    // Row 1, column 1 is the translucent pixel of pattern(). The raw word is read to see the
    // stored, premultiplied channels, with the alpha in the top byte.
    const quint32 raw = reinterpret_cast<const quint32*>(result.constScanLine(1))[1];
    QCOMPARE(int(raw >> 24), 128);
    // In a premultiplied format no colour may exceed the alpha. Shadows and whites at 100 both
    // brighten, which is what could push a channel over 128.
    QVERIFY(int((raw >> 16) & 0xff) <= 128 && int((raw >> 8) & 0xff) <= 128 && int(raw & 0xff) <= 128);
}

void TestHighlightShadow::presets_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("highlight");
    QTest::addColumn<int>("shadow");
    // A level of -1 means that the test leaves the level alone. The levels go in steps of 25, so
    // level 0 is 25, level 3 is 100, and the default of 50 equals level 1.
    QTest::newRow("Highlight default 50") << 2 << -1 << 50 << 0;
    QTest::newRow("Highlight level 3 gives 100") << 2 << 3 << 100 << 0;
    QTest::newRow("Shadow level 0 gives 25") << 1 << 0 << 0 << 25;
    QTest::newRow("Shadow level 2 gives 75") << 1 << 2 << 0 << 75;
}

void TestHighlightShadow::presets()
{
    QFETCH(int, mode);
    QFETCH(int, level);
    QFETCH(int, highlight);
    QFETCH(int, shadow);
    FilterHighlightShadowWorker worker;
    worker.setMode(mode);
    QCOMPARE(worker.preset()->levelCount(), 4);
    QCOMPARE(worker.preset()->levelName(3, true), QStringLiteral("100%"));
    if (level >= 0)
        worker.preset()->setCurrentLevel(level);
    const ActionProperty property = worker.presetProperty();
    // Both amounts must be present, the unused one as 0. A missing key would be read as its
    // default of 50 and bring in the other effect.
    QCOMPARE(property.parameters().size(), 2);
    QCOMPARE(property.value("highlightAlpha").toInt(), highlight);
    QCOMPARE(property.value("shadowAlpha").toInt(), shadow);
}

void TestHighlightShadow::pageMoreShowsRadius()
{
    PageEditor editor(greyPhoto(64, QSize(64, 48)));
    editor.host.show();
    EditorPropertyHighlightShadow page(editor.area);
    page.show();
    page.activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page.resultImage().isNull(), 10000);
    QVERIFY(page.isHistogramEnabled());
    QVERIFY(page.maskFrame());
    // isVisible() also depends on the parents being shown, so these checks need the show() above.
    QVERIFY(!page.radiusBox()->isVisible());
    QCOMPARE(page.resultImage().pixel(5, 5), qRgb(78, 78, 78));
    page.moreToggles().first()->click();
    QVERIFY(page.radiusBox()->isVisible());
    QVERIFY(!page.shadowGammaBox()->isVisible());
    // Folds the section again, so the next click opens it anew, this time in the testing mode. The
    // gamma boxes appear only when it is opened in that mode.
    page.moreToggles().first()->click();
    setTestingMode(true);
    page.moreToggles().first()->click();
    // Switched off before the checks, so a failing one cannot leave the mode on for later tests.
    // The boxes stay visible all the same.
    setTestingMode(false);
    QVERIFY(page.shadowGammaBox()->isVisible());
    QVERIFY(page.highlightGammaBox()->isVisible());
    page.deactivate();
}

void TestHighlightShadow::pageReopensWithSavedRadius()
{
    PageEditor editor(greyPhoto(64, QSize(64, 48)));
    editor.host.show();
    EditorPropertyHighlightShadow page(editor.area);
    // Given to the page before it is activated, so the first result is already made with the saved
    // values.
    page.setDefinedProperty(ActionProperty(QStringLiteral("HighlightShadow"),
                                           {{"blurAmount", 80.0}, {"shadowAlpha", 10.0}, {"highlightAlpha", 0.0}}));
    page.show();
    page.activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page.resultImage().isNull(), 10000);
    QCOMPARE(page.radiusBox()->value(), 80.0);
    QCOMPARE(page.shadowBox()->value(), 10.0);
    QCOMPARE(page.highlightBox()->value(), 0.0);
    // The saved property has no "whiteAmount", so the box must show 0.
    QCOMPARE(page.whiteBox()->value(), 0.0);
    // Nobody has clicked here: the saved radius of 80 makes the page open the section by itself,
    // so the value is in sight.
    QVERIFY(page.moreToggles().first()->isChecked());
    QVERIFY(page.radiusBox()->isVisible());
    // An amount of 10 becomes 5 percent, and 5 percent of the way from 64 to 127 adds 3, which
    // gives 67. The radius does not matter on a uniform photo.
    const int v = expectedGrey(64, 10, 0);
    QCOMPARE(page.resultImage().pixel(5, 5), qRgb(v, v, v));
    page.deactivate();
}

void TestHighlightShadow::pageApplyAndUndo()
{
    const QImage photo = greyPhoto(64, QSize(64, 48));
    PageEditor editor(photo);
    editor.host.show();
    EditorPropertyHighlightShadow page(editor.area);
    page.show();
    page.activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page.resultImage().isNull(), 10000);
    page.shadowBox()->setValue(-50);
    page.highlightBox()->setValue(0);
    // Polls because the result on the page may still come from the first run or from the state
    // between the two changes.
    QTRY_COMPARE_WITH_TIMEOUT(page.resultImage().pixel(5, 5), qRgb(47, 47, 47), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isProcessing(), 10000);
    page.applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("HighlightShadow"));
    QCOMPARE(recorded.value("shadowAlpha").toDouble(), -50.0);
    // The radius was not touched and its section was never opened, yet its default is recorded
    // too.
    QCOMPARE(recorded.value("blurAmount").toDouble(), 50.0);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(47, 47, 47), 10000);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), qRgb(64, 64, 64));
}

void TestHighlightShadow::pageApplyDisabledForZeroAmounts()
{
    PageEditor editor(greyPhoto(64, QSize(64, 48)));
    editor.host.show();
    EditorPropertyHighlightShadow page(editor.area);
    page.show();
    page.activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page.resultImage().isNull(), 10000);
    QVERIFY(page.applyButton()->isEnabled());
    page.shadowBox()->setValue(0);
    // 0.4 is not zero but counts as such, since amounts act as whole numbers. The button must go
    // off for it.
    page.highlightBox()->setValue(0.4);
    QTRY_VERIFY_WITH_TIMEOUT(!page.applyButton()->isEnabled(), 10000);
    // One amount that has an effect, here the whites alone, is enough to enable the button again.
    page.whiteBox()->setValue(3);
    QTRY_VERIFY_WITH_TIMEOUT(page.applyButton()->isEnabled(), 10000);
    page.deactivate();
}

void TestHighlightShadow::screenshot()
{
    DMX_REQUIRE_XVFB();
    // The screen has the size that runChild() sets as its override. The returned text describes
    // the problem and is empty on success.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("highlight-shadow.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // The child works through runChild() and not through initTestCase(), so the registration is
    // handed over here as well.
    return TestSupport::mainWithScreenshotChild<TestHighlightShadow>(argc, argv, ChildSwitch, runChild,
                                                                     ActionProperty::registerMetaType);
}

#include "tst_highlightshadow.moc"
