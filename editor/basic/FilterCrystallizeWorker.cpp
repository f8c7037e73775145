/*
 * Passes its input through, null included, and reads no parameter.
 */
#include "editor/basic/FilterCrystallizeWorker.h"

FilterCrystallizeWorker::FilterCrystallizeWorker() = default;

QImage FilterCrystallizeWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
