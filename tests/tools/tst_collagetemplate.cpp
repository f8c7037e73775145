// The collage template: layout, breaks, turns, the ".cgt" reader, region photos and painting.
#include "CollageTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/PathPercentPoints.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CollageTest;

// QTest::addColumn and QFETCH need the column type registered as a metatype;
// percentPointsAreQtsOwn keeps QPainterPath values in its table.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

// QImage leaves fresh pixels uninitialised, so the fill is what defines them. ARGB32 stores opaque
// colours exactly, which lets the tests compare pixelColor with plain equality.
QImage solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// QPointF's own == allows a small tolerance, too lenient for a bit-for-bit claim. Comparing the
// bytes tells 0.0 from -0.0, and two NaNs with the same bits count as equal, where == on doubles
// would call them different.
bool sameBits(const QPointF& a, const QPointF& b)
{
    const qreal va[2] = {a.x(), a.y()};
    const qreal vb[2] = {b.x(), b.y()};
    return std::memcmp(va, vb, sizeof va) == 0;
}

// Every fraction the noisy outline asks for (i / 100 with its small shift), the ends, and a fine
// grid, compared bit for bit with Qt's own answer.
QString percentMismatch(const QPainterPath& path, bool fine = true)
{
    QVector<qreal> ts;
    // The grid has 2001 values, 0 to 1 in steps of 0.0005; with fine off the loop ends before its
    // first pass.
    for (int i = 0; fine && i <= 2000; ++i)
        ts << i / 2000.0;
    for (int i = 0; i < 100; ++i) {
        // A shift of 50 moves the fraction by 0.001. Fine mode tries five shifts per hundredth and
        // coarse mode three: for i = 50 the coarse ones are 0.499, 0.5 and 0.501. For i = 0 the
        // lowest would be -0.001, which the clamp turns into 0.
        for (int shift = -50; shift <= 50; shift += fine ? 25 : 50)
            ts << std::clamp(i / 100.0 + shift * 0.001 / 50, 0.0, 1.0);
    }
    // These lie just inside the ends without being equal to 0 or 1, so a shortcut taken only at
    // exactly 0 or 1 doesn't cover them.
    ts << 1e-300 << 0.9999999999999999 << std::nextafter(1.0, 0.0);
    // One object answers every fraction of the path. The list isn't sorted, since it jumps back
    // from 0.991 to 1e-300, so an answer must not depend on the fraction asked before it.
    const PathPercentPoints points(path);
    for (qreal t : qAsConst(ts)) {
        // Qt's answer is the reference here: the walk has to reproduce it even where rounding
        // makes it slightly off the ideal point.
        const QPointF expected = path.pointAtPercent(t);
        const QPointF got = points.pointAt(t);
        if (!sameBits(expected, got))
            return QStringLiteral("t=%1: Qt (%2, %3), walk (%4, %5)")
                .arg(t, 0, 'g', 17)
                .arg(expected.x(), 0, 'g', 17)
                .arg(expected.y(), 0, 'g', 17)
                .arg(got.x(), 0, 'g', 17)
                .arg(got.y(), 0, 'g', 17);
    }
    // An empty string means that no fraction differed; otherwise the text names the first
    // mismatch, with 17 significant digits so that each double can be told from its neighbours.
    return QString();
}

// Gives the laid-out places of the nodes, not their template coordinates, so that
// breaksAreSharedAndRedrawn can tell polygon points that are nodes from points added by a break.
QList<QPointF> nodeDisplayPositions(const CollageTemplate& t)
{
    QList<QPointF> list;
    for (const CollageTemplateNode* n : t.nodes())
        list.append(n->displayPos());
    return list;
}

// A project's template map as a hand would write it: a 100 x 100 rectangle at the origin.
QVariantMap templateMap(const QStringList& nodes, const QStringList& lines, const QStringList& regions,
                        const QVariantList& regionData = {})
{
    // Entries of regionData belong to the entries of region by index. With the rectangle's corner
    // at the origin, node texts read back as the same numbers, whereas a ".cgt" of size 100,80
    // moves its 0,0 to (-50, -40).
    return {{"name", "hand"},        {"rect", QRectF(0, 0, 100, 100)}, {"node", nodes},
            {"line", lines},         {"region", regions},              {"regionData", regionData}};
}

// One digit per node in the order given, so "0100" says that just the second corner of a region
// can be moved.
QString movableFlags(const QList<CollageTemplateNode*>& nodes)
{
    QString flags;
    for (const CollageTemplateNode* n : nodes)
        flags += n->move ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

// Writes the corners in region order and in template units, such as "0,0 100,0 100,100", so one
// string comparison checks count, order and position together.
QString corners(const CollageTemplateRegion* r)
{
    QStringList list;
    for (const CollageTemplateNode* n : r->nodes)
        list << QStringLiteral("%1,%2").arg(n->pos.x()).arg(n->pos.y());
    return list.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data added fills
// the table whose rows that other slot runs through. Tests build their own templates but share the
// folder m_dir, the random generator and the static break table, so a test that depends on breaks
// seeds the generator and clears the table first.
class TestCollageTemplate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void spacingInPixels_data();
    void spacingInPixels();
    void marginAndSpacingLayout();
    void lookIsTheSettingsLaidOutOnce();
    void farCornerKeepsItsPlace();
    void roundCurvesRunBetweenMidpoints();
    void quarterTurn_data();
    void quarterTurn();
    void breaksAreSharedAndRedrawn();
    void shortEdgesGetNoBreak();

    void readsTheExample();
    void malformedFiles_data();
    void malformedFiles();
    void nodeWithoutColonTakesNoIndex();
    void straightRegionCornerIsDropped();
    void oversizedInputIsRefused();
    void layoutWithoutSizeStaysFinite();
    void capitalExtensionIsNotListed();
    void shippedTemplatesReadValid();
    void projectMapReadsAndWritesBack_data();
    void projectMapReadsAndWritesBack();
    void writtenMapKeepsSidesAndPhotos();

    void holderFit_data();
    void holderFit();
    void zoomIsClamped();
    void turnedPhotoStillCovers();
    void panStopsAtTheEdge();
    void patternLevels_data();
    void patternLevels();

    void dropOutsideAndOnItself();
    void swapExchangesFraming();
    void templateSwitchKeepsSparePhotos();
    void paints2x2Collage();
    void edgePathsAndThumbnail();
    void thumbnailIsTheFullLayoutsDrawing();
    void renderImageOfRegion();
    void controlPositionFitsTheBox();
    void copyAndMirror();
    void noisyPathStaysClosedNearTheOutline();
    void percentPointsAreQtsOwn_data();
    void percentPointsAreQtsOwn();
    void percentPointsOfShippedOutlines();

private:
    // The folder is removed with its contents when the test object goes. Tests that reuse a file
    // name in it work because they write their text anew before reading.
    QTemporaryDir m_dir;
};

// Runs once before the other slots, and a failure here keeps them from running.
void TestCollageTemplate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The shipped templates and the pattern tile are read from ":/res/..." paths, which exist only
    // once this bundle is registered.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
}

// The numbers hold for the 1000 x 800 canvas of the test. Pixels are held between 0 and a limit of
// 40, and a percentage is taken of that limit: 50 % of 40 is 20.
void TestCollageTemplate::spacingInPixels_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("pixels");
    QTest::newRow("7 px is 7") << 7 << "px" << 7;
    QTest::newRow("60 px is capped at 40") << 60 << "px" << 40;
    QTest::newRow("0 px is 0") << 0 << "px" << 0;
    QTest::newRow("-5 px is 0") << -5 << "px" << 0;
    QTest::newRow("50 % is 20") << 50 << "%" << 20;
}

void TestCollageTemplate::spacingInPixels()
{
    QFETCH(int, value);
    QFETCH(QString, unit);
    QFETCH(int, pixels);
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(100, 80)));
    // The size has to come before px(), because the limit belongs to the canvas and not to the
    // template's own 100 x 80.
    t.setSize(QSize(1000, 800));
    QCOMPARE(t.px(value, unit), pixels);
    t.setSpacing(value, unit);
    // The one region is inset by the spacing on the canvas area of the same spacing.
    const QRectF expected(-500 + 2 * pixels, -400 + 2 * pixels, 1000 - 4 * pixels, 800 - 4 * pixels);
    // For 7 px the left edge is -500 + 14 = -486 and the width 1000 - 28 = 972: the spacing is
    // taken once by the canvas and once more by the region, on each side.
    QCOMPARE(t.region(0)->path.boundingRect(), expected);
}

