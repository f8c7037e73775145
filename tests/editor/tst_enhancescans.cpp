/*
 * Tests the scan enhancement from its worker up to its property page. The type parameter picks the
 * operation: 0 and 1 clean a document in colour or grey, 2 extracts text, 3 turns grey and 5
 * removes shadows; other values leave the photo alone. The worker keeps its background estimate
 * between runs, and its count of estimates is how the tests see whether one was reused. The page
 * tests drive the same worker through sliders and buttons, then compare preview, applied picture
 * and macro replay.
 */
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyEnhanceScans.h"
#include "editor/color/FilterEnhanceScansWorker.h"

#include <QButtonGroup>
#include <QCheckBox>

#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

// Slightly warm, with a qGray of 175, so both lightening and a change of tint can be seen.
const QRgb Paper = qRgb(180, 175, 170);
// The blue of 45 makes the ink fail isGrey, which is how a colour document is told from a
// black-and-white one.
const QRgb Ink = qRgb(40, 40, 45);

// Runs the worker with a controller that lives for this one call. The worker outlives it and may
// be run again, so the pointer has to be taken back before returning. The cache stays in the
// worker, which lets a test run it twice and count the estimates.
QImage run(FilterEnhanceScansWorker& worker, const QImage& source, const QVariantMap& parameters, int threads = 2)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

// A page of paper with a small block of ink in the middle.
QImage document(const QSize& size, QRgb paper, QRgb ink)
{
    // The block is 4 x 4 pixels. At 40 x 30 it covers x 18 to 21 and y 13 to 16, so (20, 15) is
    // ink and (3, 3) is paper. Sizes under 4 would put setPixel outside the image.
    QImage image = filledPhoto(size, paper);
    for (int y = size.height() / 2 - 2; y < size.height() / 2 + 2; ++y)
        for (int x = size.width() / 2 - 2; x < size.width() / 2 + 2; ++x)
            image.setPixel(x, y, ink);
    return image;
}

bool isGrey(QRgb p)
{
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
}

} // namespace

// The screen size is fixed for each test, so the page is laid out alike on any machine; an invalid
// QSize lifts the override again.
class TestEnhanceScans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void documents_data();
    void documents();
    void typesWithoutOperation_data();
    void typesWithoutOperation();
    void textKeepsTheInkColourOnWhite();
    void greyType();
    void backgroundIsCached();
    void replayedThroughTheMacroTable();
    void shadowLayout_data();
    void shadowLayout();
    void shadowsSmallPhotosUnchanged();
    void shadowsBrightenTowardsThePaper_data();
    void shadowsBrightenTowardsThePaper();
    void shadowsResultIsOpaqueAndRepeats();
    void samePictureEveryRun_data();
    void samePictureEveryRun();
    void pageDefaultsAndVisibility();
    void pageLoadsStoredAction_data();
    void pageLoadsStoredAction();
    void pageReusesTheBackgroundAndApplies();
};

void TestEnhanceScans::documents_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("paperLevel");
    QTest::addColumn<bool>("grey");
    // NaN fails ordinary range comparisons, so it shows whether a parameter is checked for being a
    // number before it is bounded.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("colour document, full strength whitens the paper")
            << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", 100}, {"shadow", 100}} << 255 << false;
    QTest::newRow("missing type is a colour document")
            << QVariantMap{{"amount", 50}, {"strength", 100}, {"shadow", 100}} << 255 << false;
    QTest::newRow("black-and-white document is grey")
            << QVariantMap{{"type", 1}, {"amount", 50}, {"strength", 100}, {"shadow", 100}} << 255 << true;
    // The huge values have to act like the top of their ranges, giving the same white paper as the
    // first row.
    QTest::newRow("stored values far outside are bounded")
            << QVariantMap{{"type", 0}, {"amount", 1e12}, {"strength", 1e9}, {"shadow", 1e9}} << 255 << false;
    QTest::newRow("half strength lightens part way: studio luma 167 + (235 - 167) / 2")
            << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", 50}, {"shadow", 100}} << 227 << false;
    // An unreadable strength leaves the paper at its own grey of 175, as a strength of 0 would.
    QTest::newRow("unreadable strength keeps the photo's lightness")
            << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", nan}, {"shadow", 100}} << qGray(Paper) << false;
}

