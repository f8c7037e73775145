/*
 * Checks a stippling engine that spreads dots over a picture and moves them toward the weighted
 * centroids of their Voronoi cells. A Stippler places its dots on construction from qrand,
 * buildCells derives the cells from the current dots, and relaxing a cell moves the dot of the
 * same index and adds to a shared displacement. relaxOnce does a whole iteration in one call,
 * while the worker route needs buildCells first and then runs bands of cell indexes.
 * VoronoiBuilder is also tested alone against geometric properties that hold for Voronoi diagrams.
 */
#include "KernelTestSupport.h"

#include "editor/kernels/Stippler.h"
#include "editor/kernels/VoronoiBuilder.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

// QTest::addColumn and QFETCH need a registered metatype, and the declaration has to stand outside
// the anonymous namespace.
Q_DECLARE_METATYPE(QVector<CellEdge>)

namespace {

// Darker to the right, so cells pull their dots that way.
QImage rampPicture(int w, int h)
{
    // The divisor below is w - 1, so w must be at least 2. Column 0 comes out at 255 and the last
    // column at 0; with w = 40, column 13 gives 255 - 3315 / 39 = 170.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = grey(255 - x * 255 / (w - 1));
    return img;
}

// Dots are placed as soon as a Stippler is built from these settings, so a test calls qsrand
// before the construction, not after it.
StippleSettings settingsFor(const QImage& image, quint32 n, bool noOverlap = true)
{
    StippleSettings s;
    s.image = image;
    s.count = n;
    s.noOverlap = noOverlap;
    s.supersampling = 1;
    return s;
}

std::vector<StippleDot> dotsOf(const Stippler& stippler)
{
    // exportDots fills a buffer owned by the caller, so it must have room for count() dots before
    // the call.
    std::vector<StippleDot> dots(stippler.count());
    stippler.exportDots(dots.data());
    return dots;
}

// The stipple worker's request: 200 cell indexes per row.
void relaxThroughBands(int threads, Stippler* stippler)
{
    // Integer division drops an incomplete last row: 1000 dots give 5 rows and indexes 0 to 999,
    // but 300 would give one row and leave 100 indexes out. The cells must have been built before
    // the request runs.
    const int rows = int(stippler->count() / 200);
    runKernel(threads, "Stipple", solid(200, rows, 0), {{"handle", ptr(stippler)}});
}

// The four edges run round the rectangle, each starting where the last one ended, and each carries
// the same site, since a cell is just a list of edges with its site repeated.
std::vector<CellEdge> box(float x0, float y0, float x1, float y1, float siteX, float siteY)
{
    return {{x0, y0, x1, y0, siteX, siteY}, {x1, y0, x1, y1, siteX, siteY},
            {x1, y1, x0, y1, siteX, siteY}, {x0, y1, x0, y0, siteX, siteY}};
}

double distance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x1 - x2, y1 - y2);
}

} // namespace

// QTest runs the private slots as tests and feeds each one from the slot of the same name with
// _data, if there is one. Tests that build a Stippler seed qsrand themselves, so they don't depend
// on the order in which they run.
class TestStippler : public QObject {
    Q_OBJECT

private slots:
    void darknessFollowsLuminance_data();
    void darknessFollowsLuminance();
    void darknessIsBilinearBetweenPixels();
    void everyPictureReceivesAllDots_data();
    void everyPictureReceivesAllDots();
    void newEngineReportsNoConvergence();

    void voronoiTwoSites();
    void voronoiEdgesSeparateTheirSites();
    void voronoiOddSites();

    void centroidAndRadius_data();
    void centroidAndRadius();

    void relaxOnceMatchesTheBands();
    void cellsComeInKeyOrder();
    void beyondTheCellsNothingChanges();
    void dotsWithoutCellsKeepTheirPlace();
    void relaxationConverges();
    void exportedColoursAreBilinear();
};

void TestStippler::darknessFollowsLuminance_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<float>("darkness");
    // Luminance is squeezed into 20 to 235 before it is inverted: white gives 255 / 255 * 215 + 20
    // = 235, then 255 - 235 = 20. Even white therefore has some darkness.
    QTest::newRow("white 20") << 0xffffffffu << 20.0f;
    QTest::newRow("black 235") << 0xff000000u << 235.0f;
    // ceil(0.299 * 255) = 77; 77 / 255 * 215 + 20 = 84.9 -> 84; 255 - 84.
    QTest::newRow("red 171") << 0xffff0000u << 171.0f;
    // Premultiplied bytes count as they are: a transparent pixel is as dark as black.
    QTest::newRow("transparent 235") << 0x00000000u << 235.0f;
    // 128 -> 128 / 255 * 215 + 20 = 127.9 -> 127; 255 - 127.
    QTest::newRow("grey 128") << grey(128) << 128.0f;
}