void TestCollageTemplate::marginAndSpacingLayout()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    t.setMargin(10, "px");
    t.setSpacing(5, "px");
    // Margin and spacing both narrow the canvas: -500 + 10 + 5 = -485 on the left, and 1000 - 2 *
    // 15 = 970 across.
    QCOMPARE(t.canvasRect(), QRectF(-485, -385, 970, 770));
    const QRectF left = t.region(0)->bounds;
    const QRectF right = t.region(1)->bounds;
    // Each region gives way by 5 on its own side of the shared border, which makes a gap of 10. At
    // the outer edge one more spacing is taken from the canvas: -485 + 5 = -480.
    QCOMPARE(right.left() - left.right(), 10.0);
    QCOMPARE(left.left(), -480.0);
    QCOMPARE(left.top(), -380.0);
}

// Spaced lines that are nearly parallel meet far off the canvas; that corner could not be rounded
// to an int and once came out at -2^31.
void TestCollageTemplate::farCornerKeepsItsPlace()
{
    // DMX_SOURCE_DIR must point at the source tree. If it is unset the path begins at "/tests" and
    // the open below fails the test instead of skipping it.
    QFile kept(qEnvironmentVariable("DMX_SOURCE_DIR")
               + "/tests/fuzz-inputs/collage_template/corner-of-near-parallel-lines");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The kept input starts with the fuzz target's switch byte.
    const QByteArray text = kept.readAll().mid(1);
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), text));
    // The settings go in as one look, so the template is laid out with spacing, breaks and
    // negative rounding together.
    CollageLook look;
    look.size = QSize(160, 120);
    look.marginUnit = "px";
    look.spacing = 25;
    look.spacingUnit = "%";
    look.round = -100;
    look.breakSpacing = true;
    t.setLook(look);
    int far = 0;
    for (const CollageTemplateRegion* r : t.regions()) {
        for (const QPointF& v : r->polygon) {
            // Only corners with a coordinate of 1e9 or more matter, the range where an int (up to
            // about 2.1e9) can run out.
            if (std::fabs(v.x()) < 1e9 && std::fabs(v.y()) < 1e9)
                continue;
            ++far;
            // The rounded corner starts a radius from the corner itself (the radius is a few
            // pixels); an int overflow put it at -2^31 instead.
            bool nearby = false;
            // The path has its own element count, so it is searched for a point near the corner
            // rather than matched by index. A corner at x = -5e9 whose curve began at -2^31 would
            // miss by almost 3e9, far over the 1000 allowed.
            for (int i = 0; i < r->path.elementCount(); ++i) {
                const QPointF e = r->path.elementAt(i);
                nearby = nearby || (std::fabs(e.x() - v.x()) < 1000 && std::fabs(e.y() - v.y()) < 1000);
            }
            QVERIFY2(nearby, qPrintable(QString("corner %1,%2").arg(v.x()).arg(v.y())));
        }
    }
    // Without this the test would pass with nothing checked if the input stopped producing a far
    // corner.
    QVERIFY(far > 0);
}

// The same settings are applied in three ways, by single setters, by setLook and by copyFrom with
// a look, and the layouts must agree.
void TestCollageTemplate::lookIsTheSettingsLaidOutOnce()
{
    CollageLook look;
    look.size = QSize(1000, 800);
    look.margin = 10;
    look.marginUnit = "px";
    look.spacing = 30;
    look.spacingUnit = "%";
    look.round = -50;
    look.breakSpacing = true;
    // Breaks are random but kept in a table common to the templates. Seeding and clearing once,
    // before the first layout, gives the three templates the same breaks; clearing again in
    // between would let their polygons differ.
    qsrand(7);
    CollageTemplate::clearBreakTable();

    CollageTemplate stepwise;
    QVERIFY(readText(&stepwise, m_dir.path(), grid2x2()));
    stepwise.setSize(look.size);
    stepwise.setMargin(look.margin, look.marginUnit);
    stepwise.setSpacing(look.spacing, look.spacingUnit);
    stepwise.setRound(look.round);
    stepwise.setBreakSpacing(true);

    CollageTemplate source;
    QVERIFY(readText(&source, m_dir.path(), grid2x2()));
    CollageTemplate atOnce;
    QVERIFY(readText(&atOnce, m_dir.path(), grid2x2()));
    atOnce.setLook(look);
    CollageTemplate copied;
    copied.copyFrom(&source, look);
    for (const CollageTemplate* t : {&atOnce, &copied}) {
        QCOMPARE(t->size(), look.size);
        QCOMPARE(t->margin(), 10);
        QCOMPARE(t->spacingUnit(), QString("%"));
        QCOMPARE(t->round(), -50);
        QVERIFY(t->breakSpacing());
        // The look leaves the noisy outline unset, and the default has to be off: random jitter
        // would spoil the path comparison below.
        QVERIFY(!t->noisyPath());
        QCOMPARE(t->canvasRect(), stepwise.canvasRect());
        QCOMPARE(t->regions().size(), 4);
        for (int i = 0; i < 4; ++i) {
            // The polygon shows spacing and breaks, the path adds the rounding, and the bounds
            // follow from it, so a difference points to the step where the layouts part.
            QCOMPARE(t->region(i)->polygon, stepwise.region(i)->polygon);
            QCOMPARE(t->region(i)->path, stepwise.region(i)->path);
            QCOMPARE(t->region(i)->bounds, stepwise.region(i)->bounds);
        }
    }
}

// At round 100 a corner's curve uses half of each edge that meets there, so neighbouring curves
// join at the midpoints and no straight piece is left.
void TestCollageTemplate::roundCurvesRunBetweenMidpoints()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(100, 80)));
    t.setSize(QSize(1000, 800));
    t.setRound(100);
    const QPainterPath& p = t.region(0)->path;
    // Corner 0 is (-500, -400): its curve starts on the left edge's midpoint and ends on the top's.
    QCOMPARE(QPointF(p.elementAt(0)), QPointF(-500, 0));
    // QPainterPath stores a cubic curve as three elements, one CurveTo and two data points. With
    // the start at index 0, the curve's end point is therefore element 3.
    QVERIFY(p.elementAt(1).type == QPainterPath::CurveToElement);
    QCOMPARE(QPointF(p.elementAt(3)), QPointF(0, -400));

    // Without rounding the path starts on the corner itself.
    t.setRound(0);
    QCOMPARE(QPointF(t.region(0)->path.elementAt(0)), QPointF(-500, -400));
}

// The y axis points down, so a clockwise turn takes (x, y) to (-y, x): (10, 0) becomes (0, 10).
// The 100 x 80 rectangle becomes 80 x 100 and stays centred on the origin in either direction.
void TestCollageTemplate::quarterTurn_data()
{
    QTest::addColumn<int>("dir");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("clockwise") << 1 << QPointF(0, 10) << QRectF(-40, -50, 80, 100);
    QTest::newRow("counter-clockwise") << -1 << QPointF(0, -10) << QRectF(-40, -50, 80, 100);
}

void TestCollageTemplate::quarterTurn()
{
    QFETCH(int, dir);
    QFETCH(QPointF, expected);
    QFETCH(QRectF, rect);
    CollageTemplate t;
    // The region's corners are nodes 0 to 3, so the added one is node 4. Its 60,40 is 10 to the
    // right of the centre 50,40 and reads as (10, 0).
    QVERIFY(readText(&t, m_dir.path(), singleRegion(100, 80) + "node=60,40:\n"));
    QCOMPARE(t.node(4)->pos, QPointF(10, 0));
    t.rotate90(dir);
    QCOMPARE(t.node(4)->pos, expected);
    QCOMPARE(t.rect(), rect);
}

