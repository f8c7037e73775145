// Dragging collage borders: the template's node and line moves with their limits, and the rubber
// band that turns mouse drags on the real collage scene into those moves.
#include "CollageTestSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/graphics/HandlePixmap.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "tools/collage/CollageControlFrame.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageRegionControlFrame.h"
#include "tools/collage/CollageRubberBand.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageWidget.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace CollageTest;

namespace {

const QColor Red(220, 30, 30);
const QColor Green(30, 200, 40);
const QColor Blue(30, 40, 220);

// A divider V (nodes 4, 6, 5) splits a 200 x 100 template; a half line H runs from the T-junction
// 6 on V to node 7 on the right border. Regions: 0 left, 1 top right, 2 bottom right.
// Lines: 0 top, 1 bottom, 2 left, 3 right, 4 V, 5 H.
const char* tee()
{
    return "size=200,100\n"
           "node=0,0:\nnode=200,0:\nnode=200,100:\nnode=0,100:\n"
           "node=80,0:move=1\nnode=80,100:move=1\nnode=80,50:move=1\nnode=200,50:move=1\n"
           "line=0,4,1:\nline=3,5,2:\nline=0,3:\nline=1,7,2:\n"
           "line=4,6,5:move=1\nline=6,7:move=1\n"
           "region=0,4,5,3\nregion=4,1,7,6\nregion=6,7,2,5\n";
}

// A base line across a 200 x 100 template with two T-junctions, 6 at x 60 and 8 at x 140. The
// line from 6 goes up; the line from 8 goes down, or up as well when sameSide.
QByteArray junctions(bool sameSide)
{
    QByteArray text = "size=200,100\n"
                      "node=0,0:\nnode=200,0:\nnode=200,100:\nnode=0,100:\n"
                      "node=0,50:\nnode=200,50:\n"
                      "node=60,50:move=1\nnode=60,0:move=1\n"
                      "node=140,50:move=1\n";
    text += sameSide ? "node=140,0:move=1\n" : "node=140,100:move=1\n";
    text += sameSide ? "line=0,7,9,1:\nline=3,2:\n" : "line=0,7,1:\nline=3,9,2:\n";
    text += "line=0,4,3:\nline=1,5,2:\nline=4,6,8,5:\nline=6,7:move=1\nline=8,9:move=1\n";
    if (sameSide)
        text += "region=0,7,6,4\nregion=7,9,8,6\nregion=9,1,5,8\nregion=4,5,2,3\n";
    else
        text += "region=0,7,6,4\nregion=7,1,5,8,6\nregion=4,6,8,9,3\nregion=8,5,2,9\n";
    return text;
}

// Three lines leave a base line upwards from junctions at x 70, 80 and 95: closer together than
// twice the minimum distance of 30.
const char* crowded()
{
    return "size=200,100\n"
           "node=0,0:\nnode=200,0:\nnode=200,100:\nnode=0,100:\n"
           "node=0,50:\nnode=200,50:\n"
           "node=70,50:move=1\nnode=70,0:move=1\nnode=80,50:move=1\nnode=80,0:move=1\n"
           "node=95,50:move=1\nnode=95,0:move=1\n"
           "line=0,7,9,11,1:\nline=3,2:\nline=0,4,3:\nline=1,5,2:\nline=4,6,8,10,5:\n"
           "line=6,7:move=1\nline=8,9:move=1\nline=10,11:move=1\n"
           "region=0,7,6,4\nregion=7,9,8,6\nregion=9,11,10,8\nregion=11,1,5,10\nregion=4,5,2,3\n";
}

// Three borders end at the free movable node 7 in the middle of a 100 x 100 template.
const char* star()
{
    return "size=100,100\n"
           "node=0,0:\nnode=100,0:\nnode=100,100:\nnode=0,100:\n"
           "node=50,0:\nnode=0,50:\nnode=100,50:\nnode=50,50:move=1\n"
           "line=0,4,1:\nline=0,5,3:\nline=1,6,2:\nline=3,2:\n"
           "line=4,7:\nline=5,7:\nline=7,6:\n"
           "region=0,4,7,5\nregion=4,1,6,7\nregion=5,7,6,2,3\n";
}

// The lower half of a divider is movable and continues the fixed upper half straight on.
const char* straightOn()
{
    return "size=100,80\n"
           "node=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\n"
           "node=50,0:\nnode=50,40:\nnode=50,80:\n"
           "line=0,4,1:\nline=3,6,2:\nline=4,5:\nline=5,6:move=1\n"
           "region=0,4,5,6,3\nregion=4,1,2,6,5\n";
}

QList<QPointF> positions(const CollageTemplate& t)
{
    QList<QPointF> list;
    for (const CollageTemplateNode* n : t.nodes())
        list.append(n->pos);
    return list;
}

bool samePositions(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y())
            return false;
    return true;
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A template read from text and laid out on a canvas of its own size: one unit per pixel.
struct Fixture {
    CollageTemplate t;
    bool ok = false;
    Fixture(const QString& folder, const QByteArray& text, const QSize& canvas)
    {
        ok = readText(&t, folder, text);
        t.setSize(canvas);
        t.saveDragStart();
    }
};

QString writePhoto(const QString& folder, const QString& name, const QColor& colour)
{
    QImage image(QSize(160, 120), QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

// The page with the tee template on a 400 x 200 canvas (two pixels a unit) at zoom 1, a photo
// in each region.
struct Page {
    CollageWidget page;
    CollageTemplate source;

    explicit Page(const QString& folder, const QByteArray& text = tee())
    {
        readText(&source, folder, text, QStringLiteral("page.cgt"));
        page.resize(1000, 700);
        page.item()->setSpacing(0, QStringLiteral("px"));
        page.item()->setMargin(0, QStringLiteral("px"));
        page.item()->setTemplate(&source, false);
        page.item()->setCanvasSize(QSize(400, 200));
        page.show();
        page.created();
        page.graphicsView()->setZoom(1.0);
        page.loadFiles({writePhoto(folder, "r.png", Red), writePhoto(folder, "g.png", Green),
                        writePhoto(folder, "b.png", Blue)});
        QVERIFY(QTest::qWaitFor([&] { return !page.item()->isLoadingPhotos(); }, 10000));
    }

    CollageTemplate* collage() const { return page.item()->collageTemplate(); }
    QWidget* viewport() const { return page.graphicsView()->viewport(); }

    // The viewport point of a template point.
    QPoint at(const QPointF& templatePoint) const
    {
        const CollageTemplate* t = collage();
        const QPointF canvas(t->canvasRect().left() + (templatePoint.x() - t->rect().left()) * t->scaleX(),
                             t->canvasRect().top() + (templatePoint.y() - t->rect().top()) * t->scaleY());
        return page.graphicsView()->mapFromScene(page.item()->mapToScene(canvas));
    }

    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, pos, viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void hover(const QPoint& pos) const { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
    void press(const QPoint& pos) const { send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void drag(const QPoint& pos) const { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint& pos) const { send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }

    // A collage pixel of the rendered collage, by template point.
    QColor rendered(const QImage& image, const QPointF& templatePoint) const
    {
        const CollageTemplate* t = collage();
        const QPointF canvas(t->canvasRect().left() + (templatePoint.x() - t->rect().left()) * t->scaleX(),
                             t->canvasRect().top() + (templatePoint.y() - t->rect().top()) * t->scaleY());
        return image.pixelColor((canvas - t->boundingRect().topLeft()).toPoint());
    }
};

} // namespace

class TestCollageBand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // template moves
    void lineMovePullsTheJunctionAlongItsOwnLine();
    void lineStopsThirtyPixelsShortOfTheEnds_data();
    void lineStopsThirtyPixelsShortOfTheEnds();
    void refusedStepChangesNothingAndTheNextCanSucceed();
    void junctionSlidesAndStopsShortOfItsNeighbour();
    void junctionsPassOnlyWhenTheirLinesLeaveOnOppositeSides_data();
    void junctionsPassOnlyWhenTheirLinesLeaveOnOppositeSides();
    void junctionSnapsOntoTheRightAngle_data();
    void junctionSnapsOntoTheRightAngle();
    void crowdedJunctionNeverPassesItsNeighbour_data();
    void crowdedJunctionNeverPassesItsNeighbour();
    void freeNodeStaysInsideAndClearOfOthers_data();
    void freeNodeStaysInsideAndClearOfOthers();
    void crossingNodesFollowAndCannotBeDragged();
    void parallelOrUnsupportedLinesDoNotMove();
    void hitTestsFindOnlyMovableNodesAndLines();
    void everyStepIsWholeOrUndone_data();
    void everyStepIsWholeOrUndone();
    void degenerateTemplatesNeverCrash();

    // rubber band on the page
    void snapDistanceAndMarginFollowTheZoom_data();
    void snapDistanceAndMarginFollowTheZoom();
    void dragTable_data();
    void dragTable();
    void hoveredLineIsDrawnInCyan();
    void blockedNodeShowsRedUntilTheRelease();
    void photosFollowTheMovedBorder();
    void degenerateTemplateOnThePageNeverCrashes();
    void escapeFirstDropsTheObjectSelectionThenHidesTheRegionControls();
    void swapDragExchangesThePhotos();

private:
    QTemporaryDir m_dir;
};

void TestCollageBand::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY2(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"), qPrintable(logText()));
}

void TestCollageBand::init()
{
    CoConfigStore::reset();
}

// ---- template moves ----

void TestCollageBand::lineMovePullsTheJunctionAlongItsOwnLine()
{
    Fixture f(m_dir.path(), tee(), QSize(200, 100));
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    QCOMPARE(t.nodes()[6]->pos, QPointF(-20, 0));
    // Slant H first, so "its own direction" is not simply horizontal.
    QVERIFY(t.moveNode(7, 0, 20));
    QCOMPARE(t.nodes()[7]->pos, QPointF(100, 20));
    t.saveDragStart();

    QVERIFY(t.moveLine(4, 40, 0));
    for (int n : {4, 5})
        QCOMPARE(t.nodes()[n]->pos.x(), 20.0);
    QCOMPARE(t.nodes()[4]->pos.y(), -50.0);
    QCOMPARE(t.nodes()[5]->pos.y(), 50.0);
    // The junction stays on H (through (-20, 0) and (100, 20)) where it meets the moved V.
    QVERIFY(near(t.nodes()[6]->pos, QPointF(20, 40.0 / 6.0)));
    QCOMPARE(t.nodes()[7]->pos, QPointF(100, 20));
    QCOMPARE(t.blockedNodeIndex(), -1);
    // The regions are laid out anew: the left one now reaches x 20.
    QVERIFY(near(QPointF(t.regions()[0]->bounds.right(), 0), QPointF(20, 0), 1.0));
}

void TestCollageBand::lineStopsThirtyPixelsShortOfTheEnds_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("blocked");
    QTest::addColumn<double>("x");
    // V may go from -70 to 70: 30 units (30 canvas pixels) clear of both sides; node 5 is V's first.
    QTest::newRow("right within") << 50.0 << true << -1 << 30.0;
    QTest::newRow("right to the limit") << 90.0 << true << -1 << 70.0;
    QTest::newRow("right beyond") << 91.0 << false << 5 << -20.0;
    QTest::newRow("left to the limit") << -50.0 << true << -1 << -70.0;
    QTest::newRow("left beyond") << -51.0 << false << 5 << -20.0;
}

void TestCollageBand::lineStopsThirtyPixelsShortOfTheEnds()
{
    QFETCH(double, dx);
    QFETCH(bool, moves);
    QFETCH(int, blocked);
    QFETCH(double, x);
    Fixture f(m_dir.path(), tee(), QSize(200, 100));
    QVERIFY(f.ok);
    QCOMPARE(f.t.minDistX(), 30.0);
    const QList<QPointF> before = positions(f.t);
    QCOMPARE(f.t.moveLine(4, dx, 0), moves);
    QCOMPARE(f.t.blockedNodeIndex(), blocked);
    for (int n : {4, 5, 6})
        QCOMPARE(f.t.nodes()[n]->pos.x(), x);
    if (!moves)
        QVERIFY(samePositions(positions(f.t), before));
}

void TestCollageBand::refusedStepChangesNothingAndTheNextCanSucceed()
{
    Fixture f(m_dir.path(), tee(), QSize(200, 100));
    QVERIFY(f.ok);
    QVERIFY(f.t.moveLine(4, 30, 0));
    const QList<QPointF> accepted = positions(f.t);
    const QPainterPath outline = f.t.regions()[0]->path;
    QVERIFY(!f.t.moveLine(4, 200, 0));
    QVERIFY(samePositions(positions(f.t), accepted));
    QCOMPARE(f.t.regions()[0]->path, outline);
    QCOMPARE(f.t.blockedNodeIndex(), 5);
    // Measured again from the drag start, not from the refused step.
    QVERIFY(f.t.moveLine(4, -10, 0));
    QCOMPARE(f.t.nodes()[4]->pos.x(), -30.0);
    QCOMPARE(f.t.blockedNodeIndex(), -1);
}

void TestCollageBand::junctionSlidesAndStopsShortOfItsNeighbour()
{
    Fixture f(m_dir.path(), tee(), QSize(200, 100));
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    // Node 6 slides along V; H, ending on it, follows as a slanted line from the fixed node 7.
    QVERIFY(t.moveNode(6, 5, 10));
    QCOMPARE(t.nodes()[6]->pos, QPointF(-20, 10));
    QCOMPARE(t.nodes()[7]->pos, QPointF(100, 0));
    // Node 5 (V's end) lies at y 50: the junction stops 30 short of it.
    QVERIFY(t.moveNode(6, 0, 45));
    QCOMPARE(t.nodes()[6]->pos, QPointF(-20, 20));
    QCOMPARE(t.blockedNodeIndex(), -1);
    QVERIFY(!t.moveNode(6, 0, 60));
    QCOMPARE(t.blockedNodeIndex(), 6);
    QCOMPARE(t.nodes()[6]->pos, QPointF(-20, 20));
    // Fixed nodes and indices out of range do not move and name no node.
    QVERIFY(!t.moveNode(0, 5, 5));
    QVERIFY(!t.moveNode(-1, 5, 5));
    QVERIFY(!t.moveNode(99, 5, 5));
    QCOMPARE(t.blockedNodeIndex(), -1);
}

void TestCollageBand::junctionsPassOnlyWhenTheirLinesLeaveOnOppositeSides_data()
{
    QTest::addColumn<bool>("sameSide");
    QTest::addColumn<double>("stop");
    // The range of node 6 runs to node 5 at x 100 (opposite) or to node 8 at x 40 (same side).
    QTest::newRow("opposite sides pass") << false << 70.0;
    QTest::newRow("same side stops short") << true << 10.0;
}

void TestCollageBand::junctionsPassOnlyWhenTheirLinesLeaveOnOppositeSides()
{
    QFETCH(bool, sameSide);
    QFETCH(double, stop);
    Fixture f(m_dir.path(), junctions(sameSide), QSize(200, 100));
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    QVERIFY(t.nodes()[6]->side != 0);
    QCOMPARE(t.nodes()[6]->side == t.nodes()[8]->side, sameSide);
    // Step by step as a drag does, well past node 8 at x 40.
    for (int dx = 10; dx <= 150; dx += 10)
        t.moveNode(6, dx, 0);
    QCOMPARE(t.nodes()[6]->pos, QPointF(stop, 0));
    QCOMPARE(t.nodes()[8]->pos, QPointF(40, 0));
    QCOMPARE(t.blockedNodeIndex(), 6);
    // The line up from node 6 slants: its far end stays on the top border.
    QCOMPARE(t.nodes()[7]->pos, QPointF(-40, -50));
}

void TestCollageBand::junctionSnapsOntoTheRightAngle_data()
{
    QTest::addColumn<int>("snap");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("y");
    // From y 10 towards y 0, where H would meet V at a right angle.
    QTest::newRow("within 8 jumps") << 8 << -5.0 << 0.0;
    QTest::newRow("just within") << 8 << -2.5 << 0.0;
    QTest::newRow("beyond 8 stays") << 8 << -1.0 << 9.0;
    QTest::newRow("no snapping below 1") << 0 << -5.0 << 5.0;
}

void TestCollageBand::junctionSnapsOntoTheRightAngle()
{
    QFETCH(int, snap);
    QFETCH(double, dy);
    QFETCH(double, y);
    Fixture f(m_dir.path(), tee(), QSize(200, 100));
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    QVERIFY(t.moveNode(6, 0, 10));
    t.saveDragStart();
    t.setSnapDistance(snap);
    QVERIFY(t.moveNode(6, 0, dy));
    QCOMPARE(t.nodes()[6]->pos, QPointF(-20, y));
}

void TestCollageBand::crowdedJunctionNeverPassesItsNeighbour_data()
{
    QTest::addColumn<double>("dx");
    QTest::newRow("a little right") << 1.0;
    QTest::newRow("far right") << 60.0;
    QTest::newRow("a little left") << -1.0;
    QTest::newRow("far left") << -60.0;
}

void TestCollageBand::crowdedJunctionNeverPassesItsNeighbour()
{
    QFETCH(double, dx);
    Fixture f(m_dir.path(), crowded(), QSize(200, 100));
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    const QList<QPointF> before = positions(t);
    // Node 8 at x -20 between 6 at -30 and 10 at -5: no place on the base line keeps 30 from both.
    QVERIFY(!t.moveNode(8, dx, 0));
    QCOMPARE(t.blockedNodeIndex(), 8);
    QVERIFY(samePositions(positions(t), before));
    // The outer ones still slide away from it.
    QVERIFY(t.moveNode(10, 40, 0));
    QCOMPARE(t.nodes()[10]->pos, QPointF(35, 0));
}

void TestCollageBand::freeNodeStaysInsideAndClearOfOthers_data()
{
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("blocked");
    QTest::newRow("free move") << QPointF(10, -10) << true << QPointF(10, -10) << -1;
    QTest::newRow("clamped to the bottom") << QPointF(0, 500) << true << QPointF(0, 50) << -1;
    QTest::newRow("too near node 4") << QPointF(0, -25) << false << QPointF(0, 0) << 7;
    QTest::newRow("into the corner") << QPointF(500, 500) << false << QPointF(0, 0) << 7;
}

void TestCollageBand::freeNodeStaysInsideAndClearOfOthers()
{
    QFETCH(QPointF, move);
    QFETCH(bool, moves);
    QFETCH(QPointF, pos);
    QFETCH(int, blocked);
    Fixture f(m_dir.path(), star(), QSize(100, 100));
    QVERIFY(f.ok);
    QCOMPARE(f.t.nodes()[7]->pos, QPointF(0, 0));
    QCOMPARE(f.t.moveNode(7, move.x(), move.y()), moves);
    QCOMPARE(f.t.nodes()[7]->pos, pos);
    QCOMPARE(f.t.blockedNodeIndex(), blocked);
}

void TestCollageBand::crossingNodesFollowAndCannotBeDragged()
{
    Fixture f(m_dir.path(), grid2x2(), QSize(100, 80));
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    // Sliding the top end of the vertical border slants it; the crossing follows both borders.
    QVERIFY(t.moveNode(1, 10, 0));
    QCOMPARE(t.nodes()[1]->pos, QPointF(10, -40));
    QCOMPARE(t.nodes()[7]->pos, QPointF(0, 40));
    QVERIFY(near(t.nodes()[4]->pos, QPointF(5, 0)));
    // A node where two borders cross is never dragged, even when marked movable.
    t.nodes()[4]->move = true;
    t.saveDragStart();
    const QList<QPointF> before = positions(t);
    QVERIFY(!t.moveNode(4, 10, 10));
    QVERIFY(samePositions(positions(t), before));
    QCOMPARE(t.blockedNodeIndex(), -1);
    // Moving the horizontal border moves the crossing along the vertical one.
    t.nodes()[4]->move = false;
    // The slanted vertical border runs through (0, 40) and (10, -40).
    QVERIFY(t.moveLine(5, 0, 5));
    QCOMPARE(t.nodes()[3]->pos, QPointF(-50, 5));
    QCOMPARE(t.nodes()[5]->pos, QPointF(50, 5));
    QVERIFY(near(t.nodes()[4]->pos, QPointF(4.375, 5)));
}

void TestCollageBand::parallelOrUnsupportedLinesDoNotMove()
{
    Fixture f(m_dir.path(), straightOn(), QSize(100, 80));
    QVERIFY(f.ok);
    const QList<QPointF> before = positions(f.t);
    // The line's upper end only continues a parallel line.
    QVERIFY(!f.t.moveLine(3, 10, 0));
    QCOMPARE(f.t.blockedNodeIndex(), -1);
    QVERIFY(samePositions(positions(f.t), before));
    // Fixed lines and indices out of range.
    QVERIFY(!f.t.moveLine(2, 10, 0));
    QVERIFY(!f.t.moveLine(-1, 10, 0));
    QVERIFY(!f.t.moveLine(4, 10, 0));
    QVERIFY(samePositions(positions(f.t), before));
}

void TestCollageBand::hitTestsFindOnlyMovableNodesAndLines()
{
    Fixture f(m_dir.path(), tee(), QSize(400, 200));
    QVERIFY(f.ok);
    const CollageTemplate& t = f.t;
    QCOMPARE(t.scaleX(), 2.0);
    // Radius 8 canvas pixels is 4 units.
    QCOMPARE(t.hitNode(QPointF(-20, 0), 8), 6);
    QCOMPARE(t.hitNode(QPointF(-17, 0), 8), 6);
    QCOMPARE(t.hitNode(QPointF(-16, 0), 8), -1);
    QCOMPARE(t.hitNode(QPointF(-100, -50), 8), -1); // a fixed corner
    QCOMPARE(t.hitNode(QPointF(-20, 0), 0), -1);
    QCOMPARE(t.hitLine(QPointF(-20, -25), 8), 4);
    QCOMPARE(t.hitLine(QPointF(-23, -25), 8), 4);
    QCOMPARE(t.hitLine(QPointF(-25, -25), 8), -1);
    QCOMPARE(t.hitLine(QPointF(50, 1), 8), 5);
    QCOMPARE(t.hitLine(QPointF(0, -50), 8), -1); // the fixed top border
    QCOMPARE(t.hitLine(QPointF(-20, -25), -1), -1);
}

void TestCollageBand::everyStepIsWholeOrUndone_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QSize>("canvas");
    QTest::newRow("tee") << QByteArray(tee()) << QSize(200, 100);
    QTest::newRow("tee at scale 3") << QByteArray(tee()) << QSize(600, 300);
    QTest::newRow("junctions") << junctions(false) << QSize(200, 100);
    QTest::newRow("junctions same side") << junctions(true) << QSize(200, 100);
    QTest::newRow("crowded") << QByteArray(crowded()) << QSize(200, 100);
    QTest::newRow("star") << QByteArray(star()) << QSize(100, 100);
    QTest::newRow("grid") << QByteArray(grid2x2()) << QSize(100, 80);
    QTest::newRow("two regions") << QByteArray(twoRegions()) << QSize(100, 80);
}

void TestCollageBand::everyStepIsWholeOrUndone()
{
    QFETCH(QByteArray, text);
    QFETCH(QSize, canvas);
    Fixture f(m_dir.path(), text, canvas);
    QVERIFY(f.ok);
    CollageTemplate& t = f.t;
    t.setSnapDistance(8);
    const QRectF inside = t.rect().adjusted(-1e-3, -1e-3, 1e-3, 1e-3);
    const QList<double> steps{-130, -61, -30, -7, 0, 3, 19, 45, 88, 140};
    for (int kind = 0; kind < 2; ++kind) {
        const int count = kind == 0 ? t.nodes().size() : t.lines().size();
        for (int index = 0; index < count; ++index) {
            t.saveDragStart();
            for (double dx : steps) {
                for (double dy : steps) {
                    const QList<QPointF> before = positions(t);
                    const bool moved = kind == 0 ? t.moveNode(index, dx, dy) : t.moveLine(index, dx, dy);
                    const QList<QPointF> after = positions(t);
                    if (!moved) {
                        QVERIFY(samePositions(after, before));
                        continue;
                    }
                    for (const QPointF& p : after) {
                        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
                        QVERIFY2(inside.contains(p), qPrintable(QStringLiteral("%1 %2 (%3, %4)")
                                                                    .arg(kind)
                                                                    .arg(index)
                                                                    .arg(p.x())
                                                                    .arg(p.y())));
                    }
                    for (const CollageTemplateRegion* r : t.regions())
                        QVERIFY(r->polygon.isEmpty() || r->polygon.size() >= 3);
                }
            }
        }
    }
}

void TestCollageBand::degenerateTemplatesNeverCrash()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<QPointF> moves{{0, 0}, {5, -5}, {-500, 500}, {nan, 0}, {0, inf}, {1e300, -1e300}};

