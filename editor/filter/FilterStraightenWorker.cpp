#include "editor/filter/FilterStraightenWorker.h"
#include "editor/filter/ImageUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The zoom that hides the corners of a w x h picture turned by angle degrees; at least 1.
double zoomFor(int w, int h, double angle)
{
    const double theta = angle * 0.017453292519943295;
    double e = std::max(w, h) * std::sin(theta) / std::min(w, h) + std::cos(theta);
    // Negative angles give a factor below 1; mirrored so they zoom in as well.
    if (e < 1.0)
        e = 2.0 - e;
    return e;
}

} // namespace

FilterStraightenWorker::FilterStraightenWorker() = default;

QImage FilterStraightenWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const double angle = parameters.value(QStringLiteral("angle")).toDouble();
    const bool keep = parameters.value(QStringLiteral("keepOriginalSize")).toBool();
    // Whole turns (and angles that are not numbers) leave the picture as it is.
    if (!std::isfinite(angle) || (std::floor(angle) == angle && std::fmod(angle, 360.0) == 0.0))
        return source.copy();
    const int w = source.width(), h = source.height();
    const double e = zoomFor(w, h, angle);
    const QSize size = keep ? source.size()
                            : QSize(std::max(1, qRound(w / e)), std::max(1, qRound(h / e)));
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(0);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(angle);
    if (keep)
        painter.scale(e, e);
    painter.drawImage(QPoint(-(w / 2), -(h / 2)), source);
    painter.end();
    return result;
}
