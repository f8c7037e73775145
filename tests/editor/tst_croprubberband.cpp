/*
 * Exercises the crop frame by sending it scene mouse events, nudges and setter calls, then reading
 * back its rectangle, corner points, cursor and stored settings. Drawing is checked by painting
 * the band alone onto a transparent image, where alpha 0 means that it drew nothing. The Band
 * fixture builds an editor area, a crop page and the band in that order and converts photo pixels
 * to scene positions. Settings pass from one band to the next through the "Editor/Crop" map, so
 * init empties it before each test and data row.
 */
#include "editor/area/EditorArea.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/shell/pages/EditorCropRubberBand.h"
#include "editor/shell/pages/EditorPropertyCrop.h"

#include "TestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A crop band on a real editor view, fed with scene mouse events as the crop page forwards them.
struct Band {
    // The area comes first because the page takes its address; members are destroyed in reverse
    // order, so the page goes before the area.
    EditorArea area{nullptr};
    EditorPropertyCrop page{&area};
    EditorCropRubberBand* band = nullptr;
    QSize size;

    explicit Band(const QSize& photo, double zoom = 1.0)
        : size(photo)
    {
        area.resize(800, 600);
        GraphicsView* view = area.view();
        view->setZoomRange(0.05, 32);
        view->setZoom(zoom);
        band = new EditorCropRubberBand(&page);
        // The scene owns the band from here on, so the fixture does not delete it.
        view->scene()->addItem(band);
        band->setImageSize(photo);
    }

    QPointF scenePos(const QPoint& photoPixel) const
    {
        // The scene's origin is the photo's centre: in a 1000 x 800 photo, pixel (399, 299) lies
        // at (-101, -101). The integer halves are exact because the photos used here have even
        // sides.
        return QPointF(photoPixel.x() - size.width() / 2, photoPixel.y() - size.height() / 2);
    }

    bool send(QEvent::Type type, const QPoint& photoPixel, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos(photoPixel));
        event.setButtons(buttons);
        // Qt reports no causing button on a move, and the buttons of a release are those still
        // held, which is why drag passes NoButton there.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        return band->sceneMouseEvent(&event);
    }

    // One press, one jump to the target and one release; no positions in between are sent.
    void drag(const QPoint& from, const QPoint& to)
    {
        send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
    }

    QImage render()
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        // With the origin moved to the centre, a pixel of the image has the same coordinates as
        // the photo pixel under it.
        painter.translate(size.width() / 2, size.height() / 2);
        // draw is called directly, so neither the photo nor other scene items get into the image.
        band->draw(&painter, band->boundingRect());
        return image;
    }

    Qt::CursorShape cursor() const { return area.view()->viewport()->cursor().shape(); }
};

int countPixels(const QImage& image, quint32 argb)
{
    int n = 0;
    // pixel() gives the stored word of this premultiplied format, so the wanted value must be
    // premultiplied too.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == argb;
    return n;
}

int countAlphaAbove(const QImage& image, int alpha)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > alpha;
    return n;
}

// Takes the maximum over a short run of columns, since a slanted, smoothed line can spread its
// strength over neighbouring pixels.
int strongestAlpha(const QImage& image, int x0, int x1, int y)
{
    int a = 0;
    for (int x = x0; x <= x1; ++x)
        a = std::max(a, qAlpha(image.pixel(x, y)));
    return a;
}

// White at half alpha, as the premultiplied words hold it.
constexpr quint32 kVeil = 0x80808080u;

QRect edges(int left, int top, int right, int bottom)
{
    // Both corners belong to the rectangle: edges(100, 100, 199, 199) is 100 x 100, not 99 x 99.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class TestCropRubberBand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cornerDragKeepsRatio();
    void tallDragTurnsRatio();
    void edgeDragWithRatio_data();
    void edgeDragWithRatio();
    void freeDrags_data();
    void freeDrags();
    void clickWithoutMoveLeavesEmpty();
    void nudge_data();
    void nudge();
    void hoverCursors_data();
    void hoverCursors();
    void perspectiveCorners();
    void crossedCornersDrawRed();
    void rectangleDrawing();
    void ellipseCornersShowBackground();
    void labelFollowsDraggedHandle();
    void boundsFollowZoom();
    void settings_data();
    void settings();
    void shapeIsNotRestored();
};

