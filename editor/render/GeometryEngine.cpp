/*
 * Builds indexed triangle meshes in byte arrays, draws them through OpenGL buffers and makes
 * textures from pictures. A mesh comes from the plane builders or from loadObj and is stored by
 * setMesh; drawGeometry uploads it when no buffers exist yet and reuses them afterwards. A mesh
 * set after an upload is therefore drawn only once releaseBuffers has dropped the old buffers. The
 * texture functions stand apart from the engine and need only a current context: loadTexture
 * prepares the image and createTexture shrinks it until the driver takes it.
 */
#include "editor/render/GeometryEngine.h"

#include "common/graphics/PictureFile.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "editor/render/membuf.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include <tiny_obj_loader.h>

#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <vector>

namespace Filter3dEngine {

namespace {

// 16-bit indices address this many vertices.
constexpr qint64 kMaxVertices = 65536;
// A model of that many vertices as text is a few megabytes.
constexpr qint64 MaxObjFileBytes = qint64(32) << 20;

// The non-const data() detaches a shared array, so writes through this pointer do not reach other
// copies. The pointer is good only until the array is resized.
VertexData* vertices(QByteArray& data)
{
    return reinterpret_cast<VertexData*>(data.data());
}

const VertexData* vertices(const QByteArray& data)
{
    return reinterpret_cast<const VertexData*>(data.constData());
}

const quint16* indices(const QByteArray& data)
{
    return reinterpret_cast<const quint16*>(data.constData());
}

QVector3D positionOf(const VertexData& v)
{
    return QVector3D(v.position[0], v.position[1], v.position[2]);
}

void setNormal(VertexData& v, const QVector3D& n)
{
    v.normal[0] = n.x();
    v.normal[1] = n.y();
    v.normal[2] = n.z();
}

// Two bytes in the machine's own order, the layout glDrawElements reads as GL_UNSIGNED_SHORT.
void appendIndex(QByteArray& data, int index)
{
    const quint16 value = quint16(index);
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Materials play no part in the meshes: the OBJ's "mtllib" names are never opened, so a model
// cannot make the reader open (and block on) some other file.
class NoMaterialReader : public tinyobj::MaterialReader {
public:
    bool operator()(const std::string&, std::vector<tinyobj::material_t>*, std::map<std::string, int>*,
                    std::string*, std::string*) override
    {
        return false;
    }
};

// Errors left over from earlier calls would read as a refusal of the next texture.
void clearGlErrors()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    // Each call takes one error off, so it is repeated until none is left; the cap ends the loop
    // even if the driver goes on reporting one.
    for (int i = 0; i < 16 && context->functions()->glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Means something only right after clearGlErrors and the creation of the texture, because an older
// error would count against it.
bool textureAccepted(QOpenGLTexture* texture)
{
    // A texture the driver cannot allocate still gets a name; the refusal shows as an error.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const bool clean = !context || context->functions()->glGetError() == GL_NO_ERROR;
    return texture->isCreated() && texture->isStorageAllocated() && clean;
}

} // namespace

GeometryEngine::GeometryEngine(QOpenGLContext* context)
{
    if (context) {
        initializeOpenGLFunctions();
        // Without this flag drawGeometry returns early, as the inherited GL functions have not
        // been resolved.
        m_hasFunctions = true;
    }
}

GeometryEngine::~GeometryEngine()
{
    // The two buffers are created and destroyed together, so the vertex buffer answers for both.
    if (m_vertexBuffer.isCreated()) {
        m_vertexBuffer.destroy();
        m_indexBuffer.destroy();
    }
}

// Touches only the arrays. Buffers that are already uploaded keep the previous mesh.
void GeometryEngine::setMesh(const QByteArray& vertexData, const QByteArray& indexData)
{
    m_vertexData = vertexData;
    m_indexData = indexData;
}

void GeometryEngine::drawGeometry(QOpenGLShaderProgram* program, int primitive, int strideFloats)
{
    if (m_indexData.isEmpty() || !m_hasFunctions || !program)
        return;
    if (!m_vertexBuffer.isCreated()) {
        m_vertexBuffer.create();
        m_indexBuffer.create();
        m_vertexBuffer.bind();
        m_vertexBuffer.allocate(m_vertexData.constData(), m_vertexData.size());
        m_indexBuffer.bind();
        m_indexBuffer.allocate(m_indexData.constData(), m_indexData.size());
    }
    // The count comes from the uploaded buffer, not from m_indexData, which may have been replaced
    // since. size() asks OpenGL about the bound buffer and is negative on failure, hence the test
    // below.
    const int indexBytes = m_indexBuffer.size();
    if (indexBytes <= 0)
        return;
    const int stride = strideFloats * int(sizeof(float));
    // Offsets are bytes into VertexData: the texture coordinates follow 3 floats (12 bytes), the
    // normal follows 5 (20 bytes). A strideFloats of 8 matches its 32 bytes.
    const struct {
        const char* name;
        int offset;
        int size;
    } attributes[] = {{"vertexPosition", 0, 3}, {"vertexTexCoord", 12, 2}, {"vertexNormal", 20, 3}};
    for (const auto& attribute : attributes) {
        const int location = program->attributeLocation(attribute.name);
        // A shader that does not use an attribute has no location for it; the others are still
        // set.
        if (location < 0)
            continue;
        program->enableAttributeArray(location);
        program->setAttributeBuffer(location, GL_FLOAT, attribute.offset, attribute.size, stride);
    }
    // Two bytes per index: a 12-byte buffer draws 6 indices. The null pointer means offset 0 in
    // the bound index buffer.
    glDrawElements(GLenum(primitive), indexBytes / 2, GL_UNSIGNED_SHORT, nullptr);
}

void GeometryEngine::releaseBuffers()
{
    if (m_vertexBuffer.isCreated()) {
        m_vertexBuffer.destroy();
        m_indexBuffer.destroy();
    }
}

void GeometryEngine::computeFaceNormals(QByteArray& vertexData, const QByteArray& indexData)
{
    const int count = vertexData.size() / int(sizeof(VertexData));
    // Marks vertices that already have their normal, so later triangles sharing them do not
    // overwrite it.
    std::vector<bool> set(size_t(count), false);
    VertexData* v = vertices(vertexData);
    const quint16* index = indices(indexData);
    const int triangles = indexData.size() / int(3 * sizeof(quint16));
    for (int t = 0; t < triangles; ++t) {
        const int i0 = index[3 * t], i1 = index[3 * t + 1], i2 = index[3 * t + 2];
        // One index out of range drops the whole triangle. A vertex that no remaining triangle
        // lists keeps the normal it came with.
        if (i0 >= count || i1 >= count || i2 >= count)
            continue;
        const QVector3D p0 = positionOf(v[i0]);
        // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1): counter-clockwise order faces the
        // viewer. A triangle without area gives a zero normal, which still counts as set.
        const QVector3D n = QVector3D::crossProduct(positionOf(v[i1]) - p0, positionOf(v[i2]) - p0).normalized();
        for (const int i : {i0, i1, i2}) {
            if (!set[size_t(i)]) {
                setNormal(v[i], n);
                set[size_t(i)] = true;
            }
        }
    }
}

QByteArray GeometryEngine::planeVertices(float width, float height, const QSize& grid, int sides)
{
    const int columns = grid.width(), rows = grid.height();
    const bool front = sides == 0 || sides == 1, back = sides == 0 || sides == 2;
    const qint64 perSide = qint64(columns) * rows;
    // Two sheets share one index range: 181 x 181 fits twice (65522 vertices), 182 x 182 does not
    // (66248). At least two columns and rows also keep the divisions below from dividing by zero.
    if (columns < 2 || rows < 2 || (!front && !back) || perSide * (front && back ? 2 : 1) > kMaxVertices)
        return QByteArray();
    QByteArray data;
    data.reserve(int(perSide * (front && back ? 2 : 1) * qint64(sizeof(VertexData))));
    // The front sheet is written first; planeIndices relies on this order when it offsets the back
    // sheet.
    for (const float normalZ : {1.0f, -1.0f}) {
        if ((normalZ > 0 && !front) || (normalZ < 0 && !back))
            continue;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                // With width 2 and three columns, x runs -1, 0, 1 and the first texture coordinate
                // 0, 0.5, 1. Row 0 lies at -height / 2.
                const VertexData vertex{{j * width / (columns - 1) - width / 2, i * height / (rows - 1) - height / 2, 0},
                                        {float(j) / (columns - 1), float(i) / (rows - 1)},
                                        {0, 0, normalZ}};
                data.append(reinterpret_cast<const char*>(&vertex), sizeof vertex);
            }
        }
    }
    return data;
}

QByteArray GeometryEngine::planeIndices(const QSize& grid, int sides)
{
    const int columns = grid.width(), rows = grid.height();
    const bool front = sides == 0 || sides == 1, back = sides == 0 || sides == 2;
    const qint64 perSide = qint64(columns) * rows;
    // The same test as in planeVertices, so for equal arguments both arrays are filled or both are
    // empty.
    if (columns < 2 || rows < 2 || (!front && !back) || perSide * (front && back ? 2 : 1) > kMaxVertices)
        return QByteArray();
    QByteArray data;
    data.reserve(int((columns - 1) * (rows - 1) * 6 * (front && back ? 2 : 1) * 2));
    if (front) {
        for (int i = 0; i + 1 < rows; ++i) {
            for (int j = 0; j + 1 < columns; ++j) {
                // c is a cell's first corner and d the one a row further on. In a grid of three
                // columns, the first cell has c = 0 and d = 3 and gives triangles 0, 1, 3 and 3,
                // 1, 4.
                const int c = i * columns + j, d = c + columns;
                for (const int index : {c, c + 1, d, d, c + 1, d + 1})
                    appendIndex(data, index);
            }
        }
    }
    if (back) {
        // Skips the front sheet's vertices: with both sheets of a 3 x 2 grid, the back one starts
        // at vertex 6.
        const int base = front ? int(perSide) : 0;
        for (int i = 0; i + 1 < rows; ++i) {
            for (int j = 0; j + 1 < columns; ++j) {
                const int c = base + i * columns + j, d = c + columns;
                // The winding is the reverse of the front sheet's, so these triangles face -z like
                // their normals.
                for (const int index : {c, d, c + 1, d, d + 1, c + 1})
                    appendIndex(data, index);
            }
        }
    }
    return data;
}

void GeometryEngine::loadObj(const QString& path, const QVector3D& offset)
{
    const QByteArray bytes = RegularFile::read(toResourceUrl(path), MaxObjFileBytes, false);
    if (bytes.isNull())
        return;
    // The buffer is given a pointer into bytes, which therefore has to live until parsing ends.
    membuf buffer(bytes.constData(), size_t(bytes.size()));
    std::istream stream(&buffer);

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    NoMaterialReader materialReader;
    // The last argument asks for triangulation, so faces with more corners arrive as triples,
    // which the index loop below counts on.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, &materialReader, true) ||
        shapes.empty())
        return;

