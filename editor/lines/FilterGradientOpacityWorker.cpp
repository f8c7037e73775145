#include "editor/lines/FilterGradientOpacityWorker.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientPolyEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <QLinearGradient>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A stored value of another type is no ramp: an empty ramp is opaque everywhere.
QGradient opacityRamp(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QGradient>())
        return value.value<QGradient>();
    QVariant copy = value;
    if (copy.isValid() && copy.convert(qMetaTypeId<QGradient>()))
        return copy.value<QGradient>();
    return QLinearGradient();
}

// Stored numbers are outside input: not-a-number reads 0, the rest is kept inside [lo, hi].
double finiteIn(const QVariant& value, double lo, double hi)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0;
}

std::unique_ptr<CoGradientPolyEngine::FilterGradient> engineOf(int style, const QGradient& ramp)
{
    using namespace CoGradientPolyEngine;
    switch (style) {
    case 1:
        return std::make_unique<FilterRadialGradient>(ramp);
    case 2:
        return std::make_unique<FilterAngleGradient>(ramp);
    case 3:
        return std::make_unique<FilterReflectGradient>(ramp);
    default:
        return std::make_unique<FilterLinearGradient>(ramp);
    }
}

} // namespace

FilterGradientOpacityWorker::FilterGradientOpacityWorker() = default;

QImage FilterGradientOpacityWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                            int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    // An unknown style name is the first one, linear.
    const int style = std::max(0, CoGradientData::styleFromName(parameters.value(QStringLiteral("style")).toString()));
    std::unique_ptr<CoGradientPolyEngine::FilterGradient> engine =
        engineOf(style, opacityRamp(parameters.value(QStringLiteral("gradientOpacity"))));
    engine->setRect(QPointF(0, 0), QPointF(source.width() - 1, source.height() - 1));
    engine->setAngle(finiteIn(parameters.value(QStringLiteral("angle")), -1e6, 1e6));
    engine->setScale(finiteIn(parameters.value(QStringLiteral("scale")), -1e6, 1e6));
    engine->smoothness = finiteIn(parameters.value(QStringLiteral("smoothness")), 0.0, 100.0) / 100.0;
    engine->reverse = parameters.value(QStringLiteral("reverse")).toBool();
    // Without a stored centre the ramp is centred on the top-left corner.
    const QPointF centre = parameters.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    engine->setCenter(QPointF(std::isfinite(centre.x()) ? std::clamp(centre.x(), -1e6, 1e6) : 0.0,
                              std::isfinite(centre.y()) ? std::clamp(centre.y(), -1e6, 1e6) : 0.0));
    engine->prepare();

    QVariantMap band = parameters;
    band.insert(QStringLiteral("opacityEngine"), QVariant::fromValue(static_cast<void*>(engine.get())));
    // The kernel reads the percent as an integer: keep it where a byte's factor stays sane.
    band.insert(QStringLiteral("alpha"), int(std::lround(finiteIn(parameters.value(QStringLiteral("alpha")), 0.0, 100.0))));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("GradientOpacity");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
