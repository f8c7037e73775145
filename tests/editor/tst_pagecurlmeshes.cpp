// The page sheets of the curl effect: the curl step itself, the corner and side curls, wave,
// bend, dome and the two folds, built by the geometry engine without OpenGL.
#include "editor/render/GeometryEngine.h"
#include "editor/threed/PageCurlMeshes.h"

#include <QEasingCurve>
#include <QtTest>

#include <cmath>
#include <limits>

using Filter3dEngine::GeometryEngine;
using Filter3dEngine::VertexData;
namespace Page = Filter3dEngine::PageCurlMeshes;

namespace {

// Vertices in one sheet: a grid of 100 rows by 100 columns.
constexpr int kSide = 100 * 100;
constexpr float kPi = 3.14159265358979323846f;

// Views the raw buffer as vertex records without copying; the pointer holds only while the byte
// array lives unchanged.
const VertexData* records(const QByteArray& data)
{
    return reinterpret_cast<const VertexData*>(data.constData());
}

int count(const QByteArray& data)
{
    return data.size() / int(sizeof(VertexData));
}

// The byte array copies the record, so the local may go out of scope.
QByteArray oneVertex(float x, float y)
{
    VertexData v{{x, y, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// Largest distance from the flat plane over vertices from..to-1; a negative end means up to the
// last one, and an empty range gives 0. A NaN does not show up here, because std::max(m, NaN)
// keeps m; the test of stored values checks for finite numbers itself.
float maxAbsZ(const QByteArray& data, int from = 0, int to = -1)
{
    if (to < 0)
        to = count(data);
    float m = 0.0f;
    for (int i = from; i < to; ++i)
        m = std::max(m, std::abs(records(data)[i].position[2]));
    return m;
}

// The vertex at grid row i, column j of the first sheet.
const VertexData& at(const QByteArray& data, int i, int j)
{
    // Rows run from the bottom up and columns from left to right, both 0 to 99. Where one engine
    // holds both sheets, the second starts kSide records later.
    return records(data)[i * 100 + j];
}

} // namespace

// Most tests call one builder directly and read its vertex buffer; the last two go through
// Page::build, which chooses the builder from the mode and derives its arguments from stored
// values. The engines get a null argument, since only buffers in memory are read.
class TestPageCurlMeshes : public QObject {
    Q_OBJECT
private slots:
    void curlStep_data();
    void curlStep();
    void flatCornersLeaveTheSquarePageFlat();
    void oneCornerCurlsOnlyThatCorner();
    void curlSheetsAreFrontAndBack();
    void sideCurlTakesItsLinesFromTheKeys_data();
    void sideCurlTakesItsLinesFromTheKeys();
    void zeroAmountsGiveAFlatPage_data();
    void zeroAmountsGiveAFlatPage();
    void waveFollowsTheSine();
    void bendWrapsTheWidthOntoAnArc();
    void domeMovesTheEdgesAway();
    void foldOfTwoPanels();
    void foldPleatsAlternate();
    void triFoldTurnsTheOuterQuarters();
    void storedValuesOutsideTheRanges();
    void buildPicksTheModesMeshes_data();
    void buildPicksTheModesMeshes();
    void buildPassesTheDerivedArguments();
};

void TestPageCurlMeshes::curlStep_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expectedX");
    QTest::addColumn<float>("expectedZ");
    // With s the distance past the line, the sheet rolls on a cylinder of radius r: for s from 0
    // to pi r, x becomes r sin(s / r) and z becomes r (1 - cos(s / r)). At s = 0.157, a quarter
    // turn, both are 0.1.
    const float r = 0.1f;
    // Line through the origin, direction (1, 0): s is x.
    QTest::newRow("behind the line stays") << -0.3f << -0.3f << 0.0f;
    QTest::newRow("a quarter turn on the cylinder") << kPi * r / 2 << r << r;
    QTest::newRow("half a turn lands on top") << kPi * r << 0.0f << 2 * r;
    // Past half a turn the sheet runs back flat: for s = 1 the move is 2 - 0.314 = 1.686, so x
    // ends at -0.686 and z stays at 0.2.
    QTest::newRow("far past lies flat at 2r, moved back by 2s - pi r") << 1.0f << 1.0f - (2.0f - kPi * r) << 2 * r;
}

void TestPageCurlMeshes::curlStep()
{
    QFETCH(float, x);
    QFETCH(float, expectedX);
    QFETCH(float, expectedZ);
    QByteArray vertex = oneVertex(x, 0.25f);
    // The direction lies along x, so y must come through untouched and is compared with its
    // starting value.
    Page::curl(vertex, QPointF(0, 0), QPointF(1, 0), 0.1f);
    QVERIFY(std::abs(records(vertex)[0].position[0] - expectedX) < 1e-5f);
    QCOMPARE(records(vertex)[0].position[1], 0.25f);
    QVERIFY(std::abs(records(vertex)[0].position[2] - expectedZ) < 1e-5f);
}

void TestPageCurlMeshes::flatCornersLeaveTheSquarePageFlat()
{
    GeometryEngine engine(nullptr);
    // The height is set although no corner is raised: on its own it must not lift the sheet.
    engine.initCornerCurl(1.0f, 1.0f,
                          {{"curlpostl", 0}, {"curlpostr", 0}, {"curlposbl", 0}, {"curlposbr", 0}, {"curlheight", 50}},
                          1);
    QCOMPARE(count(engine.vertexData()), kSide);
    // Indices take two bytes each: 99 x 99 cells, two triangles per cell and three corners per
    // triangle give 58806.
    QCOMPARE(engine.indexData().size() / 2, 58806);
    // QCOMPARE on floats uses a relative tolerance, which shrinks to nothing against 0, so the
    // sheet must be exactly flat.
    QCOMPARE(maxAbsZ(engine.vertexData()), 0.0f);
    QCOMPARE(at(engine.vertexData(), 99, 0).position[0], -0.5f);
    QCOMPARE(at(engine.vertexData(), 99, 0).position[1], 0.5f);
}

void TestPageCurlMeshes::oneCornerCurlsOnlyThatCorner()
{
    GeometryEngine engine(nullptr);
    // The three corners left out of the map must read as not curled.
    engine.initCornerCurl(1.0f, 1.0f, {{"curlpostl", 60}, {"curlheight", 50}}, 1);
    const QByteArray& data = engine.vertexData();
    // Top left is row 99 (y up), column 0: it rose; the other three corners did not.
    QVERIFY(at(data, 99, 0).position[2] > 0.0f);
    QCOMPARE(at(data, 99, 99).position[2], 0.0f);
    QCOMPARE(at(data, 0, 0).position[2], 0.0f);
    QCOMPARE(at(data, 0, 99).position[2], 0.0f);
    QCOMPARE(at(data, 50, 50).position[2], 0.0f);
    // r = 50 * 0.03 / 100 + 0.02: nothing rises above the top of the cylinder.
    const float r = 50 * 0.03f / 100 + 0.02f;
    QVERIFY(maxAbsZ(data) <= 2 * r + 1e-6f);
    // Here r is 0.015 + 0.02 = 0.035. A maximum of exactly 0.07 means that the corner went past
    // half a turn and part of it lies flat on top of the cylinder.
    QCOMPARE(maxAbsZ(data), 2 * r);
    for (int n = 0; n < kSide; ++n) {
        const VertexData& v = records(data)[n];
        // The texture coordinates still tell where a vertex came from after the curl has moved it,
        // so they show that only the top left quarter rose.
        const float u = v.texCoord[0], t = v.texCoord[1];
        if (v.position[2] != 0.0f)
            QVERIFY2(u < 0.5f && t > 0.5f, qPrintable(QString("%1 %2").arg(u).arg(t)));
    }
}

void TestPageCurlMeshes::curlSheetsAreFrontAndBack()
{
    const QVariantMap parameters{{"curlpostr", 70}, {"curlheight", 20}};
    GeometryEngine front(nullptr), back(nullptr);
    front.initCornerCurl(0.75f, 1.0f, parameters, 1);
    back.initCornerCurl(0.75f, 1.0f, parameters, 2);
    QCOMPARE(count(front.vertexData()), kSide);
    QCOMPARE(count(back.vertexData()), kSide);
    // Deformed alike, facing opposite ways on the flat part.
    for (int n = 0; n < kSide; n += 97)
        QCOMPARE(records(front.vertexData())[n].position[2], records(back.vertexData())[n].position[2]);
    // Bottom left, the corner opposite the curled one, where both sheets are still flat and the
    // normals point straight out.
    QCOMPARE(at(front.vertexData(), 0, 0).normal[2], 1.0f);
    QCOMPARE(at(back.vertexData(), 0, 0).normal[2], -1.0f);
    // The back sheet numbers its indices from 0.
    const auto* indices = reinterpret_cast<const quint16*>(back.indexData().constData());
    // Exactly 9999: a back sheet numbered on from the front one would reach 19999.
    QCOMPARE(int(*std::max_element(indices, indices + back.indexData().size() / 2)), kSide - 1);
}

void TestPageCurlMeshes::sideCurlTakesItsLinesFromTheKeys_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QVariantMap>("parameters");
    // At level 99 the two sides differ by design: (100 - 99) * 0.5 is 0.5 on the right, while the
    // integer division (100 - 99) / 2 on the left gives 0.
    QTest::newRow("level 99: the left drops the half, the right keeps it")
        << 1.5 << QVariantMap{{"curlheight", 100}, {"curlleftamount", 40}, {"curlleftlevel", 99},
                              {"curlrightamount", 60}, {"curlrightlevel", 99}};
    QTest::newRow("portrait page, opposite levels")
        << 0.6 << QVariantMap{{"curlheight", 70}, {"curlleftamount", 100}, {"curlleftlevel", -33},
                              {"curlrightamount", 20}, {"curlrightlevel", 100}};
}

void TestPageCurlMeshes::sideCurlTakesItsLinesFromTheKeys()
{
    QFETCH(double, aspect);
    QFETCH(QVariantMap, parameters);
    // The longer side is 1: aspect 1.5 gives 1 x 0.667, aspect 0.6 gives 0.6 x 1.
    const float w = aspect <= 1 ? float(aspect) : 1.0f;
    const float h = aspect <= 1 ? 1.0f : float(1 / aspect);
    GeometryEngine engine(nullptr);
    engine.initSideCurl(w, h, parameters, aspect, 1);

    // The two lines as the side curl places them, applied to a fresh sheet.
    const int height = parameters.value("curlheight").toInt();
    const int la = parameters.value("curlleftamount").toInt(), ll = parameters.value("curlleftlevel").toInt();
    const int ra = parameters.value("curlrightamount").toInt(), rl = parameters.value("curlrightlevel").toInt();
    // For the first row r = 50 * 0.07 / 100 + 0.02 = 0.055. A portrait page scales the height by
    // 1.3 times the squared aspect first, so the second row gets about 0.0315.
    const double r = (aspect < 1 ? height * 0.5 * (1.3 * aspect * aspect) : height * 0.5) * 0.07 / 100 + 0.02;
    const double q = aspect < 1 ? r / 18 / aspect : r / 18;
    const QEasingCurve ease(QEasingCurve::OutQuad);
    // First row: the eased value of 0.42 is 0.6636, so the line stands at 0.7 - (66.36 + 0.5) *
    // 0.055 / 18, about 0.496, just inside the right edge at 0.5.
    const double right = 0.7 - (ease.valueForProgress(ra * 0.7 / 100) * 100 + (100 - std::abs(rl)) * 0.5) * q;
    const double left = (ease.valueForProgress(la * 0.7 / 100) * 100 + (100 - std::abs(ll)) / 2) * q - 0.7;
    QByteArray expected = GeometryEngine::planeVertices(w, h, QSize(100, 100), 1);
    // Right first, then left: the second curl works on the vertices as the first one left them, so
    // the order is part of the expected result.
    Page::curl(expected, QPointF(right, 0), QPointF(1, (100 - rl) / 200.0 - 0.5), float(r));
    Page::curl(expected, QPointF(left, 0), QPointF(-1, (100 - ll) / 200.0 - 0.5), float(r));
    // Keeps the comparison from passing on two flat sheets.
    QVERIFY(maxAbsZ(expected) > 0.0f);
    for (int n = 0; n < kSide; ++n) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(records(engine.vertexData())[n].position[c], records(expected)[n].position[c]);
    }
}

