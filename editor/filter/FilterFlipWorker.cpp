/*
 * Mirrors a picture by handing a premultiplied copy and a fresh result image to the "Flip" kernel,
 * with the direction as its one parameter. A null image gives a null result, and an unknown
 * direction gives a fully transparent picture of the source's size without running the kernel.
 */
#include "editor/filter/FilterFlipWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

FilterFlipWorker::FilterFlipWorker() = default;

QImage FilterFlipWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    const QString direction = parameters.value(QStringLiteral("direction")).toString();
    // The kernel writes nothing for another direction; the result must not show stale memory.
    if (direction != QLatin1String("x") && direction != QLatin1String("y")) {
        result.fill(0);
        return result;
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Flip");
    request.setImages(source, result);
    runKernelRows(&request, {{QStringLiteral("direction"), direction}}, true, progressFrom, progressTo);
    return result;
}
