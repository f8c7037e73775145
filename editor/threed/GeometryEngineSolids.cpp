// The solids of the 3D object effect: boxes and cubes, sphere, torus, cone and badge.
#include "editor/render/GeometryEngine.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Filter3dEngine {

namespace {

// Vertices along each edge of a box face. Six faces of 80 x 80 give 38400 vertices, within reach
// of 16-bit indices; 104 per edge (64896) would still fit, 105 (66150) would not.
constexpr int kFaceGrid = 80;
// The number of distinct 16-bit indices. appendTriangle narrows without a check, so a builder with
// free grid sizes must compare against this before it writes any index.
constexpr qint64 kMaxVertices = 65536;

// Copies the struct byte for byte, so the buffer is a plain array of VertexData. The rounding step
// of buildBox depends on that when it casts the buffer back.
void appendVertex(QByteArray& data, const QVector3D& p, float u, float v, const QVector3D& n)
{
    const VertexData vertex{{p.x(), p.y(), p.z()}, {u, v}, {n.x(), n.y(), n.z()}};
    data.append(reinterpret_cast<const char*>(&vertex), sizeof vertex);
}

// An index above 65535 would wrap to a low vertex and join unrelated points. The order of a, b, c
// decides which way the triangle faces.
void appendTriangle(QByteArray& data, int a, int b, int c)
{
    const quint16 values[3] = {quint16(a), quint16(b), quint16(c)};
    data.append(reinterpret_cast<const char*>(values), sizeof values);
}

QVector2D lerp(const QVector2D& a, const QVector2D& b, float t)
{
    return a + (b - a) * t;
}

enum class BoxLayout { Box, Cube, FrameCube, QuadrantCube };

// The order is part of the mesh layout: buildBox counts through these values and starts the
// vertices of a face at face * 6400.
enum Face { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ };

// A part of the texture with a border inside it. mw and mh are in texture coordinates like the
// rest, not fractions of w and h. Only the Box and FrameCube layouts read it.
struct TextureFrame {
    float l, t, w, h, mw, mh;
    float r() const { return l + w; }
    float b() const { return t + h; }
};

// (u, v) of a point of a face; X, Y, Z run from 0 to 1 across the box.
QVector2D faceTexture(BoxLayout layout, Face face, float X, float Y, float Z, const TextureFrame& f)
{
    switch (layout) {
    // Every face shows the whole photo. The four sides meet the front face with equal coordinates:
    // at the edge X = 1, Z = 1 both PlusZ and PlusX give (1, Y), so the picture has no break
    // there.
    case BoxLayout::Cube:
        switch (face) {
        case PlusX: return {Z, Y};
        case MinusX: return {1 - Z, Y};
        case PlusY: return {X, Z};
        case MinusY: return {X, 1 - Z};
        case PlusZ: return {X, Y};
        case MinusZ: return {1 - X, Y};
        }
        break;
    // The five faces other than the back share four quarters of the texture: PlusX and PlusZ both
    // take u 0.5 to 1, v 0 to 0.5. The back shows the whole texture.
    case BoxLayout::QuadrantCube:
        switch (face) {
        case PlusX: return {0.5f + 0.5f * Z, 0.5f * Y};
        case MinusX: return {0.5f * Z, 0.5f * Y};
        case PlusY: return {0.5f + 0.5f * X, 1 - 0.5f * Z};
        case MinusY: return {0.5f * X, 1 - 0.5f * Z};
        case PlusZ: return {0.5f + 0.5f * X, 0.5f * Y};
        case MinusZ: return {X, Y};
        }
        break;
    case BoxLayout::Box: {
        // The front shows the frame without its border and the sides show the border strips. With
        // l = 0, w = 1, mw = 0.1 the front ends at u = 0.9; PlusX starts there at Z = 1 and
        // reaches 1 at the back, so the picture wraps round the edge. The back ignores the frame.
        const float innerU = f.l + f.mw + X * (f.w - 2 * f.mw);
        const float innerV = f.t + f.mh + Y * (f.h - 2 * f.mh);
        switch (face) {
        case PlusZ: return {innerU, innerV};
        case PlusX: return {f.r() - f.mw * Z, innerV};
        case MinusX: return {f.l + f.mw * Z, innerV};
        case PlusY: return {innerU, f.b() - f.mh * Z};
        case MinusY: return {innerU, f.t + f.mh * Z};
        case MinusZ: return {X, Y};
        }
        break;
    }
    case BoxLayout::FrameCube: {
        // Sides map the trapezoid between an outer edge (back, Z = 0) and the inner edge (front).
        const QVector2D lt(f.l, f.t), rt(f.r(), f.t), lb(f.l, f.b()), rb(f.r(), f.b());
        // Inner corners of the border. Neighbouring sides meet on the line from an outer to an
        // inner corner: PlusX at Y = 1 and PlusY at X = 1 both give lerp(rb, irb, Z). Unlike the
        // Box layout, this also shows the corners of the border.
        const QVector2D ilt(f.l + f.mw, f.t + f.mh), irt(f.r() - f.mw, f.t + f.mh);
        const QVector2D ilb(f.l + f.mw, f.b() - f.mh), irb(f.r() - f.mw, f.b() - f.mh);
        switch (face) {
        case PlusZ: return {f.l + f.mw + X * (f.w - 2 * f.mw), f.t + f.mh + Y * (f.h - 2 * f.mh)};
        case MinusZ: return {X, Y};
        case PlusX: return lerp(lerp(rt, rb, Y), lerp(irt, irb, Y), Z);
        case MinusX: return lerp(lerp(lt, lb, Y), lerp(ilt, ilb, Y), Z);
        case PlusY: return lerp(lerp(lb, rb, X), lerp(ilb, irb, X), Z);
        case MinusY: return lerp(lerp(lt, rt, X), lerp(ilt, irt, X), Z);
        }
        break;
    }
    }
    return {};
}

} // namespace