void TestPageCurlMeshes::zeroAmountsGiveAFlatPage_data()
{
    QTest::addColumn<int>("mode");
    // The same mode numbers as in Page::build, used here only to choose the call.
    QTest::newRow("bend 0") << 13;
    QTest::newRow("dome 0") << 14;
    QTest::newRow("wave 0") << 12;
    QTest::newRow("tri-fold 0") << 16;
}

void TestPageCurlMeshes::zeroAmountsGiveAFlatPage()
{
    QFETCH(int, mode);
    GeometryEngine engine(nullptr);
    // The wave keeps an amplitude of 0.05 and has zero waves; it must come out flat although a
    // wave length found by dividing the width by the count would not be finite.
    if (mode == 12)
        engine.initWave(1.0f, 0.6f, 0.05f, 0.0f);
    else if (mode == 13)
        engine.initBend(1.0f, 0.6f, 0.0f);
    else if (mode == 14)
        engine.initDome(1.0f, 0.6f, 0.0f);
    else
        engine.initTriFold(1.0f, 0.6f, 0.0f);
    const QByteArray& data = engine.vertexData();
    // These shapes put the front and back sheets into one engine, which doubles both the vertices
    // and the indices.
    QCOMPARE(count(data), 2 * kSide);
    QCOMPARE(engine.indexData().size() / 2, 2 * 58806);
    QCOMPARE(maxAbsZ(data), 0.0f);
    // Full width, and the normals recomputed from the faces: +z in front, -z behind.
    QCOMPARE(at(data, 0, 0).position[0], -0.5f);
    QCOMPARE(at(data, 0, 99).position[0], 0.5f);
    QCOMPARE(at(data, 40, 40).normal[2], 1.0f);
    // Row 40, column 40 of the second sheet.
    QCOMPARE(records(data)[kSide + 4040].normal[2], -1.0f);
}

