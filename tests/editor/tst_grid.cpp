#include "editor/scene/grid/EditorGridItem.h"
#include "editor/scene/grid/EditorTransformGrid.h"
#include "editor/scene/grid/GridPaths.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

namespace {

// The path's segments as (x1, y1, x2, y2).
QList<QLineF> segments(const QPainterPath& path)
{
    QList<QLineF> out;
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = path.elementAt(i + 1);
        if (a.isMoveTo() && b.isLineTo())
            out << QLineF(a.x, a.y, b.x, b.y);
    }
    return out;
}

int countColumn(const QImage& img, int y, QRgb color)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += img.pixel(x, y) == color ? 1 : 0;
    return n;
}

// The item painted on its own into an image of size filled with fill.
template <class Item>
QImage painted(Item& item, const QSize& size, Qt::GlobalColor fill, const QTransform& transform)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    QPainter p(&img);
    p.setTransform(transform);
    QStyleOptionGraphicsItem option;
    item.paint(&p, &option, nullptr);
    p.end();
    return img;
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void ids();
    void emptyGrids_data();
    void emptyGrids();
    void simpleGrids();
    void dynamicSymmetry();
    void dynamicSymmetrySegments_data();
    void dynamicSymmetrySegments();
    void degenerateRectangleEndsAtOrigin();
    void itemBounds();
    void itemOnePixelWide();
    void transformGrid();
};

void TestGrid::ids()
{
    QCOMPARE(gridIdList(), (QStringList{"1", "2x2", "3x3", "4x4", "5x5", "ds0", "ds1", "ds2"}));
    QCOMPARE(EditorGridItem::defaultGridId(), QString("1"));
}

void TestGrid::emptyGrids_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("1") << "1";
    QTest::newRow("1x1") << "1x1";
    QTest::newRow("empty") << "";
    QTest::newRow("unknown") << "6x6";
}

void TestGrid::emptyGrids()
{
    QFETCH(QString, id);
    const auto paths = gridPaths(QRectF(0, 0, 100, 50), id);
    QVERIFY(paths.first.isEmpty());
    QVERIFY(paths.second.isEmpty());
}

void TestGrid::simpleGrids()
{
    auto two = gridPaths(QRectF(0, 0, 100, 50), "2x2");
    QVERIFY(two.first.isEmpty());
    QCOMPARE(segments(two.second), (QList<QLineF>{QLineF(50, 0, 50, 50), QLineF(0, 25, 100, 25)}));
    auto three = gridPaths(QRectF(0, 0, 90, 60), "3x3");
    QCOMPARE(segments(three.second), (QList<QLineF>{QLineF(30, 0, 30, 60), QLineF(0, 20, 90, 20),
                                                    QLineF(60, 0, 60, 60), QLineF(0, 40, 90, 40)}));
    QCOMPARE(segments(gridPaths(QRectF(0, 0, 100, 100), "5x5").second).size(), 8);
}

void TestGrid::dynamicSymmetry()
{
    const QRectF r(0, 0, 160, 90);
    const auto ds0 = gridPaths(r, "ds0");
    const QList<QLineF> d = segments(ds0.first);
    QCOMPARE(d.size(), 6);
    QCOMPARE(d[0], QLineF(0, 0, 160, 90));
    QCOMPARE(d[1], QLineF(160, 0, 0, 90));
    QVERIFY(ds0.second.isEmpty());
    // The bottom-left reciprocal is perpendicular to the main diagonal and ends on the top edge.
    const QLineF rec = d[2];
    QCOMPARE(rec.p1(), QPointF(0, 90));
    QVERIFY(qAbs(rec.p2().y()) < 1e-9);
    const double dot = (rec.dx() * 160 + rec.dy() * 90);
    QVERIFY(qAbs(dot) < 1e-6);

    QCOMPARE(segments(gridPaths(r, "ds1").second).size(), 4);
    const QList<QLineF> ds2 = segments(gridPaths(r, "ds2").second);
    QCOMPARE(ds2.size(), 4);
    QCOMPARE(ds2[0].p1().x(), rec.p2().x());   // landscape: vertical through the reciprocal's end
    // Portrait ends on the right edge.
    const QList<QLineF> portrait = segments(gridPaths(QRectF(0, 0, 90, 160), "ds0").first);
    QVERIFY(qAbs(portrait[2].p2().x() - 90) < 1e-9);
}