void TestCropRubberBand::initTestCase()
{
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    QVERIFY(selectTheme("basic"));
}

void TestCropRubberBand::init()
{
    // Without this a 2x2 grid or a red brush stored by one test would show up in the next band.
    CoConfigStore::setMapValue("Editor/Crop", QVariantMap());
}

void TestCropRubberBand::cornerDragKeepsRatio()
{
    Band b(QSize(1000, 800));
    QCOMPARE(b.area.view()->zoom(), 1.0);
    b.band->setRatio(QSize(3, 2));
    // The frame starts as 300 x 200. The drag adds 100 to the width and 10 to the height, and the
    // height is then taken from the width: 400 x 2 / 3 gives 266. Going back, 266 x 3 / 2 is 399,
    // so the right edge ends at 498.
    b.band->setRect(edges(100, 100, 399, 299));
    QSignalSpy changed(b.band, &EditorCropRubberBand::changed);
    // The width leads (400 x 266), then the final fit takes one column off.
    b.drag(QPoint(399, 299), QPoint(499, 309));
    QCOMPARE(b.band->rect(), edges(100, 100, 498, 365));
    QCOMPARE(b.band->rect().size(), QSize(399, 266));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(b.band->ratio(), QSize(3, 2));
}

void TestCropRubberBand::tallDragTurnsRatio()
{
    Band b(QSize(1000, 800));
    b.band->setRatio(QSize(3, 2));
    b.band->setRect(edges(100, 100, 399, 299));
    // A free drag to this point would give 321 x 601, which is taller than wide, so 3:2 turns into
    // 2:3.
    b.drag(QPoint(399, 299), QPoint(420, 700));
    QCOMPARE(b.band->ratio(), QSize(2, 3));
    const QRect r = b.band->rect();
    // For 2:3 the two products are equal; the tolerance of 3 allows the width to be one pixel off
    // through rounding.
    QVERIFY2(std::abs(r.width() * 3 - r.height() * 2) <= 3, qPrintable(QString("%1 x %2").arg(r.width()).arg(r.height())));
    QVERIFY(r.height() > r.width());
}

void TestCropRubberBand::edgeDragWithRatio_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    // The width grows from 100 to 150, and the 50 rows that the height gains are split into 25
    // above and 25 below: 75 to 224.
    QTest::newRow("right edge grows the height up and down")
            << edges(100, 100, 199, 199) << QPoint(199, 150) << QPoint(249, 150) << edges(100, 75, 249, 224);
    // A height of 150 would need 25 rows above, but only 10 are there. Growing by 10 on both sides
    // gives 0 to 119, so 120 rows, and the width comes back to 120: 100 to 219.
    QTest::newRow("near the top only the room left, the width cut back")
            << edges(100, 10, 199, 109) << QPoint(199, 60) << QPoint(249, 60) << edges(100, 0, 219, 119);
    // The height becomes 140, and the 40 extra columns go half to each side: 80 to 219.
    QTest::newRow("bottom edge grows the width left and right")
            << edges(100, 100, 199, 199) << QPoint(150, 199) << QPoint(150, 239) << edges(80, 100, 219, 239);
}

void TestCropRubberBand::edgeDragWithRatio()
{
    QFETCH(QRect, start);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    Band b(QSize(1000, 800));
    b.band->setRatio(QSize(1, 1));
    b.band->setRect(start);
    b.drag(from, to);
    QCOMPARE(b.band->rect(), expected);
}

