/*
 * Checks the rubber band that sets the shape of a gradient mask: its drag handles and limits, its
 * painted guides, and the brush built from its parameters. Rig places a band in a view, send and
 * drag hand it mouse events made in code, and render and coverage turn painting into alpha values
 * that can be read at a pixel. Modes 0, 1 and 2 are the circular, linear and reflected shapes. The
 * parameter map links the parts: a band writes it, another band of a different size can load it,
 * and shapeBrush turns it into a brush for a given picture size.
 */
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/mask/EditorGradientRubberBandAngleItem.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The event goes straight to the band's handler, so the result shows whether the band accepted it,
// with no scene or view routing in between. A move has no button of its own, as in Qt; the held
// buttons are passed separately.
bool send(EditorGradientRubberBand& band, QEvent::Type type, QPointF scenePos, Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    return band.handleSceneMouseEvent(&event);
}

// There is a single move, straight to the target, so the outcome depends only on the two end
// points. The release passes no held buttons because the left one has just gone up.
void drag(EditorGradientRubberBand& band, QPointF from, QPointF to)
{
    send(band, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    send(band, QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    send(band, QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

// A band over a 1000 x 600 photo in a view at zoom 1.
struct Rig {
    // Members are destroyed in reverse order, so the band goes before the view it points to. Keep
    // the view declared first.
    GraphicsView view;
    EditorGradientRubberBand band;

    explicit Rig(int mode = 0, QRectF rect = QRectF(-500, -300, 1000, 600))
    {
        view.setZoomRange(0.1, 8.0);
        view.setZoom(1.0);
        view.scene()->addItem(&band);
        band.setView(&view);
        band.setRect(rect);
        band.setMode(mode);
    }
    // addItem gives the scene ownership of the band, which here is a member and must not be
    // deleted by the scene. removeItem hands it back.
    ~Rig() { view.scene()->removeItem(&band); }
};

// The band draws around its own origin, so the painter is moved to the middle of the image: in 400
// x 240, band point (0, 0) lands on pixel (200, 120). The zoom must equal the view's, or lines and
// handles meant to keep their screen size are drawn at the wrong scale.
QImage render(EditorGradientRubberBand& band, double zoom, QSize size = QSize(240, 160))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.translate(size.width() / 2, size.height() / 2);
    painter.scale(zoom, zoom);
    band.paint(&painter, nullptr, nullptr);
    return image;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The coverage a shape brush gives at a point of a picture of the given size.
int coverage(const QBrush& brush, QSize size, QPoint at)
{
    // The picture starts out fully transparent, so the alpha read back comes from the brush alone.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
    painter.end();
    return qAlpha(image.pixel(at));
}

} // namespace

// Most tests use a 1000 x 600 rect, where the reset distances are well clear of the minimum of 16.
// The painting and brush tests use 200 x 100, where that minimum applies.
class TestGradientRubberBand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void resetDistances_data();
    void resetDistances();
    void dragStopsAtLimits_data();
    void dragStopsAtLimits();
    void rotateGripAddsQuarterTurn();
    void angleLabelRange_data();
    void angleLabelRange();
    void moveDragsTheCentre();
    void pressOffEveryHandleChangesNothing();
    void noViewRefusesEvents();
    void parametersScaleToLargerRect();
    void guidesPaint_data();
    void guidesPaint();
    void collapsedShowsOnlyTheMarker();
    void shapeBrushCoverage_data();
    void shapeBrushCoverage();
    void badShapeMaps_data();
    void badShapeMaps();
};

void TestGradientRubberBand::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

// On 1000 x 600 the inner distances are 5 percent of the sides, 50 and 30, and the outer ones 95
// percent of the half sides, 475 and 285. On 200 x 100 the 5 percent would be 10 and 5, so both
// are raised to 16.
void TestGradientRubberBand::resetDistances_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("inner");
    QTest::addColumn<QPointF>("outer");
    QTest::newRow("1000 x 600") << QRectF(-500, -300, 1000, 600) << QPointF(50, 30) << QPointF(475, 285);
    QTest::newRow("200 x 100 keeps 16 and the half sides") << QRectF(-100, -50, 200, 100) << QPointF(16, 16)
                                                          << QPointF(100, 50);
}

void TestGradientRubberBand::resetDistances()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, inner);
    QFETCH(QPointF, outer);
    Rig rig(0, rect);
    QCOMPARE(rig.band.innerSize(), inner);
    QCOMPARE(rig.band.outerSize(), outer);
    // The linear and reflected shapes measure their distances up and down from the centre, so they
    // start from the y parts of the circular sizes.
    QCOMPARE(rig.band.linearInner(), inner.y());
    QCOMPARE(rig.band.linearOuter(), outer.y());
    QCOMPARE(rig.band.reflectedInner(), inner.y());
    QCOMPARE(rig.band.reflectedOuter(), outer.y());
}

