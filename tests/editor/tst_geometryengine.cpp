/*
 * Checks the mesh and texture code of Filter3dEngine in two stages. The TestGeometryEngine cases
 * build planes and load OBJ text without an OpenGL context and read the packed vertex and index
 * arrays, while GlChecks draws into a framebuffer and creates textures, which needs a real
 * context. drawsUnderX() links the two: it starts a run under Xvfb with ChildSwitch as argument,
 * and main() answers that switch by running GlChecks. The helpers at the top convert between raw
 * bytes and plain lists, so they depend on the layout of VertexData and on 16-bit indices.
 */
#include "editor/render/GeometryEngine.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "editor/render/membuf.h"

#include "TestSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QTemporaryDir>
#include <QtTest>

#include <istream>
#include <sys/stat.h>
#include <memory>

using Filter3dEngine::GeometryEngine;
using Filter3dEngine::VertexData;

namespace {

// drawsUnderX() passes this text and main() compares its first argument with it, so both take it
// from here.
const char* const ChildSwitch = "--under-xvfb";

// Reads the array in place, without a copy or a bounds check: i must be below vertexCount(), and
// the reference is good only while the bytes stay alive and unchanged.
const VertexData& vertexAt(const QByteArray& data, int i)
{
    return reinterpret_cast<const VertexData*>(data.constData())[i];
}

int vertexCount(const QByteArray& data)
{
    return data.size() / int(sizeof(VertexData));
}

// Each index is two bytes in the machine's own byte order. Widening them to int lets a test write
// its expectation as a plain list.
QVector<int> indexList(const QByteArray& data)
{
    QVector<int> list;
    const auto* p = reinterpret_cast<const quint16*>(data.constData());
    for (int i = 0; i < data.size() / 2; ++i)
        list.append(p[i]);
    return list;
}

QVector3D position(const VertexData& v)
{
    return QVector3D(v.position[0], v.position[1], v.position[2]);
}

QVector3D normal(const VertexData& v)
{
    return QVector3D(v.normal[0], v.normal[1], v.normal[2]);
}

// The normal of (9, 9, 9) is a marker. No component of a unit normal can be 9, so a vertex that
// the code under test did not touch is easy to tell from one that it did.
QByteArray packVertices(const QVector<QVector3D>& positions)
{
    QByteArray data;
    for (const QVector3D& p : positions) {
        const VertexData v{{p.x(), p.y(), p.z()}, {0, 0}, {9, 9, 9}};
        data.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return data;
}

// An index above 65535 would wrap in the cast; the lists used here stay far below that.
QByteArray packIndices(const QVector<int>& list)
{
    QByteArray data;
    for (const int i : list) {
        const quint16 value = quint16(i);
        data.append(reinterpret_cast<const char*>(&value), 2);
    }
    return data;
}

// The QFile is a local, so it is closed and its data written out before the caller gets the path.
// Writing to the same name again replaces the old content. A file that cannot be opened gives an
// empty path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    return path;
}

// Two triangles covering x in [x0, x1] of the clip square, as an OBJ without texture coordinates.
QByteArray quadObj(float x0, float x1)
{
    // The corners run anticlockwise from the lower left, and the faces 1 2 3 and 1 3 4 share the
    // diagonal. "1//1" names a position and a normal and leaves the texture slot empty.
    // quadObj(-1, 0) fills the left half of the clip square, which is columns 0 to 15 of the
    // 32-pixel picture in draw().
    return QStringLiteral("o quad\nv %1 -1 0\nv %2 -1 0\nv %2 1 0\nv %1 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
                          "f 1//1 2//2 3//3\nf 1//1 3//3 4//4\n")
            .arg(x0)
            .arg(x1)
            .toLatin1();
}

// The checks that need a real OpenGL context; run on a fresh X server.
class GlChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void emptyEngineDrawsNothingAndCreatesNoBuffers();
    void releaseUploadsAgainAndRebuildWithoutReleaseKeepsTheOldUpload();
    void textureRefusedAtFullSizeIsHalved();
    void loadTextureFallsBackToAColourFill();

private:
    QImage draw(GeometryEngine* engine);

    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QTemporaryDir m_dir;
};