void TestEnhanceScans::documents()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, paperLevel);
    QFETCH(bool, grey);
    FilterEnhanceScansWorker worker;
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    const QImage result = run(worker, photo, parameters);
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // One point well inside the paper and one inside the ink block.
    const QRgb paper = result.pixel(3, 3), ink = result.pixel(20, 15);
    // Two levels of slack cover the rounding on the way through luma and back. Where white is
    // expected, the next check is exact.
    QVERIFY2(qAbs(qGray(paper) - paperLevel) <= 2, qPrintable(QString::number(paper, 16)));
    if (paperLevel == 255)
        QCOMPARE(paper, qRgb(255, 255, 255));
    // The ink stays far darker than the paper.
    QVERIFY2(qGray(ink) < qGray(paper) - 100, qPrintable(QString::number(ink, 16)));
    // The paper would not do for this check, because white counts as grey for either type.
    QCOMPARE(isGrey(ink), grey);
    // The worker must not write into the photo it is given; the caller still holds it.
    QCOMPARE(photo.pixel(3, 3), Paper);
}

void TestEnhanceScans::typesWithoutOperation_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::newRow("4") << QVariant(4);
    QTest::newRow("6") << QVariant(6);
    QTest::newRow("-1") << QVariant(-1);
}

// An unknown type hands the photo back as it is, and does so before a background is estimated.
void TestEnhanceScans::typesWithoutOperation()
{
    QFETCH(QVariant, type);
    FilterEnhanceScansWorker worker;
    const QImage photo = document(QSize(20, 10), Paper, Ink);
    QCOMPARE(run(worker, photo, {{"type", type}, {"amount", 50}, {"strength", 100}}), photo);
    QCOMPARE(worker.backgroundRuns(), 0);
}

void TestEnhanceScans::textKeepsTheInkColourOnWhite()
{
    const QRgb red = qRgb(200, 20, 30);
    QImage photo = filledPhoto(QSize(60, 40), qRgb(255, 255, 255));
    // A stroke three pixels wide. The pixel checked is in its middle column, away from the edges,
    // so its colour must come back exactly.
    for (int y = 10; y < 30; ++y)
        for (int x = 28; x < 31; ++x)
            photo.setPixel(x, y, red);
    FilterEnhanceScansWorker worker;
    const QImage result = run(worker, photo, {{"type", 2}, {"amount", 50}, {"strength", 50}, {"shadow", 100}});
    QCOMPARE(result.pixel(29, 20), red);
    QCOMPARE(result.pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(result.pixel(50, 35), qRgb(255, 255, 255));
}

void TestEnhanceScans::greyType()
{
    FilterEnhanceScansWorker worker;
    const QImage photo = filledPhoto(QSize(8, 6), qRgb(200, 100, 50));
    const QImage result = run(worker, photo, {{"type", 3}});
    QVERIFY(isGrey(result.pixel(4, 3)));
    // A conversion must have happened; a grey result alone says little without knowing that the
    // source was coloured.
    QVERIFY(result.pixel(4, 3) != photo.pixel(4, 3));
    // Grey conversion has no use for the background, so it must not pay for an estimate.
    QCOMPARE(worker.backgroundRuns(), 0);
}

// The estimate depends on the photo and on amount, not on type, strength or shadow. The expected
// counts follow from that: 1 after two runs with the same amount, 2 after a new amount, 3 after a
// new size and 4 after a reset.
void TestEnhanceScans::backgroundIsCached()
{
    FilterEnhanceScansWorker worker;
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    const QImage first = run(worker, photo, {{"type", 0}, {"amount", 50}, {"strength", 100}, {"shadow", 100}});
    const QImage mixed = run(worker, photo, {{"type", 1}, {"amount", 50}, {"strength", 40}, {"shadow", 30}});
    QCOMPARE(worker.backgroundRuns(), 1);
    // Guards against a cached result being handed out in place of a cached background: new
    // settings must change the picture.
    QVERIFY(mixed != first);
    // The cached estimate gives what a fresh worker computes.
    FilterEnhanceScansWorker fresh;
    QCOMPARE(run(fresh, photo, {{"type", 1}, {"amount", 50}, {"strength", 40}, {"shadow", 30}}), mixed);
    run(worker, photo, {{"type", 0}, {"amount", 70}, {"strength", 40}});
    QCOMPARE(worker.backgroundRuns(), 2);
    run(worker, document(QSize(41, 30), Paper, Ink), {{"type", 0}, {"amount", 70}});
    QCOMPARE(worker.backgroundRuns(), 3);
    // The document is built anew with the same pixels, so the cache must not hang on one
    // particular QImage object.
    run(worker, document(QSize(41, 30), Paper, Ink), {{"type", 0}, {"amount", 70}});
    QCOMPARE(worker.backgroundRuns(), 3);
    // Dropping the cache forces a fresh estimate although photo and amount are unchanged.
    worker.resetCache(QVariant());
    run(worker, document(QSize(41, 30), Paper, Ink), {{"type", 0}, {"amount", 70}});
    QCOMPARE(worker.backgroundRuns(), 4);
}

void TestEnhanceScans::replayedThroughTheMacroTable()
{
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    const QVariantMap parameters{{"type", 1}, {"amount", 30}, {"strength", 80}, {"shadow", 60}};
    FilterEnhanceScansWorker worker;
    const QImage expected = run(worker, photo, parameters);
    // A recorded step must give the same picture from its stored name and parameters as from a
    // direct call to the worker.
    QCOMPARE(replayThroughMacroTable(ActionProperty("EnhanceScans", parameters), photo), expected);
}

// Expected sampling plans for shadow removal. Large photos are scaled down first, 6000 x 4000 by
// 0.25, and the sample counts stop at 300 for a block and 1000 for the photo. The last row stays
// under that: 50 x 40 is 2000 pixels, and a third of them, 666.7, rounds to 667.
void TestEnhanceScans::shadowLayout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("localSamples");
    QTest::addColumn<int>("globalSamples");
    QTest::newRow("block size 0: blocks of 6, 8 samples") << QSize(200, 200) << 0 << 1.0 << 5 << 8 << 1000;
    QTest::newRow("block size 100 on 2048 x 1536") << QSize(2048, 1536) << 100 << 1.0 << 85 << 300 << 1000;
    QTest::newRow("6000 x 4000 is reduced to 1500 x 1000") << QSize(6000, 4000) << 50 << 0.25 << 31 << 300 << 1000;
    QTest::newRow("a small photo samples a third of its pixels") << QSize(50, 40) << 50 << 1.0 << 6 << 12 << 667;
}

