/*
 * Runs the kernel from a premultiplied version of the image into a new one, with the parameters
 * passed on whole. A "process" that is missing or 0 skips the kernel and gives a copy in the
 * image's own format.
 */
#include "editor/color/FilterHueSaturationWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

FilterHueSaturationWorker::FilterHueSaturationWorker() = default;

QImage FilterHueSaturationWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    if (parameters.value(QStringLiteral("process")).toInt() == 0)
        return image.copy();
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A null image has an empty size, so its result is null as well and it leaves here, before any
    // conversion.
    if (result.isNull())
        return result;
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HueSaturation");
    request.setImages(source, result);
    runKernelRows(&request, parameters, true, progressFrom, progressTo);
    return result;
}
