#include "editor/artistic/FilterDitherWorker.h"

FilterDitherWorker::FilterDitherWorker() = default;

QImage FilterDitherWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