// The start points lie exactly on a line or an axis end of the freshly reset band, 30 and 285 from
// the centre vertically. If the reset distances change, these points miss their handles and the
// rows have to move with them.
void TestGradientRubberBand::dragStopsAtLimits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPointF>("inner");
    QTest::addColumn<QPointF>("outer");
    // Linear and reflected rows give (inner, outer) distances in x of the two points.
    QTest::newRow("linear inner dragged to 290 stops at 269")
        << 1 << QPointF(0, -30) << QPointF(0, -290) << QPointF(269, 0) << QPointF(285, 0);
    // Inner and outer lines stay at least 16 apart, and the line being dragged is the one that
    // stops. Here that is 30 + 16 = 46; in the row above it is 285 - 16 = 269.
    QTest::newRow("linear outer dragged to 20 stops at 46")
        << 1 << QPointF(0, -285) << QPointF(0, -20) << QPointF(30, 0) << QPointF(46, 0);
    // Crossing the centre does not flip the line to the other side. It stops at the smallest inner
    // distance, 16.
    QTest::newRow("reflected lower inner dragged past the centre stops at 16")
        << 2 << QPointF(0, 30) << QPointF(0, -50) << QPointF(16, 0) << QPointF(285, 0);
    QTest::newRow("reflected upper outer keeps 16 beyond the inner")
        << 2 << QPointF(0, -285) << QPointF(0, -10) << QPointF(30, 0) << QPointF(46, 0);
    // Dragging one axis end scales that axis of both ellipses by the same factor. From 50 to 100
    // is a factor of 2, so the outer width goes from 475 to 950 while the heights stay as they
    // were.
    QTest::newRow("circular inner right axis end to 100 widens both ellipses")
        << 0 << QPointF(50, 0) << QPointF(100, 0) << QPointF(100, 30) << QPointF(950, 285);
    QTest::newRow("circular inner top end keeps the aspect ratio")
        << 0 << QPointF(0, -30) << QPointF(0, -60) << QPointF(50, 60) << QPointF(475, 570);
    // The factor asked for, 20 / 285, would shrink the inner height from 30 to about 2. It is held
    // at 16 / 30 instead, so the outer height stops at 285 * 16 / 30 = 152.
    QTest::newRow("circular outer bottom end cannot squeeze the inner below 16")
        << 0 << QPointF(0, 285) << QPointF(0, 20) << QPointF(50, 16) << QPointF(475, 152);
}

void TestGradientRubberBand::dragStopsAtLimits()
{
    QFETCH(int, mode);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QPointF, inner);
    QFETCH(QPointF, outer);
    Rig rig(mode);
    QSignalSpy changed(&rig.band, &EditorGradientRubberBand::changed);
    drag(rig.band, from, to);
    // A press, one move and a release report one change in total, including when the distance was
    // stopped at a limit.
    QCOMPARE(changed.count(), 1);
    if (mode == 1) {
        QCOMPARE(rig.band.linearInner(), inner.x());
        QCOMPARE(rig.band.linearOuter(), outer.x());
    } else if (mode == 2) {
        QCOMPARE(rig.band.reflectedInner(), inner.x());
        QCOMPARE(rig.band.reflectedOuter(), outer.x());
    } else {
        QCOMPARE(rig.band.innerSize(), inner);
        QCOMPARE(rig.band.outerSize(), outer);
    }
}

