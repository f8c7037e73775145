#include "editor/distort/FilterMarginWorker.h"

FilterMarginWorker::FilterMarginWorker() = default;

QImage FilterMarginWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
