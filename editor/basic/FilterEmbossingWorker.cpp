#include "editor/basic/FilterEmbossingWorker.h"

FilterEmbossingWorker::FilterEmbossingWorker() = default;

QImage FilterEmbossingWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