void TestEnhanceScans::shadowLayout()
{
    QFETCH(QSize, size);
    QFETCH(int, blockSize);
    const FilterEnhanceScansWorker::ShadowLayout layout = FilterEnhanceScansWorker::shadowLayout(size, blockSize);
    // QTEST compares with the column of that name in the current row, so no QFETCH is needed for
    // it.
    QTEST(layout.factor, "factor");
    QTEST(layout.stride, "stride");
    QTEST(layout.localSamples, "localSamples");
    QTEST(layout.globalSamples, "globalSamples");
}

// Shadow removal leaves a photo alone when a side is under 200 pixels: 199 x 3000 comes back
// untouched despite its height, while 200 x 200 is processed.
void TestEnhanceScans::shadowsSmallPhotosUnchanged()
{
    FilterEnhanceScansWorker worker;
    QImage narrow = document(QSize(199, 3000), Paper, Ink);
    // A single odd pixel that smoothing or recolouring would be likely to disturb.
    narrow.setPixel(5, 5, qRgb(10, 200, 30));
    QCOMPARE(run(worker, narrow, {{"type", 5}, {"blocksize", 50}}), narrow);
    const QImage square = document(QSize(200, 200), qRgb(200, 190, 180), Ink);
    // Assigning shares the pixels and the first setPixel detaches them, so square keeps its even
    // paper.
    QImage shaded = square;
    for (int y = 0; y < 200; ++y)
        for (int x = 120; x < 200; ++x)
            shaded.setPixel(x, y, qRgb(120, 114, 108));
    QVERIFY(run(worker, shaded, {{"type", 5}, {"blocksize", 50}}) != shaded);
}

void TestEnhanceScans::shadowsBrightenTowardsThePaper_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("block size 50") << QVariantMap{{"type", 5}, {"blocksize", 50}, {"preserve", false}};
    QTest::newRow("block size 0: blocks of 6") << QVariantMap{{"type", 5}, {"blocksize", 0}};
    QTest::newRow("block size 100, preserving colour") << QVariantMap{{"type", 5}, {"blocksize", 100}, {"preserve", true}};
    // Infinity has to be caught before it is turned into a block size; the row expects the same
    // quality of result as the others.
    QTest::newRow("unreadable block size") << QVariantMap{{"type", 5}, {"blocksize", std::numeric_limits<double>::infinity()}};
}