// Scene y points down, so moving the grip from the right of the centre to below it is a turn of
// +90 degrees.
void TestGradientRubberBand::rotateGripAddsQuarterTurn()
{
    Rig rig(1);
    // The linear shape's grip 120 screen pixels right of the centre.
    QVERIFY(send(rig.band, QEvent::GraphicsSceneMousePress, QPointF(120, 0), Qt::LeftButton));
    QVERIFY(rig.band.angleItem()->isVisible());
    QVERIFY(send(rig.band, QEvent::GraphicsSceneMouseMove, QPointF(0, 120), Qt::LeftButton));
    QCOMPARE(rig.band.rotation(), 90.0);
    QCOMPARE(rig.band.angleItem()->angle(), 90);
    // 200 degrees further on.
    const double a = (90 + 200) * M_PI / 180.0;
    QVERIFY(send(rig.band, QEvent::GraphicsSceneMouseMove, QPointF(120 * std::cos(a), 120 * std::sin(a)),
                 Qt::LeftButton));
    // 90 + 200 is 290, outside the label's range, so one full turn is taken off: 290 - 360 = -70.
    QCOMPARE(rig.band.angleItem()->angle(), -70);
    // The release is sent from the 90 degree position on purpose. The angle must stay at -70,
    // which shows that moves turn the band and the release only ends the gesture.
    send(rig.band, QEvent::GraphicsSceneMouseRelease, QPointF(0, 120), Qt::NoButton);
    QVERIFY(!rig.band.angleItem()->isVisible());
    QCOMPARE(rig.band.parameters().value("angle").toDouble(), -70.0);
}

// The label shows -90 to 269, not -180 to 180: 270 - 360 = -90 and -100 + 360 = 260, while 269 and
// -70 are already in range.
void TestGradientRubberBand::angleLabelRange_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("269 stays") << 269 << 269;
    QTest::newRow("270 shows -90") << 270 << -90;
    QTest::newRow("-70 stays") << -70 << -70;
    QTest::newRow("-100 shows 260") << -100 << 260;
}

void TestGradientRubberBand::angleLabelRange()
{
    QFETCH(int, angle);
    QFETCH(int, shown);
    EditorGradientRubberBandAngleItem item;
    item.setAngle(angle);
    QCOMPARE(item.angle(), shown);
    // Qt repaints only inside the bounding rectangle, so text reaching beyond it would be cut off
    // or leave traces when the item moves.
    QVERIFY(item.boundingRect().contains(item.textRect()));
    // 0 puts the label above the centre.
    if (shown == 0)
        QVERIFY(item.textRect().center().y() < 0);
}

void TestGradientRubberBand::moveDragsTheCentre()
{
    Rig rig(0);
    // The start point lies between the two ellipses and away from their axis ends, so the drag
    // moves the whole shape by (30, -20).
    drag(rig.band, QPointF(200, 100), QPointF(230, 80));
    QCOMPARE(rig.band.pos(), QPointF(30, -20));
    // The stored centre is measured from the top-left corner of the rect, not from its middle: 500
    // + 30 = 530 and 300 - 20 = 280.
    QCOMPARE(rig.band.parameters().value("center").toPointF(), QPointF(530, 280));
}

void TestGradientRubberBand::pressOffEveryHandleChangesNothing()
{
    Rig rig(1);
    const QVariantMap before = rig.band.parameters();
    QSignalSpy changed(&rig.band, &EditorGradientRubberBand::changed);
    // Beyond the outer line of the linear shape.
    QVERIFY(send(rig.band, QEvent::GraphicsSceneMousePress, QPointF(300, -400), Qt::LeftButton));
    // The press and the release are accepted even though they hit nothing, but the move is not,
    // since no handle is being dragged.
    QVERIFY(!send(rig.band, QEvent::GraphicsSceneMouseMove, QPointF(350, -200), Qt::LeftButton));
    QVERIFY(send(rig.band, QEvent::GraphicsSceneMouseRelease, QPointF(350, -200), Qt::NoButton));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rig.band.parameters(), before);
}

