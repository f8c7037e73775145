/*
 * Returns the input itself, its pixels shared through QImage's implicit sharing.
 */
#include "editor/color/FilterOpacityWorker.h"

FilterOpacityWorker::FilterOpacityWorker() = default;

QImage FilterOpacityWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