void GlChecks::initTestCase()
{
    // The context is created in the format of the shared off-screen surface, because makeCurrent()
    // needs the two to be compatible, and the format has to be set before create(). The context
    // then stays current for all the cases.
    QOffscreenSurface* surface = Filter3dEngine::OpenglSurfaceContainer::instance()->surface();
    QVERIFY(surface);
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(surface->requestedFormat());
    QVERIFY(m_context->create());
    QVERIFY(m_context->makeCurrent(surface));
    m_program = std::make_unique<QOpenGLShaderProgram>();
    // The position is passed on unchanged as the clip position, so x and y from -1 to 1 span the
    // whole target and no matrices are involved. The fragment shader paints solid red, which lets
    // the cases tell drawn from untouched pixels.
    QVERIFY(m_program->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                               "#version 120\nattribute vec3 vertexPosition;\n"
                                               "void main() { gl_Position = vec4(vertexPosition, 1.0); }\n"));
    QVERIFY(m_program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                               "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n"));
    QVERIFY(m_program->link());
    QVERIFY(m_program->bind());
}

void GlChecks::cleanupTestCase()
{
    // OpenGL objects must be freed while their context is current, so the program goes first, then
    // the context is released and destroyed. The test of m_context covers a setup that stopped
    // before the context was made.
    m_program.reset();
    if (m_context)
        m_context->doneCurrent();
    m_context.reset();
}

// Draws the engine once into a fresh 32 x 32 framebuffer cleared to transparent, so alpha 0 in the
// result means that nothing was drawn there. It expects the context to be current and the program
// bound, as initTestCase() leaves them. The picture is read back before the framebuffer goes out
// of scope.
QImage GlChecks::draw(GeometryEngine* engine)
{
    QOpenGLFramebufferObject fbo(32, 32);
    fbo.bind();
    QOpenGLFunctions* f = m_context->functions();
    f->glViewport(0, 0, 32, 32);
    f->glClearColor(0, 0, 0, 0);
    f->glClear(GL_COLOR_BUFFER_BIT);
    engine->drawGeometry(m_program.get(), GL_TRIANGLES, 8);
    const QImage image = fbo.toImage();
    fbo.release();
    return image;
}

void GlChecks::emptyEngineDrawsNothingAndCreatesNoBuffers()
{
    GeometryEngine engine(m_context.get());
    const QImage image = draw(&engine);
    // Drawing is what triggers the upload, so the flag is checked after draw(). With no geometry
    // the call has to end without creating buffers.
    QVERIFY(!engine.isUploaded());
    QCOMPARE(qAlpha(image.pixel(16, 16)), 0);
}

void GlChecks::releaseUploadsAgainAndRebuildWithoutReleaseKeepsTheOldUpload()
{
    const QString left = writeFile(m_dir, "left.obj", quadObj(-1, 0));
    const QString right = writeFile(m_dir, "right.obj", quadObj(0, 1));
    GeometryEngine engine(m_context.get());
    engine.loadObj(left, QVector3D());
    QImage image = draw(&engine);
    QVERIFY(engine.isUploaded());
    // The left quad covers columns 0 to 15, so column 8 is red and column 24 stays clear. For the
    // right quad it is the other way round.
    QCOMPARE(image.pixel(8, 16), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(image.pixel(24, 16)), 0);

    // The arrays change, the upload does not.
    engine.loadObj(right, QVector3D());
    // An existing upload is used again even though loadObj() has replaced the arrays. Whoever
    // changes the geometry of an engine that has already drawn must call releaseBuffers() to see
    // the change.
    image = draw(&engine);
    QCOMPARE(image.pixel(8, 16), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(image.pixel(24, 16)), 0);

    engine.releaseBuffers();
    QVERIFY(!engine.isUploaded());
    image = draw(&engine);
    QVERIFY(engine.isUploaded());
    QCOMPARE(qAlpha(image.pixel(8, 16)), 0);
    QCOMPARE(image.pixel(24, 16), qRgb(255, 0, 0));
}

void GlChecks::textureRefusedAtFullSizeIsHalved()
{
    GLint maxSize = 0;
    m_context->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    QVERIFY(maxSize > 0);
    // Two pixels more than the limit is enough for the full size to be refused, and half of it
    // fits again. With a limit of 16384 the image is 16386 x 4 and the texture becomes 8193 x 2.
    QImage wide(maxSize + 2, 4, QImage::Format_RGBA8888);
    wide.fill(Qt::green);
    std::unique_ptr<QOpenGLTexture> texture(Filter3dEngine::createTexture(wide, false));
    QVERIFY(texture);
    QCOMPARE(texture->width(), (maxSize + 2) / 2);
    QCOMPARE(texture->height(), 2);
    QCOMPARE(texture->minificationFilter(), QOpenGLTexture::Linear);
    QCOMPARE(texture->magnificationFilter(), QOpenGLTexture::Linear);
    QCOMPARE(texture->wrapMode(QOpenGLTexture::DirectionS), QOpenGLTexture::MirroredRepeat);
}