    // No geometry at all.
    CollageTemplate empty;
    empty.saveDragStart();
    QVERIFY(!empty.moveNode(0, 1, 1));
    QVERIFY(!empty.moveLine(0, 1, 1));
    QCOMPARE(empty.hitNode(QPointF(), 10), -1);
    QCOMPARE(empty.hitLine(QPointF(), 10), -1);
    QCOMPARE(empty.blockedNodeIndex(), -1);

    // Bad values never change a node.
    Fixture f(m_dir.path(), tee(), QSize(200, 100));
    QVERIFY(f.ok);
    const QList<QPointF> before = positions(f.t);
    QVERIFY(!f.t.moveNode(6, nan, 0));
    QVERIFY(!f.t.moveLine(4, 0, inf));
    QVERIFY(samePositions(positions(f.t), before));

    // Collapsed geometry: nodes on top of each other, a line of one node, a rectangle of no size.
    for (int variant = 0; variant < 4; ++variant) {
        Fixture g(m_dir.path(), variant == 3 ? QByteArray(star()) : QByteArray(tee()), QSize(200, 100));
        QVERIFY(g.ok);
        CollageTemplate& t = g.t;
        if (variant == 0 || variant == 3) {
            for (CollageTemplateNode* n : t.nodes())
                n->pos = QPointF(0, 0);
        } else if (variant == 1) {
            t.nodes()[4]->pos = t.nodes()[6]->pos = t.nodes()[5]->pos;
            t.lines()[5]->nodes.removeLast();
        } else {
            t.setRect(QRectF());
            t.updateLayout();
        }
        t.setSnapDistance(8);
        t.saveDragStart();
        for (int index = -1; index <= t.nodes().size(); ++index) {
            for (const QPointF& m : moves) {
                t.moveNode(index, m.x(), m.y());
                t.moveLine(index, m.x(), m.y());
                t.hitNode(m, 8);
                t.hitLine(m, 8);
            }
        }
        for (const CollageTemplateNode* n : t.nodes())
            QVERIFY(std::isfinite(n->pos.x()) && std::isfinite(n->pos.y()));
    }
}

