/*
 * Checks the scene items and the cache of reduced image copies behind smooth drawing. The cache
 * and the item geometry are tested through return values and signals. Split view and off-screen
 * buffering are tested by rendering a scene into a transparent image and reading single pixels.
 * Items are centred on the scene origin, so pixel positions have to be shifted by the left and top
 * of the rendered rectangle.
 */
#include "common/graphics/GraphicsScene.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "common/graphics/GraphicsImageItem.h"
#include "common/graphics/GraphicsObject.h"
#include "common/graphics/ScaledImageCache.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

QImage solid(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // fill() stores the raw pixel value, which must be premultiplied in this format. The tests
    // pass opaque colours, for which both forms are equal.
    img.fill(color);
    return img;
}

// Renders a part of the scene at one pixel per unit. Scene point (x, y) lands on pixel (x - left,
// y - top) of the source rectangle.
QImage renderScene(QGraphicsScene* scene, const QRectF& source)
{
    QImage out(source.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content. Clearing it also makes alpha 0 a reliable sign that
    // nothing is left at a pixel.
    out.fill(Qt::transparent);
    QPainter p(&out);
    scene->render(&p, QRectF(QPointF(0, 0), source.size()), source);
    return out;
}

// Fills its bounds with one colour; records the exposed rectangles it was asked for.
class FillObject : public GraphicsObject {
public:
    QRectF bounds = QRectF(-10, -10, 20, 20);
    QColor color = QColor(0, 0, 255);
    // Counts the draw() calls, so a test can tell that an item was painted once and not both
    // directly and through the buffer.
    int draws = 0;
    QRectF boundingRect() const override { return bounds; }
    void draw(QPainter* painter, const QRectF& exposed) override
    {
        ++draws;
        // Paints just the exposed part, so a wrong exposed rectangle would show as missing colour.
        painter->fillRect(exposed, color);
    }
};

} // namespace

class TestScene : public QObject {
    Q_OBJECT
private slots:
    void cacheLevels_data();
    void cacheLevels();
    void cacheCopiesAndDrawing();
    void imageItemBounds();
    void compareModeSignals();
    void compareSplit_data();
    void compareSplit();
    void compareMapToImage();
    void objectBuffered();
};

void TestScene::cacheLevels_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("level");
    // The level is the number of whole halvings that fit above the scale: 0.3 allows one, since
    // 0.5 is still above it and 0.25 is not. The copy is thus never smaller than what is drawn.
    // Scales of 1 and more, zero and negative values give level 0.
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("2") << 2.0 << 0;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("negative") << -0.5 << 0;
    QTest::newRow("0.99") << 0.99 << 0;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("0.4") << 0.4 << 1;
    QTest::newRow("0.3") << 0.3 << 1;
    QTest::newRow("0.25") << 0.25 << 2;
    QTest::newRow("0.2") << 0.2 << 2;
    QTest::newRow("0.125") << 0.125 << 3;
    // 1 / 64 is about 0.0156 and still above 0.01, while 1 / 128 is below it, hence level 6.
    QTest::newRow("0.01") << 0.01 << 6;
}

void TestScene::cacheLevels()
{
    QFETCH(double, scale);
    QFETCH(int, level);
    ScaledImageCache cache;
    // Each row starts at level 1 with one copy stored, so the expected change is simply whether
    // the new level differs from 1.
    cache.setScale(0.5);
    cache.image("k", solid(10, 10, 0xffff0000), true);
    const bool changed = cache.setScale(scale);
    QCOMPARE(cache.level(), level);
    QCOMPARE(changed, level != 1);
    // Level 2 gives 1 / 4 = 0.25. At level 0 no copies are used, and the factor is 0, not 1.
    QCOMPARE(cache.factor(), level > 0 ? 1.0 / (1 << level) : 0.0);
    // A new level empties the cache; the same level keeps the copy.
    QCOMPARE(cache.cachedImage("k") != nullptr, level == 1);
}

