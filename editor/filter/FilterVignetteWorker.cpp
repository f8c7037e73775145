/*
 * Clamps the stored amount and size, then lets the "Vignette" kernel write a new premultiplied
 * image of the same size in row bands. The preset level picks the amount in the property, and the
 * two batch methods lean on the preset helpers of FilterWorker.
 */
#include "editor/filter/FilterVignetteWorker.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QCoreApplication>

#include <algorithm>

FilterVignetteWorker::FilterVignetteWorker()
{
    setPreset(FilterWorkerPreset::lowMidHigh());
}

QImage FilterVignetteWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                     int progressTo)
{
    if (image.isNull())
        return QImage();
    // The request holds raw pixel pointers, so source and result must stay alive and undetached
    // until runKernelRows returns.
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Vignette");
    request.setImages(source, result);
    // Stored values are outside input: the kernel's integer arithmetic overflows far outside the
    // page's ranges, so those are where a value stops.
    QVariantMap band = parameters;
    // Clamping happens in 64 bits, before the value is narrowed to int. A key that is missing
    // stays missing: an amount of 250 becomes 100, while no amount is added where none was stored.
    const auto limit = [&band](const QString& key, qint64 low, qint64 high) {
        if (band.contains(key))
            band[key] = int(std::clamp<qint64>(band.value(key).toLongLong(), low, high));
    };
    limit(QStringLiteral("amount"), 0, 100);
    limit(QStringLiteral("size"), -100, 100);
    // Returns once the bands have ended. After a cancel the pixels may be unwritten, but
    // processImage then drops the result.
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}

ActionProperty FilterVignetteWorker::presetProperty()
{
    static const int amounts[3] = {20, 50, 80};
    const int level = preset() ? preset()->currentLevel() : 1;
    ActionProperty property;
    property.insert({{QStringLiteral("amount"), amounts[level]},
                     {QStringLiteral("size"), 0},
                     {QStringLiteral("blendType"), 0}});
    return property;
}

QList<FilterBatchParameter*> FilterVignetteWorker::batchParameters()
{
    return {presetBatchParameter(QCoreApplication::translate("", "filter/vignette"))};
}

ActionProperty FilterVignetteWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    return presetFromBatchParameters(parameters);
}
