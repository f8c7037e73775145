/*
 * Turns one engine step into a banded kernel run over item indices instead of image rows.
 */
#include "editor/brushengine/FilterInpaintPatchWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

FilterInpaintPatchWorker::FilterInpaintPatchWorker() = default;

QImage FilterInpaintPatchWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    const int count = parameters.value(QStringLiteral("num")).toInt();
    if (count <= 0)
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("InpaintPatch");
    // A step may come without a picture and work only on what its parameters point to, so the
    // source is optional.
    if (!source.isNull())
        request.setSourceImage(source);
    runKernelN(&request, parameters, count, progressFrom, progressTo);
    return QImage();
}
