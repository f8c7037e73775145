/*
 * Turns a request map into a picture of a parametric shape. The size comes from the request's
 * rectangle, held within the class limits, and the shape's name selects a static renderer from a
 * table, which paints onto a transparent image. Polygon and ring are drawn with QPainter from the
 * values in "parameters", read through helpers that replace unusable numbers by a fallback. The
 * shader and light methods serve OpenGL drawing instead: the worker owns the compiled shaders,
 * while the program that receives the light values belongs to the caller.
 */
#include "editor/decor/FilterObjectSmartWorker.h"

#include "common/pickers/CoGradientData.h"
#include "common/shell/Resources.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QFile>
#include <QLinearGradient>
#include <QMatrix4x4>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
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

int intValue(const QVariant& value, int fallback = 0)
{
    const double number = realValue(value, fallback);
    // Converting a double beyond the range of int is undefined in C++, hence the clamp before the
    // cast. The fraction is cut off: 3.9 becomes 3.
    return int(std::clamp(number, -1.0e9, 1.0e9));
}

// Strings and booleans are left out on purpose of the type test: colorValue must pass a colour
// given as text on to the QColor conversion, not read it as a number.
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

QColor black(int alpha)
{
    // An alpha outside 0 to 255 would make the QColor invalid.
    return QColor(0, 0, 0, std::clamp(alpha, 0, 255));
}

} // namespace

FilterObjectSmartWorker::FilterObjectSmartWorker()
{
    // The keys are matched exactly against the "name" parameter; a name not listed here leaves the
    // picture transparent.
    m_renderers.insert(QStringLiteral("singlepoly"), &FilterObjectSmartWorker::renderSinglePoly);
    m_renderers.insert(QStringLiteral("rainbowring"), &FilterObjectSmartWorker::renderRainbowRing);
    m_renderers.insert(QStringLiteral("teapot"), &FilterObjectSmartWorker::renderModel);
    m_renderers.insert(QStringLiteral("earth"), &FilterObjectSmartWorker::renderModel);
}

FilterObjectSmartWorker::~FilterObjectSmartWorker()
{
    // The worker owns both shaders, and deleting a null pointer is harmless when none were loaded.
    delete m_vertexShader;
    delete m_fragmentShader;
}

// Negative sides count by their length. A size that is not finite becomes 0 x 0, from which
// process makes a null image.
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
    // The area grows with the square of the scale, hence the root: four times too many pixels
    // halves both sides.
    if (area > double(MaxPixels))
        scale *= std::sqrt(double(MaxPixels) / area);
    w *= scale;
    h *= scale;
    QSize result = QSizeF(w, h).toSize();
    // Rounding each side can push the product over the limit again, as 10.5 x 10.5 (110.25)
    // becomes 11 x 11 (121). The height is then cut by a division that rounds down, and the
    // product is formed in 64 bits so that it cannot overflow.
    if (qint64(result.width()) * result.height() > MaxPixels)
        result = QSize(std::min(result.width(), MaxSide), int(MaxPixels / std::max(1, result.width())));
    return result;
}

// Tries a real QColor first, then a number, then whatever Qt can convert. Anything else gives an
// invalid colour, which renderSinglePoly replaces by black.
QColor FilterObjectSmartWorker::colorValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (isNumber(value)) {
        const double number = realValue(value, 0.0);
        // Numbers are read as 0xRRGGBB and their top byte is overwritten with full opacity: 255 is
        // opaque blue, 16711680 opaque red. Negative numbers end up as opaque black.
        const quint32 rgb = quint32(qint64(std::clamp(number, 0.0, 4294967295.0)));
        return QColor::fromRgb(rgb | 0xff000000u);
    }
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

QRgb FilterObjectSmartWorker::rainbowColor(int index)
{
    // An index out of range gives the first or last colour instead of reading past the table.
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
    // An empty size or a failed allocation gives a null image, so callers have to check for it.
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised memory; the renderers paint over this clear background and
    // rely on it.
    image.fill(0);
    const QVariantMap parameters = request.value(QStringLiteral("parameters")).toMap();
    const Renderer renderer = m_renderers.value(parameters.value(QStringLiteral("name")).toString(), nullptr);
    if (renderer)
        renderer(image, parameters, this);
    return image;
}