void TestCropRubberBand::freeDrags_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    // The drag asks for -500 and +10; the left edge stops at 0 while the vertical part still
    // counts in full.
    QTest::newRow("move stops at the left border, size kept")
            << edges(100, 100, 199, 199) << QPoint(150, 150) << QPoint(-350, 160) << edges(0, 110, 99, 209);
    // The 100 x 100 frame ends on the last pixel, 999 and 799, which puts its origin at 900, 700.
    QTest::newRow("move stops at the bottom right")
            << edges(100, 100, 199, 199) << QPoint(150, 150) << QPoint(2000, 2000) << edges(900, 700, 999, 799);
    // The press and release pixels both belong to the new frame, so it is 101 x 51.
    QTest::newRow("new rectangle from a press outside")
            << edges(100, 100, 199, 199) << QPoint(500, 400) << QPoint(600, 450) << edges(500, 400, 600, 450);
    QTest::newRow("new rectangle is clamped to the photo")
            << QRect() << QPoint(900, 700) << QPoint(5000, 5000) << edges(900, 700, 999, 799);
    // QRect::normalized swaps the crossed edges: left 300, right 199 become 199 .. 300.
    QTest::newRow("left edge past the right one is normalized")
            << edges(100, 100, 199, 199) << QPoint(100, 150) << QPoint(300, 150) << edges(199, 100, 300, 199);
    QTest::newRow("top-left corner without ratio")
            << edges(100, 100, 199, 199) << QPoint(100, 100) << QPoint(50, 70) << edges(50, 70, 199, 199);
}

void TestCropRubberBand::freeDrags()
{
    QFETCH(QRect, start);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    // No ratio is set in these rows, so each edge follows the pointer by itself.
    Band b(QSize(1000, 800));
    b.band->setRect(start);
    b.drag(from, to);
    QCOMPARE(b.band->rect(), expected);
}

void TestCropRubberBand::clickWithoutMoveLeavesEmpty()
{
    Band b(QSize(300, 200));
    // The press is consumed and starts a new frame, but without a move its size stays 0 x 0.
    QVERIFY(b.send(QEvent::GraphicsSceneMousePress, QPoint(150, 100), Qt::LeftButton));
    QVERIFY(b.send(QEvent::GraphicsSceneMouseRelease, QPoint(150, 100), Qt::NoButton));
    QVERIFY(b.band->rect().isEmpty());
    QCOMPARE(b.band->rect().size(), QSize(0, 0));
    // Double clicks and hover moves are left to the page.
    QVERIFY(!b.send(QEvent::GraphicsSceneMouseDoubleClick, QPoint(20, 20), Qt::LeftButton));
    QVERIFY(!b.send(QEvent::GraphicsSceneMouseMove, QPoint(30, 30), Qt::NoButton));
    QVERIFY(b.band->rect().isEmpty());
    // Nothing at all is drawn: no veil, no label.
    QCOMPARE(countPixels(b.render(), 0u), 300 * 200);
}

void TestCropRubberBand::nudge_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QRect>("expected");
    // The step is given in view pixels and divided by the zoom: 10 / 2 = 5 photo pixels.
    QTest::newRow("10 view pixels at zoom 2 move 5") << 2.0 << QPoint(10, 0) << edges(105, 100, 204, 199);
    QTest::newRow("10 view pixels at zoom 1 move 10") << 1.0 << QPoint(10, 0) << edges(110, 100, 209, 199);
    QTest::newRow("left stops at the border") << 1.0 << QPoint(-500, 0) << edges(0, 100, 99, 199);
    // 1000 / 0.5 asks for 2000 rows down, but the top can go no lower than 400 - 100 = 300.
    QTest::newRow("down stops at the border") << 0.5 << QPoint(0, 1000) << edges(100, 300, 199, 399);
    // -20 / 0.5 = -40, so the top goes from 100 to 60.
    QTest::newRow("up at zoom 0.5 moves twice as far") << 0.5 << QPoint(0, -20) << edges(100, 60, 199, 159);
}

void TestCropRubberBand::nudge()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, step);
    QFETCH(QRect, expected);
    Band b(QSize(500, 400), zoom);
    QCOMPARE(b.area.view()->zoom(), zoom);
    b.band->setRect(edges(100, 100, 199, 199));
    QSignalSpy changed(b.band, &EditorCropRubberBand::changed);
    b.band->nudge(step.x(), step.y());
    QCOMPARE(b.band->rect(), expected);
    // One signal is expected for each nudge, also for one that the border cuts short.
    QCOMPARE(changed.count(), 1);
}

void TestCropRubberBand::hoverCursors_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cursor");
    // Two columns and one row inside the frame still count as the corner, so a handle reaches
    // beyond its exact pixel.
    QTest::newRow("top-left corner") << QPoint(102, 101) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right corner") << QPoint(199, 199) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right corner") << QPoint(198, 100) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom edge") << QPoint(150, 197) << int(Qt::SizeVerCursor);
    QTest::newRow("left edge") << QPoint(100, 150) << int(Qt::SizeHorCursor);
    QTest::newRow("inside") << QPoint(150, 150) << int(Qt::OpenHandCursor);
    QTest::newRow("outside") << QPoint(400, 300) << int(Qt::CrossCursor);
}

