#include "editor/color/FilterDespeckleWorker.h"

FilterDespeckleWorker::FilterDespeckleWorker() = default;

QImage FilterDespeckleWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