void TestGradientRubberBand::noViewRefusesEvents()
{
    Rig rig(1);
    rig.band.setView(nullptr);
    // The press is right on the inner line, where a band with a view would start a drag. The
    // refusal therefore comes from the absent view and not from a missed handle.
    QVERIFY(!send(rig.band, QEvent::GraphicsSceneMousePress, QPointF(0, -30), Qt::LeftButton));
    QVERIFY(!send(rig.band, QEvent::GraphicsSceneMouseMove, QPointF(0, -200), Qt::LeftButton));
    QCOMPARE(rig.band.linearInner(), 30.0);
}

// Parameters carry the rect they were made on, so a band on a picture twice as large doubles the
// distances and the centre, for example (540, 320) to (1080, 640). The angle does not depend on
// size and stays at 25.
void TestGradientRubberBand::parametersScaleToLargerRect()
{
    for (int mode = 0; mode < 3; ++mode) {
        Rig small(mode);
        drag(small.band, QPointF(100, 10), QPointF(140, 30));
        small.band.setRotation(25);
        const QVariantMap map = small.band.parameters();
        // The large band starts in mode 0, so for modes 1 and 2 the mode has to come from the map.
        Rig large(0, QRectF(-1000, -600, 2000, 1200));
        QSignalSpy changed(&large.band, &EditorGradientRubberBand::changed);
        large.band.setParameters(map);
        // Loading parameters is silent. A listener that stores them on changed is not triggered by
        // the load itself.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(large.band.mode(), mode);
        QCOMPARE(large.band.rotation(), 25.0);
        // The centre sits twice as far from the corner.
        QCOMPARE(large.band.parameters().value("center").toPointF(), map.value("center").toPointF() * 2);
        if (mode == 0) {
            QCOMPARE(large.band.innerSize(), small.band.innerSize() * 2);
            QCOMPARE(large.band.outerSize(), small.band.outerSize() * 2);
        } else if (mode == 1) {
            QCOMPARE(large.band.linearInner(), small.band.linearInner() * 2);
            QCOMPARE(large.band.linearOuter(), small.band.linearOuter() * 2);
        } else {
            QCOMPARE(large.band.reflectedInner(), small.band.reflectedInner() * 2);
            QCOMPARE(large.band.reflectedOuter(), small.band.reflectedOuter() * 2);
        }
        // The rect in the map serves only to work out the scale; the band keeps its own.
        QCOMPARE(large.band.rect(), QRectF(-1000, -600, 2000, 1200));
    }
}

void TestGradientRubberBand::guidesPaint_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoom 1") << 1.0;
    QTest::newRow("zoom 2") << 2.0;
}

void TestGradientRubberBand::guidesPaint()
{
    QFETCH(double, zoom);
    // A 200 x 100 photo: linear lines at 16 and 50 above the centre.
    Rig rig(1, QRectF(-100, -50, 200, 100));
    rig.view.setZoom(zoom);
    // The guides are hidden until the pointer enters, so without this call only the centre marker
    // would be drawn.
    rig.band.pointerEntered();
    const QImage image = render(rig.band, zoom, QSize(400, 240));
    const int cx = 200;
    const int cy = 120;
    const int x = cx + 150; // clear of the centre marker
    // A line one pixel wide that falls on the border between two rows may be painted in either, so
    // both are accepted. At zoom 2 the lines are expected at rows 120 - 32 = 88 and 120 - 100 =
    // 20.
    auto lineAt = [&](int y) { return alphaAt(image, x, y) > 100 || alphaAt(image, x, y - 1) > 100; };
    QVERIFY(lineAt(cy - int(16 * zoom)));
    QVERIFY(lineAt(cy - int(50 * zoom)));
    // One screen pixel wide, nothing between the lines.
    QCOMPARE(alphaAt(image, x, cy - int(33 * zoom)), 0);
    QCOMPARE(alphaAt(image, x, cy - int(50 * zoom) - 3), 0);
    QCOMPARE(alphaAt(image, x, cy), 0);
    // The centre marker keeps its screen size.
    QVERIFY(alphaAt(image, cx, cy - 5) > 0 || alphaAt(image, cx + 5, cy) > 0);
    QCOMPARE(alphaAt(image, cx + 12, cy + 12), 0);

    // Circular: handles at the axis ends of both ellipses.
    rig.band.setMode(0);
    const QImage circle = render(rig.band, zoom, QSize(400, 240));
    // At zoom 2 this is 400, one past the last column of the image, so the handle is sampled 4
    // pixels further in.
    const int hx = cx + int(100 * zoom); // the outer ellipse's right end
    // Both samples sit diagonally off the axis end, beside the curve of the ellipse, so they hit
    // the filled handle and not just the guide line.
    QVERIFY(alphaAt(circle, hx - 4, cy - 4) > 100);
    QVERIFY(alphaAt(circle, cx + int(16 * zoom) + 3, cy + 3) > 100);
}

