/*
 * Draws a decorated image item into an off-screen picture and compares single pixels, so margins,
 * strokes, corner cuts, shadows, silhouettes and overlays are judged by what they paint. Before a
 * test runs, a new scene receives one 100 x 80 photo; the test hands a map of settings to
 * applyDecoration, calls renderItem and reads colours with at(). Coordinates are the item's own,
 * with the photo centred on the origin: x runs from -50 to 50 and y from -40 to 40. The last test
 * also shows the item in a real view, to follow its image cache.
 */
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/scene/EditorImageItem.h"
#include "RenderedItem.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fully opaque, so premultiplied storage leaves the three colour values unchanged and pixels can
// be compared exactly.
const QRgb Photo = 0xff336699;

QImage photo(int w, int h, QRgb color = Photo)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QRgb selects the overload that stores the raw pixel value. For an opaque colour that
    // equals the premultiplied value; a translucent one would have to be premultiplied by the
    // caller.
    img.fill(color);
    return img;
}

// A map without "backgroundBrush" reads as an opaque white background; these maps say clear.
QVariantMap border(QVariantMap fields)
{
    // A brush given by the caller is kept; only a missing one is replaced by white at opacity 0,
    // so uncovered pixels come out with alpha 0.
    if (!fields.contains("backgroundBrush"))
        fields.insert("backgroundBrush", CoBrush(QColor(Qt::white), QString(), 0).toString());
    return QVariantMap{{"mode", "border"}, {"border", fields}};
}

// The circle touches the middle of all four sides of its view box and leaves the corners empty, so
// a corner pixel tests "outside" and one near a side's middle tests "inside". The file disappears
// with dir, so dir has to outlive its use.
QString writeCircleSvg(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("circle.svg");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
                "<circle cx='50' cy='50' r='50' fill='black'/></svg>");
    return path;
}

} // namespace

// Qt Test calls init() before a test function and cleanup() after it, again for each data row, so
// no decoration carries over from one test to the next.
class TestDecoration : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainPhoto();
    void marginsAndBackground();
    void rectangleStroke();
    void roundedCorners();
    void octagonCorners();
    void ellipse();
    void circle();
    void shadow();
    void shapeCutout();
    void shapeFill();
    void shapeMargin();
    void overlay_data();
    void overlay();
    void cacheFollowsZoom();

private:
    // Owns m_item once it has been added, which is why cleanup() deletes the scene alone and
    // merely clears the item pointer.
    GraphicsScene* m_scene = nullptr;
    EditorImageItem* m_item = nullptr;
};

void TestDecoration::init()
{
    m_scene = new GraphicsScene;
    m_item = new EditorImageItem;
    m_scene->addItem(m_item);
    m_item->setImage(photo(100, 80));
}

void TestDecoration::cleanup()
{
    delete m_scene;
    m_scene = nullptr;
    m_item = nullptr;
}

void TestDecoration::plainPhoto()
{
    const RenderedItem r = renderItem(m_item);
    QCOMPARE(r.image.size(), QSize(100, 80));
    QCOMPARE(r.at(-50, -40), Photo);
    // The photo ends at x = 50 and y = 40, so its last pixel starts at (49, 39).
    QCOMPARE(r.at(49, 39), Photo);
}

void TestDecoration::marginsAndBackground()
{
    // The percentage is taken of the shorter side for both directions: 10 % of 80 gives 8, so 100
    // + 16 = 116 and 80 + 16 = 96. Taken of the width, the side margins would be 10.
    m_item->applyDecoration(
        border({{"margins", "10,10,10,10"},
                {"marginsUnit", "%"},
                {"backgroundBrush", CoBrush(QColor(255, 0, 0), QString(), 255).toString()}}),
        false);
    const RenderedItem r = renderItem(m_item);
    QCOMPARE(r.image.size(), QSize(116, 96));   // 8 pixels on each side
    QCOMPARE(r.at(-57, -47), 0xffff0000u);      // border
    QCOMPARE(r.at(0, 0), Photo);                // inside
    QCOMPARE(r.at(-50, -40), Photo);

    // Opacity 0 (the default background) leaves the border clear.
    m_item->setBackgroundBrush(CoBrush(QColor(255, 0, 0), QString(), 0));
    // The setter alone has to change the next rendering, with no second applyDecoration. The brush
    // is still red, so the alpha is what tells.
    QCOMPARE(qAlpha(renderItem(m_item).at(-57, -47)), 0);
}

