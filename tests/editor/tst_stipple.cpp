/*
 * Checks the stipple filter at three levels: the rules for sizes and dot counts, the worker that
 * relaxes and paints dots, and the editor page that drives the worker. The worker reduces the
 * photo to a working picture, relaxes an arrangement of dots on it and keeps both for later runs;
 * resetCache drops them, and a cancelled run leaves none. An unchanged engine pointer is therefore
 * the sign that dots were reused. Colour, radius and fixed radius only repaint, while detail and
 * overlap need a new arrangement. Page tests wait for settled(), because results arrive through
 * the event loop.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/EditorPropertyStipple.h"
#include "editor/artistic/FilterStippleWorker.h"
#include "editor/kernels/Stippler.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Dark on the right, reddish at the top, so dots gather there and take colour.
QImage photo(const QSize& size = QSize(160, 120))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Brightness falls from 230 at the left edge to 30 at the right; max(1, ...) avoids a
            // division by zero for a picture one pixel wide. Red gets 25 more in the top half,
            // which reaches exactly 255 at the left edge.
            const int v = 230 - x * 200 / std::max(1, size.width() - 1);
            image.setPixel(x, y, qRgb(std::min(255, v + (y < size.height() / 2 ? 25 : 0)), v, v));
        }
    return image;
}

// Keeps one worker over several runs, so its cached dots carry over from one run() to the next.
// The controller is declared first and destroyed last, and the destructor detaches it from the
// worker before either goes.
struct WorkerRun {
    FilterWorkerController controller{3};
    FilterStippleWorker worker;
    WorkerRun() { worker.setController(&controller); }
    ~WorkerRun() { worker.setController(nullptr); }
    QImage run(const QImage& source, const QVariantMap& parameters) { return worker.process(source, parameters, 0, 100); }
};

QVariantMap defaults()
{
    // The same values the page starts with: middle detail, radius 50, colour on, the two other
    // switches off.
    return {{"detail", 1}, {"radius", 50.0}, {"fixedradius", false}, {"usecolor", true}, {"useoverlap", false}};
}

// The map is taken by value, so the caller's map stays as it was and calls can be nested.
QVariantMap with(QVariantMap map, const QString& key, const QVariant& value)
{
    map.insert(key, value);
    return map;
}

// Pixels that are not white.
int inked(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != 0xffffffffu;
    return n;
}

// Black dots with smoothed edges on white give greys only, so one coloured pixel shows that dots
// took the photo's colours. An empty picture passes as well, so callers check size or null
// separately.
bool opaqueGreys(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) != 255 || qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// Fixed dots, as a relaxed engine would export them.
class FixedDots : public IStippler {
public:
    std::vector<StippleDot> dots;
    void relaxOnce() override {}
    float displacement() const override { return 0; }
    float exportDots(StippleDot* out) const override
    {
        // The caller's array must hold dots.size() entries. The largest radius includes a runaway
        // dot: in paintedRadii it is 1000, so a painter that halved this value would miss the
        // radius of 2 expected there.
        float largest = 0;
        for (size_t i = 0; i < dots.size(); ++i) {
            out[i] = dots[i];
            largest = std::max(largest, dots[i].radius);
        }
        return largest;
    }
};

bool darkAt(const QImage& image, double x, double y)
{
    // Coordinates are cut to whole pixels, so the probe points in paintedRadii keep a distance of
    // more than a pixel from the dot edges.
    return qGray(image.pixel(int(x), int(y))) < 128;
}

// Cancels its own run, then lets the stipple worker process on that run's controller.
class CancelingRun : public FilterWorker {
public:
    FilterProcessor* processor = nullptr;
    FilterStippleWorker* stipple = nullptr;
    QImage result;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        // The order matters: the run is cancelled first, so the stipple worker already finds a
        // cancelled controller when it starts. The controller is detached again because it lives
        // only as long as runCanceled.
        controller()->cancel(processor);
        stipple->setController(controller());
        result = stipple->process(image, parameters, from, to);
        stipple->setController(nullptr);
        // The run itself returns its input; the stipple picture is handed over through result.
        return image;
    }
};

// Runs the stipple worker in a cancelable run cancelled before its first kernel.
QImage runCanceled(FilterStippleWorker* stipple, const QImage& source, const QVariantMap& parameters)
{
    FilterProcessor processor;
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(2);
    controller.registerProcessor(&processor);
    CancelingRun run;
    run.processor = &processor;
    run.stipple = stipple;
    controller.processImage(&processor, &run, source, ActionProperty("Stipple", parameters), 1, 0, 100);
    // wait() reacts only to a signal that arrives during the wait. If the run had already
    // finished, waiting would take the full 20 seconds.
    if (finished.isEmpty())
        finished.wait(20000);
    // run, controller and processor are all locals, so the run has to be over and the registration
    // undone before they are destroyed.
    controller.forgetProcessor(&processor);
    return run.result;
}

EditorPropertyStipple* openPage(PageEditor& editor, const ActionProperty& stored)
{
    // Returns null when the box has no page of this name and type, so callers check the pointer
    // before they use it.
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyStipple*>(box->page(QStringLiteral("Stipple")));
    if (page)
        box->showPropertyWidget(QStringLiteral("Stipple"), stored);
    return page;
}

bool settled(EditorPropertyStipple* page)
{
    // All three conditions are needed: a page can still hold its previous picture while a new run
    // works. Right after a click the old state may also count as settled, so callers add a
    // condition that only the new result meets.
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

} // namespace

class TestStipple : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The page tests compare labels with English texts, so the language is fixed here and not
        // taken from the system.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // A fixed screen size keeps the page's results independent of the machine the test runs on.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup()
    {
        // Runs after each test and table row, also after a failed check, so the testing mode some
        // tests switch on does not leak into the next one.
        EditorPropertyWidget::setScreenSizeOverride(QSize());
        setTestingMode(false);
    }

    void dotCounts_data()
    {
        QTest::addColumn<QSize>("working");
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("count");
        // The count grows with the area, and 1024 x 768 is the reference: 640 x 480 has 307200 of
        // 786432 pixels, so 20000 becomes 7812.5. It is cut to whole thousands, with 1000 as the
        // least.
        QTest::newRow("1024 x 768 at mid: 20000") << QSize(1024, 768) << 1 << 20000;
        QTest::newRow("1024 x 768 at low: 10000") << QSize(1024, 768) << 0 << 10000;
        QTest::newRow("1024 x 768 at high: 40000") << QSize(1024, 768) << 2 << 40000;
        QTest::newRow("640 x 480 at mid: 7812.5 cut to 7000") << QSize(640, 480) << 1 << 7000;
        QTest::newRow("too small for a thousand: 1000") << QSize(100, 80) << 1 << 1000;
        // 699392 / 786432 * 10000 = 8893, cut to 8000.
        QTest::newRow("1024 x 683 at low") << QSize(1024, 683) << 0 << 8000;
        QTest::newRow("a level beyond high counts as high") << QSize(1024, 768) << 7 << 40000;
    }
    void dotCounts()
    {
        QFETCH(QSize, working);
        QFETCH(int, detail);
        QFETCH(int, count);
        // QCOMPARE wants the same type on both sides, hence the cast of the table's int.
        QCOMPARE(FilterStippleWorker::dotCount(working, detail), quint32(count));
    }

    void workingSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("working");
        // The longer side is brought down to 1024 and the other is rounded: 2000 * 1024 / 3000 =
        // 682.67 gives 683. Smaller pictures are not enlarged.
        QTest::newRow("3000 x 2000 -> 1024 x 683") << QSize(3000, 2000) << QSize(1024, 683);
        QTest::newRow("2000 x 3000 -> 683 x 1024") << QSize(2000, 3000) << QSize(683, 1024);
        QTest::newRow("square 2048") << QSize(2048, 2048) << QSize(1024, 1024);
        QTest::newRow("1024 x 768 stays") << QSize(1024, 768) << QSize(1024, 768);
        QTest::newRow("small stays") << QSize(30, 20) << QSize(30, 20);
        // 2 * 1024 / 6000 = 0.34 would round to zero rows, so the side is held at 1.
        QTest::newRow("a thin strip keeps one row") << QSize(6000, 2) << QSize(1024, 1);
    }
    void workingSizes()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, working);
        QCOMPARE(FilterStippleWorker::workingSize(size), working);
    }

    void sizeFactors_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("factor");
        // The values fit two straight lines that meet at 50: 0.5 + r / 100 below it (1 gives 0.51)
        // and 1 + (r - 50) / 25 above it (75 gives 2).
        QTest::newRow("1 gives 0.51") << 1 << 0.51;
        QTest::newRow("50 gives 1.0") << 50 << 1.0;
        QTest::newRow("75 gives 2.0") << 75 << 2.0;
        QTest::newRow("100 gives 3.0") << 100 << 3.0;
    }
    void sizeFactors()
    {
        QFETCH(int, radius);
        QFETCH(double, factor);
        // QCOMPARE compares doubles with a small tolerance, so 0.51 need not match to the last
        // bit.
        QCOMPARE(FilterStippleWorker::sizeFactor(radius), factor);
    }

    // Radii in working pixels, drawn times the size factor; a runaway border cell (beyond half
    // the working width) gets half the largest ordinary radius.
    void paintedRadii()
    {
        FixedDots engine;
        // The third number is the radius and the last three are the colour. 1000 is beyond 50,
        // half the working width of 100, so that dot is the runaway, and 4 is the largest ordinary
        // radius.
        engine.dots = {{20, 20, 4, 0, 0, 0}, {70, 20, 1000, 0, 0, 0}, {20, 70, 0, 0, 0, 0}, {70, 70, 2, 0, 0, 0}};
        FilterStippleWorker worker;
        // The memory starts uninitialised; the white corner checked below shows that paintDots
        // fills the background itself.
        QImage result(200, 200, QImage::Format_ARGB32_Premultiplied);
        worker.paintDots(&result, engine, 4, QSize(100, 100), {{"radius", 50.0}, {"usecolor", false}}, 0, 100);
        // Working to picture scale, with a small stretch on top of the plain factor 2: fx is about
        // 2.004 and fy about 2.007. Dot 1 at (20, 20) lands near (40.1, 40.1).
        const double fx = (200 + 200 * 2 / 960.0) / 100, fy = (200 + 200 * 2 / 540.0) / 100;
        // Dot 1: radius 4 -> 8 pixels across the doubled picture.
        QVERIFY(darkAt(result, 20 * fx + 6, 20 * fy));
        QVERIFY(!darkAt(result, 20 * fx + 10, 20 * fy));
        // Dot 2 ran away: 4 * 1.0 * 0.5 = 2 working pixels, 4 picture pixels.
        QVERIFY(darkAt(result, 70 * fx, 20 * fy));
        QVERIFY(darkAt(result, 70 * fx + 2.5, 20 * fy));
        QVERIFY(!darkAt(result, 70 * fx + 6, 20 * fy));
        // Dot 3 has no radius and is not drawn.
        QVERIFY(!darkAt(result, 20 * fx, 70 * fy));
        QVERIFY(darkAt(result, 70 * fx + 2.5, 70 * fy));
        QVERIFY(!darkAt(result, 70 * fx + 6, 70 * fy));
        QCOMPARE(result.pixel(199, 199), 0xffffffffu);
        // At 100 the factor is 3: dot 4 reaches 2 * 3 * 2 = 12 pixels.
        worker.paintDots(&result, engine, 4, QSize(100, 100), {{"radius", 100.0}, {"usecolor", false}}, 0, 100);
        QVERIFY(darkAt(result, 70 * fx + 10, 70 * fy));
        QVERIFY(!darkAt(result, 70 * fx + 14, 70 * fy));
        // The runaway cell follows the factor too: 4 * 3 * 0.5 = 6 working pixels.
        QVERIFY(darkAt(result, 70 * fx + 10, 20 * fy));
        QVERIFY(!darkAt(result, 70 * fx + 14, 20 * fy));
        // The colour choice takes each dot's colour, outline included.
        engine.dots[0].red = 200;
        worker.paintDots(&result, engine, 4, QSize(100, 100), {{"radius", 50.0}, {"usecolor", true}}, 0, 100);
        // The centre shows the fill colour and the next probe, 6 of 8 pixels out, lies close to
        // the outline; both have to be red.
        QCOMPARE(result.pixel(int(20 * fx), int(20 * fy)), qRgb(200, 0, 0));
        QCOMPARE(qRed(result.pixel(int(20 * fx + 6), int(20 * fy))), 200);
    }

    void paintsDotsOnWhite()
    {
        const QImage source = photo();
        WorkerRun run;
        const QImage black = run.run(source, with(defaults(), "usecolor", false));
        QCOMPARE(black.size(), source.size());
        QCOMPARE(black.format(), QImage::Format_ARGB32_Premultiplied);
        // 160 x 120 would give 488 dots at this level, so the least count of 1000 applies.
        QCOMPARE(run.worker.currentDotCount(), 1000u);
        QVERIFY(opaqueGreys(black));
        // Bounds on the ink: more than a twentieth of the 19200 pixels (960) and less than all of
        // them, so neither a blank nor a filled picture passes.
        QVERIFY(inked(black) > source.width() * source.height() / 20);
        QVERIFY(inked(black) < source.width() * source.height());
        // More ink on the dark side.
        int left = 0, right = 0;
        for (int y = 0; y < black.height(); ++y)
            for (int x = 0; x < black.width(); ++x)
                (x < black.width() / 2 ? left : right) += qGray(black.pixel(x, y)) < 128;
        QVERIFY2(right > 2 * left, qPrintable(QString("%1 %2").arg(left).arg(right)));

        // Colour on: the same arrangement repainted in the photo's colours.
        const IStippler* engine = run.worker.engine();
        QVERIFY(engine);
        const QImage coloured = run.run(source, defaults());
        // The same pointer means the dots were not relaxed again, so only the colour can differ
        // between the two pictures.
        QCOMPARE(run.worker.engine(), engine);
        QVERIFY(!opaqueGreys(coloured));
        int reddish = 0;
        for (int y = 0; y < coloured.height() / 2; ++y)
            for (int x = 0; x < coloured.width(); ++x) {
                const QRgb p = coloured.pixel(x, y);
                // The photo's top half has 25 more red than green; a margin of 10 leaves room for
                // averaging and rounding.
                reddish += qRed(p) > qGreen(p) + 10;
            }
        QVERIFY(reddish > 0);
        // Off again: every dot black, from the same cached dots.
        QCOMPARE(run.run(source, with(defaults(), "usecolor", false)), black);
        QCOMPARE(run.worker.engine(), engine);
    }

    void radiusAndFixedRadiusRepaint()
    {
        const QImage source = photo();
        WorkerRun run;
        const QVariantMap black = with(defaults(), "usecolor", false);
        // Radius 1, 50 and 100 stand for size factors 0.51, 1 and 3, so on the same dots the ink
        // must grow in that order.
        const int small = inked(run.run(source, with(black, "radius", 1.0)));
        const IStippler* engine = run.worker.engine();
        const int middle = inked(run.run(source, black));
        const int large = inked(run.run(source, with(black, "radius", 100.0)));
        QVERIFY2(small < middle && middle < large, qPrintable(QString("%1 %2 %3").arg(small).arg(middle).arg(large)));
        const QImage fixed = run.run(source, with(black, "fixedradius", true));
        QVERIFY(fixed != run.run(source, black));
        // Still the first engine after five runs: neither radius setting touches the arrangement.
        QCOMPARE(run.worker.engine(), engine);
    }

    void overlapReachesFarther()
    {
        const QImage source = photo();
        // Two workers, because one would reuse its cached dots in the second run and the overlap
        // setting would not reach the relaxation.
        WorkerRun cellBound, overlapping;
        const QVariantMap black = with(defaults(), "usecolor", false);
        const int inside = inked(cellBound.run(source, black));
        const int beyond = inked(overlapping.run(source, with(black, "useoverlap", true)));
        QVERIFY2(beyond > inside, qPrintable(QString("%1 %2").arg(inside).arg(beyond)));
    }

    void resetDropsTheArrangement()
    {
        WorkerRun run;
        const QImage source = photo(QSize(400, 300));
        run.run(source, defaults());
        // 120000 / 786432 * 20000 = 3051, cut to 3000. The photo is below 1024 on both sides, so
        // the working picture keeps its size.
        QCOMPARE(run.worker.currentDotCount(), 3000u);
        QVERIFY(run.worker.hasEngine());
        QCOMPARE(run.worker.workingImage().size(), source.size());
        // Without a reset the cached arrangement and its count stay, whatever the level.
        run.run(source, with(defaults(), "detail", 2));
        QCOMPARE(run.worker.currentDotCount(), 3000u);
        // Whoever changes the detail level has to reset first; the worker does not compare the new
        // level with the one its dots were made for.
        run.worker.resetCache(QVariant());
        QVERIFY(!run.worker.hasEngine());
        QVERIFY(run.worker.workingImage().isNull());
        run.run(source, with(defaults(), "detail", 2));
        // High detail doubles the middle count: 6103, cut to 6000.
        QCOMPARE(run.worker.currentDotCount(), 6000u);
    }

    void largePhotoWorksReduced()
    {
        WorkerRun run;
        const QImage source = photo(QSize(3000, 2000));
        const QImage result = run.run(source, with(defaults(), "detail", 0));
        QCOMPARE(result.size(), QSize(3000, 2000));
        // Dots are found on the reduced picture but painted at full size, so the result keeps 3000
        // x 2000.
        QCOMPARE(run.worker.workingImage().size(), QSize(1024, 683));
        QCOMPARE(run.worker.currentDotCount(), 8000u);
        // Counting on a scaled copy visits 60000 pixels and not six million.
        QVERIFY(inked(result.scaled(300, 200)) > 0);
    }

    void oddParameters_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("nothing stored") << QVariantMap();
        QTest::newRow("NaN radius") << QVariantMap{{"radius", nan}};
        QTest::newRow("infinite radius") << QVariantMap{{"radius", std::numeric_limits<double>::infinity()}};
        QTest::newRow("huge radius") << QVariantMap{{"radius", 1e300}};
        QTest::newRow("negative detail") << QVariantMap{{"detail", -5}};
        QTest::newRow("huge detail") << QVariantMap{{"detail", 1e12}};
        QTest::newRow("text values") << QVariantMap{{"detail", "x"}, {"radius", "big"}, {"usecolor", "yes"}};
    }
    void oddParameters()
    {
        QFETCH(QVariantMap, parameters);
        WorkerRun run;
        const QImage source = photo(QSize(60, 40));
        const QImage result = run.run(source, parameters);
        QCOMPARE(result.size(), source.size());
        // 60 x 40 stays below a thousand dots at any level (122 even at high), so the count is the
        // same whatever the odd detail value is read as.
        QCOMPARE(run.worker.currentDotCount(), 1000u);
        QVERIFY(inked(result) > 0);
        // An empty photo gives an empty result, and the same worker must still be usable for the
        // next picture, which has another size.
        QVERIFY(run.run(QImage(), parameters).isNull());
        // A transparent photo comes out on opaque white.
        QImage clear(20, 10, QImage::Format_ARGB32_Premultiplied);
        clear.fill(0);
        const QImage painted = run.run(clear, parameters);
        QCOMPARE(qAlpha(painted.pixel(0, 0)), 255);
    }

    // A cancelled run keeps nothing: the next run scales and relaxes anew and paints dots.
    void cancelledRunKeepsNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("painted");
        // 1500 x 1000 has to be reduced first, so the cancel hits the scaling and there is no
        // working picture to paint on. 120 x 90 needs no scaling and gets as far as the
        // relaxation.
        QTest::newRow("cancelled in the scale") << QSize(1500, 1000) << false;
        QTest::newRow("cancelled in the relaxation") << QSize(120, 90) << true;
    }
    void cancelledRunKeepsNothing()
    {
        QFETCH(QSize, size);
        QFETCH(bool, painted);
        const QImage source = photo(size);
        FilterStippleWorker stipple;
        const QImage cancelled = runCanceled(&stipple, source, defaults());
        // The dots reached are still painted when the working picture was there to stipple.
        QCOMPARE(cancelled.isNull(), !painted);
        // Holds for both rows: even when a picture was painted, its unfinished dots must not be
        // taken for a complete arrangement by a later run.
        QVERIFY(!stipple.hasEngine());
        QVERIFY(stipple.workingImage().isNull());
        // The controller of the cancelled run is gone, so the same worker gets a fresh one.
        FilterWorkerController controller(3);
        stipple.setController(&controller);
        const QImage result = stipple.process(source, with(defaults(), "usecolor", false), 0, 100);
        stipple.setController(nullptr);
        // Checked after the controller is detached: that alone does not drop the cache.
        QVERIFY(stipple.hasEngine());
        QVERIFY(inked(result) > 0);
    }

    void pageControls_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::newRow("normal use") << false;
        QTest::newRow("testing mode") << true;
    }
    void pageControls()
    {
        QFETCH(bool, testing);
        // Set before the editor is built, so the page sees the mode from the start.
        setTestingMode(testing);
        PageEditor editor(photo());
        editor.host.show();
        EditorPropertyStipple* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        QCOMPARE(page->findChildren<QLabel*>().first()->text(), QStringLiteral("Detail"));
        QButtonGroup* detail = page->detailGroup();
        QVERIFY(detail->exclusive());
        QCOMPARE(detail->buttons().size(), 3);
        QCOMPARE(detail->button(0)->text(), QStringLiteral("Low"));
        QCOMPARE(detail->button(1)->text(), QStringLiteral("Medium"));
        QCOMPARE(detail->button(2)->text(), QStringLiteral("High"));
        // Button ids are the detail levels themselves, so the checked id can be stored as the
        // detail parameter directly.
        QCOMPARE(detail->checkedId(), 1);
        QCOMPARE(page->fixedRadiusBox()->text(), QStringLiteral("Fixed Radius"));
        QCOMPARE(page->colorBox()->text(), QStringLiteral("Color"));
        QCOMPARE(page->overlapBox()->text(), QStringLiteral("Overlap"));
        QVERIFY(page->colorBox()->isChecked());
        QVERIFY(!page->fixedRadiusBox()->isChecked());
        QVERIFY(!page->overlapBox()->isChecked());
        // isVisibleTo asks whether the box would show if the page did, so the answer does not
        // depend on the windows around it.
        QCOMPARE(page->fixedRadiusBox()->isVisibleTo(page), testing);
        QCOMPARE(page->overlapBox()->isVisibleTo(page), testing);
        QVERIFY(page->colorBox()->isVisibleTo(page));
        CoSliderBox* radius = page->radiusBox();
        QCOMPARE(radius->minimum(), 1.0);
        QCOMPARE(radius->maximum(), 100.0);
        QCOMPARE(radius->value(), 50.0);
        QVERIFY(!radius->hasTracking());
        QCOMPARE(radius->slider()->sliderType(), int(CoSlider::Bar));
        QCOMPARE(radius->slider()->label(), QStringLiteral("Radius"));
        QVERIFY(page->maskFrame());
        // Opening the page starts a run; waiting for it proves that a result arrives and leaves
        // nothing in flight when the editor is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    }

    // Opening, the colour switch, the detail level and Apply, on the real editor.
    void pageRunsAndApplies()
    {
        const QImage original = photo(QSize(400, 300));
        PageEditor editor(original);
        editor.host.show();
        EditorPropertyStipple* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
        QCOMPARE(page->resultImage().size(), original.size());
        QCOMPARE(page->worker()->currentDotCount(), 3000u);
        const IStippler* engine = page->worker()->engine();
        QVERIFY(engine);

        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.name(), QStringLiteral("Stipple"));
        QCOMPARE(built.text(), QStringLiteral("Stipple"));
        QCOMPARE(built.parameters().size(), 5);
        // The stored type matters as well as the value: the radius is written as a double, not as
        // the whole number the slider shows.
        QCOMPARE(int(built.value("radius").userType()), int(QMetaType::Double));
        QCOMPARE(built.value("radius").toDouble(), 50.0);
        QCOMPARE(built.value("detail").toInt(), 1);
        QCOMPARE(built.value("usecolor").toBool(), true);
        QCOMPARE(built.value("fixedradius").toBool(), false);
        QCOMPARE(built.value("useoverlap").toBool(), false);

        // The colour switch repaints the same dots.
        const QImage coloured = page->resultImage();
        page->colorBox()->click();
        // settled() may still be true from the opening run just after the click, so the wait also
        // asks for a changed picture.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() != coloured, 30000);
        QVERIFY(opaqueGreys(page->resultImage()));
        QCOMPARE(page->worker()->engine(), engine);
        page->radiusBox()->setValue(80);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->buildActionProperty(false).value("radius").toDouble() == 80.0,
                                 30000);
        QCOMPARE(page->worker()->engine(), engine);

        // A new detail level relaxes a new arrangement.
        page->detailGroup()->button(2)->click();
        // 3000 dots become 6000 only if the page resets the worker on a level change, since the
        // worker alone would keep its old count.
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->worker()->currentDotCount() == 6000u, 30000);

        // Taken before Apply, to compare it with the editor's picture afterwards: Apply has to
        // hand over what the page showed.
        const QImage result = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // Entry 0 is there from the start, so the applied step is the second entry, at index 1.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 30000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Stipple"));
        QCOMPARE(recorded.value("detail").toInt(), 2);
        // False because of the click on the colour box above; the record holds the page's current
        // state, not its defaults.
        QCOMPARE(recorded.value("usecolor").toBool(), false);
        QCOMPARE(recorded.value("radius").toDouble(), 80.0);
        QCOMPARE(editor.area->currentImage(), result);
        // The macro table's worker replays the recorded step: new dots, the same kind of picture.
        const QImage replayed = replayThroughMacroTable(recorded, original);
        QCOMPARE(replayed.size(), original.size());
        // The replay relaxes its own dots and so cannot match result pixel by pixel; only size,
        // greys and ink are compared.
        QVERIFY(opaqueGreys(replayed));
        QVERIFY(inked(replayed) > 0);
    }

    void overlapAsksNewDots()
    {
        // The overlap box is offered only in testing mode; cleanup switches the mode off again.
        setTestingMode(true);
        PageEditor editor(photo());
        editor.host.show();
        EditorPropertyStipple* page = openPage(editor, ActionProperty());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
        const QImage before = page->resultImage();
        page->overlapBox()->click();
        QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->resultImage() != before, 30000);
        QVERIFY(inked(page->resultImage()) > inked(before));
        page->deactivate();
        // Leaving the page frees both the worker's dots and the page's picture, so coming back
        // starts with a new arrangement.
        QVERIFY(!page->worker()->hasEngine());
        QVERIFY(page->resultImage().isNull());
    }

    void storedActionReopens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("detail");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("overlap");
        // With an empty map the page keeps its own defaults, among them colour on.
        QTest::newRow("nothing stored") << QVariantMap() << 1 << 50.0 << false << true << false;
        // 70.9 becomes 70.0: the radius is cut to a whole number when the page reads it.
        QTest::newRow("every value") << QVariantMap{{"detail", 2}, {"radius", 70.9}, {"fixedradius", true},
                                                    {"usecolor", false}, {"useoverlap", true}}
                                     << 2 << 70.0 << true << false << true;
        // Once anything is stored, a missing switch reads as off, so colour is false here although
        // the default is on. The rows below therefore store usecolor explicitly.
        QTest::newRow("low detail, only some keys")
                << QVariantMap{{"detail", 0}, {"radius", 20}} << 0 << 20.0 << false << false << false;
        // There is no button for level 9, so the middle one stays checked.
        QTest::newRow("unknown detail keeps mid") << QVariantMap{{"detail", 9}, {"usecolor", true}} << 1 << 50.0
                                                  << false << true << false;
        QTest::newRow("NaN radius keeps 50")
                << QVariantMap{{"radius", std::numeric_limits<double>::quiet_NaN()}, {"usecolor", true}} << 1 << 50.0
                << false << true << false;
        // A finite value that is too large is held at the slider's maximum, unlike NaN, which
        // leaves the default of 50.
        QTest::newRow("huge radius") << QVariantMap{{"radius", 1e300}, {"usecolor", true}} << 1 << 100.0 << false
                                     << true << false;
    }
    void storedActionReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, detail);
        QFETCH(double, radius);
        QFETCH(bool, fixed);
        QFETCH(bool, colour);
        QFETCH(bool, overlap);
        PageEditor editor(photo(QSize(80, 60)));
        editor.host.show();
        EditorPropertyStipple* page = openPage(editor, ActionProperty(QStringLiteral("Stipple"), stored));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
        QCOMPARE(page->detailGroup()->checkedId(), detail);
        QCOMPARE(page->radiusBox()->value(), radius);
        QCOMPARE(page->fixedRadiusBox()->isChecked(), fixed);
        QCOMPARE(page->colorBox()->isChecked(), colour);
        QCOMPARE(page->overlapBox()->isChecked(), overlap);
        QCOMPARE(page->resultImage().size(), QSize(80, 60));
        // The picture has to follow the restored switch too, not just the check box: greys only
        // when colour is off.
        QCOMPARE(opaqueGreys(page->resultImage()), !colour);
    }
};

// The page tests create widgets, so this needs the full application object.
QTEST_MAIN(TestStipple)
#include "tst_stipple.moc"