void TestGradientRubberBand::collapsedShowsOnlyTheMarker()
{
    Rig rig(1, QRectF(-100, -50, 200, 100));
    QVERIFY(!rig.band.guidesShown());
    const QImage image = render(rig.band, 1.0, QSize(400, 240));
    QCOMPARE(alphaAt(image, 350, 120 - 16), 0);
    QCOMPARE(alphaAt(image, 350, 120 - 50), 0);
    QVERIFY(alphaAt(image, 200, 120 - 5) > 0 || alphaAt(image, 205, 120) > 0);
    // refresh shows the guides for a while.
    rig.band.refresh();
    // The guides appear here without the pointer having entered, so they must come from the flash
    // that refresh started.
    QVERIFY(rig.band.isFlashing());
    const QImage flashed = render(rig.band, 1.0, QSize(400, 240));
    QVERIFY(alphaAt(flashed, 350, 120 - 16) > 100 || alphaAt(flashed, 350, 120 - 17) > 100);
}

// On 200 x 100 the centre is (100, 50), which puts the linear lines at rows 50 - 16 = 34 and 50 -
// 50 = 0. Row 0 is therefore fully set and row 60, on the other side of the centre, is clear.
void TestGradientRubberBand::shapeBrushCoverage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");
    // Shapes drawn on a 200 x 100 rect, centred; inner 16, outer 50 (linear/reflected), circular
    // inner (16, 16) outer (100, 50).
    QTest::newRow("linear beyond the outer line is set") << 1 << false << QSize(200, 100) << QPoint(100, 0) << 255;
    QTest::newRow("linear below the inner line is clear") << 1 << false << QSize(200, 100) << QPoint(100, 60) << 0;
    QTest::newRow("linear inverted swaps") << 1 << true << QSize(200, 100) << QPoint(100, 60) << 255;
    QTest::newRow("reflected centre band is clear") << 2 << false << QSize(200, 100) << QPoint(100, 50) << 0;
    QTest::newRow("circular centre is clear") << 0 << false << QSize(200, 100) << QPoint(100, 50) << 0;
    // The corner is 99 and 49 pixels from the centre. Measured against the half-axes 100 and 50,
    // the squares add up to about 1.94, more than 1, so it lies outside the outer ellipse.
    QTest::newRow("circular corner is set") << 0 << false << QSize(200, 100) << QPoint(1, 1) << 255;
    // The brush is asked for a picture twice the size of the band's rect, so the centre has to
    // scale along to (200, 100).
    QTest::newRow("circular at twice the size keeps the centre clear")
        << 0 << false << QSize(400, 200) << QPoint(200, 100) << 0;
}

void TestGradientRubberBand::shapeBrushCoverage()
{
    QFETCH(int, mode);
    QFETCH(bool, inverted);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    Rig rig(mode, QRectF(-100, -50, 200, 100));
    rig.band.setInverted(inverted);
    QBrush brush;
    QVERIFY(EditorGradientRubberBand::shapeBrush(rig.band.parameters(), QSizeF(size), &brush));
    QVERIFY(std::abs(coverage(brush, size, at) - expected) <= 2);
}