void TestStippler::darknessFollowsLuminance()
{
    QFETCH(quint32, pixel);
    QFETCH(float, darkness);
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(pixel);
    qsrand(1);
    const Stippler stippler(settingsFor(image, 5));
    QCOMPARE(stippler.darknessAt(0, 0), darkness);
    QCOMPARE(stippler.darknessAt(2, 1), darkness);
    // Between pixels of one colour the interpolation has to return that same colour's darkness.
    QCOMPARE(stippler.darknessAt(1.5f, 0.5f), darkness);
}

void TestStippler::darknessIsBilinearBetweenPixels()
{
    // black white / white black
    QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, 0xff000000u);
    image.setPixel(1, 0, 0xffffffffu);
    image.setPixel(0, 1, 0xffffffffu);
    image.setPixel(1, 1, 0xff000000u);
    qsrand(1);
    const Stippler stippler(settingsFor(image, 5));
    QCOMPARE(stippler.darknessAt(0.5f, 0), (235.0f + 20.0f) / 2);
    // A quarter of the way from black to white: 176.25 + 5 = 181.25. Unequal weights would reveal
    // swapped neighbours, which the midpoints can't.
    QCOMPARE(stippler.darknessAt(0, 0.25f), 235.0f * 0.75f + 20.0f * 0.25f);
    QCOMPARE(stippler.darknessAt(0.5f, 0.5f), (235.0f + 20.0f + 20.0f + 235.0f) / 4);
    // The last column and row have no neighbour beyond them.
    QCOMPARE(stippler.darknessAt(1, 1), 235.0f);
    // On the last column only the vertical neighbours count: white above and black below give
    // 127.5.
    QCOMPARE(stippler.darknessAt(1, 0.5f), (20.0f + 235.0f) / 2);
}

void TestStippler::everyPictureReceivesAllDots_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<QSize>("size");
    QTest::newRow("white") << 0xffffffffu << QSize(40, 30);
    QTest::newRow("black") << 0xff000000u << QSize(40, 30);
    // With one pixel, width - 1 and height - 1 are both 0, so the range check below pins every dot
    // to the origin.
    QTest::newRow("one pixel") << 0xff808080u << QSize(1, 1);
    QTest::newRow("one row") << 0xffffffffu << QSize(25, 1);
}