namespace {

// Six faces of 80 x 80 vertices, in the order +x, -x, +y, -y, +z, -z; rounded when edgeRadius
// is not 0. Box layouts recompute their normals from the faces after rounding.
void buildBox(QByteArray* vertexOut, QByteArray* indexOut, float a, float b, float c, float edgeRadius,
              BoxLayout layout, const TextureFrame& frame)
{
    QByteArray vertexData, indexData;
    const int n = kFaceGrid;
    vertexData.reserve(6 * n * n * int(sizeof(VertexData)));
    indexData.reserve(6 * (n - 1) * (n - 1) * 6 * 2);
    for (int face = PlusX; face <= MinusZ; ++face) {
        const int offset = face * n * n;
        // Rows and columns run the same way on opposite faces, so the minus faces need the reverse
        // vertex order for their triangles to be counter-clockwise seen from outside.
        const bool windingA = face == PlusX || face == PlusY || face == PlusZ;
        for (int row = 0; row < n; ++row) {
            const float t = float(row) / (n - 1);
            for (int column = 0; column < n; ++column) {
                const float s = float(column) / (n - 1);
                QVector3D p, normal;
                switch (Face(face)) {
                case PlusX:
                case MinusX:
                    p = QVector3D(face == PlusX ? a / 2 : -a / 2, -b / 2 + s * b, -c / 2 + t * c);
                    normal = QVector3D(face == PlusX ? 1 : -1, 0, 0);
                    break;
                case PlusY:
                case MinusY:
                    // x runs backwards here. With s along -x and t along +z their cross product
                    // points to +y, which lets PlusY use the same winding as PlusX and PlusZ.
                    p = QVector3D(a / 2 - s * a, face == PlusY ? b / 2 : -b / 2, -c / 2 + t * c);
                    normal = QVector3D(0, face == PlusY ? 1 : -1, 0);
                    break;
                case PlusZ:
                case MinusZ:
                    p = QVector3D(-a / 2 + s * a, -b / 2 + t * b, face == PlusZ ? c / 2 : -c / 2);
                    normal = QVector3D(0, 0, face == PlusZ ? 1 : -1);
                    break;
                }
                // A flat box (a side of 0) maps that side's texture coordinate to 0, not NaN.
                const float X = a != 0 ? (p.x() + a / 2) / a : 0, Y = b != 0 ? (p.y() + b / 2) / b : 0,
                            Z = c != 0 ? (p.z() + c / 2) / c : 0;
                // Taken from the point before rounding, so a rounded edge keeps the texture
                // coordinates of the sharp box.
                const QVector2D uv = faceTexture(layout, Face(face), X, Y, Z, frame);
                appendVertex(vertexData, p, uv.x(), uv.y(), normal);
            }
        }
        for (int row = 0; row + 1 < n; ++row) {
            for (int column = 0; column + 1 < n; ++column) {
                const int cc = offset + row * n + column, d = cc + n;
                if (windingA) {
                    appendTriangle(indexData, cc, cc + 1, d);
                    appendTriangle(indexData, d, cc + 1, d + 1);
                } else {
                    appendTriangle(indexData, cc, d, cc + 1);
                    appendTriangle(indexData, d, d + 1, cc + 1);
                }
            }
        }
    }
    if (edgeRadius != 0) {
        // Edges become quarter cylinders and corners eighths of spheres around the inner box.
        // A radius past half a side leaves no inner box on that axis (clamping needs low <= high).
        const QVector3D half(qMax(0.0f, a / 2 - edgeRadius), qMax(0.0f, b / 2 - edgeRadius),
                             qMax(0.0f, c / 2 - edgeRadius));
        auto* v = reinterpret_cast<VertexData*>(vertexData.data());
        const int count = vertexData.size() / int(sizeof(VertexData));
        for (int i = 0; i < count; ++i) {
            const QVector3D p(v[i].position[0], v[i].position[1], v[i].position[2]);
            const QVector3D q(std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
                              std::clamp(p.z(), -half.z(), half.z()));
            // A point inside the inner box has no direction to be pushed in; this happens on a
            // side of length 0. It keeps its place and its face normal.
            if (q == p)
                continue;
            // With side 1 and radius 0.1 the inner box reaches 0.4. The edge point (0.5, 0.5, 0)
            // has q = (0.4, 0.4, 0) and moves to about (0.471, 0.471, 0). In the flat middle of a
            // face p - q is already one radius long, so the point stays where it is.
            const QVector3D n = (p - q).normalized();
            const QVector3D moved = q + edgeRadius * n;
            v[i].position[0] = moved.x();
            v[i].position[1] = moved.y();
            v[i].position[2] = moved.z();
            v[i].normal[0] = n.x();
            v[i].normal[1] = n.y();
            v[i].normal[2] = n.z();
        }
        // The other layouts keep n, the exact normal of the rounded shape.
        if (layout == BoxLayout::Box)
            GeometryEngine::computeFaceNormals(vertexData, indexData);
    }
    *vertexOut = vertexData;
    *indexOut = indexData;
}

// Caps and bands around two poles: vertex 0 and vertex rows * width.
QByteArray poleIndices(int rows, int columns)
{
    QByteArray data;
    // A row holds columns + 1 vertices because its last one closes the seam. The whole pole row
    // exists in the vertex data, but only its first vertex is indexed.
    const int w = columns + 1;
    for (int k = 0; k < columns; ++k)
        appendTriangle(data, w + k, 0, w + k + 1);
    // Joins row to row + 1, from the first ring to the last one before the far pole. With rows = 2
    // this loop is empty and both caps share the single ring; in total there are 2 * columns *
    // (rows - 1) triangles.
    for (int row = 1; row <= rows - 2; ++row) {
        for (int k = 0; k < columns; ++k) {
            const int c = row * w + k, d = c + w;
            appendTriangle(data, c, c + 1, d);
            appendTriangle(data, d, c + 1, d + 1);
        }
    }
    for (int k = 0; k < columns; ++k)
        appendTriangle(data, (rows - 1) * w + k + 1, rows * w, (rows - 1) * w + k);
    return data;
}

// Two rows are the least that leave a ring between the poles. The product is formed in 64 bits so
// that large counts cannot overflow it; 255 x 255 gives exactly 65536 and still passes.
bool poleGridFits(int rows, int columns)
{
    return rows >= 2 && columns >= 1 && qint64(rows + 1) * (columns + 1) <= kMaxVertices;
}

} // namespace

