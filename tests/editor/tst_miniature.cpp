/*
 * Exercises the miniature effect from its arithmetic up to the editor page that drives it. Pure
 * strength and radius formulas are checked first, then pictures rendered by the worker, then the
 * overlay item, and last a live page with its sliders, shape buttons, mouse handling, apply and
 * replay. The effect is a chain: a contrast run whose picture is kept, a blur run on that picture,
 * and a shape that says where the contrast picture stays visible over the blur. Page tests watch
 * the processor's requests, so they can tell which stage ran and not just how the result looks.
 * Page runs are asynchronous, so a test has to let the page settle before it counts requests or
 * reads previews.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/basic/EditorMiniatureItem.h"
#include "editor/basic/EditorPropertyMiniature.h"
#include "editor/basic/FilterMiniatureWorker.h"
#include "editor/mask/EditorGradientRubberBand.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Plain range tests do not stop this value, since each ordered comparison with NaN is false. The
// rows using it check that it ends up as a definite number: a NaN contrast gives the same
// strengths as 0.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Two-colour squares with sides of `cell` pixels. Hard edges make a blur show up in the pixels,
// which a flat picture would not. A cell of 1 alternates at every pixel, the strongest detail a
// blur can remove.
QImage checkerPhoto(int w, int h, int cell = 4)
{
    // QImage leaves new pixels uninitialised; the loops below write each one, so no fill is
    // needed. Both colours are opaque, which makes the premultiplied values equal to the plain
    // ones.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(230, 200, 40) : qRgb(20, 40, 90));
    return image;
}

// The focus shape the page would record for a picture of that size: circular, centred.
QVariantMap circularShape(const QSize& size)
{
    EditorGradientRubberBand band;
    // The halves are integer divisions, as in the rectangle the overlay item reports: a width of
    // 101 starts at -50, not -50.5. For 200 x 160 the band spans -100..100 by -80..80.
    band.setRect(QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height()));
    band.setMode(0);
    return {{"mode", "shape"}, {"inverted", false}, {"size", QSizeF(size)}, {"shapeParameters", band.parameters()}};
}

// Each call builds a fresh worker, so nothing carries over from one rendering to the next and a
// stage can be compared with another run of its own. `threads` is handed on to the support code's
// runner.
QImage miniature(const QImage& photo, const QVariantMap& parameters, int threads = 2)
{
    FilterMiniatureWorker worker;
    return runWorker(worker, threads, photo, parameters);
}

// The largest difference over the four channels, alpha included. Comparing it with 1 allows for a
// rounding step in every channel but not for a visible shift in a single one.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which QtTest then runs once
// per row. The other slots are single cases and share no state apart from the static screen
// override and the registered types.
class TestMiniature : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. The spies store signal arguments as QVariants, which needs
    // the types of those arguments to be known to the meta-type system.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // QtTest calls this after each test function and each data row, even a failed one. The
    // override is static, so a small screen set by one test would otherwise shrink the previews of
    // the next.
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void contrastStrengths_data();
    void contrastStrengths();
    void blurRadius_data();
    void blurRadius();
    void contrastStepLevels_data();
    void contrastStepLevels();
    void lensBlurSpreadsAndKeepsSize();
    void reducedBlurComesBackAtFullSize();
    void focusAreaStaysSharp();
    void sameOnAnyBandCount();
    void progressRanges_data();
    void progressRanges();
    void oddParameters_data();
    void oddParameters();

    void overlayShowsTheSharpPictureInTheFocus();

    void opensAndRunsTheChain();
    void slidersRunTheirStages();
    void shapeButtonsOnlyRepaint();
    void bandTakesTheSceneMouse();
    void draggingTheShapeDoesNotCompare();
    void storedActions_data();
    void storedActions();
    void applyRecordsAndReplays();
    void applyWaitsForThePreview();
    void standaloneKeepsTheRecordedShape();
};

// Both strengths are linear on each side of 0, with a steeper upper half. The overlay goes 0, 20,
// 50 and the boost 0, 10, 40 at contrast -100, 0, 100. At -50 they are half of the middle values:
// 10 and 5.
void TestMiniature::contrastStrengths_data()
{
    QTest::addColumn<double>("contrast");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("boost");
    QTest::newRow("slider at 0 changes nothing") << -100.0 << 0 << 0;
    QTest::newRow("slider in the middle") << 0.0 << 20 << 10;
    QTest::newRow("slider at 100") << 100.0 << 50 << 40;
    QTest::newRow("half way down") << -50.0 << 10 << 5;
    QTest::newRow("beyond the range") << 1.0e300 << 50 << 40;
    QTest::newRow("below the range") << -1.0e300 << 0 << 0;
    QTest::newRow("NaN reads 0") << NaN << 20 << 10;
}

void TestMiniature::contrastStrengths()
{
    QFETCH(double, contrast);
    QFETCH(int, alpha);
    QFETCH(int, boost);
    QCOMPARE(FilterMiniatureWorker::overlayAlpha(contrast), alpha);
    QCOMPARE(FilterMiniatureWorker::contrastBoost(contrast), boost);
}

// The rows fit a radius built from whole multiples of 720 in the short side, times 0.12 per point
// of amount, divided by the reduction factor. For 6000 x 4000 at 50: 4000 div 720 = 5, 5 x 6 = 30,
// 30 / 4 = 7.5.
void TestMiniature::blurRadius_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("radius");
    QTest::newRow("1920x1080 at 50") << QSize(1920, 1080) << 50.0 << 1 << 6.0;
    QTest::newRow("6000x4000 at 50 on a quarter") << QSize(6000, 4000) << 50.0 << 4 << 7.5;
    QTest::newRow("4000x3000") << QSize(4000, 3000) << 50.0 << 3 << 8.0;
    // 700 div 720 is 0, so the product would be 0 even at amount 100. The radius expected here is
    // 1, which keeps a small picture blurred a little.
    QTest::newRow("short side under 720") << QSize(5000, 700) << 100.0 << 1 << 1.0;
    // At amount 0 the linear part gives 0, yet 2.5 is expected; an amount below 0 and a NaN end at
    // the same floor.
    QTest::newRow("amount 0 still blurs") << QSize(1920, 1080) << 0.0 << 1 << 2.5;
    QTest::newRow("amount 100") << QSize(1920, 1080) << 100.0 << 1 << 12.0;
    QTest::newRow("amount above 100") << QSize(1920, 1080) << 400.0 << 1 << 12.0;
    QTest::newRow("amount below 0") << QSize(1920, 1080) << -400.0 << 1 << 2.5;
    QTest::newRow("NaN amount reads 0") << QSize(1920, 1080) << NaN << 1 << 2.5;
    // These two rows sit on either side of a switch in the factor. Both sizes have 2220 or 2221
    // div 720 = 3, so 18 before the division; one more pixel per side turns factor 1 into 2 and
    // the radius into 9. The factor matters because the blur then runs on a smaller picture and
    // needs a smaller radius for the same look.
    QTest::newRow("just under four units") << QSize(2220, 2220) << 50.0 << 1 << 18.0;
    QTest::newRow("just over four units") << QSize(2221, 2221) << 50.0 << 2 << 9.0;
}

void TestMiniature::blurRadius()
{
    QFETCH(QSize, size);
    QFETCH(double, amount);
    QFETCH(int, factor);
    QFETCH(double, radius);
    QCOMPARE(FilterMiniatureWorker::reductionFactor(size), factor);
    QCOMPARE(FilterMiniatureWorker::blurRadius(size, amount), radius);
}

void TestMiniature::contrastStepLevels_data()
{
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("expected");
    // Overlay of a level on itself mixed by alpha, then the contrast table around 128.
    QTest::newRow("-100 keeps 200") << -100 << 200 << 200;
    QTest::newRow("-100 keeps 60") << -100 << 60 << 60;
    // Overlaying 200 on itself gives 255 - 2 x 55 x 55 / 255 = 231.3. Mixed at 50 % that is 215.6,
    // and 128 + (215.6 - 128) x 1.4 = 250.7, so 251.
    QTest::newRow("100 lifts 200") << 100 << 200 << 251;
    // Below the middle the overlay darkens: 2 x 60 x 60 / 255 = 28.2, mixed to 44.1, and 128 -
    // 83.9 x 1.4 is about 10.
    QTest::newRow("100 darkens 60") << 100 << 60 << 10;
    // With alpha 20 and boost 10 the same steps give 231.3, then 206.3, then 128 + 78.3 x 1.1 =
    // 214.1.
    QTest::newRow("0 lifts 200") << 0 << 200 << 214;
}

void TestMiniature::contrastStepLevels()
{
    QFETCH(int, contrast);
    QFETCH(int, level);
    QFETCH(int, expected);
    const QImage photo = filledPhoto(QSize(30, 20), qRgb(level, level, level));
    const QImage out = miniature(photo, {{"mode", "contrast"}, {"contrast", contrast}});
    QCOMPARE(out.size(), photo.size());
    const int got = qRed(out.pixel(15, 10));
    // Three levels of tolerance cover the roundings of the overlay, the mix and the table, and
    // still keep the rows well apart: 200 ends at 200, 214 or 251 depending on the contrast.
    QVERIFY2(std::abs(got - expected) <= 3, qPrintable(QString::number(got)));
    QCOMPARE(out.pixel(0, 0), out.pixel(29, 19));
    // At -100 both strengths are 0, so the step must be an exact identity. The tolerance above
    // would let an off-by-one through; this comparison does not.
    if (contrast == -100)
        QCOMPARE(out, photo);
}

// A white 4 x 4 block on black shows how far the blur reaches. The centre must lose light, column
// 710 lies 7 pixels from the block's last column and must gain some, and column 730 is 27 away,
// outside the radius of 12.
void TestMiniature::lensBlurSpreadsAndKeepsSize()
{
    // 1440 rows: the radius is (1440 div 720) x 6 = 12.
    QImage photo = filledPhoto(QSize(1500, 1440), qRgb(0, 0, 0));
    for (int y = 700; y < 704; ++y)
        for (int x = 700; x < 704; ++x)
            photo.setPixel(x, y, qRgb(255, 255, 255));
    const QImage out = miniature(photo, {{"mode", "lensblur"}, {"amount", 50}});
    QCOMPARE(out.size(), photo.size());
    QVERIFY(qRed(out.pixel(701, 701)) < 200);
    QVERIFY(qRed(out.pixel(710, 701)) > 0);
    QCOMPARE(qRed(out.pixel(730, 701)), 0);
    QCOMPARE(out.pixel(100, 100), qRgb(0, 0, 0));
}

// On a flat picture blurring, shrinking and enlarging should all give the colour back, so any
// drift comes from the resizing or from the borders. The corners are probed for that reason: an
// enlargement that misses the last row or column shows there.
void TestMiniature::reducedBlurComesBackAtFullSize()
{
    // 5,040,000 pixels: f = 2, the blur runs on 1200 x 1050 and is enlarged again.
    const QImage photo = filledPhoto(QSize(2400, 2100), qRgb(40, 120, 200));
    const QImage out = miniature(photo, {{"mode", "lensblur"}, {"amount", 50}}, 4);
    QCOMPARE(out.size(), photo.size());
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint& p : {QPoint(0, 0), QPoint(1200, 1050), QPoint(2399, 2099)})
        QVERIFY(channelDistance(out.pixel(p), qRgb(40, 120, 200)) <= 1);
}

// Builds the two stages separately and uses them as references for the combined run: contrast from
// the photo, then blur from the contrast picture. The blur has to start from the contrasted
// picture, as in the page's chain, or the corners would not match.
void TestMiniature::focusAreaStaysSharp()
{
    const QImage photo = checkerPhoto(200, 160, 1);
    const QVariantMap parameters{{"mode", "all"}, {"amount", 50}, {"contrast", 0},
                                 {"miniatureParameters", circularShape(photo.size())}};
    const QImage out = miniature(photo, parameters);
    const QImage contrasted = miniature(photo, {{"mode", "contrast"}, {"contrast", 0}});
    const QImage blurred = miniature(contrasted, {{"mode", "lensblur"}, {"amount", 50}});
    QCOMPARE(out.size(), photo.size());
    // The inner distance is 16 pixels: the centre is the contrast picture, the corners blurred.
    for (const QPoint& p : {QPoint(100, 80), QPoint(94, 80), QPoint(100, 86)})
        QVERIFY(channelDistance(out.pixel(p), contrasted.pixel(p)) <= 1);
    for (const QPoint& p : {QPoint(0, 0), QPoint(199, 159), QPoint(3, 150)})
        QVERIFY(channelDistance(out.pixel(p), blurred.pixel(p)) <= 1);
    // The blur really differs from the sharp picture there.
    QVERIFY(blurred.pixel(2, 2) != contrasted.pixel(2, 2) || blurred.pixel(5, 2) != contrasted.pixel(5, 2));
}

// Pixels near a band edge need neighbours from the next band for the blur, so the split must not
// show in the result. Amount and contrast are both set, which brings every stage of the combined
// mode into the comparison.
void TestMiniature::sameOnAnyBandCount()
{
    FilterMiniatureWorker worker;
    const QImage photo = generatedPicture(90, 70, 3);
    const QImage out = runWorkerOnAnyBands(
        worker, photo, {{"mode", "all"}, {"amount", 70}, {"contrast", 40}, {"miniatureParameters", circularShape(photo.size())}});
    QVERIFY(!out.isNull());
    QVERIFY(channelsWithinAlpha(out));
}

// The page shows one progress bar for two runs. The contrast run takes 0 to 30 and the blur that
// follows it 30 to 100; `isPostProcessing` is what tells that blur from one started alone, which
// reports from 0.
void TestMiniature::progressRanges_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("contrast stops at 30 %") << QVariantMap{{"mode", "contrast"}} << 0 << 30;
    QTest::newRow("the following blur goes on from 30 %")
        << QVariantMap{{"mode", "lensblur"}, {"isPostProcessing", true}} << 30 << 100;
    QTest::newRow("a blur alone takes the whole range") << QVariantMap{{"mode", "lensblur"}} << 0 << 100;
}

void TestMiniature::progressRanges()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, first);
    QFETCH(int, last);
    FilterMiniatureWorker worker;
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, checkerPhoto(300, 200), ActionProperty("Miniature", parameters), 0, 0, 100);
    // QSignalSpy::wait only notices a signal sent after it starts waiting. The second test accepts
    // a run that had already finished by then.
    QVERIFY(finished.wait(20000) || !finished.isEmpty());
    QVERIFY(!progress.isEmpty());
    // Each report is checked, not just the ends: a blur that began at 0 after the contrast would
    // make the bar jump backwards.
    for (const QList<QVariant>& args : progress)
        QVERIFY2(args[0].toInt() >= first && args[0].toInt() <= last, qPrintable(args[0].toString()));
    QCOMPARE(progress.last()[0].toInt(), last);
    // The run reports from the start of its range on.
    QVERIFY2(progress.first()[0].toInt() <= first + 20, qPrintable(progress.first()[0].toString()));
}

// Stored parameters may hold anything a QVariantMap can, so the rows mix missing keys, wrong
// types, unknown modes and numbers outside every range. No particular look is expected of them;
// the run has to finish with a picture of the source's size.
void TestMiniature::oddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("nothing") << QVariantMap{};
    QTest::newRow("unknown mode") << QVariantMap{{"mode", "zz"}, {"amount", 30}};
    QTest::newRow("not finite") << QVariantMap{{"mode", "all"}, {"amount", NaN}, {"contrast", Inf}};
    QTest::newRow("huge") << QVariantMap{{"mode", "all"}, {"amount", 1.0e300}, {"contrast", -1.0e300}};
    QTest::newRow("text") << QVariantMap{{"mode", 7}, {"amount", "x"}, {"contrast", "y"}, {"miniatureParameters", "z"}};
    QTest::newRow("broken shape") << QVariantMap{
        {"miniatureParameters", QVariantMap{{"mode", "shape"}, {"shapeParameters", QVariantMap{{"mode", 9}, {"rect", QRectF()}}}}}};
    QTest::newRow("not finite shape") << QVariantMap{
        {"miniatureParameters",
         QVariantMap{{"mode", "shape"},
                     {"shapeParameters", QVariantMap{{"mode", 0}, {"rect", QRectF(0, 0, NaN, 5)}, {"center", QPointF(Inf, 1)},
                                                     {"innerPoint", QPointF(NaN, NaN)}, {"outerPoint", QPointF(0, 0)}}}}}};
}

void TestMiniature::oddParameters()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(50, 40, 2);
    const QImage out = miniature(photo, parameters);
    QCOMPARE(out.size(), photo.size());
    QVERIFY(channelsWithinAlpha(out));
}

// Draws the item onto a transparent canvas without a scene or a view, so the alpha of the canvas
// is the alpha of the overlay: opaque in the focus, partial in the ramp and 0 outside, where the
// blurred picture beneath would show.
void TestMiniature::overlayShowsTheSharpPictureInTheFocus()
{
    EditorMiniatureItem item(nullptr);
    item.setItemSize(QSize(101, 80));
    // An odd width tells integer from real halving: 101 / 2 is 50, so the rectangle runs from -50
    // to 51 and the origin stays on a whole pixel.
    QCOMPARE(item.rect(), QRectF(-50, -40, 101, 80));
    QCOMPARE(item.boundingRect(), item.rect());
    const QVariantMap parameters = item.miniatureParameters();
    QCOMPARE(parameters.value("mode").toString(), QStringLiteral("shape"));
    QCOMPARE(parameters.value("inverted").toBool(), false);
    QCOMPARE(parameters.value("size").toSizeF(), QSizeF(101, 80));
    QCOMPARE(parameters.value("shapeParameters").toMap().value("mode").toInt(), 0);

    auto paint = [&]() {
        QImage canvas(101, 80, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // Moves the item's origin to (50, 40), which puts the rectangle's top left corner on
        // canvas pixel (0, 0). Canvas pixel (80, 40) is therefore 30 to the right of the shape's
        // centre.
        painter.translate(50, 40);
        item.draw(&painter, item.boundingRect());
        return canvas;
    };
    // Nothing without a picture.
    QCOMPARE(paint().pixel(50, 40), qRgba(0, 0, 0, 0));
    // A half-size preview is drawn over the whole rectangle.
    item.setContrastImage(filledPhoto(QSize(50, 40), qRgb(200, 30, 30)));
    const QImage shown = paint();
    QCOMPARE(shown.pixel(50, 40), qRgb(200, 30, 30));
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    // Into the ramp the picture fades.
    const int ramp = qAlpha(shown.pixel(80, 40));
    QVERIFY2(ramp > 0 && ramp < 255, qPrintable(QString::number(ramp)));

    // Detaching gives up the picture and hides the band, so the item has nothing left to draw once
    // its page is gone.
    item.detach();
    QVERIFY(item.contrastImage().isNull());
    QVERIFY(!item.band()->isVisible());
}

// Follows one page through its life: creation, the opening runs, comparing, closing and opening
// again. The photo is twice the overridden screen in both directions, so the reduced preview size,
// 200 x 150, can be told from the full size, which the overlay's rectangle keeps.
void TestMiniature::opensAndRunsTheChain()
{
    EditorPropertyWidget::setScreenSizeOverride(QSize(200, 150));
    const QImage photo = checkerPhoto(400, 300);
    PageEditor editor(photo);
    // Declared after the editor and so destroyed before it, while the area the page was created
    // with still exists.
    std::unique_ptr<EditorPropertyMiniature> page(qobject_cast<EditorPropertyMiniature*>(
        EditorPropertyFactory::create("Miniature", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(!page->splitToggle());
    QVERIFY(!page->presetsButton());
    const QList<QAbstractButton*> tabs = page->shapeTabs()->buttonGroup()->buttons();
    QCOMPARE(tabs.size(), 3);
    // The buttons stand in another order than their ids: 1, 2, then 0. Code that picks a shape
    // must go by the id and not by the position; the circular default, id 0, is the last button.
    QCOMPARE(page->shapeTabs()->buttonGroup()->id(tabs[0]), 1);
    QCOMPARE(page->shapeTabs()->buttonGroup()->id(tabs[1]), 2);
    QCOMPARE(page->shapeTabs()->buttonGroup()->id(tabs[2]), 0);
    for (CoSliderBox* box : {page->amountBox(), page->contrastBox()}) {
        QCOMPARE(box->minimum(), 0.0);
        QCOMPARE(box->maximum(), 100.0);
    }
    // The spy has to be in place before the page is activated, since activation starts the runs it
    // is meant to record.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    // The page's source is first reduced to the screen by the base's own worker.
    QTRY_VERIFY(requests.count() >= 2);
    QVERIFY(requests.at(0).at(1).value<FilterWorker*>() != page->worker());
    // With the reduction request dropped, index 0 is the contrast run and index 1 the blur in the
    // checks below.
    requests.removeFirst();
    QCOMPARE(requests.at(0).at(1).value<FilterWorker*>(), page->worker());
    QCOMPARE(page->amountBox()->value(), 50.0);
    QCOMPARE(page->contrastBox()->value(), 50.0);
    QCOMPARE(page->shapeTabs()->currentId(), 0);
    QVERIFY(page->item()->band()->isFlashing());
    ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/miniature"));
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("contrast"));
    QCOMPARE(sent.value("amount").toInt(), 50);
    // The slider shows 50 while the action holds 0. The box runs from 0 to 100 and the parameter
    // from -100 to 100, so the parameter is 2 x slider - 100.
    QCOMPARE(sent.value("contrast").toInt(), 0);
    // The preview runs on a copy reduced to the screen.
    QCOMPARE(requests.at(0).at(2).value<QImage>().size(), QSize(200, 150));
    QTRY_COMPARE(requests.count(), 2);
    sent = sentAt(requests, 1);
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("lensblur"));
    QCOMPARE(sent.value("isPostProcessing").toBool(), true);
    QVERIFY(pageSettled(page.get()));
    // Counted again after settling, to catch a page that restarts the chain when its own result
    // arrives.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(page->contrastImage().size(), QSize(200, 150));
    QCOMPARE(page->item()->contrastImage(), page->contrastImage());
    QCOMPARE(page->previewResultImage().size(), QSize(200, 150));
    // The overlay covers the full-size image, centred on the origin.
    QCOMPARE(page->item()->rect(), QRectF(-200, -150, 400, 300));
    QVERIFY(page->item()->scene());
    QVERIFY(!editor.area->view()->isPanMode());

    page->compareImage(true);
    QVERIFY(!page->item()->isVisible());
    page->compareImage(false);
    QVERIFY(page->item()->isVisible());

    // Closing takes the overlay out of the scene and frees both preview pictures; a page that is
    // opened again has to run the chain anew.
    page->deactivate();
    QVERIFY(!page->item()->scene());
    QVERIFY(page->contrastImage().isNull());
    QVERIFY(page->previewResultImage().isNull());

    // Opened again on nothing recorded, the shape starts circular and the overlay is back.
    page->shapeTabs()->buttonGroup()->button(2)->click();
    QCOMPARE(page->item()->shapeMode(), 2);
    page->activate();
    QTRY_VERIFY(page->item()->scene());
    QCOMPARE(page->item()->shapeMode(), 0);
    QCOMPARE(page->shapeTabs()->currentId(), 0);
    QVERIFY(pageSettled(page.get()));
}

// The chain is rerun from the stage a slider belongs to. The amount needs the blur alone, on the
// contrast picture already held; the contrast changes the blur's input, so both stages run.
void TestMiniature::slidersRunTheirStages()
{
    PageEditor editor(checkerPhoto(120, 90));
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature");
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY(!page->previewResultImage().isNull());
    // Drops what opening the page recorded. This is done only after the preview exists, or a late
    // opening run would be counted as the slider's.
    requests.clear();

    // The amount reruns the blur alone, on the kept contrast picture.
    page->amountBox()->setValue(80);
    QTRY_COMPARE(requests.count(), 1);
    ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("lensblur"));
    // A blur started by the amount follows no contrast run, so it is not marked as one and its
    // progress covers the whole range.
    QVERIFY(!sent.value("isPostProcessing").toBool());
    QCOMPARE(sent.value("amount").toInt(), 80);
    QCOMPARE(requests.at(0).at(2).value<QImage>(), page->contrastImage());
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(requests.count(), 1);

    // The contrast starts the chain again from the source.
    page->contrastBox()->setValue(100);
    QTRY_COMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 1).value("mode").toString(), QStringLiteral("contrast"));
    QCOMPARE(sentAt(requests, 1).value("contrast").toInt(), 100);
    QCOMPARE(sentAt(requests, 2).value("mode").toString(), QStringLiteral("lensblur"));
    QVERIFY(pageSettled(page.get()));
    // An independent rendering from the source. Had the second contrast run started from the kept
    // contrast picture, the contrast would be applied twice and this comparison would fail.
    const QImage expected = replayThroughMacroTable("Miniature", checkerPhoto(120, 90), {{"mode", "contrast"}, {"contrast", 100}});
    QCOMPARE(page->contrastImage(), expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The shape only decides where the kept contrast picture is drawn, so changing it costs a repaint
// and no run. The new shape still has to reach the action that will be applied, which the last
// check covers.
void TestMiniature::shapeButtonsOnlyRepaint()
{
    PageEditor editor(checkerPhoto(120, 90));
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature");
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY(!page->previewResultImage().isNull());
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    const QImage kept = page->contrastImage();
    // The page opens on 0, so in this order each click really changes the shape.
    for (int id : {1, 2, 0}) {
        page->shapeTabs()->buttonGroup()->button(id)->click();
        QCOMPARE(page->item()->shapeMode(), id);
        QCOMPARE(page->item()->miniatureParameters().value("shapeParameters").toMap().value("mode").toInt(), id);
    }
    // Lets the event loop turn, so that a request made with a delay would be recorded before the
    // count is read.
    QTest::qWait(150);
    QCOMPARE(requests.count(), 0);
    QCOMPARE(page->contrastImage(), kept);
    QCOMPARE(page->buildActionProperty(true).value("miniatureParameters").toMap(), page->item()->miniatureParameters());
}

void TestMiniature::bandTakesTheSceneMouse()
{
    PageEditor editor(checkerPhoto(400, 300));
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature");
    QVERIFY(pageSettled(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    EditorGradientRubberBand* band = page->item()->band();
    QSignalSpy changes(band, &EditorGradientRubberBand::changed);
    QSignalSpy positions(page.get(), &EditorPropertyWidget::infoUpdated);
    const QPointF start = band->mapToScene(QPointF(0, 0));
    auto send = [&](QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        // A new event counts as accepted. It is cleared first so that the returned state says what
        // the page did with the event.
        event.ignore();
        page->onSceneMouseEvent(&event);
        return event.isAccepted();
    };
    QVERIFY(send(QEvent::GraphicsSceneMousePress, start, Qt::LeftButton));
    send(QEvent::GraphicsSceneMouseMove, start + QPointF(30, 20), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, start + QPointF(30, 20), Qt::NoButton);
    QVERIFY(!changes.isEmpty());
    const QPointF centre = page->item()->miniatureParameters().value("shapeParameters").toMap().value("center").toPointF();
    // The recorded centre is measured from the picture's top left corner and not from the item's
    // origin: half of 400 x 300 is (200, 150), plus the drag of (30, 20).
    QCOMPARE(centre, QPointF(230, 170));
    // Nothing runs, and the pixel read-out stays off.
    QTest::qWait(150);
    QCOMPARE(requests.count(), 0);
    QCOMPARE(positions.count(), 0);
}

// Sends real widget events through the view, unlike the test before it, so the view's own press
// handling takes part. Comparing hides the overlay, which makes the overlay's visibility the sign
// that a press was taken for a compare.
void TestMiniature::draggingTheShapeDoesNotCompare()
{
    PageEditor editor(checkerPhoto(400, 300));
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature");
    QVERIFY(pageSettled(page.get()));
    QWidget* viewport = editor.area->view()->viewport();
    const QPoint centre = editor.area->view()->mapFromScene(page->item()->band()->mapToScene(QPointF(0, 0)));
    // A point outside the viewport would make the press miss the shape and the visibility checks
    // pass for no reason.
    QVERIFY(viewport->rect().contains(centre));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(page->item()->isVisible());
    QTest::mouseMove(viewport, centre + QPoint(10, 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre + QPoint(10, 5));
    QVERIFY(page->item()->isVisible());
    // The compare button still shows the original.
    QTest::mousePress(page->compareButton(), Qt::LeftButton);
    QVERIFY(!page->item()->isVisible());
    QTest::mouseRelease(page->compareButton(), Qt::LeftButton);
    QVERIFY(page->item()->isVisible());
}

// What the sliders and the shape show when a page is opened on a stored action. The contrast
// column holds the slider's value: a stored 60 gives (60 + 100) / 2 = 80, and a missing or
// infinite one gives 50, the place of parameter 0.
void TestMiniature::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("contrast");
    QTest::addColumn<int>("shape");
    EditorGradientRubberBand band;
    band.setRect(QRectF(-40, -30, 80, 60));
    band.setMode(1);
    const QVariantMap linear{{"mode", "shape"}, {"shapeParameters", band.parameters()}};
    QTest::newRow("in range") << QVariantMap{{"mode", "all"}, {"amount", 80}, {"contrast", 60}, {"miniatureParameters", linear}}
                              << 80.0 << 80.0 << 1;
    QTest::newRow("beyond the ranges") << QVariantMap{{"amount", 900}, {"contrast", 900}} << 100.0 << 100.0 << 0;
    // A contrast of -900 is cut to -100, which is slider 0; the upper row is cut to 100 in the
    // same way. Neither holds a shape, so both open circular.
    QTest::newRow("below the ranges") << QVariantMap{{"amount", -900}, {"contrast", -900}} << 0.0 << 0.0 << 0;
    QTest::newRow("not finite") << QVariantMap{{"amount", NaN}, {"contrast", Inf}} << 0.0 << 50.0 << 0;
    // An unknown shape mode falls back to the circular one without touching the stored amount.
    QTest::newRow("broken shape") << QVariantMap{{"amount", 20}, {"miniatureParameters", QVariantMap{{"shapeParameters", QVariantMap{{"mode", 7}}}}}}
                                  << 20.0 << 50.0 << 0;
}

void TestMiniature::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, amount);
    QFETCH(double, contrast);
    QFETCH(int, shape);
    PageEditor editor(checkerPhoto(80, 60));
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature", ActionProperty("Miniature", stored));
    QVERIFY(page);
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->contrastBox()->value(), contrast);
    QCOMPARE(page->item()->shapeMode(), shape);
    QCOMPARE(page->shapeTabs()->currentId(), shape);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY(!page->previewResultImage().isNull());
}

// The preview is built in two runs, while applying records a single step with the mode "all" that
// does both and carries the shape. Replaying that step on the same photo must give the same
// pixels, or a macro would not repeat the edit.
void TestMiniature::applyRecordsAndReplays()
{
    const QImage photo = checkerPhoto(160, 120);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature");
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY(!page->previewResultImage().isNull());
    page->shapeTabs()->buttonGroup()->button(2)->click();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The opened photo is the first history entry, so a count of 2 means the applied step has
    // arrived. The full-size run is asynchronous, hence the long timeout.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("Miniature"));
    QCOMPARE(recorded.value("mode").toString(), QStringLiteral("all"));
    QCOMPARE(recorded.value("amount").toInt(), 50);
    QCOMPARE(recorded.value("contrast").toInt(), 0);
    QCOMPARE(recorded.value("miniatureParameters").toMap().value("shapeParameters").toMap().value("mode").toInt(), 2);
    const QImage result = editor.area->currentImage();
    QCOMPARE(result.size(), photo.size());
    QVERIFY(result != photo);
    // A macro step of the recorded action draws the same picture.
    QCOMPARE(replayThroughMacroTable(recorded, photo), result.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("Miniature")->isPlaceholder());
    QVERIFY(!page->isActive());
}

// An apply pressed while the preview is still being made does nothing: the history keeps its one
// entry and the page stays open. Once the preview is there the same click goes through.
void TestMiniature::applyWaitsForThePreview()
{
    PageEditor editor(checkerPhoto(160, 120));
    auto page = openShownPage<EditorPropertyMiniature>(editor, "Miniature");
    HistoryManager* history = editor.area->historyManager();
    // The case only holds while a run is pending; with an idle page the click would simply apply.
    QVERIFY(page->runsInFlight() > 0);
    page->applyButton()->click();
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(history->count(), 1);
    QVERIFY(page->isActive());
    QTRY_VERIFY(!page->previewResultImage().isNull());
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    QCOMPARE(editor.area->currentImage().size(), QSize(160, 120));
}

// Opens a page outside the editor to edit a recorded step, once with a picture and once with a
// null one. With a picture the shape is scaled to it; without one there is nothing to scale to,
// and the recorded shape must come back unchanged.
void TestMiniature::standaloneKeepsTheRecordedShape()
{
    EditorGradientRubberBand band;
    band.setRect(QRectF(-40, -30, 80, 60));
    band.setMode(1);
    const QVariantMap shape{{"mode", "shape"}, {"inverted", false}, {"size", QSizeF(80, 60)}, {"shapeParameters", band.parameters()}};
    const ActionProperty step("Miniature", {{"mode", "all"}, {"amount", 70}, {"contrast", 20}, {"miniatureParameters", shape}});
    for (const QSize& size : {QSize(160, 120), QSize()}) {
        // The page receives the address of this picture. Declared before the page, it is also
        // destroyed after it.
        QImage source = size.isValid() ? checkerPhoto(size.width(), size.height()) : QImage();
        std::unique_ptr<EditorPropertyMiniature> page(
            qobject_cast<EditorPropertyMiniature*>(EditorPropertyFactory::create("Miniature", nullptr, nullptr)));
        QVERIFY(page);
        page->showStandalone(step, &source);
        const ActionProperty built = page->buildActionProperty(true);
        QCOMPARE(built.value("amount").toInt(), 70);
        QCOMPARE(built.value("contrast").toInt(), 20);
        const QVariantMap kept = built.value("miniatureParameters").toMap();
        const QVariantMap parameters = kept.value("shapeParameters").toMap();
        QCOMPARE(parameters.value("mode").toInt(), 1);
        if (size.isValid()) {
            // Laid on the step's picture: the same shape at twice the size.
            QCOMPARE(kept.value("size").toSizeF(), QSizeF(size));
            // From 80 x 60 to 160 x 120 is a factor of 2 in both directions, so the linear shape's
            // inner distance doubles. For this mode it is read as one number, where the circular
            // shape holds a point.
            QCOMPARE(parameters.value("innerPoint").toDouble(), 2 * band.linearInner());
        } else {
            QCOMPARE(kept, shape);
        }
    }
}

// The pages are widgets, so the test needs a full application object. The .moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMiniature)
#include "tst_miniature.moc"