void TestCropRubberBand::hoverCursors()
{
    QFETCH(QPoint, at);
    QFETCH(int, cursor);
    Band b(QSize(500, 400));
    b.band->setRect(edges(100, 100, 199, 199));
    // A cursor that no row expects goes in first, so a comparison cannot pass on a value left from
    // before.
    b.area.view()->viewport()->setCursor(Qt::WaitCursor);
    // The band sets the cursor but still returns false, which leaves the hover move to the page.
    QVERIFY(!b.send(QEvent::GraphicsSceneMouseMove, at, Qt::NoButton));
    QCOMPARE(int(b.cursor()), cursor);
    // Grabbing inside closes the hand; the release returns to the default cursor.
    b.send(QEvent::GraphicsSceneMousePress, QPoint(150, 150), Qt::LeftButton);
    QCOMPARE(b.cursor(), Qt::ClosedHandCursor);
    b.send(QEvent::GraphicsSceneMouseRelease, QPoint(150, 150), Qt::NoButton);
    // The cross appears although the pointer is still inside the frame; it takes the next hover
    // move to bring back the open hand.
    QCOMPARE(b.cursor(), Qt::CrossCursor);
}

void TestCropRubberBand::perspectiveCorners()
{
    Band b(QSize(900, 600));
    QSignalSpy changed(b.band, &EditorCropRubberBand::changed);
    b.band->setCropShape(EditorCropRubberBand::PerspectiveShape);
    QCOMPARE(changed.count(), 1);
    // The points run clockwise from the top left. The top edge covers the middle third of the 900
    // columns, and each bottom corner stands 90 columns farther out.
    QCOMPARE(b.band->points(), (QList<QPoint>{{300, 200}, {600, 200}, {690, 400}, {210, 400}}));
    QVERIFY(b.band->isConvex());
    // A corner follows the drag and stays inside [0, w] by [0, h].
    b.drag(QPoint(302, 201), QPoint(312, 206));
    QCOMPARE(b.band->points().at(0), QPoint(310, 205));
    b.drag(QPoint(690, 400), QPoint(2000, 2000));
    // The limit is 900 x 600, not 899 x 599, unlike the last pixel of a rectangular frame.
    QCOMPARE(b.band->points().at(2), QPoint(900, 600));
    QVERIFY(b.band->isConvex());
    // Hover over a corner, then away from it.
    b.send(QEvent::GraphicsSceneMouseMove, QPoint(600, 200), Qt::NoButton);
    QCOMPARE(b.cursor(), Qt::SizeAllCursor);
    b.send(QEvent::GraphicsSceneMouseMove, QPoint(450, 300), Qt::NoButton);
    QCOMPARE(b.cursor(), Qt::ArrowCursor);
}

void TestCropRubberBand::crossedCornersDrawRed()
{
    Band b(QSize(900, 600));
    b.band->setCropShape(EditorCropRubberBand::PerspectiveShape);
    const QImage convex = b.render();
    const quint32 red = 0xffff0000u, black = 0xff000000u;
    QCOMPARE(countPixels(convex, red), 0);
    QVERIFY(countPixels(convex, black) > 100);
    // The thirds grid: a point on the line from 1/3 along the top to 1/3 along the bottom.
    QCOMPARE(strongestAlpha(convex, 384, 386, 300), 255);
    // Outside the quadrilateral the veil: white at half alpha.
    QCOMPARE(convex.pixel(20, 20), kVeil);
    QCOMPARE(qAlpha(convex.pixel(450, 250)), 0);

    QList<QPoint> crossed = b.band->points();
    // Swapping the two right-hand corners makes the edges (300, 200) to (690, 400) and (600, 200)
    // to (210, 400) cross each other.
    crossed.swapItemsAt(1, 2);
    b.band->setPoints(crossed);
    QVERIFY(!b.band->isConvex());
    QCOMPARE(b.band->points(), crossed);
    const QImage red_ = b.render();
    QVERIFY(countPixels(red_, red) > 100);
    QCOMPARE(countPixels(red_, black), 0);
    // No grid on a crossed outline.
    QVERIFY(strongestAlpha(red_, 384, 386, 300) < 255);
}

