#include "editor/brushengine/FilterBrushBlurWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <cmath>

FilterBrushBlurWorker::FilterBrushBlurWorker() = default;

FilterBrushBlurWorker::~FilterBrushBlurWorker() = default;

QImage FilterBrushBlurWorker::prepareSource(const QImage& source)
{
    return source.format() == QImage::Format_Alpha8 ? source : source.convertToFormat(QImage::Format_Alpha8);
}

QImage FilterBrushBlurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = prepareSource(image);
    const double radius = parameters.value(QStringLiteral("radius")).toDouble();
    if (!std::isfinite(radius) || radius <= 0.0)
        return source.copy();
    QImage result(source.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    result.fill(0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BlurAlpha8");
    request.setImages(source, result);
    const QVariantMap band{{QStringLiteral("radius"), float(radius)}};
    runKernelRowsThenColumns(&request, band, true, progressFrom, progressTo);
    return result;
}
