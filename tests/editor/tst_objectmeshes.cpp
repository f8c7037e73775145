/*
 * Checks the vertex and index buffers that GeometryEngine builds for the 3D filter's meshes: the
 * box variants, sphere, torus, cone, badge and teapot. Small helpers read the engine's raw byte
 * arrays as VertexData, floats or 16-bit indices, and the tests compare counts, positions,
 * normals, texture coordinates and winding through them. Some tests call the engine's init
 * functions directly. Others pass a parameter map to Filter3DWorker::buildGeometry, which fills a
 * first engine, for the cone a second one too, and returns the number of meshes. The resource
 * bundle is registered once, before the other tests run.
 */
#include "common/shell/Resources.h"
#include "editor/threed/Filter3DWorker.h"
#include "editor/render/GeometryEngine.h"

#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Filter3dEngine::GeometryEngine;
using Filter3dEngine::VertexData;

namespace {

// The index is not checked, so callers must stay below vertexCount(). The reference points into
// the engine's buffer and must not be used after the engine has built another mesh.
const VertexData& vertexAt(const GeometryEngine& engine, int i)
{
    return reinterpret_cast<const VertexData*>(engine.vertexData().constData())[i];
}

// Divides bytes by the size of one vertex, so an empty buffer counts as 0. The cast keeps the
// division in signed int, since sizeof is unsigned.
int vertexCount(const GeometryEngine& engine)
{
    return engine.vertexData().size() / int(sizeof(VertexData));
}

// Three indices of two bytes make 6 bytes per triangle. This holds for a plain triangle list, not
// for strips or fans.
int triangleCount(const GeometryEngine& engine)
{
    return engine.indexData().size() / 6;
}

// Returns the largest index, or -1 for an empty buffer. Compared with the vertex count, it shows
// whether an index points past the last vertex.
int maxIndex(const GeometryEngine& engine)
{
    const auto* p = reinterpret_cast<const quint16*>(engine.indexData().constData());
    int top = -1;
    for (int i = 0; i < engine.indexData().size() / 2; ++i)
        top = qMax(top, int(p[i]));
    return top;
}

QVector3D position(const VertexData& v)
{
    return QVector3D(v.position[0], v.position[1], v.position[2]);
}

QVector3D normal(const VertexData& v)
{
    return QVector3D(v.normal[0], v.normal[1], v.normal[2]);
}

QVector2D uv(const VertexData& v)
{
    return QVector2D(v.texCoord[0], v.texCoord[1]);
}

// The tolerance is the distance between the two points, not a limit per component. A NaN in either
// vector makes the comparison false, so the check fails instead of passing unnoticed.
bool near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

bool near(const QVector2D& a, const QVector2D& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

// Vertex (row, column) of face f (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) of a six-face box.
int boxVertex(int face, int row, int column)
{
    // Faces follow one another with 80 rows of 80 vertices each. The last vertex of +z is 4 * 6400
    // + 79 * 80 + 79 = 31999.
    return face * 80 * 80 + row * 80 + column;
}

// Reads the buffer as one run of 4-byte floats, so positions, normals and texture coordinates are
// covered alike. An empty buffer passes, so this alone does not show that a mesh was built.
bool allFinite(const GeometryEngine& engine)
{
    const auto* f = reinterpret_cast<const float*>(engine.vertexData().constData());
    for (int i = 0; i < engine.vertexData().size() / 4; ++i) {
        if (!std::isfinite(f[i]))
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending.
class TestObjectMeshes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sharpCubeHasExactFaceNormals();
    void roundedCubeKeepsAFlatCentre();
    void cubeTextureDirections_data();
    void cubeTextureDirections();
    void quadrantCubeSharesAQuarter();
    void galleryWrapRunsAroundTheEdge();
    void frameCubeSidesJoinFrontAndBack();
    void sphereHasPolesAndBands();
    void torusRepeatsItsFirstRing();
    void coneSideSlopeAndBaseFacingDown();
    void badgeIsOpenAtTheBack();
    void teapotModelLoads();
    void buildGeometryFollowsTheMode_data();
    void buildGeometryFollowsTheMode();
    void storedValuesOutsideTheRangesStayFinite_data();
    void storedValuesOutsideTheRangesStayFinite();
    void gridCountsThatDoNotFitBuildNothing();
};

// A failed check in initTestCase() makes Qt Test run none of the test functions. The bundle is
// read from the build directory, so it must have been built before this test starts.
void TestObjectMeshes::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestObjectMeshes::sharpCubeHasExactFaceNormals()
{
    GeometryEngine engine(nullptr);
    engine.initCube(1, 1, 1, 0);
    // Faces do not share vertices, as each needs its own normal: 6 * 80 * 80 = 38400, which still
    // fits 16-bit indices. The 79 * 79 cells of a face have two triangles each, 74892 in total.
    QCOMPARE(vertexCount(engine), 38400);
    QCOMPARE(triangleCount(engine), 6 * 79 * 79 * 2);
    const QVector3D normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        // Samples the first vertex, one inside the face and the last, so a normal bent at the
        // border would show as well as a wrong face order.
        for (const int i : {boxVertex(face, 0, 0), boxVertex(face, 40, 17), boxVertex(face, 79, 79)}) {
            QCOMPARE(normal(vertexAt(engine, i)), normals[face]);
            // Sharp: every vertex lies on its face's plane.
            QVERIFY(qFuzzyCompare(QVector3D::dotProduct(position(vertexAt(engine, i)), normals[face]), 0.5f));
        }
    }
    // +y columns run from x = a/2 down to -a/2.
    QCOMPARE(position(vertexAt(engine, boxVertex(2, 0, 0))), QVector3D(0.5f, 0.5f, -0.5f));
    QCOMPARE(position(vertexAt(engine, boxVertex(2, 0, 79))), QVector3D(-0.5f, 0.5f, -0.5f));
    // The front's first cell is wound counter-clockwise seen from +z, the back's the other way.
    const auto* index = reinterpret_cast<const quint16*>(engine.indexData().constData());
    // Skips the indices of the faces before: 79 * 79 cells of 6 indices are 37446 per face, so the
    // front starts at 149784 and the back at 187230.
    const int frontCell = 4 * 79 * 79 * 2 * 3, backCell = 5 * 79 * 79 * 2 * 3;
    const QVector3D f0 = position(vertexAt(engine, index[frontCell])), f1 = position(vertexAt(engine, index[frontCell + 1])),
                    f2 = position(vertexAt(engine, index[frontCell + 2]));
    QVERIFY(QVector3D::crossProduct(f1 - f0, f2 - f0).z() > 0);
    const QVector3D b0 = position(vertexAt(engine, index[backCell])), b1 = position(vertexAt(engine, index[backCell + 1])),
                    b2 = position(vertexAt(engine, index[backCell + 2]));
    // Both cross products are judged from the +z side. A negative z here means that the back is
    // counter-clockwise when seen from behind, so both faces point outwards.
    QVERIFY(QVector3D::crossProduct(b1 - b0, b2 - b0).z() < 0);
}

void TestObjectMeshes::roundedCubeKeepsAFlatCentre()
{
    // With side 1 and radius 0.3 the rounding is centred on an inner box that reaches 0.5 - 0.3 =
    // 0.2 from the middle, which is where the limits of 0.2 below come from.
    GeometryEngine engine(nullptr);
    engine.initCube(1, 1, 1, 0.3f);
    int flat = 0;
    for (int row = 0; row < 80; ++row) {
        for (int column = 0; column < 80; ++column) {
            const VertexData& v = vertexAt(engine, boxVertex(4, row, column));
            const QVector3D p = position(v);
            // No grid line falls on the limit: column 23 lies at -0.5 + 23 / 79 = -0.209 and
            // column 24 at -0.196. The count of flat vertices therefore does not depend on float
            // rounding.
            if (std::abs(p.x()) <= 0.2f && std::abs(p.y()) <= 0.2f) {
                ++flat;
                QCOMPARE(p.z(), 0.5f);
                QCOMPARE(normal(v), QVector3D(0, 0, 1));
            } else {
                // Off the flat centre the vertex lies on the rounding around the inner box.
                const QVector3D q(qBound(-0.2f, p.x(), 0.2f), qBound(-0.2f, p.y(), 0.2f), qBound(-0.2f, p.z(), 0.2f));
                // Clamping p to the inner box gives its nearest point q. The vertex must lie 0.3
                // from q with its normal along p - q, which holds both for the rounded edges and
                // for the corners.
                QVERIFY(qAbs((p - q).length() - 0.3f) < 1e-4f);
                QVERIFY(near(normal(v), (p - q).normalized(), 1e-4f));
            }
        }
    }
    // 0.4 of a side of 79 steps: columns 24 ... 55 on each axis.
    QCOMPARE(flat, 32 * 32);
    // The corner vertex moved in onto the eighth of a sphere.
    const QVector3D corner = position(vertexAt(engine, boxVertex(4, 79, 79)));
    // Each coordinate is 0.2 + 0.3 / sqrt(3) = 0.373, where the sharp cube has 0.5.
    QVERIFY(near(corner, QVector3D(0.2f, 0.2f, 0.2f) + 0.3f * QVector3D(1, 1, 1).normalized(), 1e-5f));
}

void TestObjectMeshes::cubeTextureDirections_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<QVector2D>("atFirst");
    QTest::addColumn<QVector2D>("atLast");
    // First and last vertex of each face: (s, t) = (0, 0) and (1, 1).
    QTest::newRow("+x (Z, Y)") << 0 << QVector2D(0, 0) << QVector2D(1, 1);
    // Z grows from 0 at the back to 1 at the front, so 1 - Z starts at 1 and ends at 0 while Y
    // rises. Hence (1, 0) first and (0, 1) last.
    QTest::newRow("-x (1 - Z, Y)") << 1 << QVector2D(1, 0) << QVector2D(0, 1);
    QTest::newRow("+y (X, Z), x falling") << 2 << QVector2D(1, 0) << QVector2D(0, 1);
    // X falls along this face and Z rises, so X and 1 - Z both start at 1 and end at 0.
    QTest::newRow("-y (X, 1 - Z)") << 3 << QVector2D(1, 1) << QVector2D(0, 0);
    QTest::newRow("+z (X, Y)") << 4 << QVector2D(0, 0) << QVector2D(1, 1);
    QTest::newRow("-z (1 - X, Y)") << 5 << QVector2D(1, 0) << QVector2D(0, 1);
}

void TestObjectMeshes::cubeTextureDirections()
{
    QFETCH(int, face);
    QFETCH(QVector2D, atFirst);
    QFETCH(QVector2D, atLast);
    GeometryEngine engine(nullptr);
    engine.initCube(1, 1, 1, 0);
    QVERIFY(near(uv(vertexAt(engine, boxVertex(face, 0, 0))), atFirst));
    QVERIFY(near(uv(vertexAt(engine, boxVertex(face, 79, 79))), atLast));
}

void TestObjectMeshes::quadrantCubeSharesAQuarter()
{
    GeometryEngine engine(nullptr);
    engine.initQuadrantCube(1, 1, 1, 0);
    // +x and +z show the same quarter (0.5..1, 0..0.5); the back the whole texture.
    for (const int face : {0, 4}) {
        QVERIFY(near(uv(vertexAt(engine, boxVertex(face, 0, 0))), QVector2D(0.5f, 0)));
        QVERIFY(near(uv(vertexAt(engine, boxVertex(face, 79, 79))), QVector2D(1, 0.5f)));
    }
    // On the plain cube the last vertex of -x has (0, 1). Squeezed into the quarter this becomes
    // (0.5 + 0 * 0.5, 1 * 0.5) = (0.5, 0.5).
    QVERIFY(near(uv(vertexAt(engine, boxVertex(1, 79, 79))), QVector2D(0.5f, 0.5f)));
    QVERIFY(near(uv(vertexAt(engine, boxVertex(5, 0, 0))), QVector2D(0, 0)));
    QVERIFY(near(uv(vertexAt(engine, boxVertex(5, 79, 79))), QVector2D(1, 1)));
}

void TestObjectMeshes::galleryWrapRunsAroundTheEdge()
{
    // The gallery wrap of a landscape photo, as the render worker builds it.
    GeometryEngine first(nullptr), second(nullptr);
    QCOMPARE(Filter3DWorker::buildGeometry(&first, &second, {{"mode", 0}, {"thickness", 50}}, 1.5), 1);
    QCOMPARE(vertexCount(first), 38400);
    QVERIFY(second.vertexData().isEmpty());
    // Samples both ends and one inner point of each shared edge. The faces have separate vertices
    // there, so the picture runs on without a seam as long as the pairs have equal texture
    // coordinates.
    for (const int row : {0, 30, 79}) {
        // The front's right column (X = 1) and the +x side's front row (Z = 1) share y and (u, v).
        const VertexData& front = vertexAt(first, boxVertex(4, row, 79));
        const VertexData& side = vertexAt(first, boxVertex(0, 79, row));
        QVERIFY(near(uv(front), uv(side)));
        // The front's top row and the +y side's front row (x falls along +y's columns).
        const VertexData& top = vertexAt(first, boxVertex(4, 79, row));
        // The variable row serves as a column here. Since x falls along the columns of +y, front
        // column 30 meets column 79 - 30 = 49 of the lid.
        const VertexData& lid = vertexAt(first, boxVertex(2, 79, 79 - row));
        QVERIFY(near(uv(top), uv(lid)));
    }
    // The back shows the whole photo.
    QVERIFY(near(uv(vertexAt(first, boxVertex(5, 0, 0))), QVector2D(0, 0)));
    QVERIFY(near(uv(vertexAt(first, boxVertex(5, 79, 79))), QVector2D(1, 1)));
}

void TestObjectMeshes::frameCubeSidesJoinFrontAndBack()
{
    GeometryEngine engine(nullptr);
    const float m = 1.0f / 3;
    // The margin m sets an inner rectangle from 1/3 to 2/3 within the full texture. The front
    // shows the inner one and the sides show the band between the two.
    engine.initFrameCube(1, 1, 1, m, 0, QRectF(0, 0, 1, 1));
    // +x: the back edge (Z = 0) is the rectangle's right edge, the front edge the inner one's.
    QVERIFY(near(uv(vertexAt(engine, boxVertex(0, 0, 0))), QVector2D(1, 0)));
    QVERIFY(near(uv(vertexAt(engine, boxVertex(0, 0, 79))), QVector2D(1, 1)));
    // The front edge of +x is shorter in the texture than its back edge: v runs from m to 1 - m
    // instead of from 0 to 1, so the band narrows towards the front.
    QVERIFY(near(uv(vertexAt(engine, boxVertex(0, 79, 0))), QVector2D(1 - m, m)));
    QVERIFY(near(uv(vertexAt(engine, boxVertex(0, 79, 79))), QVector2D(1 - m, 1 - m)));
    // The front's right column meets the +x side's front row.
    for (const int row : {0, 40, 79})
        QVERIFY(near(uv(vertexAt(engine, boxVertex(4, row, 79))), uv(vertexAt(engine, boxVertex(0, 79, row)))));
    // -y: back edge (L, T) -> (R, T) along x; +y's columns run with falling x.
    QVERIFY(near(uv(vertexAt(engine, boxVertex(3, 0, 0))), QVector2D(1, 0)));
    QVERIFY(near(uv(vertexAt(engine, boxVertex(2, 79, 0))), QVector2D(1 - m, 1 - m)));
}

void TestObjectMeshes::sphereHasPolesAndBands()
{
    GeometryEngine engine(nullptr);
    engine.initSphere(1, 80, 80);
    // 81 rows of 81 vertices: the last column repeats the first so that u can reach 1 there. The
    // bands at the poles have one triangle per cell instead of two, which gives 80 * (2 * 80 - 2)
    // triangles.
    QCOMPARE(vertexCount(engine), 6561);
    QCOMPARE(triangleCount(engine), 2 * 80 * 79);
    // The last row starts at 80 * 81 = 6480. As no index is higher, the triangles round the south
    // pole share that one vertex.
    QCOMPARE(maxIndex(engine), 80 * 81);
    QVERIFY(near(position(vertexAt(engine, 0)), QVector3D(0, 1, 0)));
    QVERIFY(near(position(vertexAt(engine, 80 * 81)), QVector3D(0, -1, 0)));
    // Row 40 is the equator; column 20 a quarter turn towards +z.
    const VertexData& v = vertexAt(engine, 40 * 81 + 20);
    QVERIFY(near(position(v), QVector3D(0, 0, 1)));
    QVERIFY(near(normal(v), QVector3D(0, 0, 1)));
    QVERIFY(near(uv(v), QVector2D(0.25f, 0.5f)));
    // The first band fans round the pole: (w + k, 0, w + k + 1).
    const auto* index = reinterpret_cast<const quint16*>(engine.indexData().constData());
    QCOMPARE(index[0], quint16(81));
    QCOMPARE(index[1], quint16(0));
    QCOMPARE(index[2], quint16(82));
}

void TestObjectMeshes::torusRepeatsItsFirstRing()
{
    GeometryEngine engine(nullptr);
    engine.initTorus(0.9f, 0.3f, 80, 80);
    // 81 rings of 80 points, the last ring lying on the first. The loop below compares point j of
    // ring 0 with index 80 * 80 + j, taking every 13th point.
    QCOMPARE(vertexCount(engine), 6480);
    QCOMPARE(triangleCount(engine), 2 * 80 * 80);
    QVERIFY(maxIndex(engine) < 6480);
    for (int j = 0; j < 80; j += 13)
        QVERIFY(near(position(vertexAt(engine, j)), position(vertexAt(engine, 80 * 80 + j)), 1e-5f));
    // Point 0 lies on the outer equator; the last point of a ring repeats it.
    QVERIFY(near(position(vertexAt(engine, 0)), QVector3D(1.2f, 0, 0)));
    QVERIFY(near(position(vertexAt(engine, 79)), QVector3D(1.2f, 0, 0), 1e-5f));
    QVERIFY(near(normal(vertexAt(engine, 0)), QVector3D(1, 0, 0)));
}

void TestObjectMeshes::coneSideSlopeAndBaseFacingDown()
{
    GeometryEngine first(nullptr), second(nullptr);
    // "height" 100 gives e = 1.6.
    QCOMPARE(Filter3DWorker::buildGeometry(&first, &second, {{"mode", 4}, {"height", 100}}, 1.0), 2);
    QCOMPARE(vertexCount(first), 6480);
    QCOMPARE(vertexCount(second), 6561);
    QCOMPARE(first.properties.value("texCoordScale").value<QVector2D>(), QVector2D(2, 1));
    QCOMPARE(second.properties.value("texCoordScale").value<QVector2D>(), QVector2D(1, 1));
    const VertexData& bottom = vertexAt(first, 0);
    QVERIFY(near(position(bottom), QVector3D(0.8f, -0.8f, 0)));
    // The side rises 1.6 over a radius of 0.8. A normal at right angles to that slope is (1.6,
    // 0.8), or (1, 0.5) before normalizing.
    QVERIFY(near(normal(bottom), QVector3D(1, 0.5f, 0).normalized()));
    QVERIFY(near(position(vertexAt(first, 79 * 81)), QVector3D(0, 0.8f, 0)));
    for (const int i : {0, 100, 6560}) {
        QCOMPARE(normal(vertexAt(second, i)), QVector3D(0, -1, 0));
        QCOMPARE(position(vertexAt(second, i)).y(), -0.8f);
    }
}

void TestObjectMeshes::badgeIsOpenAtTheBack()
{
    GeometryEngine first(nullptr), second(nullptr);
    QCOMPARE(Filter3DWorker::buildGeometry(&first, &second, {{"mode", 7}}, 2.0), 1);
    QCOMPARE(vertexCount(first), 6561);
    float deepest = 0;
    for (int i = 0; i < vertexCount(first); ++i) {
        // The badge must not reach behind its rim plane at z = 0. The small allowance is for float
        // rounding.
        QVERIFY(position(vertexAt(first, i)).z() >= -1e-6f);
        deepest = qMax(deepest, position(vertexAt(first, i)).z());
    }
    QVERIFY(qAbs(deepest - 0.15f) < 1e-3f);
    // The dome's middle faces the viewer after the face normals are taken.
    QVERIFY(normal(vertexAt(first, 40 * 81 + 40)).z() > 0.9f);
    // A landscape photo shows its centred square: u = 1 - (x - 1) * 0.5 / a + (1 - 1 / a) / 2.
    const VertexData& rim = vertexAt(first, 40 * 81);
    // With a = 2, x = 1 gives u = 1.25 and x = -1 gives 1.75. The fractions 0.25 to 0.75 are the
    // middle half of the photo's width, which is a square in a 2:1 picture.
    QVERIFY(qAbs(rim.texCoord[0] - (1 - (rim.position[0] - 1) * 0.5f / 2 + 0.25f)) < 1e-5f);
}

void TestObjectMeshes::teapotModelLoads()
{
    GeometryEngine first(nullptr), second(nullptr);
    QCOMPARE(Filter3DWorker::buildGeometry(&first, &second, {{"mode", 6}}, 1.0), 1);
    const int count = vertexCount(first);
    QVERIFY(count > 1000);
    // 16-bit indices can address at most 65536 vertices.
    QVERIFY(count <= 65536);
    QVERIFY(triangleCount(first) > 1000);
    QVERIFY(maxIndex(first) < count);
    // The start values lie outside the expected extent, so the first vertex replaces them.
    float low = 10, high = -10, left = 10, right = -10;
    for (int i = 0; i < count; ++i) {
        const QVector3D p = position(vertexAt(first, i));
        low = qMin(low, p.y());
        high = qMax(high, p.y());
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        QVERIFY(qAbs(normal(vertexAt(first, i)).length() - 1) < 1e-3f);
    }
    // Moved down by half a unit, the pot stands centred about y = 0 within the camera's view.
    QVERIFY(qAbs(low + 0.5f) < 1e-4f);
    QVERIFY(high > 0.4f && high < 0.6f);
    QVERIFY(left > -1.3f && right < 1.3f);
}

void TestObjectMeshes::buildGeometryFollowsTheMode_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("meshes");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<QVariantMap>("properties");
    const QVariant twoByTwo = QVariant::fromValue(QVector2D(2, 2));
    QTest::newRow("0 gallery wrap") << QVariantMap{{"mode", 0}} << 1 << 38400 << QVariantMap();
    QTest::newRow("1 sphere") << QVariantMap{{"mode", 1}} << 1 << 6561 << QVariantMap{{"texCoordScale", twoByTwo}};
    QTest::newRow("2 cube") << QVariantMap{{"mode", 2}} << 1 << 38400 << QVariantMap();
    QTest::newRow("2 frame cube") << QVariantMap{{"mode", 2}, {"cubetype", 1}} << 1 << 38400 << QVariantMap();
    QTest::newRow("2 quadrant cube") << QVariantMap{{"mode", 2}, {"cubetype", 2}} << 1 << 38400 << QVariantMap();
    QTest::newRow("2 circle cube") << QVariantMap{{"mode", 2}, {"cubetype", 3}} << 1 << 38400
                                   << QVariantMap{{"texOffset", QVariant::fromValue(QVector2D(0, 0))}};
    QTest::newRow("3 torus") << QVariantMap{{"mode", 3}} << 1 << 6480 << QVariantMap{{"texCoordScale", twoByTwo}};
    QTest::newRow("8 square") << QVariantMap{{"mode", 8}} << 1 << 38400 << QVariantMap();
    QTest::newRow("5 is not used") << QVariantMap{{"mode", 5}} << 0 << 0 << QVariantMap();
    QTest::newRow("9 is not used") << QVariantMap{{"mode", 9}} << 0 << 0 << QVariantMap();
    // Text that is not a number converts to 0, which is the gallery wrap.
    QTest::newRow("a mode in words reads as 0") << QVariantMap{{"mode", "sphere"}} << 1 << 38400 << QVariantMap();
}