void TestDecoration::rectangleStroke()
{
    m_item->applyDecoration(border({{"strokeAmount", 100}, {"strokeColor", uint(0xff00ff00)}}), false);
    // g = 80 * 0.25 = 20.
    QCOMPARE(m_item->contentRect(), QRectF(-70, -60, 140, 120));
    const RenderedItem r = renderItem(m_item);
    // The stroke fills x from -70 to -50 and y from -60 to -40 here, so this pixel shows that its
    // outer corner is square.
    QCOMPARE(r.at(-65, -55), 0xff00ff00u);   // stroke corner
    QCOMPARE(r.at(0, -45), 0xff00ff00u);     // stroke above the photo
    QCOMPARE(r.at(0, 0), Photo);
}

void TestDecoration::roundedCorners()
{
    // The north-west arc has its centre at (-30, -20). The photo's corner is about 28 away from
    // it, beyond the radius of 20, while (-40, -30) is about 14 away and stays.
    m_item->applyDecoration(border({{"roundAmount", 50}, {"roundCorners", "nw,ne,sw,se"}}), false);
    const RenderedItem r = renderItem(m_item);   // radius 20
    QCOMPARE(qAlpha(r.at(-50, -40)), 0);   // corner cut away
    QCOMPARE(qAlpha(r.at(49, 39)), 0);
    QCOMPARE(r.at(-50, 0), Photo);          // edge middle kept
    QCOMPARE(r.at(-40, -30), Photo);        // inside the arc
}

void TestDecoration::octagonCorners()
{
    // The north-west cut runs from (-50, -20) to (-30, -40), the line x + y = -70. The sum is -88
    // at (-49, -39), which is cut, and -65 at (-35, -30), which is kept. Corners missing from the
    // list remain square.
    m_item->applyDecoration(border({{"roundType", "triangular"}, {"roundAmount", 50}, {"roundCorners", "nw,se"}}),
                            false);
    const RenderedItem r = renderItem(m_item);   // chamfer 20
    QCOMPARE(qAlpha(r.at(-49, -39)), 0);   // nw chamfered
    QCOMPARE(r.at(-35, -30), Photo);       // inside the chamfer line
    QCOMPARE(r.at(49, -40), Photo);        // ne square
    QCOMPARE(qAlpha(r.at(49, 39)), 0);     // se chamfered
}

void TestDecoration::ellipse()
{
    // The half axes are 50 and 40. At (-45, 0) the ellipse sum is 0.81, inside; at (-49, -39) it
    // is about 1.9, outside.
    m_item->applyDecoration(border({{"strokeType", "ellipse"}}), false);
    const RenderedItem r = renderItem(m_item);
    QCOMPARE(qAlpha(r.at(-49, -39)), 0);
    QCOMPARE(r.at(0, 0), Photo);
    QCOMPARE(r.at(-45, 0), Photo);
}

void TestDecoration::circle()
{
    // The photo is kept up to a distance of 40 from the centre and the ring covers 40 to 50. So 39
    // up is photo, 45 to the left is ring although the uncut photo reached that far, and (-49,
    // -49), about 69 away, is clear.
    m_item->applyDecoration(border({{"strokeType", "circle"}, {"strokeAmount", 50}, {"strokeColor", uint(0xffffffff)}}),
                            false);
    // Circle of diameter 80; stroke g = 80 * 0.25 * 0.5 = 10.
    QCOMPARE(m_item->contentRect(), QRectF(-50, -50, 100, 100));
    const RenderedItem r = renderItem(m_item);
    QCOMPARE(r.at(0, 0), Photo);
    QCOMPARE(r.at(-45, 0), 0xffffffffu);   // stroke ring outside the photo circle
    QCOMPARE(qAlpha(r.at(-49, -49)), 0);
    QCOMPARE(r.at(0, -39), Photo);
}

