// The low-poly filter's geometry: the Delaunay mesh and its front end, the counted raster, the
// exact predicates, clipping, the weighted cell integration and the Lloyd relaxation.
#include "editor/artistic/DelaunayMesh.h"
#include "editor/artistic/LloydRelax.h"
#include "editor/artistic/OgfImage.h"
#include "editor/artistic/RobustPredicates.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#ifndef M_PI
// M_PI is not part of standard C++, and some platforms' cmath leaves it out.
#define M_PI 3.14159265358979323846
#endif
#include <memory>
#include <random>
#include <set>

namespace {

using OGF::Polygon;

// Twice the signed area, positive when a, b, c turn counter-clockwise with y pointing up. For
// (0,0), (4,0), (0,2) it is 4 * 2 - 0 * 0 = 8.
double cross(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c)
{
    return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}

double area(const MeshTriangle* t)
{
    return cross(t->corners[0], t->corners[1], t->corners[2]) / 2;
}

// The areas are signed, so a flipped triangle lowers the sum and an overlapping one raises it.
// Comparing the sum with the rectangle's area therefore finds both, as well as holes.
double totalArea(const DelaunayMesh& mesh)
{
    double sum = 0;
    for (const MeshTriangle* t : mesh.triangles)
        sum += area(t);
    return sum;
}

// The mesh has its triangles only after endInsert(). The front end is local and goes away on
// return, while the vertices and triangles stay in the mesh.
void fill(DelaunayMesh& mesh, const std::vector<QPointF>& points)
{
    OGF::DelaunayShewchuk front(&mesh);
    front.beginInsert();
    for (const QPointF& p : points)
        front.addVertex(p.x(), p.y());
    front.endInsert();
}

// The four corners come first, so the hull is the rectangle itself and the mesh gets n + 4
// vertices. The seed repeats a run, but the exact positions depend on the standard library, so
// tests should check properties and not coordinates.
std::vector<QPointF> rectangleWithPoints(double w, double h, int n, unsigned seed)
{
    std::vector<QPointF> points{{0, 0}, {0, h}, {w, 0}, {w, h}};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0, w), y(0, h);
    for (int i = 0; i < n; ++i)
        points.emplace_back(x(random), y(random));
    return points;
}

