// The stretch guides by synthetic scene mouse events: the fresh map, the drag rules of the
// three modes, the grab tolerance, moving the band, the map after a release, guides put onto
// the strips of a computed stretch, the cursors and the drawn lines.
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/distort/EditorStretchItem.h"
#include "editor/distort/EditorStretchRubberBand.h"
#include "editor/distort/FilterStretchWorker.h"

#include "TestSupport.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Calls the item's handler directly instead of going through the scene's dispatch, so the return
// value is the item's own answer. As in real Qt events, a move has no causing button, while the
// held buttons are passed separately; a hover is a move with none held.
bool send(EditorStretchItem* item, QEvent::Type type, QPointF scenePos, Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    return item->sceneMouseEvent(&event);
}

// The path must not be empty, since first() and last() are taken unchecked. A path of one point is
// a plain click: press and release with no move between. Points are measured from the image
// centre, y downwards, so the fresh upper guide of a 300 high image lies at y = -50.
void drag(EditorStretchItem* item, const QVector<QPointF>& path)
{
    send(item, QEvent::GraphicsSceneMousePress, path.first(), Qt::LeftButton);
    for (int i = 1; i < path.size(); ++i)
        send(item, QEvent::GraphicsSceneMouseMove, path[i], Qt::LeftButton);
    send(item, QEvent::GraphicsSceneMouseRelease, path.last(), Qt::NoButton);
}

// Guides over a w x h preview in a view at the given zoom.
struct Rig {
    // The scene takes ownership of the item through addItem, so the raw pointer is never deleted
    // here and stays valid only as long as the rig lives.
    GraphicsView view;
    EditorStretchItem* item;

    explicit Rig(int w = 600, int h = 300, double zoom = 1.0, int mode = 1)
    {
        view.resize(800, 600);
        // The range is narrowed to the single wanted zoom before setZoom, which leaves no other
        // value for the view to settle on. The drag limits and the grab tolerance are counted in
        // screen pixels and depend on it.
        view.setZoomRange(zoom, zoom);
        view.setZoom(zoom);
        item = new EditorStretchItem(&view);
        view.graphicsScene()->addItem(item);
        // The size places the fresh guides a sixth of it from the centre: 600 x 300 gives 100
        // sideways and 50 up and down.
        item->setImageSize(QSize(w, h));
        item->band()->setMode(mode);
    }
    EditorStretchRubberBand* band() const { return item->band(); }
    QVariantMap map() const { return item->property().value("parameters").toMap(); }
    // Values are distances from the band's centre, positive upwards and to the left, so a guide's
    // item coordinate is the negated value: upper 50 is y = -50, right -100 is x = 100. A band
    // move leaves them unchanged, because they do not include the band's position.
    QVector<double> guides() const
    {
        return {band()->upperGuide(), band()->lowerGuide(), band()->leftGuide(), band()->rightGuide()};
    }
};

} // namespace

// QtTest runs the slots in the order declared here and feeds dragTable() from the rows of
// dragTable_data(). Apart from the registered resources the tests share nothing, since each builds
// its own rig or item.
class TestStretchBand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void freshMap();
    void dragTable_data();
    void dragTable();
    void grabToleranceIsStrict();
    void releaseKeepsOnlyAGrabbedGuide();
    void moveKeepsTheGuidesOverTheImage();
    void modeChangeRepaintsAndSignals();
    void stripsPutTheGuidesOnTheStretchedPreview();
    void twoGuideModesTakeOnlyTheirPair();
    void noViewRefusesEvents();
    void cursorsFollowTheGuides();
    void drawsOnlyTheLinesOfTheMode();
};

