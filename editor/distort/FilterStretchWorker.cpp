#include "editor/distort/FilterStretchWorker.h"

FilterStretchWorker::FilterStretchWorker() = default;

QImage FilterStretchWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
