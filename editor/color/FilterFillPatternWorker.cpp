#include "editor/color/FilterFillPatternWorker.h"

FilterFillPatternWorker::FilterFillPatternWorker() = default;

QImage FilterFillPatternWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
