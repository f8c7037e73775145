/*
 * Ignores the parameters and progress range and returns an implicitly shared QImage.
 */
#include "editor/basic/FilterNewsprintWorker.h"

FilterNewsprintWorker::FilterNewsprintWorker() = default;

QImage FilterNewsprintWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
