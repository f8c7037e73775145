#include "editor/distort/FilterFisheyeWorker.h"

FilterFisheyeWorker::FilterFisheyeWorker() = default;

QImage FilterFisheyeWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