void TestCropRubberBand::rectangleDrawing()
{
    Band b(QSize(200, 100));
    // 60 x 60: too small for the size label, so only veil, outline, grid and handles show.
    b.band->setRect(edges(50, 20, 109, 79));
    const QImage image = b.render();
    QCOMPARE(image.pixel(10, 10), kVeil);
    QCOMPARE(image.pixel(190, 95), kVeil);
    QCOMPARE(qAlpha(image.pixel(60, 30)), 0);
    // Thirds at x = 70 and 90, y = 40 and 60, drawn opaque.
    QCOMPARE(qAlpha(image.pixel(70, 30)), 255);
    QCOMPARE(qAlpha(image.pixel(60, 40)), 255);
    QCOMPARE(qAlpha(image.pixel(60, 60)), 255);

    // Halves of the 60 x 60 frame fall at x = 50 + 30 = 80 and y = 20 + 30 = 50. The setter also
    // writes "2x2" to the store at once, as the band is still alive when the map is read.
    b.band->setThirdsGrid(false);
    const QImage halves = b.render();
    QCOMPARE(qAlpha(halves.pixel(70, 30)), 0);
    QCOMPARE(qAlpha(halves.pixel(80, 30)), 255);
    QCOMPARE(qAlpha(halves.pixel(60, 50)), 255);
    QCOMPARE(CoConfigStore::mapValue("Editor/Crop").value("gridType").toString(), QStringLiteral("2x2"));

    // A large enough frame shows its size in the middle; a small one does not.
    Band big(QSize(800, 600));
    big.band->setRect(edges(100, 100, 499, 399));
    const QImage labelled = big.render();
    big.band->setRect(edges(100, 100, 139, 139));
    const QImage small = big.render();
    // The label box (white at half alpha) with dark text over it, at the frame's centre.
    const QImage centre = labelled.copy(280, 240, 40, 20);
    QVERIFY(countPixels(centre, kVeil) > 20);
    QVERIFY(countAlphaAbove(centre, 128) > 5);
    QCOMPARE(countPixels(small.copy(100, 100, 40, 40), kVeil), 0);
}

void TestCropRubberBand::ellipseCornersShowBackground()
{
    Band b(QSize(400, 300));
    b.band->setBackgroundBrush(CoBrush(QColor(0, 0, 255), QString(), 255));
    b.band->setCropShape(EditorCropRubberBand::EllipseShape);
    // The frame is 200 x 200 with its centre at (200, 150). Pixel (110, 60) is about 127 away from
    // it and so outside the circle of radius 100, while (140, 150) is 60 away and inside.
    b.band->setRect(edges(100, 50, 299, 249));
    const QImage image = b.render();
    // Outside the frame the veil, in its corners the background, inside the ellipse the photo.
    QCOMPARE(image.pixel(20, 20), kVeil);
    QCOMPARE(image.pixel(110, 60), 0xff0000ffu);
    QCOMPARE(image.pixel(289, 239), 0xff0000ffu);
    QCOMPARE(qAlpha(image.pixel(140, 150)), 0);
    // A transparent background leaves the veil there.
    CoBrush clear(QColor(0, 0, 255), QString(), 255);
    // The brush keeps its blue colour; the type alone stops it from being painted.
    clear.setType(CoBrush::Transparent);
    b.band->setBackgroundBrush(clear);
    QCOMPARE(b.render().pixel(110, 60), kVeil);
}

