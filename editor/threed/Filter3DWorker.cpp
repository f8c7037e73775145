/*
 * Renders a photo on a 3D object off screen with OpenGL and lays the result over a background.
 * process() drives the rest: it makes a context, uploads the photo and a normal map, sizes a
 * canvas from cameraDistance() and frameFactor(), sets the shader uniforms, lets buildGeometry()
 * fill one or two meshes, and draws them tile by tile. Meshes hand their own texture settings to
 * drawMeshes() through a properties map. GL objects need their context current from creation to
 * deletion, which fixes the order of the clean-up. If no context can be had, the photo comes back
 * unchanged.
 */
#include "editor/threed/Filter3DWorker.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/render/PaintBackgroundBrush.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/ImageUtil.h"
#include "image/Image.h"
#include "editor/filter/StoredValue.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/render/GeometryEngine.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "editor/threed/PageCurlMeshes.h"
#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtMath>

#include <cmath>
#include <cstring>
#include <memory>

using Filter3dEngine::GeometryEngine;

namespace {

constexpr int kTileSize = 1024;
constexpr qint64 MaxShaderBytes = 1 << 20;
// Fixed-function lighting; absent from the core headers Qt includes.
constexpr GLenum kGlLighting = 0x0B50;

QString shaderPath(const char* name)
{
    return toResourceUrl(QStringLiteral(":/res/shader/") + QLatin1String(name));
}

bool readText(const char* name, QByteArray* text)
{
    *text = RegularFile::read(shaderPath(name), MaxShaderBytes, false);
    // Tests for null, not for empty: a text that is empty but not null counts as read.
    return !text->isNull();
}

// The frame factor M of a mode: how much larger than the photo the render canvas is.
float frameFactor(int mode)
{
    // process() multiplies this by the camera distance. A square photo in mode 2 gives 2.3 * 0.5,
    // so the canvas is about 1.15 times the photo's side.
    switch (mode) {
    case 1: case 2: case 3: case 4: case 7: return 0.5f;
    case 6: return 0.7f;
    default: return 1.2f;
    }
}

// Stored values come back from macros and presets: kept within the panels' ranges (widened to
// take 0, which a missing key reads as).
int storedInt(const QVariantMap& parameters, const char* key, int low, int high)
{
    return StoredValue::integer(parameters, key, 0, low, high);
}

int rotation(const QVariantMap& parameters, const char* key)
{
    return storedInt(parameters, key, -180, 180);
}

// The photo's centred square as a texture rectangle.
QRectF centredSquare(double a)
{
    // For a = 2 this is x 0.25, width 0.5 at full height; for a = 0.5 it is y 0.25, height 0.5 at
    // full width.
    if (a > 1)
        return QRectF((1 - 1 / a) / 2, 0, 1 / a, 1);
    return QRectF(0, (1 - a) / 2, 1, a);
}

void postNoOpenGlMessage()
{
    if (!qGuiApp)
        return;
    // The active window's geometry is read on the thread that owns the windows.
    QMetaObject::invokeMethod(qGuiApp, []() {
        // Called from another thread, this body is queued and runs later, so the render returns
        // without waiting for it. The position falls back from a visible focus window to the
        // primary screen, then to (0, 0).
        const QWindow* window = QGuiApplication::focusWindow();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QPoint centre = window && window->isVisible()
                                      ? window->mapToGlobal(QPoint(window->width() / 2, window->height() / 2))
                                      : (screen ? screen->geometry().center() : QPoint());
        CoToastHolder::postMessage(centre, QCoreApplication::translate("Filter3DWorker", "gpu/opengl3derror"), true, 0);
    });
}

// fold(v, n): the photo mirrored at its edges.
int fold(int v, int n)
{
    // With n = 10, -3 gives 3, 10 gives 9 and 12 gives 20 - 12 - 1 = 7. The mirror image holds for
    // v from -n to 2n - 1; maskToCircle() stays in that range because its shift is at most one
    // full side.
    int a = std::abs(v);
    if (a >= n)
        a = (2 * n - (a % (2 * n)) - 1) % n;
    return a;
}

} // namespace