// QtTest runs this once before the tests and skips them all if it fails, so the bundle has to
// exist under the build directory beforehand.
void TestStretchBand::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestStretchBand::freshMap()
{
    Rig rig;
    const QVariantMap map = rig.map();
    // The map's keys do not match the guide names: "bottomPoint" holds the upper guide and
    // "topPoint" the lower one, likewise "rightPoint" the left guide and "leftPoint" the right
    // one. Swapping them to match would turn the strips round for whoever reads the map.
    QCOMPARE(map.value("bottomPoint").toDouble(), 50.0);
    QCOMPARE(map.value("topPoint").toDouble(), -50.0);
    QCOMPARE(map.value("leftPoint").toDouble(), -100.0);
    QCOMPARE(map.value("rightPoint").toDouble(), 100.0);
    // The centre counts from the image's top left corner, but the rectangle is laid around the
    // origin. A guide's row is therefore the centre's y minus its value: 150 - 50 = 100.
    QCOMPARE(map.value("center").toPointF(), QPointF(300, 150));
    QCOMPARE(map.value("rect").toRectF(), QRectF(-300, -150, 600, 300));
    QCOMPARE(map.value("mode").toInt(), 1);
    QCOMPARE(map.value("angle").toDouble(), 0.0);
    QVERIFY(!map.contains("lastHandle"));
    QVERIFY(!map.contains("lastPoint"));
    const QVariantMap property = rig.item->property();
    // This outer "mode" is a text on the item's property and is separate from the number 1 stored
    // in the parameters.
    QCOMPARE(property.value("mode").toString(), QStringLiteral("shape"));
    QCOMPARE(property.value("inverted").toBool(), false);
    QCOMPARE(property.value("size").toSizeF(), QSizeF(600, 300));
    QVERIFY(rig.band()->isVisible());
}

void TestStretchBand::dragTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QVector<QPointF>>("path");
    QTest::addColumn<QVector<double>>("expected");
    // Guides in the order upper, lower, left, right; fresh: 50, -50, 100, -100.
    QTest::newRow("upper guide onto the lower stops 16 screen pixels above it")
        << 1 << 1.0 << QVector<QPointF>{{0, -50}, {0, 0}, {0, 60}} << QVector<double>{-34, -50, 100, -100};
    // 16 screen pixels at zoom 0.5 cover 16 / 0.5 = 32 image pixels. The lower guide lies at y =
    // 50, so the upper one stops at y = 18, which is stored as -18.
    QTest::newRow("at zoom 0.5 the gap is 32 image pixels")
        << 1 << 0.5 << QVector<QPointF>{{0, -50}, {0, 60}} << QVector<double>{-18, -50, 100, -100};
    QTest::newRow("upper guide beyond the top edge stops on it")
        << 1 << 1.0 << QVector<QPointF>{{0, -50}, {0, -500}} << QVector<double>{150, -50, 100, -100};
    QTest::newRow("lower guide beyond the bottom edge stops on it")
        << 1 << 1.0 << QVector<QPointF>{{0, 50}, {0, 900}} << QVector<double>{50, -150, 100, -100};
    // The 3 pixel offset of the press is kept: the pointer goes 10 down, from -47 to -37, and the
    // guide goes 10 down, from -50 to -40. Without the offset the result would be 37.
    QTest::newRow("pressed 3 pixels below the upper guide it follows without a jump")
        << 1 << 1.0 << QVector<QPointF>{{0, -47}, {0, -37}} << QVector<double>{40, -50, 100, -100};
    // The left guide stands at x = -100, so the right one stops at x = -84, stored as 84.
    QTest::newRow("right guide onto the left stops 16 pixels right of it")
        << 1 << 1.0 << QVector<QPointF>{{100, 0}, {-200, 0}} << QVector<double>{50, -50, 100, 84};
    QTest::newRow("left guide beyond the left edge stops on it")
        << 1 << 1.0 << QVector<QPointF>{{-100, 0}, {-1000, 0}} << QVector<double>{50, -50, 300, -100};
    // The upper guide ends at y = 80, below the lower one at y = 50. The 16 pixel gap holds in
    // mode 1 but not in the modes with one pair.
    QTest::newRow("two-guide horizontal mode lets the upper guide cross the lower one")
        << 2 << 1.0 << QVector<QPointF>{{0, -50}, {0, 80}} << QVector<double>{-80, -50, 100, -100};
    QTest::newRow("two-guide vertical mode lets the left guide cross the right one")
        << 3 << 1.0 << QVector<QPointF>{{-100, 0}, {150, 0}} << QVector<double>{50, -50, -150, -100};
    // The press on x = -100 lies between the two horizontal guides, so it takes the band, which
    // can then only go up or down. The path is purely sideways and the stored values stay fresh.
    QTest::newRow("horizontal mode ignores the vertical guides: the press moves the band")
        << 2 << 1.0 << QVector<QPointF>{{-100, 0}, {-160, 0}} << QVector<double>{50, -50, 100, -100};
}

