#include "editor/artistic/FilterBokehblurWorker.h"

FilterBokehblurWorker::FilterBokehblurWorker() = default;

QImage FilterBokehblurWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
