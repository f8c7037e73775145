/*
 * The returned image shares its pixels with the argument until either is modified.
 */
#include "editor/artistic/FilterBlendImageWorker.h"

FilterBlendImageWorker::FilterBlendImageWorker() = default;

QImage FilterBlendImageWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
