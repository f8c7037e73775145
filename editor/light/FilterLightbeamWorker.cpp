/*
 * Turns the page's fractions into a light ellipse in pixels and paints the spotlight over a
 * premultiplied copy of the photo. process has renderLightbeamShade draw the darkness layer and
 * fill the mask, multiplies the ambient tint into the photo and lays the darkness over it.
 * renderLightbeamSpecular then draws the highlight, which goes through that same mask and is added
 * last, so the shade has to come first. With a long ellipse both layers use a working size of
 * their own; the two methods derive the same scale from the same geometry.
 */
#include "editor/light/FilterLightbeamWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImagePointer.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Stored maps may hold anything: NaN and infinities read as 0, the rest stays in its range.
double realValue(const QVariantMap& parameters, const QString& key, double low, double high)
{
    const double v = parameters.value(key).toDouble();
    // The finite test comes first because std::clamp lets a NaN through, and percent would then
    // cast it to int, which is undefined. Callers pass 0 as low, so the 0 for bad values is in
    // range.
    return std::isfinite(v) ? std::clamp(v, low, high) : 0.0;
}

int percent(const QVariantMap& parameters, const char* key)
{
    return int(realValue(parameters, QLatin1String(key), 0, 100));
}

// Fractions of the photo's size; far outside the photo a point still gives finite pixels.
constexpr double kFractionLimit = 1000;

QPointF fraction(const QVariantMap& points, const char* key)
{
    const QPointF p = points.value(QLatin1String(key)).toPointF();
    const auto bounded = [](double v) {
        return std::isfinite(v) ? std::clamp(v, -kFractionLimit, kFractionLimit) : 0.0;
    };
    return QPointF(bounded(p.x()), bounded(p.y()));
}

QColor opaqueColor(const QVariantMap& parameters, const char* key)
{
    return QColor::fromRgb(QRgb(parameters.value(QLatin1String(key)).toUInt() | 0xff000000u));
}

double padFactor(int pad)
{
    // Share of the radius given to the edge: 0.08 at pad 0, 0.54 at 50 and 1 at 100.
    return pad * 0.0092 + 0.08;
}

// The kernels' own copy of the page values, inside the page's ranges.
QVariantMap kernelParameters(const QVariantMap& parameters)
{
    return {{QStringLiteral("ambient"), percent(parameters, "ambient")},
            {QStringLiteral("diffuse"), percent(parameters, "diffuse")},
            {QStringLiteral("pad"), percent(parameters, "pad")}};
}

// Points and lengths are divided alike and the angle stays, as a uniform scale does not turn the
// axis. A new pixel value in lightbeamGeometry has to join one of these lists, or the kernel would
// get it in photo pixels.
QVariantMap scaledGeometry(const QVariantMap& geometry, double s)
{
    QVariantMap scaled = geometry;
    for (const char* key : {"center", "header", "f1", "f2"})
        scaled[QLatin1String(key)] = geometry.value(QLatin1String(key)).toPointF() / s;
    for (const char* key : {"a", "b", "padlength"})
        scaled[QLatin1String(key)] = geometry.value(QLatin1String(key)).toDouble() / s;
    return scaled;
}

constexpr double kWorkingLimit = 512;

// A long ellipse is drawn on a picture of about 1026 pixels along the photo's long side.
double workingScale(const QSize& size, const QVariantMap& geometry)
{
    if (!(geometry.value(QStringLiteral("a")).toDouble() > kWorkingLimit))
        return 1.0;
    const double longSide = std::max(size.width(), size.height());
    const double shortSide = std::max(1, std::min(size.width(), size.height()));
    // A 4096 x 2048 photo gives 4096 * 2 / 1024 = 8, so it takes up 512 x 256 pixels of its 1026 x
    // 516 working picture.
    return longSide * (longSide / shortSide) / 1024.0;
}

QSize workingSize(const QSize& size)
{
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    if (w > h) {
        const int across = int(1024.0 * h / w);
        return QSize(1026, 4 + across - across % 2);
    }
    const int across = int(1024.0 * w / h);
    return QSize(4 + across - across % 2, 1026);
}

} // namespace

FilterLightbeamWorker::FilterLightbeamWorker() = default;