// ---- the rubber band on the page ----

void TestCollageBand::snapDistanceAndMarginFollowTheZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("snap");
    QTest::newRow("2") << 2.0 << 4;
    QTest::newRow("0.1") << 0.1 << 80;
    QTest::newRow("3 truncates") << 3.0 << 2;
    QTest::newRow("above 8 no snapping") << 9.0 << 0;
}

void TestCollageBand::snapDistanceAndMarginFollowTheZoom()
{
    QFETCH(double, zoom);
    QFETCH(int, snap);
    Page p(m_dir.path());
    CollageRubberBand* band = p.page.rubberBand();
    // Through the view as the page wires it, where the zoom range allows it, else directly.
    p.page.graphicsView()->setZoomRange(0.05, 16);
    p.page.graphicsView()->setZoom(zoom);
    QCOMPARE(p.page.graphicsView()->zoom(), zoom);
    QCOMPARE(p.collage()->snapDistance(), snap);
    const int radius = handleRadius(graphicsHandlePixmap(2));
    QCOMPARE(band->margin(), int((radius + 1) / zoom));
    QCOMPARE(band->swapHandle()->handleScale(), zoom);
    QCOMPARE(band->boundingRect(), p.collage()->boundingRect().adjusted(-band->margin(), -band->margin(),
                                                                         band->margin(), band->margin()));
    // A new template keeps the snap distance.
    CollageTemplate other;
    QVERIFY(readText(&other, m_dir.path(), twoRegions(), QStringLiteral("other.cgt")));
    p.page.item()->setTemplate(&other, true);
    QCOMPARE(p.collage()->snapDistance(), snap);
}

