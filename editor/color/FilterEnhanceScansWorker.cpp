#include "editor/color/FilterEnhanceScansWorker.h"

FilterEnhanceScansWorker::FilterEnhanceScansWorker() = default;

QImage FilterEnhanceScansWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
