#include "editor/workers/FilterBlendImageWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <QSize>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Stored values are outside input: not a number reads as 0 and the rest stays in the page's
// range, so a wild blur cannot ask for a radius without end.
double limited(const QVariant& value, double maximum)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, 0.0, maximum) : 0.0;
}

} // namespace

FilterBlendImageWorker::FilterBlendImageWorker() = default;

double FilterBlendImageWorker::blurRadius(const QSize& size, int n)
{
    return std::min(size.width(), size.height()) / 960.0 * n;
}

QImage FilterBlendImageWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    // A fractional blur is cut to its whole steps: 0.7 does not blur.
    const int n = int(limited(parameters.value(QStringLiteral("blur")), 100.0));
    const double alpha = limited(parameters.value(QStringLiteral("alpha")), 100.0);
    int p = progressFrom;
    QImage layer = source;
    if (n != 0) {
        const int half = progressFrom + (progressTo - progressFrom) / 2;
        layer = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            return image;
        runBlurKernel(source, layer, blurRadius(source.size(), n), p, half);
        p = half;
        if (isCanceled())
            return QImage();
    }
    // Without an overlay image the kernel blends each pixel of the layer with itself.
    FilterThreadWorkerReq blend;
    blend.name = QStringLiteral("BlendImage");
    blend.setImages(layer, result);
    // A self-blend in a per-channel mode runs as a colour table, whose bands share out the rows.
    std::atomic<int> nextRow{0};
    runKernelRows(&blend,
                  {{QStringLiteral("blend"), parameters.value(QStringLiteral("blend"))},
                   {QStringLiteral("alpha"), alpha},
                   {QStringLiteral("sharedRows"), QVariant::fromValue(static_cast<void*>(&nextRow))}},
                  true, p, progressTo);
    return result;
}