void TestPageCurlMeshes::waveFollowsTheSine()
{
    GeometryEngine engine(nullptr);
    const float width = 0.9f, amplitude = 0.05f, waves = 5.0f;
    engine.initWave(width, 0.6f, amplitude, waves);
    // The last sample lies in the back sheet, which has to follow the same curve.
    for (int n : {0, 17, 250, 9999, kSide + 33}) {
        const VertexData& v = records(engine.vertexData())[n];
        QVERIFY(std::abs(v.position[2] - amplitude * std::sin(v.position[0] * kPi / (width / waves))) < 1e-6f);
    }
    // At the edges x is 0.45 and the phase 0.45 pi / 0.18 = 2.5 pi, a crest, so the sheet does
    // reach the amplitude.
    QVERIFY(std::abs(maxAbsZ(engine.vertexData()) - amplitude) < 2e-3f);
}

void TestPageCurlMeshes::bendWrapsTheWidthOntoAnArc()
{
    for (float amount : {0.5f, -0.5f}) {
        GeometryEngine engine(nullptr);
        engine.initBend(1.0f, 0.5f, amount);
        const QByteArray& data = engine.vertexData();
        // Half a circle: the edges stand at the circle's widest, R = 1 / pi on each side.
        const float radius = 1.0f / (2 * kPi * amount);
        QVERIFY(std::abs(at(data, 10, 0).position[0] - (-std::abs(radius))) < 1e-5f);
        QVERIFY(std::abs(at(data, 10, 0).position[2] - radius) < 1e-5f);
        QCOMPARE(at(data, 10, 0).position[1], at(data, 10, 50).position[1]);
        // Positive amounts bring the edges towards the viewer.
        QCOMPARE(at(data, 10, 99).position[2] > 0.0f, amount > 0.0f);
        // Bending must not stretch the page. The 99 chords along one row add up to slightly less
        // than the arc, hence the tolerance.
        double length = 0.0;
        for (int j = 1; j < 100; ++j) {
            const VertexData &a = at(data, 3, j - 1), &b = at(data, 3, j);
            length += std::hypot(b.position[0] - a.position[0], b.position[2] - a.position[2]);
        }
        QVERIFY(std::abs(length - 1.0) < 1e-3);
    }
}