    const qint64 count = qint64(attrib.vertices.size() / 3);
    const qint64 texCoords = qint64(attrib.texcoords.size() / 2);
    const qint64 normals = qint64(attrib.normals.size() / 3);
    // QByteArray sizes are handled as int here, so the byte count is checked in 64 bits before the
    // cast.
    if (count * qint64(sizeof(VertexData)) > qint64(std::numeric_limits<int>::max() / 2))
        return;
    QByteArray vertexData;
    vertexData.resize(int(count * qint64(sizeof(VertexData))));
    VertexData* v = vertices(vertexData);
    // Attributes are paired by their place in the model's lists: the k-th position, texture
    // coordinate and normal make up vertex k.
    for (qint64 k = 0; k < count; ++k) {
        const float x = float(attrib.vertices[size_t(3 * k)]), y = float(attrib.vertices[size_t(3 * k + 1)]),
                    z = float(attrib.vertices[size_t(3 * k + 2)]);
        VertexData& vertex = v[k];
        vertex.position[0] = x + offset.x();
        vertex.position[1] = y + offset.y();
        vertex.position[2] = z + offset.z();
        // A model without texture coordinates is mapped by its own x and y.
        const bool hasTexCoord = k < texCoords;
        // The fallback uses x and y from before the offset, so moving a model does not shift its
        // texture.
        vertex.texCoord[0] = hasTexCoord ? float(attrib.texcoords[size_t(2 * k)]) : x;
        vertex.texCoord[1] = hasTexCoord ? float(attrib.texcoords[size_t(2 * k + 1)]) : y;
        for (int c = 0; c < 3; ++c)
            vertex.normal[c] = k < normals ? float(attrib.normals[size_t(3 * k + c)]) : 0.0f;
    }

