/*
 * Runs the kernel from a premultiplied version of the input into a new image of the same size,
 * handing it the parameters unchanged.
 */
#include "editor/color/FilterSelectiveColorWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

FilterSelectiveColorWorker::FilterSelectiveColorWorker() = default;

QImage FilterSelectiveColorWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    // A missing or non-numeric "process" reads as 0 too; the copy keeps the input's own format, as
    // the conversion comes later.
    if (parameters.value(QStringLiteral("process")).toInt() == 0)
        return input.copy();
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("SelectiveColor");
    request.setImages(source, result);
    runKernelRows(&request, parameters, true, from, to);
    return result;
}
