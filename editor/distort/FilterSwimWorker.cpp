#include "editor/distort/FilterSwimWorker.h"

#include "editor/distort/FilterPerlinNoiseEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>

FilterSwimWorker::FilterSwimWorker() = default;

QImage FilterSwimWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    result.fill(0);
    const bool underwater = parameters.value(QStringLiteral("type")).toInt() == 1;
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
    params.insert(QStringLiteral("amount"), parameters.value(QStringLiteral("amount")));
    params.insert(QStringLiteral("turbulence"), parameters.value(QStringLiteral("turbulence")));
    params.insert(QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine)));
    params.insert(QStringLiteral("rate"), float(std::max(source.width(), source.height())) / 960.0f);
    FilterThreadWorkerReq request;
    request.name = underwater ? QStringLiteral("Underwater") : QStringLiteral("Swim");
    request.setImages(source, result);
    runKernelRows(&request, params, true, progressFrom, progressTo);
    return result;
}