void TestEnhanceScans::shadowsBrightenTowardsThePaper()
{
    QFETCH(QVariantMap, parameters);
    // Paper 200/190/180 with a cast shadow over its lower part and a line of ink across both.
    const QRgb paper = qRgb(200, 190, 180), shadow = qRgb(110, 104, 99);
    QImage photo = filledPhoto(QSize(320, 240), paper);
    // The shadow covers the lower 90 rows, so (40, 40) is lit and (40, 220) is shaded, both clear
    // of the ink line at x 158 to 160.
    for (int y = 150; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            photo.setPixel(x, y, shadow);
    for (int y = 20; y < 230; ++y)
        for (int x = 158; x < 161; ++x)
            photo.setPixel(x, y, Ink);
    FilterEnhanceScansWorker worker;
    const QImage result = run(worker, photo, parameters);
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb lit = result.pixel(40, 40), shaded = result.pixel(40, 220);
    // Paper of the reference colour stays; the shadowed paper comes up to it.
    QVERIFY2(qAbs(qGray(lit) - qGray(paper)) <= 3, qPrintable(QString::number(lit, 16)));
    // The shaded paper starts at a grey of 105 and the lit paper at 191, so it has to climb to at
    // least 179.
    QVERIFY2(qAbs(qGray(shaded) - qGray(paper)) <= 12, qPrintable(QString::number(shaded, 16)));
    // The paper is warmer than neutral, and brightening must not turn it bluish.
    QVERIFY(qRed(shaded) >= qBlue(shaded));
    // The ink stays dark.
    QVERIFY(qGray(result.pixel(159, 60)) < 100);
}

void TestEnhanceScans::shadowsResultIsOpaqueAndRepeats()
{
    QImage photo = document(QSize(240, 210), qRgb(210, 205, 200), Ink);
    // A corner patch with 20 fully transparent rows above 20 rows of alpha 100, to check that
    // neither shows through in the result.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            photo.setPixel(x, y, y < 20 ? 0u : qPremultiply(qRgba(210, 205, 200, 100)));
    FilterEnhanceScansWorker worker;
    const QImage first = run(worker, photo, {{"type", 5}, {"blocksize", 30}});
    // A step of 7 still meets both halves of the patch: rows 0, 7 and 14 are transparent, rows 21,
    // 28 and 35 translucent.
    for (int y = 0; y < first.height(); y += 7)
        for (int x = 0; x < first.width(); x += 7)
            QCOMPARE(qAlpha(first.pixel(x, y)), 255);
    // A second worker has no cache to draw on, so equal pictures mean that the sampling itself
    // repeats.
    FilterEnhanceScansWorker other;
    QCOMPARE(run(other, photo, {{"type", 5}, {"blocksize", 30}}), first);
}

void TestEnhanceScans::samePictureEveryRun_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("colour document") << QVariantMap{{"type", 0}, {"amount", 50}, {"strength", 70}, {"shadow", 40}};
    QTest::newRow("black-and-white document") << QVariantMap{{"type", 1}, {"amount", 30}, {"strength", 80}, {"shadow", 60}};
    QTest::newRow("text") << QVariantMap{{"type", 2}};
    QTest::newRow("remove shadows") << QVariantMap{{"type", 5}, {"blocksize", 50}};
    QTest::newRow("remove shadows, preserving colour") << QVariantMap{{"type", 5}, {"blocksize", 20}, {"preserve", true}};
}