void TestCollageBand::dragTable_data()
{
    QTest::addColumn<QPointF>("start"); // template point pressed
    QTest::addColumn<QPoint>("step");   // screen pixels moved while pressed
    QTest::addColumn<int>("node");      // hovered node at the press
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("frameMoved");
    QTest::addColumn<int>("finished");  // controlFinished's index
    QTest::addColumn<QPointF>("nodeAfter"); // node 6 after the release
    const int all = int(Qt::SizeAllCursor);
    const int hand = int(Qt::PointingHandCursor);
    const int arrow = int(Qt::ArrowCursor);
    const QPointF stay(-20, 0);
    QTest::newRow("node drag") << QPointF(-20, 0) << QPoint(6, 20) << 6 << -1 << -1 << all << true << -1
                               << QPointF(-20, 10);
    QTest::newRow("node press") << QPointF(-20, 0) << QPoint(0, 0) << 6 << -1 << -1 << all << false << -1 << stay;
    QTest::newRow("line drag") << QPointF(-20, -25) << QPoint(20, 7) << -1 << 4 << -1 << all << true << -1
                               << QPointF(-10, 0);
    QTest::newRow("line nudge") << QPointF(-20, -25) << QPoint(2, 0) << -1 << 4 << -1 << all << true << -1
                                << QPointF(-19, 0);
    // Off the swap handle, which sits at the region's centre.
    QTest::newRow("region click at 2") << QPointF(-80, -30) << QPoint(2, 0) << -1 << -1 << 0 << hand << false << 0
                                       << stay;
    QTest::newRow("region drag at 3") << QPointF(-80, -30) << QPoint(-3, 0) << -1 << -1 << 0 << hand << false << -1
                                      << stay;
    QTest::newRow("empty canvas") << QPointF(0, -60) << QPoint(30, 0) << -1 << -1 << -1 << arrow << false << -1
                                  << stay;
}