void TestStippler::everyPictureReceivesAllDots()
{
    QFETCH(quint32, pixel);
    QFETCH(QSize, size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(pixel);
    qsrand(3);
    const Stippler stippler(settingsFor(image, 300));
    QCOMPARE(stippler.count(), 300u);
    const std::vector<StippleDot> dots = dotsOf(stippler);
    for (const StippleDot& dot : dots) {
        QVERIFY(dot.x >= 0 && dot.x <= size.width() - 1);
        QVERIFY(dot.y >= 0 && dot.y <= size.height() - 1);
        // Radii come from relaxing cells, so they are 0 until the first iteration.
        QCOMPARE(dot.radius, 0.0f);
    }
    // The same seed gives the same dots.
    qsrand(3);
    const Stippler again(settingsFor(image, 300));
    const std::vector<StippleDot> second = dotsOf(again);
    for (size_t i = 0; i < dots.size(); ++i) {
        QCOMPARE(second[i].x, dots[i].x);
        QCOMPARE(second[i].y, dots[i].y);
    }
}

void TestStippler::newEngineReportsNoConvergence()
{
    qsrand(5);
    Stippler stippler(settingsFor(rampPicture(40, 30), 200));
    // The largest float stands for "not measured yet": a loop that runs while the displacement is
    // above a limit can't stop before the first iteration.
    QCOMPARE(stippler.displacement(), FLT_MAX);
    std::vector<StippleDot> dots(200);
    QCOMPARE(stippler.exportDots(dots.data()), 0.0f);
    stippler.buildCells();
    // buildCells starts a new measurement, so it has to come before the cells are relaxed; called
    // afterwards it would wipe the sum.
    QCOMPARE(stippler.displacement(), 0.0f);
    QVERIFY(stippler.cellCount() > 0);
    stippler.addDisplacement(0.25);
    stippler.addDisplacement(0.5);
    // The sum is returned as it is, without division by the cell count. For displacement() to be a
    // mean, the amounts added must already be scaled.
    QCOMPARE(stippler.displacement(), 0.75f);
}

void TestStippler::voronoiTwoSites()
{
    const float xs[] = {1, 5}, ys[] = {2, 2};
    VoronoiBuilder builder;
    // After the sites come their count, the box as min x, max x, min y, max y, and the minimum
    // site distance. The bisector of x = 1 and x = 5 is x = 3, cut to the box at y = 0 and y = 4.
    QVERIFY(builder.build(xs, ys, 2, 0, 10, 0, 4, 0));
    QCOMPARE(int(builder.edges().size()), 1);
    const VoronoiEdge e = builder.edges().front();
    QCOMPARE(e.x1, 3.0f);
    QCOMPARE(e.x2, 3.0f);
    // Neither the direction of an edge nor which site is A is fixed, hence min and max.
    QCOMPARE(std::min(e.y1, e.y2), 0.0f);
    QCOMPARE(std::max(e.y1, e.y2), 4.0f);
    QCOMPARE(std::min(e.siteAX, e.siteBX), 1.0f);
    QCOMPARE(std::max(e.siteAX, e.siteBX), 5.0f);
}

// Every point of an edge is as near to its two sites as to each other and nearer than to any
// other site; every edge lies in the box; every neighbouring pair of sites shares an edge.
void TestStippler::voronoiEdgesSeparateTheirSites()
{
    const int n = 400;
    std::vector<float> xs(n), ys(n);
    // An own generator keeps the sites the same on every platform, unlike qrand. The shift by 8
    // drops the low bits, which repeat after short periods in a generator modulo a power of two.
    quint32 s = 99;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        xs[size_t(i)] = float((s >> 8) % 10000) / 100.0f;
        s = s * 1664525u + 1013904223u;
        ys[size_t(i)] = float((s >> 8) % 8000) / 100.0f;
    }
    VoronoiBuilder builder;
    // Sites reach 99.99 and 79.99 but the box ends at 99 and 79, so some sites may lie outside it;
    // their edges must still be clipped to it.
    QVERIFY(builder.build(xs.data(), ys.data(), size_t(n), 0, 99, 0, 79, 0));
    // A planar diagram of n sites has at most 3n - 6 edges and, inside a box, well over n.
    QVERIFY(builder.edges().size() > size_t(n));
    QVERIFY(builder.edges().size() <= size_t(3 * n));
    for (const VoronoiEdge& e : builder.edges()) {
        for (float t : {0.0f, 0.5f, 1.0f}) {
            const double px = e.x1 + t * (e.x2 - e.x1), py = e.y1 + t * (e.y2 - e.y1);
            QVERIFY(px >= -1e-3 && px <= 99 + 1e-3 && py >= -1e-3 && py <= 79 + 1e-3);
            const double da = distance(px, py, e.siteAX, e.siteAY);
            const double db = distance(px, py, e.siteBX, e.siteBY);
            QVERIFY2(std::abs(da - db) < 1e-2, qPrintable(QString("%1 %2").arg(da).arg(db)));
            // The edge's own two sites are in this loop too. They pass because da and db were just
            // found to differ by less than the same 1e-2.
            for (int i = 0; i < n; ++i)
                if (distance(px, py, xs[size_t(i)], ys[size_t(i)]) <= da - 1e-2)
                    QFAIL(qPrintable(QString("edge %1,%2 %3,%4 sites %5,%6 %7,%8: %9,%10 is nearer")
                                             .arg(e.x1).arg(e.y1).arg(e.x2).arg(e.y2).arg(e.siteAX).arg(e.siteAY)
                                             .arg(e.siteBX).arg(e.siteBY).arg(xs[size_t(i)]).arg(ys[size_t(i)])));
        }
    }
}