void TestCollageTemplate::breaksAreSharedAndRedrawn()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    // A seed whose table kinks the shared border.
    QList<QPointF> shared;
    QList<QPointF> firstLeft;
    // Whether an edge breaks is up to chance, so seeds are tried until the shared border has a
    // kink. The bound keeps the loop finite, and the check after it fails if no seed worked.
    for (uint seed = 1; seed < 500 && shared.isEmpty(); ++seed) {
        qsrand(seed);
        CollageTemplate::clearBreakTable();
        // Switching breaks off and on again makes the template lay itself out with the freshly
        // drawn table.
        t.setBreakSpacing(false);
        t.setBreakSpacing(true);
        const QList<QPointF> nodes = nodeDisplayPositions(t);
        // A kink on the shared border is in both polygons but is not a node. The limit on y leaves
        // out points on the canvas's top and bottom edges, at -400 and 400.
        for (const QPointF& p : t.region(0)->polygon)
            if (!nodes.contains(p) && t.region(1)->polygon.contains(p) && std::fabs(p.y()) < 400)
                shared.append(p);
        // Overwritten for each seed; the loop stops after the seed that gave a shared kink, so the
        // polygon left here belongs to that seed.
        firstLeft = t.region(0)->polygon;
    }
    QVERIFY(!shared.isEmpty());
    // The same table gives the same kinks at the next layout.
    t.setSize(QSize(1000, 800));
    // The size set above is the one the template already has, so the layout is asked for
    // explicitly and the comparison doesn't rest on setSize redoing it.
    t.updateRegions();
    QCOMPARE(t.region(0)->polygon, firstLeft);

    // No new seed is set, so the cleared table is filled with the generator's next values instead
    // of the same ones again.
    CollageTemplate::clearBreakTable();
    t.setBreakSpacing(false);
    t.setBreakSpacing(true);
    // The new breaks may leave one region's polygon as it was by chance, so it is enough that the
    // left polygon changed or that the right one lost the old kink.
    QVERIFY(t.region(0)->polygon != firstLeft || !t.region(1)->polygon.contains(shared.first()));
}

void TestCollageTemplate::shortEdgesGetNoBreak()
{
    CollageTemplate t;
    // A 10 x 10 region of a 100 x 100 template: its edges are a tenth of the canvas.
    QVERIFY(readText(&t, m_dir.path(), "size=100,100\nnode=0,0:\nnode=10,0:\nnode=10,10:\nnode=0,10:\nregion=0,1,2,3\n"));
    t.setSize(QSize(1000, 1000));
    // One seed without a break would prove little, as breaks are random; forty different tables
    // make a wrongly broken edge likely to show. Four points mean that no edge got an extra one.
    for (uint seed = 1; seed <= 40; ++seed) {
        qsrand(seed);
        CollageTemplate::clearBreakTable();
        t.setBreakSpacing(false);
        t.setBreakSpacing(true);
        QCOMPARE(t.region(0)->polygon.size(), 4);
    }
}

// Until setSize is called the canvas has the template's own 100 x 80, so canvas and template
// coordinates are the same numbers here.
void TestCollageTemplate::readsTheExample()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions(), "two.cgt"));
    QCOMPARE(t.name(), QStringLiteral("two"));
    // The reader moves the origin to the middle of the size: a file's 0,0 becomes (-50, -40).
    QCOMPARE(t.rect(), QRectF(-50, -40, 100, 80));
    QCOMPARE(t.nodes().size(), 6);
    QCOMPARE(t.lines().size(), 3);
    QCOMPARE(t.regions().size(), 2);
    QCOMPARE(t.size(), QSize(100, 80));
    QCOMPARE(t.node(0)->pos, QPointF(-50, -40));
    QVERIFY(t.node(4)->move);
    QVERIFY(!t.node(0)->move);
    QVERIFY(t.line(2)->move);
    QVERIFY(!t.line(0)->move);
    // Sorted by x, largest first.
    QCOMPARE(t.line(0)->nodes.first(), t.node(1));
    QCOMPARE(t.region(0)->nodes.size(), 4);
    // The canvas runs from x = -50 to 50 with the border at 0, so 80 lies outside it and gives -1,
    // the answer for no region.
    QCOMPARE(t.hitRegion(QPointF(-20, 0)), 0);
    QCOMPARE(t.hitRegion(QPointF(20, 0)), 1);
    QCOMPARE(t.hitRegion(QPointF(80, 0)), -1);
}

// The expected node count holds for refused files too, since the nodes read before the refusal
// stay in the template. The move flag matters only with more than four nodes and the rectangle
// only for valid files.
void TestCollageTemplate::malformedFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("node4Moves");
    QTest::addColumn<QRectF>("rect");

    // The base fills nodes 0 to 3 and has one region, so a node added after it is node 4, the one
    // whose move flag is compared.
    const QByteArray base = "node=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\nregion=0,1,2,3\n";
    const QRectF r(-50, -40, 100, 80);
    QTest::newRow("bare move stays fixed") << "size=100,80\n" + base + "node=50,50:move\n" << true << 5 << false << r;
    QTest::newRow("move=yes moves") << "size=100,80\n" + base + "node=50,50:move=yes\n" << true << 5 << true << r;
    QTest::newRow("move=1 moves") << "size=100,80\n" + base + "node=50,50: move = 1 \n" << true << 5 << true << r;
    QTest::newRow("move=FALSE stays fixed") << "size=100,80\n" + base + "node=50,50:move=FALSE\n" << true << 5 << false << r;
    QTest::newRow("last move wins") << "size=100,80\n" + base + "node=50,50:move=1,move=0\n" << true << 5 << false << r;
    // A size that isn't accepted leaves the rectangle empty, but the file stays valid because a
    // size isn't required.
    QTest::newRow("size 0,100 is ignored") << "size=0,100\n" + base << true << 4 << false << QRectF();
    QTest::newRow("size x,80 is ignored") << "size=x,80\n" + base << true << 4 << false << QRectF();
    // Empty parts between commas are passed over, which leaves 100 and 80.
    QTest::newRow("size 100,,80 is 100 x 80") << "size=100,,80\n" + base << true << 4 << false << r;
    // The last accepted size counts, and the nodes are centred by it wherever they stand in the
    // file.
    QTest::newRow("later size wins") << "size=10,10\nsize=100,80\n" + base << true << 4 << false << r;
    QTest::newRow("spaces around key and value") << "  size =  100,80  \n" + base << true << 4 << false << r;
    QTest::newRow("keys are case-sensitive") << "Size=100,80\n" + base << true << 4 << false << QRectF();
    QTest::newRow("comments and junk lines") << "# c\n; c\n=x\nnode\nnode=\nsize=100,80\n" + base << true << 4 << false << r;
    QTest::newRow("NaN coordinates are skipped") << "size=100,80\n" + base + "node=nan,5:\nnode=5,inf:\n" << true << 4 << false << r;
    // 1e308 is a finite double, so a test for finiteness alone would let it through; coordinates
    // need a limit on their range as well.
    QTest::newRow("1e308 coordinates are skipped") << "size=100,80\n" + base + "node=1e308,5:\n" << true << 4 << false << r;
    QTest::newRow("huge size is ignored") << "size=2000000000,80\n" + base << true << 4 << false << QRectF();
    QTest::newRow("no region") << QByteArray("size=100,80\nnode=0,0:\nnode=1,0:\n") << false << 2 << false << r;
    QTest::newRow("region of two nodes") << QByteArray("size=100,80\nnode=0,0:\nnode=1,0:\nregion=0,1\n") << false << 2 << false << r;
    // 9, -1 and x name no node and are dropped. That leaves 0 and 1, too few corners for a region,
    // and without a region the file is refused.
    QTest::newRow("region with bad indices") << "size=100,80\n" + QByteArray(base).replace("region=0,1,2,3", "region=0,1,9,-1,x") << false << 4 << false << r;
    // Three corners on one straight line enclose no area.
    QTest::newRow("collinear region is refused")
        << QByteArray("size=100,80\nnode=0,0:\nnode=50,0:\nnode=100,0:\nregion=0,1,2\n") << false << 3 << false << r;
    // Node 4 lies between the ends of a horizontal, a vertical and a diagonal line: from 10,10 to
    // 90,70 the diagonal passes 50,40. A node may be inside two lines at most.
    QTest::newRow("node inside three lines")
        << "size=100,80\n" + base + "node=50,40:\nnode=0,40:\nnode=100,40:\nnode=50,0:\nnode=50,80:\n"
               "node=10,10:\nnode=90,70:\n"
               "line=5,4,6:\nline=7,4,8:\nline=9,4,10:\n"
        << false << 11 << false << r;
    // This crossing of two lines differs from the next row only in that node 4 can move, and that
    // alone makes it invalid.
    QTest::newRow("movable node inside two lines")
        << "size=100,80\n" + base + "node=50,40:move=1\nnode=0,40:\nnode=100,40:\nnode=50,0:\nnode=50,80:\n"
               "line=5,4,6:\nline=7,4,8:\n"
        << false << 9 << true << r;
    QTest::newRow("fixed node inside two lines")
        << "size=100,80\n" + base + "node=50,40:\nnode=0,40:\nnode=100,40:\nnode=50,0:\nnode=50,80:\n"
               "line=5,4,6:\nline=7,4,8:\n"
        << true << 9 << false << r;
    // The first line has no colon, and the second keeps one valid index of the two it needs.
    // Dropping them doesn't make the file invalid.
    QTest::newRow("line without colon and with one index is dropped")
        << "size=100,80\n" + base + "line=0,1\nline=0,99:\n" << true << 4 << false << r;
}

