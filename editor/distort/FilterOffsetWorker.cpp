#include "editor/distort/FilterOffsetWorker.h"

FilterOffsetWorker::FilterOffsetWorker() = default;

QImage FilterOffsetWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