// A step played again, in the same process, by another worker or on another number of threads,
// gives the very same picture: a stored step replays as it was applied.
void TestEnhanceScans::samePictureEveryRun()
{
    QFETCH(QVariantMap, parameters);
    // Grainy paper under a soft shadow with lines of ink: blocks whose colours the clustering
    // has to tell apart.
    QImage photo(QSize(300, 220), QImage::Format_ARGB32_Premultiplied);
    // A fixed seed and a generator that wraps at 32 bits make the grain the same on each run and
    // platform.
    quint32 grain = 12345;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            grain = grain * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the grain lies between -16 and 15.
            const int noise = int(grain >> 27) - 16;
            // Even light up to x = 120, then one level less every three pixels: 200 - 179 / 3 =
            // 141 at the right edge.
            const int light = 200 - std::max(0, x - 120) / 3;
            // Horizontal lines two rows thick every 23 rows, and vertical ones a pixel wide every
            // 41 columns below row 20.
            const bool ink = (y % 23 < 2 && x > 30 && x < 270) || (x % 41 == 0 && y > 20);
            const int v = ink ? 40 + noise / 2 : std::clamp(light + noise, 0, 255);
            photo.setPixel(x, y, qRgb(std::clamp(v + 6, 0, 255), v, std::clamp(v - 8, 0, 255)));
        }
    FilterEnhanceScansWorker worker;
    const QImage first = run(worker, photo, parameters, 3);
    // Two null images compare equal, so without this check a worker that fails each time would
    // pass.
    QVERIFY(!first.isNull());
    // Without the reset the next run could reuse the cached background and would not show that the
    // estimate repeats.
    worker.resetCache(QVariant());
    QCOMPARE(run(worker, photo, parameters, 3), first);
    // One thread, fewer and more than the first run's three: how the work is divided must not
    // affect the pixels. A worker per count keeps each estimate independent.
    for (int threads : {1, 2, 5}) {
        FilterEnhanceScansWorker other;
        const QImage again = run(other, photo, parameters, threads);
        QVERIFY2(again == first, qPrintable(QStringLiteral("%1 threads").arg(threads)));
    }
}

void TestEnhanceScans::pageDefaultsAndVisibility()
{
    PageEditor editor(document(QSize(40, 30), Paper, Ink));
    auto page = openShownPage<EditorPropertyEnhanceScans>(editor, "EnhanceScans");
    QVERIFY(page);
    // The page opens on shadow removal, and its four buttons carry the ids 5, 0, 1 and 2 that are
    // clicked below.
    QCOMPARE(page->typeGroup()->checkedId(), 5);
    QCOMPARE(page->typeGroup()->buttons().size(), 4);
    const QList<QPair<CoSliderBox*, double>> boxes{
            {page->amountBox(), 50}, {page->strengthBox(), 50}, {page->shadowBox(), 100}, {page->blockSizeBox(), 50}};
    for (const auto& box : boxes) {
        QCOMPARE(box.first->minimum(), 0.0);
        QCOMPARE(box.first->maximum(), 100.0);
        QCOMPARE(box.first->value(), box.second);
    }
    QVERIFY(!page->preserveBox()->isChecked());
    QVERIFY(page->compareButton() && page->splitToggle() && page->cancelButton() && page->applyButton());
    // isVisibleTo() asks whether a control would show with the page, so the answer does not depend
    // on the page itself being on screen.
    QVERIFY(!page->resetButton());
    // Each type shows only what it reads: {amount, strength, shadow, block size, preserve}.
    const QList<QPair<int, QVector<bool>>> shown{{5, {false, false, false, true, true}},
                                                 {0, {true, true, true, false, false}},
                                                 {1, {true, true, true, false, false}},
                                                 {2, {false, false, false, false, false}}};
    for (const auto& type : shown) {
        page->typeGroup()->button(type.first)->click();
        const QList<QWidget*> controls{page->amountBox(), page->strengthBox(), page->shadowBox(),
                                       page->blockSizeBox(), page->preserveBox()};
        for (int i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->isVisibleTo(page.get()), type.second[i]);
    }
    // Hidden controls still feed the property.
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("EnhanceScans"));
    QCOMPARE(built.value("type").toInt(), 2);
    QCOMPARE(built.value("amount").toDouble(), 50.0);
    QCOMPARE(built.value("strength").toDouble(), 50.0);
    QCOMPARE(built.value("shadow").toDouble(), 100.0);
    QCOMPARE(built.value("blocksize").toDouble(), 50.0);
    QCOMPARE(built.value("preserve").toBool(), false);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

