#include "editor/color/FilterGradientFillWorker.h"

FilterGradientFillWorker::FilterGradientFillWorker() = default;

QImage FilterGradientFillWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
