#include "editor/color/FilterVibranceWorker.h"

FilterVibranceWorker::FilterVibranceWorker() = default;

QImage FilterVibranceWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
