#include "editor/distort/FilterReplaceImageWorker.h"

FilterReplaceImageWorker::FilterReplaceImageWorker() = default;

QImage FilterReplaceImageWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
