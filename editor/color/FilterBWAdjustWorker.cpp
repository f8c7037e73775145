#include "editor/color/FilterBWAdjustWorker.h"

FilterBWAdjustWorker::FilterBWAdjustWorker() = default;

QImage FilterBWAdjustWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
