/*
 * Ignores its parameters and progress range, and reports no progress.
 */
#include "editor/artistic/FilterMosaicWorker.h"

FilterMosaicWorker::FilterMosaicWorker() = default;

QImage FilterMosaicWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