QVariantMap FilterLightbeamWorker::lightbeamGeometry(const QSize& size, const QVariantMap& parameters)
{
    const double W = size.width(), H = size.height();
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    const QPointF cf = fraction(points, "centerpos"), hf = fraction(points, "headerpos");
    QPointF center(cf.x() * W, cf.y() * H);
    QPointF header(hf.x() * W, hf.y() * H);
    // The radius is a fraction of the width, in portrait photos too.
    const double r = realValue(points, QStringLiteral("radius"), 0, kFractionLimit) * W;
    const double pad = percent(parameters, "pad");
    const double dx = header.x() - center.x(), dy = header.y() - center.y();
    const double v = std::hypot(dx, dy);
    double a = 0.0, b = 0.0;
    // Without a radius or an axis the formulas divide by zero: the pool is empty and the whole
    // photo gets the outside darkness.
    if (r > 0.0 && v > 0.0) {
        // With the centre at 0, the header at 200 and r = 100, q is 4, the centre moves to -600, a
        // is 800 and b about 151; at the old centre, 600 pixels from the new one, the ellipse then
        // reaches 100 to either side, which is r.
        if (v > r) {
            // The centre moves back so that the far vertex stays at the header and the ellipse
            // is still 2r wide at the page's centre point.
            const double q = (v / r) * (v / r);
            center = header - q * QPointF(dx, dy);
            a = q * v;
            const double den = a * a - (a - v) * (a - v);
            b = den > 0.0 ? std::sqrt(r * r * a * a / den) : 0.0;
        } else {
            a = b = r;
            // The header is pushed out to the rim, so that it marks the far vertex here too: an
            // offset of (30, 40) with r = 100 becomes (60, 80).
            header = center + QPointF(dx, dy) * (r / v);
        }
        if (!std::isfinite(a) || !std::isfinite(b))
            a = b = 0.0;
    }
    // Both cases move points along the original line, so dx and dy still give the axis.
    const double angle = std::atan2(dy, dx);
    const double focal = std::sqrt(std::max(0.0, a * a - b * b));
    const QPointF f(focal * std::cos(angle), focal * std::sin(angle));
    return {{QStringLiteral("center"), center},
            {QStringLiteral("header"), header},
            {QStringLiteral("a"), a},
            {QStringLiteral("b"), b},
            {QStringLiteral("f1"), center + f},
            {QStringLiteral("f2"), center - f},
            {QStringLiteral("angle"), angle},
            {QStringLiteral("padlength"), padFactor(int(pad)) * r}};
}

double FilterLightbeamWorker::renderLightbeamShade(const QImage& source, const QVariantMap& parameters, QImage* layer,
                                                   QImage* mask, int progressFrom, int progressTo)
{
    const double D = (100 - percent(parameters, "ambient")) / 100.0;
    // Ambient 30 gives D = 0.7 and alpha 178; ambient 100 leaves the layer fully transparent.
    const QColor fill(0, 0, 0, int(D * 255));
    const QVariantMap geometry = lightbeamGeometry(source.size(), parameters);
    QVariantMap kernel = kernelParameters(parameters);
    const double s = workingScale(source.size(), geometry);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lightbeam");
    if (s != 1.0) {
        const QSize size = workingSize(source.size());
        *layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        *mask = QImage(size, QImage::Format_Alpha8);
        // s is returned here as well, so the caller has to test layer and mask for null, as
        // process does.
        if (layer->isNull() || mask->isNull())
            return s;
        layer->fill(fill);
        mask->fill(0);
        kernel.insert(QStringLiteral("ellipseParam"), scaledGeometry(geometry, s));
        request.setImages(*layer, *layer);
    } else {
        *layer = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (mask->size() != source.size() || mask->depth() != 8)
            *mask = QImage(source.size(), QImage::Format_Alpha8);
        if (layer->isNull() || mask->isNull())
            return s;
        layer->fill(fill);
        mask->fill(0);
        kernel.insert(QStringLiteral("ellipseParam"), geometry);
        request.setImages(source, *layer);
    }
    // The kernel gets the mask's address, so the image must stay in place while the rows run.
    kernel.insert(QStringLiteral("mask"), pointerVariant(mask));
    runKernelRows(&request, kernel, true, progressFrom, progressTo);
    return s;
}