Filter3DWorker::Filter3DWorker() = default;

Filter3DWorker::~Filter3DWorker()
{
    // QOpenGLShaderProgram does not own shaders passed to addShader(), so the worker deletes them.
    // After a completed process() both pointers are already null.
    delete m_fragmentShader;
    delete m_vertexShader;
}

bool Filter3DWorker::compileShaders()
{
    // Needs a current context, as the shaders belong to it. A kept pair is reused without a look
    // at its context, so process() must delete both before its context goes.
    if (m_vertexShader && m_fragmentShader)
        return true;
    QByteArray lightInclude, fragment, vertex;
    if (!readText("lightinc.frag", &lightInclude) || !readText("diffusemap.frag", &fragment) ||
        !readText("diffusemap.vert", &vertex))
        return false;
    delete m_fragmentShader;
    delete m_vertexShader;
    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment);
    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex);
    // The light code is put in front of the fragment source, so that its declarations are known
    // before they are used.
    const bool fragmentOk = m_fragmentShader->compileSourceCode(lightInclude + fragment);
    const bool vertexOk = m_vertexShader->compileSourceCode(vertex);
    return fragmentOk && vertexOk;
}

float Filter3DWorker::cameraDistance(int mode, double aspect)
{
    // The result is negative: the object is moved along -Z, away from the eye at the origin. For
    // photos taller than wide the distance grows, as the view narrows sideways: mode 2 at a = 0.5
    // gives -2.3 / 0.5 = -4.6. The default formula handles the aspect itself; a = 2 gives -1.35.
    const float a = float(aspect);
    float base;
    switch (mode) {
    case 1: case 7: base = -2.7f; break;
    case 2: base = -2.3f; break;
    case 3: base = -3.2f; break;
    case 4: base = -3.0f; break;
    case 6: base = -2.8f; break;
    case 8: base = -1.8f; break;
    default: return -1.0f - 0.7f / a;
    }
    return a >= 1 ? base : base / a;
}

