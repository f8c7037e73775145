#include "editor/basic/FilterPerspectiveWorker.h"

FilterPerspectiveWorker::FilterPerspectiveWorker() = default;

QImage FilterPerspectiveWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