// margin is a fraction of textureRect: a width of 0.8 and a margin of 0.1 make a border of 0.08.
void GeometryEngine::initBox(float width, float height, float depth, float margin, float edgeRadius,
                             const QRectF& textureRect)
{
    const TextureFrame frame{float(textureRect.left()), float(textureRect.top()),   float(textureRect.width()),
                             float(textureRect.height()), float(textureRect.width()) * margin,
                             float(textureRect.height()) * margin};
    QByteArray vertexData, indexData;
    buildBox(&vertexData, &indexData, width, height, depth, edgeRadius, BoxLayout::Box, frame);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initCube(float width, float height, float depth, float edgeRadius)
{
    QByteArray vertexData, indexData;
    // The zero frame has no effect, because the Cube layout does not read it.
    buildBox(&vertexData, &indexData, width, height, depth, edgeRadius, BoxLayout::Cube, TextureFrame{});
    setMesh(vertexData, indexData);
}

// inset is a fraction of textureRect on each side, so 0.5 would shrink the front face to a single
// texture point.
void GeometryEngine::initFrameCube(float width, float height, float depth, float inset, float edgeRadius,
                                   const QRectF& textureRect)
{
    const TextureFrame frame{float(textureRect.left()), float(textureRect.top()),   float(textureRect.width()),
                             float(textureRect.height()), float(textureRect.width()) * inset,
                             float(textureRect.height()) * inset};
    QByteArray vertexData, indexData;
    buildBox(&vertexData, &indexData, width, height, depth, edgeRadius, BoxLayout::FrameCube, frame);
    setMesh(vertexData, indexData);
}

void GeometryEngine::initQuadrantCube(float width, float height, float depth, float edgeRadius)
{
    QByteArray vertexData, indexData;
    buildBox(&vertexData, &indexData, width, height, depth, edgeRadius, BoxLayout::QuadrantCube, TextureFrame{});
    setMesh(vertexData, indexData);
}

void GeometryEngine::initSphere(float radius, int stacks, int slices)
{
    // Checked before the loops because both counts are divisors below. A grid that does not fit
    // ends as an empty mesh, not as one with wrapped indices.
    if (!poleGridFits(stacks, slices)) {
        setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertexData;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = float(M_PI / 2 - i * M_PI / stacks);
        // The column j = slices repeats the positions of column 0 with u = 1. Without it the last
        // slice would run the texture backwards to u = 0.
        for (int j = 0; j <= slices; ++j) {
            const float theta = float(j * 2 * M_PI / slices);
            const QVector3D n(std::cos(theta) * std::cos(phi), std::sin(phi), std::sin(theta) * std::cos(phi));
            appendVertex(vertexData, radius * n, float(j) / slices, 1 - float(i) / stacks, n);
        }
    }
    setMesh(vertexData, poleIndices(stacks, slices));
}

void GeometryEngine::initTorus(float ringRadius, float tubeRadius, int rings, int points)
{
    // Unlike the pole grids there are exactly points vertices per ring, and phi divides by points
    // - 1, so one point is not enough.
    if (rings < 1 || points < 2 || qint64(rings + 1) * points > kMaxVertices) {
        setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertexData, indexData;
    for (int i = 0; i <= rings; ++i) {
        const float theta = float(2 * M_PI * i / rings);
        for (int j = 0; j < points; ++j) {
            const float phi = float(2 * M_PI * j / (points - 1));
            // Distance from the z axis, between ringRadius - tubeRadius and ringRadius +
            // tubeRadius.
            const float g = ringRadius + tubeRadius * std::cos(phi);
            appendVertex(vertexData, QVector3D(g * std::cos(theta), g * std::sin(theta), tubeRadius * std::sin(phi)),
                         float(theta / (2 * M_PI)), float(phi / (2 * M_PI)),
                         QVector3D(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)));
        }
    }
    for (int i = 0; i < rings; ++i) {
        const int o = i * points;
        for (int j = 0; j < points; ++j) {
            // The last point of a ring already lies on the first one (phi 360 and 0 degrees), so
            // the quad that wraps round to 0 has practically no area. The modulo keeps its index
            // inside the ring.
            const int next = (j + 1) % points;
            appendTriangle(indexData, o + j, o + points + j, o + points + next);
            appendTriangle(indexData, o + j, o + points + next, o + next);
        }
    }
    setMesh(vertexData, indexData);
}

void GeometryEngine::initConeSide(float topRadius, float bottomRadius, int rows, int segments, float height)
{
    // rows counts rows of vertices here, not bands, so two are needed for one band and for the
    // division by rows - 1.
    if (rows < 2 || segments < 1 || qint64(rows) * (segments + 1) > kMaxVertices) {
        setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertexData, indexData;
    // The slope of the side; a flat cone keeps an upward normal.
    const float slope = height != 0 ? (bottomRadius - topRadius) / height : 0.0f;
    for (int i = 0; i < rows; ++i) {
        const float f = float(i) / (rows - 1);
        // Row 0 is the bottom, at -height / 2 and v = 0. For radii 1 and 0 and height 2 the slope
        // is 0.5: the normal (1, 0.5, 0) is perpendicular to the side's direction (-1, 2, 0).
        const float y = i * height / (rows - 1) - height / 2;
        const float radius = bottomRadius + f * (topRadius - bottomRadius);
        for (int j = 0; j <= segments; ++j) {
            const float angle = float(j * 2 * M_PI / segments);
            const float cosA = std::cos(angle), sinA = std::sin(angle);
            appendVertex(vertexData, QVector3D(cosA * radius, y, sinA * radius), float(j) / segments, f,
                         QVector3D(cosA, slope, sinA).normalized());
        }
    }
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j < segments; ++j) {
            const int a = i * (segments + 1) + j, b = a + segments + 1;
            appendTriangle(indexData, a, b, a + 1);
            appendTriangle(indexData, a + 1, b, b + 1);
        }
    }
    setMesh(vertexData, indexData);
}

