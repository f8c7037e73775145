/*
 * Bends flat vertex grids into curled, waved, folded and domed pages. build reads the mode and the
 * settings, sizes the sheet so that its longer side is 1, and calls one of the engine's init
 * methods. Each of those makes a fresh flat sheet, lets one deformation function move the vertices
 * in place, then computes normals and hands the mesh over, in that order. The deformations change
 * positions only, so the texture coordinates of the flat sheet survive.
 */
#include "editor/threed/PageCurlMeshes.h"

#include "editor/render/GeometryEngine.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace Filter3dEngine {
namespace PageCurlMeshes {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Counts whole records; an incomplete one at the end is dropped by the division.
int vertexCount(const QByteArray& vertices)
{
    return vertices.size() / int(kRecordFloats * sizeof(float));
}

// Points at x, y, z of record n, without a range check. The pointer is valid only until the array
// is resized or detached.
float* position(QByteArray& vertices, int n)
{
    return reinterpret_cast<float*>(vertices.data()) + std::size_t(n) * kRecordFloats;
}

// Grid column and row of vertex n: both sheets share the layout of the first.
int columnOf(int n)
{
    return n % kGrid;
}

// The first modulo drops a whole first sheet. With a grid of 100, vertex 10250 of the second sheet
// becomes 250, which is row 2, column 50.
int rowOf(int n)
{
    return (n % (kGrid * kGrid)) / kGrid;
}

} // namespace

// A missing or non-numeric value reads as 0 and is then clamped, so a range of 2 to 8 yields 2.
// Clamping comes before the cast because converting an out-of-range double to int is undefined.
// Fractions are cut towards zero.
int parameter(const QVariantMap& parameters, const char* key, int low, int high)
{
    double value = parameters.value(QLatin1String(key)).toDouble();
    if (!std::isfinite(value))
        value = 0.0;
    return int(std::clamp(value, double(low), double(high)));
}

// Rolls the part of the sheet beyond a line around a cylinder of radius r. The line passes through
// p, perpendicular to d. z is overwritten, not added to, so when curls overlap the later one
// decides the height.
void curl(QByteArray& vertices, const QPointF& p, const QPointF& d, float r)
{
    if (!(r > 0.0f))
        return;
    const float px = float(p.x()), py = float(p.y());
    const float dx = float(d.x()), dy = float(d.y());
    const float flat = kPi * r;
    const int count = vertexCount(vertices);
    for (int n = 0; n < count; ++n) {
        float* v = position(vertices, n);
        // Distance past the line, measured along d. It is a true length only when d is a unit
        // vector.
        const float s = (v[0] - px) * dx + (v[1] - py) * dy;
        if (s <= 0.0f)
            continue;
        if (s <= flat) {
            // The distance s becomes arc length on the cylinder: the point ends at r * sin(a) from
            // the line and r * (1 - cos(a)) above the page. At a = pi that is 0 and 2r, where the
            // flat branch continues. There s maps to pi * r - s: with r = 0.05, s = 0.3 lands at
            // about -0.143.
            const float a = s / r;
            const float back = -s + r * std::sin(a);
            v[0] += dx * back;
            v[1] += dy * back;
            v[2] = r * (1.0f - std::cos(a));
        } else {
            // Past the half turn the paper lies flat again, upside down, on top of the page.
            const float back = -(2.0f * s - flat);
            v[0] += dx * back;
            v[1] += dy * back;
            v[2] = 2.0f * r;
        }
    }
}