void TestObjectMeshes::buildGeometryFollowsTheMode()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, meshes);
    QFETCH(int, vertices);
    QFETCH(QVariantMap, properties);
    GeometryEngine first(nullptr), second(nullptr);
    QCOMPARE(Filter3DWorker::buildGeometry(&first, &second, parameters, 1.25), meshes);
    QCOMPARE(vertexCount(first), vertices);
    // Compares the whole map, so a property too many fails as well as a missing one. The engines
    // are new for each row, so nothing is left over from the row before.
    QCOMPARE(first.properties, properties);
    QVERIFY(second.vertexData().isEmpty());
}

void TestObjectMeshes::storedValuesOutsideTheRangesStayFinite_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // Ordered comparisons with NaN are false, so a plain minimum or maximum may let it through.
    // That is why NaN has a row besides infinity and very large numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("thickness NaN") << QVariantMap{{"mode", 0}, {"thickness", nan}};
    QTest::newRow("thickness far below") << QVariantMap{{"mode", 0}, {"thickness", -1e9}};
    QTest::newRow("roundness past half the side") << QVariantMap{{"mode", 2}, {"roundness", 90}};
    QTest::newRow("roundness inf") << QVariantMap{{"mode", 2}, {"roundness", inf}, {"cubetype", 1}};
    QTest::newRow("cone height -1e12") << QVariantMap{{"mode", 4}, {"height", -1e12}};
    QTest::newRow("mode inf") << QVariantMap{{"mode", inf}};
}

