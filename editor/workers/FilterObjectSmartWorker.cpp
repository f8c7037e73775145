/*
 * Draws a generated object, such as a soft polygon, a rainbow ring or a lit 3D model, into a
 * transparent picture of the requested size. process bounds the size, looks up a renderer by the
 * "name" parameter and lets it paint; the source picture is not used. The polygon and ring are
 * pure QPainter work. Models are rendered through a private OpenGL context in tiles, one pass per
 * material, and the passes are painted over each other. The two shader pointers are the state a
 * model render changes on the worker, and they are null again when it ends.
 */
#include "editor/workers/FilterObjectSmartWorker.h"

#include "common/pickers/CoGradientData.h"
#include "common/shell/Resources.h"
#include "editor/render/GeometryEngine.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "common/fs/RegularFile.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>
#include <QTransform>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Red, green and blue of the rainbow ring's hundred colours, violet to violet through red.
const unsigned char kRainbow[100][3] = {
    {163, 0, 206}, {157, 0, 210}, {150, 0, 215}, {141, 0, 219}, {133, 0, 223},
    {125, 0, 227}, {116, 0, 230}, {107, 0, 233}, {98, 12, 236},  {88, 24, 239},
    {78, 35, 241}, {68, 46, 243}, {58, 57, 245}, {48, 67, 246}, {37, 77, 247},
    {25, 87, 248}, {13, 97, 249}, {2, 106, 249}, {0, 115, 249}, {0, 124, 248},
    {0, 132, 248}, {0, 140, 247}, {0, 149, 245}, {0, 156, 244}, {0, 163, 242},
    {0, 170, 240}, {0, 177, 237}, {0, 183, 235}, {0, 189, 231}, {0, 195, 228},
    {0, 200, 224}, {0, 205, 221}, {0, 210, 216}, {0, 215, 212}, {0, 219, 207},
    {0, 223, 202}, {0, 227, 196}, {0, 230, 191}, {2, 234, 185}, {13, 236, 178},
    {25, 239, 172}, {36, 241, 165}, {47, 243, 158}, {58, 245, 150}, {69, 246, 143},
    {79, 247, 134}, {89, 248, 126}, {98, 249, 118}, {108, 249, 109}, {116, 249, 99},
    {125, 248, 90}, {133, 248, 80}, {142, 246, 70}, {149, 245, 60}, {157, 243, 49},
    {164, 241, 38}, {171, 239, 26}, {178, 237, 15}, {184, 233, 3},  {190, 231, 0},
    {196, 227, 0}, {202, 223, 0}, {207, 220, 0}, {211, 216, 0}, {215, 211, 0},
    {220, 206, 0}, {223, 201, 0}, {227, 196, 0}, {230, 190, 0}, {234, 184, 0},
    {236, 178, 0}, {239, 171, 0}, {241, 164, 0}, {244, 156, 0}, {245, 149, 0},
    {247, 141, 0}, {247, 133, 0}, {248, 125, 0}, {249, 116, 0}, {249, 107, 1},
    {249, 98, 12}, {248, 88, 24}, {247, 78, 35}, {246, 68, 46}, {245, 58, 57},
    {243, 47, 68}, {241, 36, 78}, {239, 25, 87}, {236, 13, 97}, {233, 2, 106},
    {230, 0, 115}, {227, 0, 124}, {223, 0, 133}, {219, 0, 141}, {215, 0, 149},
    {210, 0, 156}, {205, 0, 163}, {200, 0, 170}, {195, 0, 177}, {189, 0, 183},
};

// A stored number as a finite real; NaN, infinities and non-numbers read as fallback.
double realValue(const QVariant& value, double fallback = 0.0)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

// Truncates toward zero, so 2.9 reads as 2. The clamp comes first because converting a double
// beyond int's range is undefined.
int intValue(const QVariant& value, int fallback = 0)
{
    const double number = realValue(value, fallback);
    return int(std::clamp(number, -1.0e9, 1.0e9));
}

// Tells real numeric types from text. A numeric string is not a number here, so colorValue hands
// it to the colour conversion instead of reading it as packed RGB.
bool isNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Gradient stops outside 0 .. 1 are left out, as QGradient would drop them.
void addStop(QGradient& gradient, double position, const QColor& colour)
{
    if (std::isfinite(position) && position >= 0.0 && position <= 1.0)
        gradient.setColorAt(position, colour);
}

