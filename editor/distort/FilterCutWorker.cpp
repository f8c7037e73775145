#include "editor/distort/FilterCutWorker.h"

FilterCutWorker::FilterCutWorker() = default;

QImage FilterCutWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
