#include "editor/distort/FilterFisheyeWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

FilterFisheyeWorker::FilterFisheyeWorker() = default;

QImage FilterFisheyeWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    // Pixels the kernel leaves unwritten stay transparent.
    result.fill(0);
    QVariantMap params = parameters;
    // A stored amount stays within the page's -100..100; what is no finite number reads as 0.
    const auto amount = params.find(QStringLiteral("amount"));
    if (amount != params.end()) {
        bool ok = false;
        const double v = amount.value().toDouble(&ok);
        amount.value() = ok && std::isfinite(v) ? std::clamp(v, -100.0, 100.0) : 0.0;
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Circle");
    request.setImages(source, result);
    runKernelRows(&request, params, true, progressFrom, progressTo);
    return result;
}