// Builds a mask colour: in the ring's opacity and gap gradients the alpha is what counts, not the
// black.
QColor black(int alpha)
{
    return QColor(0, 0, 0, std::clamp(alpha, 0, 255));
}

// Side of the square framebuffer a model is drawn into piece by piece, so a large picture needs no
// framebuffer of its full size.
constexpr int kTileSize = 1024;
constexpr GLenum kGlLighting = 0x0B50;
// Texture passes beyond this many are not drawn: each one renders the whole model again.
constexpr int kMaxPasses = 16;
// Model files are read whole; anything larger is not one of the presets' models.
constexpr qint64 kMaxModelBytes = qint64(64) << 20;

// A file the preset names beside itself, read only when it is a regular file of model size:
// a stored object's parameters may name a pipe or a device.
QString modelFile(const QString& folder, const QString& name, qint64 maxBytes)
{
    // An empty result stands for "no usable file", whether the name is missing, the file is not
    // regular or it is too large; a file of exactly maxBytes still passes.
    if (name.isEmpty())
        return QString();
    const QString path = folder + name;
    const QFileInfo info(toResourceUrl(path));
    return info.isFile() && info.size() <= maxBytes ? path : QString();
}

} // namespace

// The keys must match the "name" parameter exactly. Teapot and earth share one renderer, since
// their differences come from the parameters. The surface belongs to the shared container, which
// is why the destructor leaves it alone.
FilterObjectSmartWorker::FilterObjectSmartWorker()
{
    m_renderers.insert(QStringLiteral("singlepoly"), &FilterObjectSmartWorker::renderSinglePoly);
    m_renderers.insert(QStringLiteral("rainbowring"), &FilterObjectSmartWorker::renderRainbowRing);
    m_renderers.insert(QStringLiteral("teapot"), &FilterObjectSmartWorker::renderModel);
    m_renderers.insert(QStringLiteral("earth"), &FilterObjectSmartWorker::renderModel);
    m_surface = Filter3dEngine::OpenglSurfaceContainer::instance()->surface();
}

FilterObjectSmartWorker::~FilterObjectSmartWorker()
{
    // Normally both are null by now, because renderModel deletes and clears them at its end;
    // deleting null does nothing.
    delete m_vertexShader;
    delete m_fragmentShader;
}

// Turns a requested size into one that can be allocated, shrinking but not enlarging. Negative
// sides count by their length, and a non-finite side gives 0 x 0, from which process returns a
// null image.
QSize FilterObjectSmartWorker::pictureSize(const QSizeF& size)
{
    double w = std::abs(size.width());
    double h = std::abs(size.height());
    if (!std::isfinite(w) || !std::isfinite(h))
        return QSize(0, 0);
    // Shrunk as a whole, so the shape keeps its proportions.
    double scale = 1.0;
    if (w > MaxSide)
        scale = std::min(scale, MaxSide / w);
    if (h > MaxSide)
        scale = std::min(scale, MaxSide / h);
    const double area = w * h * scale * scale;
    // The root splits the reduction over both sides: an area four times the limit halves width and
    // height.
    if (area > double(MaxPixels))
        scale *= std::sqrt(double(MaxPixels) / area);
    w *= scale;
    h *= scale;
    QSize result = QSizeF(w, h).toSize();
    // Rounding both sides up can pass the pixel limit again by a little, so the height is cut to
    // what the width leaves room for.
    if (qint64(result.width()) * result.height() > MaxPixels)
        result = QSize(std::min(result.width(), MaxSide), int(MaxPixels / std::max(1, result.width())));
    return result;
}

// Accepts a QColor, a packed RGB number or text that converts to a colour. Text that names no
// colour, and types that do not convert, give an invalid QColor, which the caller must replace.
QColor FilterObjectSmartWorker::colorValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (isNumber(value)) {
        const double number = realValue(value, 0.0);
        // Packed numbers lose any alpha and become opaque: 16711680 is 0xff0000, pure red.
        // Negative numbers clamp to 0, which is black.
        const quint32 rgb = quint32(qint64(std::clamp(number, 0.0, 4294967295.0)));
        return QColor::fromRgb(rgb | 0xff000000u);
    }
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