void GeometryEngine::initConeBase(float radius, int rows, int columns, float height)
{
    if (!poleGridFits(rows, columns)) {
        setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertexData;
    // The base lies at -height / 2, the underside of an upright cone, so its normal points down
    // when height is positive.
    const QVector3D normal(0, height > 0 ? -1 : 1, 0);
    for (int i = 0; i <= rows; ++i) {
        const float phi = float(M_PI / 2 - i * M_PI / rows);
        for (int j = 0; j <= columns; ++j) {
            // Half a turn is enough: cos(theta) covers both signs of x while phi sweeps z from
            // radius to -radius, which fills the disc.
            const float theta = float(j * M_PI / columns);
            const float x = std::cos(theta) * radius * std::cos(phi), z = radius * std::sin(phi);
            // The radius is not divided out. Radius 1 spans coordinates 1 to 2 and radius 0.5
            // spans 1.25 to 1.75, so a smaller base shows a smaller part of the texture. Values
            // above 1 need a repeating wrap mode.
            appendVertex(vertexData, QVector3D(x, -height / 2, z), 1 - (x - 1) * 0.5f, 1 - (z - 1) * 0.5f, normal);
        }
    }
    setMesh(vertexData, poleIndices(rows, columns));
}

void GeometryEngine::initBadge(float radius, int rows, int columns, const QVector2D& textureScale,
                               const QVector2D& textureOffset)
{
    if (!poleGridFits(rows, columns)) {
        setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertexData;
    for (int i = 0; i <= rows; ++i) {
        const float phi = float(M_PI / 2 - i * M_PI / rows);
        for (int j = 0; j <= columns; ++j) {
            const float theta = float(j * M_PI / columns);
            // A dome 0.15 of its radius deep, open at the back.
            const QVector3D p(std::cos(theta) * radius * std::cos(phi), radius * std::sin(phi),
                              0.15f * radius * std::sin(theta) * std::cos(phi));
            // The scale pivots on x = 1 and y = 1, not on the centre: with scale 2 and no offset,
            // x = 1, 0, -1 give u = 1, 2, 3. To scale about the centre, the offset has to be (1 -
            // scale) / 2.
            appendVertex(vertexData, p, 1 - (p.x() - 1) * 0.5f * textureScale.x() + textureOffset.x(),
                         1 - (p.y() - 1) * 0.5f * textureScale.y() + textureOffset.y(), p.normalized());
        }
    }
    const QByteArray indexData = poleIndices(rows, columns);
    // The dome is a flattened sphere, so the direction from the origin written above is not
    // perpendicular to its surface.
    computeFaceNormals(vertexData, indexData);
    setMesh(vertexData, indexData);
}

} // namespace Filter3dEngine
