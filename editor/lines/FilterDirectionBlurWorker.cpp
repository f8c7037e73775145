#include "editor/lines/FilterDirectionBlurWorker.h"

#include "editor/render/DirectionShadow.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace {

// The page's radius range: a stored length beyond it would only grow the working canvas.
const double MaximumRadius = 300.0;

double storedNumber(const QVariant& value, double lo, double hi)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0;
}

} // namespace

FilterDirectionBlurWorker::FilterDirectionBlurWorker() = default;

QImage FilterDirectionBlurWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    if (image.isNull())
        return image;
    const double radius = storedNumber(parameters.value(QStringLiteral("radius")), 0.0, MaximumRadius);
    // The angle is read in whole degrees, as the page stores it.
    const int angle = int(std::fmod(storedNumber(parameters.value(QStringLiteral("angle")), -1e9, 1e9), 360.0));
    QImage result;
    if (parameters.value(QStringLiteral("type")).toInt() != 0) {
        result = directionShadowImage(image, radius, angle, parameters.value(QStringLiteral("curve")).toString());
    } else {
        QLinearGradient gradient;
        gradient.setColorAt(0.0, Qt::red);
        gradient.setColorAt(1.0, Qt::white);
        result = directionGradientShadowImage(image, radius, angle, gradient);
    }
    // The editor and the mask blend keep pictures premultiplied.
    return result.isNull() ? image : result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
