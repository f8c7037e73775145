#include "editor/distort/FilterMatteWorker.h"

FilterMatteWorker::FilterMatteWorker() = default;

QImage FilterMatteWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