void TestStretchBand::dragTable()
{
    QFETCH(int, mode);
    QFETCH(double, zoom);
    QFETCH(QVector<QPointF>, path);
    QFETCH(QVector<double>, expected);
    Rig rig(600, 300, zoom, mode);
    // The spies are attached after the rig is built, because its setMode call already signals a
    // change for modes 2 and 3 and would make the check on changed meaningless.
    QSignalSpy changed(rig.item, &EditorStretchItem::changed);
    QSignalSpy commit(rig.item, &EditorStretchItem::commit);
    drag(rig.item, path);
    QCOMPARE(rig.guides(), expected);
    QVERIFY(changed.count() >= 1);
    // Moves may signal as often as they like, but a press and release commit exactly once, however
    // many moves lie between.
    QCOMPARE(commit.count(), 1);
}

void TestStretchBand::grabToleranceIsStrict()
{
    Rig rig;
    // The upper guide lies at y = -50: 6 screen pixels off is no longer on it.
    QCOMPARE(rig.band()->hitTest(QPointF(0, -44)), 0x200 | 0x400);
    QCOMPARE(rig.band()->hitTest(QPointF(0, -44.5)), 0x80);
    // Six pixels above the upper guide the point is outside the horizontal pair but still between
    // the vertical guides, so only one of the two bits seen between both pairs is left.
    QCOMPARE(rig.band()->hitTest(QPointF(0, -56)), 0x400);
    QCOMPARE(rig.band()->hitTest(QPointF(-105.5, 0)), 0x20);
    // The right guide is at x = 100, so this point is 7 pixels inside it and counts as the band's
    // interior.
    QCOMPARE(rig.band()->hitTest(QPointF(93, 0)), 0x200 | 0x400);
    QCOMPARE(rig.band()->hitTest(QPointF(250, 120)), 0);
    // At zoom 2 the tolerance is 3 image pixels.
    Rig zoomed(600, 300, 2.0);
    // 6 screen pixels at zoom 2 are 3 image pixels: y = -47 is exactly 3 off and misses, y = -48
    // is 2 off and hits.
    QCOMPARE(zoomed.band()->hitTest(QPointF(0, -47)), 0x200 | 0x400);
    QCOMPARE(zoomed.band()->hitTest(QPointF(0, -48)), 0x80);
}

void TestStretchBand::releaseKeepsOnlyAGrabbedGuide()
{
    Rig rig;
    drag(rig.item, {{-100, 0}, {-130, 0}});
    QVariantMap map = rig.map();
    QCOMPARE(map.value("lastHandle").toInt(), 3);
    // "lastPoint" is the guide's value before the drag, 100, while "rightPoint" already has the
    // new one, 130. The next guide drag replaces both last entries.
    QCOMPARE(map.value("lastPoint").toDouble(), 100.0);
    QCOMPARE(map.value("rightPoint").toDouble(), 130.0);
    drag(rig.item, {{0, -50}, {0, -40}});
    QCOMPARE(rig.map().value("lastHandle").toInt(), 1);
    QCOMPARE(rig.map().value("lastPoint").toDouble(), 50.0);
    // A band move forgets them.
    drag(rig.item, {{0, 0}, {10, 10}});
    map = rig.map();
    QVERIFY(!map.contains("lastHandle"));
    QVERIFY(!map.contains("lastPoint"));
    // A click on nothing commits all the same.
    QSignalSpy commit(rig.item, &EditorStretchItem::commit);
    drag(rig.item, {{290, 140}});
    QCOMPARE(commit.count(), 1);
    // The two-guide modes never report them.
    Rig cut(600, 300, 1.0, 2);
    drag(cut.item, {{0, -50}, {0, -70}});
    QVERIFY(!cut.map().contains("lastHandle"));
    QVERIFY(!cut.map().contains("lastPoint"));
}

void TestStretchBand::moveKeepsTheGuidesOverTheImage()
{
    Rig rig;
    // Between all four guides the band moves freely until the outermost guides meet the edges.
    drag(rig.item, {{0, 0}, {500, 400}, {1000, 1000}});
    // The guides stand 100 and 50 from the centre of an image reaching 300 and 150, which leaves
    // 300 - 100 = 200 sideways and 150 - 50 = 100 downwards.
    QCOMPARE(rig.band()->pos(), QPointF(200, 100));
    QCOMPARE(rig.map().value("center").toPointF(), QPointF(500, 250));
    // The press has to follow the band: its centre is now at (200, 100), and the old centre would
    // lie on or outside the moved guides.
    drag(rig.item, {{200, 100}, {-2000, -2000}});
    QCOMPARE(rig.band()->pos(), QPointF(-200, -100));
    // Between the vertical guides only, above the horizontal ones: sideways only.
    Rig side;
    drag(side.item, {{0, -100}, {40, -60}});
    QCOMPARE(side.band()->pos(), QPointF(40, 0));
    // Between the horizontal guides only: up and down only.
    Rig updown;
    drag(updown.item, {{-200, 0}, {-170, 30}});
    QCOMPARE(updown.band()->pos(), QPointF(0, 30));
    // The guides keep their stored values; the map's centre carries the move.
    QCOMPARE(updown.guides(), (QVector<double>{50, -50, 100, -100}));
    QCOMPARE(updown.map().value("center").toPointF(), QPointF(300, 180));
}

