#include "editor/lines/FilterRadialSpeedLinesWorker.h"

FilterRadialSpeedLinesWorker::FilterRadialSpeedLinesWorker() = default;

QImage FilterRadialSpeedLinesWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
