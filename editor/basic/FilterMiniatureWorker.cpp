#include "editor/basic/FilterMiniatureWorker.h"

FilterMiniatureWorker::FilterMiniatureWorker() = default;

QImage FilterMiniatureWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
