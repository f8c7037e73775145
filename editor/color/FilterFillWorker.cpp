/*
 * Has the "BlendColor" kernel write the filled picture into a new image, passing the parameters on
 * unchanged. Failure gives a null image, not the input.
 */
#include "editor/color/FilterFillWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

FilterFillWorker::FilterFillWorker() = default;

QImage FilterFillWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    // The kernel reads "alpha" the same way, so 0.4 from a stored action means no fill there too.
    if (parameters.value(QStringLiteral("alpha")).toInt() == 0)
        return input.copy();
    // Only other formats are converted, so source and result share one pixel layout.
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    // The pixels stay uninitialised until the kernel rows write them.
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BlendColor");
    request.setImages(source, result);
    runKernelRows(&request, parameters, true, from, to);
    return result;
}
