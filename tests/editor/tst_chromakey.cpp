/*
 * Tests colour keying first in the worker alone, then through its editor page. The worker has two
 * roads: type 0 selects by hue or, for greyish and dark keys, by brightness, and types 1 to 4 by
 * colour distance, for which it keeps a Lab table between runs. The page turns a swatch or a
 * picked pixel into the key and sends a request to its processor; until there is a key, changed
 * settings send nothing. The page tests therefore set a key, wait with pageSettled and then
 * compare the result, the recorded action or the mask.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoHueSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyChromakey.h"
#include "editor/color/FilterChromakeyWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/mask/MaskSource.h"

#include <QButtonGroup>
#include <QtTest>

namespace {

// Red and blue are strongly coloured and far apart in hue, while the grey has no hue at all, so
// keying one of them leaves the others as they were.
const QRgb Red = qRgb(220, 40, 30);
const QRgb Blue = qRgb(40, 70, 200);
const QRgb Grey = qRgb(128, 128, 128);

// Red on the left, blue in the middle, grey on the right.
QImage bands()
{
    // The tests read fixed columns, such as 3 for red, 13 or 15 for blue and 25 for grey. Changing
    // the borders at 10 and 20 means checking those columns too.
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixel(x, y, x < 10 ? Red : x < 20 ? Blue : Grey);
    return image;
}

// Parameters travel as QVariants, so the object is passed by its bare address. It must outlive the
// run that writes through it.
QVariant address(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// Repeats the worker's measure with the same ColorUtil functions, so the tests can predict each
// pixel. The key goes in first: the CIE 1994 and CMC formulas are not symmetric and take the first
// colour as the reference. Alpha plays no part.
double labDistance(int type, QRgb a, QRgb b)
{
    float L1, a1, b1, L2, a2, b2;
    ColorUtil::rgbToLab(qRed(a), qGreen(a), qBlue(a), &L1, &a1, &b1);
    ColorUtil::rgbToLab(qRed(b), qGreen(b), qBlue(b), &L2, &a2, &b2);
    return std::fabs(ColorUtil::deltaE(type, L1, a1, b1, L2, a2, b2));
}

// Gathers the four output values in one vector, so a whole range can be compared at once.
QVector<int> hueRange(const CoHueSlider* slider)
{
    int a, b, c, d;
    slider->range(a, b, c, d);
    return {a, b, c, d};
}

} // namespace

class TestChromakey : public QObject {
    Q_OBJECT
private slots:
    // The spies store signal arguments as QVariants, which requires the property's type to be
    // registered before the first test.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // A fixed screen size keeps the page's layout from depending on the machine. cleanup() removes
    // it after each test, also after a failed one.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void hueKernelForKey_data();
    void hueKernelForKey();
    void hueRoadRunsTheKernelWithTheKey_data();
    void hueRoadRunsTheKernelWithTheKey();
    void distanceHardEdgeWithoutFeathering_data();
    void distanceHardEdgeWithoutFeathering();
    void distanceFeatheringFades();
    void labTableKeptPerSize();
    void maskRunMarksChangedPixels_data();
    void maskRunMarksChangedPixels();

    void pageIdleUntilKeyed();
    void swatchCentresTheHueRange_data();
    void swatchCentresTheHueRange();
    void whiteSwatchRunsTheGreyVariant();
    void pagePicksAppliesAndRecords();
    void pageResetReturnsToNoKey();
    void pageMaskRunMakesTheBitmap();
    void pageComputesLabOncePerOpening();
};

void TestChromakey::hueKernelForKey_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QString>("kernel");
    // Saturation is (220 - 30) / 220, about 86 %, and the value is 220, so the hue can be relied
    // on.
    QTest::newRow("a red selects by hue") << quint32(Red) << "Chromakey";
    QTest::newRow("opaque white has no saturation") << quint32(qRgb(255, 255, 255)) << "ChromakeyBW";
    QTest::newRow("opaque black has no value") << quint32(qRgb(0, 0, 0)) << "ChromakeyBW";
    // This colour is 80 % saturated, (50 - 10) / 50, so it is the low value alone that sends it to
    // the brightness kernel.
    QTest::newRow("value 50 is dark") << quint32(qRgb(50, 10, 10)) << "ChromakeyBW";
    // Bright enough, but its saturation is only (200 - 185) / 200 = 7.5 %.
    QTest::newRow("a pale colour is grey") << quint32(qRgb(200, 190, 185)) << "ChromakeyBW";
    QTest::newRow("0 is transparent black") << quint32(0) << "ChromakeyBW";
}

void TestChromakey::hueKernelForKey()
{
    QFETCH(quint32, key);
    QFETCH(QString, kernel);
    QCOMPARE(FilterChromakeyWorker::hueKernelFor(key), kernel);
}

void TestChromakey::hueRoadRunsTheKernelWithTheKey_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // The four limits run upward through 0: 330, 350, 10, 30. The range thus wraps round and is
    // centred on hue 0.
    const QVariantMap reds{{"type", 0}, {"color", uint(Red)}, {"hr0", 330}, {"hr1", 350}, {"hr2", 10}, {"hr3", 30}};
    QTest::newRow("reds") << reds;
    QVariantMap white = reds;
    white["color"] = uint(qRgb(255, 255, 255));
    white["hr0"] = 300;
    white["hr1"] = 330;
    white["hr2"] = 360;
    // On the brightness scale the limits do not wrap: 390 stays 390 instead of becoming 30.
    white["hr3"] = 390;
    QTest::newRow("white by brightness") << white;
    QVariantMap unreadable = reds;
    // The text cannot be read as a number, so the key becomes 0, which hueKernelForKey shows to
    // belong to "ChromakeyBW".
    unreadable["color"] = "teal";
    QTest::newRow("an unreadable key is 0") << unreadable;
}

void TestChromakey::hueRoadRunsTheKernelWithTheKey()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(23, 17, 4);
    FilterChromakeyWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, photo, parameters);
    QVERIFY(!result.isNull());
    // The hue road must not build the Lab table, which only the distance road needs.
    QCOMPARE(worker.labRuns(), 0);
    bool ok = false;
    quint32 key = parameters.value("color").toUInt(&ok);
    if (!ok)
        key = 0;
    int h, s, v;
    // The worker derives hue and value from the key and hands them to the kernel. The test works
    // them out itself and expects the direct kernel run to give the same picture.
    ColorUtil::rgbToHsv(qRed(key), qGreen(key), qBlue(key), &h, &s, &v);
    QVariantMap band = parameters;
    // The key as read replaces the given one, so "teal" reaches the kernel as 0.
    band["color"] = uint(key);
    band["hue"] = h;
    band["value"] = v;
    QCOMPARE(result, runKernelOnAnyBands(FilterChromakeyWorker::hueKernelFor(key), photo, band));
    QVERIFY(channelsWithinAlpha(result));
}

void TestChromakey::distanceHardEdgeWithoutFeathering_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("tolerance");
    // With feathering 0 the limit is 0.33 times the tolerance: 9.9 for 30, 16.5 for 50, 26.4 for
    // 80 and 6.6 for 20.
    QTest::newRow("CIE 1976, 30") << 1 << 30;
    QTest::newRow("CIE 1994, 50") << 2 << 50;
    QTest::newRow("CIEDE2000, 80") << 3 << 80;
    QTest::newRow("CMC, 20") << 4 << 20;
}

// Feathering 0: everything nearer than 0.33 x tolerance goes, the rest stays as it was.
void TestChromakey::distanceHardEdgeWithoutFeathering()
{
    QFETCH(int, type);
    QFETCH(int, tolerance);
    const QImage photo = generatedPicture(40, 24, 7);
    // The key is taken from the picture itself, so at least one pixel is sure to be keyed out.
    const QRgb key = photo.pixel(5, 5);
    FilterChromakeyWorker worker;
    const QImage result = runWorkerOnAnyBands(
            worker, photo, {{"type", type}, {"color", uint(key)}, {"tolerance", double(tolerance)}, {"feathering", 0.0}});
    QVERIFY(!result.isNull());
    QCOMPARE(result.pixel(5, 5), 0u);
    int keyed = 0, kept = 0;
    // The kernel reads the stored (premultiplied) values.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const double d = labDistance(type, key, px(photo, x, y));
            // Right at the limit a rounding difference between float and double could decide
            // either way, so those pixels are left out.
            if (std::fabs(d - 0.33 * tolerance) < 1e-3)
                continue;
            if (d < 0.33 * tolerance) {
                QCOMPARE(px(result, x, y), 0u);
                ++keyed;
            } else {
                QCOMPARE(px(result, x, y), px(photo, x, y));
                ++kept;
            }
        }
    // Both sides must occur: a kernel that cleared everything or nothing would otherwise agree
    // with half of the checks.
    QVERIFY(keyed > 0);
    QVERIFY(kept > 0);
}

void TestChromakey::distanceFeatheringFades()
{
    // Greys around the key: the nearest go, the far ones stay, the band between fades.
    QImage photo(64, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 64; ++x)
        photo.setPixel(x, 0, qRgb(100 + x, 100 + x, 100 + x));
    const QRgb key = qRgb(100, 100, 100);
    FilterChromakeyWorker worker;
    const QImage result =
            runWorker(worker, 2, photo, {{"type", 1}, {"color", uint(key)}, {"tolerance", 60.0}, {"feathering", 100.0}});
    // The limit is 0.33 * 60 = 19.8. Full feathering spreads it by a fifth each way, so the fade
    // runs from 15.84 to 23.76.
    const double inner = 0.33 * 60 * 0.8, outer = 0.33 * 60 * 1.2;
    int faded = 0;
    for (int x = 0; x < 64; ++x) {
        const double d = labDistance(1, key, photo.pixel(x, 0));
        const QRgb out = result.pixel(x, 0);
        if (d <= inner - 1e-3) {
            QCOMPARE(out, 0u);
        } else if (d >= outer + 1e-3) {
            QCOMPARE(out, photo.pixel(x, 0));
        } else if (d > inner + 0.5 && d < outer - 0.5) {
            // Alpha rises in a straight line across the fade: a distance of 19.8 lies halfway and
            // gives int(0.5 * 255) = 127. A difference of 1 is allowed for rounding.
            const int expected = int((d - inner) / (outer - inner) * 255.0);
            QVERIFY2(std::abs(qAlpha(out) - expected) <= 1, qPrintable(QString::number(qAlpha(out))));
            ++faded;
        }
    }
    // Without a pixel inside the fade the alpha check above would never have run.
    QVERIFY(faded > 0);
}

void TestChromakey::labTableKeptPerSize()
{
    const QImage photo = bands();
    FilterChromakeyWorker worker;
    QVariantMap parameters{{"type", 1}, {"color", uint(Red)}, {"tolerance", 30.0}, {"feathering", 50.0}};
    const QImage first = runWorker(worker, 3, photo, parameters);
    // The first distance run builds the table. The count then shows which of the later runs had to
    // build it again.
    QCOMPARE(worker.labRuns(), 1);
    QCOMPARE(first.pixel(3, 3), 0u);
    QCOMPARE(first.pixel(13, 3), Blue);
    parameters["tolerance"] = 70.0;
    runWorker(worker, 3, photo, parameters);
    parameters["tolerance"] = 30.0;
    // Tolerance is not part of the table, so going to 70 and back reuses it. The equal picture
    // also shows that the run at 70 left the table unchanged.
    QCOMPARE(runWorker(worker, 3, photo, parameters), first);
    QCOMPARE(worker.labRuns(), 1);
    // The hue road needs no table.
    runWorker(worker, 3, photo, {{"type", 0}, {"color", uint(Red)}});
    QCOMPARE(worker.labRuns(), 1);
    // One column less is another size, so the table no longer fits and a second one is built.
    runWorker(worker, 3, photo.copy(0, 0, 29, 20), parameters);
    QCOMPARE(worker.labRuns(), 2);
    // The run after the reset is back at the first size. It builds a third table and must give the
    // first picture again.
    worker.resetCache(QVariant());
    QCOMPARE(runWorker(worker, 3, photo, parameters), first);
    QCOMPARE(worker.labRuns(), 3);
}

void TestChromakey::maskRunMarksChangedPixels_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("hue range") << QVariantMap{{"type", 0}, {"color", uint(Red)}, {"hr0", 330},
                                               {"hr1", 350}, {"hr2", 10}, {"hr3", 30}};
    QTest::newRow("distance") << QVariantMap{{"type", 3}, {"color", uint(Blue)}, {"tolerance", 60.0},
                                             {"feathering", 50.0}};
}

void TestChromakey::maskRunMarksChangedPixels()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(31, 19, 9);
    // The worker writes the mask into this object through its address. Both the request flag and
    // the address are needed, as the two runs further down show.
    MaskSource pair;
    parameters.insert("makeMaskBitmapImage", true);
    parameters.insert("_maskSourcePtr", address(&pair));
    FilterChromakeyWorker worker;
    const QImage result = runWorker(worker, 3, photo, parameters);
    // Alpha8 has one byte per pixel, so the scan lines can be read by column directly.
    QCOMPARE(pair.mask.format(), QImage::Format_Alpha8);
    QCOMPARE(pair.mask.size(), photo.size());
    int changed = 0;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            // The mask marks whether a pixel changed, not how much: one that only faded a little
            // gets the full 255 as well.
            const bool differs = result.pixel(x, y) != photo.pixel(x, y);
            changed += differs;
            QCOMPARE(int(pair.mask.constScanLine(y)[x]), differs ? 255 : 0);
        }
    QVERIFY(changed > 0);
    // Without the pair the same picture comes back, unmarked.
    parameters.remove("_maskSourcePtr");
    QCOMPARE(runWorker(worker, 3, photo, parameters), result);
    // Without the request the pair is left alone.
    MaskSource untouched;
    parameters.insert("_maskSourcePtr", address(&untouched));
    parameters.insert("makeMaskBitmapImage", false);
    QCOMPARE(runWorker(worker, 3, photo, parameters), result);
    QVERIFY(untouched.mask.isNull());
}

void TestChromakey::pageIdleUntilKeyed()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    QVERIFY(page);
    QCOMPARE(page->modeGroup()->buttons().size(), 15);
    QVERIFY(page->modeGroup()->button(0)->isChecked());
    // The group's ids and the buttons' "_mode" have to agree, because the tests press swatches by
    // id and compare the id with the page's mode.
    for (int id = 0; id <= 14; ++id)
        QCOMPARE(page->modeGroup()->button(id)->property("_mode").toInt(), id);
    QCOMPARE(page->typeGroup()->buttons().size(), 5);
    QVERIFY(page->typeGroup()->button(1)->isChecked());
    QCOMPARE(page->type(), 1);
    // The hue slider belongs to type 0, and tolerance and feathering to the distance types. Type 1
    // is the start, so the slider is hidden.
    QVERIFY(page->hueSlider()->isHidden());
    QVERIFY(!page->rangeBox()->isHidden());
    QVERIFY(!page->featheringBox()->isHidden());
    QCOMPARE(page->rangeBox()->value(), 50.0);
    QCOMPARE(page->rangeBox()->minimum(), 1.0);
    QCOMPARE(page->rangeBox()->maximum(), 100.0);
    QCOMPARE(page->featheringBox()->value(), 50.0);
    QCOMPARE(page->featheringBox()->minimum(), 0.0);
    QCOMPARE(page->featheringBox()->maximum(), 100.0);
    // Centred on hue 0: 15 degrees to each side for the inner limits and 45 for the outer ones,
    // with -15 and -45 written as 345 and 315.
    QCOMPARE(hueRange(page->hueSlider()), (QVector<int>{315, 345, 15, 45}));
    QVERIFY(!page->optionsFrame()->isEnabled());
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->applyButton()->isEnabled());
    QCOMPARE(page->viewCursor().shape(), page->pickerCursor().shape());
    QVERIFY(!editor.area->view()->isPanMode());
    // Before any key the page's result is the photo itself, without a run.
    QCOMPARE(page->resultImage(), photo);

    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Each of these changes would send a request if there were a key. Without one they only alter
    // the controls, so the spy has to stay empty.
    page->rangeBox()->setValue(20);
    page->typeGroup()->button(0)->click();
    QCOMPARE(page->type(), 0);
    QVERIFY(!page->hueSlider()->isHidden());
    QVERIFY(page->rangeBox()->isHidden());
    emit page->hueSlider()->hueChanged();
    QCOMPARE(requests.count(), 0);
    // Only the page runs this worker.
    QCOMPARE(MACRO::MacroFilterContainer::instance()->workers()->worker("Chromakey"), nullptr);
    page->deactivate();
}

void TestChromakey::swatchCentresTheHueRange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("sliderMode");
    QTest::addColumn<QVector<int>>("range");
    // The centre 120 gives 120 - 45 = 75, 120 - 15 = 105, 120 + 15 = 135 and 120 + 45 = 165.
    QTest::newRow("the 120 degree swatch") << 5 << int(CoHueSlider::Hue) << QVector<int>{75, 105, 135, 165};
    QTest::newRow("the 0 degree swatch wraps round red") << 1 << int(CoHueSlider::Hue)
                                                         << QVector<int>{315, 345, 15, 45};
    // Brightness is no circle, so the limits run below 0 or past 360 as they are: around black
    // from -45 to 45, around white up to 360 + 45 = 405.
    QTest::newRow("black centres on brightness 0") << 13 << int(CoHueSlider::Grey) << QVector<int>{-45, -15, 15, 45};
    QTest::newRow("white centres on brightness 360")
            << 14 << int(CoHueSlider::Grey) << QVector<int>{315, 345, 375, 405};
}

void TestChromakey::swatchCentresTheHueRange()
{
    QFETCH(int, mode);
    QFETCH(int, sliderMode);
    QFETCH(QVector<int>, range);
    PageEditor editor(bands());
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    QVERIFY(page);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Setting the range from a swatch must not emit hueChanged. That signal is also how a moved
    // slider asks for a run, so one click could send two requests.
    QSignalSpy hue(page->hueSlider(), &CoHueSlider::hueChanged);
    page->modeGroup()->button(mode)->click();
    QCOMPARE(page->mode(), mode);
    QCOMPARE(page->hueSlider()->mode(), sliderMode);
    QCOMPARE(hueRange(page->hueSlider()), range);
    QCOMPARE(hue.count(), 0);
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("color").toUInt(), EditorPropertyChromakey::swatchColor(mode));
    // The page is still on type 1 here, so the hue limits are sent along whatever the type is.
    QCOMPARE(sent.value("hr0").toInt(), range[0]);
    QCOMPARE(sent.value("hr3").toInt(), range[3]);
    QCOMPARE(sent.text(), EditorPropertyChromakey::tr("filter/chromakey"));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestChromakey::whiteSwatchRunsTheGreyVariant()
{
    QImage photo = bands();
    // The last column is painted white, because the three bands hold nothing that a white key
    // would remove.
    for (int y = 0; y < 20; ++y)
        photo.setPixel(29, y, qRgb(255, 255, 255));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Changing the type without a key sends nothing, so the swatch click below is the first
    // request.
    page->typeGroup()->button(0)->click();
    page->modeGroup()->button(14)->click();
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("color").toUInt(), quint32(qRgba(255, 255, 255, 255)));
    QCOMPARE(sent.value("type").toInt(), 0);
    QVERIFY(pageSettled(page.get()));
    QVariantMap band = sent.parameters();
    // The expected picture comes from a direct kernel run, which needs no mask address but does
    // need the hue and value the worker would add. White has no hue, given as -1, and a value of
    // 255.
    band.remove("_maskSourcePtr");
    band["hue"] = -1;
    band["value"] = 255;
    QCOMPARE(page->resultImage(), runKernelOnAnyBands("ChromakeyBW", photo, band));
    QCOMPARE(page->resultImage().pixel(29, 3), 0u);
    QCOMPARE(page->resultImage().pixel(3, 3), Red);
    QVERIFY(page->compareButton()->isEnabled());
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(page->resetButton()->isEnabled());
    QVERIFY(page->optionsFrame()->isEnabled());
    page->deactivate();
    // Closing the page drops its result, so the checks on it have to come before.
    QVERIFY(page->resultImage().isNull());
}

void TestChromakey::pagePicksAppliesAndRecords()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    // The mouse clicks below go to the view's viewport, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&editor.host));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QWidget* viewport = editor.area->view()->viewport();
    // A press beside the photo is no pick.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPointOf(editor.area, -6, -6));
    QVERIFY(!page->isPicked());
    QCOMPARE(requests.count(), 0);
    // A swatch is chosen first, so the pick has to replace it: the mode falls back to 0 and the
    // picked colour becomes the key.
    page->modeGroup()->button(3)->click();
    QVERIFY(pageSettled(page.get()));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPointOf(editor.area, 15, 10));
    QVERIFY(page->isPicked());
    QCOMPARE(page->mode(), 0);
    QVERIFY(page->modeGroup()->button(0)->isChecked());
    QCOMPARE(page->pickedColor(), quint32(Blue));
    // The first request came from the swatch and the second from the pick. The press beside the
    // photo added none.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("color").toUInt(), quint32(Blue));
    // The range is centred on the blue's hue.
    int h, s, v;
    ColorUtil::rgbToHsv(qRed(Blue), qGreen(Blue), qBlue(Blue), &h, &s, &v);
    const QVector<int> range = hueRange(page->hueSlider());
    // The blue's hue is near 229, so neither limit reaches 0 or 360 and the plain sums hold
    // without wrapping.
    QCOMPARE(range[1], h - 15);
    QCOMPARE(range[2], h + 15);
    QVERIFY(pageSettled(page.get()));
    const QImage preview = page->resultImage();
    QCOMPARE(preview.pixel(15, 10), 0u);
    QCOMPARE(preview.pixel(3, 10), Red);
    QCOMPARE(preview.pixel(25, 10), Grey);

    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying may finish after the click returns, so the new history entry is waited for. It is
    // the second one, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Chromakey"));
    QCOMPARE(recorded.value("color").toUInt(), quint32(Blue));
    QCOMPARE(recorded.value("type").toInt(), 1);
    // The mask request belongs to a passing run and must not be stored with the action.
    QVERIFY(!recorded.contains("makeMaskBitmapImage"));
    QCOMPARE(editor.area->currentImage(), preview);
    FilterChromakeyWorker worker;
    // A new worker given only the recorded parameters has to make the same picture, so the action
    // holds all that is needed to repeat it.
    QCOMPARE(runWorker(worker, 2, photo, recorded.parameters()), preview);
}

void TestChromakey::pageResetReturnsToNoKey()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->typeGroup()->button(0)->click();
    page->modeGroup()->button(1)->click();
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->resultImage() != photo);
    page->resetButton()->click();
    QCOMPARE(page->mode(), 0);
    QVERIFY(!page->isPicked());
    QVERIFY(page->modeGroup()->button(0)->isChecked());
    // Resetting shows the photo again at once, and the controls return to the state that
    // pageIdleUntilKeyed checks.
    QCOMPARE(page->resultImage(), photo);
    QCOMPARE(hueRange(page->hueSlider()), (QVector<int>{315, 345, 15, 45}));
    QCOMPARE(page->hueSlider()->mode(), int(CoHueSlider::Hue));
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->optionsFrame()->isEnabled());
    // With the key gone, changed settings again send nothing: the count stays at the one request
    // from the first swatch.
    page->typeGroup()->button(0)->click();
    emit page->hueSlider()->hueChanged();
    page->typeGroup()->button(2)->click();
    page->rangeBox()->setValue(10);
    QCOMPARE(requests.count(), 1);
    page->modeGroup()->button(13)->click();
    QCOMPARE(requests.count(), 2);
    // The type and tolerance set while there was no key are kept, and go out with the next swatch.
    QCOMPARE(sentAt(requests, 1).value("type").toInt(), 2);
    QCOMPARE(sentAt(requests, 1).value("tolerance").toDouble(), 10.0);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestChromakey::pageMaskRunMakesTheBitmap()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    page->typeGroup()->button(0)->click();
    page->modeGroup()->button(1)->click();
    QVERIFY(pageSettled(page.get()));
    // Created after the first run has settled, so it counts only the run that the mask asks for.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->maskStateChanged(true);
    QCOMPARE(requests.count(), 1);
    QVERIFY(sentAt(requests, 0).value("makeMaskBitmapImage").toBool());
    // Key and reset are locked while the mask is in use, so the key cannot change under the mask
    // made from it.
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->keyFrame()->isEnabled());
    QVERIFY(pageSettled(page.get()));
    // The flag is sent with that one request but is not kept in the page's last property.
    QVERIFY(!page->lastProperty().contains("makeMaskBitmapImage"));
    const QImage& mask = page->maskSource()->mask;
    QCOMPARE(mask.size(), photo.size());
    const QImage result = page->resultImage();
    // These columns lie on both sides of the band borders at 10 and 20 and at the picture's two
    // edges.
    for (int x : {0, 9, 10, 19, 20, 29}) {
        const bool changed = result.pixel(x, 3) != photo.pixel(x, 3);
        QCOMPARE(int(mask.constScanLine(3)[x]), changed ? 255 : 0);
    }
    // The keyed red really is marked, so a mask left at 0 could not pass together with an
    // unchanged picture.
    QCOMPARE(int(mask.constScanLine(3)[3]), 255);
    page->maskStateChanged(false);
    QVERIFY(page->keyFrame()->isEnabled());
    // A swatch is no picked colour.
    QVERIFY(!page->resetButton()->isEnabled());
    page->deactivate();
}

void TestChromakey::pageComputesLabOncePerOpening()
{
    const QImage photo = bands();
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChromakey>(editor, "Chromakey");
    page->modeGroup()->button(1)->click();
    QVERIFY(pageSettled(page.get()));
    // Both values differ from the one before, 50 then 30, so each really changes the tolerance.
    // Waiting in between lets each run finish by itself.
    page->rangeBox()->setValue(30);
    QVERIFY(pageSettled(page.get()));
    page->rangeBox()->setValue(70);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->worker()->labRuns(), 1);
    page->deactivate();
    // The worker keeps its table by size, so a new photo of equal size would meet the old values.
    // Opening the page again must therefore lead to a new table, although the photo here is the
    // same.
    page->activate();
    page->modeGroup()->button(1)->click();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->worker()->labRuns(), 2);
    page->deactivate();
}

// The page tests create widgets and so need a full QApplication.
QTEST_MAIN(TestChromakey)
#include "tst_chromakey.moc"