// Every triangle counter-clockwise, its neighbours across the right edges and pointing back, and
// no vertex strictly inside any circumcircle.
bool isDelaunay(const DelaunayMesh& mesh, QString* why)
{
    // The cost is triangles times vertices, about 6000 * 3000 in-circle tests for the largest
    // random case. The text behind why is written only on failure.
    for (const MeshTriangle* t : mesh.triangles) {
        // Written as a negation so that an area of NaN is refused too, along with zero and
        // negative ones.
        if (!(area(t) > 0)) {
            *why = "triangle not counter-clockwise";
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            // Neighbour i lies across the edge opposite corner i. No neighbour means the edge is
            // on the hull, and there is nothing to compare.
            const MeshTriangle* n = t->neighbours[i];
            if (!n)
                continue;
            // For i = 0 this is the edge from corner 1 to corner 2. Both triangles run
            // counter-clockwise, so the neighbour must hold the same edge from b to a.
            const MeshVertex* a = t->corners[(i + 1) % 3];
            const MeshVertex* b = t->corners[(i + 2) % 3];
            int back = -1;
            for (int j = 0; j < 3; ++j)
                if (n->corners[(j + 1) % 3] == b && n->corners[(j + 2) % 3] == a)
                    back = j;
            // Two faults end here: the neighbour does not have the shared edge at all, or it has
            // it but points to some other triangle across it.
            if (back < 0 || n->neighbours[back] != t) {
                *why = "neighbours disagree";
                return false;
            }
        }
        const MeshVertex* a = t->corners[0];
        const MeshVertex* b = t->corners[1];
        const MeshVertex* c = t->corners[2];
        for (const MeshVertex* v : mesh.vertices) {
            // A vertex without a triangle is a duplicate left out of the mesh, so it has no say in
            // whether the mesh is Delaunay.
            if (v == a || v == b || v == c || !v->triangle)
                continue;
            // Only strictly inside counts. Cocircular points give 0 and pass, so either diagonal
            // of a square is accepted.
            if (OGF::inCircle(a->x, a->y, b->x, b->y, c->x, c->y, v->x, v->y) > 0) {
                *why = "a vertex inside a circumcircle";
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestLowPolyMesh : public QObject {
    Q_OBJECT
private slots:
    // ---- predicates ----

    void orientationIsExact_data()
    {
        // Only the sign of the offset is used; the size of the step comes from nextafter().
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the line") << 0.0 << 0;
        QTest::newRow("one ulp to the left") << 1.0 << 1;
        QTest::newRow("one ulp to the right") << -1.0 << -1;
    }
    void orientationIsExact()
    {
        QFETCH(double, offset);
        QFETCH(int, expected);
        // Points on y = x far from the origin, where the plain determinant rounds to anything.
        const double base = 12345.678;
        // Near 12346 one step of a double is about 1.8e-12. Each of the other points uses one
        // value for both coordinates, so it lies on y = x exactly, whatever rounding the sums had.
        const double y = offset > 0 ? std::nextafter(base + 0.5, 1e9) : offset < 0 ? std::nextafter(base + 0.5, 0)
                                                                                     : base + 0.5;
        QCOMPARE(OGF::orientation(base, base, base + 1, base + 1, base + 0.5, y), expected);
        // The quick form and the exact form must agree even for these nearly collinear points.
        QCOMPARE(OGF::orientationExact(base, base, base + 1, base + 1, base + 0.5, y), expected);
    }

    void inCircleDecidesCocircularPoints()
    {
        // Four corners of a square lie on one circle.
        QCOMPARE(OGF::inCircle(0, 0, 1, 0, 1, 1, 0, 1), 0);
        // The first three points run counter-clockwise; with that order 1 means inside, 0 on the
        // circle and -1 outside. The circle here has its centre at (0.5, 0.5).
        QCOMPARE(OGF::inCircle(0, 0, 1, 0, 1, 1, 0.5, 0.5), 1);
        QCOMPARE(OGF::inCircle(0, 0, 1, 0, 1, 1, 2, 2), -1);
        // The first three points and (0.1, 1.1) are corners of one rectangle and so share a
        // circle. Raising the last y by a single step must already count as outside.
        QCOMPARE(OGF::inCircle(0.1, 0.1, 1.1, 0.1, 1.1, 1.1, 0.1, std::nextafter(1.1, 2.0)), -1);
    }

    // ---- mesh ----

    void fourCornersGiveTwoTriangles()
    {
        DelaunayMesh mesh;
        // All four corners are on one circle, so both diagonals are valid and the test does not
        // say which one is used.
        fill(mesh, {{0, 0}, {0, 9}, {19, 0}, {19, 9}});
        QCOMPARE(mesh.vertices.size(), size_t(4));
        QCOMPARE(mesh.triangles.size(), size_t(2));
        const MeshTriangle* a = mesh.triangles[0];
        const MeshTriangle* b = mesh.triangles[1];
        auto neighbours = [](const MeshTriangle* t) {
            return std::count_if(t->neighbours, t->neighbours + 3, [](const MeshTriangle* n) { return n; });
        };
        // Each triangle has two hull edges with no neighbour and one shared edge. The cast-like
        // suffix in 1L is there because count_if returns a signed difference type and QCOMPARE
        // wants equal types.
        QCOMPARE(neighbours(a), 1L);
        QCOMPARE(neighbours(b), 1L);
        QVERIFY(std::find(a->neighbours, a->neighbours + 3, b) != a->neighbours + 3);
        QVERIFY(std::find(b->neighbours, b->neighbours + 3, a) != b->neighbours + 3);
        QCOMPARE(totalArea(mesh), 19.0 * 9.0);
        QString why;
        QVERIFY2(isDelaunay(mesh, &why), qPrintable(why));
    }

    // When several triangles meet at a vertex, its triangle pointer names the one that comes last
    // in the mesh's list. The inner loop finds that one by letting later matches overwrite earlier
    // ones.
    void sharedVertexPointsToItsLastTriangle()
    {
        DelaunayMesh mesh;
        fill(mesh, rectangleWithPoints(50, 30, 40, 3));
        for (const MeshVertex* v : mesh.vertices) {
            QVERIFY(v->triangle);
            const MeshTriangle* last = nullptr;
            for (const MeshTriangle* t : mesh.triangles)
                if (std::find(t->corners, t->corners + 3, v) != t->corners + 3)
                    last = t;
            QCOMPARE(v->triangle, last);
        }
    }

    void randomPointsAreTriangulated_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("20 points") << 20 << 1u;
        QTest::newRow("500 points") << 500 << 2u;
        QTest::newRow("3000 points") << 3000 << 3u;
    }
    void randomPointsAreTriangulated()
    {
        QFETCH(int, count);
        QFETCH(unsigned, seed);
        DelaunayMesh mesh;
        fill(mesh, rectangleWithPoints(999, 666, count, seed));
        QString why;
        QVERIFY2(isDelaunay(mesh, &why), qPrintable(why));
        // Hundreds or thousands of rounded areas are added up, so the sum is compared within a
        // margin.
        QVERIFY(std::abs(totalArea(mesh) - 999.0 * 666.0) < 1e-6);
        // Euler for a triangulated rectangle: 2n - 2 - h triangles.
        const int hull = int(std::count_if(mesh.vertices.begin(), mesh.vertices.end(), [](const MeshVertex* v) {
            return v->x == 0 || v->y == 0 || v->x == 999 || v->y == 666;
        }));
        // n counts the four corners too. With 20 random points and only the corners on the border
        // this is 2 * 24 - 2 - 4 = 42 triangles.
        QCOMPARE(int(mesh.triangles.size()), 2 * (count + 4) - 2 - hull);
    }

    // A grid is full of cocircular quadruples and collinear hull points.
    void gridIsTriangulated()
    {
        std::vector<QPointF> points;
        for (int y = 0; y <= 10; ++y)
            for (int x = 0; x <= 12; ++x)
                points.emplace_back(x, y);
        DelaunayMesh mesh;
        fill(mesh, points);
        // Two triangles for each of the 12 * 10 unit cells. The count formula agrees: 143 points
        // with 44 on the border give 286 - 2 - 44 = 240.
        QCOMPARE(mesh.triangles.size(), size_t(2 * 12 * 10));
        QCOMPARE(totalArea(mesh), 120.0);
        QString why;
        QVERIFY2(isDelaunay(mesh, &why), qPrintable(why));
    }

    void identicalPointsUseOne()
    {
        DelaunayMesh mesh;
        // Seven points go in and (5, 5) comes three times. One copy becomes the centre of four
        // triangles, and the other two stay in the vertex list with no triangle.
        fill(mesh, {{0, 0}, {0, 10}, {5, 5}, {10, 0}, {5, 5}, {10, 10}, {5, 5}});
        int unused = 0;
        for (const MeshVertex* v : mesh.vertices)
            if (!v->triangle)
                ++unused;
        QCOMPARE(unused, 2);
        QCOMPARE(mesh.triangles.size(), size_t(4));
        QCOMPARE(totalArea(mesh), 100.0);
    }

    void degenerateInputGivesNoTriangles_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::newRow("none") << QVector<QPointF>{};
        QTest::newRow("two") << QVector<QPointF>{{0, 0}, {1, 1}};
        QTest::newRow("collinear") << QVector<QPointF>{{0, 0}, {1, 1}, {2, 2}, {5, 5}};
        QTest::newRow("one place") << QVector<QPointF>{{3, 3}, {3, 3}, {3, 3}};
        // Only two finite points are left once NaN and infinity are set aside, too few for a
        // triangle.
        QTest::newRow("not finite") << QVector<QPointF>{{0, 0}, {qQNaN(), 1}, {1, qInf()}, {2, 2}};
    }
    void degenerateInputGivesNoTriangles()
    {
        QFETCH(QVector<QPointF>, points);
        DelaunayMesh mesh;
        fill(mesh, std::vector<QPointF>(points.begin(), points.end()));
        // Points that cannot be used are still kept as vertices, so a caller's count of points
        // holds.
        QCOMPARE(mesh.vertices.size(), size_t(points.size()));
        QVERIFY(mesh.triangles.empty());
        for (const MeshVertex* v : mesh.vertices)
            QVERIFY(!v->triangle);
    }

    void batchStartsFromTheMeshPoints()
    {
        DelaunayMesh mesh;
        fill(mesh, {{0, 0}, {0, 10}, {10, 0}, {10, 10}});
        OGF::DelaunayShewchuk front;
        front.setMesh(&mesh);
        // Opening a batch on a filled mesh keeps its vertices and drops its triangles. endInsert()
        // then triangulates old and new points together, here four corners plus the centre.
        front.beginInsert();
        QVERIFY(front.isInserting());
        QCOMPARE(mesh.vertices.size(), size_t(4));
        QVERIFY(mesh.triangles.empty());
        front.addVertex(5, 5);
        front.endInsert();
        QVERIFY(!front.isInserting());
        QCOMPARE(mesh.vertices.size(), size_t(5));
        QCOMPARE(mesh.triangles.size(), size_t(4));
    }

    // ---- raster ----

    void rasterLayout_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QVector<int>>("size");
        QTest::addColumn<int>("dimension");
        QTest::addColumn<int>("storeDimension");
        QTest::addColumn<QVector<int>>("strides");
        QTest::newRow("2-D float") << 7 << QVector<int>{5, 4} << 2 << 2 << QVector<int>{4, 20, 0};
        QTest::newRow("2-D of height 1") << 7 << QVector<int>{5, 1} << 1 << 2 << QVector<int>{4, 20, 0};
        // The reported dimension leaves out trailing sizes of 1, while the store keeps the number
        // of sizes the raster was made with. Strides still follow the full layout: 8 bytes a
        // pixel, 8 * 5 = 40 a row, 40 * 4 = 160 a plane.
        QTest::newRow("3-D of depth 1") << 8 << QVector<int>{5, 4, 1} << 2 << 3 << QVector<int>{8, 40, 160};
        QTest::newRow("3-D of depth and height 1") << 8 << QVector<int>{5, 1, 1} << 1 << 3 << QVector<int>{8, 40, 40};
        QTest::newRow("3-D") << 2 << QVector<int>{3, 2, 4} << 3 << 3 << QVector<int>{3, 9, 18};
        // An unknown encoding has 0 bytes a pixel, so all strides are 0 and the byte loop of the
        // test has nothing to visit.
        QTest::newRow("unknown encoding") << 12 << QVector<int>{5, 4} << 2 << 2 << QVector<int>{0, 0, 0};
    }
    void rasterLayout()
    {
        QFETCH(int, encoding);
        QFETCH(QVector<int>, size);
        QFETCH(int, dimension);
        QFETCH(int, storeDimension);
        QFETCH(QVector<int>, strides);
        std::unique_ptr<OGF::Image> image(size.size() == 3 ? new OGF::Image(encoding, size[0], size[1], size[2])
                                                           : new OGF::Image(encoding, size[0], size[1]));
        QCOMPARE(image->dimension(), dimension);
        QCOMPARE(image->store()->dimension(), storeDimension);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QVector<int>{image->stride(0), image->stride(1), image->stride(2)}), strides);
        // A new raster starts with no references of its own, but it already holds one on its
        // store.
        QCOMPARE(image->refCount(), 0);
        QCOMPARE(image->store()->refCount(), 1);
        const int bytes = image->bytesPerPixel() * size[0] * size[1] * (size.size() == 3 ? size[2] : 1);
        // A new store must be filled with zeros.
        for (int i = 0; i < bytes; ++i)
            QCOMPARE(int(image->data()[i]), 0);
    }

    void bytesPerPixelTable()
    {
        // The index is the encoding number. Encoding 7 takes 4 bytes and is read as float in these
        // tests; 12 and -1 lie outside the known encodings and give 0.
        const int expected[] = {1, 1, 3, 3, 4, 2, 4, 4, 8, 12, 16, 3, 0};
        for (int e = 0; e < 13; ++e)
            QCOMPARE(OGF::Image::bytesPerPixel(e), expected[e]);
        QCOMPARE(OGF::Image::bytesPerPixel(-1), 0);
    }

    // A store released by its raster lives on while another holder keeps it.
    void sharedStoreOutlivesTheRaster()
    {
        // Reports its own destruction through the flag, which shows the moment the last unref()
        // deletes the store.
        struct Watched : OGF::ImageStore {
            bool* gone;
            Watched(bool* flag)
                : OGF::ImageStore(4, 2, 3, 3, 1)
                , gone(flag)
            {
            }
            ~Watched() override { *gone = true; }
        };
        bool gone = false;
        // The count starts at 0 and the last unref() deletes the object, so it has to live on the
        // heap and must not be touched afterwards. Here it goes 1, 2, 1 and then 0.
        auto* store = new Watched(&gone);
        store->ref();
        store->ref();
        store->unref();
        QVERIFY(!gone);
        QCOMPARE(store->refCount(), 1);
        store->unref();
        QVERIFY(gone);

        auto* image = new OGF::Image(7, 4, 4);
        OGF::ImageStore* held = image->store();
        // Taken before the raster is deleted; the raster gives up its own reference and this one
        // keeps the pixels alive.
        held->ref();
        *reinterpret_cast<float*>(image->pixel(3, 3)) = 2.5f;
        delete image;
        QCOMPARE(held->refCount(), 1);
        // Pixel (3, 3) of a 4 by 4 raster is float number 3 * 4 + 3 = 15.
        QCOMPARE(reinterpret_cast<const float*>(held->data())[15], 2.5f);
        held->unref();
    }

    void reinitialisingReplacesTheStore()
    {
        OGF::Image image(7, 4, 4);
        OGF::ImageStore* first = image.store();
        // The extra reference keeps the first store alive, so the new store cannot be given the
        // same address and the pointer comparison means something.
        first->ref();
        image.initialize(8, 6);
        QVERIFY(image.store() != first);
        QCOMPARE(first->refCount(), 1);
        // Only a width of 6 is given, so the raster is one-dimensional, and encoding 8 takes 8
        // bytes a pixel.
        QCOMPARE(image.dimension(), 1);
        QCOMPARE(image.bytesPerPixel(), 8);
        first->unref();
    }

    // ---- clipping and cells ----

    void clippingToTheRectangle_data()
    {
        QTest::addColumn<QVector<QPointF>>("subject");
        QTest::addColumn<double>("area");
        QTest::newRow("inside stays") << QVector<QPointF>{{1, 1}, {1, 3}, {3, 3}, {3, 1}} << 4.0;
        // The square reaches from -5 to 2 on both axes, so a 2 by 2 piece is left inside the clip
        // rectangle.
        QTest::newRow("overlapping a corner") << QVector<QPointF>{{-5, -5}, {-5, 2}, {2, 2}, {2, -5}} << 4.0;
        QTest::newRow("covering everything") << QVector<QPointF>{{-50, -50}, {-50, 50}, {50, 50}, {50, -50}} << 80.0;
        QTest::newRow("outside is empty") << QVector<QPointF>{{20, 20}, {20, 30}, {30, 30}} << 0.0;
    }
    void clippingToTheRectangle()
    {
        QFETCH(QVector<QPointF>, subject);
        QFETCH(double, area);
        const Polygon clip{{0, 0}, {0, 8}, {10, 8}, {10, 0}};
        // This order of corners has a negative signed area. The check fixes the sign convention,
        // and the area comparison below uses absolute values for that reason.
        QVERIFY(OGF::signedArea(clip) < 0);
        const Polygon clipped = OGF::clipPolygon(Polygon(subject.begin(), subject.end()), clip);
        QCOMPARE(std::abs(OGF::signedArea(clipped)), area);
        for (const QPointF& p : clipped)
            QVERIFY(p.x() >= -1e-9 && p.x() <= 10 + 1e-9 && p.y() >= -1e-9 && p.y() <= 8 + 1e-9);
    }

    void geometricHelpers()
    {
        // The right angle is at the first point, so the centre is the middle of the longest side,
        // from (4, 0) to (0, 2).
        const QPointF c = OGF::circumcenter({0, 0}, {4, 0}, {0, 2});
        QCOMPARE(c, QPointF(2, 1));
        QCOMPARE(OGF::polygonCentroid({{0, 0}, {0, 2}, {4, 2}, {4, 0}}), QPointF(2, 1));
        // No area: the first point.
        QCOMPARE(OGF::polygonCentroid({{3, 1}, {4, 2}, {5, 3}}), QPointF(3, 1));
        QPointF hit;
        // The segment runs along y = 0 and the line along y = 1. They are parallel, so there is no
        // hit to report.
        QVERIFY(!OGF::intersectSegmentLine({0, 0}, {1, 0}, {0, 1}, {5, 1}, &hit));
        QVERIFY(OGF::intersectSegmentLine({0, -1}, {0, 1}, {-3, 0}, {3, 0}, &hit));
        QCOMPARE(hit, QPointF(0, 0));
    }

    // Integer vertices are pixel centres: a rectangle covers its inner pixels whole, its edges by
    // half and its corners by a quarter.
    void cellIntegration_data()
    {
        QTest::addColumn<QVector<QPoint>>("polygon");
        QTest::addColumn<double>("mass");
        QTest::addColumn<QPointF>("centroid");
        // The sides are 4 and 3: 6 inner pixels count whole, 10 edge pixels half and 4 corner
        // pixels a quarter, which is 6 + 5 + 1 = 12.
        QTest::newRow("rectangle") << QVector<QPoint>{{2, 2}, {6, 2}, {6, 5}, {2, 5}} << 12.0 << QPointF(4, 3.5);
        QTest::newRow("rectangle the other way") << QVector<QPoint>{{2, 2}, {2, 5}, {6, 5}, {6, 2}} << 12.0
                                                 << QPointF(4, 3.5);
        QTest::newRow("right triangle") << QVector<QPoint>{{0, 0}, {6, 0}, {0, 6}} << 18.0 << QPointF(2, 2);
        // A centroid of (-1, -1) means that only the mass is checked.
        QTest::newRow("sloped quad") << QVector<QPoint>{{1, 3}, {5, 0}, {9, 4}, {4, 9}} << 36.5 << QPointF(-1, -1);
        QTest::newRow("a line covers nothing") << QVector<QPoint>{{1, 1}, {5, 5}} << 0.0 << QPointF(-1, -1);
    }
    void cellIntegration()
    {
        QFETCH(QVector<QPoint>, polygon);
        QFETCH(double, mass);
        QFETCH(QPointF, centroid);
        OGF::Image weight(7, 12, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                *reinterpret_cast<float*>(weight.pixel(x, y)) = 1.0f;
        OGF::CellRasterizer rasterizer;
        // The rasterizer is given the image once; the later change of weights is made in the same
        // raster and has to be seen without another call.
        rasterizer.setImage(&weight);
        rasterizer.clearMoments();
        for (const QPoint& p : polygon)
            rasterizer.addPoint(p.x(), p.y());
        rasterizer.integrate();
        QVERIFY2(std::abs(rasterizer.mass() - mass) < 1e-9, qPrintable(QString::number(rasterizer.mass())));
        // The line has mass 0, and dividing its moments by that would give no usable number.
        if (centroid.x() >= 0) {
            // Pixels count at their integer positions, so a slanted edge moves it a little.
            QVERIFY(std::abs(rasterizer.momentX() / rasterizer.mass() - centroid.x()) < 0.05);
            QVERIFY(std::abs(rasterizer.momentY() / rasterizer.mass() - centroid.y()) < 0.05);
        }
        // Picks out the first rectangle, for which the single pixels are known: (4, 3) is inside,
        // (2, 3) and (4, 5) lie on edges and (6, 5) is a corner.
        if (polygon.size() == 4 && polygon[1] == QPoint(6, 2)) {
            QCOMPARE(rasterizer.coverage(4, 3), 1.0);
            QCOMPARE(rasterizer.coverage(2, 3), 0.5);
            QCOMPARE(rasterizer.coverage(4, 5), 0.5);
            QCOMPARE(rasterizer.coverage(6, 5), 0.25);
        }
        // The weights count: doubling them doubles the mass.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                *reinterpret_cast<float*>(weight.pixel(x, y)) = 2.0f;
        // The polygon is added again for the second pass. The mass must be exactly twice the
        // first, so no coverage or moment of the first pass may remain.
        rasterizer.clearMoments();
        for (const QPoint& p : polygon)
            rasterizer.addPoint(p.x(), p.y());
        rasterizer.integrate();
        QVERIFY(std::abs(rasterizer.mass() - 2 * mass) < 1e-9);
    }

    // Regular polygons either way round: the walked coverage adds up to the polygon's area.
    void cellIntegrationMatchesTheArea_data()
    {
        QTest::addColumn<int>("corners");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("turn");
        QTest::newRow("triangle") << 3 << 25.0 << 0.3;
        QTest::newRow("square turned") << 4 << 30.0 << 0.2;
        QTest::newRow("hexagon") << 6 << 28.0 << 0.1;
        QTest::newRow("octagon") << 8 << 33.0 << 0.7;
        // A negative count gives the same number of corners walked the other way round.
        QTest::newRow("octagon the other way") << -8 << 33.0 << 0.7;
        QTest::newRow("small pentagon") << 5 << 4.0 << 0.5;
    }
    void cellIntegrationMatchesTheArea()
    {
        QFETCH(int, corners);
        QFETCH(double, radius);
        QFETCH(double, turn);
        OGF::Image weight(7, 80, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                *reinterpret_cast<float*>(weight.pixel(x, y)) = 1.0f;
        OGF::CellRasterizer rasterizer;
        rasterizer.setImage(&weight);
        rasterizer.clearMoments();
        Polygon exact;
        const int n = std::abs(corners);
        for (int i = 0; i < n; ++i) {
            const double a = turn + (corners > 0 ? 1 : -1) * 2 * M_PI * i / n;
            // Corners are rounded to whole pixels. The first corner of the triangle row is (63.9,
            // 47.4) and becomes (64, 47).
            const int x = int(std::lround(40 + radius * std::cos(a))), y = int(std::lround(40 + radius * std::sin(a)));
            rasterizer.addPoint(x, y);
            exact.emplace_back(x, y);
        }
        rasterizer.integrate();
        // The reference is the polygon with the rounded corners, not the regular one, because that
        // is what the rasterizer was given.
        const double area = std::abs(OGF::signedArea(exact));
        QVERIFY2(std::abs(rasterizer.mass() - area) < 1e-9 * (area + 1),
                 qPrintable(QStringLiteral("%1 against %2").arg(rasterizer.mass()).arg(area)));
        const QPointF c = OGF::polygonCentroid(exact);
        // The moments use whole pixel positions, so the centre is allowed to be off by up to half
        // a pixel.
        QVERIFY(std::abs(rasterizer.momentX() / rasterizer.mass() - c.x()) < 0.5);
        QVERIFY(std::abs(rasterizer.momentY() / rasterizer.mass() - c.y()) < 0.5);
    }

    // ---- relaxation ----

    void cornersStayAndTheRectangleStaysCovered_data()
    {
        QTest::addColumn<bool>("weighted");
        QTest::newRow("unweighted") << false;
        QTest::newRow("weighted") << true;
    }
    void cornersStayAndTheRectangleStaysCovered()
    {
        QFETCH(bool, weighted);
        const int w = 80, h = 50;
        OGF::Image weight(7, w, h);
        // The part right of column 40 weighs 500 times as much as the rest, a strong pull that
        // must not open a gap on the light side.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *reinterpret_cast<float*>(weight.pixel(x, y)) = x > 40 ? 50.0f : 0.1f;
        DelaunayMesh mesh;
        fill(mesh, rectangleWithPoints(w - 1, h - 1, 60, 7));
        // Six rounds with a split threshold no cell can reach, so the count must stay at 60 points
        // plus 4 corners.
        OGF::relaxMesh(&mesh, nullptr, 0, 100, 6, weighted ? &weight : nullptr, 1e30, 10000);
        for (const QPointF& corner : {QPointF(0, 0), QPointF(0, h - 1), QPointF(w - 1, 0), QPointF(w - 1, h - 1)})
            QVERIFY(std::any_of(mesh.vertices.begin(), mesh.vertices.end(),
                                [&](const MeshVertex* v) { return QPointF(v->x, v->y) == corner; }));
        QCOMPARE(mesh.vertices.size(), size_t(64));
        // Pixel centres run from 0 to 79 and from 0 to 49, so the covered rectangle is 79 by 49
        // and not 80 by 50.
        QVERIFY(std::abs(totalArea(mesh) - double(w - 1) * (h - 1)) < 1e-6);
        for (const MeshVertex* v : mesh.vertices)
            QVERIFY(v->x >= 0 && v->x <= w - 1 && v->y >= 0 && v->y <= h - 1);
        // The rebuild inserted the points sorted.
        QVERIFY(std::is_sorted(mesh.vertices.begin(), mesh.vertices.end(), [](const MeshVertex* a, const MeshVertex* b) {
            return a->x != b->x ? a->x < b->x : a->y < b->y;
        }));
        QString why;
        QVERIFY2(isDelaunay(mesh, &why), qPrintable(why));
    }

    void splittingGrowsByOneACell_data()
    {
        QTest::addColumn<int>("budget");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<int>("growth");
        QTest::newRow("budget 0 keeps the count") << 0 << 1.0 << true << 0;
        // All weights together come to roughly 105000, far below this threshold, while an average
        // cell holds about 3000 and is well above the threshold of 1 in the other rows.
        QTest::newRow("threshold above every mass") << 5 << 1e12 << true << 0;
        QTest::newRow("one split adds one") << 1 << 1.0 << true << 1;
        QTest::newRow("three splits add three") << 3 << 1.0 << true << 3;
        // Without a weight image nothing splits, even with budget left and a threshold of 0.
        QTest::newRow("no weights never split") << 5 << 0.0 << false << 0;
    }
    void splittingGrowsByOneACell()
    {
        QFETCH(int, budget);
        QFETCH(double, threshold);
        QFETCH(bool, weighted);
        QFETCH(int, growth);
        const int w = 90, h = 60;
        OGF::Image weight(7, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *reinterpret_cast<float*>(weight.pixel(x, y)) = 20.0f;
        DelaunayMesh mesh;
        fill(mesh, rectangleWithPoints(w - 1, h - 1, 30, 11));
        // Fixes the random sequence, so the run repeats.
        OGF::seedRandom(5);
        OGF::LloydRelax relax(&mesh);
        if (weighted)
            relax.setWeightImage(&weight);
        relax.setSplitThreshold(threshold);
        relax.relaxOnce(budget);
        // 30 points and 4 corners make 34. A split puts two points in place of one, so each one
        // adds a single vertex.
        QCOMPARE(int(mesh.vertices.size()), 34 + growth);
        QVERIFY(std::abs(totalArea(mesh) - double(w - 1) * (h - 1)) < 1e-6);
    }

    void iterationsOneUsesTheWholeBudget()
    {
        const int w = 90, h = 60;
        OGF::Image weight(7, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *reinterpret_cast<float*>(weight.pixel(x, y)) = 20.0f;
        DelaunayMesh mesh;
        fill(mesh, rectangleWithPoints(w - 1, h - 1, 40, 12));
        // The last argument is the number of vertices to end with, not the number to add: the mesh
        // starts with 44 and must reach 47 in its single round.
        OGF::relaxMesh(&mesh, nullptr, 0, 100, 1, &weight, 1.0, 47);
        QCOMPARE(int(mesh.vertices.size()), 47);
    }

    void vertexWithoutTriangleKeepsItsPlace()
    {
        DelaunayMesh mesh;
        // The point (7, 9) comes twice, so one copy is left without a triangle.
        fill(mesh, {{0, 0}, {0, 20}, {20, 0}, {20, 20}, {7, 9}, {7, 9}});
        const auto lone = std::find_if(mesh.vertices.begin(), mesh.vertices.end(),
                                       [](const MeshVertex* v) { return !v->triangle; });
        QVERIFY(lone != mesh.vertices.end());
        OGF::LloydRelax relax(&mesh);
        // Cells are built from the stored circumcentres, so these have to be brought up to date
        // before a cell is asked for.
        relax.updateCircumcenters();
        QVERIFY(relax.cellPolygon(*lone).empty());
        const OGF::CellRecord record = relax.computeCell(*lone);
        // With no cell to move within, the record gives back the vertex's own position and no
        // mass.
        QCOMPARE(record.x, 7.0);
        QCOMPARE(record.y, 9.0);
        QCOMPARE(record.mass, 0.0);
    }

    // An inner vertex's cell is the ring of its triangles' circumcentres; a hull vertex's is
    // closed by points far outside its two hull edges.
    void voronoiCells()
    {
        DelaunayMesh mesh;
        fill(mesh, {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {5, 5}});
        OGF::LloydRelax relax(&mesh);
        relax.updateCircumcenters();
        const MeshVertex* centre = *std::find_if(mesh.vertices.begin(), mesh.vertices.end(),
                                                 [](const MeshVertex* v) { return v->x == 5; });
        const Polygon inner = relax.cellPolygon(centre);
        QCOMPARE(inner.size(), size_t(4));
        // Each of the four triangles has its right angle at the centre, so the circumcentres are
        // the middles of the square's sides. They form a diamond of half the square's area.
        QCOMPARE(std::abs(OGF::signedArea(inner)), 50.0);
        const MeshVertex* corner = mesh.vertices[0];
        const Polygon hull = relax.cellPolygon(corner);
        // Two triangles meet at the corner and give two circumcentres; the two hull edges add one
        // far point each.
        QCOMPARE(hull.size(), size_t(4));
        // The clipped hull cell is the corner's quarter of the square.
        const Polygon clipped = OGF::clipPolygon(hull, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
        // The diamond takes 50 of the 100, and the four corners share the rest, 12.5 each.
        QVERIFY(std::abs(std::abs(OGF::signedArea(clipped)) - 12.5) < 1e-9);
        const OGF::CellRecord record = relax.computeCell(mesh.vertices[0]);
        QCOMPARE(QPointF(record.x, record.y), QPointF(0, 0));
        // A corner stays where it is and is not marked for splitting.
        QVERIFY(!(record.flags & OGF::CellRecord::MaySplit));
    }

    void randomSequenceIsTheSmallGenerator()
    {
        OGF::seedRandom(1);
        // The values match the step state * 214013 + 2531011 with bits 16 to 30 handed out: from
        // seed 1 the state becomes 2745024, and divided by 65536 that is 41.
        QCOMPARE(OGF::nextRandom(), 41);
        QCOMPARE(OGF::nextRandom(), 18467);
        QCOMPARE(OGF::nextRandom(), 6334);
        OGF::seedRandom(9999);
        const int first = OGF::nextRandom();
        OGF::seedRandom(9999);
        // Setting the same seed again must restart the sequence, with nothing left over from
        // earlier calls.
        QCOMPARE(OGF::nextRandom(), first);
        for (int i = 0; i < 1000; ++i) {
            const int v = OGF::nextRandom();
            // Fifteen bits are handed out, so the largest value is 32767.
            QVERIFY(v >= 0 && v <= 32767);
        }
    }
};

QTEST_MAIN(TestLowPolyMesh)
#include "tst_lowpolymesh.moc"
