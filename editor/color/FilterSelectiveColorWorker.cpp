#include "editor/color/FilterSelectiveColorWorker.h"

FilterSelectiveColorWorker::FilterSelectiveColorWorker() = default;

QImage FilterSelectiveColorWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