void GlChecks::loadTextureFallsBackToAColourFill()
{
    // An empty path and a path to no file both end in a texture of 512 x 512 filled with the given
    // colour, so the caller gets something usable either way. The unique_ptr takes ownership and
    // frees the texture while the context is still current.
    std::unique_ptr<QOpenGLTexture> fill(Filter3dEngine::loadTexture(QString(), Qt::blue));
    QVERIFY(fill);
    QCOMPARE(fill->width(), 512);
    QCOMPARE(fill->height(), 512);
    std::unique_ptr<QOpenGLTexture> missing(Filter3dEngine::loadTexture(m_dir.filePath("none.png"), Qt::blue));
    QVERIFY(missing);
    QCOMPARE(missing->width(), 512);
    // Preset paths are outside input: a pipe is never opened.
    const QString pipe = m_dir.filePath("pipe");
    // Opening a pipe for reading blocks until someone writes to it, and nobody does here. If the
    // loader tried it, the test would hang instead of getting the fill.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::unique_ptr<QOpenGLTexture> piped(Filter3dEngine::loadTexture(pipe, Qt::blue));
    QVERIFY(piped);
    QCOMPARE(piped->width(), 512);

    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString path = m_dir.filePath("picture.png");
    QVERIFY(picture.save(path));
    std::unique_ptr<QOpenGLTexture> loaded(Filter3dEngine::loadTexture(path, Qt::blue));
    QVERIFY(loaded);
    // The picture is 6 x 4 so that its size cannot be mistaken for the 512 x 512 fill.
    QCOMPARE(loaded->width(), 6);
    QCOMPARE(loaded->height(), 4);
}

} // namespace

// Apart from the last one, these cases use static functions or an engine with a null context, so
// they need neither a display nor OpenGL.
class TestGeometryEngine : public QObject {
    Q_OBJECT
private slots:
    void planeVertices_data();
    void planeVertices();
    void planeIndicesNumberTheBackSheet_data();
    void planeIndicesNumberTheBackSheet();
    void planeTooSmallOrTooLargeIsEmpty();
    void firstTriangleSetsASharedNormal();
    void loadObjTakesTheFirstShape();
    void loadObjWithoutTextureCoordinatesUsesXAndY();
    void loadObjThatFailsLeavesTheArrays_data();
    void loadObjThatFailsLeavesTheArrays();
    void loadObjDropsTrianglesOutsideTheModel();
    void membufReadsInPlace();
    void drawsUnderX();

private:
    QTemporaryDir m_dir;
};

void TestGeometryEngine::planeVertices_data()
{
    // The value 0 for "sides" asks for both sheets, 1 for the front and 2 for the back. A 4 x 3
    // grid has 12 vertices per sheet, and the sign of the normal's z tells which sheet a vertex
    // belongs to.
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("firstNormal");
    QTest::addColumn<float>("lastNormal");
    QTest::newRow("both sheets: front then back") << 0 << 2 * 12 << 1.0f << -1.0f;
    QTest::newRow("front only") << 1 << 12 << 1.0f << 1.0f;
    QTest::newRow("back only") << 2 << 12 << -1.0f << -1.0f;
}

void TestGeometryEngine::planeVertices()
{
    QFETCH(int, sides);
    QFETCH(int, count);
    QFETCH(float, firstNormal);
    QFETCH(float, lastNormal);
    const QByteArray data = GeometryEngine::planeVertices(2.0f, 1.0f, QSize(4, 3), sides);
    QCOMPARE(vertexCount(data), count);
    QCOMPARE(normal(vertexAt(data, 0)), QVector3D(0, 0, firstNormal));
    QCOMPARE(normal(vertexAt(data, count - 1)), QVector3D(0, 0, lastNormal));
    // Row 1, column 2 of the first sheet: x = 2 * 2/3 - 1, y = 0.
    const VertexData& v = vertexAt(data, 1 * 4 + 2);
    QVERIFY(qFuzzyCompare(v.position[0], 2.0f * 2 / 3 - 1.0f));
    // y is 1 * 1/2 - 0.5 = 0. qFuzzyCompare() works relative to the size of its values and is
    // unfit for comparing with 0, hence the other function here.
    QVERIFY(qFuzzyIsNull(v.position[1]));
    QVERIFY(qFuzzyCompare(v.texCoord[0], 2.0f / 3));
    QVERIFY(qFuzzyCompare(v.texCoord[1], 0.5f));
    // Vertices run row by row from (-width/2, -height/2) to (width/2, height/2). Both sheets use
    // that order, so the last vertex sits in the same corner in all three rows of data.
    QCOMPARE(position(vertexAt(data, 0)), QVector3D(-1.0f, -0.5f, 0));
    QCOMPARE(position(vertexAt(data, count - 1)), QVector3D(1.0f, 0.5f, 0));
}

