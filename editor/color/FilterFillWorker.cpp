#include "editor/color/FilterFillWorker.h"

FilterFillWorker::FilterFillWorker() = default;

QImage FilterFillWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
