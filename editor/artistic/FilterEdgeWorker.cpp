/*
 * Brings the photo to premultiplied ARGB32, then hands the whole run to a Canny worker or lets the
 * Sobel kernel fill a fresh picture, with a null picture returned when the source is null or that
 * fresh picture cannot be allocated.
 */
#include "editor/artistic/FilterEdgeWorker.h"

#include "editor/artistic/FilterCannyEdgeWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

namespace {

// A stored number as the kernel reads it: rounded; NaN and infinities read as 0, and values far
// past any in use are bounded before the conversion.
int storedNumber(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? qRound(std::clamp(v, -1e6, 1e6)) : 0;
}

} // namespace

FilterEdgeWorker::FilterEdgeWorker() = default;

QImage FilterEdgeWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    // Only what rounds to 1 picks Canny; a missing type reads as 0 and runs Sobel, as does 2.
    if (storedNumber(parameters.value(QStringLiteral("type"))) == 1) {
        FilterCannyEdgeWorker canny;
        // The inner worker is a separate object, so it needs this one's controller before it runs.
        canny.setController(controller());
        return canny.process(source, parameters, progressFrom, progressTo);
    }
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    QVariantMap band = parameters;
    // A missing amount stays missing; a stored 49.6 reaches the kernel as 50, a NaN as 0.
    if (band.contains(QStringLiteral("amount")))
        band.insert(QStringLiteral("amount"), storedNumber(band.value(QStringLiteral("amount"))));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("SobelEdge");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
