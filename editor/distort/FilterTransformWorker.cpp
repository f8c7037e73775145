#include "editor/distort/FilterTransformWorker.h"

FilterTransformWorker::FilterTransformWorker() = default;

QImage FilterTransformWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