void TestPageCurlMeshes::domeMovesTheEdgesAway()
{
    GeometryEngine engine(nullptr);
    engine.initDome(1.0f, 0.8f, 0.4f);
    const QByteArray& data = engine.vertexData();
    // A grid of 100 columns has no vertex in the exact middle; this one is half a cell off, so its
    // height is only compared and not expected to be 0.
    const float centre = at(data, 50, 50).position[2];
    QVERIFY(at(data, 0, 0).position[2] < centre);
    QVERIFY(at(data, 50, 0).position[2] < 0.0f);
    QVERIFY(at(data, 0, 50).position[2] < 0.0f);
    GeometryEngine inward(nullptr);
    inward.initDome(1.0f, 0.8f, -0.4f);
    QVERIFY(at(inward.vertexData(), 0, 0).position[2] > 0.0f);
}

void TestPageCurlMeshes::foldOfTwoPanels()
{
    GeometryEngine engine(nullptr);
    // The depth is the full height of a pleat, centred on the plane: with two panels the edges
    // stand at +0.1 and the fold between them at -0.1.
    const float d = 0.2f;
    engine.initFold(0.8f, 0.5f, d, 2);
    const QByteArray& data = engine.vertexData();
    QVERIFY(std::abs(at(data, 20, 0).position[2] - d / 2) < 1e-6f);
    QVERIFY(std::abs(at(data, 20, 99).position[2] - d / 2) < 1e-5f);
    // The middle fold lies between columns 49 and 50, half a column from each.
    QVERIFY(at(data, 20, 49).position[2] < -d / 2 + 0.01f);
    QVERIFY(at(data, 20, 50).position[2] < -d / 2 + 0.01f);
}

