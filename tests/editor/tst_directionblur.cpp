/*
 * Tests the directional shadow at three levels: the rotate kernels, the canvas and image
 * functions, and the worker and editor page. The lower tests compare pixels with hand-worked
 * values or with a plain reference loop, while the page tests compare the page's result with a
 * worker run on the same parameters. Screen size, vector lanes and thread count are set through
 * static calls or free functions and outlive a test, so whoever changes one has to put it back.
 * The page computes in the background, so its tests poll until a result has settled before they
 * read it.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/math/Geometry.h"
#include "common/pickers/CoGradientCurveButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/render/DirectionShadow.h"
#include "editor/lines/EditorPropertyDirectionBlur.h"
#include "editor/lines/FilterDirectionBlurWorker.h"
#include "editor/render/LongShadowExtrusion.h"
#include "common/pickers/Curve.h"
#include "imageworker/ImageSamplers.h"
#include "imageworker/RotateKernels.h"
#include "imageworker/ThreadUtil.h"
#include "TestSupport.h"

#include <QButtonGroup>
#include <QLinearGradient>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A black square of even size with one white pixel: even sizes turn by right angles exactly.
QImage dot(int size, const QPoint& at)
{
    // The ground is opaque black, so premultiplied and plain ARGB hold the same values and just
    // the one white pixel casts a trail.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff000000u);
    image.setPixel(at, 0xffffffffu);
    return image;
}

// Works for Grayscale8 and ARGB32 alike. For equal channels v, qGray gives (11v + 16v + 5v) / 32 =
// v, so the stored grey comes back unchanged.
int greyAt(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// Red and white share a full red channel and differ in green and blue, so green alone tells how
// far along the gradient a pixel was coloured.
QGradient redToWhite()
{
    QLinearGradient g;
    g.setColorAt(0.0, Qt::red);
    g.setColorAt(1.0, Qt::white);
    return g;
}

} // namespace

// init and cleanup run around each data row, not just around each test function, so the settings
// they restore do not leak from one row into the next.
class TestDirectionBlur : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Has to come before any test, since a signal spy can store just those argument types that
        // the meta type system knows.
        ActionProperty::registerMetaType();
        // The curve presets ship in the resource bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }
    // A fixed screen size keeps the page's layout from depending on the display the tests run on;
    // cleanup ends it with an empty size.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup()
    {
        EditorPropertyWidget::setScreenSizeOverride(QSize());
        // Restores eight lanes even when greyTurnIsTheBilinearFormula fails halfway, because QFAIL
        // returns before that test's own reset.
        setRotateVectorLanes(8);
    }

    void canvasGeometry_data();
    void canvasGeometry();
    void longShadowCanvasOfASilhouette();
    void badCanvasLengths_data();
    void badCanvasLengths();
    void storedCurveAndPresetGiveOneCanvas();
    void canvasAtAngleZero();
    void trailsFollowTheAngle_data();
    void trailsFollowTheAngle();
    void gradientTrailsAreColoured();
    void defaultsLayTranslucentRed();
    void fractionalAngleTruncates();
    void turnsAreBandIndependent();
    void turningKernels();
    void greyTurnIsTheBilinearFormula_data();
    void greyTurnIsTheBilinearFormula();
    void cancelBeforeAnyRunCloses();
    void badInput_data();
    void badInput();

    void pageOpens();
    void pageLoadsStoredAction();
    void cancelledRunRestoresType();
    void pageApplies();
};

void TestDirectionBlur::canvasGeometry_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("trail");
    QTest::newRow("angle 0") << QSize(10, 6) << 5.0 << 0.0 << 5;
    // The trail is the length rounded up: 0.1 becomes 1 column and 3.5 in the next row becomes 4.
    QTest::newRow("a radius below 1 adds one column") << QSize(10, 6) << 0.1 << 0.0 << 1;
    QTest::newRow("a quarter turn swaps the sides") << QSize(10, 6) << 3.5 << 90.0 << 4;
    QTest::newRow("45 degrees") << QSize(20, 10) << 12.0 << 45.0 << 12;
}

void TestDirectionBlur::canvasGeometry()
{
    QFETCH(QSize, source);
    QFETCH(double, length);
    QFETCH(double, angle);
    QFETCH(int, trail);
    // The expected box comes from the shared geometry helper, so these rows fix the padding and
    // the trail around it. longShadowCanvasOfASilhouette pins a complete size in plain numbers.
    const QSizeF box = rotatedBoundingSize(source.width(), source.height(), angle);
    // Each side is rounded up and gains two pixels: 10 x 6 unturned spans 11 x 7, hence pw = 13
    // and ph = 9.
    const int pw = int(std::ceil(box.width())) + 2, ph = int(std::ceil(box.height())) + 2;
    const DirectionShadowGeometry g = directionShadowGeometry(source, length, angle);
    QCOMPARE(g.trailColumns, trail);
    // Just the width grows by the trail, because the trail runs along the canvas rows whatever the
    // angle: at angle 0 and length 5 the canvas is 13 + 5 = 18 columns by 9 rows.
    QCOMPARE(g.canvasSize(), QSize(pw + trail, ph));
    // Both divisions are on integers, so a width of 13 gives 6 and not 6.5. The centre is that of
    // the padded box and leaves the trail columns out.
    QCOMPARE(g.canvasCentre(), QPointF(pw / 2, ph / 2));
    QImage photo(source, QImage::Format_ARGB32_Premultiplied);
    photo.fill(0xff808080u);
    QCOMPARE(directionShadowCanvas(photo, length, angle, QString()).size(), QSize(pw + trail, ph));
    QCOMPARE(directionGradientShadowCanvas(photo, length, angle, redToWhite()).size(), QSize(pw + trail, ph));
    // The gradient canvas holds colour with unpremultiplied alpha; the opacity canvas is
    // Grayscale8, as canvasAtAngleZero checks.
    QCOMPARE(directionGradientShadowCanvas(photo, length, angle, redToWhite()).format(), QImage::Format_ARGB32);
}

void TestDirectionBlur::longShadowCanvasOfASilhouette()
{
    QImage silhouette(800, 600, QImage::Format_Grayscale8);
    silhouette.fill(255);
    // At 45 degrees (800 + 600) * 0.7071 is about 990. With rounding and padding each side comes
    // to 993, and 300 trail columns make the width 1293.
    QCOMPARE(directionShadowGeometry(silhouette.size(), 300, 45).canvasSize(), QSize(1293, 993));
    QCOMPARE(longShadowOpacityExtrusion(silhouette, 300, 45, QString()).size(), QSize(1293, 993));
    const QImage gradient = longShadowGradientExtrusion(silhouette, 300, 45, redToWhite());
    // On a silhouette the long shadow and the direction blur must agree pixel for pixel, so a
    // change that reaches one of them alone fails here.
    QCOMPARE(gradient, directionGradientShadowCanvas(silhouette, 300, 45, redToWhite()));
}

void TestDirectionBlur::badCanvasLengths_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("trail"); // -1: no canvas
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, negative and infinite lengths give a null canvas. Infinity is refused outright and not
    // cut to the limit, unlike the finite 1e300 further down.
    QTest::newRow("not a number") << QSize(8, 6) << std::numeric_limits<double>::quiet_NaN() << -1;
    QTest::newRow("negative") << QSize(8, 6) << -1.0 << -1;
    QTest::newRow("minus infinity") << QSize(8, 6) << -inf << -1;
    QTest::newRow("infinity") << QSize(8, 6) << inf << -1;
    // Lengths stop at 65536: a small silhouette still gets its canvas ...
    QTest::newRow("huge on a small silhouette") << QSize(8, 6) << 1e300 << 65536;
    // ... a large one would need gigabytes and gets none.
    QTest::newRow("huge on a large silhouette") << QSize(4200, 4200) << 1e300 << -1;
}

void TestDirectionBlur::badCanvasLengths()
{
    QFETCH(QSize, source);
    QFETCH(double, length);
    QFETCH(int, trail);
    QImage silhouette(source, QImage::Format_Grayscale8);
    silhouette.fill(200);
    const QImage opacity = directionShadowCanvas(silhouette, length, 30, QString());
    const QImage gradient = directionGradientShadowCanvas(silhouette, length, 30, redToWhite());
    // A trail of -1 marks the rows without a canvas. At 30 degrees 4200 x 4200 spans about 5740
    // pixels each way, so 65536 trail columns would make some 409 million pixels; 8 x 6 stays
    // about a dozen rows high.
    QCOMPARE(opacity.isNull(), trail < 0);
    QCOMPARE(gradient.isNull(), trail < 0);
    if (trail >= 0) {
        // Length 0 yields the padded box by itself, so the width can be checked as box plus trail
        // without repeating the rotation formula.
        const int padded = directionShadowGeometry(source, 0, 30).paddedWidth;
        QCOMPARE(opacity.width(), padded + trail);
        QCOMPARE(gradient.width(), padded + trail);
    }
}

// The objects store their curve as a preset's path or as point text, the page names an ".acv"
// preset: one table, one canvas.
void TestDirectionBlur::storedCurveAndPresetGiveOneCanvas()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Curve preset;
    // The first channel alone is bent: 90 rises to 170 and the end points stay. The point text
    // used later writes the same curve as a flat list of x,y pairs.
    preset.channels[0].points = {{0, 0}, {90, 170}, {255, 255}};
    const QString path = dir.filePath("soft.acv");
    QVERIFY(preset.saveFile(path));
    const QString text = QStringLiteral("0,0,90,170,255,255");
    const QImage photo = generatedPicture(31, 19, 4);
    const QImage fromPreset = directionShadowCanvas(photo, 9.0, 44.9, path);
    QCOMPARE(longShadowOpacityExtrusion(photo, 9.0, 44.9, text), fromPreset);
    // The panel stores the preset's path: read as the same curve.
    QCOMPARE(longShadowOpacityExtrusion(photo, 9.0, 44.9, path), fromPreset);
    // A preset that cannot be read falls back to the plain trail and still gives a canvas.
    QCOMPARE(longShadowOpacityExtrusion(photo, 9.0, 44.9, dir.filePath("missing.acv")),
             directionShadowCanvas(photo, 9.0, 44.9, QString()));
    // This overload takes a finished lookup table, so turning the text into a table is checked
    // separately from applying it.
    QCOMPARE(directionShadowCanvas(photo, 9.0, 44.9, longShadowCurveLut(text)), fromPreset);
    // Without this check the equalities above would also hold if the curve were ignored
    // altogether.
    QVERIFY(fromPreset != directionShadowCanvas(photo, 9.0, 44.9, QString()));
}

void TestDirectionBlur::canvasAtAngleZero()
{
    // 10 x 6 covers 11 x 7 unturned, padded to 13 x 9; the source centre (5, 3) sits at the
    // canvas point (6, 4), so the white pixel (2, 3) lands on (3, 4).
    QImage photo(10, 6, QImage::Format_ARGB32_Premultiplied);
    photo.fill(0xff000000u);
    photo.setPixel(2, 3, 0xffffffffu);
    const QImage canvas = directionShadowCanvas(photo, 4.0, 0.0, QString());
    QCOMPARE(canvas.format(), QImage::Format_Grayscale8);
    QCOMPARE(canvas.size(), QSize(13 + 4, 9));
    // The identity curve shows the plain trail, fading linearly over the length.
    QCOMPARE(greyAt(canvas, 4, 4), 191);
    // The grey is 255 * (1 - k / 4) at k steps from the white pixel in column 3: k = 2 gives
    // 127.5, rounded to 128, k = 3 gives 63.75, rounded to 64, and k = 4 gives 0.
    QCOMPARE(greyAt(canvas, 5, 4), 128);
    QCOMPARE(greyAt(canvas, 6, 4), 64);
    QCOMPARE(greyAt(canvas, 7, 4), 0);
    // The column before the white pixel stays black, so the trail runs one way.
    QCOMPARE(greyAt(canvas, 2, 4), 0);
    // The rows above and below must stay black. If the unturned source were sampled half a row
    // off, grey would appear in one of them.
    for (int x = 0; x < canvas.width(); ++x) {
        QCOMPARE(greyAt(canvas, x, 3), 0);
        QCOMPARE(greyAt(canvas, x, 5), 0);
    }
}

void TestDirectionBlur::trailsFollowTheAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("step");
    // Rows count downwards, so a growing angle turns clockwise on screen: 90 degrees steps by (0,
    // 1), one row down.
    QTest::newRow("0 degrees runs right") << 0.0 << QPoint(1, 0);
    QTest::newRow("90 degrees runs down") << 90.0 << QPoint(0, 1);
    QTest::newRow("180 degrees runs left") << 180.0 << QPoint(-1, 0);
    QTest::newRow("270 degrees runs up") << 270.0 << QPoint(0, -1);
}

void TestDirectionBlur::trailsFollowTheAngle()
{
    QFETCH(double, angle);
    QFETCH(QPoint, step);
    const QPoint at(10, 10);
    // The white pixel lies on the centre of the 20-pixel square, the point that a turn leaves in
    // place, so the expected positions need no rotation of their own.
    const QImage photo = dot(20, at);
    // Unlike the canvas functions this one turns the shadow back and crops it, so the result has
    // the photo's size and the trail points along the angle.
    const QImage result = directionShadowImage(photo, 5.0, angle, QString());
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_Grayscale8);
    // One, two and three steps along the direction fade 204, 153, 102; behind it nothing.
    QCOMPARE(greyAt(result, at.x() + step.x(), at.y() + step.y()), 204);
    // Over a length of 5 each step loses 255 / 5 = 51.
    QCOMPARE(greyAt(result, at.x() + 2 * step.x(), at.y() + 2 * step.y()), 153);
    QCOMPARE(greyAt(result, at.x() + 3 * step.x(), at.y() + 3 * step.y()), 102);
    QCOMPARE(greyAt(result, at.x() - step.x(), at.y() - step.y()), 0);
    // Swapping the components of the step gives the direction at right angles to the trail, which
    // has to stay black as well.
    QCOMPARE(greyAt(result, at.x() + step.y(), at.y() + step.x()), 0);
    // The worker's opacity type is the same picture, premultiplied.
    FilterDirectionBlurWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage worked =
        worker.process(photo, {{"type", 1}, {"radius", 5.0f}, {"angle", angle}, {"curve", QString()}}, 0, 100);
    QCOMPARE(worked.format(), QImage::Format_ARGB32_Premultiplied);
    // Images of different formats compare unequal, so the grey result is converted before the
    // comparison.
    QCOMPARE(worked, result.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestDirectionBlur::gradientTrailsAreColoured()
{
    const QPoint at(10, 10);
    const QImage photo = dot(20, at);
    const QImage result = directionGradientShadowImage(photo, 4.0, 0.0, redToWhite());
    QCOMPARE(result.size(), photo.size());
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    // The trail starts red and whitens along its length; its alpha is the casting grey's.
    const QRgb first = result.pixel(11, 10), last = result.pixel(13, 10);
    QCOMPARE(qAlpha(first), 255);
    QCOMPARE(qRed(first), 255);
    QVERIFY(qGreen(first) < qGreen(last));
    // The first trail pixel is already one step into a length of 4, so some green has come in.
    // Pure red here would mean that the gradient starts a pixel late.
    QVERIFY(qGreen(first) > 0);
    QCOMPARE(qAlpha(result.pixel(9, 10)), 0);
    QCOMPARE(qAlpha(result.pixel(10, 12)), 0);
    // Type 0 ignores the curve: any preset gives the same picture.
    FilterDirectionBlurWorker worker;
    const QImage plain = worker.process(photo, {{"type", 0}, {"radius", 4.0f}, {"angle", 0.0}}, 0, 100);
    QCOMPARE(plain, result.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    CoGradientCurveButton presets;
    // The opacity check at the end takes the second preset, and the loop below would prove nothing
    // with an empty list.
    QVERIFY(presets.presetPaths().size() > 1);
    for (const QString& curve : presets.presetPaths()) {
        QCOMPARE(worker.process(photo, {{"type", 0}, {"radius", 4.0f}, {"angle", 0.0}, {"curve", curve}}, 0, 100),
                 plain);
    }
    // The opacity type reads the trail through the preset: another curve, another picture.
    const QString curve = presets.presetPaths().at(1);
    // The map without a curve gives the uncurved picture that the preset's picture must differ
    // from.
    QVERIFY(worker.process(photo, {{"type", 1}, {"radius", 4.0f}, {"angle", 0.0}, {"curve", curve}}, 0, 100) !=
            worker.process(photo, {{"type", 1}, {"radius", 4.0f}, {"angle", 0.0}}, 0, 100));
}

// The page's defaults (gradient type, radius 0.1, angle 0): no trail reaches the next pixel, so
// every pixel keeps only its own start, the gradient's red at a fifth of its grey's opacity.
void TestDirectionBlur::defaultsLayTranslucentRed()
{
    QImage photo(16, 10, QImage::Format_ARGB32_Premultiplied);
    photo.fill(0xff000000u);
    // The left half stays black and the right half becomes grey 200, so one picture covers a
    // casting area and one that casts nothing.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 8; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(200, 200, 200));
    FilterDirectionBlurWorker worker;
    const QImage out =
        worker.process(photo, {{"type", 0}, {"radius", 0.1f}, {"angle", 0.0}, {"curve", QString()}}, 0, 100);
    QCOMPARE(out.size(), photo.size());
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            // A fifth of 200 is 40, and black gives 0. The output is premultiplied and pixel()
            // returns the stored value, so pure red shows as red equal to alpha; the tolerance of
            // 1 on alpha is for rounding.
            const int alpha = x < 8 ? 0 : 40;
            QVERIFY2(std::abs(qAlpha(p) - alpha) <= 1 && qRed(p) == qAlpha(p) && qGreen(p) == 0 && qBlue(p) == 0,
                     qPrintable(QString("(%1, %2): %3").arg(x).arg(y).arg(p, 8, 16)));
        }
    }
}

void TestDirectionBlur::fractionalAngleTruncates()
{
    // 90.7 turns the source by 90 into the canvas, as 90 does.
    const QImage photo = dot(20, QPoint(10, 10));
    const QImage truncated = directionShadowCanvas(photo, 5.0, 90.7, QString());
    const QImage whole = directionShadowCanvas(photo, 5.0, 90.0, QString());
    if (truncated.size() == whole.size())
        QCOMPARE(truncated, whole);
    // ... and back by 360 - 90.7 = 269.3, truncated to 269: one degree off a quarter turn.
    const QImage back = directionShadowImage(photo, 5.0, 90.7, QString());
    QVERIFY(back != directionShadowImage(photo, 5.0, 90.0, QString()));
    // Two steps down a trail of length 5 the grey is 153 at exactly 90 degrees. One degree off,
    // interpolation spreads some of it sideways, but more than 100 must remain.
    QVERIFY(greyAt(back, 10, 12) > 100);
}

void TestDirectionBlur::turnsAreBandIndependent()
{
    const QImage photo = generatedPicture(37, 23, 5);
    // One thread gives the undivided picture as the reference. Seven threads cut the work into
    // bands, where a wrong starting row or offset would show at the band edges.
    ThreadUtil::setImageWorkerThreadCount(1);
    const QImage grey = directionShadowImage(photo, 9.5, 33.0, QString());
    const QImage colour = directionGradientShadowImage(photo, 9.5, 33.0, redToWhite());
    ThreadUtil::setImageWorkerThreadCount(7);
    const QImage greyBanded = directionShadowImage(photo, 9.5, 33.0, QString());
    const QImage colourBanded = directionGradientShadowImage(photo, 9.5, 33.0, redToWhite());
    // The count goes back to 0 before the comparisons, because a failing QCOMPARE returns at once
    // and would leave seven threads set for later tests.
    ThreadUtil::setImageWorkerThreadCount(0);
    QCOMPARE(greyBanded, grey);
    QCOMPARE(colourBanded, colour);
    // Shows that the turn by 33 degrees has an effect, so the equalities above do not come from a
    // turn that does nothing.
    QVERIFY(grey != directionShadowImage(photo, 9.5, 0.0, QString()));
}

void TestDirectionBlur::turningKernels()
{
    // A 2 x 1 source (white, half-transparent red) turned a quarter about its centre into 3 x 3.
    QImage source(2, 1, QImage::Format_ARGB32);
    // ARGB32 is not premultiplied, so 0x80ff0000 in the next pixel is full red at alpha 128.
    source.setPixel(0, 0, 0xffffffffu);
    source.setPixel(1, 0, 0x80ff0000u);
    QImage destination(3, 3, QImage::Format_ARGB32);
    // A blue ground tells a blended pixel from an overwritten one, and both from a pixel the turn
    // did not touch.
    destination.fill(0xff0000ffu);
    // Destination (1, 1) + (dx, dy) reads the source at (0, 0) + R(90)(dx, dy) = (-dy, dx).
    rotateImage(source, destination, QPointF(0, 0), QPointF(1, 1), 90);
    QCOMPARE(destination.pixel(1, 1), 0xffffffffu);
    // (1, 2) reads (-1, 0): outside the source is opaque black.
    QCOMPARE(destination.pixel(1, 2), 0xff000000u);
    // (1, 0) reads (1, 0): half-transparent red over blue.
    const QRgb over = destination.pixel(1, 0);
    QCOMPARE(qAlpha(over), 255);
    // Alpha 128 of 255 leaves red at 255 * 128 / 255 = 128 and lets 255 * 127 / 255 = 127 of the
    // blue through.
    QVERIFY(std::abs(qRed(over) - 128) <= 1);
    QVERIFY(std::abs(qBlue(over) - 127) <= 1);
    QCOMPARE(qGreen(over), 0);

    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 200;
    grey.scanLine(0)[1] = 100;
    QImage greyDestination(3, 1, QImage::Format_Grayscale8);
    // 77 is none of the expected greys, so a pixel that the turn skips is noticed.
    greyDestination.fill(77);
    // Half a pixel along: the bilinear mean; past the last pixel the outside counts as 0.
    rotateImageGray(grey, greyDestination, QPointF(0.5, 0), QPointF(0, 0), 0);
    // Destination column x reads the source at x + 0.5: (200 + 100) / 2 = 150, then (100 + 0) / 2
    // = 50, then two samples beyond the edge, which give 0.
    QCOMPARE(int(greyDestination.constScanLine(0)[0]), 150);
    QCOMPARE(int(greyDestination.constScanLine(0)[1]), 50);
    QCOMPARE(int(greyDestination.constScanLine(0)[2]), 0);
}

// The source point "from" lands on the canvas point "to", and the turn goes around that pair. Each
// canvas has a larger area than its source, so every row also has pixels that sample outside the
// picture.
void TestDirectionBlur::greyTurnIsTheBilinearFormula_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    for (int angle : {0, 44, 90, 315})
        QTest::addRow("37x23 at %d", angle) << angle << QSize(37, 23) << QSize(53, 49) << QPointF(18.5, 11.5)
                                            << QPointF(26.0, 24.5);
    // Long rows for the eight-pixel road, anchors off the pixel grid, both turning senses.
    for (int angle : {0, 45, 90, 180, -30, 359})
        QTest::addRow("101x67 at %d", angle) << angle << QSize(101, 67) << QSize(131, 113) << QPointF(50.25, 33.7)
                                             << QPointF(65.0, 56.5);
    // A source narrower than one run of eight.
    QTest::addRow("5x3 at 45") << 45 << QSize(5, 3) << QSize(9, 7) << QPointF(2.5, 1.5) << QPointF(4.0, 3.0);
}

// Every road of the grey turn (eight pixels at a time inside, single pixels at the rims, and
// the plain road alone) gives the shared grey sampler at the turned point taken in floats,
// whatever the band count.
void TestDirectionBlur::greyTurnIsTheBilinearFormula()
{
    QFETCH(int, angle);
    QFETCH(QSize, sourceSize);
    QFETCH(QSize, canvasSize);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const QImage grey =
        generatedPicture(sourceSize.width(), sourceSize.height(), 11).convertToFormat(QImage::Format_Grayscale8);
    // The matrix has m11 = m22 = cos and m12 = -m21 = sin, and the loop uses it to go from the
    // canvas back to the source: at 90 degrees the canvas offset (1, 0) reads the source offset
    // (0, 1).
    QTransform t;
    t.rotate(angle);
    QImage expected(canvasSize, QImage::Format_Grayscale8);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const double dx = x - to.x(), dy = y - to.y();
            const double sx = from.x() + t.m11() * dx + t.m21() * dy, sy = from.y() + t.m12() * dx + t.m22() * dy;
            // The point is worked out in double and narrowed to float at the very end. The
            // comparison below allows no tolerance, so a kernel that rounds in another order can
            // differ by one grey level and fail.
            expected.scanLine(y)[x] = sampleBilinearGray(grey, grey.width(), grey.height(), float(sx), float(sy),
                                                         BorderMode::Fill, 0);
        }
    QVERIFY(expected != QImage(canvasSize, QImage::Format_Grayscale8));
    // One lane forces the single-pixel road and eight allow the wide one. Sixteen threads are more
    // than the seven rows of the smallest canvas, which covers having fewer rows than bands.
    for (int lanes : {1, 8}) {
        setRotateVectorLanes(lanes);
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage turned(canvasSize, QImage::Format_Grayscale8);
            turned.fill(77);
            rotateImageGray(grey, turned, from, to, angle);
            // Compared pixel by pixel, so that a failure names the road, the band count and the
            // position; comparing whole images would just say that they differ.
            for (int y = 0; y < turned.height(); ++y)
                for (int x = 0; x < turned.width(); ++x)
                    if (turned.constScanLine(y)[x] != expected.constScanLine(y)[x])
                        QFAIL(qPrintable(QStringLiteral("%1-pixel road, %2 bands: (%3, %4) is %5, the sampler gives %6")
                                             .arg(lanes)
                                             .arg(threads)
                                             .arg(x)
                                             .arg(y)
                                             .arg(turned.constScanLine(y)[x])
                                             .arg(expected.constScanLine(y)[x])));
        }
    }
    setRotateVectorLanes(8);
    ThreadUtil::setImageWorkerThreadCount(0);
}

void TestDirectionBlur::cancelBeforeAnyRunCloses()
{
    const QImage photo = dot(24, QPoint(8, 12));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDirectionBlur>(editor, "DirectionBlur");
    // Opening the page starts a run in the background, so its first result has to be polled for.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // A run still under way could complete after the reload and store a state, which would turn
    // this into the case of cancelledRunRestoresType.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // Loading again commits the holder: no run has completed since.
    page->loadActionProperty();
    // This zero decides the outcome: since the reload there is no completed run whose settings a
    // cancel could go back to.
    QCOMPARE(page->stateHolder()->captureCount(), 0);
    QVERIFY(page->isActive() && page->isVisible());
    // A null image with status 1 is how a cancelled run reports back. With nothing to fall back
    // on, the page deactivates and hides itself.
    page->processFinished(QImage(), page->buildActionProperty(true), 1);
    QVERIFY(!page->isActive());
    QVERIFY(!page->isVisible());
}

void TestDirectionBlur::badInput_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The empty map leaves out every key and the last row leaves out the angle, so the worker has
    // to fill in values of its own.
    QTest::newRow("nothing") << QVariantMap();
    QTest::newRow("radius not a number") << QVariantMap{{"type", 1}, {"radius", nan}, {"angle", 30}};
    QTest::newRow("radius huge") << QVariantMap{{"type", 0}, {"radius", 1e300}, {"angle", 30}};
    // An angle of -1e300 lies far outside the range of int, where a direct conversion is undefined
    // behaviour; it has to be brought into range first.
    QTest::newRow("radius negative") << QVariantMap{{"type", 1}, {"radius", -1e9}, {"angle", -1e300}};
    QTest::newRow("angle not a number") << QVariantMap{{"type", 0}, {"radius", 3.0}, {"angle", nan}};
    QTest::newRow("curve names no file") << QVariantMap{{"type", 1}, {"radius", 3.0}, {"curve", "/no/such.acv"}};
}

void TestDirectionBlur::badInput()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(17, 11, 3);
    FilterDirectionBlurWorker worker;
    const QImage result = worker.process(photo, parameters, 0, 100);
    // No pixel values are laid down for bad parameters: the worker has to return a picture of the
    // photo's size and not a null one.
    QCOMPARE(result.size(), photo.size());
    // A null photo is answered with a null image, by the cropped grey function as well as by the
    // gradient canvas.
    QVERIFY(directionShadowImage(QImage(), 5, 0, QString()).isNull());
    QVERIFY(directionGradientShadowCanvas(QImage(), 5, 0, redToWhite()).isNull());
}

void TestDirectionBlur::pageOpens()
{
    const QImage photo = dot(24, QPoint(8, 12));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDirectionBlur>(editor, "DirectionBlur");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->actionName(), QStringLiteral("DirectionBlur"));
    QCOMPARE(page->typeGroup()->checkedId(), 0);
    QCOMPARE(page->typeGroup()->button(0)->text(), QStringLiteral("gradient"));
    QCOMPARE(page->typeGroup()->button(1)->text(), QStringLiteral("opacity"));
    // The radius starts at its minimum of 0.1, not at 0, so the first preview is the trail-less
    // picture that defaultsLayTranslucentRed describes.
    QCOMPARE(page->radiusBox()->value(), 0.1);
    QCOMPARE(page->radiusBox()->minimum(), 0.1);
    QCOMPARE(page->radiusBox()->maximum(), 300.0);
    QCOMPARE(page->angleBox()->value(), 0.0);
    QCOMPARE(page->angleBox()->maximum(), 360.0);
    QVERIFY(!page->radiusBox()->hasTracking());
    QVERIFY(!page->angleBox()->hasTracking());
    QVERIFY(page->curveButton()->hoverPreview());
    QCOMPARE(page->curveButton()->property("_style").toString(), QStringLiteral("minIcon"));
    QVERIFY(page->maskFrame());
    QVERIFY(!page->resetButton());
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/directionblur"));
    // The map hands its keys out sorted, so the expected list has to be alphabetical.
    QCOMPARE(property.parameters().keys(), (QStringList{"angle", "curve", "radius", "type"}));
    QCOMPARE(property.value("curve").toString(), page->curveButton()->path());
    FilterDirectionBlurWorker worker;
    // The page has to show exactly what the worker makes of the property the page would store;
    // otherwise preview and applied result would drift apart.
    QCOMPARE(page->resultImage(), worker.process(photo, property.parameters(), 0, 100));
    // Previews run on the full photo.
    QCOMPARE(page->resultImage().size(), photo.size());
    // Leaving the page drops its result, so a test has to read resultImage before it calls
    // deactivate.
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestDirectionBlur::pageLoadsStoredAction()
{
    const QImage photo = dot(24, QPoint(8, 12));
    PageEditor editor(photo);
    CoGradientCurveButton presets;
    // Needs at least three presets in the resource bundle.
    const QString curve = presets.presetPaths().at(2);
    // 6.5 is exact in float, so the stored value equals the box's double below; 0.1f would not
    // equal 0.1.
    const QVariantMap stored{{"type", 1}, {"radius", 6.5f}, {"angle", 90.0}, {"curve", curve}};
    auto page = openShownPage<EditorPropertyDirectionBlur>(editor, "DirectionBlur",
                                                           ActionProperty("DirectionBlur", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->checkedId(), 1);
    QCOMPARE(page->radiusBox()->value(), 6.5);
    QCOMPARE(page->angleBox()->value(), 90.0);
    QCOMPARE(page->curveButton()->path(), curve);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("curve").toString(), curve);
    FilterDirectionBlurWorker worker;
    QCOMPARE(page->resultImage(), worker.process(photo, stored, 0, 100));
    page->deactivate();
}

void TestDirectionBlur::cancelledRunRestoresType()
{
    const QImage photo = dot(24, QPoint(8, 12));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDirectionBlur>(editor, "DirectionBlur");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // The opening run has completed and stored one state, the one that a cancel returns to.
    QCOMPARE(page->stateHolder()->captureCount(), 1);
    const QImage shown = page->resultImage();
    // The spy is attached after the opening run has ended, so it counts just the requests made
    // from here on.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // click() emits clicked, as a user's press does; the later setChecked moves the check mark
    // without that signal.
    page->typeGroup()->button(1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    QCOMPARE(sentAt(requests, requests.count() - 1).value("type").toInt(), 1);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QVERIFY(page->resultImage() != shown);
    const QImage opacityResult = page->resultImage();
    // A cancelled run puts the type back to the last completed run's, without a new run, and
    // keeps the page and its result: a run had completed since the load.
    page->typeGroup()->button(0)->setChecked(true);
    // Read after the button has been moved, so that the comparison below catches a request raised
    // by the restore itself.
    const int before = requests.count();
    page->processFinished(QImage(), page->buildActionProperty(true), 1);
    // Type 1 belongs to the last completed run; the 0 ticked just before the cancel is discarded.
    QCOMPARE(page->typeGroup()->checkedId(), 1);
    QCOMPARE(requests.count(), before);
    QCOMPARE(page->resultImage(), opacityResult);
    QVERIFY(page->isActive() && page->isVisible());
    page->deactivate();
}

void TestDirectionBlur::pageApplies()
{
    const QImage photo = generatedPicture(30, 22, 9);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDirectionBlur>(editor, "DirectionBlur");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->radiusBox()->setValue(7.5);
    page->angleBox()->setValue(135);
    // The angle is set last, so a run that carries 135 also carries the radius of 7.5.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("angle").toDouble(), 135.0, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The opened photo is entry 0 and the applied action entry 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("DirectionBlur"));
    QCOMPARE(recorded.value("radius").toDouble(), 7.5);
    FilterDirectionBlurWorker worker;
    // The recorded parameters alone must reproduce the applied picture. Both sides are converted
    // to ARGB32 because a difference in format would make them unequal.
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32),
             worker.process(photo, recorded.parameters(), 0, 100).convertToFormat(QImage::Format_ARGB32));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32),
             photo.convertToFormat(QImage::Format_ARGB32));
}

// QTEST_MAIN supplies main() and the QApplication that the page's widgets need. The moc include
// has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDirectionBlur)

#include "tst_directionblur.moc"