void TestScene::cacheCopiesAndDrawing()
{
    ScaledImageCache cache;
    const QImage source = solid(101, 51, 0xff00ff00);
    QVERIFY(cache.image("a", source, true).isNull());   // level 0 keeps nothing
    // Scale 1.0 is level 0, where a new cache already stands, so nothing changes.
    QVERIFY(!cache.setScale(1.0));
    QVERIFY(cache.setScale(0.25));
    // With false as the last argument the cache is only looked up; a missing copy is not made.
    QVERIFY(cache.image("a", source, false).isNull());
    const QImage copy = cache.image("a", source, true);
    // 101 / 4 = 25.25 becomes 26 and 51 / 4 = 12.75 becomes 13, so the partly covered last column
    // and row are not lost.
    QCOMPARE(copy.size(), QSize(26, 13));   // rounded up
    QVERIFY(cache.cachedImage("a"));
    cache.remove("a");
    QVERIFY(!cache.cachedImage("a"));

    // A painter without smooth transformation never creates a copy.
    QImage target(101, 51, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        cache.drawImage(&p, QRectF(0, 0, 101, 51), source, QRectF(0, 0, 101, 51), "b");
    }
    QVERIFY(!cache.cachedImage("b"));
    // The picture must still be painted when no copy is made.
    QCOMPARE(target.pixel(50, 25), 0xff00ff00u);
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        cache.drawImage(&p, QRectF(0, 0, 101, 51), source, QRectF(0, 0, 101, 51), "b");
    }
    QVERIFY(cache.cachedImage("b"));
}

void TestScene::imageItemBounds()
{
    GraphicsImageItem item;
    item.setImageSize(QSize(1000, 750));
    // The bounds are centred on the origin, so the left and top are minus half the size.
    QCOMPARE(item.boundingRect(), QRectF(-500, -375, 1000, 750));
    item.setScaledImageSize(QSize(4000, 3000));
    QSignalSpy sizeSpy(&item, &GraphicsImageItem::sizeChanged);
    item.setImage(solid(4000, 3000, 0xff000000));
    QCOMPARE(sizeSpy.count(), 1);
    // The scene size set before still rules: a 4000 x 3000 picture is shown within 1000 x 750
    // units.
    QCOMPARE(item.boundingRect(), QRectF(-500, -375, 1000, 750));
    item.setImage(solid(4000, 3000, 0xffffffff));
    QCOMPARE(sizeSpy.count(), 1);   // same size: no signal

    GraphicsImageItem odd;
    odd.setImage(solid(5, 3, 0xff000000));
    // Halves are cut to whole numbers, 5 / 2 = 2 and 3 / 2 = 1. This keeps the corner on a whole
    // pixel where -2.5 would not be.
    QCOMPARE(odd.boundingRect(), QRectF(-2, -1, 5, 3));
}

void TestScene::compareModeSignals()
{
    GraphicsImageCompareItem item;
    item.setImageSize(QSize(40, 30));
    QSignalSpy sizeSpy(&item, &GraphicsImageCompareItem::sizeChanged);
    QSignalSpy modeSpy(&item, &GraphicsImageCompareItem::modeChanged);
    // Two spies can count signals but not tell which came first, so both connections write into
    // one shared list.
    QList<QString> order;
    connect(&item, &GraphicsImageCompareItem::sizeChanged, [&] { order << "size"; });
    connect(&item, &GraphicsImageCompareItem::modeChanged, [&](int m) { order << QString("mode%1").arg(m); });

    item.setImage(solid(40, 30, 0xffff0000));
    QCOMPARE(sizeSpy.count(), 1);   // always
    order.clear();
    item.setMode(2);
    QCOMPARE(order, QList<QString>{"mode2"});
    item.setMode(2);
    // Setting the mode that is already active emits nothing, so the count stays at one.
    QCOMPARE(modeSpy.count(), 1);

    item.setMode(1);
    item.setResult(solid(20, 15, 0xff00ff00));   // in mode 1: size signal
    QCOMPARE(item.boundingRect().size(), QSizeF(20, 15));
    order.clear();
    item.setMode(2);
    // Leaving mode 1 moves the bounds from the 20 x 15 result back to the 40 x 30 source. The size
    // signal comes first, so a listener to the mode change already finds the new bounds.
    QCOMPARE(order, (QList<QString>{"size", "mode2"}));
    QCOMPARE(item.boundingRect().size(), QSizeF(40, 30));   // measured on the source

    item.clear();
    // clear() also brings the mode back, here from 2 to 1.
    QCOMPARE(item.mode(), 1);
    QVERIFY(item.source().isNull());
}

void TestScene::compareSplit_data()
{
    QTest::addColumn<double>("divider");
    QTest::newRow("30%") << 0.3;
    QTest::newRow("0") << 0.0;
    QTest::newRow("1") << 1.0;
}