void TestStippler::voronoiOddSites()
{
    VoronoiBuilder builder;
    // Sites on one spot count once; no line of no direction comes out.
    const float same[] = {4, 4, 4}, sameY[] = {3, 3, 3};
    // The one builder is used for all the cases, so each build must replace the edges of the one
    // before.
    QVERIFY(builder.build(same, sameY, 3, 0, 9, 0, 9, 0));
    QVERIFY(builder.edges().empty());
    const float xs[] = {2, 2, 7, std::numeric_limits<float>::quiet_NaN()};
    const float ys[] = {5, 5, 5, 1};
    QVERIFY(builder.build(xs, ys, 4, 0, 9, 0, 9, 0));
    // The doubled site at x = 2 and the NaN site drop out, leaving 2 and 7 with their bisector at
    // 4.5.
    QCOMPARE(int(builder.edges().size()), 1);
    QCOMPARE(builder.edges().front().x1, 4.5f);
    // Sites in one column and in one row.
    const float column[] = {3, 3, 3}, columnY[] = {1, 4, 7};
    QVERIFY(builder.build(column, columnY, 3, 0, 9, 0, 9, 0));
    // The edges lie at y = 2.5 and y = 5.5. Sites 1 and 7 share none, as 4 lies between them.
    QCOMPARE(int(builder.edges().size()), 2);
    for (const VoronoiEdge& e : builder.edges())
        QCOMPARE(e.y1, e.y2);
    // A site pair closer than the minimum distance has no edge.
    QVERIFY(builder.build(column, columnY, 3, 0, 9, 0, 9, 3.5));
    // Both neighbouring pairs are 3 apart, below the limit of 3.5.
    QVERIFY(builder.edges().empty());
    QVERIFY(builder.build(xs, ys, 0, 0, 9, 0, 9, 0));
    QVERIFY(builder.edges().empty());
}

void TestStippler::centroidAndRadius_data()
{
    QTest::addColumn<QVector<CellEdge>>("edges");
    QTest::addColumn<bool>("noOverlap");
    QTest::addColumn<QPointF>("centroid");
    QTest::addColumn<float>("radius");
    // Black has darkness 235, so this is its share of full darkness. It scales the distance from
    // the centroid to the chosen edge line: for the square, 235 / 255 * 2 = 1.84.
    const float m = 235.0f / 255.0f;
    const std::vector<CellEdge> square = box(0, 0, 4, 4, 1, 1);
    const std::vector<CellEdge> wide = box(0, 0, 6, 4, 1, 1);
    // Samples on an edge line are outside: x and y 1..3 remain.
    QTest::newRow("square: centre, radius m * 2")
            << QVector<CellEdge>(square.begin(), square.end()) << true << QPointF(2, 2) << m * 2;
    // Samples x 1..5 and y 1..3 average to (3, 2). The top and bottom lines are 2 away, the left
    // and right ones 3, so noOverlap picks 2 and the next row 3.
    QTest::newRow("wide cell: nearest edge line without overlap")
            << QVector<CellEdge>(wide.begin(), wide.end()) << true << QPointF(3, 2) << m * 2;
    QTest::newRow("wide cell: farthest edge line with overlap")
            << QVector<CellEdge>(wide.begin(), wide.end()) << false << QPointF(3, 2) << m * 3;
    std::vector<CellEdge> withPoint = square;
    withPoint.push_back({3, 3, 3, 3, 1, 1});
    QTest::newRow("a zero-length edge is no half-plane")
            << QVector<CellEdge>(withPoint.begin(), withPoint.end()) << true << QPointF(2, 2) << m * 2;
    QTest::newRow("an upright edge alone has no samples: the site, radius 0")
            << QVector<CellEdge>{{2, 0, 2, 4, 1, 1}} << true << QPointF(1, 1) << 0.0f;
    // The site lies on the other side of a reversed edge: the half-plane turns with it.
    std::vector<CellEdge> turned = square;
    std::swap(turned[0].x1, turned[0].x2);
    QTest::newRow("edge direction does not matter")
            << QVector<CellEdge>(turned.begin(), turned.end()) << true << QPointF(2, 2) << m * 2;
}

void TestStippler::centroidAndRadius()
{
    QFETCH(QVector<CellEdge>, edges);
    QFETCH(bool, noOverlap);
    QFETCH(QPointF, centroid);
    QFETCH(float, radius);
    // In a uniformly black picture all samples weigh the same, so the expected centroid is the
    // plain mean of the sample positions. The cells tested fit inside its 10 by 10 pixels.
    QImage black(10, 10, QImage::Format_ARGB32_Premultiplied);
    black.fill(0xff000000u);
    qsrand(1);
    const Stippler stippler(settingsFor(black, 5, noOverlap));
    const std::vector<CellEdge> list(edges.begin(), edges.end());
    // The edges are handed in directly, so buildCells isn't needed. The list must not be empty,
    // because the site is read from its first edge.
    const Stippler::Centroid c = stippler.weightedCentroid(list.front().siteX, list.front().siteY, list);
    QCOMPARE(c.x, float(centroid.x()));
    QCOMPARE(c.y, float(centroid.y()));
    QVERIFY2(std::abs(c.radius - radius) < 1e-5f, qPrintable(QString::number(c.radius)));
}

