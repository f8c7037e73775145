/*
 * Hands back a deep copy of the picture, whatever the parameters and progress range.
 */
#include "editor/hdr/FilterHDRWorker.h"

FilterHDRWorker::FilterHDRWorker() = default;

FilterHDRWorker::~FilterHDRWorker() = default;

QImage FilterHDRWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image.copy();
}

void FilterHDRWorker::resetCache(const QVariant&)
{
}