void TestScene::compareSplit()
{
    QFETCH(double, divider);
    QGraphicsScene scene;
    auto* item = new GraphicsImageCompareItem;
    // The scene takes ownership of the item and deletes it at the end of the test.
    scene.addItem(item);
    item->setImageSize(QSize(100, 40));
    item->setImage(solid(100, 40, 0xffff0000));    // source red
    item->setResult(solid(100, 40, 0xff0000ff));   // result blue
    item->setMode(2);
    item->setDivider(divider);
    // The item spans -50 to 50, so rendering exactly its bounds puts its left edge at column 0.
    const QRectF bounds = item->boundingRect();
    scene.setSceneRect(bounds);
    const QImage out = renderScene(&scene, bounds);
    const int split = int(100 * divider);
    // Columns 28 and 31 lie close to the 30% split but leave out 29 and 30, where the dividing
    // edge itself falls.
    for (int x : {0, 10, 28, 31, 50, 99}) {
        // The result shows left of the divider and the source from it on. With divider 0 the whole
        // item is red, with 1 it is blue.
        const QRgb expected = x < split ? 0xff0000ffu : 0xffff0000u;
        QCOMPARE(out.pixel(x, 20), expected);
    }

    // Mode 0 shows only the source, mode 1 only the result.
    item->setMode(0);
    // With the 30% divider, column 5 lay on the result side and column 95 on the source side. Each
    // check therefore reads a place that the split view showed the other way round.
    QCOMPARE(renderScene(&scene, bounds).pixel(5, 5), 0xffff0000u);
    item->setMode(1);
    QCOMPARE(renderScene(&scene, bounds).pixel(95, 5), 0xff0000ffu);
}

void TestScene::compareMapToImage()
{
    GraphicsImageCompareItem item;
    item.setImageSize(QSize(100, 50));
    item.setImage(solid(200, 100, 0xff000000));   // twice the scene size
    // 200 image pixels over 100 scene units give 2.0.
    QCOMPARE(item.scaleX(), 2.0);
    // The point is measured from the top left corner and then scaled: (0 + 50) x 2 = 100 and (0 +
    // 25) x 2 = 50.
    QCOMPARE(item.mapToImage(QPointF(0, 0)), QPoint(100, 50));
    QCOMPARE(item.mapToImage(QPointF(-50, -25)), QPoint(0, 0));
    GraphicsImageCompareItem* copy = item.clone(nullptr);
    QCOMPARE(copy->boundingRect(), item.boundingRect());
    QCOMPARE(copy->mode(), item.mode());
    // The copy was never added to a scene, so the test has to delete it.
    delete copy;
}

void TestScene::objectBuffered()
{
    // Outside a GraphicsScene the buffer is skipped and the item paints directly.
    QGraphicsScene plain;
    auto* direct = new FillObject;
    direct->setOffScreenBufferEnabled(true);
    plain.addItem(direct);
    QImage out = renderScene(&plain, QRectF(-10, -10, 20, 20));
    QCOMPARE(direct->draws, 1);
    QCOMPARE(out.pixel(10, 10), 0xff0000ffu);

    // Through the buffer, with a composition mode: Destination-out punches the item's shape
    // out of what lies beneath.
    GraphicsScene scene;
    auto* under = new FillObject;
    under->color = QColor(255, 0, 0);
    under->bounds = QRectF(-20, -20, 40, 40);
    scene.addItem(under);
    auto* over = new FillObject;
    over->setOffScreenBufferEnabled(true);
    over->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // The punching item must be painted after the one beneath, or there would be nothing to remove
    // yet.
    over->setZValue(1);
    scene.addItem(over);
    out = renderScene(&scene, QRectF(-20, -20, 40, 40));
    QCOMPARE(over->draws, 1);
    // Pixel (20, 20) is scene point (0, 0), inside both items. Pixel (2, 2) is (-18, -18), which
    // only the larger item covers. It shows that the composition is confined to the upper item's
    // shape.
    QCOMPARE(qAlpha(out.pixel(20, 20)), 0);          // punched
    QCOMPARE(out.pixel(2, 2), 0xffff0000u);          // untouched
    over->setCompositionMode(QPainter::CompositionMode_SourceOver);
    out = renderScene(&scene, QRectF(-20, -20, 40, 40));
    // The same item in the normal mode paints its blue again, so the hole came from the
    // composition mode and not from a missing buffer.
    QCOMPARE(out.pixel(20, 20), 0xff0000ffu);
}

QTEST_MAIN(TestScene)
#include "tst_scene.moc"