// The values are listed as amount, strength, shadow and block size. What a stored action lacks or
// holds in unreadable form takes the page's default: a shadow of "x" becomes 100 and a missing
// block size 50.
void TestEnhanceScans::pageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("preserve");
    QTest::newRow("document values")
            << QVariantMap{{"type", 1}, {"amount", 30.0}, {"strength", 70.0}, {"shadow", 20.0}, {"blocksize", 80.0}}
            << 1 << QVector<double>{30, 70, 20, 80} << false;
    QTest::newRow("grey has no button: the default type stays")
            << QVariantMap{{"type", 3}, {"amount", 10.0}, {"preserve", true}} << 5
            << QVector<double>{10, 50, 100, 50} << true;
    // -5e9 stops at the slider's lower end and 1e12 at its upper end, while a type that matches no
    // button leaves 5 checked.
    QTest::newRow("values outside the sliders are bounded")
            << QVariantMap{{"type", 1e30}, {"amount", -5e9}, {"strength", 1e12}, {"shadow", "x"}} << 5
            << QVector<double>{0, 100, 100, 50} << false;
}

void TestEnhanceScans::pageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, type);
    QFETCH(QVector<double>, values);
    QFETCH(bool, preserve);
    PageEditor editor(document(QSize(40, 30), Paper, Ink));
    auto page = openShownPage<EditorPropertyEnhanceScans>(editor, "EnhanceScans", ActionProperty("EnhanceScans", stored));
    QVERIFY(page);
    // The stored values arrive some time after the page is shown. The amounts in the rows, 30, 10
    // and 0, differ from the default of 50, so this wait cannot end early and the checks after it
    // can be immediate.
    QTRY_COMPARE_WITH_TIMEOUT(page->amountBox()->value(), values[0], 10000);
    QCOMPARE(page->typeGroup()->checkedId(), type);
    QCOMPARE(page->strengthBox()->value(), values[1]);
    QCOMPARE(page->shadowBox()->value(), values[2]);
    QCOMPARE(page->blockSizeBox()->value(), values[3]);
    QCOMPARE(page->preserveBox()->isChecked(), preserve);
    // Visibility has to follow the loaded type as well, not just a click on a button.
    QCOMPARE(page->blockSizeBox()->isVisibleTo(page.get()), type == 5);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

// Follows one editing session: load, adjust, apply, replay and undo. The waits matter, since
// previews are computed in the background and a count read too soon could miss a run.
void TestEnhanceScans::pageReusesTheBackgroundAndApplies()
{
    const QImage photo = document(QSize(40, 30), Paper, Ink);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyEnhanceScans>(
            editor, "EnhanceScans", ActionProperty("EnhanceScans", {{"type", 0}, {"strength", 100.0}}));
    QVERIFY(page);
    // Previews are computed on the full-size photo.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(255, 255, 255), 10000);
    QCOMPARE(page->resultImage().size(), photo.size());
    QVERIFY(pageSettled(page.get()));
    // The page may have estimated more than once by now, so later counts are compared with this
    // number and not with a fixed one.
    const int runs = page->worker()->backgroundRuns();
    // Strength and shadow only change how the estimate is mixed in, so the preview must change
    // while the count stays.
    page->strengthBox()->setValue(50);
    QTRY_COMPARE_WITH_TIMEOUT(qGray(page->resultImage().pixel(3, 3)), 227, 10000);
    page->shadowBox()->setValue(40);
    QTRY_VERIFY_WITH_TIMEOUT(qGray(page->resultImage().pixel(3, 3)) != 227, 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->worker()->backgroundRuns(), runs);
    // The amount shapes the estimate itself, so this change must cost exactly one new run.
    page->amountBox()->setValue(80);
    QTRY_COMPARE_WITH_TIMEOUT(page->worker()->backgroundRuns(), runs + 1, 10000);
    QVERIFY(pageSettled(page.get()));
    // Taken once the page has settled, so it is the final preview that the applied and replayed
    // pictures are held against.
    const QImage shown = page->resultImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Entry 0 is there before the action is applied, so the new step is entry 1 and the count
    // becomes 2.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("EnhanceScans"));
    QCOMPARE(recorded.value("amount").toDouble(), 80.0);
    QCOMPARE(recorded.value("shadow").toDouble(), 40.0);
    // QImage treats pictures of different formats as unequal, hence the conversion before
    // comparing.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), shown,
                              10000);
    QCOMPARE(replayThroughMacroTable(recorded, photo), shown);
    // Undo has to bring back the paper's original colour, which shows that the applied step
    // replaced the photo without losing it.
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), Paper);
}

QTEST_MAIN(TestEnhanceScans)
#include "tst_enhancescans.moc"
