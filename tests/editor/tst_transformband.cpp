// The transform rubber band by synthetic scene mouse events: its fresh map, the drag rules of
// the four types, convexity and the red frame, moving, and loading a map into a larger preview.
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "editor/distort/EditorTransformItem.h"
#include "editor/distort/EditorTransformRubberBand.h"
#include "editor/objects/RotatedPixmap.h"

#include "TestSupport.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Corners = QVector<QPointF>;

// Builds the event by hand and calls the item's handler directly, so no scene dispatch, grabbing
// or hit testing by Qt takes part. The result is whatever the item reports; the drags here ignore
// it and look at the band afterwards.
bool send(EditorTransformItem* item, QEvent::Type type, QPointF scenePos, Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    // Qt's convention is followed: a move has no causing button, while press and release name the
    // left one. The buttons still held travel separately in the mask.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    return item->sceneMouseEvent(&event);
}

// Press at the first point, move through the others, release at the last.
void drag(EditorTransformItem* item, const QVector<QPointF>& path)
{
    // The path must hold at least one point, since first() and last() are taken unchecked. With a
    // single point the press and the release fall on the same spot with no move between.
    send(item, QEvent::GraphicsSceneMousePress, path.first(), Qt::LeftButton);
    for (int i = 1; i < path.size(); ++i)
        send(item, QEvent::GraphicsSceneMouseMove, path[i], Qt::LeftButton);
    // The mask of a release no longer contains the button that went up, hence NoButton here.
    send(item, QEvent::GraphicsSceneMouseRelease, path.last(), Qt::NoButton);
}

// A band over a w x h preview in a view at zoom 1.
struct Rig {
    GraphicsView view;
    EditorTransformItem* item;

    explicit Rig(int w = 400, int h = 300, int type = 0)
    {
        // Range and zoom are both pinned to 1, so a distance in scene units equals the same
        // distance in view pixels and the numbers in the tests need no conversion.
        view.setZoomRange(1, 1);
        view.setZoom(1);
        item = new EditorTransformItem(&view);
        // addItem passes ownership to the scene, which is why a plain pointer is kept and nothing
        // is deleted here.
        view.graphicsScene()->addItem(item);
        item->setRect(QSize(w, h));
        item->setType(type);
    }
    EditorTransformRubberBand* band() const { return item->band(); }
    // Clockwise from the top-left: index 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    // The expected lists in the drag table use the same order. Positions are relative to the band,
    // so moving the whole band leaves them alone.
    Corners corners() const
    {
        return {band()->corner(0), band()->corner(1), band()->corner(2), band()->corner(3)};
    }
    QVariantMap map() const { return item->parameters().value("transformParameters").toMap(); }
};

// Counts pixels of a colour in the band drawn with its handles shown.
int drawnPixels(EditorTransformRubberBand* band, QRgb colour)
{
    // With the origin moved to (300, 250), a fresh 400 x 300 band covers x 100 to 500 and y 100 to
    // 400. A corner dragged to (250, 200) lands at (550, 450), still inside the picture.
    QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // Without hover or a flash the handles stay hidden, and a count of white pixels would miss
    // them.
    band->flashHandles();
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.translate(300, 250);
        band->paint(&painter, nullptr, nullptr);
    }
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] == colour)
                ++count;
    return count;
}

} // namespace

class TestTransformBand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void freshBand();
    void dragTable_data();
    void dragTable();
    void notConvexDrawsRedDashes();
    void moveDragsTheWholeBand();
    void warpInsideChangesNothing();
    void warpPointDragSetsItsOffset();
    void cornerOnTheCentreStays();
    void mapDoublesInLargerPreview();
    void noViewRefusesEvents();
    void cursorsFollowTheHandles();
    void rotatedPixmapTurnsAboutTheCentre();
    void handlesFlashThenFollowTheHover();
};

