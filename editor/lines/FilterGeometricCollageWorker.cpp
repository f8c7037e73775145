#include "editor/lines/FilterGeometricCollageWorker.h"

FilterGeometricCollageWorker::FilterGeometricCollageWorker() = default;

QImage FilterGeometricCollageWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
