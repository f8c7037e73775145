#include "editor/distort/FilterBorderLineWorker.h"

FilterBorderLineWorker::FilterBorderLineWorker() = default;

QImage FilterBorderLineWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