void TestGradientRubberBand::badShapeMaps_data()
{
    QTest::addColumn<QVariantMap>("map");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The arguments are QVariants so that a row can pass a value of the wrong type, such as a
    // string for a distance.
    auto linear = [](QVariant rect, QVariant inner, QVariant outer, QVariant centre = QPointF(100, 50)) {
        return QVariantMap{{"mode", 1}, {"inverted", false}, {"rect", rect}, {"innerPoint", inner},
                           {"outerPoint", outer}, {"center", centre}, {"angle", 0.0}};
    };
    auto circular = [](QPointF inner, QPointF outer) {
        return QVariantMap{{"mode", 0}, {"rect", QRectF(-100, -50, 200, 100)}, {"innerPoint", inner},
                           {"outerPoint", outer}, {"center", QPointF(100, 50)}, {"angle", 0.0}};
    };
    const QRectF r(-100, -50, 200, 100);
    QTest::newRow("empty map") << QVariantMap();
    QTest::newRow("empty rect") << linear(QRectF(), 16.0, 50.0);
    QTest::newRow("zero-width rect") << linear(QRectF(0, 0, 0, 100), 16.0, 50.0);
    QTest::newRow("zero outer distance") << linear(r, 0.0, 0.0);
    QTest::newRow("NaN distance") << linear(r, nan, 50.0);
    QTest::newRow("infinite outer") << linear(r, 16.0, inf);
    QTest::newRow("NaN centre") << linear(r, 16.0, 50.0, QPointF(nan, 0));
    QTest::newRow("not a number") << linear(r, QString("wide"), 50.0);
    QTest::newRow("zero half-axes") << circular(QPointF(0, 0), QPointF(0, 0));
    QTest::newRow("zero outer height") << circular(QPointF(16, 16), QPointF(100, 0));
    // 1e308 is finite, so a check for NaN and infinity alone would let it through, yet its square
    // overflows. Such sizes need an upper limit of their own.
    QTest::newRow("outer ellipse beyond any picture") << circular(QPointF(16, 16), QPointF(1e308, 1e308));
    QTest::newRow("linear distance beyond any picture") << linear(r, 16.0, 1e300);
    QVariantMap other = linear(r, 16.0, 50.0);
    // insert replaces the mode that linear has set. Apart from this the map is valid, so the
    // refusal can only come from the mode; the angle row below works the same way.
    other.insert("mode", 7);
    QTest::newRow("another mode") << other;
    QVariantMap angle = linear(r, 16.0, 50.0);
    angle.insert("angle", inf);
    QTest::newRow("infinite angle") << angle;
}

void TestGradientRubberBand::badShapeMaps()
{
    QFETCH(QVariantMap, map);
    // The brush starts out red to show that a refused map leaves the caller's brush as it was.
    QBrush brush(Qt::red);
    QVERIFY(!EditorGradientRubberBand::shapeBrush(map, QSizeF(200, 100), &brush));
    QCOMPARE(brush.color(), QColor(Qt::red));
    // The band keeps the reset distances for such a map.
    Rig rig(1, QRectF(-100, -50, 200, 100));
    // The band must ignore the bad distances and keep a usable state, with a finite position and
    // rotation, since NaN would spread into each later calculation.
    rig.band.setParameters(map);
    QCOMPARE(rig.band.linearInner(), 16.0);
    QCOMPARE(rig.band.linearOuter(), 50.0);
    QCOMPARE(rig.band.innerSize(), QPointF(16, 16));
    QCOMPARE(rig.band.outerSize(), QPointF(100, 50));
    QVERIFY(std::isfinite(rig.band.pos().x()) && std::isfinite(rig.band.pos().y()));
    QVERIFY(std::isfinite(rig.band.rotation()));
    // A zero target size gives no brush either.
    QVERIFY(!EditorGradientRubberBand::shapeBrush(rig.band.parameters(), QSizeF(0, 0), &brush));
}

// As Q_OBJECT is used in a .cpp file, its moc output is included below; without it the test would
// not link.
QTEST_MAIN(TestGradientRubberBand)
#include "tst_gradientrubberband.moc"
