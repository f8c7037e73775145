#include "editor/lines/FilterConcentricWorker.h"

FilterConcentricWorker::FilterConcentricWorker() = default;

QImage FilterConcentricWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