void TestObjectMeshes::storedValuesOutsideTheRangesStayFinite()
{
    QFETCH(QVariantMap, parameters);
    GeometryEngine first(nullptr), second(nullptr);
    Filter3DWorker::buildGeometry(&first, &second, parameters, 0.75);
    QVERIFY(allFinite(first));
    QVERIFY(allFinite(second));
    for (int i = 0; i < vertexCount(first); ++i) {
        const QVector3D p = position(vertexAt(first, i));
        // Being finite is not enough: a cone height of -1e12 used as it is would pass allFinite().
        // The limit of 1 shows that values are also brought into range.
        QVERIFY(qAbs(p.x()) <= 1.0f && qAbs(p.y()) <= 1.0f && qAbs(p.z()) <= 1.0f);
    }
}

void TestObjectMeshes::gridCountsThatDoNotFitBuildNothing()
{
    GeometryEngine engine(nullptr);
    // Builds a valid sphere first, so that the refused call after it has to clear the old buffers
    // and not merely leave them alone.
    engine.initSphere(1, 80, 80);
    engine.initSphere(1, 0, 80);
    QVERIFY(engine.vertexData().isEmpty());
    QVERIFY(engine.indexData().isEmpty());
    // 401 rings of 400 points would be 160400 vertices, more than 16-bit indices can address.
    engine.initTorus(1, 0.2f, 400, 400);
    QVERIFY(engine.vertexData().isEmpty());
    engine.initBadge(1, 1000, 1000, QVector2D(1, 1), QVector2D());
    QVERIFY(engine.vertexData().isEmpty());
    engine.initConeSide(0, 1, 1, 80, 1);
    QVERIFY(engine.indexData().isEmpty());
    // A radius past half the side, or a side of 0, still gives finite vertices.
    engine.initCube(1, 1, 1, 0.8f);
    QVERIFY(allFinite(engine));
    engine.initBox(1, 1, 0, 0.1f, 0.05f, QRectF(0, 0, 1, 1));
    QVERIFY(allFinite(engine));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below,
// after the class.
QTEST_MAIN(TestObjectMeshes)
#include "tst_objectmeshes.moc"
