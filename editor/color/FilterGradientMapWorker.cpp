#include "editor/color/FilterGradientMapWorker.h"

FilterGradientMapWorker::FilterGradientMapWorker() = default;

QImage FilterGradientMapWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