int Filter3DWorker::buildGeometry(GeometryEngine* first, GeometryEngine* second, const QVariantMap& parameters,
                                  double aspect)
{
    // Fills one or both engines and returns how many are to be drawn; 0 makes process() skip the
    // drawing. The meshes' properties take effect later, in drawMeshes(), where they override the
    // uniforms set for the whole render.
    const double a = aspect;
    const int mode = storedInt(parameters, "mode", -1000, 1000);
    switch (mode) {
    case 0: {
        const int t = storedInt(parameters, "thickness", 0, 100);
        // The front is scaled so that its longer side is 1. With t = 50 and a = 2, D is 0.11 and d
        // is 0.055, so w0 = 0.89 and h0 = 0.39, giving a width of 1 and a height of about 0.44. As
        // D is at most 0.21 and d shrinks with the shorter side, w0 and h0 stay positive and the
        // division is sound.
        const double D = t * 0.2 / 100 + 0.01;
        const double d = a <= 1 ? a * D : D / a;
        const double w0 = (a <= 1 ? a : 1) - 2 * d, h0 = (a <= 1 ? 1 : 1 / a) - 2 * d;
        const double width = w0 > h0 ? 1 : w0 / h0, height = w0 > h0 ? h0 / w0 : 1;
        first->initBox(float(width), float(height), float(d), float(d), float(qMin(0.01, d / 2)), QRectF(0, 0, 1, 1));
        return 1;
    }
    case 1:
        first->initSphere(1.0f, 80, 80);
        first->properties.insert(QStringLiteral("texCoordScale"), QVector2D(2, 2));
        return 1;
    case 2: {
        // The panel keeps the edge radius below half the cube's side.
        const float radius = storedInt(parameters, "roundness", 0, 30) / 100.0f;
        switch (storedInt(parameters, "cubetype", -1000, 1000)) {
        case 1: first->initFrameCube(1, 1, 1, 1.0f / 3, radius, QRectF(0, 0, 1, 1)); break;
        case 2: first->initQuadrantCube(1, 1, 1, radius); break;
        case 3:
            first->initCube(1, 1, 1, radius);
            // The circle texture carries the photo's shift itself.
            first->properties.insert(QStringLiteral("texOffset"), QVector2D(0, 0));
            break;
        default: first->initCube(1, 1, 1, radius); break;
        }
        return 1;
    }
    case 3:
        first->initTorus(0.9f, 0.3f, 80, 80);
        first->properties.insert(QStringLiteral("texCoordScale"), QVector2D(2, 2));
        return 1;
    case 4: {
        // Maps 0 to 100 onto 0.8 to 1.6; a stored 50 gives 1.2. Side and base must get the same
        // value to fit together.
        const float e = float(storedInt(parameters, "height", 0, 100) * 0.8 / 100 + 0.8);
        first->initConeSide(0, 0.8f, 80, 80, e);
        second->initConeBase(0.8f, 80, 80, e);
        first->properties.insert(QStringLiteral("texCoordScale"), QVector2D(2, 1));
        // Set although it equals the default: uniforms persist between draws, so the base would
        // otherwise take over the side's (2, 1).
        second->properties.insert(QStringLiteral("texCoordScale"), QVector2D(1, 1));
        return 2;
    }
    case 6:
        first->loadObj(QStringLiteral(":/res/shader/teapot.obj"), QVector3D(0, -0.5f, 0));
        return 1;
    case 7:
        // The two vectors hold the size and corner of the photo's centred square, the same numbers
        // centredSquare() yields: a = 2 gives (0.5, 1) and (0.25, 0).
        if (a > 1)
            first->initBadge(1.0f, 80, 80, QVector2D(float(1 / a), 1), QVector2D(float((1 - 1 / a) / 2), 0));
        else
            first->initBadge(1.0f, 80, 80, QVector2D(1, float(a)), QVector2D(0, float((1 - a) / 2)));
        return 1;
    case 8:
        first->initBox(1, 1, 0.1f, 0.1f, 0.05f, centredSquare(a));
        return 1;
    default:
        // The pages of the curl panel (10 to 16); nothing for any other mode.
        return Filter3dEngine::PageCurlMeshes::build(first, second, parameters, a);
    }
}

void Filter3DWorker::setLightUniforms(QOpenGLShaderProgram* program, const QVariantMap& parameters)
{
    // A missing "lights" entry gives an empty map, so the four values read as 0.
    const QVariantMap lights = parameters.value(QStringLiteral("lights")).toMap();
    int b = storedInt(lights, "brightness", 0, 100);
    const int intensity = storedInt(lights, "intensity", 0, 100);
    const int direction = storedInt(lights, "direction", -180, 180);
    const int shininess = storedInt(lights, "shininess", 0, 300);
    const int mode = storedInt(parameters, "mode", -1000, 1000);

    program->setUniformValue("lightCount", 1);
    program->setUniformValue("light_type", 1);
    program->setUniformValue("light_position", QVector3D(0, 0, 0));
    program->setUniformValue("light_cutOffAngle", 100.0f);

    // These starting values hold for the modes that change only one of them or neither: mode 4
    // keeps z, modes 0 to 2 keep the angle, and mode 7 keeps both.
    float z = -0.5f;
    int angle = direction + 225;
    switch (mode) {
    case 0: case 1: z = -1.5f; break;
    case 2: z = -1.0f; break;
    case 4: angle = direction + 55; break;
    // The product is cut to an integer after clamping, so it may pass 100: a brightness of 50
    // becomes 70 and one of 100 becomes 140, an ambient factor of 1.4.
    case 7: b = int(b * 1.4); break;
    case 8: b = int(b * 1.4); angle = direction + 175; break;
    case 10: case 11: z = -2.0f; angle = direction + 135; break;
    default: z = -2.0f; break;
    }
    // (1, 0, z) turned by the angle about the Z axis, as a row vector times the rotation.
    const double A = qDegreesToRadians(double(angle));
    // In mode 0 with direction 0 the angle is 225 degrees, which gives about (-0.71, 0.71, -1.5).
    program->setUniformValue("light_direction", QVector3D(float(std::cos(A)), float(-std::sin(A)), z));
    program->setUniformValue("light_intensity", intensity / 100.0f);
    program->setUniformValue("light_color", QVector3D(1, 1, 1));
    program->setUniformValue("ka", QVector3D(b / 100.0f, b / 100.0f, b / 100.0f));
    program->setUniformValue("ks", QVector3D(0.01f, 0.01f, 0.01f));
    program->setUniformValue("shininess", float(shininess));
}

