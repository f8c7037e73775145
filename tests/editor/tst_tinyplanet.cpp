/*
 * Checks the tiny planet filter from two sides. The pixel tests run FilterTinyPlanetWorker on
 * generated pictures and compare it with the bare kernel, fed a picture whose seam the test has
 * blended itself, or with the same worker on values already inside the ranges. The page tests open
 * EditorPropertyTinyPlanet in an editor, work its controls and read the requests it sends and the
 * history step that Apply records. planet() builds the parameter map for both sides. QTest runs
 * the slots in declared order and the last one loads a language, so new slots belong before it.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyTinyPlanet.h"
#include "editor/basic/FilterTinyPlanetWorker.h"
#include "editor/filter/ColorUtil.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Values are in the filter's own units: zoom and blend are fractions where the page's boxes show
// percent (0.2 is 20), and both angles run from 0 to 360. The key "flip" belongs to the page's
// invert box and "twist" to its swirl box.
QVariantMap planet(double zoom, double blend, double angle = 0, double twist = 0, bool mirror = false,
                   bool flip = false)
{
    return {{"zoom", zoom}, {"blend", blend}, {"angle", angle}, {"twist", twist}, {"mirror", mirror}, {"flip", flip}};
}

// The photo with its last e columns blended into its first e columns at the given percentages.
QImage seamBlended(const QImage& photo, const QVector<int>& weights)
{
    // The number of weights is the width e of the seam. The result is e columns narrower than the
    // photo; with no weights it is a plain copy.
    const int e = weights.size(), W = photo.width();
    QImage seam = photo.copy(0, 0, W - e, photo.height());
    for (int y = 0; y < photo.height(); ++y) {
        // Column j takes weights[j] percent of column W - e + j. At j = 0 that is 100 percent of
        // the column that stood right of the new last one, so the picture runs on without a step
        // where its right edge meets its left. With W = 16 and e = 4, column 0 becomes old column
        // 12 and column 11 is the last.
        for (int j = 0; j < e; ++j) {
            const quint32 p = ColorUtil::blendPixel(px(photo, j, y), px(photo, W - e + j, y), ColorUtil::Normal,
                                                    weights[j]);
            const quint32 a = p >> 24;
            // In premultiplied form no colour channel may exceed alpha, so the blended channels
            // are held to a before the pixel is stored.
            const quint32 limited = (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) |
                                    (std::min((p >> 8) & 0xff, a) << 8) | std::min(p & 0xff, a);
            seam.setPixel(j, y, limited);
        }
    }
    return seam;
}

// The kernel run straight on a picture, into a result of the photo's size.
QImage kernelInto(const QImage& from, const QSize& size, const QVariantMap& parameters)
{
    // The destination size is set apart from the source because a blended seam is narrower: a
    // 16-pixel photo with e = 4 gives a 12-pixel source for a 16-pixel result.
    KernelWorker worker;
    worker.kernel = QStringLiteral("TinyPlanet");
    worker.destinationSize = size;
    return runWorker(worker, 2, from, parameters);
}

QImage planetOf(const QImage& photo, const QVariantMap& parameters, int threads = 2)
{
    FilterTinyPlanetWorker worker;
    return runWorker(worker, threads, photo, parameters);
}

} // namespace

class TestTinyPlanet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }

    void seamBlend_data();
    void seamBlend();
    void sameOnAnyBandCount_data();
    void sameOnAnyBandCount();
    void storedValuesStopAtThePageRanges_data();
    void storedValuesStopAtThePageRanges();

    void opensOnItsDefaults();
    void mirrorDisablesTheBlend();
    void moreSection_data();
    void moreSection();
    void previewsOnAReducedCopy();
    void applyRecordsAndReplays();
    void zoomSliderReadsItsOwnCaption();
};

void TestTinyPlanet::seamBlend_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVector<int>>("weights");
    // Blend 1 takes a quarter of the width, so 16 pixels give e = 4. With t = j / e the weight is
    // 1 - 2 * t * t up to the middle and 2 * (1 - t) * (1 - t) after it: 100, 87.5, 50 and 12.5,
    // rounded to 100, 88, 50 and 13.
    QTest::newRow("e = 4: 100 88 50 13 percent") << QSize(16, 12) << planet(0.3, 1.0) << QVector<int>{100, 88, 50, 13};
    QTest::newRow("e = 4 flipped and turned") << QSize(16, 12) << planet(0.3, 1.0, 40, 90, false, true)
                                              << QVector<int>{100, 88, 50, 13};
    // 100 / 4 * 0.2 = 5 columns; t = 0.2 then gives 1 - 2 * 0.04, or 92 percent.
    QTest::newRow("defaults on a panorama: e = 5")
        << QSize(100, 25) << planet(0.2, 0.2) << QVector<int>{100, 92, 68, 32, 8};
    QTest::newRow("blend 0 keeps the photo") << QSize(40, 20) << planet(0.2, 0.0) << QVector<int>{};
    QTest::newRow("mirror keeps the photo") << QSize(40, 20) << planet(0.2, 0.5, 0, 0, true) << QVector<int>{};
    // A quarter of 3 pixels is less than one column, so even full blend leaves the photo as it is.
    QTest::newRow("too narrow for a column") << QSize(3, 20) << planet(0.2, 1.0) << QVector<int>{};
}

void TestTinyPlanet::seamBlend()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVector<int>, weights);
    const QImage photo = generatedPicture(size.width(), size.height(), 7);
    const QImage from = weights.isEmpty() ? photo : seamBlended(photo, weights);
    const QImage out = planetOf(photo, parameters);
    // The result keeps the photo's size, also when the seam made the picture narrower.
    QCOMPARE(out.size(), size);
    QCOMPARE(out, kernelInto(from, size, parameters));
    QVERIFY(channelsWithinAlpha(out));
}

void TestTinyPlanet::sameOnAnyBandCount_data()
{
    // The rows take different paths: a plain seam blend, a blend with inversion and a turn, and a
    // mirrored swirl, where no seam is blended.
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("defaults") << planet(0.2, 0.2);
    QTest::newRow("inverted") << planet(0.5, 0.4, 30, 0, false, true);
    QTest::newRow("mirrored with a swirl") << planet(0.8, 0.2, 120, 200, true);
}

void TestTinyPlanet::sameOnAnyBandCount()
{
    QFETCH(QVariantMap, parameters);
    FilterTinyPlanetWorker worker;
    const QImage out = runWorkerOnAnyBands(worker, generatedPicture(120, 40, 3), parameters);
    QVERIFY(!out.isNull());
    QCOMPARE(out.size(), QSize(120, 40));
}

void TestTinyPlanet::storedValuesStopAtThePageRanges_data()
{
    // A stored step can hold values the page would not send, so each row pairs such a map with the
    // in-range map that must give the same pixels. The ranges are zoom 0.1 to 1, blend 0 to 1 and
    // both angles 0 to 360.
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("same");
    QTest::newRow("zoom 0 is the smallest planet") << planet(0, 0.2) << planet(0.1, 0.2);
    QTest::newRow("NaN zoom") << planet(NaN, 0.2) << planet(0.1, 0.2);
    QTest::newRow("zoom 7") << planet(7, 0.2) << planet(1, 0.2);
    QTest::newRow("blend 5 is a quarter of the width") << planet(0.3, 5) << planet(0.3, 1);
    QTest::newRow("negative blend") << planet(0.3, -2) << planet(0.3, 0);
    QTest::newRow("huge angles") << planet(0.3, 0.2, 1.0e300, -1.0e300) << planet(0.3, 0.2, 360, 0);
    QTest::newRow("missing keys") << QVariantMap{} << planet(0.1, 0);
    // Text that is not a number converts to 0, which the zoom range lifts to 0.1. QVariant reads a
    // string as true unless it is empty, "0" or "false", so "yes" mirrors.
    QTest::newRow("text") << QVariantMap{{"zoom", "big"}, {"blend", "x"}, {"mirror", "yes"}} << planet(0.1, 0, 0, 0, true);
}

void TestTinyPlanet::storedValuesStopAtThePageRanges()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, same);
    const QImage photo = generatedPicture(64, 24, 5);
    const QImage out = planetOf(photo, stored);
    QCOMPARE(out.size(), photo.size());
    QCOMPARE(out, planetOf(photo, same));
}

void TestTinyPlanet::opensOnItsDefaults()
{
    PageEditor editor(generatedPicture(120, 60, 2));
    // qobject_cast gives null for a page of another class, so the check below covers the factory's
    // choice too. The page is declared after the editor and is thus destroyed before the area it
    // was created with.
    std::unique_ptr<EditorPropertyTinyPlanet> page(qobject_cast<EditorPropertyTinyPlanet*>(
        EditorPropertyFactory::create("TinyPlanet", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->splitToggle() && page->compareButton() && page->cancelButton() && page->applyButton());
    QCOMPARE(page->moreToggles().size(), 1);
    QVERIFY(!page->moreToggles().at(0)->isChecked());
    QVERIFY(page->maskFrame());
    QCOMPARE(page->zoomBox()->minimum(), 10.0);
    QCOMPARE(page->zoomBox()->maximum(), 100.0);
    QCOMPARE(page->blendBox()->minimum(), 0.0);
    QCOMPARE(page->angleBox()->maximum(), 360.0);
    QCOMPARE(page->swirlBox()->maximum(), 360.0);
    QCOMPARE(page->invertBox()->text(), QStringLiteral("filteroption/invert"));
    QCOMPARE(page->mirrorBox()->text(), QStringLiteral("filteroption/mirror"));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    // The first preview starts at once.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(page->zoomBox()->value(), 20.0);
    QCOMPARE(page->blendBox()->value(), 20.0);
    QVERIFY(!page->invertBox()->isChecked() && !page->mirrorBox()->isChecked());
    QVERIFY(page->angleBox()->isHidden() && page->swirlBox()->isHidden() && page->mirrorBox()->isHidden());
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/tinyplanet"));
    for (const char* key : {"zoom", "blend", "angle", "twist"})
        QCOMPARE(int(sent.value(key).userType()), int(QMetaType::Double));
    for (const char* key : {"mirror", "flip"})
        QCOMPARE(int(sent.value(key).userType()), int(QMetaType::Bool));
    QCOMPARE(sent.value("zoom").toDouble(), 0.2);
    QCOMPARE(sent.value("blend").toDouble(), 0.2);
    QVERIFY(pageSettled(page.get()));

    // Each committed change runs at once, without the base's delay.
    page->invertBox()->click();
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("flip").toBool(), true);
    page->zoomBox()->setValue(55);
    QCOMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 2).value("zoom").toDouble(), 0.55);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage().size(), QSize(120, 60));

    // The "more" toggle shows the rest.
    page->moreToggles().at(0)->click();
    QVERIFY(!page->angleBox()->isHidden() && !page->swirlBox()->isHidden() && !page->mirrorBox()->isHidden());
}

void TestTinyPlanet::mirrorDisablesTheBlend()
{
    PageEditor editor(generatedPicture(60, 30, 2));
    auto page = openShownPage<EditorPropertyTinyPlanet>(editor, "TinyPlanet");
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->blendBox()->isEnabled());
    page->setToggleButtonsChecked(true);
    // The first preview has settled by now, so the spy counts the mirror click alone.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->mirrorBox()->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("mirror").toBool(), true);
    QVERIFY(!page->blendBox()->isEnabled());
    page->mirrorBox()->click();
    QVERIFY(page->blendBox()->isEnabled());
    QVERIFY(pageSettled(page.get()));
}

void TestTinyPlanet::moreSection_data()
{
    // The section opens when mirror, angle or swirl differs from its default, judged after
    // conversion: 45.6 is cut to 45, and NaN reads as 0 and so leaves the section closed.
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("swirl");
    QTest::newRow("defaults stay closed") << planet(0.2, 0.2) << false << 0 << 0;
    QTest::newRow("mirror alone opens it") << planet(0.2, 0.2, 0, 0, true) << true << 0 << 0;
    QTest::newRow("an angle opens it") << planet(0.2, 0.2, 30) << true << 30 << 0;
    QTest::newRow("a swirl opens it, as an int") << planet(0.2, 0.2, 0, 45.6) << true << 0 << 45;
    QTest::newRow("not finite angles read as 0") << planet(0.2, 0.2, NaN, NaN) << false << 0 << 0;
}

void TestTinyPlanet::moreSection()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, open);
    QFETCH(int, angle);
    QFETCH(int, swirl);
    PageEditor editor(generatedPicture(60, 30, 2));
    auto page = openShownPage<EditorPropertyTinyPlanet>(editor, "TinyPlanet", ActionProperty("TinyPlanet", stored));
    QCOMPARE(page->moreToggles().at(0)->isChecked(), open);
    QCOMPARE(page->angleBox()->isHidden(), !open);
    QCOMPARE(page->mirrorBox()->isHidden(), !open);
    QCOMPARE(page->angleBox()->value(), double(angle));
    QCOMPARE(page->swirlBox()->value(), double(swirl));
    QCOMPARE(page->blendBox()->isEnabled(), !stored.value("mirror").toBool());
    QVERIFY(pageSettled(page.get()));
}

void TestTinyPlanet::previewsOnAReducedCopy()
{
    // 800 x 200 must fit 200 x 150, so the width decides: the factor is 200 / 800 = 0.25 and the
    // preview source is 200 x 50.
    EditorPropertyWidget::setScreenSizeOverride(QSize(200, 150));
    const QImage photo = generatedPicture(800, 200, 9);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyTinyPlanet>(editor, "TinyPlanet");
    QVERIFY(QTest::qWaitFor([&] { return !page->sourceImage().isNull(); }, 20000));
    QVERIFY(page->isPreviewScaled());
    QCOMPARE(page->sourceImage().size(), QSize(200, 50));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage().size(), QSize(200, 50));
    // Apply runs the whole photo again.
    HistoryManager* history = editor.area->historyManager();
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    // The override is static, so it would reach the pages of later tests if it stayed.
    EditorPropertyWidget::setScreenSizeOverride(QSize());
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(editor.area->currentImage().size(), photo.size());
    // The preview was 200 x 50, so equality with a replay on the 800 x 200 photo shows that Apply
    // did not just enlarge it.
    QCOMPARE(editor.area->currentImage(), replayThroughMacroTable(recorded, photo));
}

void TestTinyPlanet::applyRecordsAndReplays()
{
    const QImage photo = generatedPicture(90, 45, 4);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyTinyPlanet>(
        editor, "TinyPlanet", ActionProperty("TinyPlanet", planet(0.45, 0.3, 60, 30, false, true)));
    QVERIFY(pageSettled(page.get()));
    // At 90 x 45 the preview is not reduced, which lets it be compared with the applied picture
    // pixel for pixel.
    const QImage preview = page->previewResultImage();
    // Without this check the equalities below would also hold for a filter that does nothing.
    QVERIFY(preview != photo);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("TinyPlanet"));
    QCOMPARE(recorded.value("angle").toDouble(), 60.0);
    QCOMPARE(editor.area->currentImage(), preview);
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("TinyPlanet")->isPlaceholder());
}

// Last: it loads the English texts, which the rows above compare as keys. The slider is
// captioned "Zoom", whole inside its bar, not with the zoom button's "Fit to window" text.
void TestTinyPlanet::zoomSliderReadsItsOwnCaption()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    PageEditor editor(generatedPicture(120, 60, 2));
    auto page = openShownPage<EditorPropertyTinyPlanet>(editor, "TinyPlanet");
    QVERIFY(page);
    CoSlider* bar = page->zoomBox()->slider();
    QCOMPARE(bar->label(), QStringLiteral("Zoom"));
    // grab() makes the bar paint itself, so clippedText() is read from a bar that has been drawn.
    bar->grab();
    QCOMPARE(bar->clippedText(), QString());
    QVERIFY(pageSettled(page.get()));
}

QTEST_MAIN(TestTinyPlanet)
#include "tst_tinyplanet.moc"