void TestCollageBand::dragTable()
{
    QFETCH(QPointF, start);
    QFETCH(QPoint, step);
    QFETCH(int, node);
    QFETCH(int, line);
    QFETCH(int, region);
    QFETCH(int, cursor);
    QFETCH(bool, frameMoved);
    QFETCH(int, finished);
    QFETCH(QPointF, nodeAfter);
    Page p(m_dir.path());
    CollageRubberBand* band = p.page.rubberBand();
    GraphicsView* view = p.page.graphicsView();
    const QPoint from = p.at(start);
    p.hover(from);
    QCOMPARE(band->hoveredNode(), node);
    QCOMPARE(band->hoveredLine(), line);
    QCOMPARE(band->hoveredRegion(), region);
    QVERIFY(band->isCursorRequested());
    QCOMPARE(band->requestedCursorShape(), cursor);
    // The object layer's band shows it on the view.
    QCOMPARE(int(view->viewport()->cursor().shape()), cursor);
    const QRectF sourceBefore = p.collage()->region(0)->holder.sourceRect();

    QSignalSpy movementStarted(band, &CollageRubberBand::frameMovementStarted);
    QSignalSpy moved(band, &CollageRubberBand::frameMoved);
    QSignalSpy movementFinished(band, &CollageRubberBand::frameMovementFinished);
    QSignalSpy started(band, &CollageRubberBand::controlStarted);
    QSignalSpy done(band, &CollageRubberBand::controlFinished);
    p.press(from);
    QCOMPARE(started.count(), 1);
    QVERIFY(view->isFastMode());
    QVERIFY(band->isPressed());
    p.drag(from + step);
    QCOMPARE(band->isDragged(), qMax(qAbs(step.x()), qAbs(step.y())) >= 3);
    p.release(from + step);
    QVERIFY(!view->isFastMode());
    QVERIFY(!band->isPressed());

    const bool border = node >= 0 || line >= 0;
    QCOMPARE(movementStarted.count(), border ? 1 : 0);
    QCOMPARE(movementFinished.count(), border ? 1 : 0);
    QCOMPARE(moved.isEmpty(), !frameMoved);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toInt(), finished);
    QVERIFY(near(p.collage()->nodes()[6]->pos, nodeAfter));
    if (line >= 0)
        QCOMPARE(p.collage()->nodes()[4]->pos.x(), nodeAfter.x());
    if (region >= 0) {
        // The photo followed the pointer at once, whether the press counts as a click or not.
        const QRectF sourceAfter = p.collage()->region(0)->holder.sourceRect();
        QVERIFY(sourceAfter != sourceBefore);
    }
    // A click on a region opens its controls; a drag does not.
    QTRY_COMPARE(p.page.regionControlFrame()->isVisible(), finished >= 0);
}