void TestPageCurlMeshes::foldPleatsAlternate()
{
    // Three panels: the right edge ends at -d/2; a negative depth mirrors the pleats.
    for (float d : {0.2f, -0.2f}) {
        GeometryEngine engine(nullptr);
        // Folds alternate between +d/2 and -d/2 from the left, so an odd number of panels ends on
        // the opposite side from where it began.
        engine.initFold(1.0f, 0.5f, d, 3);
        QVERIFY(std::abs(at(engine.vertexData(), 0, 0).position[2] - d / 2) < 1e-6f);
        QVERIFY(std::abs(at(engine.vertexData(), 0, 99).position[2] + d / 2) < 1e-5f);
    }
}

void TestPageCurlMeshes::triFoldTurnsTheOuterQuarters()
{
    GeometryEngine engine(nullptr);
    const float phi = kPi / 4;
    engine.initTriFold(1.0f, 0.6f, phi);
    const QByteArray& data = engine.vertexData();
    // The middle half is flat; the left edge turned by 45 degrees about x = -1/4.
    QCOMPARE(at(data, 30, 50).position[2], 0.0f);
    // Each outer quarter is 0.25 long: turned by 45 degrees, its edge goes to x = -0.25 - 0.177 =
    // -0.427 and z = 0.177.
    const VertexData& edge = at(data, 30, 0);
    QVERIFY(std::abs(edge.position[0] - (-0.25f - std::cos(phi) * 0.25f)) < 1e-6f);
    QVERIFY(std::abs(edge.position[2] - std::sin(phi) * 0.25f) < 1e-6f);
    QVERIFY(at(data, 30, 99).position[2] > 0.0f);
}

