#include "editor/color/FilterLensfunWorker.h"

FilterLensfunWorker::FilterLensfunWorker() = default;

QImage FilterLensfunWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