void TestCollageTemplate::malformedFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, nodes);
    QFETCH(bool, node4Moves);
    QFETCH(QRectF, rect);
    CollageTemplate t;
    QCOMPARE(readText(&t, m_dir.path(), text), valid);
    QCOMPARE(t.nodes().size(), nodes);
    // Files with four nodes or fewer have no node 4 to ask.
    if (nodes > 4)
        QCOMPARE(t.node(4)->move, node4Moves);
    if (valid) {
        QCOMPARE(t.rect(), rect);
        // The row is picked by the start of its name, so renaming it in the table would silently
        // leave out the check that both lines are gone.
        if (QByteArray(QTest::currentDataTag()).startsWith("line without"))
            QCOMPARE(t.lines().size(), 0);
    }
}

void TestCollageTemplate::nodeWithoutColonTakesNoIndex()
{
    CollageTemplate t;
    // The bad node comes first on purpose. Had it taken index 0, node 0 would be at (-40, -20) and
    // the region's indices would name the wrong corners.
    QVERIFY(readText(&t, m_dir.path(),
                     "size=100,80\nnode=10,20\nnode=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\nregion=0,1,2,3\n"));
    QCOMPARE(t.nodes().size(), 4);
    QCOMPARE(t.node(0)->pos, QPointF(-50, -40));
}

// Node 4 sits at 50,0 on the straight top edge between nodes 0 and 1. It stays a node of the
// template, but the region keeps only corners where its outline turns.
void TestCollageTemplate::straightRegionCornerIsDropped()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(),
                     "size=100,80\nnode=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\nnode=50,0:\n"
                     "line=0,4,1:\nregion=0,4,1,2,3\n"));
    QCOMPARE(t.region(0)->nodes,
             (QList<CollageTemplateNode*>{t.node(0), t.node(1), t.node(2), t.node(3)}));
}

void TestCollageTemplate::oversizedInputIsRefused()
{
    // A million nodes are far beyond the file cap.
    QByteArray text = singleRegion(100, 80);
    // Each added line is 10 bytes, so the text grows to about 10 MB; reserving 12 MB avoids
    // repeated copying.
    text.reserve(12 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        text += "node=1,1:\n";
    CollageTemplate t;
    QVERIFY(!readText(&t, m_dir.path(), text, "big.cgt"));
    // Even after a refusal the template must not hold more nodes than the limit.
    QVERIFY(t.nodes().size() <= CollageTemplateLimits::MaxNodes);

    // This text is for the limit on the number of nodes: four corners and MaxNodes + 1 more.
    QByteArray many = singleRegion(100, 80);
    for (int i = 0; i < CollageTemplateLimits::MaxNodes + 1; ++i)
        many += "node=1,1:\n";
    QVERIFY(!readText(&t, m_dir.path(), many, "many.cgt"));
    // A file that can't be opened is reported by the return value, just like one that is refused.
    QVERIFY(!readCollageTemplate(&t, m_dir.filePath("missing.cgt")));
}

// Without a size line the template's rectangle is empty, so a scale taken as canvas size over
// template size would divide by zero. Scales, distances and the way back to template coordinates
// must still be finite numbers.
void TestCollageTemplate::layoutWithoutSizeStaysFinite()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), "node=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\nregion=0,1,2,3\n"));
    QVERIFY(t.rect().isEmpty());
    t.setSize(QSize(1000, 800));
    t.setSpacing(5, "px");
    QVERIFY(std::isfinite(t.scaleX()) && std::isfinite(t.scaleY()));
    QVERIFY(std::isfinite(t.minDistX()) && std::isfinite(t.minDistY()));
    const QPointF p = t.toTemplate(QPointF(10, 10));
    QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    QVERIFY(!t.region(0)->bounds.isEmpty());
}

// Of the four files, "a.CGT" fails on its extension and "c.cgt" on having no region. The files are
// written in another order than the one expected, so the test also pins the order of the list.
void TestCollageTemplate::capitalExtensionIsNotListed()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "b.cgt", twoRegions());
    writeFile(dir.path(), "a.CGT", twoRegions());
    writeFile(dir.path(), "c.cgt", "size=1,1\n");
    writeFile(dir.path(), "A.cgt", singleRegion(10, 10));
    QList<CollageTemplate*> list;
    scanTemplateFolder(dir.path(), &list);
    QStringList names;
    for (CollageTemplate* t : list)
        names << t->name();
    // The templates belong to the caller. They are deleted before the comparison because a failing
    // QCOMPARE returns from the function at once.
    qDeleteAll(list);
    QCOMPARE(names, QStringList({"A", "b"}));
}

void TestCollageTemplate::shippedTemplatesReadValid()
{
    int files = 0;
    // The files are counted straight from the resource folders, so that the comparison below shows
    // whether the loader left one out.
    for (int n = 2; n <= 10; ++n)
        files += QDir(QStringLiteral(":/res/collage/%1").arg(n)).entryList({"*.cgt"}, QDir::Files).size();
    const QList<CollageTemplate*> list = loadCollageTemplates();
    QSet<int> groups;
    for (CollageTemplate* t : list) {
        // A template's name starts with its number of regions before the first dash: one that
        // begins with "4-" must have four.
        const int n = t->name().section('-', 0, 0).toInt();
        QCOMPARE(t->regions().size(), n);
        groups.insert(n);
        // Every shipped template lays out on a canvas with every region shown.
        t->setSize(QSize(800, 600));
        t->setSpacing(25, "%");
        for (const CollageTemplateRegion* r : t->regions())
            QVERIFY2(!r->bounds.isEmpty(), qPrintable(t->name()));
    }
    const int count = list.size();
    qDeleteAll(list);
    QVERIFY(files > 0);
    QCOMPARE(count, files);
    QCOMPARE(groups, QSet<int>({2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The scale is photo pixels per unit of the 400 x 200 frame. At zoom 100 it is the smaller of the
// two side ratios: for 4000 x 3000 these are 10 and 15, so 10 is used, and the source is 4000 x
// 2000 centred at y = 500. At zoom 200 that photo reaches scale 1, while the 500 x 500 one goes to
// half its fit, 0.625.
void TestCollageTemplate::holderFit_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("source");
    QTest::newRow("4000x3000 at zoom 100") << QSize(4000, 3000) << 100 << 10.0 << QRectF(0, 500, 4000, 2000);
    QTest::newRow("4000x3000 at zoom 200") << QSize(4000, 3000) << 200 << 1.0 << QRectF(1800, 1400, 400, 200);
    QTest::newRow("500x500 at zoom 100") << QSize(500, 500) << 100 << 1.25 << QRectF(0, 125, 500, 250);
    QTest::newRow("500x500 at zoom 200") << QSize(500, 500) << 200 << 0.625 << QRectF(125, 187.5, 250, 125);
}

void TestCollageTemplate::holderFit()
{
    QFETCH(QSize, photo);
    QFETCH(int, zoom);
    QFETCH(double, scale);
    QFETCH(QRectF, source);
    // The polygon is 398 x 198, so its frame (one pixel round it) is 400 x 200.
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(398, 198)));
    t.setSize(QSize(398, 198));
    QVERIFY(t.setRegionImage(0, solid(photo.width(), photo.height(), Qt::red)));
    CollageTemplateRegion* r = t.region(0);
    QCOMPARE(r->holder.frame().size(), QSizeF(400, 200));
    // setZoom returns whether the zoom changed, and a new photo starts at 100, so the rows with
    // zoom 100 expect false.
    QCOMPARE(r->setZoom(zoom), zoom != 100);
    QCOMPARE(r->holder.scale(), scale);
    QCOMPARE(r->holder.sourceRect(), source);
}

// Zoom is held between 100 and 200, and the return value compares the clamped value with the old
// one: 50 becomes 100 and changes nothing, 250 becomes 200 and does, and 200 after that doesn't.
void TestCollageTemplate::zoomIsClamped()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(398, 198)));
    t.setSize(QSize(398, 198));
    t.setRegionImage(0, solid(4000, 3000, Qt::red));
    CollageTemplateRegion* r = t.region(0);
    QVERIFY(!r->setZoom(50));
    QCOMPARE(r->holder.zoom(), 100);
    QVERIFY(r->setZoom(250));
    QCOMPARE(r->holder.zoom(), 200);
    QVERIFY(!r->setZoom(200));
}