void TestPageCurlMeshes::storedValuesOutsideTheRanges()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    // Counts, heights and levels that no control offers: the sheet stays finite.
    GeometryEngine a(nullptr), b(nullptr), c(nullptr), d(nullptr);
    a.initCornerCurl(1.0f, 1.0f, {{"curlpostl", 1.0e9}, {"curlheight", -5000}, {"curlposbr", dnan}}, 1);
    b.initSideCurl(1.0f, 0.5f, {{"curlheight", 1.0e12}, {"curlleftlevel", -1.0e9}, {"curlrightamount", dnan}},
                   dnan, 2);
    c.initFold(1.0f, 0.5f, 0.1f, 0);
    d.initWave(nan, 0.5f, nan, 1.0e30f);
    for (GeometryEngine* e : {&a, &b, &c, &d}) {
        // An empty buffer would make the loop below pass without checking a vertex.
        QVERIFY(count(e->vertexData()) > 0);
        for (int n = 0; n < count(e->vertexData()); ++n) {
            for (int k = 0; k < 3; ++k)
                QVERIFY(std::isfinite(records(e->vertexData())[n].position[k]));
        }
    }
    // Values arrive as loose variants: not-a-number reads as 0, and a number beyond the range
    // takes the nearer bound. 1e40 does not fit an int, so the bound has to apply before the
    // conversion. Numbers in text form are read, and an absent key gives 10 here, the lower bound.
    QCOMPARE(Page::parameter({{"x", dnan}}, "x", -100, 100), 0);
    QCOMPARE(Page::parameter({{"x", 1.0e40}}, "x", -100, 100), 100);
    QCOMPARE(Page::parameter({{"x", "-7"}}, "x", -100, 100), -7);
    QCOMPARE(Page::parameter({}, "x", 10, 100), 10);
}

void TestPageCurlMeshes::buildPicksTheModesMeshes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("meshes");
    QTest::addColumn<int>("vertices");
    // The curls fill two engines with one sheet each; the other page shapes put both sheets into
    // the first engine and leave the second empty.
    QTest::newRow("corner curl: front and back engine") << 10 << 2 << kSide;
    QTest::newRow("side curl: front and back engine") << 11 << 2 << kSide;
    QTest::newRow("wave") << 12 << 1 << 2 * kSide;
    QTest::newRow("bend") << 13 << 1 << 2 * kSide;
    QTest::newRow("dome") << 14 << 1 << 2 * kSide;
    QTest::newRow("accordion fold") << 15 << 1 << 2 * kSide;
    QTest::newRow("tri-fold") << 16 << 1 << 2 * kSide;
    // Modes without a page shape return 0 and leave both engines without vertices.
    QTest::newRow("an object mode builds no page") << 1 << 0 << 0;
    QTest::newRow("an unknown mode") << 99 << 0 << 0;
}

void TestPageCurlMeshes::buildPicksTheModesMeshes()
{
    QFETCH(int, mode);
    QFETCH(int, meshes);
    QFETCH(int, vertices);
    GeometryEngine first(nullptr), second(nullptr);
    QCOMPARE(Page::build(&first, &second, {{"mode", mode}, {"amount", 50}, {"number", 3}}, 1.5), meshes);
    QCOMPARE(count(first.vertexData()), vertices);
    QCOMPARE(count(second.vertexData()), meshes == 2 ? kSide : 0);
    if (meshes == 2) {
        QCOMPARE(first.properties.value("backColor").toFloat(), 1.0f);
        QCOMPARE(second.properties.value("backColor").toFloat(), 0.3f);
        QCOMPARE(at(first.vertexData(), 50, 50).normal[2], 1.0f);
        QCOMPARE(at(second.vertexData(), 50, 50).normal[2], -1.0f);
    } else {
        // Only the curls set engine properties; in the other modes the first engine's map stays
        // untouched.
        QVERIFY(first.properties.isEmpty());
    }
    // The top edge is expected at half of 1 / 1.5, that is 1/3; the dome is left out of this
    // check.
    if (vertices > 0 && mode != 14) {
        // A landscape photo: the sheet is 1 wide and 1/1.5 high.
        float top = -1.0f;
        for (int n = 0; n < count(first.vertexData()); ++n)
            top = std::max(top, records(first.vertexData())[n].position[1]);
        QVERIFY(std::abs(top - 1.0f / 3) < 1e-4f);
    }
}