// The bundle comes from the build directory, so it has to be built before this test runs. The
// cursor test needs it for the theme's resize image.
void TestTransformBand::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestTransformBand::freshBand()
{
    Rig rig;
    const QVariantMap map = rig.map();
    // The rectangle and the corners are measured from the image's middle, so a 400 x 300 preview
    // spans -200 to 200 and -150 to 150. "center" is measured from the image's top-left corner
    // instead, which gives (200, 150).
    QCOMPARE(map.value("rect").toRectF(), QRectF(-200, -150, 400, 300));
    QCOMPARE(map.value("topLeft").toPointF(), QPointF(-200, -150));
    QCOMPARE(map.value("topRight").toPointF(), QPointF(200, -150));
    QCOMPARE(map.value("bottomRight").toPointF(), QPointF(200, 150));
    QCOMPARE(map.value("bottomLeft").toPointF(), QPointF(-200, 150));
    for (const char* key : EditorTransformRubberBand::warpKeys)
        QCOMPARE(map.value(key).toPointF(), QPointF(0, 0));
    QCOMPARE(map.value("center").toPointF(), QPointF(200, 150));
    QCOMPARE(map.value("angle").toDouble(), 0.0);
    QCOMPARE(map.value("mode").toInt(), 0);
    QCOMPARE(map.value("canTransform").toBool(), true);
    QCOMPARE(rig.item->parameters().value("size").toSizeF(), QSizeF(400, 300));
}

void TestTransformBand::dragTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("path");
    QTest::addColumn<Corners>("expected");
    QTest::addColumn<bool>("convex");
    const QPointF tl(-200, -150), tr(200, -150), br(200, 150), bl(-200, 150);
    // Two moves, 10 and then 20, must end at 20 and not at 30: the corner goes from -200 to -180
    // and its mirror from 200 to 180.
    QTest::newRow("perspective: top-left 20 right moves top-right 20 left")
        << 1 << QVector<QPointF>{tl, tl + QPointF(10, 0), tl + QPointF(20, 0)}
        << Corners{QPointF(-180, -150), QPointF(180, -150), br, bl} << true;
    QTest::newRow("skew: the same drag moves only the top-left corner")
        << 2 << QVector<QPointF>{tl, tl + QPointF(20, 0)} << Corners{QPointF(-180, -150), tr, br, bl} << true;
    // The drag starts horizontal, then (5, 40) makes it mainly vertical. The earlier 20 pixel
    // change has to be undone, and the 40 goes to the left side: top-left y becomes -110 and
    // bottom-left y becomes 110.
    QTest::newRow("perspective: turning vertical restores top-right and moves bottom-left")
        << 1 << QVector<QPointF>{tl, tl + QPointF(20, 0), tl + QPointF(5, 40)}
        << Corners{QPointF(-200, -110), tr, br, QPointF(-200, 110)} << true;
    // Of the movement (30, 50) just the 30 along the edge counts; both top corners shift by it and
    // keep y at -150.
    QTest::newRow("skew: top edge slides along its side")
        << 2 << QVector<QPointF>{QPointF(0, -150), QPointF(30, -100)}
        << Corners{QPointF(-170, -150), QPointF(230, -150), br, bl} << true;
    QTest::newRow("distort: top-left over bottom-right is not convex")
        << 0 << QVector<QPointF>{tl, QPointF(250, 200)} << Corners{QPointF(250, 200), tr, br, bl} << false;
    QTest::newRow("distort: bottom-right moves freely")
        << 0 << QVector<QPointF>{br, QPointF(230, 170)} << Corners{tl, tr, QPointF(230, 170), bl} << true;
    // Of the movement (10, 30) just the 30 across the edge counts, so y goes from -150 to -120 and
    // x is unchanged.
    QTest::newRow("distort: top edge 30 down moves both top corners")
        << 0 << QVector<QPointF>{QPointF(0, -150), QPointF(10, -120)}
        << Corners{QPointF(-200, -120), QPointF(200, -120), br, bl} << true;
    // The left edge follows x alone. Here x does not change, so the 40 pixels downwards have no
    // effect.
    QTest::newRow("distort: left edge with no x change stays")
        << 0 << QVector<QPointF>{QPointF(-200, 0), QPointF(-200, 40)} << Corners{tl, tr, br, bl} << true;
    QTest::newRow("distort: two coincident corners are not convex")
        << 0 << QVector<QPointF>{tr, tl} << Corners{tl, tl, br, bl} << false;
    QTest::newRow("press far outside changes nothing")
        << 1 << QVector<QPointF>{QPointF(600, 500), QPointF(640, 560)} << Corners{tl, tr, br, bl} << true;
}

void TestTransformBand::dragTable()
{
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, path);
    QFETCH(Corners, expected);
    QFETCH(bool, convex);
    Rig rig(400, 300, type);
    QSignalSpy commits(rig.item, &EditorTransformItem::commit);
    drag(rig.item, path);
    QCOMPARE(rig.corners(), expected);
    QCOMPARE(rig.band()->canTransform(), convex);
    QCOMPARE(rig.map().value("canTransform").toBool(), convex);
    // One commit is expected in each row, including the one whose press misses the band and the
    // one whose edge does not move: the signal marks the end of the drag, not a change.
    QCOMPARE(commits.count(), 1);
}

