#include "editor/basic/FilterFilmGrainWorker.h"

FilterFilmGrainWorker::FilterFilmGrainWorker() = default;

QImage FilterFilmGrainWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
