#include "editor/color/FilterDehazeWorker.h"

FilterDehazeWorker::FilterDehazeWorker() = default;

QImage FilterDehazeWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
