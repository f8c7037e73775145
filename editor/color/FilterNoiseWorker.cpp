#include "editor/color/FilterNoiseWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

namespace {

// Stored steps are outside input: what does not read as a finite number counts as 0.
double finiteValue(const QVariantMap& parameters, const QString& key)
{
    bool ok = false;
    const double value = parameters.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

FilterNoiseWorker::FilterNoiseWorker() = default;

QImage FilterNoiseWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The kernel writes no pixel for a type it does not know: such a stored step keeps the
    // picture rather than handing back an empty one.
    const double type = finiteValue(parameters, QStringLiteral("type"));
    if (type <= -0.5 || type >= 3.5)
        return source;
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;
    result.fill(Qt::transparent);

    QVariantMap kernel = parameters;
    kernel.insert(QStringLiteral("type"), qRound(type));
    // The page's range, so the int the kernel takes is sound.
    kernel.insert(QStringLiteral("amount"),
                  qRound(std::clamp(finiteValue(parameters, QStringLiteral("amount")), 10.0, 400.0)));

    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Noise");
    request.setImages(source, result);
    runKernelRows(&request, kernel, true, progressFrom, progressTo);
    return result;
}
