#include "editor/color/FilterCurveWorker.h"

FilterCurveWorker::FilterCurveWorker() = default;

QImage FilterCurveWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
