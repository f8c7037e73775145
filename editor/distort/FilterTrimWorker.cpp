#include "editor/distort/FilterTrimWorker.h"

FilterTrimWorker::FilterTrimWorker() = default;

QImage FilterTrimWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
