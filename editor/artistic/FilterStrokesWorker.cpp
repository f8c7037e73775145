#include "editor/artistic/FilterStrokesWorker.h"

FilterStrokesWorker::FilterStrokesWorker() = default;

QImage FilterStrokesWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
