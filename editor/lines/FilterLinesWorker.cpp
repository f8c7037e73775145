#include "editor/lines/FilterLinesWorker.h"

FilterLinesWorker::FilterLinesWorker() = default;

QImage FilterLinesWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