void TestDecoration::shadow()
{
    // With a blur radius of 0 the shadow has hard edges, so its pixels can be compared with exact
    // colours.
    m_item->applyDecoration(border({{"shadowEnabled", true},
                                    {"shadowDistance", 20},
                                    {"shadowDistanceUnit", "px"},
                                    {"shadowAngle", 45},
                                    {"shadowBlurRadius", 0},
                                    {"shadowBlurRadiusUnit", "px"},
                                    {"shadowColor", uint(0xff000000)}}),
                            true);
    QVERIFY(!m_item->shadowImage().isNull());
    const RenderedItem r = renderItem(m_item);
    // The shadow is the photo's rectangle moved by this much on both axes: x from about -35.9 to
    // 64.1, y from about -25.9 to 54.1. The probes below are chosen around those edges.
    const double off = 20 * std::cos(M_PI / 4);   // 14.1 right and down
    QCOMPARE(r.at(49 + off - 2, 39 + off - 2), 0xff000000u);   // shadow past the photo's corner
    QCOMPARE(qAlpha(r.at(-50 + off - 4, 39 + off - 2)), 0);     // left of the shadow: clear
    QCOMPARE(r.at(0, 0), Photo);                                // photo over its shadow
    QCOMPARE(qAlpha(r.at(54, -38)), 0);   // right of the photo, above the shadow: clear
}

void TestDecoration::shapeCutout()
{
    // Lives until the test returns, so the drawing is still on disk while the item is decorated
    // and rendered.
    QTemporaryDir dir;
    CoBrush transparent;
    transparent.setType(4);
    m_item->applyDecoration(QVariantMap{{"mode", "shape"},
                                        {"shape", QVariantMap{{"file", writeCircleSvg(dir)},
                                                              {"stretch", "crop"},
                                                              {"margin", 0},
                                                              {"backgroundMode", "cutout"},
                                                              {"brush", transparent.toString()}}}},
                            false);
    const RenderedItem r = renderItem(m_item);
    // "crop" keeps the silhouette's proportions: a circle as wide as the shorter side, 80, so 10
    // pixels of photo go on the left and on the right.
    QCOMPARE(r.image.size(), QSize(80, 80));
    QCOMPARE(r.at(0, 0), Photo);
    QCOMPARE(qAlpha(r.at(-39, -39)), 0);   // outside the silhouette: clear
    QCOMPARE(qAlpha(r.at(38, 38)), 0);
}

void TestDecoration::shapeFill()
{
    QTemporaryDir dir;
    m_item->applyDecoration(QVariantMap{{"mode", "shape"},
                                        {"shape", QVariantMap{{"file", writeCircleSvg(dir)},
                                                              {"stretch", "stretch"},
                                                              {"margin", 0},
                                                              {"brush", CoBrush(QColor(255, 0, 0), QString(), 255).toString()}}}},
                            false);
    const RenderedItem r = renderItem(m_item);
    // "stretch" fits the silhouette to the whole photo instead, giving an ellipse with half axes
    // 50 and 40 and no change of size.
    QCOMPARE(r.image.size(), QSize(100, 80));
    QCOMPARE(r.at(0, 0), Photo);
    QCOMPARE(r.at(-49, -39), 0xffff0000u);   // outside: the shape brush
    QCOMPARE(r.at(-45, 0), Photo);           // stretched ellipse reaches the side
}

