#include "editor/basic/FilterDenoiseWorker.h"

FilterDenoiseWorker::FilterDenoiseWorker(int noiseType, int target)
    : m_noiseType(noiseType)
    , m_target(target)
{
}

QImage FilterDenoiseWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