void cornerCurl(QByteArray& vertices, float k, const QVariantMap& parameters)
{
    // Short side over long side, whichever way the photo is turned.
    const double ratio = k > 0.0f && std::isfinite(k) ? std::min(double(k), 1.0 / double(k)) : 1.0;
    const int b = std::clamp(int(ratio * 100.0), 0, 100);
    const auto corner = [&](const char* key) {
        const int p = parameter(parameters, key, 0, 100);
        // Lifts the setting so that 0 places the line on the corner of a narrow sheet too. For a
        // centred 0.5 x 1 sheet b is 50 and 0 becomes 0.5; the top left line then passes through
        // (-0.75, 0) and meets the corner (-0.25, 0.5), so nothing curls.
        return std::clamp(float(p * b / 100.0 + 100 - b) / 100.0f, 0.0f, 1.0f);
    };
    // From 0.02 to 0.05; the constant part keeps the radius above 0, which curl requires.
    const float r = float(parameter(parameters, "curlheight", 0, 100)) * 0.03f / 100.0f + 0.02f;
    // 0.7 is the curl direction as the effect has always used it, not a unit vector.
    const float tl = corner("curlpostl");
    const float tr = corner("curlpostr");
    const float br = corner("curlposbr");
    const float bl = corner("curlposbl");
    // Each call works on the vertices as the previous one left them, so the order matters where
    // corners meet.
    curl(vertices, QPointF(tl / 2.0f - 1.0f, 0.0), QPointF(-0.7, 0.7), r);
    curl(vertices, QPointF(1.0f - tr / 2.0f, 0.0), QPointF(0.7, 0.7), r);
    curl(vertices, QPointF(1.0f - br / 2.0f, 0.0), QPointF(0.7, -0.7), r);
    curl(vertices, QPointF(bl / 2.0f - 1.0f, 0.0), QPointF(-0.7, -0.7), r);
}

void sideCurl(QByteArray& vertices, const QVariantMap& parameters, double k)
{
    if (!(k > 0.0) || !std::isfinite(k))
        k = 1.0;
    const int h = parameter(parameters, "curlheight", 0, 100);
    const int leftAmount = parameter(parameters, "curlleftamount", 0, 100);
    const int leftLevel = parameter(parameters, "curlleftlevel", -100, 100);
    const int rightAmount = parameter(parameters, "curlrightamount", 0, 100);
    const int rightLevel = parameter(parameters, "curlrightlevel", -100, 100);
    // For k of 1 or more the radius runs from 0.02 to 0.055. Narrower photos get a tighter roll: k
    // = 0.5 and full height give about 0.031.
    const double r = (k < 1.0 ? h * 0.5 * (1.3 * k * k) : h * 0.5) * 0.07 / 100.0 + 0.02;
    double q = r / 18.0;
    if (k < 1.0)
        q /= k;
    const QEasingCurve ease(QEasingCurve::OutQuad);
    // How far the line moves in from x = 0.7. With r = 0.055 and level 0, amount 0 shifts it by
    // about 0.153 to 0.547, outside a sheet that ends at 0.5. Amount 100 eases to 91 and shifts it
    // by about 0.431 to 0.269.
    const double rightShift =
        (ease.valueForProgress(rightAmount * 0.7 / 100.0) * 100.0 + (100 - std::abs(rightLevel)) * 0.5) * q;
    const double leftShift =
        (ease.valueForProgress(leftAmount * 0.7 / 100.0) * 100.0 + (100 - std::abs(leftLevel)) / 2) * q;
    // The level tilts the line: 0 gives the direction (1, 0), 100 gives (1, -0.5) and -100 gives
    // (1, 0.5).
    curl(vertices, QPointF(0.7 - rightShift, 0.0), QPointF(1.0, (100 - rightLevel) / 200.0 - 0.5), float(r));
    curl(vertices, QPointF(leftShift - 0.7, 0.0), QPointF(-1.0, (100 - leftLevel) / 200.0 - 0.5), float(r));
}

void wave(QByteArray& vertices, float width, float amplitude, float count)
{
    if (count == 0.0f || width == 0.0f)
        return;
    // Length of a half wave, since the sine below takes pi per period. Width 1 and count 4 give
    // 0.25, so four half waves cross the sheet.
    const float period = width / count;
    const int n = vertexCount(vertices);
    for (int i = 0; i < n; ++i) {
        float* v = position(vertices, i);
        v[2] = amplitude * std::sin(v[0] * kPi / period);
    }
}

void bend(QByteArray& vertices, float width, float amount)
{
    if (amount == 0.0f)
        return;
    // Amount 1 closes a full circle. For a negative amount arc and radius both change sign, so x
    // stays the same and only z flips. Amount 0.5 is a half circle with its ends at x = ±width /
    // pi.
    const float arc = 2.0f * kPi * amount;
    const float radius = width / arc;
    const int n = vertexCount(vertices);
    for (int i = 0; i < n; ++i) {
        float* v = position(vertices, i);
        const float alpha = arc * float(columnOf(i)) / float(kGrid - 1) - arc / 2.0f;
        v[0] = radius * std::sin(alpha);
        v[2] = radius * (1.0f - std::cos(alpha));
    }
}