void TestTransformBand::notConvexDrawsRedDashes()
{
    Rig rig;
    // The fresh band must be free of pure red first, otherwise the count after the drag would
    // prove nothing. Colours are matched exactly, so blended edge pixels are left out.
    QCOMPARE(drawnPixels(rig.band(), qRgb(255, 0, 0)), 0);
    QVERIFY(drawnPixels(rig.band(), qRgb(255, 255, 255)) > 100);
    drag(rig.item, {QPointF(-200, -150), QPointF(250, 200)});
    QVERIFY(!rig.band()->canTransform());
    QVERIFY(drawnPixels(rig.band(), qRgb(255, 0, 0)) > 100);
}

void TestTransformBand::moveDragsTheWholeBand()
{
    Rig rig(400, 300, 2);
    QSignalSpy changes(rig.item, &EditorTransformItem::changed);
    drag(rig.item, {QPointF(10, 10), QPointF(40, 30), QPointF(60, 50)});
    // The press at (10, 10) and the last move at (60, 50) differ by (50, 40), which added to the
    // fresh (200, 150) gives (250, 190).
    QCOMPARE(rig.map().value("center").toPointF(), QPointF(250, 190));
    QCOMPARE(rig.corners(), (Corners{QPointF(-200, -150), QPointF(200, -150), QPointF(200, 150), QPointF(-200, 150)}));
    // One signal for each of the two moves; neither the press nor the release adds one.
    QCOMPARE(changes.count(), 2);
}

void TestTransformBand::warpInsideChangesNothing()
{
    // In type 3 a press inside the image grabs nothing, whereas the same gesture in type 2 moves
    // the band.
    Rig rig(400, 300, 3);
    const QVariantMap before = rig.map();
    QSignalSpy changes(rig.item, &EditorTransformItem::changed);
    drag(rig.item, {QPointF(10, 10), QPointF(60, 50)});
    QCOMPARE(rig.map(), before);
    QCOMPARE(changes.count(), 0);
}

void TestTransformBand::warpPointDragSetsItsOffset()
{
    Rig rig(400, 300, 3);
    // "top 1" sits a third of the way along the top edge.
    const QPointF top1(-200 + 400 * 0.3333333333333333, -150);
    drag(rig.item, {top1, top1 + QPointF(0, -20)});
    const QPointF offset = rig.map().value("warptop1").toPointF();
    // The offset is taken from where the handle is drawn, so a difference of up to a pixel from
    // the exact (0, -20) is accepted.
    QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y() + 20) <= 1,
             qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
    // The corners of the quadrilateral stay; the warped outline now reaches above the image.
    QCOMPARE(rig.corners().first(), QPointF(-200, -150));
    QVERIFY(rig.band()->warpedBounds().top() < -155);
    // A corner drag moves its warp corner.
    drag(rig.item, {QPointF(200, 150), QPointF(220, 170)});
    const QPointF corner = rig.map().value("warpbottomright").toPointF();
    QVERIFY(std::abs(corner.x() - 20) <= 1.5 && std::abs(corner.y() - 20) <= 1.5);
}

void TestTransformBand::cornerOnTheCentreStays()
{
    Rig rig;
    // (0, 0) equals a default QPointF. A band that took such a value for "not set" would put the
    // corner back when its rectangle is given again; only reset() may do that.
    drag(rig.item, {QPointF(-200, -150), QPointF(0, 0)});
    QCOMPARE(rig.band()->corner(0), QPointF(0, 0));
    // A new preview image gives the band its rectangle again: the corner is kept.
    rig.item->setRect(QSize(400, 300));
    QCOMPARE(rig.band()->corner(0), QPointF(0, 0));
    rig.item->reset();
    QCOMPARE(rig.band()->corner(0), QPointF(-200, -150));
}

