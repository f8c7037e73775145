#include "editor/film/FilterFilmWorker.h"

FilterFilmWorker::FilterFilmWorker() = default;

QImage FilterFilmWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
