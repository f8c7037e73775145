#include "editor/color/FilterGradientMapWorker.h"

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

QGradient colorRamp(const QVariant& value)
{
    // A stored value of another type is no ramp: the renderer then maps black to white.
    if (value.userType() == qMetaTypeId<QGradient>())
        return value.value<QGradient>();
    QVariant copy = value;
    if (copy.isValid() && copy.convert(qMetaTypeId<QGradient>()))
        return copy.value<QGradient>();
    // QGradient's own default leaves its spread unset; a linear one is a clean holder.
    return QLinearGradient();
}

// A stored opacity outside 0..100 (or not a number) would overflow the blend's weighting.
QVariant percent(const QVariant& value)
{
    const double v = value.toDouble();
    if (!std::isfinite(v))
        return 0.0;
    return v < 0.0 || v > 100.0 ? QVariant(std::clamp(v, 0.0, 100.0)) : value;
}

} // namespace

FilterGradientMapWorker::FilterGradientMapWorker() = default;

QVector<quint32> FilterGradientMapWorker::colorTable(const QVariantMap& parameters)
{
    CoGradientPolyEngine::FilterGradientMap ramp(colorRamp(parameters.value(QStringLiteral("gradientColor"))));
    ramp.setRect(QPointF(0, 0), QPointF(255, 0));
    // Stored values are outside input: the factor stays a fraction.
    const double smoothness = parameters.value(QStringLiteral("smoothness")).toDouble();
    ramp.smoothness = std::isfinite(smoothness) ? std::clamp(smoothness, 0.0, 100.0) / 100.0 : 0.0;
    ramp.reverse = parameters.value(QStringLiteral("reverse")).toBool();
    ramp.prepare();
    QVector<quint32> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = ramp.colorAt(ramp.position(i, 0)).rgba();
    return table;
}

QImage FilterGradientMapWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                        int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    // Kept alive here until every band has read it.
    QVector<quint32> table = colorTable(parameters);
    const QVariantMap band{{QStringLiteral("color"), QVariant::fromValue(static_cast<void*>(table.data()))},
                           {QStringLiteral("blend"), parameters.value(QStringLiteral("blend"))},
                           {QStringLiteral("alpha"), percent(parameters.value(QStringLiteral("alpha")))}};
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("GradientMap");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