void TestDecoration::shapeMargin()
{
    QTemporaryDir dir;
    m_item->applyDecoration(QVariantMap{{"mode", "shape"},
                                        {"shape", QVariantMap{{"file", writeCircleSvg(dir)},
                                                              {"stretch", "stretch"},
                                                              {"margin", 100},
                                                              {"brush", CoBrush(QColor(255, 0, 0), QString(), 255).toString()}}}},
                            false);
    // The silhouette's box loses a quarter of the width on each side: x in [-25, 25].
    const RenderedItem r = renderItem(m_item);
    // The half axes are now 25 and 20. The pairs at 28 and 22 lie on either side of the horizontal
    // one, and 22 upwards is already outside the vertical one.
    QCOMPARE(r.at(0, 0), Photo);
    QCOMPARE(r.at(-28, 0), 0xffff0000u);
    QCOMPARE(r.at(-22, 0), Photo);
    QCOMPARE(r.at(0, -22), 0xffff0000u);   // a quarter of the height: y in [-20, 20]
}

void TestDecoration::overlay_data()
{
    // overlay() runs once per row, with a new item each time.
    QTest::addColumn<int>("direction");
    QTest::newRow("from the left") << 1;
    QTest::newRow("from the right") << 0;
}

void TestDecoration::overlay()
{
    QFETCH(int, direction);
    m_item->setOverlay(photo(100, 80, 0xffffff00), direction);
    // A quarter of the width is 25 pixels: x from -50 to -25 for direction 1, from 25 to 50 for
    // direction 0. The probes at 45 and 20 lie on either side of that border.
    m_item->setOverlayFactor(0.25);
    const RenderedItem r = renderItem(m_item);
    const QRgb overlay = 0xffffff00;
    if (direction == 1) {
        QCOMPARE(r.at(-45, 0), overlay);
        QCOMPARE(r.at(-20, 0), Photo);
        QCOMPARE(r.at(45, 0), Photo);
    } else {
        QCOMPARE(r.at(45, 0), overlay);
        QCOMPARE(r.at(20, 0), Photo);
        QCOMPARE(r.at(-45, 0), Photo);
    }
    m_item->setImage(photo(100, 80));   // ends the animation
    QVERIFY(m_item->overlayImage().isNull());
}

void TestDecoration::cacheFollowsZoom()
{
    // The expected cache sizes are halvings of the image that still cover what is shown: zoom 0.4
    // shows 400 pixels and takes 500, zoom 0.2 shows 200 and takes 250.
    m_item->setImage(photo(1000, 800));
    GraphicsView view;
    view.setScene(m_scene);
    view.resize(600, 500);
    view.setZoomRange(0.01, 4);
    view.setZoom(0.4);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->grab();
    // The copy may arrive after the grab, so the check is repeated until it holds or times out.
    QTRY_VERIFY(m_item->cache().cachedImage("main"));
    QCOMPARE(m_item->cache().cachedImage("main")->size(), QSize(500, 400));
    view.setZoom(0.2);
    view.viewport()->grab();
    // The pointer is tested first because there may be no copy at some moment while this is
    // polled.
    QTRY_VERIFY(m_item->cache().cachedImage("main") && m_item->cache().cachedImage("main")->width() == 250);

    // Off screen, without a view: full-size images and no copies.
    view.setScene(nullptr);
    GraphicsScene offscreen;
    // Declared after the scene, so it is destroyed first, even when a failed check returns early;
    // a graphics item leaves its scene when destroyed, so it is not deleted twice.
    std::unique_ptr<EditorImageItem> clone(m_item->clone(true));
    offscreen.addItem(clone.get());
    renderItem(clone.get());
    QCOMPARE(clone->cache().level(), 0);
    QVERIFY(!clone->cache().cachedImage("main"));
    // Takes ownership back from the scene before the unique_ptr deletes the clone.
    offscreen.removeItem(clone.get());
}

// Supplies main() with an application object, which the view needs. The generated moc source is
// included after it because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestDecoration)
#include "tst_decoration.moc"