void TestCollageTemplate::turnedPhotoStillCovers()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(398, 198)));
    t.setSize(QSize(398, 198));
    t.setRegionImage(0, solid(4000, 3000, Qt::red));
    CollageTemplateRegion* r = t.region(0);
    QVERIFY(r->setAngle(90));
    QVERIFY(!r->setAngle(90));
    // The frame is the upright box round the region as seen from the turned photo, so 400 x 200
    // becomes 200 x 400. Its sides are rounded for the comparison because turning by sine and
    // cosine leaves tiny remainders.
    QVERIFY(r->holder.frame().height() > r->holder.frame().width());
    QCOMPARE(qRound(r->holder.frame().width()), 200);
    QCOMPARE(qRound(r->holder.frame().height()), 400);
    // The source, turned back, covers the whole frame and lies inside the photo.
    const QRectF s = r->holder.sourceRect();
    QCOMPARE(s.width() / r->holder.scale(), r->holder.frame().width());
    QCOMPARE(s.height() / r->holder.scale(), r->holder.frame().height());
    QVERIFY(QRectF(0, 0, 4000, 3000).contains(s));

    // Drawn turned, the region is still covered by the photo.
    QImage canvas(398, 198, QImage::Format_ARGB32);
    // Blue appears in neither the photo nor the region, so a place the turned photo fails to cover
    // would show at once near the corners.
    canvas.fill(Qt::blue);
    QPainter p(&canvas);
    // Template coordinates have their origin in the middle of the canvas, so the painter is moved
    // there before painting.
    p.translate(199, 99);
    t.paint(&p, false);
    p.end();
    QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(392, 192), QColor(Qt::red));
}

void TestCollageTemplate::panStopsAtTheEdge()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(398, 198)));
    t.setSize(QSize(398, 198));
    t.setRegionImage(0, solid(4000, 3000, Qt::red));
    // The flip makes the direction testable: at zoom 200 the scale is 1 and the source starts at
    // 1800, and with the photo flipped sideways a pan of 100 takes it to 1900.
    t.region(0)->holder.toggleFlip(true);
    QVERIFY(t.region(0)->setZoom(200));
    QVERIFY(t.pan(0, 100, 0));
    QCOMPARE(t.region(0)->holder.sourceRect().left(), 1900.0);
    int steps = 0;
    // pan returns false once the photo can't move further. The source is 400 wide, so its left
    // side stops at 3600 and its right at 4000; the step count only keeps a pan that never reports
    // false from looping for ever.
    while (t.pan(0, 1000, 0) && steps < 100)
        ++steps;
    QVERIFY(steps < 100);
    QCOMPARE(t.region(0)->holder.sourceRect().right(), 4000.0);
    QVERIFY(!t.pan(0, 10, 0));
    QVERIFY(t.region(0)->holder.flipX());
    QVERIFY(!t.pan(5, 10, 0));
    // Setting a null image empties the region, and an empty region has nothing to pan, as has
    // region 5, which doesn't exist.
    t.setRegionImage(0, QImage());
    QVERIFY(!t.pan(0, 10, 0));
}

// The levels fall by a little more in the darker rows, 1 at 200 and 2 at 100, so the table isn't a
// fixed subtraction.
void TestCollageTemplate::patternLevels_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    QTest::newRow("255 gives 254") << 255 << 254;
    QTest::newRow("200 gives 199") << 200 << 199;
    QTest::newRow("100 gives 98") << 100 << 98;
    QTest::newRow("2 gives 0") << 2 << 0;
}

void TestCollageTemplate::patternLevels()
{
    QFETCH(int, value);
    QFETCH(int, level);
    QCOMPARE(collagePatternLevel(value), level);
    // The shipped tile is darkened by the same table.
    const QImage source(":/res/themes/basic/css_bg_pattern0.png");
    QVERIFY(!source.isNull());
    const QImage tile = collagePattern().toImage();
    QCOMPARE(tile.size(), source.size());
    // One channel of one pixel is enough to show that the tile went through the table, since the
    // rows check the table itself.
    QCOMPARE(qRed(tile.pixel(0, 0)), collagePatternLevel(qRed(source.pixel(0, 0))));
}

void TestCollageTemplate::dropOutsideAndOnItself()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    t.setRegionImage(0, solid(40, 30, Qt::red));
    QVERIFY(t.beginSwap(0));
    QVERIFY(t.region(0)->holder.hidden());
    // Dropping a photo on its own region is no swap, hence false, but it ends the drag and shows
    // the photo again.
    QVERIFY(!t.dropSwap(0));
    QVERIFY(!t.region(0)->holder.hidden());
    QVERIFY(t.region(0)->holder.hasPhoto());

    QVERIFY(t.beginSwap(0));
    // A drop outside every region takes the photo out of the template. The drag is over after
    // that, so the next drop finds nothing to place and returns false as well.
    QVERIFY(!t.dropSwap(-1));
    QVERIFY(!t.region(0)->holder.hasPhoto());
    QVERIFY(!t.dropSwap(1));

    // A drag that is begun and then given up keeps its photo.
    t.setRegionImage(1, solid(40, 30, Qt::green));
    QVERIFY(t.beginSwap(1));
    t.finishSwap();
    QVERIFY(t.region(1)->holder.hasPhoto());
    QVERIFY(!t.region(1)->holder.hidden());
    QVERIFY(!t.beginSwap(7));
}

void TestCollageTemplate::swapExchangesFraming()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    t.setRegionImage(0, solid(400, 300, Qt::red));
    t.setRegionImage(1, solid(300, 400, Qt::green));
    // Region 0 gets a setting of every kind and region 1 only a vertical flip, so a value left
    // behind or mixed up between the two shows after the swap.
    t.region(0)->setZoom(150);
    t.region(0)->setAngle(30);
    t.region(0)->holder.toggleFlip(true);
    t.region(0)->holder.setFilterSetting("Deepen", 40);
    t.region(1)->holder.toggleFlip(false);

    QVERIFY(t.beginSwap(0));
    // While the swap runs, a region holds two photos: the leaving one in holder and the arriving
    // one in incoming. Nothing has changed places for good until finishSwap.
    QVERIFY(t.dropSwap(1));
    // The photos slide towards each other: right for the left one, left for the right one.
    QCOMPARE(t.region(0)->incoming.swapDirection(), QPointF(1, 0));
    QCOMPARE(t.region(1)->holder.swapDirection(), QPointF(-1, 0));
    // The incoming photo turned by 30 degrees sees the same way turned back.
    QCOMPARE(t.region(1)->incoming.swapDirection(), QPointF(-1, std::tan(M_PI / 6)));
    t.setSwapFactor(0.5);
    QCOMPARE(t.region(0)->holder.swapFactor(), 0.5);
    QCOMPARE(t.region(0)->incoming.swapFactor(), 0.5);
    // Makes the arriving photos the regions' own and clears the swap: directions return to zero,
    // incoming is emptied, and source and target are unset.
    t.finishSwap();

    const CollageTemplateImageHolder& a = t.region(0)->holder;
    const CollageTemplateImageHolder& b = t.region(1)->holder;
    QCOMPARE(a.workImage().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(b.workImage().pixelColor(0, 0), QColor(Qt::red));
    // Zoom, angle, flips and filter settings travel with the photo instead of staying with the
    // region.
    QCOMPARE(b.zoom(), 150);
    QCOMPARE(b.angle(), 30);
    QVERIFY(b.flipX());
    QCOMPARE(b.filterSetting("Deepen").toInt(), 40);
    QVERIFY(a.flipY());
    QCOMPARE(a.zoom(), 100);
    QVERIFY(!a.hidden() && !b.hidden());
    QCOMPARE(a.swapDirection(), QPointF());
    QVERIFY(!t.region(0)->incoming.hasPhoto());
    QVERIFY(!t.swapSource() && !t.swapTarget());
}