void TestGeometryEngine::planeIndicesNumberTheBackSheet_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<QVector<int>>("expected");
    // A 2 x 2 grid has one cell: c = 0, d = 2.
    QTest::newRow("front only") << 1 << QVector<int>{0, 1, 2, 2, 1, 3};
    // The front cell is c, c+1, d and d, c+1, d+1. The back cell swaps the last two corners of
    // each triangle, which reverses the winding so that the sheet faces the other way.
    QTest::newRow("back only numbers from 0") << 2 << QVector<int>{0, 2, 1, 2, 3, 1};
    // With both sheets the back vertices follow the 2 * 2 = 4 front ones in the array, so each
    // back index is raised by 4: 0, 2, 1 becomes 4, 6, 5.
    QTest::newRow("both: back numbers from W*H") << 0 << QVector<int>{0, 1, 2, 2, 1, 3, 4, 6, 5, 6, 7, 5};
}

void TestGeometryEngine::planeIndicesNumberTheBackSheet()
{
    QFETCH(int, sides);
    QFETCH(QVector<int>, expected);
    QCOMPARE(indexList(GeometryEngine::planeIndices(QSize(2, 2), sides)), expected);
}

void TestGeometryEngine::planeTooSmallOrTooLargeIsEmpty()
{
    // A grid needs at least two columns and two rows to have a cell. Below that both functions
    // return an empty array.
    QVERIFY(GeometryEngine::planeVertices(1, 1, QSize(1, 5), 0).isEmpty());
    QVERIFY(GeometryEngine::planeIndices(QSize(5, 0), 1).isEmpty());
    // 2 x 200 x 200 vertices do not fit 16-bit indices; one sheet of 200 x 200 does.
    QVERIFY(GeometryEngine::planeVertices(1, 1, QSize(200, 200), 0).isEmpty());
    // A 16-bit index can address 65536 vertices. One sheet has 40000 and fits, while two have
    // 80000.
    QCOMPARE(vertexCount(GeometryEngine::planeVertices(1, 1, QSize(200, 200), 1)), 40000);
    // There are 99 * 99 cells with six indices each, 58806 in all.
    QCOMPARE(GeometryEngine::planeIndices(QSize(100, 100), 1).size() / 2, 58806);
}

void TestGeometryEngine::firstTriangleSetsASharedNormal()
{
    // Vertex 1 is shared by a triangle in z = 0 (normal +z) and one in x = 1 (normal +x).
    QByteArray vertices = packVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, -1}, {1, 1, -1}});
    const QByteArray indices = packIndices({0, 1, 2, 1, 3, 4});
    // The normals are written into the vertex array in place, over the marker values from
    // packVertices().
    GeometryEngine::computeFaceNormals(vertices, indices);
    QCOMPARE(normal(vertexAt(vertices, 0)), QVector3D(0, 0, 1));
    // The first triangle to reach a vertex decides its normal, and later ones leave it alone.
    // Averaging the two faces would give about (0.7, 0, 0.7) here, so the order of the triangles
    // matters.
    QCOMPARE(normal(vertexAt(vertices, 1)), QVector3D(0, 0, 1));
    QCOMPARE(normal(vertexAt(vertices, 3)), QVector3D(1, 0, 0));
    QCOMPARE(normal(vertexAt(vertices, 4)), QVector3D(1, 0, 0));
}

void TestGeometryEngine::loadObjTakesTheFirstShape()
{
    const QString path = writeFile(m_dir, "two.obj",
                                   "o first\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\n"
                                   "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nf 1/1/1 2/2/2 3/3/3\n"
                                   "o second\nv 5 5 5\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/2/2 4/4/4\n");
    // Loading only fills the arrays, and buffers are first made when drawing, so a null context is
    // enough.
    GeometryEngine engine(nullptr);
    engine.loadObj(path, QVector3D(0, -0.5f, 0));
    // Every position of the file is a vertex; the indices are those of the first shape only.
    QCOMPARE(vertexCount(engine.vertexData()), 4);
    QCOMPARE(indexList(engine.indexData()), (QVector<int>{0, 1, 2}));
    // Vertex 1 takes its texture coordinates and normal from the second vt and vn lines, as the
    // face entry 2/2/2 says. The offset moves its position from y = 0 to -0.5.
    const VertexData& v = vertexAt(engine.vertexData(), 1);
    QCOMPARE(position(v), QVector3D(1, -0.5f, 0));
    QVERIFY(qFuzzyCompare(v.texCoord[0], 0.3f));
    QVERIFY(qFuzzyCompare(v.texCoord[1], 0.4f));
    QCOMPARE(normal(v), QVector3D(0, 1, 0));
}

