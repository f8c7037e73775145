#include "editor/color/FilterLeveltestWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

FilterLeveltestWorker::FilterLeveltestWorker() = default;

QImage FilterLeveltestWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    // A stored amount that is not a number reads as 0; the kernel reads an int, so keep it in range first.
    const double amount = parameters.value(QStringLiteral("amount")).toDouble();
    const int shift = std::isfinite(amount) ? int(std::clamp(amount, -200.0, 200.0)) : 0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Leveltest");
    request.setImages(source, result);
    runKernelRows(&request, {{QStringLiteral("amount"), shift}}, true, progressFrom, progressTo);
    return result;
}