QRgb FilterObjectSmartWorker::rainbowColor(int index)
{
    const unsigned char* c = kRainbow[std::clamp(index, 0, 99)];
    return qRgb(c[0], c[1], c[2]);
}

QImage FilterObjectSmartWorker::process(const QImage& source, const QVariantMap& request, int progressFrom,
                                        int progressTo)
{
    Q_UNUSED(source)
    Q_UNUSED(progressFrom)
    Q_UNUSED(progressTo)
    const QSize size = pictureSize(request.value(QStringLiteral("rect")).toRectF().size());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, and the renderers blend onto what is there. An unknown
    // name therefore returns this fully transparent picture.
    image.fill(0);
    const QVariantMap parameters = request.value(QStringLiteral("parameters")).toMap();
    const Renderer renderer = m_renderers.value(parameters.value(QStringLiteral("name")).toString(), nullptr);
    if (renderer)
        renderer(image, parameters, this);
    return image;
}

// Places the corners by turning one top point around the centre, then rounds each corner with a
// quadratic curve. The radius follows the height alone, so a wide target keeps empty sides and a
// narrow one clips the shape. With one or two sides the outline encloses no area.
void FilterObjectSmartWorker::renderSinglePoly(QImage& target, const QVariantMap& parameters,
                                               FilterObjectSmartWorker* worker)
{
    Q_UNUSED(worker)
    const int w = target.width();
    const int h = target.height();
    const int n = std::min(intValue(parameters.value(QStringLiteral("sides"))), MaxSides);
    if (n <= 0)
        return;
    // The softness control runs from sharp (0) to fully round (50).
    const double t = std::clamp(realValue(parameters.value(QStringLiteral("softness"))), 0.0, 50.0) / 100.0;
    const QColor colour = colorValue(parameters.value(QStringLiteral("color")));

    const QPointF centre((w - 1) / 2, (h - 1) / 2);
    const QPointF top(w / 2.0, 0.0);
    QVector<QPointF> corners(n);
    for (int i = 0; i < n; ++i) {
        // The last call applies first to a mapped point: move the centre to the origin, turn, and
        // move back.
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(i * 360.0 / n);
        turn.translate(-centre.x(), -centre.y());
        corners[i] = turn.map(top);
    }
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        const QPointF& a = corners.at(i);
        const QPointF& b = corners.at((i + 1) % n);
        const QPointF& c = corners.at((i + 2) % n);
        // The curve for corner b starts on the edge before it and ends on the edge after it. A
        // softness of 20 gives t = 0.2, so it runs from 80% of a-b to 20% of b-c and leaves the
        // middle 60% of each edge straight. At t = 0 both points fall on b, a sharp corner; at 0.5
        // the curves meet halfway along the edges.
        const QPointF start = a + (b - a) * (1.0 - t);
        const QPointF end = b + (c - b) * t;
        if (i == 0)
            path.moveTo(start);
        else
            path.lineTo(start);
        path.quadTo(b, end);
    }
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The path is left open, and filling closes it with the straight rest of the first edge.
    painter.fillPath(path, QBrush(colour.isValid() ? colour : QColor(Qt::black)));
}

