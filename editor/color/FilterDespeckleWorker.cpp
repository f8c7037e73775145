#include "editor/color/FilterDespeckleWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

namespace {

// Stored steps are outside input: what does not read as a finite number counts as 0, and every
// value is held in the page's range before the kernel takes it as an int. The kernel's lists
// hold a window of radius 30 at most.
int heldValue(const QVariantMap& parameters, const QString& key, int low, int high)
{
    bool ok = false;
    double value = parameters.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = 0;
    return qRound(std::clamp(value, double(low), double(high)));
}

} // namespace

FilterDespeckleWorker::FilterDespeckleWorker() = default;

QImage FilterDespeckleWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;
    result.fill(Qt::transparent);

    QVariantMap kernel = parameters;
    kernel.insert(QStringLiteral("radius"), heldValue(parameters, QStringLiteral("radius"), 1, 30));
    kernel.insert(QStringLiteral("black"), heldValue(parameters, QStringLiteral("black"), 0, 255));
    kernel.insert(QStringLiteral("white"), heldValue(parameters, QStringLiteral("white"), 0, 255));

    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Despeckle");
    request.setImages(source, result);
    runKernelRows(&request, kernel, true, progressFrom, progressTo);
    return result;
}
