#include "editor/basic/FilterLensCorrectionWorker.h"

FilterLensCorrectionWorker::FilterLensCorrectionWorker() = default;

QImage FilterLensCorrectionWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