void FilterObjectSmartWorker::renderSinglePoly(QImage& target, const QVariantMap& parameters,
                                               FilterObjectSmartWorker* worker)
{
    Q_UNUSED(worker)
    const int w = target.width();
    const int h = target.height();
    // A missing or unreadable count reads as 0 and leaves the picture transparent.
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
        // QTransform applies the last step to the point first: the centre moves to the origin, the
        // point is turned, then moved back. Four sides give turns of 0, 90, 180 and 270 degrees.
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
        // Each corner b is cut off by the share t of both its edges and bridged by a curve with b
        // as its control point. Softness 20 gives t = 0.2: the curve starts 80% along the edge
        // into b and ends 20% along the next, leaving 60% straight. At 0 both points fall on b and
        // the corner is sharp; at 50 the curves meet at the edge middles and no straight part
        // remains.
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
    // The path needs no closing line: filling joins its end to its start, which is the straight
    // part of the first edge.
    painter.fillPath(path, QBrush(colour.isValid() ? colour : QColor(Qt::black)));
}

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
    // Read from the last call up: the centre moves to the origin, is turned, and lands at its
    // final place. A 400 x 300 picture has it at (200, 270).
    painter.translate(w / 2.0, h - 0.1 * h);
    painter.rotate(-90.0);
    painter.translate(-w / 2.0, -h);

    const double c = realValue(parameters.value(QStringLiteral("thickness")));
    // The lower limit of 0.01 keeps the two ends of a fade apart; at equal positions the later
    // gradient stop would replace the earlier.
    const double a = std::max(0.01, realValue(parameters.value(QStringLiteral("inside"))));
    const double b = std::max(0.01, realValue(parameters.value(QStringLiteral("outside"))));
    // A missing arc reads as -1, which leaves the ring whole.
    const double arc = realValue(parameters.value(QStringLiteral("arc")), -1.0);
    const double pad = realValue(parameters.value(QStringLiteral("padding")));
    const bool reverse = parameters.value(QStringLiteral("reverse")).toBool();

    const double radius = 0.4 * w;
    // The disc is larger than the ring's nominal radius by half the outer fade, so the fade has
    // room to finish. With width 500, thickness 0.5 and outside 0.2, radius is 200 and disc 210.
    const double disc = radius + radius * c * 0.5 * b;
    // Written as a negation so that NaN is caught too; the next step divides by disc.
    if (!(disc > 0.0) || !std::isfinite(disc))
        return;
    // Gradient positions are fractions of disc. In the example above e, the nominal outer edge, is
    // 200 / 210 = 0.952 and g, the inner edge, is 0.476.
    const double e = radius / disc;
    const double g = (1.0 - c) * e;

    // Serves only as a holder of stops, so its start and end points do not matter. The hundred
    // colours run evenly from g to e.
    QLinearGradient colours;
    for (int i = 0; i < 100; ++i)
        addStop(colours, g + (i / 99.0) * c * e, QColor(rainbowColor(reverse ? 99 - i : i)));
    // Each fade is centred on its edge: with inside 0.2 as well, opacity rises from 0.429 to 0.524
    // and falls from 0.905 to 1.
    QLinearGradient opacity;
    addStop(opacity, g - c * 0.5 * a * e, black(0));
    addStop(opacity, g + c * 0.5 * a * e, black(255));
    addStop(opacity, e - c * 0.5 * b * e, black(255));
    // The sum is 1 by construction, but rounding may put it just above, and addStop would then
    // drop the stop that ends the fade.
    addStop(opacity, std::min(1.0, e + c * 0.5 * b * e), black(0));
    const QGradient merged = mergeColorOpacityGradients(colours, opacity);
    QRadialGradient ring(centre, disc);
    ring.setStops(merged.stops());
    painter.setBrush(ring);
    painter.drawEllipse(centre, disc, disc);

    // Maps arc from -1 .. 1 to the share of the turn to erase. The gap is centred on 0.5, which
    // points down: arc 0 erases 0.25 to 0.75 and leaves the upper half, arc 1 erases everything.
    const double u = std::clamp(arc, -1.0, 1.0) * 0.5 + 0.5;
    if (u == 0.0)
        return;
    const double l = u * 0.5;
    const double m = l + 0.5;
    QConicalGradient gap(centre, 0.0);
    if (pad == 0.0 || u <= 0.5) {
        // A distance of 0.0001 of a turn makes the edge practically hard. Stops that fall outside
        // 0 .. 1 when the gap is the full turn are dropped by addStop.
        addStop(gap, 0.5 - l - 0.0001, black(0));
        addStop(gap, 0.5 - l, black(255));
        addStop(gap, m, black(255));
        addStop(gap, m, black(255));
        addStop(gap, m + 0.0001, black(0));
    } else {
        // The fades lie inside the gap. For u = 0.75 and padding 1, span is 0.125: the gap reaches
        // from 0.125 to 0.875 and fades over 0.125 to 0.25 and 0.75 to 0.875.
        const double span = (u - 0.5) * 0.5 * pad;
        const QEasingCurve in(QEasingCurve::InQuad);
        const QEasingCurve out(QEasingCurve::OutQuad);
        // Gradients blend linearly between stops, so the curve is sampled at 51 points. The two
        // loops mirror each other: halfway through either fade the alpha is 63.
        for (int i = 0; i <= 50; ++i)
            addStop(gap, (0.5 - l) + i * span / 50.0, black(int(255 * in.valueForProgress(i / 50.0))));
        const double end = m - span;
        for (int j = 0; j <= 50; ++j)
            addStop(gap, end + j * span / 50.0, black(int(255 * (1.0 - out.valueForProgress(j / 50.0)))));
    }
    // DestinationOut removes the ring in proportion to the alpha of the brush and ignores its
    // colour: 255 erases, 0 keeps.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setBrush(gap);
    painter.drawEllipse(centre, disc, disc);
}

