#include "editor/color/FilterHueReplacementWorker.h"

FilterHueReplacementWorker::FilterHueReplacementWorker() = default;

QImage FilterHueReplacementWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
