/*
 * Runs the kernel named at construction from the source into a separate, cleared result, after
 * limiting a copy of the parameters to the registered ranges. Without an image pair the answer is
 * a null image.
 */
#include "editor/workers/FilterSimpleWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

FilterSimpleWorker::FilterSimpleWorker(const QString& kernel)
    : m_kernel(kernel)
{
}

void FilterSimpleWorker::setParameterRange(const QString& key, double minimum, double maximum)
{
    // Nothing is replaced: a key registered twice is limited twice, in that order. The minimum
    // must not exceed the maximum, as std::clamp requires.
    m_ranges.append({key, minimum, maximum});
}

QImage FilterSimpleWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    result.fill(0);
    FilterThreadWorkerReq request;
    request.name = m_kernel;
    request.setImages(source, result);
    QVariantMap limited = parameters;
    for (const Range& range : m_ranges) {
        const auto it = limited.find(range.key);
        if (it == limited.end())
            continue;
        bool ok = false;
        const double v = it.value().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            // The erase ends the iterator's validity, so the loop must move on without touching
            // it.
            limited.erase(it);
            continue;
        }
        const double kept = std::clamp(v, range.minimum, range.maximum);
        // Integers stay integers: some kernels tell a stored int from a double.
        if (it.value().type() == QVariant::Int)
            it.value() = int(kept);
        else
            it.value() = kept;
    }
    runKernelRows(&request, limited, true, progressFrom, progressTo);
    return result;
}
