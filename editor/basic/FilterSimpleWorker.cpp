/*
 * Passes the premultiplied image and the unchanged parameters to the kernel named at construction,
 * which writes into a new image of equal size. A failed allocation yields a null image.
 */
#include "editor/basic/FilterSimpleWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

FilterSimpleWorker::FilterSimpleWorker(const QString& kernel)
    : m_kernel(kernel)
{
}

QImage FilterSimpleWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // A new QImage has undefined pixels; clearing makes any the kernel leaves unwritten
    // transparent.
    result.fill(0);
    FilterThreadWorkerReq request;
    request.name = m_kernel;
    request.setImages(source, result);
    runKernelRows(&request, parameters, true, progressFrom, progressTo);
    return result;
}
