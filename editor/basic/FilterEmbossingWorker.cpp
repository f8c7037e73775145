/*
 * Prepares a source and a result picture and lets one row kernel write the relief, giving a null
 * picture when the two cannot be set up.
 */
#include "editor/basic/FilterEmbossingWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

FilterEmbossingWorker::FilterEmbossingWorker() = default;

QImage FilterEmbossingWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    result.fill(0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Embossing");
    request.setImages(source, result);
    // Both values go on as stored, without a default or a limit, so a missing one reaches the
    // kernel as an invalid variant.
    runKernelRows(&request,
                  {{QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))},
                   {QStringLiteral("bias"), parameters.value(QStringLiteral("bias"))}},
                  true, progressFrom, progressTo);
    return result;
}