void Filter3DWorker::drawMeshes(GeometryEngine* const* engines, QOpenGLShaderProgram* program, int count)
{
    for (int i = 0; i < count; ++i) {
        GeometryEngine* engine = engines[i];
        const QVariantMap& properties = engine->properties;
        // A property that is absent leaves the uniform as it stands, including a value set by the
        // previous mesh or the previous tile. With two meshes, a key set on one therefore has to
        // be set on the other too.
        const auto scale = properties.constFind(QStringLiteral("texCoordScale"));
        if (scale != properties.constEnd())
            program->setUniformValue("texCoordScale", scale.value().value<QVector2D>());
        const auto offset = properties.constFind(QStringLiteral("texOffset"));
        if (offset != properties.constEnd())
            program->setUniformValue("texOffset", offset.value().value<QVector2D>());
        const auto back = properties.constFind(QStringLiteral("backColor"));
        if (back != properties.constEnd())
            program->setUniformValue("backColor", back.value().toFloat());
        engine->drawGeometry(program, GL_TRIANGLES, 8);
        // A later draw reuses whatever buffers are bound: with two meshes each uploads again.
        if (count > 1)
            engine->releaseBuffers();
    }
}

QImage Filter3DWorker::readNormalMap(const QString& path)
{
    const QImage map = IMG::loadImage(path);
    // Turned upside down like the photo texture, so that both answer to the same texture
    // coordinates. A null image is handed on for the caller to test.
    return map.isNull() ? map : map.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
}

QImage Filter3DWorker::maskToCircle(const QImage& source, int offsetX, int offsetY, const QColor& colour)
{
    const QImage photo = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = photo.width(), height = photo.height();
    QImage mask(photo.size(), QImage::Format_ARGB32_Premultiplied);
    if (photo.isNull() || mask.isNull())
        return QImage();
    // Black marks the ellipse where the photo shows, white the surroundings; the antialiased rim
    // gives the grey steps between them.
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(0, 0, width - 1, height - 1));
    }
    // The shift is a percentage of the side: 25 on a width of 800 moves the photo by 200 pixels.
    // The 64-bit product keeps large sides from overflowing.
    const int dx = int(qint64(offsetX) * width / 100), dy = int(qint64(offsetY) * height / 100);
    const quint32 fill = colour.rgba();
    QImage result(photo.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        const auto* sourceRow = reinterpret_cast<const quint32*>(photo.constScanLine(fold(y + dy, height)));
        const auto* maskRow = reinterpret_cast<const quint32*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = sourceRow[fold(x + dx, width)];
            const int r = qRed(maskRow[x]);
            // The mask's red value becomes a weight from 0 to 100: 255 gives 100, and 128 on the
            // rim gives 50. Inside the ellipse the pixel is taken over without blending.
            out[x] = r == 0 ? pixel : ColorUtil::blendPixel(pixel, fill, 0, r * 100 / 255);
        }
    }
    return result;
}