void TestCollageTemplate::templateSwitchKeepsSparePhotos()
{
    CollageTemplate four;
    CollageTemplate two;
    QVERIFY(readText(&four, m_dir.path(), grid2x2(), "four.cgt"));
    QVERIFY(readText(&two, m_dir.path(), twoRegions(), "two.cgt"));
    CollageGraphicsItem item;
    item.setTemplate(&four, false);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        item.setPhotoAt(i, solid(40, 30, colours[i]));
    item.setTemplate(&two, true);
    // The pointer is taken once and used after later switches, so the item has to keep this same
    // template object and change its contents.
    CollageTemplate* live = item.collageTemplate();
    QCOMPARE(live->regions().size(), 2);
    // Four photos go into two regions in order, red and green; blue and yellow wait as spares and
    // return to their old places when the four regions are back.
    QCOMPARE(live->spareHolders().size(), 2);
    QCOMPARE(live->region(1)->holder.workImage().pixelColor(0, 0), QColor(Qt::green));
    item.setTemplate(&four, true);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(live->region(i)->holder.workImage().pixelColor(0, 0), colours[i]);
    QVERIFY(live->spareHolders().isEmpty());

    item.setTemplate(&two, true);
    // Clearing has to take the spare photos too; otherwise blue and yellow would reappear on the
    // return to four regions.
    QVERIFY(live->clearImages());
    QVERIFY(live->spareHolders().isEmpty());
    item.setTemplate(&four, true);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!live->region(i)->holder.hasPhoto());
}

void TestCollageTemplate::paints2x2Collage()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), grid2x2()));
    t.setSize(QSize(1000, 800));
    t.setSpacing(20, "px");
    t.setBackground(CoBrush(QColor(0, 0, 255), QString(), 255));
    t.setRegionImage(0, solid(64, 48, Qt::red));
    t.setRegionImage(3, solid(64, 48, Qt::green));

    auto render = [&](bool pattern) {
        QImage canvas(1000, 800, QImage::Format_ARGB32);
        // Black is used nowhere in the collage, so canvas that paint() leaves untouched can't pass
        // for background.
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.translate(500, 400);
        t.paint(&p, pattern);
        return canvas;
    };
    const QImage shown = render(true);
    const QColor blue(0, 0, 255);
    // Canvas corners and the gaps between regions show the background.
    QCOMPARE(shown.pixelColor(3, 3), blue);
    QCOMPARE(shown.pixelColor(996, 796), blue);
    QCOMPARE(shown.pixelColor(500, 200), blue);
    QCOMPARE(shown.pixelColor(250, 400), blue);
    QCOMPARE(shown.pixelColor(25, 200), blue);
    // Photos fill their regions up to the inset edge (region 0 spans x 40..480, y 40..380).
    QCOMPARE(shown.pixelColor(250, 200), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(42, 42), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(477, 377), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(37, 200), blue);
    QCOMPARE(shown.pixelColor(750, 600), QColor(Qt::green));
    // An empty region shows the darkened pattern on screen and the background when saved.
    const QColor empty = shown.pixelColor(750, 200);
    QVERIFY(empty != blue);
    // Equal red and blue mean a grey, which tells the pattern from the blue background and from a
    // plain red or green photo without fixing its exact level.
    QCOMPARE(empty.red(), empty.blue());
    QVERIFY(empty.red() >= 150);
    QCOMPARE(render(false).pixelColor(750, 200), blue);
    // A hidden photo leaves the pattern in its place.
    t.beginSwap(0);
    QCOMPARE(render(true).pixelColor(250, 200).red(), render(true).pixelColor(250, 200).blue());
}

void TestCollageTemplate::edgePathsAndThumbnail()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    const QPainterPath movable = t.edgePath(true);
    // One straight edge is two path elements, a move and a line. It runs from bottom to top, as
    // the movable line's nodes are ordered.
    QCOMPARE(movable.elementCount(), 2);
    QCOMPARE(QPointF(movable.elementAt(0)), QPointF(0, 400));
    QCOMPARE(QPointF(movable.elementAt(1)), QPointF(0, -400));
    // Three fixed edges per region; the movable border is left to the other path.
    QCOMPARE(t.edgePath(false).elementCount(), 12);

    QImage thumb(100, 80, QImage::Format_ARGB32);
    thumb.fill(Qt::transparent);
    QPainter p(&thumb);
    t.paintThumbnail(&p, QRect(0, 0, 100, 80), Qt::red);
    p.end();
    // Smoothing spreads the line over neighbouring pixels, so the colour is exact while the alpha
    // is only given a lower bound. Inside a region nothing is filled, and the alpha stays 0.
    QCOMPARE(thumb.pixelColor(49, 40).red(), 255);
    QVERIFY(thumb.pixelColor(49, 40).alpha() > 128);
    QCOMPARE(thumb.pixelColor(25, 40).alpha(), 0);
    QVERIFY(thumb.pixelColor(0, 40).alpha() > 200);
    QVERIFY(thumb.pixelColor(25, 0).alpha() > 200);
    // The live template keeps its own size and layout.
    QCOMPARE(t.size(), QSize(1000, 800));
    QCOMPARE(t.canvasRect(), QRectF(-500, -400, 1000, 800));
}