void TestCollageBand::hoveredLineIsDrawnInCyan()
{
    Page p(m_dir.path());
    const QPoint onLine = p.at(QPointF(-20, -25));
    const QPoint offLine = p.at(QPointF(-60, -25));
    QImage shot = p.page.graphicsView()->viewport()->grab().toImage();
    const QColor cyan(0, 204, 255);
    QVERIFY(!near(shot.pixelColor(onLine), cyan));
    p.hover(onLine);
    QCOMPARE(p.page.rubberBand()->hoveredLine(), 4);
    QVERIFY(p.page.rubberBand()->mouseInside());
    shot = p.page.graphicsView()->viewport()->grab().toImage();
    QVERIFY(near(shot.pixelColor(onLine), cyan, 2));
    QVERIFY(near(shot.pixelColor(offLine), Red, 12));
    // Leaving the line for its region takes the highlight away.
    p.hover(offLine);
    QCOMPARE(p.page.rubberBand()->hoveredLine(), -1);
    shot = p.page.graphicsView()->viewport()->grab().toImage();
    QVERIFY(!near(shot.pixelColor(onLine), cyan));
}

void TestCollageBand::blockedNodeShowsRedUntilTheRelease()
{
    Page p(m_dir.path());
    CollageRubberBand* band = p.page.rubberBand();
    const QPoint from = p.at(QPointF(-20, 0));
    p.hover(from);
    p.press(from);
    // 30 canvas pixels short of node 5: 15 units.
    p.drag(from + QPoint(0, 200));
    QCOMPARE(p.collage()->nodes()[6]->pos, QPointF(-20, 35));
    QCOMPARE(band->blockedNode(), -1);
    p.drag(from + QPoint(0, 220));
    QCOMPARE(band->blockedNode(), 6);
    QCOMPARE(p.collage()->nodes()[6]->pos, QPointF(-20, 35));
    const HandlePixmap red = graphicsHandlePixmap(3);
    const QColor redCentre = red.pixmap.toImage().pixelColor(red.pixmap.rect().center());
    QVERIFY(redCentre.alpha() == 255 && redCentre.red() > redCentre.green() + 60);
    const QPoint at = p.at(QPointF(-20, 35));
    QImage shot = p.page.graphicsView()->viewport()->grab().toImage();
    QVERIFY(near(shot.pixelColor(at), redCentre, 12));
    // An accepted step takes the mark away again.
    p.drag(from + QPoint(0, 40));
    QCOMPARE(band->blockedNode(), -1);
    QCOMPARE(p.collage()->nodes()[6]->pos, QPointF(-20, 20));
    p.drag(from + QPoint(0, 220));
    p.drag(from + QPoint(0, 230));
    QCOMPARE(band->blockedNode(), 6);
    QSignalSpy finished(band, &CollageRubberBand::frameMovementFinished);
    p.release(from + QPoint(0, 230));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(band->blockedNode(), -1);
    QCOMPARE(p.collage()->nodes()[6]->pos, QPointF(-20, 35));
}