// Paints a disc with a radial gradient that is transparent except for the ring, then erases a
// wedge of it with a conical gradient. Radial positions are fractions of the disc's radius, and
// conical ones are fractions of a full turn.
void FilterObjectSmartWorker::renderRainbowRing(QImage& target, const QVariantMap& parameters,
                                                FilterObjectSmartWorker* worker)
{
    Q_UNUSED(worker)
    const double w = target.width();
    const double h = target.height();
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The ring's centre sits at the bottom middle, a tenth of the height up; angle 0 points up.
    const QPointF centre(w / 2.0, h);
    painter.translate(w / 2.0, h - 0.1 * h);
    painter.rotate(-90.0);
    painter.translate(-w / 2.0, -h);

    const double c = realValue(parameters.value(QStringLiteral("thickness")));
    // The floor keeps the two stops of a soft edge apart. At one shared position the later stop
    // would replace the earlier one and the fade would be lost.
    const double a = std::max(0.01, realValue(parameters.value(QStringLiteral("inside"))));
    const double b = std::max(0.01, realValue(parameters.value(QStringLiteral("outside"))));
    const double arc = realValue(parameters.value(QStringLiteral("arc")), -1.0);
    const double pad = realValue(parameters.value(QStringLiteral("padding")));
    const bool reverse = parameters.value(QStringLiteral("reverse")).toBool();

    const double radius = 0.4 * w;
    // The disc reaches past the ring by half the outer fade. With w = 1000, thickness 0.2 and both
    // softness values 1, the radius is 400 and the disc 440.
    const double disc = radius + radius * c * 0.5 * b;
    // Written as a negation so that NaN is caught too; this also stops an empty target before the
    // division below.
    if (!(disc > 0.0) || !std::isfinite(disc))
        return;
    const double e = radius / disc;
    // In disc units, e is the ring's nominal outer edge and g its inner one. In the example they
    // are 0.909 and 0.727, or 400 and 320 pixels.
    const double g = (1.0 - c) * e;

    QLinearGradient colours;
    for (int i = 0; i < 100; ++i)
        addStop(colours, g + (i / 99.0) * c * e, QColor(rainbowColor(reverse ? 99 - i : i)));
    QLinearGradient opacity;
    // Each fade is centred on its edge: in the example opacity rises from 280 to 360 pixels and
    // falls from 360 to 440.
    addStop(opacity, g - c * 0.5 * a * e, black(0));
    addStop(opacity, g + c * 0.5 * a * e, black(255));
    addStop(opacity, e - c * 0.5 * b * e, black(255));
    // This sum is 1 by construction, but rounding can put it just above. addStop would then drop
    // the stop and the outer edge would not fade.
    addStop(opacity, std::min(1.0, e + c * 0.5 * b * e), black(0));
    const QGradient merged = mergeColorOpacityGradients(colours, opacity);
    QRadialGradient ring(centre, disc);
    ring.setStops(merged.stops());
    painter.setBrush(ring);
    painter.drawEllipse(centre, disc, disc);

    // Maps the arc from -1 .. 1 to the erased share 0 .. 1. A missing arc reads as -1, so nothing
    // is erased and the ring stays whole.
    const double u = std::clamp(arc, -1.0, 1.0) * 0.5 + 0.5;
    if (u == 0.0)
        return;
    // The wedge runs from 0.5 - l to 0.5 + l, centred opposite the upward angle 0. An arc of 0
    // gives u = 0.5 and l = 0.25, which erases the lower half from 0.25 to 0.75.
    const double l = u * 0.5;
    const double m = l + 0.5;
    QConicalGradient gap(centre, 0.0);
    if (pad == 0.0 || u <= 0.5) {
        // The tiny step makes an almost hard edge. At a full wedge the outer stops fall outside 0
        // .. 1, addStop drops them, and the whole turn is erased.
        addStop(gap, 0.5 - l - 0.0001, black(0));
        addStop(gap, 0.5 - l, black(255));
        addStop(gap, m, black(255));
        addStop(gap, m, black(255));
        addStop(gap, m + 0.0001, black(0));
    } else {
        // Padding softens the ring's ends inside the wedge. An arc of 0.6 with padding 1 gives u =
        // 0.8 and a span of 0.15, so erasing builds up from 0.1 to 0.25 and fades out from 0.75 to
        // 0.9. InQuad and the inverted OutQuad mirror each other, which keeps both ends alike.
        const double span = (u - 0.5) * 0.5 * pad;
        const QEasingCurve in(QEasingCurve::InQuad);
        const QEasingCurve out(QEasingCurve::OutQuad);
        for (int i = 0; i <= 50; ++i)
            addStop(gap, (0.5 - l) + i * span / 50.0, black(int(255 * in.valueForProgress(i / 50.0))));
        const double end = m - span;
        for (int j = 0; j <= 50; ++j)
            addStop(gap, end + j * span / 50.0, black(int(255 * (1.0 - out.valueForProgress(j / 50.0)))));
    }
    // DestinationOut removes what is already painted in proportion to the mask's alpha, so 255
    // clears the ring and 0 keeps it.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setBrush(gap);
    painter.drawEllipse(centre, disc, disc);
}

