#include "editor/color/FilterAutocolorWorker.h"

FilterAutocolorWorker::FilterAutocolorWorker() = default;

FilterAutocolorWorker::~FilterAutocolorWorker() = default;

QImage FilterAutocolorWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image.copy();
}

void FilterAutocolorWorker::resetCache(const QVariant&)
{
}