void TestTransformBand::mapDoublesInLargerPreview()
{
    // Three drags fill different parts of the map: a perspective corner, the position of the whole
    // band, and a warp offset.
    Rig small(400, 300, 1);
    drag(small.item, {QPointF(-200, -150), QPointF(-180, -150)});
    drag(small.item, {QPointF(0, 0), QPointF(30, 10)});
    small.item->setType(3);
    // The band now sits at (30, 10), so its bottom-left handle lies at (-170, 160) in the scene.
    // The drag adds (-10, 12) to that corner's warp offset.
    drag(small.item, {QPointF(-200 + 30, 150 + 10), QPointF(-200 + 30 - 10, 150 + 10 + 12)});
    const QVariantMap stored = small.item->parameters();

    Rig large(800, 600);
    // The larger band is fresh and of type 0; the scale of 2 and the type 3 both have to come from
    // the stored parameters.
    large.item->setParameters(stored);
    const QVariantMap a = small.map(), b = large.map();
    QCOMPARE(b.value("mode").toInt(), 3);
    for (const char* key : {"topLeft", "topRight", "bottomRight", "bottomLeft"})
        QCOMPARE(b.value(key).toPointF(), a.value(key).toPointF() * 2);
    for (const char* key : EditorTransformRubberBand::warpKeys)
        QCOMPARE(b.value(key).toPointF(), a.value(key).toPointF() * 2);
    // Guards the loop above: if the warp drag had missed its handle, zero doubled would still
    // equal zero.
    QVERIFY(a.value("warpbottomleft").toPointF() != QPointF(0, 0));
    // The band's position doubles: (30, 10) becomes (60, 20).
    QCOMPARE(large.band()->pos(), QPointF(60, 20));
    // Half of 800 x 600 plus the doubled position: (400, 300) + (60, 20).
    QCOMPARE(b.value("center").toPointF(), QPointF(460, 320));
}

void TestTransformBand::noViewRefusesEvents()
{
    EditorTransformRubberBand band;
    band.setRect(QRectF(-200, -150, 400, 300));
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(-200, -150));
    press.setButtons(Qt::LeftButton);
    // The press is exactly on the top-left corner, so it is the absence of a view, not a missed
    // handle, that makes the band refuse it.
    QVERIFY(!band.sceneMouseEvent(&press));
}

void TestTransformBand::cursorsFollowTheHandles()
{
    Rig rig;
    QWidget* viewport = rig.view.viewport();
    // No button is held, so these moves are plain hovering. The three positions are inside the
    // band, outside it, and on the middle of its right edge.
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(0, 0), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(500, 400), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    // The resize shapes are the theme's turned resize image.
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(200, 0), Qt::NoButton);
    // Qt reports this shape for a cursor made from a pixmap.
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!viewport->cursor().pixmap().isNull());
}

void TestTransformBand::rotatedPixmapTurnsAboutTheCentre()
{
    // A bar along the top edge of a 2x pixmap: a quarter turn clockwise puts it on the right.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before the bar is drawn.
    image.fill(Qt::transparent);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2.0);
    const QPixmap turned = rotatedPixmap(pixmap, 90);
    // Both the pixel size and the ratio must survive the turn; losing the ratio would draw the
    // cursor at twice its size.
    QCOMPARE(turned.size(), QSize(40, 40));
    QCOMPARE(turned.devicePixelRatio(), 2.0);
    const QImage out = turned.toImage();
    // The bar filled rows 0 to 5, so after the turn it fills columns 34 to 39. (37, 20) is inside
    // it, while the old place at the top and the left side must be empty.
    QCOMPARE(qAlpha(out.pixel(37, 20)), 255);
    QCOMPARE(qRed(out.pixel(37, 20)), 255);
    QCOMPARE(qAlpha(out.pixel(20, 2)), 0);
    QCOMPARE(qAlpha(out.pixel(2, 20)), 0);
    QVERIFY(rotatedPixmap(QPixmap(), 45).isNull());
}

void TestTransformBand::handlesFlashThenFollowTheHover()
{
    Rig rig;
    EditorTransformRubberBand* band = rig.band();
    QVERIFY(!band->handlesShown());
    band->flashHandles();
    QVERIFY(band->handlesShown());
    // drawnPixels flashes the handles itself, so the wait below also covers that second flash.
    QVERIFY(drawnPixels(band, qRgb(255, 255, 255)) > 0);
    // The flash ends by itself; the pointer over the preview shows them again.
    QTRY_VERIFY_WITH_TIMEOUT(!band->handlesShown(), 5000);
    band->setHover(true);
    QVERIFY(band->handlesShown());
    band->setHover(false);
    QVERIFY(!band->handlesShown());
}

QTEST_MAIN(TestTransformBand)
#include "tst_transformband.moc"