// Renders a model off screen and paints it onto the target. If the context cannot be made, or a
// shader fails to load or link, the target stays as it was. Once the context is current, control
// has to reach the cleanup at the end, so avoid adding early returns in between.
void FilterObjectSmartWorker::renderModel(QImage& target, const QVariantMap& parameters,
                                          FilterObjectSmartWorker* worker)
{
    using Filter3dEngine::GeometryEngine;
    const int w = target.width();
    const int h = target.height();
    if (w <= 0 || h <= 0 || !worker || !worker->m_surface)
        return;
    const int rotateX = intValue(parameters.value(QStringLiteral("rotateX")));
    const int rotateY = intValue(parameters.value(QStringLiteral("rotateY")));
    const int rotateZ = intValue(parameters.value(QStringLiteral("rotateZ")));
    const int offsetX = intValue(parameters.value(QStringLiteral("offsetX")));
    const int offsetY = intValue(parameters.value(QStringLiteral("offsetY")));
    const int distance = intValue(parameters.value(QStringLiteral("distance")));
    const QVariant colourValue = parameters.value(QStringLiteral("color"));
    // Unlike colorValue, this does not convert text: a colour name reads as 0 and gives opaque
    // black.
    const QColor colour = colourValue.userType() == QMetaType::QColor
                                  ? colourValue.value<QColor>()
                                  : QColor::fromRgb(quint32(qint64(std::clamp(realValue(colourValue), 0.0,
                                                                              4294967295.0)))
                                                    | 0xff000000u);
    QVector3D offset(0, 0, 0);
    // Anything but exactly three entries leaves the model at its own origin.
    const QVariantList trans = parameters.value(QStringLiteral("trans")).toList();
    if (trans.size() == 3)
        offset = QVector3D(float(realValue(trans.at(0))), float(realValue(trans.at(1))), float(realValue(trans.at(2))));
    const QVariantList materials = parameters.value(QStringLiteral("materials")).toList();
    // The model and texture names are taken relative to the folder of the preset's "path".
    const QString folder =
        QFileInfo(parameters.value(QStringLiteral("path")).toString()).absolutePath() + QLatin1Char('/');
    const QString obj = modelFile(folder, parameters.value(QStringLiteral("obj")).toString(), kMaxModelBytes);

    QOffscreenSurface* surface = worker->m_surface;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(surface->requestedFormat());
    if (!context->create() || !context->makeCurrent(surface))
        return;
    QOpenGLFunctions* gl = context->functions();
    auto geometry = std::make_unique<GeometryEngine>(context.get());
    auto program = std::make_unique<QOpenGLShaderProgram>();

    QOpenGLFramebufferObjectFormat format;
    format.setInternalTextureFormat(GL_RGBA);
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setMipmap(false);
    format.setSamples(2);
    format.setTextureTarget(GL_TEXTURE_2D);

    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const int m = std::max(1, int(maxSize));
    int rw = w, rh = h;
    // Larger targets are rendered at the driver's texture limit with their proportions kept. With
    // a limit of 4096, 8000 x 2000 becomes 4096 x 1024.
    if (w > m || h > m) {
        const double aspect = double(w) / h;
        if (w <= h) {
            rh = m;
            rw = std::max(1, int(m * aspect));
        } else {
            rw = m;
            rh = std::max(1, int(m / aspect));
        }
    }

    gl->glDisable(kGlLighting);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Reading the error clears the flag, which disabling lighting raises in contexts without the
    // fixed-function pipeline.
    gl->glGetError();

    QMatrix4x4 projection;
    projection.perspective(45.0f, float(double(w) / h), 0.1f, 1000.0f);

    // The chain stops at the first failure, and the cleanup after the block still runs. The
    // shaders are made here because they need the context to be current.
    if (worker->loadShaders() && program->addShader(worker->m_fragmentShader)
        && program->addShader(worker->m_vertexShader) && program->link() && program->bind()) {
        program->setUniformValue("diffuseTexture", 0);
        program->setUniformValue("normalTexture", 1);
        program->setUniformValue("texOffset", QVector2D(offsetX / 100.0f, offsetY / 100.0f));
        QMatrix4x4 model;
        // Each call multiplies on the right, so a vertex is turned about Y first, then X, then Z,
        // and is pushed away last. A distance of 10 puts the model 3.5 units in front of the eye.
        model.translate(0.0f, 0.0f, -2.5f - distance / 10.0f);
        model.rotate(float(-rotateZ), 0.0f, 0.0f, 1.0f);
        model.rotate(float(rotateX), 1.0f, 0.0f, 0.0f);
        model.rotate(float(rotateY), 0.0f, 1.0f, 0.0f);
        program->setUniformValue("mvp_matrix", projection * model);
        program->setUniformValue("modelMatrix", model);
        program->setUniformValue("modelNormalMatrix", model.normalMatrix());
        program->setUniformValue("normalScale", QVector2D(1.0f, 1.0f));
        program->setUniformValue("texCoordScale", QVector2D(1.0f, 1.0f));
        program->setUniformValue("eyePosition", QVector3D(0.0f, 0.0f, 0.0f));
        program->setUniformValue("backColor", 0.0f);
        setLights(program.get(), parameters);

        if (!obj.isEmpty())
            geometry->loadObj(obj, offset);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glEnable(GL_CULL_FACE);

        // At least one pass runs, so a model without materials is still drawn; its material map is
        // empty and the texture names with it.
        const int passes = std::min(std::max(1, int(materials.size())), kMaxPasses);
        std::vector<std::unique_ptr<QOpenGLTexture>> diffuse, normal;
        for (int i = 0; i < passes; ++i) {
            const QVariantMap material = materials.value(i).toMap();
            const QString diffuseName = modelFile(folder, material.value(QStringLiteral("texture")).toString(),
                                                  kMaxModelBytes);
            const QString normalName = modelFile(folder, material.value(QStringLiteral("normal")).toString(),
                                                 kMaxModelBytes);
            // A failed load is stored as null, which keeps both lists in step with the pass
            // number; the drawing loop skips such a pass.
            diffuse.emplace_back(Filter3dEngine::loadTexture(diffuseName, colour));
            normal.emplace_back(Filter3dEngine::loadTexture(normalName, QColor(128, 128, 128, 255)));
        }

        // Rounds up so that the last partial tile counts: 2500 pixels need 3 columns.
        const int columns = (rw + kTileSize - 1) / kTileSize;
        const int rows = (rh + kTileSize - 1) / kTileSize;
        for (int i = 0; i < passes; ++i) {
            if (!diffuse[i] || !normal[i])
                continue;
            QImage composite(rw, rh, QImage::Format_RGBA8888_Premultiplied);
            if (composite.isNull())
                break;
            composite.fill(Qt::transparent);
            for (int r = 0; r < rows; ++r) {
                for (int q = 0; q < columns; ++q) {
                    QOpenGLFramebufferObject fbo(kTileSize, kTileSize, format);
                    fbo.bind();
                    gl->glEnable(GL_TEXTURE_2D);
                    gl->glFrontFace(GL_CCW);
                    // The viewport keeps the full picture size and slides so that this tile's part
                    // lies over the framebuffer. OpenGL counts from the bottom while r counts from
                    // the top: at rh = 1500, row 0 gets y = -476, which lines the picture's top
                    // edge up with the tile's top at 1024, and row 1 gets y = 548.
                    gl->glViewport(-q * kTileSize, r * kTileSize - rh + kTileSize, rw, rh);
                    gl->glClearColor(0, 0, 0, 0);
                    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    // Values held by the geometry replace the defaults set above, including the
                    // offset from the parameters.
                    for (const char* name : {"texCoordScale", "texOffset", "backColor"}) {
                        const QVariant value = geometry->properties.value(QLatin1String(name));
                        if (value.userType() == QMetaType::QVector2D)
                            program->setUniformValue(name, value.value<QVector2D>());
                        else if (value.isValid())
                            program->setUniformValue(name, float(realValue(value)));
                    }
                    // The units must match the sampler uniforms set earlier: 0 for diffuse, 1 for
                    // normal.
                    diffuse[i]->bind(0);
                    normal[i]->bind(1);
                    gl->glActiveTexture(GL_TEXTURE0);
                    geometry->drawGeometry(program.get(), GL_TRIANGLES, 8);
                    diffuse[i]->release(0);
                    normal[i]->release(1);
                    gl->glActiveTexture(GL_TEXTURE0);
                    // toImage resolves the multisampled buffer and flips it so that row 0 is the
                    // top. The conversion matches the composite's four-byte pixels, which the raw
                    // copy below relies on.
                    const QImage tile = fbo.toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                    fbo.release();
                    const int top = r * kTileSize, left = q * kTileSize;
                    // Edge tiles reach past the picture, so the copy is cut to what remains: at rh
                    // = 1500, the second row of tiles supplies 476 lines.
                    const int copyRows = std::min({kTileSize, rh - top, tile.height()});
                    const int copyColumns = std::min({kTileSize, rw - left, tile.width()});
                    for (int row = 0; row < copyRows; ++row)
                        std::memcpy(composite.scanLine(top + row) + size_t(left) * 4, tile.constScanLine(row),
                                    size_t(copyColumns) * 4);
                }
            }
            QPainter painter(&target);
            // The pass is centred without scaling, so a render reduced to the texture limit leaves
            // a transparent margin. Each pass starts with a cleared depth buffer, and a later
            // material therefore covers an earlier one regardless of depth.
            painter.drawImage(QPoint(int((w - rw) * 0.5), int((h - rh) * 0.5)), composite);
        }
        diffuse.clear();
        normal.clear();
        program->release();
    }
    // Shaders are made anew on every render; GL objects go while the context is current.
    delete worker->m_vertexShader;
    // Cleared so that neither the next loadShaders nor the destructor deletes the shader twice.
    worker->m_vertexShader = nullptr;
    delete worker->m_fragmentShader;
    worker->m_fragmentShader = nullptr;
    // Released by hand because scope exit would come after doneCurrent, when their GL resources
    // could no longer be freed in this context.
    geometry.reset();
    program.reset();
    context->doneCurrent();
    context.reset();
}