void TestStretchBand::modeChangeRepaintsAndSignals()
{
    Rig rig;
    QSignalSpy changed(rig.item, &EditorStretchItem::changed);
    rig.band()->setMode(2);
    QCOMPARE(changed.count(), 1);
    // Setting the mode that is already active must stay silent, so the count remains at 1.
    rig.band()->setMode(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rig.map().value("mode").toInt(), 2);
}

void TestStretchBand::stripsPutTheGuidesOnTheStretchedPreview()
{
    // The worked example: a 600 x 300 source, vertical scale 200; the guides go onto the 600 x 400
    // result and reading them back gives the same source edges.
    Rig source;
    QVariantMap parameters{{"mode", "Stretch"},
                           {"verticalScale", 200.0},
                           {"horizontalScale", 100.0},
                           {"orgRect", QRect(0, 0, 600, 300)},
                           {"stretchParameters", source.map()}};
    // The pixels are left unset, since only sizes and strip edges are compared.
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    const QVariantMap first = FilterStretchWorker::computeStrips(image, parameters);
    // The guides enclose source rows 100 to 200. Doubled, these 100 rows become 200, and 100 + 200
    // + 100 gives the height of 400.
    QCOMPARE(first.value("dstSize").toSize(), QSize(600, 400));

    Rig stretched(600, 400);
    // The fresh upper guide of a 400 high image is at y = -66.7, so the press at -66 grabs it. The
    // drag leaves a "lastHandle" behind, which setStripParameters has to clear for the check below
    // to pass.
    drag(stretched.item, {{0, -66}, {0, -60}});
    stretched.item->band()->setStripParameters(first);
    const QVariantMap map = stretched.map();
    QCOMPARE(map.value("bottomPoint").toDouble(), 100.0);
    QCOMPARE(map.value("topPoint").toDouble(), -100.0);
    QCOMPARE(map.value("rightPoint").toDouble(), 100.0);
    QCOMPARE(map.value("leftPoint").toDouble(), -100.0);
    QCOMPARE(map.value("center").toPointF(), QPointF(300, 200));
    QVERIFY(!map.contains("lastHandle"));
    parameters.insert("stretchParameters", map);
    const QVariantMap again = FilterStretchWorker::computeStrips(image, parameters);
    // The first map was measured on the 600 x 300 source, the second on the 600 x 400 result.
    // Equal edges mean that a stretch can be repeated from its own preview without the strips
    // drifting.
    for (const char* key : {"srcy1", "srcy2", "srcx1", "srcx2", "dsty2", "dstx2"})
        QCOMPARE(again.value(key).toDouble(), first.value(key).toDouble());
}

void TestStretchBand::twoGuideModesTakeOnlyTheirPair()
{
    const QVariantMap lines{{"dsty1", 20.0}, {"dsty2", 80.0}, {"dstx1", 30.0}, {"dstx2", 90.0}};
    Rig horizontal(200, 100, 1.0, 2);
    horizontal.band()->setStripParameters(lines);
    // The centre is (100, 50), so rows 20 and 80 become 50 - 20 = 30 and 50 - 80 = -30. The
    // vertical pair keeps its fresh sixth of the width.
    QCOMPARE(horizontal.guides(), (QVector<double>{30, -30, 200.0 / 6, -200.0 / 6}));
    Rig vertical(200, 100, 1.0, 3);
    vertical.band()->setStripParameters(lines);
    QCOMPARE(vertical.guides(), (QVector<double>{100.0 / 6, -100.0 / 6, 70, 10}));
    QVariantMap update = lines;
    // With "update" set, mode 2 takes the other pair as well: columns 30 and 90 become 100 - 30 =
    // 70 and 100 - 90 = 10.
    update.insert("update", true);
    horizontal.band()->setStripParameters(update);
    QCOMPARE(horizontal.guides(), (QVector<double>{30, -30, 70, 10}));
    // A crossed vertical pair is reported as it stands: "rightPoint" is the left guide's value,
    // "leftPoint" the right guide's, so the cut sees an empty band.
    Rig crossed(200, 100, 1.0, 3);
    drag(crossed.item, {{-33, 0}, {60, 0}});
    const double left = crossed.band()->leftGuide();
    // The drag goes 93 to the right, so the left guide's value falls from 33.3 to -59.7, below the
    // right guide's -33.3.
    QVERIFY(left < crossed.band()->rightGuide());
    QCOMPARE(crossed.map().value("rightPoint").toDouble(), left);
    QCOMPARE(crossed.map().value("leftPoint").toDouble(), -200.0 / 6);
    // Lines that are no numbers read as 0: the top and left edges.
    Rig bad(200, 100);
    bad.band()->setStripParameters({{"dsty1", qQNaN()}, {"dsty2", 60.0}, {"dstx1", qInf()}, {"dstx2", 120.0}});
    QCOMPARE(bad.guides(), (QVector<double>{50, -10, 100, -20}));
}

