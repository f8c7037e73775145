#include "editor/color/FilterNoiseWorker.h"

FilterNoiseWorker::FilterNoiseWorker() = default;

QImage FilterNoiseWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
