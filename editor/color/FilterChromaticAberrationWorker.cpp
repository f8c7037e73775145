/*
 * Returns the image it was given; parameters and progress range are ignored.
 */
#include "editor/color/FilterChromaticAberrationWorker.h"

FilterChromaticAberrationWorker::FilterChromaticAberrationWorker() = default;

QImage FilterChromaticAberrationWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
