#include "editor/basic/FilterTinyPlanetWorker.h"

FilterTinyPlanetWorker::FilterTinyPlanetWorker() = default;

QImage FilterTinyPlanetWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
