#include "editor/color/FilterHueSaturationWorker.h"

FilterHueSaturationWorker::FilterHueSaturationWorker() = default;

QImage FilterHueSaturationWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