void dome(QByteArray& vertices, float width, float height, float amount)
{
    if (amount == 0.0f)
        return;
    // Each axis gets its own arc, half a turn at amount 1. The centre stays at z = 0 and a
    // positive amount lowers the edges: a 1 x 1 sheet has its corners at about -0.318.
    const float c = amount * kPi;
    const float rx = width / c;
    const float ry = height / c;
    const int n = vertexCount(vertices);
    for (int i = 0; i < n; ++i) {
        float* v = position(vertices, i);
        const float ax = c * float(columnOf(i)) / float(kGrid - 1) - c / 2.0f;
        const float ay = c * float(rowOf(i)) / float(kGrid - 1) - c / 2.0f;
        v[0] = rx * std::sin(ax);
        v[1] = ry * std::sin(ay);
        v[2] = -0.5f * (ry * (1.0f - std::cos(ay)) + rx * (1.0f - std::cos(ax)));
    }
}

void fold(QByteArray& vertices, float width, float depth, int count)
{
    if (count < 1 || width <= 0.0f)
        return;
    const double panel = double(width) / count;
    const int n = vertexCount(vertices);
    for (int i = 0; i < n; ++i) {
        float* v = position(vertices, i);
        const double m = std::abs(width / 2.0 + v[0]);
        const int index = int(m / panel);
        double r = m - index * panel;
        // Odd panels run the other way, which makes a zigzag. With width 1 and count 4, z is
        // +depth / 2 at the left edge, -depth / 2 at 0.25 and +depth / 2 again at 0.5. Both
        // formulas agree at a crease, so rounding in index does no harm.
        if (index % 2 != 0)
            r = panel - r;
        v[2] = float((panel - r) * depth / panel - depth / 2.0);
    }
}

void triFold(QByteArray& vertices, float width, float angle)
{
    // The middle half stays flat and each outer quarter turns about its crease, keeping its
    // length. With width 1 and a right angle, x = 0.4 moves to x = 0.25, z = 0.15.
    const float line = width / 4.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const int n = vertexCount(vertices);
    for (int i = 0; i < n; ++i) {
        float* v = position(vertices, i);
        if (v[0] < -line) {
            const float t = -line - v[0];
            v[0] = -line - c * t;
            v[2] = s * t;
        } else if (v[0] > line) {
            const float t = v[0] - line;
            v[0] = line + c * t;
            v[2] = s * t;
        }
    }
}

// second is used only by the two curl modes, whose page is drawn as two meshes. An unknown mode
// returns 0 and leaves both engines untouched.
int build(GeometryEngine* first, GeometryEngine* second, const QVariantMap& parameters, double aspect)
{
    if (!(aspect > 0.0) || !std::isfinite(aspect))
        aspect = 1.0;
    const float w = aspect <= 1.0 ? float(aspect) : 1.0f;
    const float h = aspect <= 1.0 ? 1.0f : float(1.0 / aspect);
    const int mode = parameter(parameters, "mode", -1000, 1000);
    switch (mode) {
    case 10:
    case 11:
        if (mode == 10) {
            first->initCornerCurl(w, h, parameters, 1);
            second->initCornerCurl(w, h, parameters, 2);
        } else {
            first->initSideCurl(w, h, parameters, aspect, 1);
            second->initSideCurl(w, h, parameters, aspect, 2);
        }
        // The paper's back shows darker where the page turns over.
        first->properties.insert(QStringLiteral("backColor"), 1.0f);
        second->properties.insert(QStringLiteral("backColor"), 0.3f);
        return 2;
    case 12: {
        const double count = parameter(parameters, "amount", 0, 100) * 10 / 100.0;
        const double amplitude = parameter(parameters, "amplitude", 0, 100) * 0.1 / 100.0;
        // The sheet is narrowed so that its waved length stays the photo's width.
        const double narrowing = count > 0.0 ? std::cos(std::atan(amplitude / (w / (2.0 * count)))) : 1.0;
        // The slope is that of a straight line rising by the amplitude over half of a half wave.
        // For w = 1, count 5 and amplitude 0.1 it is 45 degrees, so the sheet narrows to about
        // 0.707.
        first->initWave(float(narrowing * w), h, float(amplitude), float(count));
        return 1;
    }
    case 13:
        first->initBend(w, h, parameter(parameters, "amount", -100, 100) / 100.0f);
        return 1;
    case 14:
        first->initDome(w, h, parameter(parameters, "amount", -100, 100) / 100.0f);
        return 1;
    case 15: {
        const double phi = parameter(parameters, "amount", -100, 100) / 100.0 * 1.2566370614359172;
        const int n = parameter(parameters, "number", 2, 8);
        // cos and sin of the same angle keep each slanted panel w / n long: it spans cos(phi) * w
        // / n across and sin(phi) * w / n in depth.
        first->initFold(float(std::cos(phi) * w), h, float(std::sin(phi) * w / n), n);
        return 1;
    }
    case 16:
        first->initTriFold(w, h, float(parameter(parameters, "amount", -100, 100) / 100.0 * 3.14159265358979323846 * 0.5));
        return 1;
    default:
        return 0;
    }
}

} // namespace PageCurlMeshes

