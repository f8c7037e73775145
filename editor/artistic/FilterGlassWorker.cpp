/*
 * Ignores its parameters and progress range, and reports no progress.
 */
#include "editor/artistic/FilterGlassWorker.h"

FilterGlassWorker::FilterGlassWorker() = default;

QImage FilterGlassWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
