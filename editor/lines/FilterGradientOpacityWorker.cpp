#include "editor/lines/FilterGradientOpacityWorker.h"

FilterGradientOpacityWorker::FilterGradientOpacityWorker() = default;

QImage FilterGradientOpacityWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
