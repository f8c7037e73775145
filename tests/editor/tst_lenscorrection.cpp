/*
 * Tests the lens correction at two levels: the worker run directly on generated pictures, and the
 * editor page driven through its controls while a QSignalSpy catches its requests. The worker
 * tests rebuild steps with a separate worker or a brush composition and demand equal pixels. The
 * page tests follow a value from slider or stored action to request, preview and grid, and finally
 * to the history entry and its replay. The background brush setting outlives a page, so it is
 * emptied before each test. A spy must be attached before the change it counts, and the page must
 * settle before its preview is read.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/ComposeOverBackgroundBrush.h"
#include "editor/basic/EditorLensCorrectionItem.h"
#include "editor/basic/EditorPropertyLensCorrection.h"
#include "editor/basic/FilterLensCorrectionWorker.h"
#include "editor/basic/FilterPerspectiveWorker.h"
#include "editor/workers/FilterChromaticAberrationWorker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The setting that keeps the page's background brush: read when a page opens, written back when it
// is deactivated.
const QString BackKey = QStringLiteral("Editor/Filter.TransformBack");
// qRgb() sets alpha to 255, so a filled pixel can be compared with these values directly.
const QRgb Red = qRgb(230, 20, 20);
const QRgb Blue = qRgb(20, 40, 220);
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Gives the text form in which a brush travels, both as the "backgroundBrush" parameter and as the
// value under BackKey.
QString solid(QRgb colour, int opacity = 255)
{
    return CoBrush(QColor(colour), QString(), opacity).toString();
}

// Builds a new worker for each call, so no correction cached by an earlier call can leak into the
// result. The 2 passed on is the band count that sameOnAnyBandCount() varies.
QImage correct(const QImage& photo, const QVariantMap& parameters)
{
    FilterLensCorrectionWorker worker;
    return runWorker(worker, 2, photo, parameters);
}

// Counts pixels of alpha 0. Half-transparent ones, such as a softened edge, are not counted, so a
// result of 0 does not mean that the picture is opaque.
int clearPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) == 0;
    return n;
}

} // namespace

class TestLensCorrection : public QObject {
    Q_OBJECT
private slots:
    // Has to run before the first QSignalSpy, which can store only signal arguments whose types
    // Qt's meta-type system knows.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // QtTest calls this before each test function and data row. Without it the brush that one page
    // stores on leaving would be the next page's starting brush.
    void init() { CoConfigStore::setValue(BackKey, QString()); }

    void nothingToCorrectIsTheSource();
    void colourStepsAreTheAberrationWorkers();
    void distortionUncoversTheFill_data();
    void distortionUncoversTheFill();
    void perspectiveStepGrows();
    void backgroundAloneReusesTheCorrection();
    void sameOnAnyBandCount();
    void oddParameters_data();
    void oddParameters();
    void gridIsDashedInsideItsRect();

    void opensOnItsDefaults();
    void controlsWriteTheirParameters();
    void cropModeHidesTheFill();
    void compareHidesTheGrid();
    void storedActions_data();
    void storedActions();
    void applyRecordsAndReplays();
};

void TestLensCorrection::nothingToCorrectIsTheSource()
{
    const QImage photo = generatedPicture(40, 30, 3);
    // Crop and keepOriginalSize are on although every strength is zero: the two flags alone must
    // not resample or resize the picture.
    QCOMPARE(correct(photo, {{"distortion", 0}, {"perspectiveX", 0.0}, {"perspectiveY", 0.0}, {"angle", 0.0},
                             {"crop", true}, {"keepOriginalSize", true}, {"size", 0.0}}),
             photo);
    // An opaque photo hides any fill.
    const QImage opaque = filledPhoto(QSize(30, 20), Red);
    QCOMPARE(correct(opaque, {{"distortion", 0}, {"backgroundBrush", solid(Blue)}}), opaque);
}

void TestLensCorrection::colourStepsAreTheAberrationWorkers()
{
    const QImage photo = generatedPicture(60, 40, 7);
    // Both colour strengths go in one map, with opposite signs, so the lens worker has to combine
    // them just as the aberration worker does.
    const QVariantMap fringe{{"redcyan", 40}, {"blueyellow", -30}};
    FilterChromaticAberrationWorker aberration;
    const QImage expected = runWorker(aberration, 2, photo, fringe);
    const QImage out = correct(photo, fringe);
    QCOMPARE(out, expected);
    // Without this check the test would also pass if both workers returned the photo untouched.
    QVERIFY(out != photo);
}

void TestLensCorrection::distortionUncoversTheFill_data()
{
    QTest::addColumn<int>("amount");
    // Both signs are needed because the distortion profile uses a different formula for negative
    // strengths, and the uncovered pixels lie in different places.
    QTest::newRow("pincushion") << 60;
    QTest::newRow("barrel") << -60;
}

void TestLensCorrection::distortionUncoversTheFill()
{
    QFETCH(int, amount);
    const QImage photo = filledPhoto(QSize(80, 60), Red);
    // No crop is requested here, so the frame keeps its size and the parts that no source pixel
    // maps to stay transparent.
    const QImage bare = correct(photo, {{"distortion", amount}});
    QCOMPARE(bare.size(), photo.size());
    QVERIFY(bare != photo);
    QVERIFY(channelsWithinAlpha(bare));
    const int clear = clearPixels(bare);
    // Makes sure there is something to fill; otherwise the zero count below would prove nothing.
    QVERIFY(clear > 0);
    // What the lens leaves clear takes the fill; a fill of opacity 0 paints nothing.
    const QImage filled = correct(photo, {{"distortion", amount}, {"backgroundBrush", solid(Blue)}});
    QCOMPARE(clearPixels(filled), 0);
    // Pins the fill as the last step: correcting with a brush equals correcting without one and
    // then composing the result over that brush. The cached correction can be reused for a new
    // brush for the same reason.
    QCOMPARE(filled, composeOverBackgroundBrush(bare, {{"backgroundBrush", solid(Blue)}}));
    QCOMPARE(correct(photo, {{"distortion", amount}, {"backgroundBrush", solid(Blue, 0)}}), bare);
}

void TestLensCorrection::perspectiveStepGrows()
{
    // The keystone step moves the near edge out.
    const QImage photo = filledPhoto(QSize(400, 300), Red);
    // The map has no "p_mode". The comparison below holds only if the lens worker runs its
    // perspective step in mode 1 by itself.
    const QVariantMap parameters{{"perspectiveX", 0.5}};
    FilterPerspectiveWorker perspective;
    QVariantMap growing = parameters;
    growing.insert("p_mode", 1);
    const QImage expected = runWorker(perspective, 2, photo, growing);
    // A fixed size beside the worker comparison, as two results that both failed to grow from 400
    // x 300 would still be equal.
    QCOMPARE(expected.size(), QSize(682, 724));
    QCOMPARE(correct(photo, parameters), expected);
}

void TestLensCorrection::backgroundAloneReusesTheCorrection()
{
    const QImage photo = generatedPicture(70, 50, 9);
    FilterLensCorrectionWorker worker;
    const QVariantMap first{{"distortion", 50}, {"angle", 3.0}, {"backgroundBrush", solid(Blue)}};
    // Nothing has run yet, so even a valid request must not be reported as cached.
    QVERIFY(!worker.hasCachedImage(first, photo.size()));
    const QImage a = runWorker(worker, 2, photo, first);
    QVariantMap second = first;
    second.insert("backgroundBrush", solid(Red));
    // The brush is not part of what identifies a cached correction, but the photo size is: one
    // column more, 71 instead of 70, is a miss.
    QVERIFY(worker.hasCachedImage(second, photo.size()));
    QVERIFY(!worker.hasCachedImage(second, QSize(71, 50)));
    // Runs on the worker that already holds the correction. The result must show the new brush and
    // equal that of a worker with no cache at all.
    const QImage b = runWorker(worker, 2, photo, second);
    QVERIFY(a != b);
    FilterLensCorrectionWorker fresh;
    QCOMPARE(b, runWorker(fresh, 2, photo, second));
    QVariantMap other = first;
    // One step of distortion, 50 to 49, is enough to make the cached correction unusable.
    other.insert("distortion", 49);
    QVERIFY(!worker.hasCachedImage(other, photo.size()));
    // An empty QVariant drops the cached picture, so the request that filled the cache misses too.
    worker.resetCache(QVariant());
    QVERIFY(!worker.hasCachedImage(first, photo.size()));
}

void TestLensCorrection::sameOnAnyBandCount()
{
    FilterLensCorrectionWorker worker;
    // Sets colour, distortion, perspective, rotation, crop and fill together, so a seam between
    // bands in any of these steps would show in the comparison.
    const QVariantMap parameters{{"redcyan", 20},      {"blueyellow", 15},         {"distortion", -40},
                                 {"perspectiveX", 0.2}, {"perspectiveY", -0.1},     {"angle", 2.0},
                                 {"crop", true},        {"keepOriginalSize", true}, {"backgroundBrush", solid(Blue)}};
    // A fresh worker each time, so the cache does not hide a band-count difference.
    const QImage photo = generatedPicture(90, 60, 4);
    FilterLensCorrectionWorker one, many;
    const QImage a = runWorker(one, 1, photo, parameters);
    const QImage b = runWorker(many, 5, photo, parameters);
    // Two null images compare equal, so a run that failed on both workers would otherwise pass.
    QVERIFY(!a.isNull());
    QCOMPARE(a, b);
    QVERIFY(channelsWithinAlpha(a));
}

void TestLensCorrection::oddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // An invalid size, QSize(-1, -1), tells the test not to check the size of the result.
    QTest::addColumn<QSize>("size");
    QTest::newRow("nothing") << QVariantMap{} << QSize(50, 30);
    // NaN fails every ordered comparison, so a plain range clamp can let it through; the picture
    // must still keep its 50 x 30 size.
    QTest::newRow("NaN everywhere") << QVariantMap{{"distortion", NaN}, {"redcyan", NaN}, {"perspectiveX", NaN}, {"angle", NaN}}
                                    << QSize(50, 30);
    QTest::newRow("infinite") << QVariantMap{{"distortion", Inf}, {"blueyellow", -Inf}, {"perspectiveY", Inf}} << QSize(50, 30);
    // Converting a double outside the int range to int is undefined in C++, so such a strength has
    // to be limited before it becomes an integer.
    QTest::newRow("huge strengths") << QVariantMap{{"distortion", 1.0e300}, {"redcyan", -1.0e300}, {"blueyellow", 1e18}}
                                    << QSize(50, 30);
    // The low 32 bits of 1 << 40 are all zero, so cutting the value down to int would give 0
    // rather than the nearest limit.
    QTest::newRow("beyond int") << QVariantMap{{"distortion", qint64(1) << 40}, {"redcyan", -(qint64(1) << 40)}} << QSize(50, 30);
    // The size is left open here because a perspective step may change it; what counts is that the
    // call returns with valid premultiplied pixels.
    QTest::newRow("huge tilt") << QVariantMap{{"perspectiveX", 1.0e300}, {"crop", true}} << QSize(-1, -1);
    // By QVariant's own conversions "x" becomes the number 0, while "z" becomes true, since only
    // an empty text, "0" and "false" give false.
    QTest::newRow("text everywhere")
        << QVariantMap{{"distortion", "x"}, {"crop", "z"}, {"redcyan", "y"}, {"backgroundBrush", 7}} << QSize(50, 30);
    // Holds an invalid percent escape, an empty pair, a pair with no name and a negative opacity.
    QTest::newRow("broken brush text") << QVariantMap{{"distortion", 30}, {"backgroundBrush", "type=%zz&&=opacity=-5"}}
                                       << QSize(50, 30);
}

void TestLensCorrection::oddParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    const QImage out = correct(generatedPicture(50, 30, 2), parameters);
    if (size.isValid())
        QCOMPARE(out.size(), size);
    // Holds for a null result as well as for a picture, so this line alone does not prove that
    // something was produced.
    QVERIFY(channelsWithinAlpha(out));
}

void TestLensCorrection::gridIsDashedInsideItsRect()
{
    EditorLensCorrectionItem item(nullptr);
    item.setItemSize(QSize(101, 81));
    // The rectangle is centred by integer halves: 101 / 2 = 50 and 81 / 2 = 40, so an odd size has
    // its extra pixel on the right and at the bottom.
    QCOMPARE(item.boundingRect(), QRectF(-50, -40, 101, 81));
    // Leaves 20 pixels free on each side of the 101 x 81 item, so that painting outside its
    // rectangle lands on the canvas and is seen.
    QImage canvas(141, 121, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.translate(70, 60);
        item.draw(&painter, item.boundingRect());
    }
    // Nothing outside the rectangle; the first horizontal line (y = top + dy + 1) is dashed.
    int inside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool painted = qAlpha(canvas.pixel(x, y)) != 0;
            // The item's rectangle moved by (70, 60): x from -50 + 70 = 20 up to 120, y from -40 +
            // 60 = 20 up to 100.
            const bool within = x >= 20 && x < 121 && y >= 20 && y < 101;
            if (painted)
                QVERIFY2(within, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            inside += painted;
        }
    }
    QVERIFY(inside > 0);
    // The first line lies an eighth down the height less 2: -40 + 9.875 = -30.125, cut to -30,
    // plus 1 and the shift of 60 gives row 31.
    const int lineY = 60 + int(-40 + 79 * 0.125) + 1;
    int on = 0, off = 0;
    // Thirty neighbouring pixels of that row must hold both dashes and gaps; a solid line would
    // leave off at 0.
    for (int x = 30; x < 60; ++x)
        (qAlpha(canvas.pixel(x, lineY)) != 0 ? on : off) += 1;
    QVERIFY(on > 0 && off > 0);
    // Between the lines the photo stays visible.
    QCOMPARE(qAlpha(canvas.pixel(25, 25)), 0);
}

void TestLensCorrection::opensOnItsDefaults()
{
    PageEditor editor(filledPhoto(QSize(80, 60), Red));
    // Made by the factory instead of openShownPage(), so that a spy can be attached before
    // activate() sends the first request. The page is declared after the editor and therefore
    // destroyed before it.
    std::unique_ptr<EditorPropertyLensCorrection> page(qobject_cast<EditorPropertyLensCorrection*>(
        EditorPropertyFactory::create("LensCorrection", editor.area, editor.area)));
    // qobject_cast gives null for another class, so this also catches a factory that returns the
    // wrong page.
    QVERIFY(page);
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(!page->splitToggle());
    QVERIFY(!page->presetsButton());
    QVERIFY(!page->resetButton());
    QVERIFY(page->gridItem());
    for (CoSliderBox* box : {page->distortionBox(), page->horizontalBox(), page->verticalBox(), page->rotationBox()}) {
        QCOMPARE(box->minimum(), -100.0);
        QCOMPARE(box->maximum(), 100.0);
    }
    QCOMPARE(page->cropModeBox()->count(), 3);
    QStringList icons;
    for (CoIconButton* button : page->contentFrame()->findChildren<CoIconButton*>()) {
        if (button->property("_style").toString() == QLatin1String("minIcon"))
            icons << button->iconName();
    }
    // Sorted so that the check does not depend on the order in which findChildren() meets the
    // buttons.
    icons.sort();
    QCOMPARE(icons, QStringList({"editor_lc_distortion_01", "editor_lc_distortion_02", "editor_lc_horizontal_01",
                                 "editor_lc_horizontal_02", "editor_lc_rotation_01", "editor_lc_rotation_02",
                                 "editor_lc_vertical_01", "editor_lc_vertical_02"}));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QTRY_COMPARE(requests.count(), 1);
    // Index 0 is no crop, 1 is crop, and 2 is crop that keeps the original size.
    QCOMPARE(page->cropModeBox()->currentIndex(), 2);
    for (CoSliderBox* box : {page->distortionBox(), page->horizontalBox(), page->verticalBox(), page->rotationBox()})
        QCOMPARE(box->value(), 0.0);
    QVERIFY(page->showGridBox()->isChecked());
    // The box is hidden yet checked, and its checked state still decides whether the grid is
    // drawn. isHidden() reports the widget's own state, whatever its parents do.
    QVERIFY(page->showGridBox()->isHidden());
    QVERIFY(page->brushButton()->isHidden());
    QVERIFY(page->gridItem()->isVisible());
    QVERIFY(page->gridItem()->scene());
    // Scene coordinates have the picture's centre at the origin, so 80 x 60 starts at (-40, -30).
    QCOMPARE(page->gridItem()->rect(), QRectF(-40, -30, 80, 60));
    QVERIFY(!page->applyButton()->isEnabled());
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.name(), QStringLiteral("LensCorrection"));
    QCOMPARE(sent.text(), QStringLiteral("filter/lenscorrection"));
    QCOMPARE(sent.value("distortion").toInt(), 0);
    QCOMPARE(sent.value("crop").toBool(), true);
    QCOMPARE(sent.value("keepOriginalSize").toBool(), true);
    // The type is checked as well as the value, because an int 0 would pass the comparison below.
    QCOMPARE(int(sent.value("size").userType()), int(QMetaType::Double));
    QCOMPARE(sent.value("size").toDouble(), 0.0);
    // While cropping, the brush is sent with opacity 0, so it paints nothing.
    QCOMPARE(CoBrush(sent.value("backgroundBrush").toString()).opacity(), 0);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage().size(), QSize(80, 60));

    page->deactivate();
    // Leaving the page must take the grid out of the scene, or it would stay over the picture for
    // the next page.
    QVERIFY(!page->gridItem()->scene());
    QVERIFY(page->previewResultImage().isNull());
}

void TestLensCorrection::controlsWriteTheirParameters()
{
    PageEditor editor(generatedPicture(80, 60, 3));
    auto page = openShownPage<EditorPropertyLensCorrection>(editor, "LensCorrection");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    // Attached after the page has settled, so the opening request is not counted and index 0 is
    // the first slider change.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Waiting after each change keeps the requests apart. The scales differ: rotation is divided
    // by 10 (100 to 10.0), the two tilts by 100 (-50 to -0.5), and distortion is sent as it is.
    page->rotationBox()->setValue(100);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("angle").toDouble(), 10.0);
    QVERIFY(page->applyButton()->isEnabled());
    page->horizontalBox()->setValue(-50);
    QTRY_COMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("perspectiveX").toDouble(), -0.5);
    page->verticalBox()->setValue(25);
    QTRY_COMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 2).value("perspectiveY").toDouble(), 0.25);
    page->distortionBox()->setValue(-70);
    QTRY_COMPARE(requests.count(), 4);
    QCOMPARE(sentAt(requests, 3).value("distortion").toInt(), -70);
    QVERIFY(pageSettled(page.get()));
    // The grid covers the corrected picture.
    QCOMPARE(page->gridItem()->rect().size(), QSizeF(page->previewResultImage().size()));

    for (CoSliderBox* box : {page->distortionBox(), page->horizontalBox(), page->verticalBox(), page->rotationBox()})
        box->setValue(0);
    // Four sliders set back without waiting still give four requests, 4 + 4 = 8. With all of them
    // at 0 there is nothing to apply.
    QTRY_COMPARE(requests.count(), 8);
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
}

void TestLensCorrection::cropModeHidesTheFill()
{
    // Must be stored before the page opens, which is when the page takes its brush from the
    // setting.
    CoConfigStore::setValue(BackKey, solid(Blue));
    PageEditor editor(filledPhoto(QSize(80, 60), Red));
    auto page = openShownPage<EditorPropertyLensCorrection>(editor, "LensCorrection");
    QVERIFY(pageSettled(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->cropModeBox()->setCurrentIndex(0);
    QTRY_COMPARE(requests.count(), 1);
    QVERIFY(!page->brushButton()->isHidden());
    QCOMPARE(sentAt(requests, 0).value("crop").toBool(), false);
    QCOMPARE(CoBrush(sentAt(requests, 0).value("backgroundBrush").toString()).color(), QColor(Blue));
    page->distortionBox()->setValue(60);
    QTRY_COMPARE(requests.count(), 2);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(clearPixels(page->previewResultImage()), 0);
    // The corner is among the pixels this distortion uncovers, so it shows the brush colour at
    // full alpha.
    QCOMPARE(page->previewResultImage().pixel(0, 0), Blue);

    page->cropModeBox()->setCurrentIndex(1);
    QTRY_COMPARE(requests.count(), 3);
    QVERIFY(page->brushButton()->isHidden());
    const ActionProperty cropped = sentAt(requests, 2);
    QCOMPARE(cropped.value("crop").toBool(), true);
    QCOMPARE(cropped.value("keepOriginalSize").toBool(), false);
    // Only the opacity of the sent brush is zeroed; its colour survives, so switching back to no
    // crop can bring the same fill back.
    const CoBrush sentBrush(cropped.value("backgroundBrush").toString());
    QCOMPARE(sentBrush.opacity(), 0);
    QCOMPARE(sentBrush.color(), QColor(Blue));
    QVERIFY(pageSettled(page.get()));
    // The button keeps its brush, which goes back to the setting on leaving.
    page->deactivate();
    QCOMPARE(CoBrush(CoConfigStore::stringValue(BackKey)).color(), QColor(Blue));
    // The zero opacity belongs to the request alone. If it reached the setting, the next page
    // would open with an invisible fill.
    QVERIFY(CoBrush(CoConfigStore::stringValue(BackKey)).opacity() != 0);
}

void TestLensCorrection::compareHidesTheGrid()
{
    PageEditor editor(filledPhoto(QSize(60, 40), Red));
    auto page = openShownPage<EditorPropertyLensCorrection>(editor, "LensCorrection");
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->gridItem()->isVisible());
    QTest::mousePress(page->compareButton(), Qt::LeftButton);
    QVERIFY(!page->gridItem()->isVisible());
    QTest::mouseRelease(page->compareButton(), Qt::LeftButton);
    QVERIFY(page->gridItem()->isVisible());
    // click() needs an enabled button, not a visible one, so it works on the hidden box.
    page->showGridBox()->click();
    QVERIFY(!page->gridItem()->isVisible());
    // Ending a comparison restores the grid according to the box, so a grid that was switched off
    // must not return.
    page->compareImage(false);
    QVERIFY(!page->gridItem()->isVisible());
}

void TestLensCorrection::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    // Expected slider values in the order distortion, horizontal, vertical, rotation.
    QTest::addColumn<QVector<double>>("sliders");
    QTest::addColumn<int>("mode");
    // The reverse of the scales used for sending: 0.4 becomes 40, -0.2 becomes -20 and an angle of
    // -2.5 becomes -25.
    QTest::newRow("crop without keeping the size")
        << QVariantMap{{"distortion", 30}, {"perspectiveX", 0.4}, {"perspectiveY", -0.2}, {"angle", -2.5},
                       {"crop", true}, {"keepOriginalSize", false}, {"backgroundBrush", solid(Red)}}
        << QVector<double>{30, 40, -20, -25} << 1;
    QTest::newRow("keep the size") << QVariantMap{{"distortion", -5}, {"crop", true}, {"keepOriginalSize", true}}
                                   << QVector<double>{-5, 0, 0, 0} << 2;
    // Without crop, keepOriginalSize has no effect on the mode: it is true here and the index is
    // still 0.
    QTest::newRow("no crop") << QVariantMap{{"angle", 1.0}, {"crop", false}, {"keepOriginalSize", true},
                                            {"backgroundBrush", solid(Red)}}
                             << QVector<double>{0, 0, 0, 10} << 0;
    // Scaled first and then limited: 5 becomes 500 and stops at 100. With no crop entry the mode
    // is 0.
    QTest::newRow("beyond the ranges")
        << QVariantMap{{"distortion", 1.0e12}, {"perspectiveX", 5}, {"perspectiveY", -5}, {"angle", 99}}
        << QVector<double>{100, 100, -100, 100} << 0;
    // Infinite values go to 0 like NaN, not to the nearest end of the slider.
    QTest::newRow("not finite") << QVariantMap{{"distortion", NaN}, {"perspectiveX", NaN}, {"perspectiveY", Inf},
                                               {"angle", -Inf}}
                                << QVector<double>{0, 0, 0, 0} << 0;
}

void TestLensCorrection::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVector<double>, sliders);
    QFETCH(int, mode);
    PageEditor editor(filledPhoto(QSize(40, 30), Blue));
    auto page = openShownPage<EditorPropertyLensCorrection>(editor, "LensCorrection",
                                                            ActionProperty("LensCorrection", stored));
    QVERIFY(page);
    QCOMPARE(page->distortionBox()->value(), sliders[0]);
    QCOMPARE(page->horizontalBox()->value(), sliders[1]);
    QCOMPARE(page->verticalBox()->value(), sliders[2]);
    QCOMPARE(page->rotationBox()->value(), sliders[3]);
    QCOMPARE(page->cropModeBox()->currentIndex(), mode);
    QCOMPARE(page->brushButton()->isHidden(), mode != 0);
    // Also checked in the cropping row, where the button is hidden but must still hold the stored
    // brush.
    if (stored.contains("backgroundBrush"))
        QCOMPARE(page->brushButton()->coBrush().color(), QColor(Red));
    bool moved = false;
    for (double v : sliders)
        moved = moved || v != 0;
    // Apply depends on the sliders alone; a stored crop mode or brush does not enable it.
    QCOMPARE(page->applyButton()->isEnabled(), moved);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->previewResultImage().isNull());
}

void TestLensCorrection::applyRecordsAndReplays()
{
    const QImage photo = generatedPicture(60, 40, 5);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLensCorrection>(
        editor, "LensCorrection",
        ActionProperty("LensCorrection", {{"distortion", 40}, {"angle", 2.0}, {"crop", false},
                                          {"backgroundBrush", solid(Blue)}}));
    QVERIFY(pageSettled(page.get()));
    // Kept before applying, as the reference for both the applied picture and the replayed one.
    const QImage preview = page->previewResultImage();
    QVERIFY(!preview.isNull());
    QVERIFY(preview != photo);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history starts with one entry for the opened picture, so the applied correction is the
    // second, at index 1. Applying finishes later, hence the wait of up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("LensCorrection"));
    QCOMPARE(editor.area->currentImage(), preview);
    // Replays the recorded parameters on the original photo, so whatever shapes the preview has to
    // be in the history entry.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("LensCorrection")->isPlaceholder());
}

// Starts a full GUI application, which the page's widgets need.
QTEST_MAIN(TestLensCorrection)
#include "tst_lenscorrection.moc"
