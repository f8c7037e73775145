#include "editor/distort/FilterSwimWorker.h"

#include "editor/kernels/FilterPerlinNoiseEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

namespace {

// A stored slider value held to 0..100 (the page gives 1..100; 0 leaves the picture as it
// is): far larger ones would push the noise coordinates past what its integer lattice holds.
// What is no finite number is left out, so the kernel reads it as 0.
void copyWithin(const QVariantMap& from, const QString& key, QVariantMap* to)
{
    const auto it = from.constFind(key);
    if (it == from.constEnd())
        return;
    bool ok = false;
    const double v = it.value().toDouble(&ok);
    if (ok && std::isfinite(v))
        to->insert(key, std::clamp(v, 0.0, 100.0));
}

} // namespace

FilterSwimWorker::FilterSwimWorker() = default;

QImage FilterSwimWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    result.fill(0);
    const bool underwater = parameters.value(QStringLiteral("type")).toInt() != 0;
    // A fixed seed: the same picture and parameters always give the same water.
    FilterPerlinNoiseEngine engine;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(345);
    QT_WARNING_POP
    engine.init();
    if (!underwater)
        engine.init();
    QVariantMap params;
    copyWithin(parameters, QStringLiteral("amount"), &params);
    copyWithin(parameters, QStringLiteral("turbulence"), &params);
    params.insert(QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine)));
    params.insert(QStringLiteral("rate"), float(std::max(source.width(), source.height())) / 960.0f);
    FilterThreadWorkerReq request;
    request.name = underwater ? QStringLiteral("Underwater") : QStringLiteral("Swim");
    request.setImages(source, result);
    runKernelRows(&request, params, true, progressFrom, progressTo);
    return result;
}