// The page builders of the geometry engine: a fresh sheet of 100 x 100 vertices each call, moved
// by the shape's formula, with the normals of the moved faces.
namespace {

float finiteOr0(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The init methods must use this grid, because bend and dome work out their angles from the vertex
// number by way of kGrid.
QSize pageGrid()
{
    return QSize(PageCurlMeshes::kGrid, PageCurlMeshes::kGrid);
}

} // namespace

void GeometryEngine::initCornerCurl(float width, float height, const QVariantMap& parameters, int side)
{
    width = finiteOr0(width);
    height = finiteOr0(height);
    QByteArray vertexData = planeVertices(width, height, pageGrid(), side);
    const QByteArray indexData = planeIndices(pageGrid(), side);
    // A height of 0 would make the ratio infinite or NaN, so it counts as square.
    PageCurlMeshes::cornerCurl(vertexData, height != 0.0f ? width / height : 1.0f, parameters);
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initSideCurl(float width, float height, const QVariantMap& parameters, double aspect, int side)
{
    QByteArray vertexData = planeVertices(finiteOr0(width), finiteOr0(height), pageGrid(), side);
    const QByteArray indexData = planeIndices(pageGrid(), side);
    // aspect goes in unchecked because sideCurl itself replaces a value that is not positive and
    // finite by 1.
    PageCurlMeshes::sideCurl(vertexData, parameters, aspect);
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initWave(float width, float height, float amplitude, float count)
{
    width = finiteOr0(width);
    QByteArray vertexData = planeVertices(width, finiteOr0(height), pageGrid(), 0);
    const QByteArray indexData = planeIndices(pageGrid(), 0);
    // The deformation must get the same width as the sheet, or the waves would not fit it. Normals
    // follow because moving the vertices changes them.
    PageCurlMeshes::wave(vertexData, width, finiteOr0(amplitude), finiteOr0(count));
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initBend(float width, float height, float amount)
{
    width = finiteOr0(width);
    QByteArray vertexData = planeVertices(width, finiteOr0(height), pageGrid(), 0);
    const QByteArray indexData = planeIndices(pageGrid(), 0);
    PageCurlMeshes::bend(vertexData, width, finiteOr0(amount));
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initDome(float width, float height, float amount)
{
    width = finiteOr0(width);
    height = finiteOr0(height);
    QByteArray vertexData = planeVertices(width, height, pageGrid(), 0);
    const QByteArray indexData = planeIndices(pageGrid(), 0);
    PageCurlMeshes::dome(vertexData, width, height, finiteOr0(amount));
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initFold(float width, float height, float depth, int count)
{
    width = finiteOr0(width);
    QByteArray vertexData = planeVertices(width, finiteOr0(height), pageGrid(), 0);
    const QByteArray indexData = planeIndices(pageGrid(), 0);
    // With a count below 1 or a width of 0 fold returns early and the sheet stays flat.
    PageCurlMeshes::fold(vertexData, width, finiteOr0(depth), count);
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initTriFold(float width, float height, float angle)
{
    width = finiteOr0(width);
    QByteArray vertexData = planeVertices(width, finiteOr0(height), pageGrid(), 0);
    const QByteArray indexData = planeIndices(pageGrid(), 0);
    // An angle that is not finite becomes 0, which leaves the outer quarters in the plane.
    PageCurlMeshes::triFold(vertexData, width, finiteOr0(angle));
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

} // namespace Filter3dEngine