void TestCollageBand::photosFollowTheMovedBorder()
{
    Page p(m_dir.path());
    CollageControlFrame* frame = p.page.controlFrame();
    QImage before = frame->renderCollage();
    QCOMPARE(before.size(), QSize(400, 200));
    const QPointF upper(-10, -25);
    const QPointF lower(-10, 25);
    QVERIFY(near(p.rendered(before, upper), Green));
    QVERIFY(near(p.rendered(before, lower), Blue));

    // Open region controls close when a border drag begins.
    p.page.regionControlFrame()->showControl(1);
    QVERIFY(p.page.regionControlFrame()->isVisible());
    const QPoint from = p.at(QPointF(-20, -25));
    p.hover(from);
    p.press(from);
    QVERIFY(!p.page.regionControlFrame()->isVisible());
    p.drag(from + QPoint(40, 0));
    p.release(from + QPoint(40, 0));
    QCOMPARE(p.collage()->nodes()[4]->pos.x(), 0.0);

    const QImage after = frame->renderCollage();
    QVERIFY(near(p.rendered(after, upper), Red));
    QVERIFY(near(p.rendered(after, lower), Red));
    QVERIFY(near(p.rendered(after, QPointF(10, -25)), Green));
    QVERIFY(near(p.rendered(after, QPointF(10, 25)), Blue));
    // Each photo still covers its region.
    for (const CollageTemplateRegion* r : p.collage()->regions())
        QVERIFY(!r->holder.sourceRect().isEmpty());
}