// The thumbnail as drawn from a copy laid out in full by the public setters, one after another.
static QImage thumbnailOfFullLayout(const CollageTemplate& t, const QRect& rect, const QColor& color)
{
    CollageTemplate temp;
    temp.copyFrom(&t);
    // Shrinking by one pixel on each side leaves room for the pen: a 40 x 30 rectangle gives a
    // layout of 38 x 28.
    temp.setSize(rect.adjusted(1, 1, -1, -1).size());
    temp.setMargin(4, QStringLiteral("%"));
    temp.setSpacing(0, QStringLiteral("%"));
    // QRect::right() is left + width - 1, so QRect(3, 2, 97, 61) gives an image 102 wide and 65
    // high. That is two pixels beyond the rectangle, where a stroke drawn too far out would be
    // seen.
    QImage image(rect.right() + 3, rect.bottom() + 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(rect.left() + 0.5, rect.top() + 0.5);
    // The layout is centred on the origin, so its top left corner is brought to the rectangle's
    // corner first.
    painter.translate(-temp.boundingRect().topLeft());
    // Pen, shift and the order of the two paths have to stay in step with paintThumbnail, because
    // the images are compared pixel by pixel.
    QPen pen(color, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(temp.edgePath(false));
    painter.drawPath(temp.edgePath(true));
    return image;
}

void TestCollageTemplate::thumbnailIsTheFullLayoutsDrawing()
{
    // Every shipped template in every look and turn, at thumbnail sizes: the thumbnail lays out
    // only its nodes, and must draw what the full layout drew.
    const QList<CollageTemplate*> list = loadCollageTemplates();
    QVERIFY(!list.isEmpty());
    // One rectangle at the origin, one shifted away from it, and a tiny one whose layout is only 5
    // x 3.
    const QRect rects[3] = {QRect(0, 0, 40, 30), QRect(3, 2, 97, 61), QRect(1, 1, 7, 5)};
    int compared = 0;
    for (int k = 0; k < list.size(); ++k) {
        CollageTemplate* t = list[k];
        // The bits of look choose the settings: the first the size and the noisy outline, the
        // second margin and rounding, the third the spacing unit and the breaks. Look 5, for
        // example, has the odd size, jitter, 3 px spacing and breaks.
        for (int look = 0; look < 8; ++look) {
            t->setSize(look & 1 ? QSize(1234, 567) : QSize(800, 600));
            t->setMargin(look & 2 ? 3 : 0, QStringLiteral("px"));
            // Pixels: a percentage of a thumbnail's few pixels of limit is 0.
            if (look & 4)
                t->setSpacing(3, QStringLiteral("px"));
            else
                t->setSpacing(look & 1 ? 25 : 0, QStringLiteral("%"));
            t->setRound(look & 2 ? -100 : 100);
            t->setBreakSpacing(look & 4);
            t->setNoisyPath(look & 1);
            // Turn and mirror stay in the template for the looks that follow, so look 6 mirrors
            // one already turned and look 7 draws both together.
            if (look == 5)
                t->rotate90(1);
            if (look == 6)
                t->mirror(true);
            const QRect rect = rects[(k + look) % 3];
            const QImage expected = thumbnailOfFullLayout(*t, rect, Qt::red);
            QImage got(expected.size(), expected.format());
            got.fill(Qt::transparent);
            QPainter painter(&got);
            t->paintThumbnail(&painter, rect, Qt::red);
            painter.end();
            QVERIFY2(got == expected, qPrintable(QStringLiteral("%1, look %2").arg(t->name()).arg(look)));
            ++compared;
        }
    }
    qDeleteAll(list);
    // With eight looks each this needs more than 50 templates, so a loader that found only a few
    // would fail here.
    QVERIFY(compared > 400);
}

void TestCollageTemplate::renderImageOfRegion()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    t.setSpacing(10, "px");
    t.setRegionImage(1, solid(300, 300, Qt::red));
    // The point goes in as canvas coordinates and comes back as coordinates in the region's image.
    QPointF point(100, 0);
    const QImage image = t.region(1)->renderImage(&point);
    // The right half spans x 0 to 500 and y -400 to 400. Inset by 10 at the border and by 20 at
    // the outer edges it is x 10 to 480 and y -380 to 380, so 470 x 760, and the point becomes
    // (100 - 10, 0 + 380).
    QCOMPARE(image.size(), QSize(470, 760));
    QCOMPARE(point, QPointF(90, 380));
    QCOMPARE(image.pixelColor(235, 380), QColor(Qt::red));
    QPointF other;
    // Without a photo the image is still made, but it is transparent.
    QCOMPARE(t.region(0)->renderImage(&other).pixelColor(10, 10).alpha(), 0);
}

void TestCollageTemplate::controlPositionFitsTheBox()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions()));
    t.setSize(QSize(1000, 800));
    CollageTemplateRegion* left = t.region(0);
    QCOMPARE(left->controlPosition(50, 50), QPointF(-250, 0));
    // The question is repeated to show that asking once doesn't change the next answer.
    QCOMPARE(left->controlPosition(50, 50), QPointF(-250, 0));
    // Too big for the middle: the box is set into the nearest corner, one box size in.
    const QPointF corner = left->controlPosition(900, 900);
    QVERIFY(corner != QPointF(-250, 0));
    QVERIFY(std::isfinite(corner.x()) && std::isfinite(corner.y()));
    // With false the centre comes in template units, a tenth of the canvas value -250.
    QCOMPARE(left->centroid(false), QPointF(-25, 0));
}

void TestCollageTemplate::copyAndMirror()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), twoRegions(), "two.cgt"));
    t.setSize(QSize(1000, 800));
    t.setSpacing(5, "px");
    t.setRegionImage(0, solid(40, 30, Qt::red));
    CollageTemplate copy;
    copy.copyFrom(&t);
    QCOMPARE(copy.name(), QStringLiteral("two"));
    QCOMPARE(copy.nodes().size(), 6);
    QVERIFY(copy.node(0) != t.node(0));
    // The copy's lines and regions must point at its own nodes. Pointers into the source would let
    // a mirrored copy change the original, and would dangle once the original is gone.
    QCOMPARE(copy.line(2)->nodes.first(), copy.node(5));
    QCOMPARE(copy.region(1)->nodes.first(), copy.node(4));
    QCOMPARE(copy.region(0)->bounds, t.region(0)->bounds);
    QVERIFY(copy.region(0)->holder.hasPhoto());
    QCOMPARE(copy.spacing(), 5);

    // Mirroring with true changes the sign of x and with false the sign of y: node 0 goes from
    // (-50, -40) to (50, -40) and then to (50, 40). Region 0 moves to the right half but keeps its
    // index.
    copy.mirror(true);
    QCOMPARE(copy.node(0)->pos, QPointF(50, -40));
    QCOMPARE(copy.hitRegion(QPointF(20, 0)), 0);
    QCOMPARE(t.node(0)->pos, QPointF(-50, -40));
    copy.mirror(false);
    QCOMPARE(copy.node(0)->pos, QPointF(50, 40));
}

void TestCollageTemplate::noisyPathStaysClosedNearTheOutline()
{
    CollageTemplate t;
    QVERIFY(readText(&t, m_dir.path(), singleRegion(100, 80)));
    t.setSize(QSize(1000, 800));
    t.setSpacing(20, "px");
    const QRectF sharp = t.region(0)->bounds;
    t.setNoisyPath(true);
    const QRectF noisy = t.region(0)->bounds;
    QVERIFY(noisy != sharp);
    // The jitter stays within a few pixels of the outline.
    QVERIFY(std::abs(noisy.left() - sharp.left()) < 12);
    QVERIFY(std::abs(noisy.bottom() - sharp.bottom()) < 12);
    t.setNoisyPath(false);
    // Turning the noise off must give the exact bounds back, so jitter may not build up in what
    // the layout starts from.
    QCOMPARE(t.region(0)->bounds, sharp);
}

// Apart from ordinary outlines the rows hold the awkward ones: no element, no length, several
// parts, and lengths at both ends of the number range.
void TestCollageTemplate::percentPointsAreQtsOwn_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::newRow("empty") << QPainterPath();
    QTest::newRow("one point") << QPainterPath(QPointF(3, 4));
    QPainterPath line(QPointF(1, 2));
    line.lineTo(11, 2);
    QTest::newRow("one line") << line;
    QPainterPath square;
    square.addRect(-40, -30, 80, 60);
    QTest::newRow("rectangle") << square;
    // Curves and straight lines take turns here, the build of a rounded region's outline.
    QPainterPath rounded(QPointF(-30, -20));
    rounded.quadTo(-40, -20, -40, -10);
    rounded.lineTo(-40, 10);
    rounded.quadTo(-40, 20, -30, 20);
    rounded.lineTo(30, 20);
    rounded.quadTo(40, 20, 40, 10);
    rounded.lineTo(40, -10);
    rounded.quadTo(40, -20, 30, -20);
    rounded.closeSubpath();
    QTest::newRow("rounded corners") << rounded;
    QPainterPath curves(QPointF(0, 0));
    curves.cubicTo(100, 0, 0, 100, 100, 100);
    curves.cubicTo(0.5, 0.25, 1e-3, 7, -3, 2);
    QTest::newRow("curves only") << curves;
    QPainterPath twoParts;
    // The second part begins with a move in the middle of the path, a jump that adds no length.
    twoParts.addEllipse(QRectF(0, 0, 50, 20));
    twoParts.addRect(60, 0, 5, 5);
    QTest::newRow("two subpaths") << twoParts;
    QPainterPath endsWithMove(QPointF(0, 0));
    endsWithMove.lineTo(10, 0);
    endsWithMove.moveTo(20, 20);
    QTest::newRow("ends with a move") << endsWithMove;
    // Squaring 1e300 overflows a double, so the lengths may run into infinity or NaN; the answers
    // must still have the same bits as Qt's.
    QPainterPath huge(QPointF(-1e300, 1e300));
    huge.lineTo(1e300, -1e300);
    huge.quadTo(1e300, 1e300, 5, 5);
    QTest::newRow("huge") << huge;
    // The whole path is a few 1e-9 long, so a fixed tolerance bigger than that would treat its
    // pieces as empty.
    QPainterPath tiny(QPointF(0, 0));
    tiny.lineTo(1e-9, 0);
    tiny.quadTo(2e-9, 1e-9, 0, 3e-9);
    tiny.closeSubpath();
    QTest::newRow("tiny") << tiny;
    // The same place is passed three times, so position alone doesn't tell the fraction: of a
    // length of 30, (5, 0) is reached at 1/6, 1/2 and 5/6.
    QPainterPath back(QPointF(0, 0));
    back.lineTo(10, 0);
    back.lineTo(0, 0);
    back.lineTo(10, 0);
    QTest::newRow("doubling back") << back;
}