QImage Filter3DWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    auto program = std::make_unique<QOpenGLShaderProgram>();
    QOffscreenSurface* surface = Filter3dEngine::OpenglSurfaceContainer::instance()->surface();

    const int rotateX = rotation(parameters, "rotateX");
    const int rotateY = rotation(parameters, "rotateY");
    const int rotateZ = rotation(parameters, "rotateZ");
    int offsetX = storedInt(parameters, "offsetX", -100, 100);
    int offsetY = storedInt(parameters, "offsetY", -100, 100);
    const int distance = storedInt(parameters, "distance", 0, 100);
    const int mode = storedInt(parameters, "mode", -1000, 1000);
    const bool display = parameters.value(QStringLiteral("display")).toBool();
    const QString path = parameters.value(QStringLiteral("path")).toString();
    const int cubeType = storedInt(parameters, "cubetype", -1000, 1000);
    // This copy is the fallback: if the shaders, the photo texture, the meshes or the canvas fail,
    // it goes through the cutting and background steps in place of a render.
    QImage working = image.copy();

    // Every render makes its own context with the shared surface's format.
    auto context = std::make_unique<QOpenGLContext>();
    // The format has to be set before create(), and it has to match the surface for makeCurrent()
    // to work with it.
    if (surface)
        context->setFormat(surface->requestedFormat());
    if (!surface || !context->create()) {
        context.reset();
        program.reset();
        postNoOpenGlMessage();
        return image;
    }

    QImage textureImage = mode == 2 && cubeType == 3
                                  ? maskToCircle(image, offsetX, offsetY,
                                                 parameters.value(QStringLiteral("color")).value<QColor>())
                                  : image;

    if (!context->makeCurrent(surface)) {
        context.reset();
        program.reset();
        postNoOpenGlMessage();
        return image;
    }
    QOpenGLFunctions* gl = context->functions();
    // The engines are made once the context is current, and are reset further down before it is
    // released.
    auto first = std::make_unique<GeometryEngine>(context.get());
    auto second = std::make_unique<GeometryEngine>(context.get());
    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxSize = qMax(1, int(maxSize));

    // OpenGL reads rows from the bottom; the texture is capped at the driver's largest size.
    textureImage = textureImage.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    if (textureImage.width() > maxSize || textureImage.height() > maxSize) {
        const qint64 w = textureImage.width(), h = textureImage.height();
        // Scales the longer side to the limit and the other in proportion: with a limit of 16384,
        // 20000 x 10000 becomes 16384 x 8192. The lower bound of 1 keeps a very thin photo from
        // losing a side, and 64 bits hold the product.
        const QSize size = w > h ? QSize(maxSize, qMax<qint64>(1, maxSize * h / w))
                                 : QSize(qMax<qint64>(1, maxSize * w / h), maxSize);
        textureImage = textureImage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // Null only when the driver refuses even a picture that can no longer be halved.
    std::unique_ptr<QOpenGLTexture> photoTexture(Filter3dEngine::createTexture(textureImage, false));

    // Normal-map paths come from stored actions: read through the one picture reader.
    QImage normalImage;
    if (!path.isEmpty()) {
        normalImage = readNormalMap(path);
    } else {
        // Without a path a uniform grey map is used, so that the shader's second texture still has
        // something to read.
        normalImage = QImage(512, 512, QImage::Format_RGBA8888);
        normalImage.fill(QColor(128, 128, 128, 255));
    }
    // A map that does not load stays empty and the render goes on.
    std::unique_ptr<QOpenGLTexture> normalTexture(normalImage.isNull() ? nullptr
                                                                       : Filter3dEngine::createTexture(normalImage, true));

    // The canvas: the photo's size times the mode's frame, within the largest texture size.
    const int texW = qMax(1, textureImage.width()), texH = qMax(1, textureImage.height());
    // Taken from the texture after any downscaling, so that the camera, the canvas and the meshes
    // share one aspect ratio.
    const double a = double(texW) / texH;
    const float L = cameraDistance(mode, a);
    const float N = std::abs(L) * frameFactor(mode);
    int P = int(N * texW), Q = int(N * texH);
    // With a limit of 4096, a 4000 x 2000 photo in mode 0 has N of about 1.62 and would need 6480
    // x 3240; the canvas becomes 4096 x 2048. Both sides shrink together, since the projection is
    // built for the aspect a.
    if (P > maxSize || Q > maxSize) {
        if (P > Q) {
            P = maxSize;
            Q = int(maxSize / a);
        } else {
            Q = maxSize;
            P = int(maxSize * a);
        }
    }
    P = qMax(1, P);
    Q = qMax(1, Q);

    gl->glDisable(kGlLighting);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Reads away the error that disabling lighting raises in a context without the fixed-function
    // pipeline.
    gl->glGetError();

    QMatrix4x4 projection;
    projection.setToIdentity();
    projection.perspective(45.0f, float(a), 0.1f, 1000.0f);

    // The order matters: compileShaders() creates the two shaders that addShader() takes, and
    // uniforms can be set only on a linked and bound program.
    if (photoTexture && compileShaders() && program->addShader(m_fragmentShader) && program->addShader(m_vertexShader) &&
        program->link() && program->bind()) {
        program->setUniformValue("diffuseTexture", 0);
        program->setUniformValue("normalTexture", 1);
        // These modes start from a shifted texture: with a stored offset of 20, mode 6 uses 70,
        // thus 0.7. The sum may leave the -100 to 100 range of the stored values.
        if (mode == 6)
            offsetX += 50;
        if (mode == 1)
            offsetY -= 50;
        program->setUniformValue("texOffset", QVector2D(offsetX / 100.0f, offsetY / 100.0f));

        // Each step post-multiplies: a vertex turns about Y, then X, then Z, then moves.
        QMatrix4x4 model;
        model.setToIdentity();
        // Distance moves the object further back: 50 in mode 2 with a wide photo gives -2.3 - 5 =
        // -7.3. The canvas size above depends on L alone, so a larger distance makes the object
        // smaller on an unchanged canvas.
        model.translate(0, 0, L - distance / 10.0f);
        model.rotate(float(-rotateZ), 0, 0, 1);
        model.rotate(float(rotateX), 1, 0, 0);
        model.rotate(float(mode == 1 ? rotateY - 180 : rotateY), 0, 1, 0);

        program->setUniformValue("mvp_matrix", projection * model);
        program->setUniformValue("modelMatrix", model);
        program->setUniformValue("modelNormalMatrix", model.normalMatrix());
        program->setUniformValue("normalScale", QVector2D(1, 1));
        program->setUniformValue("texCoordScale", QVector2D(1, 1));
        program->setUniformValue("eyePosition", QVector3D(0, 0, 0));
        program->setUniformValue("backColor", 0.0f);
        setLightUniforms(program.get(), parameters);

        const int meshes = buildGeometry(first.get(), second.get(), parameters, a);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glEnable(GL_CULL_FACE);

        // The canvas is drawn through one 1024 x 1024 framebuffer per tile.
        const int columns = (P + kTileSize - 1) / kTileSize, rows = (Q + kTileSize - 1) / kTileSize;
        QImage result(P, Q, QImage::Format_RGBA8888_Premultiplied);
        if (meshes > 0 && !result.isNull()) {
            result.fill(Qt::transparent);
            plan.addNumberedSteps("draw", columns * rows, 10);
            plan.update();
            GeometryEngine* engines[2] = {first.get(), second.get()};

            QOpenGLFramebufferObjectFormat format;
            format.setInternalTextureFormat(GL_RGBA);
            format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            format.setMipmap(false);
            format.setSamples(2);
            format.setTextureTarget(GL_TEXTURE_2D);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    // A new framebuffer per tile, freed at the end of the loop body, so only one
                    // is held at a time.
                    auto fbo = std::make_unique<QOpenGLFramebufferObject>(kTileSize, kTileSize, format);
                    fbo->bind();
                    gl->glEnable(GL_TEXTURE_2D);
                    photoTexture->bind(0);
                    if (normalTexture)
                        normalTexture->bind(1);
                    // Binding a texture to unit 1 leaves that unit active, so unit 0 is selected
                    // again before drawing.
                    gl->glActiveTexture(GL_TEXTURE0);
                    gl->glFrontFace(GL_CCW);
                    // The viewport spans the whole canvas and is moved so that this tile's part
                    // falls into the framebuffer. Its origin is at the bottom, so the rows are
                    // lined up with the top edge: for Q = 1500, row 0 starts at y = -476 and ends
                    // at 1024, and row 1 starts at 548 and leaves the last 476 lines in the upper
                    // part.
                    gl->glViewport(-kTileSize * c, kTileSize - Q + kTileSize * r, P, Q);
                    gl->glClearColor(0, 0, 0, 0);
                    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    drawMeshes(engines, program.get(), meshes);
                    // toImage() returns the rows from the top, so row 0 of the tile is the canvas
                    // row at r * 1024.
                    const QImage tile = fbo->toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                    fbo->release();
                    photoTexture->release(0);
                    if (normalTexture)
                        normalTexture->release(1);
                    gl->glActiveTexture(GL_TEXTURE0);
                    const int top = kTileSize * r, left = kTileSize * c;
                    // Tiles at the right and bottom edge are used in part: with P = 1150 the
                    // second column supplies 126 pixels per row.
                    const int copyRows = qMin(kTileSize, Q - top), copyColumns = qMin(kTileSize, P - left);
                    // Both images have 4 bytes per pixel in the same format, so rows can be copied
                    // as they are.
                    for (int row = 0; row < copyRows && row < tile.height(); ++row)
                        std::memcpy(result.scanLine(top + row) + size_t(left) * 4, tile.constScanLine(row),
                                    size_t(qMin(copyColumns, tile.width())) * 4);
                    const auto range = plan.beginStep("draw", r * columns + c);
                    setProgress(int(range.second));
                }
            }
            working = result;
        }
        program->release();
        photoTexture->release();
    }

    // Shaders are made anew on every render; GL objects go while the context is current.
    delete m_fragmentShader;
    // compileShaders() takes non-null pointers for usable shaders, so they must not outlive this
    // context.
    m_fragmentShader = nullptr;
    delete m_vertexShader;
    m_vertexShader = nullptr;
    photoTexture.reset();
    normalTexture.reset();
    first.reset();
    second.reset();
    program.reset();
    context->doneCurrent();
    context.reset();

    // A preview keeps the object centred; a result is cut tightly to it.
    working = working.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect opaque = opaqueBoundingRect(working);
    QImage cut;
    QRect background;
    if (display) {
        // Cuts the same amount from opposite sides, so the canvas centre stays the centre. In a
        // canvas 100 wide with the object from 10 to 69, the margins are 10 and 30, so 10 go from
        // each side and 80 remain.
        const int s = qMin(opaque.left(), working.width() - 1 - opaque.right());
        const int t = qMin(opaque.top(), working.height() - 1 - opaque.bottom());
        cut = working.copy(s, t, working.width() - 2 * s, working.height() - 2 * t);
        // The background gets the object's rectangle within the cut picture, as the preview may
        // still have empty margins around it; in a result the two coincide.
        background = opaqueBoundingRect(cut);
    } else {
        cut = working.copy(opaque);
        background = cut.rect();
    }

    QImage final(cut.size(), QImage::Format_ARGB32_Premultiplied);
    if (final.isNull())
        return image;
    // Painted before the cut picture, so that it shows through wherever the render is transparent.
    paintBackgroundBrush(this, &final, parameters, background);
    {
        QPainter painter(&final);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, cut);
    }
    setProgress(progressTo);
    return final;
}
