#include "editor/basic/FilterReflectionWorker.h"

FilterReflectionWorker::FilterReflectionWorker() = default;

QImage FilterReflectionWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
