#include "editor/color/FilterColorBalanceWorker.h"

FilterColorBalanceWorker::FilterColorBalanceWorker() = default;

QImage FilterColorBalanceWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