void TestGeometryEngine::loadObjWithoutTextureCoordinatesUsesXAndY()
{
    const QString path = writeFile(m_dir, "plain.obj",
                                   "v 0.25 0.75 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1//1 2//2 3//3\n");
    GeometryEngine engine(nullptr);
    engine.loadObj(path, QVector3D(10, 10, 10));
    const VertexData& v = vertexAt(engine.vertexData(), 0);
    // The fractions used here are exact in binary, so the values can be compared without a
    // tolerance.
    QCOMPARE(position(v), QVector3D(10.25f, 10.75f, 10));
    // The raw position, without the offset.
    QCOMPARE(v.texCoord[0], 0.25f);
    QCOMPARE(v.texCoord[1], 0.75f);
}

void TestGeometryEngine::loadObjThatFailsLeavesTheArrays_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("no shape") << QByteArray("v 0 0 0\nv 1 0 0\n") << true;
    QTest::newRow("empty file") << QByteArray() << true;
}

void TestGeometryEngine::loadObjThatFailsLeavesTheArrays()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, exists);
    const QString good = writeFile(m_dir, "good.obj", quadObj(-1, 0));
    GeometryEngine engine(nullptr);
    engine.loadObj(good, QVector3D());
    // These copies keep the old content whatever the engine does to its own arrays afterwards.
    const QByteArray vertices = engine.vertexData();
    const QByteArray indices = engine.indexData();
    // Makes sure that there is something to lose; otherwise the comparison below could pass on two
    // empty arrays.
    QCOMPARE(vertexCount(vertices), 4);
    const QString path = exists ? writeFile(m_dir, "bad.obj", text) : m_dir.filePath("absent.obj");
    // The offset differs from the first load, so even reloading the same positions would show in
    // the arrays.
    engine.loadObj(path, QVector3D(1, 1, 1));
    QCOMPARE(engine.vertexData(), vertices);
    QCOMPARE(engine.indexData(), indices);
}

void TestGeometryEngine::loadObjDropsTrianglesOutsideTheModel()
{
    // The second face names vertex 9 of a model of 4; without normals the faces light the model.
    const QString path = writeFile(m_dir, "outside.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 9 3\nf 2 4 3\n");
    GeometryEngine engine(nullptr);
    engine.loadObj(path, QVector3D());
    const QVector<int> list = indexList(engine.indexData());
    // The model has four positions, so the valid indices are 0 to 3. An index of 8, from the face
    // that names vertex 9, would point past the end of the vertex array.
    for (const int i : list)
        QVERIFY(i < 4);
    // Without vn lines the normal comes from the face 1 2 3: (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    QCOMPARE(normal(vertexAt(engine.vertexData(), 0)), QVector3D(0, 0, 1));
}

void TestGeometryEngine::membufReadsInPlace()
{
    // The buffer reads these bytes where they are, so the array must outlive both the buffer and
    // the stream.
    const QByteArray bytes("one two");
    Filter3dEngine::membuf buffer(bytes.constData(), size_t(bytes.size()));
    std::istream stream(&buffer);
    std::string a, b, c;
    stream >> a >> b;
    QCOMPARE(QByteArray::fromStdString(a + "|" + b), QByteArray("one|two"));
    // The third read fails because the buffer ends at the given size, so the stream reports its
    // end and does not run on past the text.
    QVERIFY(!(stream >> c));
}

void TestGeometryEngine::drawsUnderX()
{
    DMX_REQUIRE_XVFB();
    // Runs the OpenGL checks as one case of this test: a failure in the child run makes this case
    // fail. The X server offers a 640 x 480 screen with 24-bit colour.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("640x480x24"), {QString::fromLatin1(ChildSwitch)}));
}

int main(int argc, char** argv)
{
    // argc is tested first, so argv[1] is read only when there is one. The switch has to be the
    // first argument and match exactly.
    const bool child = argc >= 2 && qstrcmp(argv[1], ChildSwitch) == 0;
    return TestSupport::mainWithChild<TestGeometryEngine>(
            argc, argv, child,
            [](char** args) {
                GlChecks checks;
                // The checks get the program name alone. Qt Test reads its own options from the
                // argument list and would reject the child switch as unknown.
                char* arguments[] = {args[0]};
                return QTest::qExec(&checks, 1, arguments);
            },
            nullptr, nullptr);
}

#include "tst_geometryengine.moc"