void TestCollageBand::degenerateTemplateOnThePageNeverCrashes()
{
    CollageTemplate broken;
    QVERIFY(readText(&broken, m_dir.path(), tee(), QStringLiteral("broken.cgt")));
    // V squeezed to nothing and the junction on top of it.
    broken.nodes()[4]->pos = broken.nodes()[5]->pos = broken.nodes()[6]->pos = QPointF(-20, 0);
    for (const bool emptyRect : {false, true}) {
        Page p(m_dir.path());
        if (emptyRect)
            broken.setRect(QRectF());
        p.page.item()->setTemplate(&broken, true);
        CollageRubberBand* band = p.page.rubberBand();
        for (int y = -60; y <= 60; y += 20) {
            for (int x = -110; x <= 110; x += 30) {
                const QPoint at = p.at(QPointF(x, y));
                p.hover(at);
                p.press(at);
                p.drag(at + QPoint(17, -9));
                p.drag(at + QPoint(-300, 300));
                p.release(at + QPoint(-300, 300));
                QVERIFY(!band->isPressed());
            }
        }
        for (const CollageTemplateNode* n : p.collage()->nodes())
            QVERIFY(std::isfinite(n->pos.x()) && std::isfinite(n->pos.y()));
        p.page.graphicsView()->viewport()->grab();
    }
}

void TestCollageBand::escapeFirstDropsTheObjectSelectionThenHidesTheRegionControls()
{
    Page p(m_dir.path());
    QVERIFY(p.page.controlFrame()->objectDialog()->addTextObject());
    QVERIFY(!p.page.objectLayer()->selectedItems().isEmpty());
    CollageRegionControlFrame* controls = p.page.regionControlFrame();
    controls->showControl(2);
    QVERIFY(controls->isVisible());
    p.page.graphicsView()->setFocus();
    QSignalSpy hide(p.page.rubberBand(), &CollageRubberBand::controlHideRequested);
    // The object layer takes the first Escape to drop its selection; the next one reaches the
    // collage band and closes the region controls.
    QTest::keyClick(p.viewport(), Qt::Key_Escape);
    QVERIFY(p.page.objectLayer()->selectedItems().isEmpty());
    QCOMPARE(hide.count(), 0);
    QVERIFY(controls->isVisible());
    QTest::keyClick(p.viewport(), Qt::Key_Escape);
    QCOMPARE(hide.count(), 1);
    QTRY_VERIFY(!controls->isVisible());
}

void TestCollageBand::swapDragExchangesThePhotos()
{
    Page p(m_dir.path());
    CollageRubberBand* band = p.page.rubberBand();
    CollageRubberBand_SwapHandleItem* handle = band->swapHandle();
    auto photo = [&](int region) {
        const CollageTemplateImageHolder& h = p.collage()->region(region)->holder;
        return h.workImage().pixelColor(h.workImage().rect().center());
    };
    p.hover(p.at(QPointF(-80, -30)));
    QCOMPARE(band->hoveredRegion(), 0);
    QVERIFY(handle->isVisible());
    const QPoint onHandle = p.page.graphicsView()->mapFromScene(handle->scenePos());
    p.hover(onHandle);
    QVERIFY(handle->isHovered());

    QSignalSpy done(band, &CollageRubberBand::controlFinished);
    p.press(onHandle);
    QCOMPARE(band->swapSource(), 0);
    QVERIFY(!handle->dragImage().isNull());
    const QPoint target = p.at(QPointF(-10, 45));
    p.drag(target);
    QCOMPARE(band->swapTarget(), 2);
    // The target region is tinted while the photo hangs over it.
    const QImage shot = p.page.graphicsView()->viewport()->grab().toImage();
    QVERIFY(near(shot.pixelColor(p.at(QPointF(95, 5))), QColor(176, 190, 246), 10));
    p.release(target);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toInt(), -1);
    QCOMPARE(band->swapSource(), -1);
    QVERIFY(handle->dragImage().isNull());
    // The handle waits for the pointer to move before it shows on the dropped photo.
    QVERIFY(!handle->isVisible());
    QTRY_VERIFY(near(photo(0), Blue) && near(photo(2), Red));
    QVERIFY(near(photo(1), Green));
    p.hover(target + QPoint(1, 0));
    QVERIFY(handle->isVisible());
}

QTEST_MAIN(TestCollageBand)
#include "tst_collageband.moc"