void TestStippler::relaxOnceMatchesTheBands()
{
    const QImage picture = rampPicture(80, 60);
    // Reseeding before each construction gives the three engines identical starting dots; without
    // it the comparison would mean nothing.
    qsrand(11);
    Stippler whole(settingsFor(picture, 1000));
    qsrand(11);
    Stippler one(settingsFor(picture, 1000));
    qsrand(11);
    Stippler many(settingsFor(picture, 1000));
    whole.relaxOnce();
    one.buildCells();
    many.buildCells();
    relaxThroughBands(1, &one);
    // 16 threads for 5 rows covers the case of more threads than rows.
    relaxThroughBands(16, &many);
    const std::vector<StippleDot> a = dotsOf(whole), b = dotsOf(one), c = dotsOf(many);
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].x, a[i].x);
        QCOMPARE(c[i].y, a[i].y);
        QCOMPARE(c[i].radius, a[i].radius);
    }
    // The measure is the mean distance from each cell's site to its new place.
    double moved = 0;
    // The cells still hold the sites from before the move, while dot i already has the new place
    // of cell i. There may be fewer cells than dots, since dots on one spot share a site.
    for (int i = 0; i < one.cellCount(); ++i)
        moved += distance(one.cell(i).front().siteX, one.cell(i).front().siteY, b[size_t(i)].x, b[size_t(i)].y);
    moved /= one.cellCount();
    QVERIFY(moved > 0.1);
    // The tolerance is relative because the order of the additions, and so the rounding, can vary
    // with the bands.
    QVERIFY2(std::abs(one.displacement() - moved) < 1e-4 * moved, qPrintable(QString::number(one.displacement())));
    QVERIFY(std::abs(many.displacement() - moved) < 1e-4 * moved);
    QVERIFY(std::abs(whole.displacement() - moved) < 1e-4 * moved);
}

void TestStippler::cellsComeInKeyOrder()
{
    qsrand(21);
    Stippler stippler(settingsFor(rampPicture(50, 40), 300));
    stippler.buildCells();
    QVERIFY(stippler.cellCount() > 250);
    for (int i = 1; i < stippler.cellCount(); ++i) {
        const CellEdge& a = stippler.cell(i - 1).front();
        const CellEdge& b = stippler.cell(i).front();
        // Sorted by y, then x. The comparison is strict, so no site can own two cells.
        QVERIFY(a.siteY < b.siteY || (a.siteY == b.siteY && a.siteX < b.siteX));
        for (const CellEdge& e : stippler.cell(i)) {
            QCOMPARE(e.siteX, b.siteX);
            QCOMPARE(e.siteY, b.siteY);
        }
    }
    // After an iteration dot i is the dot of cell i.
    const std::vector<CellEdge> first = stippler.cell(0);
    stippler.relaxCell(0);
    const Stippler::Centroid c = stippler.weightedCentroid(first.front().siteX, first.front().siteY, first);
    const std::vector<StippleDot> dots = dotsOf(stippler);
    QCOMPARE(dots[0].x, c.x);
    QCOMPARE(dots[0].y, c.y);
    QCOMPARE(dots[0].radius, c.radius);
}

void TestStippler::beyondTheCellsNothingChanges()
{
    qsrand(31);
    Stippler stippler(settingsFor(rampPicture(40, 30), 1000));
    const std::vector<StippleDot> start = dotsOf(stippler);
    stippler.buildCells();
    // The first index past the end, a negative one and the largest int all have to be harmless, as
    // a request can cover more indexes than there are cells.
    QCOMPARE(stippler.relaxCell(stippler.cellCount()), 0.0);
    QCOMPARE(stippler.relaxCell(-1), 0.0);
    QCOMPARE(stippler.relaxCell(std::numeric_limits<int>::max()), 0.0);
    // Rows of the request beyond the cells add nothing; the first row does.
    FilterThreadWorker worker(nullptr);
    QImage geometry = solid(200, 10, 0);
    QImage unused = geometry;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Stipple");
    req.setImages(geometry, unused);
    req.bandCount = req.activeBands = 1;
    // Rows 5 to 9 stand for indexes 1000 to 1999. With 1000 dots there are at most 1000 cells, so
    // none of these indexes has one.
    req.bands << QVariantMap{{"handle", ptr(&stippler)}, {"startY", 5}, {"endY", 10}, {"threadIndex", 0}};
    worker.runWorker(&req, 0);
    QCOMPARE(stippler.displacement(), 0.0f);
    std::vector<StippleDot> now = dotsOf(stippler);
    for (size_t i = 0; i < now.size(); ++i)
        QCOMPARE(now[i].x, start[i].x);
    // Row 0 alone covers indexes 0 to 199, as endY is exclusive; dots from 200 on must stay put.
    req.bands[0]["startY"] = 0;
    req.bands[0]["endY"] = 1;
    worker.runWorker(&req, 0);
    QVERIFY(stippler.displacement() > 0.0f);
    now = dotsOf(stippler);
    for (size_t i = 200; i < now.size(); ++i)
        QCOMPARE(now[i].x, start[i].x);
}