void TestPageCurlMeshes::buildPassesTheDerivedArguments()
{
    GeometryEngine wave(nullptr), unused(nullptr);
    // amount 50: E = 5 waves; amplitude 60: F = 0.06; the sheet narrowed by G.
    Page::build(&wave, &unused, {{"mode", 12}, {"amount", 50}, {"amplitude", 60}}, 0.5);
    // 0.06 / 0.05 is 1.2, so g = 1 / sqrt(1 + 1.44) = 0.640. The sheet, 0.5 wide at this aspect,
    // shrinks to 0.320 and its right edge comes to x = 0.160.
    const double g = std::cos(std::atan(0.06 / (0.5 / 10.0)));
    QVERIFY(std::abs(at(wave.vertexData(), 0, 99).position[0] - float(g * 0.5 / 2)) < 1e-6f);
    QVERIFY(std::abs(maxAbsZ(wave.vertexData()) - 0.06f) < 1e-3f);

    // A fold count past the panel's 8 is taken as 8; amount 100 gives the depth sin(0.4 pi) / 8.
    GeometryEngine fold(nullptr);
    Page::build(&fold, &unused, {{"mode", 15}, {"amount", 100}, {"number", 4000}}, 1.0);
    // Each of the 8 panels keeps its length of 1/8 and tilts by 0.4 pi: it rises by sin / 8 =
    // 0.119 and covers cos / 8 across, so the whole sheet is 0.309 wide and ends at 0.155. An even
    // count brings the right edge back to +d/2.
    const float depth = float(std::sin(1.2566370614359172) / 8);
    QVERIFY(std::abs(at(fold.vertexData(), 5, 0).position[2] - depth / 2) < 1e-6f);
    QVERIFY(std::abs(at(fold.vertexData(), 5, 99).position[2] - depth / 2) < 1e-5f);
    QVERIFY(std::abs(at(fold.vertexData(), 5, 99).position[0] - float(std::cos(1.2566370614359172) / 2)) < 1e-5f);

    // Tri-fold amount -100: the quarters turn a right angle away from the viewer.
    GeometryEngine tri(nullptr);
    Page::build(&tri, &unused, {{"mode", 16}, {"amount", -100}}, 1.0);
    // At a right angle the cosine is 0, so the left edge stays above its fold line at x = -0.25
    // and only z moves, by the quarter's full length.
    QVERIFY(std::abs(at(tri.vertexData(), 0, 0).position[0] + 0.25f) < 1e-6f);
    QVERIFY(std::abs(at(tri.vertexData(), 0, 0).position[2] + 0.25f) < 1e-6f);

    // Bend amount 100: the sheet closes to a full circle of circumference 1.
    GeometryEngine bend(nullptr);
    Page::build(&bend, &unused, {{"mode", 13}, {"amount", 100}}, 1.0);
    // The two edges meet on the far side of the circle, while the middle column stays on the plane
    // where the flat page lay.
    QVERIFY(std::abs(at(bend.vertexData(), 0, 0).position[0] - at(bend.vertexData(), 0, 99).position[0]) < 1e-5f);
    QVERIFY(std::abs(at(bend.vertexData(), 0, 50).position[2] - 0.0f) < 1e-3f);
}

QTEST_MAIN(TestPageCurlMeshes)
#include "tst_pagecurlmeshes.moc"
