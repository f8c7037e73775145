#include "editor/basic/FilterSmartBlurWorker.h"

FilterSmartBlurWorker::FilterSmartBlurWorker() = default;

QImage FilterSmartBlurWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
