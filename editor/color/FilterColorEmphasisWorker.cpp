#include "editor/color/FilterColorEmphasisWorker.h"

FilterColorEmphasisWorker::FilterColorEmphasisWorker() = default;

QImage FilterColorEmphasisWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
