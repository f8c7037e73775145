/*
 * Blurs a premultiplied copy of the picture with one lens blur kernel, its strength given by
 * "radius" alone.
 */
#include "editor/basic/FilterLensblurWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <cmath>

FilterLensblurWorker::FilterLensblurWorker() = default;

QImage FilterLensblurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                     int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    // The kernel takes whole pixels; a fractional radius rounds.
    const int radius = int(std::lround(parameters.value(QStringLiteral("radius")).toDouble()));
    // Radius 0.4 rounds to 0 and gives an unblurred copy, as does a missing or negative one; 0.5
    // rounds up to 1 and blurs.
    if (radius < 1)
        return source.copy();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LensBlur");
    request.setImages(source, result);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return result;
}
