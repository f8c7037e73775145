/*
 * Returns the input image as it came, whatever the parameters or progress range.
 */
#include "editor/basic/FilterWatercolorPencilWorker.h"

FilterWatercolorPencilWorker::FilterWatercolorPencilWorker() = default;

QImage FilterWatercolorPencilWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
