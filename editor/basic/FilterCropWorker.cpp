#include "editor/basic/FilterCropWorker.h"

FilterCropWorker::FilterCropWorker(bool onlyPositiveRatios)
    : m_onlyPositiveRatios(onlyPositiveRatios)
{
}

QImage FilterCropWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
