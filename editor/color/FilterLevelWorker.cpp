#include "editor/color/FilterLevelWorker.h"

FilterLevelWorker::FilterLevelWorker() = default;

QImage FilterLevelWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
