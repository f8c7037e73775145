#include "editor/color/FilterGradientFillWorker.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientPolyEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <QGradient>
#include <QLinearGradient>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

using CoGradientPolyEngine::FilterGradient;

QGradient ramp(const QVariant& value)
{
    // A stored value of another type is no ramp: the renderer then draws black to white.
    if (value.userType() == qMetaTypeId<QGradient>())
        return value.value<QGradient>();
    QVariant copy = value;
    if (copy.isValid() && copy.convert(qMetaTypeId<QGradient>()))
        return copy.value<QGradient>();
    // QGradient's own default leaves its spread unset; a linear one is a clean holder.
    return QLinearGradient();
}

// Stored numbers are outside input: not a number reads as 0, then the page's range holds.
double bounded(const QVariant& value, double low, double high)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0, low, high);
}

// Angles are turns: a stored one outside -180..180 is the same direction, wrapped.
double wrappedAngle(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::remainder(v, 360.0) : 0.0;
}

// A centre far off the picture still renders (it is only one end of the ramp), but products
// of the picture size with it must stay finite.
double centreFraction(double v)
{
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

std::unique_ptr<FilterGradient> shaped(int style, const QGradient& gradient)
{
    switch (style) {
    case 1:
        return std::make_unique<CoGradientPolyEngine::FilterRadialGradient>(gradient);
    case 2:
        return std::make_unique<CoGradientPolyEngine::FilterAngleGradient>(gradient);
    case 3:
        return std::make_unique<CoGradientPolyEngine::FilterReflectGradient>(gradient);
    default:
        return std::make_unique<CoGradientPolyEngine::FilterLinearGradient>(gradient);
    }
}

} // namespace

FilterGradientFillWorker::FilterGradientFillWorker() = default;

std::unique_ptr<FilterGradient> FilterGradientFillWorker::renderer(const QGradient& gradient, const QSize& size,
                                                                   const QVariantMap& parameters)
{
    // An unknown style name is the linear shape.
    const int style = CoGradientData::styleFromName(parameters.value(QStringLiteral("style")).toString());
    std::unique_ptr<FilterGradient> engine = shaped(style, gradient);
    engine->setRect(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
    engine->setAngle(wrappedAngle(parameters.value(QStringLiteral("angle"))));
    // The angle shape divides by the scale: it never reaches 0.
    engine->setScale(bounded(parameters.value(QStringLiteral("scale")), 10.0, 150.0));
    engine->smoothness = bounded(parameters.value(QStringLiteral("smoothness")), 0.0, 100.0) / 100.0;
    engine->reverse = parameters.value(QStringLiteral("reverse")).toBool();
    // Without a stored point the centre is the picture's top-left corner.
    const QPointF centre = parameters.value(QStringLiteral("pointparameters")).toMap()
                               .value(QStringLiteral("centerpos")).toPointF();
    engine->setCenter(QPointF(centreFraction(centre.x()), centreFraction(centre.y())));
    engine->prepare();
    return engine;
}

QImage FilterGradientFillWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    const std::unique_ptr<FilterGradient> colors =
        renderer(ramp(parameters.value(QStringLiteral("gradientColor"))), source.size(), parameters);
    const std::unique_ptr<FilterGradient> opacities =
        renderer(ramp(parameters.value(QStringLiteral("gradientOpacity"))), source.size(), parameters);
    QVariantMap band = parameters;
    band.insert(QStringLiteral("colorEngine"), QVariant::fromValue(static_cast<void*>(colors.get())));
    band.insert(QStringLiteral("opacityEngine"), QVariant::fromValue(static_cast<void*>(opacities.get())));
    band.insert(QStringLiteral("style"), parameters.value(QStringLiteral("style")));
    // An opacity outside 0..100 would overflow the blend's weighting.
    band.insert(QStringLiteral("alpha"), bounded(parameters.value(QStringLiteral("alpha")), 0.0, 100.0));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("GradientFill");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
