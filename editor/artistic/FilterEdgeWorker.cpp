#include "editor/artistic/FilterEdgeWorker.h"

FilterEdgeWorker::FilterEdgeWorker() = default;

QImage FilterEdgeWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
