#include "editor/artistic/FilterTrianglesWorker.h"

FilterTrianglesWorker::FilterTrianglesWorker() = default;

QImage FilterTrianglesWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
