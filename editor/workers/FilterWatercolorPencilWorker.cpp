#include "editor/workers/FilterWatercolorPencilWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

FilterWatercolorPencilWorker::FilterWatercolorPencilWorker() = default;

QImage FilterWatercolorPencilWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                             int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    bool ok = false;
    const double stored = parameters.value(QStringLiteral("amount")).toDouble(&ok);
    // The page's range; a stored value outside it would blend beyond full strength.
    const int amount = ok && std::isfinite(stored) ? int(std::clamp(stored, 0.0, 100.0)) : 0;
    QImage edges(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (edges.isNull())
        return QImage();
    const int middle = (progressFrom + progressTo) / 2;
    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("SobelEdge");
        request.setImages(source, edges);
        runKernelRows(&request, {{QStringLiteral("amount"), 50}}, true, progressFrom, middle);
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, result);
    const QVariantMap band{{QStringLiteral("pattern"), QVariant::fromValue(static_cast<void*>(&edges))},
                           {QStringLiteral("blendMode"), QStringLiteral("overlay")},
                           {QStringLiteral("alpha"), amount * 40 / 100 + 60}};
    runKernelRows(&request, band, true, middle, progressTo);
    return result;
}