void TestStretchBand::noViewRefusesEvents()
{
    EditorStretchItem item(nullptr);
    item.setImageSize(QSize(200, 100));
    // The fresh upper guide is at y = -16.7, well within reach of this press, so the refusal comes
    // from having no view and not from a miss.
    QVERIFY(!send(&item, QEvent::GraphicsSceneMousePress, QPointF(0, -16), Qt::LeftButton));
    QVERIFY(!send(&item, QEvent::GraphicsSceneMouseMove, QPointF(0, 20), Qt::LeftButton));
    QCOMPARE(item.band()->upperGuide(), 100.0 / 6);
}

void TestStretchBand::cursorsFollowTheGuides()
{
    Rig rig;
    QWidget* viewport = rig.view.viewport();
    const QImage resize = QPixmap(themeImagePath(QStringLiteral("cursor_resize.png"))).toImage();
    QVERIFY(!resize.isNull());
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(250, -50), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    // Both sides are converted to one format because QImage equality also compares the format,
    // which a trip through a pixmap and cursor may change.
    const QImage unturned = viewport->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Guides can be grabbed along their whole length: this point on the left guide is below the
    // lower one, just as the previous one on the upper guide was right of the right one.
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(-100, 120), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    const QImage turned = viewport->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(unturned.size(), resize.size());
    QCOMPARE(unturned, resize.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(turned != unturned);
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(0, 0), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
    send(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(250, 120), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    send(rig.item, QEvent::GraphicsSceneMousePress, QPointF(0, 0), Qt::LeftButton);
    QCOMPARE(viewport->cursor().shape(), Qt::ClosedHandCursor);
    send(rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(0, 0), Qt::NoButton);
    // The pointer is still between the guides, where a hover gives the open hand, but the release
    // itself leaves the arrow.
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
}

void TestStretchBand::drawsOnlyTheLinesOfTheMode()
{
    for (int mode : {1, 2, 3}) {
        Rig rig(200, 100, 1.0, mode);
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            // Moves the item's origin, the image centre, to the middle of the canvas. The 200 x
            // 100 image then covers x 50 to 250 and y 50 to 150.
            painter.translate(150, 100);
            rig.band()->paint(&painter, nullptr, nullptr);
        }
        // The threshold has to accept both dash colours and reject the black ground, so that a
        // dashed line counts as one unbroken run.
        auto lit = [&image](int x, int y) { return qRed(image.pixel(x, y)) >= 170; };
        // The upper guide at y = -16, the left one at x = -33, both dashed grey and white.
        const bool horizontal = mode != 3, vertical = mode != 2;
        int upper = 0, left = 0;
        for (int i = 0; i < 40; ++i) {
            // These samples at x 10 to 49 lie left of the image, so the line must also be drawn
            // beyond its edge. The vertical samples likewise run past the bottom edge at y = 150.
            upper += lit(10 + i, 100 - 16) ? 1 : 0;
            left += lit(150 - 33, 140 + i) ? 1 : 0;
        }
        // Together with the checks for 0 this demands all or nothing: a line drawn in part fails
        // in every mode.
        QCOMPARE(upper == 40, horizontal);
        QCOMPARE(left == 40, vertical);
        QCOMPARE(upper == 0, !horizontal);
        QCOMPARE(left == 0, !vertical);
        // The middle of the band stays black, so the area between the guides is not filled.
        QCOMPARE(image.pixel(150, 100), qRgb(0, 0, 0));
    }
}

QTEST_MAIN(TestStretchBand)
#include "tst_stretchband.moc"
