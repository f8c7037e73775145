/*
 * Returns a deep copy of the input whatever the parameters say; no progress is reported and
 * resetCache drops nothing.
 */
#include "editor/color/FilterHighlightShadowWorker.h"

FilterHighlightShadowWorker::FilterHighlightShadowWorker() = default;

FilterHighlightShadowWorker::~FilterHighlightShadowWorker() = default;

QImage FilterHighlightShadowWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image.copy();
}

void FilterHighlightShadowWorker::resetCache(const QVariant&)
{
}
