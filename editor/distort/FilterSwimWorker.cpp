#include "editor/distort/FilterSwimWorker.h"

FilterSwimWorker::FilterSwimWorker() = default;

QImage FilterSwimWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