// Reads all three sources before touching the members, so a failed read leaves the old pointers in
// place. A failed compile returns false but keeps the new objects, which renderModel deletes.
bool FilterObjectSmartWorker::loadShaders()
{
    QString texts[3];
    const char* names[3] = {"lightinc.frag", "diffusemap.frag", "diffusemap.vert"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray bytes =
            RegularFile::read(toResourceUrl(QStringLiteral(":/res/shader/") + QLatin1String(names[i])), 1 << 20, false);
        if (bytes.isNull())
            return false;
        texts[i] = QString::fromUtf8(bytes);
    }
    delete m_fragmentShader;
    delete m_vertexShader;
    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment);
    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex);
    // Both fragment texts compile as one source, with lightinc first so that its declarations
    // precede the code that follows.
    const bool fragment = m_fragmentShader->compileSourceCode(texts[0] + texts[1]);
    const bool vertex = m_vertexShader->compileSourceCode(texts[2]);
    return fragment && vertex;
}

// Sets a single white light and the material constants. The program must already be bound, as
// renderModel ensures, because uniforms go to the bound program.
void FilterObjectSmartWorker::setLights(QOpenGLShaderProgram* program, const QVariantMap& parameters)
{
    const int direction = intValue(parameters.value(QStringLiteral("direction")));
    const int intensity = intValue(parameters.value(QStringLiteral("intensity")));
    const int brightness = intValue(parameters.value(QStringLiteral("brightness")));
    const int shininess = intValue(parameters.value(QStringLiteral("shininess")));
    QMatrix4x4 turn;
    // At direction 0 the vector (1, 0, -2) turns by 225 degrees to about (-0.71, -0.71, -2), so
    // light falls from the upper right into the scene. A direction of 135 completes the circle and
    // leaves the vector unturned.
    turn.rotate(float(direction + 225), 0.0f, 0.0f, 1.0f);
    const QVector4D lightDirection = turn * QVector4D(1.0f, 0.0f, -2.0f, 0.0f);
    program->setUniformValue("lightCount", 1);
    program->setUniformValue("light_type", 1);
    program->setUniformValue("light_position", QVector3D(0.0f, 0.0f, 0.0f));
    program->setUniformValue("light_cutOffAngle", 100.0f);
    program->setUniformValue("light_direction", lightDirection.toVector3D());
    // Intensity and brightness are percentages without an upper bound here, so 150 becomes 1.5;
    // shininess is passed on unscaled.
    program->setUniformValue("light_intensity", float(intensity / 100.0));
    program->setUniformValue("light_color", QVector3D(1.0f, 1.0f, 1.0f));
    const float ambient = float(brightness / 100.0);
    program->setUniformValue("ka", QVector3D(ambient, ambient, ambient));
    program->setUniformValue("ks", QVector3D(0.01f, 0.01f, 0.01f));
    program->setUniformValue("shininess", float(shininess));
}
