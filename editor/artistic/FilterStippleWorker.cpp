#include "editor/artistic/FilterStippleWorker.h"

FilterStippleWorker::FilterStippleWorker() = default;

QImage FilterStippleWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
