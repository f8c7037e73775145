#include "editor/decor/FilterTypemaskWorker.h"

FilterTypemaskWorker::FilterTypemaskWorker() = default;

QImage FilterTypemaskWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