void TestCropRubberBand::labelFollowsDraggedHandle()
{
    Band b(QSize(800, 600));
    b.band->setRect(edges(100, 100, 399, 299));
    b.send(QEvent::GraphicsSceneMousePress, QPoint(399, 299), Qt::LeftButton);
    b.send(QEvent::GraphicsSceneMouseMove, QPoint(449, 349), Qt::LeftButton);
    QCOMPARE(b.band->rect(), edges(100, 100, 449, 349));
    const QImage dragging = b.render();
    // While a handle is dragged the label leaves the frame's centre, and of the handles only the
    // dragged one shows (at the outer edge of the last pixel, 450, 350).
    QCOMPARE(countAlphaAbove(dragging.copy(255, 205, 40, 40), 0), 0);
    // The patch lies just outside the top-left corner, on the veil. The veil's alpha is 128, so
    // the count above 128 picks out the handle.
    QCOMPARE(countAlphaAbove(dragging.copy(94, 94, 5, 5), 128), 0);
    QVERIFY(countAlphaAbove(dragging.copy(446, 346, 5, 5), 128) > 5);
    b.send(QEvent::GraphicsSceneMouseRelease, QPoint(449, 349), Qt::NoButton);
    const QImage released = b.render();
    QVERIFY(countAlphaAbove(released.copy(255, 205, 40, 40), 0) > 20);
    QVERIFY(countAlphaAbove(released.copy(94, 94, 5, 5), 128) > 5);
}

void TestCropRubberBand::boundsFollowZoom()
{
    Band b(QSize(300, 200));
    // Handle radius 6: the photo rectangle grown by (6 + 1) / zoom.
    QCOMPARE(b.band->boundingRect(), QRectF(-157, -107, 314, 214));
    b.area.view()->setZoom(0.5);
    // At zoom 0.5 the margin is 7 / 0.5 = 14. The band is told of the new zoom here before its
    // bounds are read.
    b.band->refreshGeometry();
    QCOMPARE(b.band->boundingRect(), QRectF(-164, -114, 328, 228));
}

void TestCropRubberBand::settings_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("thirds");
    QTest::newRow("nothing stored") << QVariantMap() << true;
    QTest::newRow("2x2 gives halves") << QVariantMap{{"gridType", "2x2"}} << false;
    QTest::newRow("3x3 gives thirds") << QVariantMap{{"gridType", "3x3"}} << true;
    QTest::newRow("anything else gives thirds") << QVariantMap{{"gridType", "4x4"}} << true;
}

void TestCropRubberBand::settings()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, thirds);
    CoConfigStore::setMapValue("Editor/Crop", stored);
    Band b(QSize(300, 200));
    QCOMPARE(b.band->isThirdsGrid(), thirds);
    // None of the stored maps holds a brush, so the background is transparent in each row.
    QCOMPARE(b.band->backgroundBrush().type(), int(CoBrush::Transparent));
}

void TestCropRubberBand::shapeIsNotRestored()
{
    {
        Band b(QSize(300, 200));
        b.band->setCropShape(EditorCropRubberBand::EllipseShape);
        QCOMPARE(b.band->cropShape(), 1);
    }
    const QVariantMap stored = CoConfigStore::mapValue("Editor/Crop");
    // The ellipse was chosen, yet "rectangle" is what gets stored, so the next band opens with
    // shape 0.
    QCOMPARE(stored.value("mode").toString(), QStringLiteral("rectangle"));
    QCOMPARE(stored.value("gridType").toString(), QStringLiteral("3x3"));
    Band next(QSize(300, 200));
    QCOMPARE(next.band->cropShape(), 0);
    // A stored brush comes back; "backgroundTransparent" turns it transparent.
    CoBrush red(QColor(255, 0, 0), QString(), 200);
    next.band->setBackgroundBrush(red);
    // The second band is still alive here, so the brush must be stored when it is set and not when
    // its band is destroyed.
    Band third(QSize(300, 200));
    QCOMPARE(third.band->backgroundBrush().type(), int(CoBrush::Color));
    QCOMPARE(third.band->backgroundBrush().color(), QColor(255, 0, 0));
    QCOMPARE(third.band->backgroundBrush().opacity(), 200);
    QVariantMap map = CoConfigStore::mapValue("Editor/Crop");
    map.insert("backgroundTransparent", true);
    CoConfigStore::setMapValue("Editor/Crop", map);
    Band fourth(QSize(300, 200));
    QCOMPARE(fourth.band->backgroundBrush().type(), int(CoBrush::Transparent));
    // The flag overrides the type only; the stored colour is kept under it.
    QCOMPARE(fourth.band->backgroundBrush().color(), QColor(255, 0, 0));
}

QTEST_MAIN(TestCropRubberBand)
#include "tst_croprubberband.moc"
