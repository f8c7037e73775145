/*
 * Reduces the stored percent to a finite value from 0 to 100 and lets the row kernel write a
 * separate result image, which is returned.
 */
#include "editor/workers/FilterOpacityWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

FilterOpacityWorker::FilterOpacityWorker() = default;

QImage FilterOpacityWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    // When no image pair can be set up, the caller gets its input back unchanged, not a null
    // image.
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    // A stored percent that is not a number reads as 0, as a missing one does.
    const double opacity = parameters.value(QStringLiteral("opacity")).toDouble();
    const QVariant percent = std::isfinite(opacity) ? QVariant(std::clamp(opacity, 0.0, 100.0)) : QVariant(0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Opacity");
    request.setImages(source, result);
    runKernelRows(&request, {{QStringLiteral("opacity"), percent}}, true,
                  progressFrom, progressTo);
    return result;
}