    // Triangles naming a vertex the model does not have are left out.
    QByteArray indexData;
    const std::vector<tinyobj::index_t>& modelIndices = shapes.front().mesh.indices;
    // The cap keeps the reserved size at 2^29 bytes at most, within int; it limits only the
    // reservation, not the indices added.
    indexData.reserve(int(qMin<size_t>(modelIndices.size(), size_t(1) << 28) * 2));
    for (size_t t = 0; t + 2 < modelIndices.size(); t += 3) {
        const int a = modelIndices[t].vertex_index, b = modelIndices[t + 1].vertex_index,
                  c = modelIndices[t + 2].vertex_index;
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
            continue;
        for (const int index : {a, b, c})
            appendIndex(indexData, index);
    }
    // A model without a normal for every position is lit by its face normals.
    if (normals < count)
        computeFaceNormals(vertexData, indexData);
    // Both arrays change only here, after every early return, so a failed load keeps the previous
    // mesh whole.
    setMesh(vertexData, indexData);
}

QOpenGLTexture* createTexture(const QImage& image, bool mipmaps)
{
    QImage current = image;
    // A null image skips the loop and gives a null texture.
    while (!current.isNull()) {
        clearGlErrors();
        auto texture = std::make_unique<QOpenGLTexture>(
                current, mipmaps ? QOpenGLTexture::GenerateMipMaps : QOpenGLTexture::DontGenerateMipMaps);
        if (textureAccepted(texture.get())) {
            texture->setMinificationFilter(QOpenGLTexture::Linear);
            texture->setMagnificationFilter(QOpenGLTexture::Linear);
            texture->setWrapMode(QOpenGLTexture::MirroredRepeat);
            // Ownership passes to the caller, who deletes the texture with the context current.
            return texture.release();
        }
        // Frees the refused texture before the smaller one is tried.
        texture.reset();
        // Halving a side of 1 would give 0. A refused 4096 x 2 picture is tried once more as 2048
        // x 1, then given up.
        if (current.width() <= 1 || current.height() <= 1)
            break;
        current = current.scaled(current.width() / 2, current.height() / 2, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
    return nullptr;
}

QOpenGLTexture* loadTexture(const QString& path, const QColor& fallback)
{
    QImage image;
    // Paths come from presets: only a regular file is read, never a pipe or a device; one that
    // is none of the program's own pictures goes through the picture reader.
    const QString url = path.isEmpty() ? QString() : toResourceUrl(path);
    if (!url.isEmpty() && QFileInfo(url).isFile()) {
        image = ResourcePicture::isResource(url) ? ResourcePicture::image(url) : PictureFile::read(url);
        // A picture that failed to load stays null through both calls and so reaches the fallback
        // below.
        image = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    }
    if (image.isNull()) {
        image = QImage(512, 512, QImage::Format_RGBA8888);
        image.fill(fallback);
    }
    return createTexture(image, false);
}

} // namespace Filter3dEngine
