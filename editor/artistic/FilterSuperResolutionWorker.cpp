#include "editor/artistic/FilterSuperResolutionWorker.h"

FilterSuperResolutionWorker::FilterSuperResolutionWorker() = default;

QImage FilterSuperResolutionWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
