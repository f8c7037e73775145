/*
 * Checks two filters that recolour the parts of a photo matching a key colour, first as bare
 * workers and then through their editor pages. The worker tests compare pixels with a kernel run
 * directly, with another run or with colours computed by hand. The page tests open a page over a
 * small photo, spy on the requests its processor sends, wait until the page settles and compare
 * its result with a separate worker run. Applying a page records an action in the history, and
 * running that action again has to give the previewed pixels.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyColorReplacement.h"
#include "editor/color/EditorPropertyHueReplacement.h"
#include "editor/color/FilterColorReplacementWorker.h"
#include "editor/color/FilterHueReplacementWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/mask/MaskSource.h"

#include <QButtonGroup>
#include <QtTest>

#include <limits>

namespace {

// The three colours are opaque and far apart, so a moderate tolerance around one leaves the other
// two alone. Grey has equal channels and so no hue of its own.
const QRgb Red = qRgb(220, 40, 30);
const QRgb Blue = qRgb(40, 70, 200);
const QRgb Grey = qRgb(128, 128, 128);

// Red on the left, blue in the middle, grey on the right.
QImage bands()
{
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixel(x, y, x < 10 ? Red : x < 20 ? Blue : Grey);
    return image;
}

// Wraps a bare address for the parameter map. Nothing is copied or kept alive, so the object has
// to outlive the run that writes to it.
QVariant address(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// The picture with the pixels of the given colour replaced by another.
QImage with(const QImage& image, QRgb from, QRgb to)
{
    // The copy is written to, so the caller's picture stays as it was for later comparisons.
    QImage out = image.copy();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == from)
                out.setPixel(x, y, to);
    return out;
}

// Expected colours go through the same integer conversion as ColorUtil offers, so they can be
// compared exactly, rounding included.
QRgb hslColour(int h, int s, int l)
{
    int r, g, b;
    ColorUtil::hslToRgb(h, s, l, &r, &g, &b);
    return qRgb(r, g, b);
}

// Cancels its own run, then hands the request to the colour replacement worker on the same
// controller, as a run the user cancels while the Lab table is made.
class CancelingReplacement : public FilterWorker {
public:
    FilterProcessor* processor = nullptr;
    // Borrowed from the test, which looks at its cache after this wrapper is gone.
    FilterColorReplacementWorker* inner = nullptr;
    // Starts as a real image, so finding it null later proves that the inner worker ran and gave
    // up, and not that it was never called.
    QImage out{1, 1, QImage::Format_ARGB32_Premultiplied};

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        // The cancel comes first, so the inner worker starts on a run that is already canceled.
        controller()->cancel(processor);
        // The inner worker can learn of the cancel only through the controller. The pointer is
        // taken away again after the run because the worker outlives that controller.
        inner->setController(controller());
        out = inner->process(image, parameters, from, to);
        inner->setController(nullptr);
        return image;
    }
};

} // namespace

class TestHueReplacement : public QObject {
    Q_OBJECT
private slots:
    // Signal spies and queued connections can carry an ActionProperty argument only once its type
    // is registered, so this runs before the first test.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before each test and each data row, so page layout does not depend on the screen of the
    // machine.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void hueKernelForKey_data();
    void hueKernelForKey();
    void hueWorkerBoundsStoredValues_data();
    void hueWorkerBoundsStoredValues();
    void hueWorkerWithoutKeyKeepsThePhoto_data();
    void hueWorkerWithoutKeyKeepsThePhoto();
    void hueWorkerMarksTheMask();
    void huePageIdleUntilKeyed();
    void huePageLoadsStoredAction_data();
    void huePageLoadsStoredAction();
    void huePagePicksAppliesAndReplays();
    void pagesMakeTheMaskBitmapOnRequest();

    void colourWorkerKeepsLabTablePerSize();
    void colourWorkerKeepsNoTableFromACanceledRun();
    void colourWorkerPixels_data();
    void colourWorkerPixels();
    void colourWorkerMarksTheMask();
    void colourPageIdleUntilPicked();
    void colourPagePicksResetsAndApplies();
    void colourPageLoadsStoredAction_data();
    void colourPageLoadsStoredAction();
};

// ---- hue replacement ----

void TestHueReplacement::hueKernelForKey_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QString>("kernel");
    // Opaque black is 0xff000000 and therefore not zero. A stored color of 0 means no key at all,
    // as hueWorkerWithoutKeyKeepsThePhoto() checks.
    QTest::newRow("opaque black selects by value") << quint32(qRgb(0, 0, 0)) << "HueReplacementBlack";
    QTest::newRow("value 50 is dark") << quint32(qRgb(50, 10, 10)) << "HueReplacementBlack";
    QTest::newRow("grey 128 selects by value among the pale") << quint32(Grey) << "HueReplacementSat";
    QTest::newRow("white is pale") << quint32(qRgb(255, 255, 255)) << "HueReplacementSat";
    QTest::newRow("a red selects by hue") << quint32(Red) << "HueReplacement";
}

void TestHueReplacement::hueKernelForKey()
{
    QFETCH(quint32, key);
    QFETCH(QString, kernel);
    QCOMPARE(FilterHueReplacementWorker::kernelFor(key), kernel);
}

// The left map is what an action stores and the right one what the kernel should receive. The
// stored "hue" is passed on as "newHue", and a value left out on both sides falls to the kernel's
// own default.
void TestHueReplacement::hueWorkerBoundsStoredValues_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("band");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariantMap plain{{"color", uint(Red)}, {"tolerance", 30}, {"newHue", 240}, {"saturation", 20},
                            {"lightness", -10}};
    QTest::newRow("page values reach the kernel")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 30.0}, {"hue", 240}, {"saturation", 20.0},
                           {"lightness", -10.0}}
            << plain;
    QTest::newRow("tolerance 500 is 180")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 500}, {"hue", 240}} << QVariantMap{{"color", uint(Red)},
                                                                                                {"tolerance", 180},
                                                                                                {"newHue", 240}};
    QTest::newRow("a negative tolerance is 0")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", -7}, {"hue", 240}}
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 0}, {"newHue", 240}};
    // Converting NaN or 1e300 to int is undefined in C++, so these values test bounding before
    // conversion: NaN becomes 0, and the huge values become 100 and -100.
    QTest::newRow("NaN and huge values are bounded")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 60}, {"hue", nan}, {"saturation", 1e300},
                           {"lightness", -1e300}}
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 60}, {"newHue", 0}, {"saturation", 100},
                           {"lightness", -100}};
    QTest::newRow("a black key uses its kernel")
            << QVariantMap{{"color", uint(qRgb(0, 0, 0))}, {"tolerance", 40}, {"hue", 120}}
            << QVariantMap{{"color", uint(qRgb(0, 0, 0))}, {"tolerance", 40}, {"newHue", 120}};
    QTest::newRow("a grey key uses its kernel") << QVariantMap{{"color", uint(Grey)}, {"tolerance", 90}, {"hue", 30}}
                                                << QVariantMap{{"color", uint(Grey)}, {"tolerance", 90}, {"newHue", 30}};
}

void TestHueReplacement::hueWorkerBoundsStoredValues()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, band);
    const QImage photo = generatedPicture(23, 17, 5);
    FilterHueReplacementWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, photo, stored);
    QVERIFY(!result.isNull());
    // The kernel is chosen from the key by the worker's own rule, which hueKernelForKey() checks
    // separately. The black and grey rows thus compare with their own kernels.
    const QString kernel = FilterHueReplacementWorker::kernelFor(band.value("color").toUInt());
    QCOMPARE(result, runKernelOnAnyBands(kernel, photo, band));
    // In a premultiplied image no colour channel may exceed the alpha of its pixel.
    QVERIFY(channelsWithinAlpha(result));
}

// All three rows read as 0 through toUInt(): a stored zero, a text that is no number and a missing
// entry. Each has to return the photo pixel for pixel.
void TestHueReplacement::hueWorkerWithoutKeyKeepsThePhoto_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::newRow("color 0") << QVariantMap{{"color", 0u}, {"tolerance", 60}, {"hue", 100}};
    QTest::newRow("unreadable color") << QVariantMap{{"color", "teal"}, {"tolerance", 60}, {"hue", 100}};
    QTest::newRow("no color") << QVariantMap{{"tolerance", 60}, {"hue", 100}};
}

void TestHueReplacement::hueWorkerWithoutKeyKeepsThePhoto()
{
    QFETCH(QVariantMap, stored);
    const QImage photo = generatedPicture(9, 7, 2);
    FilterHueReplacementWorker worker;
    QCOMPARE(runWorker(worker, 2, photo, stored), photo);
}

void TestHueReplacement::hueWorkerMarksTheMask()
{
    const QImage photo = bands();
    // The worker writes the bitmap here through the raw address in the parameters, so the pair has
    // to live until the run is over.
    MaskSource pair;
    QVariantMap parameters{{"color", uint(Red)}, {"tolerance", 30}, {"hue", 120},
                           {"makeMaskBitmapImage", true}, {"_maskSourcePtr", address(&pair)}};
    FilterHueReplacementWorker worker;
    const QImage result = runWorker(worker, 3, photo, parameters);
    QCOMPARE(pair.mask.format(), QImage::Format_Alpha8);
    QCOMPARE(pair.mask.size(), photo.size());
    // The columns are the first and last of the red band, the first and last of the blue band and
    // the last of the grey one, so a bitmap shifted by one pixel would show.
    for (int x : {0, 9, 10, 19, 29}) {
        const bool changed = result.pixel(x, 4) != photo.pixel(x, 4);
        QCOMPARE(int(pair.mask.constScanLine(4)[x]), changed ? 255 : 0);
    }
    // Makes sure that something did change. Without it, an unchanged photo with an empty bitmap
    // would pass the loop above.
    QVERIFY(result.pixel(0, 0) != Red);
    QCOMPARE(result.pixel(15, 0), Blue);
    // Without the pair the same result comes back, without a bitmap.
    parameters.remove("_maskSourcePtr");
    QCOMPARE(runWorker(worker, 3, photo, parameters), result);
}

void TestHueReplacement::huePageIdleUntilKeyed()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyHueReplacement>(editor, "HueReplacement");
    QVERIFY(page);
    // Button ids equal modes: 0 is the picker, 1 the 0 degree swatch, 3 the 60 degree swatch, 13
    // black and 14 white.
    QCOMPARE(page->modeGroup()->buttons().size(), 15);
    QVERIFY(page->modeGroup()->button(0)->isChecked());
    QCOMPARE(page->modeGroup()->button(14)->property("_mode").toInt(), 14);
    QCOMPARE(page->rangeBox()->value(), 20.0);
    QCOMPARE(page->rangeBox()->maximum(), 60.0);
    QCOMPARE(page->hueSlider()->value(), 180);
    QCOMPARE(page->saturationBox()->minimum(), -100.0);
    QVERIFY(!page->rangeBox()->isEnabled());
    QVERIFY(!page->optionsFrame()->isEnabled());
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->viewCursor().shape(), page->pickerCursor().shape());
    QVERIFY(!editor.area->view()->isPanMode());
    // Without a key the page shows the untouched photo, and no run is needed for that.
    QCOMPARE(page->resultImage(), photo);

    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Settings changed before a key exists are remembered but send nothing. The 90 set here turns
    // up in the first request below.
    page->hueSlider()->setValue(90);
    page->lightnessBox()->setValue(20);
    QCOMPARE(requests.count(), 0);

    // The 0 degree swatch keys the red.
    page->modeGroup()->button(1)->click();
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("color").toUInt(), quint32(qRgb(255, 0, 0)));
    QCOMPARE(sent.value("hue").toInt(), 90);
    QVERIFY(pageSettled(page.get()));
    // A separate worker gets the parameters that were sent, so the page has to show what those
    // parameters alone produce.
    FilterHueReplacementWorker worker;
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, sent.parameters()));
    // The swatch key is pure red at hue 0. The band (220, 40, 30) has hue 60 * 10 / 190, about 3
    // degrees, which is well inside the default range of 20.
    QVERIFY(page->resultImage().pixel(0, 0) != Red);
    QVERIFY(page->rangeBox()->isEnabled());
    QVERIFY(page->resetButton()->isEnabled());

    page->resetButton()->click();
    QCOMPARE(page->mode(), 0);
    QVERIFY(page->modeGroup()->button(0)->isChecked());
    QCOMPARE(page->resultImage(), photo);
    QVERIFY(!page->optionsFrame()->isEnabled());
    // A disabled box can still be changed from code. The count staying at 1 shows that the page
    // itself ignores the change while it has no key.
    page->rangeBox()->setValue(40);
    QCOMPARE(requests.count(), 1);
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestHueReplacement::huePageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<double>("range");
    QTest::addColumn<int>("hue");
    QTest::addColumn<bool>("runs");
    // This is (255, 255, 0), the exact colour of swatch 3. The page finds the mode by comparing
    // the stored colour with its swatches, and a colour that matches none becomes a picked one in
    // mode 0.
    const uint hue60 = QColor::fromHsv(60, 255, 255, 255).rgba();
    QTest::newRow("the 60 degree swatch") << QVariantMap{{"color", hue60}, {"tolerance", 35.0}, {"hue", 300}} << 3
                                          << false << 35.0 << 300 << true;
    QTest::newRow("a colour of no swatch is picked") << QVariantMap{{"color", uint(Blue)}, {"tolerance", 10}} << 0
                                                     << true << 10.0 << 180 << true;
    QTest::newRow("opaque black") << QVariantMap{{"color", uint(qRgb(0, 0, 0))}} << 13 << false << 20.0 << 180
                                  << true;
    QTest::newRow("opaque white") << QVariantMap{{"color", uint(qRgb(255, 255, 255))}} << 14 << false << 20.0 << 180
                                  << true;
    // The page has a narrower range than the worker: 500 is cut to 60 here and to 180 there. The
    // hue of -40 becomes 0, and without a key nothing runs.
    QTest::newRow("no key, out of range values") << QVariantMap{{"color", 0u}, {"tolerance", 500}, {"hue", -40}} << 0
                                                 << false << 60.0 << 0 << false;
}

void TestHueReplacement::huePageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, mode);
    QFETCH(bool, picked);
    QFETCH(double, range);
    QFETCH(int, hue);
    QFETCH(bool, runs);
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyHueReplacement>(editor, "HueReplacement",
                                                            ActionProperty("HueReplacement", stored));
    QVERIFY(page);
    QCOMPARE(page->mode(), mode);
    QCOMPARE(page->isPicked(), picked);
    QVERIFY(page->modeGroup()->button(mode)->isChecked());
    QCOMPARE(page->rangeBox()->value(), range);
    QCOMPARE(page->hueSlider()->value(), hue);
    // The run may already be over at this point, so either a run in flight or a changed picture
    // counts as started.
    QCOMPARE(page->runsInFlight() > 0 || page->resultImage() != photo, runs);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->optionsFrame()->isEnabled(), runs);
    page->deactivate();
}

void TestHueReplacement::huePagePicksAppliesAndReplays()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyHueReplacement>(editor, "HueReplacement");
    // The clicks below are mapped from photo points to view points, which needs the window shown
    // at its final size.
    QVERIFY(QTest::qWaitForWindowExposed(&editor.host));
    page->hueSlider()->setValue(120);
    QWidget* viewport = editor.area->view()->viewport();
    // A press beside the photo is no pick.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPointOf(editor.area, -6, -6));
    QVERIFY(!page->isPicked());
    QCOMPARE(page->runsInFlight(), 0);
    // The point (15, 10) lies in the middle band, so the picked key is blue.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPointOf(editor.area, 15, 10));
    QVERIFY(page->isPicked());
    QCOMPARE(page->pickedColor(), quint32(Blue));
    QVERIFY(pageSettled(page.get()));
    // Taken before applying, because the page's own result may be gone once the action is in the
    // history.
    const QImage preview = page->resultImage();
    QVERIFY(preview.pixel(15, 10) != Blue);
    QCOMPARE(preview.pixel(25, 10), Grey);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The count of 2 is the original and the applied action. Applying may finish later, hence the
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("HueReplacement"));
    QCOMPARE(recorded.value("color").toUInt(), quint32(Blue));
    QVERIFY(!recorded.contains("makeMaskBitmapImage"));
    QCOMPARE(editor.area->currentImage(), preview);
    // The recorded action has to give the same pixels when it is run as a macro step, outside the
    // page.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
}

// Starting mask editing runs the filter once more for the bitmap of changed pixels; the
// result that comes back is recorded without that request.
void TestHueReplacement::pagesMakeTheMaskBitmapOnRequest()
{
    const QImage photo = bands();
    // Both pages share this behaviour, so one body tests them through their common base class.
    for (const char* action : {"HueReplacement", "ColorReplacement"}) {
        PageEditor editor(photo);
        auto page = openShownPage<EditorPropertyWidget>(
                editor, action, ActionProperty(action, {{"color", uint(Red)}, {"tolerance", 30}, {"hue", 200}}));
        QVERIFY(page);
        QVERIFY(pageSettled(page.get()));
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        page->maskStateChanged(true);
        QCOMPARE(requests.count(), 1);
        QVERIFY(sentAt(requests, 0).value("makeMaskBitmapImage").toBool());
        // Reset is blocked while the mask is being edited and comes back when editing ends.
        QVERIFY(!page->resetButton()->isEnabled());
        QVERIFY(pageSettled(page.get()));
        QVERIFY(!page->lastProperty().contains("makeMaskBitmapImage"));
        // A reference into the page, valid only until the page goes away at the end of this round.
        const QImage& mask = page->maskSource()->mask;
        QCOMPARE(mask.size(), photo.size());
        // Column 3 is red and matches the key, so it is marked as changed. Column 15 is blue and
        // stays 0.
        QCOMPARE(int(mask.constScanLine(3)[3]), 255);
        QCOMPARE(int(mask.constScanLine(3)[15]), 0);
        page->maskStateChanged(false);
        QVERIFY(page->resetButton()->isEnabled());
        page->deactivate();
    }
}

// ---- colour replacement ----

void TestHueReplacement::colourWorkerKeepsLabTablePerSize()
{
    const QImage photo = bands();
    FilterColorReplacementWorker worker;
    const QVariantMap parameters{{"color", uint(Red)}, {"tolerance", 40}, {"hue", 120}};
    const QImage first = runWorker(worker, 3, photo, parameters);
    // labRuns() counts how often the Lab table was made. A new tolerance only changes how the
    // table is read, so the count stays 1.
    QCOMPARE(worker.labRuns(), 1);
    QVariantMap wider = parameters;
    wider["tolerance"] = 80;
    runWorker(worker, 3, photo, wider);
    QCOMPARE(worker.labRuns(), 1);
    // The table from the cache gives what a fresh one gives.
    QCOMPARE(runWorker(worker, 3, photo, parameters), first);
    QCOMPARE(worker.labRuns(), 1);
    // One column less is a different size, so the old table cannot be used and a second one is
    // made.
    runWorker(worker, 3, photo.copy(0, 0, 29, 20), parameters);
    QCOMPARE(worker.labRuns(), 2);
    // Clearing the cache forces a third table, which has to lead to the same pixels as the first.
    worker.resetCache(QVariant());
    QCOMPARE(runWorker(worker, 3, photo, parameters), first);
    QCOMPARE(worker.labRuns(), 3);
}

void TestHueReplacement::colourWorkerKeepsNoTableFromACanceledRun()
{
    const QImage photo = bands();
    const QVariantMap parameters{{"color", uint(Red)}, {"tolerance", 40}, {"hue", 120}};
    // Declared outside the inner block so that its cache survives the canceled run and can be
    // tested with a new one.
    FilterColorReplacementWorker inner;
    {
        FilterProcessor processor;
        // The spy exists before the run starts, so a finish that comes early is not missed. The
        // check below first looks for a signal already received and waits only if there is none.
        QSignalSpy finished(&processor, &FilterProcessor::processFinished);
        FilterWorkerController controller(2);
        controller.registerProcessor(&processor);
        CancelingReplacement canceling;
        canceling.processor = &processor;
        canceling.inner = &inner;
        controller.processImage(&processor, &canceling, photo, ActionProperty("ColorReplacement", parameters), 1, 0,
                                100);
        QVERIFY(!finished.isEmpty() || finished.wait(20000));
        controller.forgetProcessor(&processor);
        // A null image is how the worker reports a run that was cut off.
        QVERIFY(canceling.out.isNull());
    }
    // The canceled run did start on a table, so it is counted. The next run has to raise the count
    // to 2, which proves that the partial table was not kept.
    QCOMPARE(inner.labRuns(), 1);
    // The next run makes a whole table instead of reading the cut-off one.
    FilterColorReplacementWorker fresh;
    QCOMPARE(runWorker(inner, 2, photo, parameters), runWorker(fresh, 2, photo, parameters));
    QCOMPARE(inner.labRuns(), 2);
}

void TestHueReplacement::colourWorkerPixels_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("red");
    QTest::addColumn<QRgb>("blue");
    int h, s, l;
    // The expected colours start from the hue, saturation and lightness of the red band, and each
    // row then changes one or more of them.
    ColorUtil::rgbToHsl(qRed(Red), qGreen(Red), qBlue(Red), &h, &s, &l);
    // A pixel equal to the key gets the full weight, so it lands exactly on hue 200 with its own
    // saturation and lightness. The blue lies outside the tolerance.
    QTest::newRow("the picked colour takes the new hue at full weight")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 30}, {"hue", 200}} << hslColour(200, s, l) << Blue;
    QTest::newRow("saturation -100 at full weight is grey")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 30}, {"hue", 200}, {"saturation", -100.0}}
            << hslColour(200, 0, l) << Blue;
    // The hue stays at that of the red, so lightness alone is tested: it rises to 220, the red
    // channel.
    QTest::newRow("lightness 100 at full weight lights to the largest channel")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 30}, {"hue", h}, {"lightness", 100.0}}
            << hslColour(h, s, qRed(Red)) << Blue;
    // The negative tolerance counts as 0, and at 0 not even a pixel equal to the key changes.
    QTest::newRow("tolerance 0 changes nothing") << QVariantMap{{"color", uint(Red)}, {"tolerance", -4}, {"hue", 200}}
                                                 << Red << Blue;
    // The new hue is the opposite one, so the red visibly changes. The 0 given for blue is no
    // colour but a sign that the pixel only has to differ from the original blue.
    QTest::newRow("a stored tolerance of 999 is 180: the blue changes too")
            << QVariantMap{{"color", uint(Red)}, {"tolerance", 999}, {"hue", (h + 180) % 360}}
            << hslColour((h + 180) % 360, s, l) << QRgb(0);
    // Here 0 is a key like another one, unlike in the hue worker, where it means that there is no
    // key.
    QTest::newRow("color 0 matches black, not the photo")
            << QVariantMap{{"color", 0u}, {"tolerance", 30}, {"hue", 200}} << Red << Blue;
}

void TestHueReplacement::colourWorkerPixels()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, red);
    QFETCH(QRgb, blue);
    FilterColorReplacementWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, bands(), parameters);
    QVERIFY(!result.isNull());
    QCOMPARE(result.pixel(3, 3), red);
    // A tolerance above the limit has to give the same picture as the limit itself, so 999 is
    // compared with a run at 180.
    if (parameters.value("tolerance").toInt() > 180) {
        QVariantMap widest = parameters;
        widest["tolerance"] = 180;
        QCOMPARE(result, runWorker(worker, 2, bands(), widest));
    }
    // An expected opaque colour is never 0, so the value is free to serve as the sign for "just
    // different".
    if (blue != 0)
        QCOMPARE(result.pixel(13, 3), blue);
    else
        QVERIFY(result.pixel(13, 3) != Blue);
}

void TestHueReplacement::colourWorkerMarksTheMask()
{
    const QImage photo = bands();
    MaskSource pair;
    const QVariantMap parameters{{"color", uint(Blue)}, {"tolerance", 20}, {"hue", 0},
                                 {"makeMaskBitmapImage", true}, {"_maskSourcePtr", address(&pair)}};
    FilterColorReplacementWorker worker;
    const QImage result = runWorker(worker, 3, photo, parameters);
    QCOMPARE(pair.mask.format(), QImage::Format_Alpha8);
    QCOMPARE(int(pair.mask.constScanLine(2)[15]), 255);
    QCOMPARE(int(pair.mask.constScanLine(2)[5]), 0);
    QCOMPARE(int(pair.mask.constScanLine(2)[25]), 0);
    // The new blue is read from the result itself. The comparison therefore checks that the whole
    // blue band took one colour and that no other pixel moved.
    QCOMPARE(result, with(photo, Blue, result.pixel(15, 2)));
}

void TestHueReplacement::colourPageIdleUntilPicked()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorReplacement>(editor, "ColorReplacement");
    QVERIFY(page);
    // The page offers tolerances from 1 to 100, while the worker accepts up to 180, so a stored
    // action can hold more than the page can show.
    QCOMPARE(page->toleranceBox()->value(), 50.0);
    QCOMPARE(page->toleranceBox()->minimum(), 1.0);
    QCOMPARE(page->toleranceBox()->maximum(), 100.0);
    QCOMPARE(page->hueSlider()->value(), 180);
    QCOMPARE(page->hueSlider()->maximum(), 360);
    QCOMPARE(page->saturationBox()->value(), 0.0);
    QCOMPARE(page->lightnessBox()->minimum(), -100.0);
    QVERIFY(!page->toleranceBox()->isEnabled());
    QVERIFY(!page->replacementFrame()->isEnabled());
    QVERIFY(!page->compareButton()->isEnabled());
    // This page has no split toggle, so the getter returns null.
    QVERIFY(!page->splitToggle());
    QCOMPARE(page->viewCursor().shape(), page->pickerCursor().shape());
    QCOMPARE(page->resultImage(), photo);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->hueSlider()->setValue(20);
    page->saturationBox()->setValue(30);
    QCOMPARE(requests.count(), 0);
    // The page's worker is the only one: no macro step runs it.
    QCOMPARE(MACRO::MacroFilterContainer::instance()->workers()->worker("ColorReplacement"), nullptr);
    page->deactivate();
}

void TestHueReplacement::colourPagePicksResetsAndApplies()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorReplacement>(editor, "ColorReplacement");
    QVERIFY(QTest::qWaitForWindowExposed(&editor.host));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QWidget* viewport = editor.area->view()->viewport();
    // The point (4, 4) lies in the red band. The pick alone sends the first request, with the
    // default tolerance of 50 and hue of 180.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPointOf(editor.area, 4, 4));
    QVERIFY(page->isPicked());
    QCOMPARE(page->pickedColor(), quint32(Red));
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("color").toUInt(), quint32(Red));
    QCOMPARE(sent.value("tolerance").toDouble(), 50.0);
    QCOMPARE(sent.value("hue").toInt(), 180);
    QCOMPARE(sent.text(), EditorPropertyColorReplacement::tr("filter/colorreplacement"));
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->resultImage().pixel(4, 4) != Red);
    QVERIFY(page->toleranceBox()->isEnabled());
    QVERIFY(page->replacementFrame()->isEnabled());
    QVERIFY(page->resetButton()->isEnabled());
    // Moving the sliders reruns only the replacement.
    page->hueSlider()->setValue(60);
    QVERIFY(pageSettled(page.get()));
    page->toleranceBox()->setValue(20);
    QVERIFY(pageSettled(page.get()));
    // Three runs were made, for the pick, the hue and the tolerance, and they share one Lab table
    // because the photo size did not change.
    QCOMPARE(page->worker()->labRuns(), 1);

    page->resetButton()->click();
    QVERIFY(!page->isPicked());
    QCOMPARE(page->resultImage(), photo);
    QVERIFY(!page->replacementFrame()->isEnabled());
    // Reset drops the picked colour but leaves the sliders where they were.
    QCOMPARE(page->hueSlider()->value(), 60);
    page->hueSlider()->setValue(70);
    // The three requests are the pick, hue 60 and tolerance 20. The hue of 70, set after the
    // reset, sent none because no colour is picked.
    QCOMPARE(requests.count(), 3);

    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPointOf(editor.area, 24, 4));
    QCOMPARE(page->pickedColor(), quint32(Grey));
    QVERIFY(pageSettled(page.get()));
    const QImage preview = page->resultImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("ColorReplacement"));
    QCOMPARE(recorded.value("color").toUInt(), quint32(Grey));
    QCOMPARE(editor.area->currentImage(), preview);
    // The macro table has no worker for this action, so the recorded parameters are run on a new
    // worker to show that they alone reproduce the preview.
    FilterColorReplacementWorker worker;
    QCOMPARE(runWorker(worker, 2, photo, recorded.parameters()), preview);
}

void TestHueReplacement::colourPageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("hue");
    QTest::newRow("a picked colour previews at once")
            << QVariantMap{{"color", uint(Blue)}, {"tolerance", 30.0}, {"hue", 10}, {"saturation", 20.0}} << true
            << 30.0 << 10;
    // The stored tolerance is loaded even without a colour, and the missing hue falls to the
    // default of 180.
    QTest::newRow("no colour stays idle") << QVariantMap{{"color", 0u}, {"tolerance", 30.0}} << false << 30.0 << 180;
    // The values end at the nearest limits of the page: 1e9 becomes 100 and -5 becomes 0.
    QTest::newRow("out of range values are kept in range")
            << QVariantMap{{"color", uint(Blue)}, {"tolerance", 1e9}, {"hue", -5}} << true << 100.0 << 0;
}

void TestHueReplacement::colourPageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, picked);
    QFETCH(double, tolerance);
    QFETCH(int, hue);
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorReplacement>(editor, "ColorReplacement",
                                                              ActionProperty("ColorReplacement", stored));
    QVERIFY(page);
    QCOMPARE(page->isPicked(), picked);
    QCOMPARE(page->toleranceBox()->value(), tolerance);
    QCOMPARE(page->hueSlider()->value(), hue);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->replacementFrame()->isEnabled(), picked);
    // The blue pixel has to change exactly when a colour was loaded, so the one line covers both
    // the idle and the previewing rows.
    QCOMPARE(page->resultImage().pixel(15, 5) != Blue, picked);
    page->deactivate();
}

// The pages are widgets and receive mouse clicks, so this program needs the full application
// object, unlike the history tests.
QTEST_MAIN(TestHueReplacement)
#include "tst_huereplacement.moc"
