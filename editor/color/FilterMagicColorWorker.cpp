/*
 * Gives back a deep copy of the input whatever the parameters hold, and resetCache does nothing.
 */
#include "editor/color/FilterMagicColorWorker.h"

FilterMagicColorWorker::FilterMagicColorWorker() = default;

FilterMagicColorWorker::~FilterMagicColorWorker() = default;

QImage FilterMagicColorWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image.copy();
}

void FilterMagicColorWorker::resetCache(const QVariant&)
{
}