void TestCollageTemplate::percentPointsAreQtsOwn()
{
    QFETCH(QPainterPath, path);
    const QString mismatch = percentMismatch(path);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The outlines the noisy paths walk: every shipped template, with rounding, spacing and breaks
// taking turns, at the fractions the noisy outline asks for.
void TestCollageTemplate::percentPointsOfShippedOutlines()
{
    const QList<CollageTemplate*> list = loadCollageTemplates();
    QVERIFY(!list.isEmpty());
    int outlines = 0;
    const int rounds[4] = {100, 0, -100, 37};
    for (int k = 0; k < list.size(); ++k) {
        CollageTemplate* t = list[k];
        // Neighbouring templates get different settings: 0 goes without spacing, -100 adds breaks,
        // and 37 takes the odd canvas size.
        const int round = rounds[k % 4];
        t->setSize(round == 37 ? QSize(1234, 567) : QSize(800, 600));
        t->setSpacing(round == 0 ? 0 : 25, "%");
        t->setRound(round);
        t->setBreakSpacing(round < 0);
        for (const CollageTemplateRegion* r : t->regions()) {
            // Without the fine grid each outline is still compared at 303 fractions, three for
            // each hundredth and the three near the ends.
            const QString mismatch = percentMismatch(r->path, false);
            QVERIFY2(mismatch.isEmpty(), qPrintable(t->name() + ": " + mismatch));
            ++outlines;
        }
    }
    qDeleteAll(list);
    QVERIFY(outlines > 50);
}

// Each hand-made map reads as the project rules say, and what the writer makes of the read
// template reads back the same.
void TestCollageTemplate::projectMapReadsAndWritesBack_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("corners");
    QTest::addColumn<QString>("movable");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("zoom");

    const QStringList square{"0,0:", "100,0:move=1", "100,100:", "0,100:"};
    QTest::newRow("square with a movable second corner")
        << templateMap(square, {}, {"0,1,2,3"}) << "0,0 100,0 100,100 0,100" << "0100" << 0 << 100;
    QTest::newRow("a node without colon is skipped")
        << templateMap({"0,0:", "50,50", "100,0:", "100,100:", "0,100:"}, {}, {"0,1,2,3"})
        << "0,0 100,0 100,100 0,100" << "0000" << 0 << 100;
    QTest::newRow("a line with one valid index is dropped")
        << templateMap(square, {"0,7:move=false", "0,1:move=1"}, {"0,1,2,3"}) << "0,0 100,0 100,100 0,100"
        << "0100" << 1 << 100;
    QVariantMap a{{"image", solid(8, 8, Qt::red)}, {"zoom", 120}};
    QVariantMap b{{"image", solid(8, 8, Qt::blue)}, {"zoom", 150}};
    // Region "0,1" has too few corners and is dropped, but its data is skipped along with it. The
    // remaining region takes the second entry, zoom 150; counting only the kept regions would give
    // it 120.
    QTest::newRow("a dropped region keeps its data's place")
        << templateMap(square, {}, {"0,1", "0,1,2"}, {a, b}) << "0,0 100,0 100,100" << "010" << 0 << 150;
    // Only FALSE in any case, 0 and an empty value appear here as fixed; "no" is not among them,
    // so the first corner can move.
    QTest::newRow("move=no counts as movable")
        << templateMap({"0,0:move=no", "100,0:move=FALSE", "100,100:move=0", "0,100:move="}, {}, {"0,1,2,3"})
        << "0,0 100,0 100,100 0,100" << "1000" << 0 << 100;
}

void TestCollageTemplate::projectMapReadsAndWritesBack()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, corners);
    QFETCH(QString, movable);
    QFETCH(int, lines);
    QFETCH(int, zoom);

    CollageTemplate read;
    QVERIFY(readCollageTemplateMap(&read, map));
    // Reading the map doesn't yet put photos and zoom into the regions; this separate step does,
    // and without it the writer would have no framing to save.
    read.applyRegionData();
    const QVariantMap written = writeCollageTemplateMap(&read);
    QCOMPARE(written.value("name").toString(), QStringLiteral("hand"));
    QCOMPARE(written.value("rect").toRectF(), QRectF(0, 0, 100, 100));
    CollageTemplate reread;
    QVERIFY(readCollageTemplateMap(&reread, written));
    reread.applyRegionData();
    // The second pass checks the template read back from the written map, so a value that the
    // writer loses or changes fails there.
    for (CollageTemplate* t : {&read, &reread}) {
        QCOMPARE(t->regions().size(), 1);
        // The local string named corners hides the helper function, hence the leading colons.
        QCOMPARE(::corners(t->region(0)), corners);
        QCOMPARE(movableFlags(t->region(0)->nodes), movable);
        QCOMPARE(t->lines().size(), lines);
        if (lines > 0)
            QVERIFY(t->line(0)->move);
        QCOMPARE(t->region(0)->holder.zoom(), zoom);
    }
}

// Two T-junctions on opposite sides of the middle line get opposite sides, as from a ".cgt"
// file; photos and their framing go into the map by region.
void TestCollageTemplate::writtenMapKeepsSidesAndPhotos()
{
    CollageTemplate fromFile;
    QVERIFY(readText(&fromFile, m_dir.path(),
                     "size=100,80\n"
                     "node=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\n"
                     "node=0,40:\nnode=100,40:\nnode=30,0:move=1\nnode=30,40:move=1\nnode=70,40:move=1\nnode=70,80:move=1\n"
                     "line=0,6,1:\nline=3,9,2:\nline=0,4,3:\nline=1,5,2:\nline=4,7,8,5:move=1\n"
                     "line=6,7:move=1\nline=8,9:move=1\n"
                     "region=0,6,7,4\nregion=6,1,5,8,7\nregion=4,8,9,3\nregion=8,5,2,9\n"));
    fromFile.setRegionImage(1, solid(40, 30, Qt::green));
    const QVariantMap written = writeCollageTemplateMap(&fromFile);
    const QVariantList data = written.value("regionData").toList();
    // The list has one entry per region, with an empty map where there is no photo, so that an
    // index always means the same region.
    QCOMPARE(data.size(), 4);
    QVERIFY(data[0].toMap().isEmpty());
    QCOMPARE(data[1].toMap().value("image").value<QImage>().pixelColor(0, 0), QColor(Qt::green));
    CollageTemplate opened;
    QVERIFY(readCollageTemplateMap(&opened, written));
    QCOMPARE(opened.nodes().size(), fromFile.nodes().size());
    for (int i = 0; i < opened.nodes().size(); ++i) {
        // The file's reader has centred the nodes already, and the map must carry those positions
        // without centring them again.
        QCOMPARE(opened.node(i)->pos, fromFile.node(i)->pos);
        QCOMPARE(opened.node(i)->side, fromFile.node(i)->side);
    }
    // The junction above the middle line and the one below it.
    QVERIFY(opened.node(7)->side != 0 && opened.node(8)->side != 0);
    // Which side is positive is left open; the test asks only that the two junctions have opposite
    // signs.
    QVERIFY((opened.node(7)->side > 0) != (opened.node(8)->side > 0));
}

// Creates the application object before running the slots, which QPixmap and the graphics classes
// need. The moc output is included after it because the Q_OBJECT class is declared in this source
// and not in a header.
QTEST_MAIN(TestCollageTemplate)
#include "tst_collagetemplate.moc"
