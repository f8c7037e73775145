#pragma once

#include <QByteArray>
#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector2D>
#include <QVector3D>

class QImage;
class QOpenGLContext;
class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace Filter3dEngine {

// One vertex of a mesh as the shaders read it: 8 floats, 32 bytes.
struct VertexData {
    float position[3];
    float texCoord[2];
    float normal[3];
};
static_assert(sizeof(VertexData) == 32, "the shaders read 32-byte vertices");

// One mesh of a 3D effect: packed vertices and 16-bit triangle indices built on the CPU, the two
// buffers they are uploaded to on the first draw, and the per-mesh uniforms in `properties`.
// An engine belongs to the thread whose context is current while it is built, drawn and deleted.
class GeometryEngine : public QOpenGLFunctions {
public:
    // The context must be current. Without a context the engine only builds meshes (it draws
    // nothing): that is how the builders are checked without OpenGL.
    explicit GeometryEngine(QOpenGLContext* context);
    virtual ~GeometryEngine();

    // Draws the mesh with the program's "vertexPosition", "vertexTexCoord" and "vertexNormal"
    // attributes. The buffers are uploaded and bound on the first draw only, so a second draw of
    // the same upload relies on them still being bound.
    void drawGeometry(QOpenGLShaderProgram* program, int primitive, int strideFloats);
    // Drops the uploaded buffers but keeps the arrays: the next draw uploads them again.
    void releaseBuffers();

    // Uniforms of this mesh ("texCoordScale", "texOffset", "backColor"), sent by the renderer
    // before it draws; the engine never reads them.
    QVariantMap properties;

    const QByteArray& vertexData() const { return m_vertexData; }
    const QByteArray& indexData() const { return m_indexData; }
    bool isUploaded() const { return m_vertexBuffer.isCreated(); }

    // Face normal of the first triangle that lists a vertex, in index order; not averaged.
    static void computeFaceNormals(QByteArray& vertexData, const QByteArray& indexData);
    // A flat grid of grid.width() columns by grid.height() rows centred on the origin in z = 0.
    // sides 0: front and back sheet, 1: front only, 2: back only. Empty for a grid under 2 x 2
    // or one whose vertices would not fit 16-bit indices.
    static QByteArray planeVertices(float width, float height, const QSize& grid, int sides);
    static QByteArray planeIndices(const QSize& grid, int sides);

    // The first shape of an OBJ file (resource paths allowed), moved by offset. A file that does
    // not open or parse, or holds no shape, leaves the arrays as they were.
    void loadObj(const QString& path, const QVector3D& offset);

    // Solids. Box builders make six faces of 80 x 80 vertices; a non-zero edge radius rounds
    // the edges and corners.
    void initBox(float width, float height, float depth, float margin, float edgeRadius, const QRectF& textureRect);
    void initCube(float width, float height, float depth, float edgeRadius);
    void initFrameCube(float width, float height, float depth, float inset, float edgeRadius,
                       const QRectF& textureRect);
    void initQuadrantCube(float width, float height, float depth, float edgeRadius);
    void initSphere(float radius, int stacks, int slices);
    void initTorus(float ringRadius, float tubeRadius, int rings, int points);
    void initConeSide(float topRadius, float bottomRadius, int rows, int segments, float height);
    void initConeBase(float radius, int rows, int columns, float height);
    void initBadge(float radius, int rows, int columns, const QVector2D& textureScale, const QVector2D& textureOffset);

    // Page sheets of 100 x 100 vertices, curled, waved, bent, domed or folded.
    void initCornerCurl(float width, float height, const QVariantMap& parameters, int side);
    void initSideCurl(float width, float height, const QVariantMap& parameters, double aspect, int side);
    void initWave(float width, float height, float amplitude, float count);
    void initBend(float width, float height, float amount);
    void initDome(float width, float height, float amount);
    void initFold(float width, float height, float depth, int count);
    void initTriFold(float width, float height, float angle);

protected:
    // Replaces both arrays at once, as every builder does.
    void setMesh(const QByteArray& vertexData, const QByteArray& indexData);

private:
    GeometryEngine(const GeometryEngine&) = delete;
    GeometryEngine& operator=(const GeometryEngine&) = delete;

    QByteArray m_vertexData;
    QByteArray m_indexData;
    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_indexBuffer{QOpenGLBuffer::IndexBuffer};
    bool m_hasFunctions = false;
};

// A texture of the picture, created without mipmaps unless asked; when the driver refuses it,
// the picture is halved (aspect ignored, smooth) and tried again. Null when even a picture that
// can no longer be halved is refused. Linear filters, mirrored repeat. Needs a current context.
QOpenGLTexture* createTexture(const QImage& image, bool mipmaps);

// The picture of the file, mirrored vertically as OpenGL reads rows, or a 512 x 512 fill of
// the fallback colour when the path is empty or does not load. Owned by the caller; needs a
// current context. Null only when the driver refuses even the smallest texture.
QOpenGLTexture* loadTexture(const QString& path, const QColor& fallback);

} // namespace Filter3dEngine
