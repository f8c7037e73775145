/*
 * Limits the stored parameters, optionally joins the photo's left and right ends, and lets the
 * kernel draw the planet into an image of the source's size. The joined picture is narrower than
 * the result, so the kernel must work with two different widths. If there is no memory for the
 * joined picture, the plain source is used instead.
 */
#include "editor/basic/FilterTinyPlanetWorker.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

quint32 limitedToAlpha(quint32 p)
{
    // In premultiplied pixels no colour may exceed alpha: 0x80FF4020 becomes 0x80804020.
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

// Stored values are outside input: kept inside the page's ranges, a number that is not finite
// reading as 0.
double limited(const QVariantMap& parameters, const char* key, double low, double high)
{
    // The finite test has to come first, because clamp would let a NaN through. An infinite value
    // ends up as 0 or the lower limit, not the upper one.
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::clamp(std::isfinite(v) ? v : 0.0, low, high);
}

// The source without its last e columns, which are blended into its first e columns instead.
QImage blendedSeam(const QImage& source, int e)
{
    const int W = source.width(), H = source.height();
    // Needs e below W. The caller's limit of a quarter of the width also keeps the two blended
    // strips from overlapping.
    QImage seam(W - e, H, QImage::Format_ARGB32_Premultiplied);
    if (seam.isNull())
        return QImage();
    seam.fill(Qt::transparent);
    {
        QPainter painter(&seam);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, source, 0, 0, W - e, H);
    }
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    std::vector<int> weights(static_cast<size_t>(e));
    // The weights fall from 100 at the left edge towards 0: for e = 4 they are 100, 88, 50 and 13.
    for (int j = 0; j < e; ++j)
        weights[size_t(j)] = int(std::floor(100 * curve.valueForProgress(double(e - j) / e) + 0.5));
    for (int y = 0; y < H; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(seam.scanLine(y));
        // Column 0 is paired with column W - e, which followed the seam's last column in the
        // source, so the picture continues across the join.
        for (int j = 0; j < e; ++j)
            out[j] = limitedToAlpha(ColorUtil::blendPixel(in[j], in[W - e + j], ColorUtil::Normal, weights[size_t(j)]));
    }
    return seam;
}

} // namespace

FilterTinyPlanetWorker::FilterTinyPlanetWorker() = default;

QImage FilterTinyPlanetWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int W = source.width(), H = source.height();
    QImage result(W, H, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;

    // Copies all parameters, then overwrites those checked here; other keys reach the kernel as
    // stored.
    QVariantMap band = parameters;
    // A zoom of 0 would divide by zero; the page's range starts at 0.10.
    band[QStringLiteral("zoom")] = limited(parameters, "zoom", 0.1, 1.0);
    band[QStringLiteral("angle")] = limited(parameters, "angle", 0, 360);
    band[QStringLiteral("twist")] = limited(parameters, "twist", 0, 360);
    const bool mirror = parameters.value(QStringLiteral("mirror")).toBool();
    band[QStringLiteral("mirror")] = mirror;
    band[QStringLiteral("flip")] = parameters.value(QStringLiteral("flip")).toBool();

    // At most a quarter of the width.
    const int e = int(limited(parameters, "blend", 0, 1) * (W * 0.25));
    // For a width of 4000 and blend 0.5, e is 500 and the seam picture 3500 wide.
    QImage seam;
    if (!mirror && e != 0)
        seam = blendedSeam(source, e);
    const QImage& from = seam.isNull() ? source : seam;

    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TinyPlanet");
    request.setImages(from, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