void FilterObjectSmartWorker::renderModel(QImage& target, const QVariantMap& parameters,
                                          FilterObjectSmartWorker* worker)
{
    Q_UNUSED(target)
    Q_UNUSED(parameters)
    Q_UNUSED(worker)
}

bool FilterObjectSmartWorker::loadShaders()
{
    // All three texts are read before the old shaders are deleted, so a file that cannot be opened
    // leaves the previous pair in place. A compile error does not: the new pair has replaced the
    // old by then.
    QString texts[3];
    const char* names[3] = {"lightinc.frag", "diffusemap.frag", "diffusemap.vert"};
    for (int i = 0; i < 3; ++i) {
        QFile file(toResourceUrl(QStringLiteral(":/res/shader/") + QLatin1String(names[i])));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        texts[i] = QString::fromUtf8(file.readAll());
    }
    delete m_fragmentShader;
    delete m_vertexShader;
    // Creating and compiling shaders needs a current OpenGL context on this thread.
    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment);
    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex);
    // GLSL needs a declaration before its use, so the order of the two joined texts matters.
    const bool fragment = m_fragmentShader->compileSourceCode(texts[0] + texts[1]);
    const bool vertex = m_vertexShader->compileSourceCode(texts[2]);
    return fragment && vertex;
}

// The program must not be null and has to be bound, since setUniformValue acts on the current
// program.
void FilterObjectSmartWorker::setLights(QOpenGLShaderProgram* program, const QVariantMap& parameters)
{
    const int direction = intValue(parameters.value(QStringLiteral("direction")));
    const int intensity = intValue(parameters.value(QStringLiteral("intensity")));
    const int brightness = intValue(parameters.value(QStringLiteral("brightness")));
    const int shininess = intValue(parameters.value(QStringLiteral("shininess")));
    QMatrix4x4 turn;
    // Turns about the z axis, so the light's depth of -2 stays. Direction 0 gives about (-0.71,
    // -0.71, -2); the fourth component 0 marks a direction rather than a point.
    turn.rotate(float(direction + 225), 0.0f, 0.0f, 1.0f);
    const QVector4D lightDirection = turn * QVector4D(1.0f, 0.0f, -2.0f, 0.0f);
    program->setUniformValue("lightCount", 1);
    program->setUniformValue("light_type", 1);
    program->setUniformValue("light_position", QVector3D(0.0f, 0.0f, 0.0f));
    program->setUniformValue("light_cutOffAngle", 100.0f);
    program->setUniformValue("light_direction", lightDirection.toVector3D());
    // Percent to factor without a limit: 80 becomes 0.8, 150 becomes 1.5, and a missing value 0.
    program->setUniformValue("light_intensity", float(intensity / 100.0));
    program->setUniformValue("light_color", QVector3D(1.0f, 1.0f, 1.0f));
    const float ambient = float(brightness / 100.0);
    program->setUniformValue("ka", QVector3D(ambient, ambient, ambient));
    program->setUniformValue("ks", QVector3D(0.01f, 0.01f, 0.01f));
    // Passed on unscaled; the cast picks the float overload, since OpenGL rejects an integer for a
    // float uniform.
    program->setUniformValue("shininess", float(shininess));
}