void TestStippler::dotsWithoutCellsKeepTheirPlace()
{
    // On one pixel every dot sits at the origin: one site, no edge, no cell.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(0xff000000u);
    qsrand(2);
    Stippler stippler(settingsFor(pixel, 10));
    stippler.relaxOnce();
    QCOMPARE(stippler.cellCount(), 0);
    // With no cells the mean must come out as 0, not as a division by zero, which also lets a
    // convergence loop end.
    QCOMPARE(stippler.displacement(), 0.0f);
    for (const StippleDot& dot : dotsOf(stippler)) {
        QCOMPARE(dot.x, 0.0f);
        QCOMPARE(dot.radius, 0.0f);
    }
    // A picture without pixels gives dots at the origin and no cells.
    qsrand(2);
    Stippler empty(settingsFor(QImage(), 10));
    empty.relaxOnce();
    QCOMPARE(empty.cellCount(), 0);
    std::vector<StippleDot> dots(10);
    QCOMPARE(empty.exportDots(dots.data()), 0.0f);
}

void TestStippler::relaxationConverges()
{
    qsrand(41);
    Stippler stippler(settingsFor(rampPicture(120, 90), 1000));
    int iterations = 0;
    float first = 0;
    do {
        stippler.relaxOnce();
        if (iterations == 0)
            first = stippler.displacement();
        ++iterations;
    } while (stippler.displacement() > 0.1f && iterations < 500);
    // The cap of 500 iterations turns a failure to converge into a failed check here instead of an
    // endless loop.
    QVERIFY2(stippler.displacement() <= 0.1f, qPrintable(QString::number(stippler.displacement())));
    // Shows that the first iteration alone did not meet the limit, so the loop really had to
    // converge.
    QVERIFY(first > 0.1f);
    std::vector<StippleDot> dots(1000);
    const float largest = stippler.exportDots(dots.data());
    float seen = 0;
    int positive = 0;
    for (const StippleDot& dot : dots) {
        seen = std::max(seen, dot.radius);
        positive += dot.radius > 0;
    }
    QCOMPARE(largest, seen);
    // Not all 1000 are required, since a dot without a cell keeps radius 0.
    QVERIFY(positive > 900);
    // Dark cells hold more dots: the right half is darker.
    int right = 0;
    for (const StippleDot& dot : dots)
        right += dot.x > 60;
    // An even spread would put about 500 of the 1000 dots to the right of x = 60.
    QVERIFY2(right > 600, qPrintable(QString::number(right)));
}

void TestStippler::exportedColoursAreBilinear()
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    // qRgb sets full alpha, so the premultiplied bytes equal the plain colour values.
    image.setPixel(0, 0, qRgb(200, 0, 11));
    image.setPixel(1, 0, qRgb(0, 100, 11));
    qsrand(1);
    const Stippler stippler(settingsFor(image, 50));
    for (const StippleDot& dot : dotsOf(stippler)) {
        QCOMPARE(dot.y, 0.0f);
        // Channels are cut down, not rounded: at x = 0.25 red is 150 and green 25.
        QCOMPARE(int(dot.red), int(std::floor((1 - dot.x) * 200.0f)));
        QCOMPARE(int(dot.green), int(std::floor(dot.x * 100.0f)));
        // Both pixels have blue 11, but the two weighted parts can add up to slightly less than 11
        // in floating point, and cutting down then gives 10.
        QVERIFY(dot.blue == 11 || dot.blue == 10);
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here for
// its meta-object code to be compiled.
QTEST_MAIN(TestStippler)
#include "tst_stippler.moc"
