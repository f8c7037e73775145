/*
 * Hands the input back as a shared QImage, ignoring parameters and progress.
 */
#include "editor/basic/FilterColorPencilWorker.h"

FilterColorPencilWorker::FilterColorPencilWorker() = default;

QImage FilterColorPencilWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