// layerSize has to be the size of the shade layer, since the mask has that size. Of source only
// the size is read, so process can pass the picture it is painting on.
QImage FilterLightbeamWorker::renderLightbeamSpecular(const QImage& source, const QSize& layerSize,
                                                      const QVariantMap& parameters, QImage* mask, int progressFrom,
                                                      int progressTo)
{
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.fill(Qt::transparent);
    const QSize size = source.size();
    const QVariantMap geometry = lightbeamGeometry(size, parameters);
    const double s = workingScale(size, geometry);
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    const QPointF cf = fraction(points, "centerpos");
    const QPointF ct(cf.x() * size.width(), cf.y() * size.height());
    const double radius = realValue(points, QStringLiteral("radius"), 0, kFractionLimit) * size.width();
    const int pad = percent(parameters, "pad");
    const int specular = percent(parameters, "specular");
    const int shininess = percent(parameters, "shininess");
    const QColor color = opaqueColor(parameters, "specularColor");

    // The far end of the fully lit inner ellipse.
    QPointF u = (geometry.value(QStringLiteral("header")).toPointF() - ct) / s;
    // With s = 1, a header 200 away, radius 100 and pad 50, u is cut to 200 - 54 = 146. In a
    // non-empty pool the header is at least one radius away and padFactor is at most 1, so the
    // spot does not pass behind the centre. A zero length skips the division.
    const double length = std::hypot(u.x(), u.y());
    if (length > 0.0)
        u *= (length - radius * padFactor(pad) / s) / length;
    const QPointF spot = ct / s + u;
    const double a = geometry.value(QStringLiteral("a")).toDouble() / s;
    const double b = geometry.value(QStringLiteral("b")).toDouble() / s;

    QPainter painter(&layer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (shininess != 0) {
        QColor wash = color;
        wash.setAlpha(int(shininess * 255 * 0.3 * 0.01));
        painter.fillRect(layer.rect(), wash);
    }
    if (specular != 0 && std::isfinite(spot.x()) && std::isfinite(spot.y())) {
        const double w = specular * 204 * 0.01 + 51;
        const double rho = radius * 0.05 / s;
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        // Fifty stops follow the easing curve from the highest alpha at the spot down to 0. The
        // last one sits at 0.98, where both curves used here already give alpha 0, and the
        // gradient carries that on over the rest of the layer.
        const auto fillGradient = [&](double gradientRadius, double strength, QEasingCurve::Type type) {
            const QEasingCurve curve(type);
            QRadialGradient gradient(spot, gradientRadius);
            for (int i = 0; i < 50; ++i) {
                QColor stop = color;
                stop.setAlpha(std::clamp(int(w * strength * (1.0 - curve.valueForProgress(i / 50.0))), 0, 255));
                gradient.setColorAt(i / 50.0, stop);
            }
            painter.fillRect(layer.rect(), gradient);
        };
        // A core and a weaker halo add up. At specular 50 their radii are 0.7 * b + rho and 1.25 *
        // a + 4 * rho.
        fillGradient(b * 0.6 * specular * 0.01 + b * 0.4 + rho, 0.6, QEasingCurve::InOutQuad);
        fillGradient(a * 2.5 * specular * 0.01 + 4 * rho, 0.3, QEasingCurve::OutQuint);
    }
    painter.end();

    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LightbeamMask");
    request.setImages(layer, layer);
    runKernelRows(&request, {{QStringLiteral("mask"), pointerVariant(mask)}}, true, progressFrom, progressTo);
    return layer;
}

QImage FilterLightbeamWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const int mid = int(progressFrom + (progressTo - progressFrom) * 0.5);
    const int specular = percent(parameters, "specular");
    const int shininess = percent(parameters, "shininess");
    QColor ambient = opaqueColor(parameters, "ambientColor");
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    QImage mask(result.size(), QImage::Format_Alpha8);
    QImage layer;
    const double s = renderLightbeamShade(result, parameters, &layer, &mask, progressFrom, mid);
    if (layer.isNull() || mask.isNull())
        return QImage();

    QPainter painter(&result);
    // Qt 5.15's antialiasing is already the high-quality kind.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    ambient.setAlpha(76);
    painter.fillRect(result.rect(), ambient);
    // Back to normal blending, or the darkness would be multiplied in as well.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The tint was filled in photo pixels; from here on the layer and the highlight are in working
    // pixels, and the scale brings both to the photo's size.
    if (s != 1.0)
        painter.scale(s, s);
    painter.drawImage(0, 0, layer);
    if (specular != 0 || shininess != 0) {
        const QImage highlight = renderLightbeamSpecular(result, layer.size(), parameters, &mask, mid, progressTo);
        // Adding the highlight last keeps the shade from darkening it.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.drawImage(0, 0, highlight);
    }
    painter.end();
    return result;
}
