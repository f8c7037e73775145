/*
 * Passes the input through as an implicitly shared QImage, without copying pixels.
 */
#include "editor/color/FilterThresholdWorker.h"

FilterThresholdWorker::FilterThresholdWorker() = default;

QImage FilterThresholdWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