void TestGrid::dynamicSymmetrySegments_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("segment");
    QTest::addColumn<bool>("diagonalPath");
    QTest::addColumn<QLineF>("expected");
    const QRectF wide(0, 0, 200, 100);
    // Bottom-left reciprocal on the top edge at x = H * H / W, top-right on the bottom edge.
    QTest::newRow("ds0 bottom-left reciprocal") << wide << "ds0" << 2 << true << QLineF(0, 100, 50, 0);
    QTest::newRow("ds0 top-right reciprocal") << wide << "ds0" << 3 << true << QLineF(200, 0, 150, 100);
    // ds1: through the foot points (40, 20) and (160, 80).
    QTest::newRow("ds1 first horizontal") << wide << "ds1" << 0 << false << QLineF(0, 20, 200, 20);
    QTest::newRow("ds1 first vertical") << wide << "ds1" << 1 << false << QLineF(40, 0, 40, 100);
    QTest::newRow("ds1 second horizontal") << wide << "ds1" << 2 << false << QLineF(0, 80, 200, 80);
    QTest::newRow("ds1 second vertical") << wide << "ds1" << 3 << false << QLineF(160, 0, 160, 100);
    // ds2 landscape: the vertical through the end point, then the horizontal where it meets D1.
    QTest::newRow("ds2 vertical") << wide << "ds2" << 0 << false << QLineF(50, 0, 50, 100);
    QTest::newRow("ds2 horizontal") << wide << "ds2" << 1 << false << QLineF(0, 25, 200, 25);
    QTest::newRow("ds2 second vertical") << wide << "ds2" << 2 << false << QLineF(150, 0, 150, 100);
    QTest::newRow("ds2 second horizontal on D1") << wide << "ds2" << 3 << false << QLineF(0, 75, 200, 75);
    // A square counts as landscape: the first extra line is vertical.
    QTest::newRow("square is landscape") << QRectF(0, 0, 100, 100) << "ds2" << 0 << false << QLineF(100, 0, 100, 100);
    // Portrait ds2: the horizontal through the end point comes first.
    QTest::newRow("portrait ds2 horizontal") << QRectF(0, 0, 100, 200) << "ds2" << 0 << false << QLineF(0, 150, 100, 150);
    QTest::newRow("portrait bottom-left to right edge") << QRectF(0, 0, 100, 200) << "ds0" << 2 << true
                                                       << QLineF(0, 200, 100, 150);
}

void TestGrid::dynamicSymmetrySegments()
{
    QFETCH(QRectF, rect);
    QFETCH(QString, id);
    QFETCH(int, segment);
    QFETCH(bool, diagonalPath);
    QFETCH(QLineF, expected);
    const auto paths = gridPaths(rect, id);
    const QList<QLineF> lines = segments(diagonalPath ? paths.first : paths.second);
    QVERIFY(segment < lines.size());
    const QLineF got = lines.at(segment);
    QVERIFY2(qAbs(got.x1() - expected.x1()) < 1e-9 && qAbs(got.y1() - expected.y1()) < 1e-9
                     && qAbs(got.x2() - expected.x2()) < 1e-9 && qAbs(got.y2() - expected.y2()) < 1e-9,
             qPrintable(QString("%1,%2 -> %3,%4").arg(got.x1()).arg(got.y1()).arg(got.x2()).arg(got.y2())));
}

void TestGrid::degenerateRectangleEndsAtOrigin()
{
    // Zero width: every corner lies on the diagonals, the reciprocals have no direction and
    // their intersections give the origin.
    const QList<QLineF> d = segments(gridPaths(QRectF(10, 10, 0, 50), "ds0").first);
    QCOMPARE(d.size(), 6);
    for (int i = 2; i < 6; ++i)
        QCOMPARE(d[i].p2(), QPointF(0, 0));
}

void TestGrid::itemBounds()
{
    EditorGridItem item;
    QVERIFY(item.boundingRect().isEmpty());
    item.setRect(QRectF(-50, -40, 100, 80));
    QCOMPARE(item.boundingRect(), QRectF(QPointF(-32767, -32767), QPointF(32767, 32767)));

    // Without an id nothing is drawn.
    QImage img = painted(item, QSize(100, 80), Qt::transparent, QTransform::fromTranslate(50, 40));
    QCOMPARE(img, [] { QImage e(100, 80, QImage::Format_ARGB32_Premultiplied); e.fill(Qt::transparent); return e; }());
}

void TestGrid::itemOnePixelWide()
{
    EditorGridItem item;
    item.setRect(QRectF(10, 10, 60, 60));
    item.setGridId("1");
    item.setZoom(4);
    QImage img = painted(item, QSize(400, 400), Qt::black, QTransform::fromScale(4, 4));
    const QRgb cyan = qRgba(74, 255, 255, 255);
    // Row 200 crosses the two vertical edge lines only ("1" has no inner lines).
    QCOMPARE(countColumn(img, 200, cyan), 2);
    QVERIFY(img.pixel(0, 200) != cyan);

    item.setGridId("2x2");
    img = painted(item, QSize(400, 400), Qt::black, QTransform::fromScale(4, 4));
    QCOMPARE(countColumn(img, 150, cyan), 3);   // edges and the middle line, one pixel each
}

void TestGrid::transformGrid()
{
    EditorTransformGrid grid;
    grid.setRect(QRectF(1, 1, 29, 29));
    const QList<QLineF> lines = segments(grid.path());
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QLineF(0, 1, 0, 30));
    QCOMPARE(lines[1], QLineF(10, 1, 10, 30));
    QCOMPARE(lines[3], QLineF(30, 1, 30, 30));
    QCOMPARE(lines[6], QLineF(1, 20, 30, 20));
    QCOMPARE(grid.boundingRect(), QRectF(QPointF(-32767, -32767), QPointF(32767, 32767)));

    // Without a view the lines are one unit wide.
    QImage img = painted(grid, QSize(40, 40), Qt::black, QTransform::fromTranslate(2, 2));
    int lit = 0;
    for (int x = 0; x < 40; ++x)
        lit += img.pixel(x, 20) != 0xff000000u ? 1 : 0;
    QCOMPARE(lit, 4);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
