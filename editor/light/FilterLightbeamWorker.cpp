#include "editor/light/FilterLightbeamWorker.h"

FilterLightbeamWorker::FilterLightbeamWorker() = default;

QImage FilterLightbeamWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
