#include "editor/filter/FilterVignetteWorker.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QCoreApplication>

FilterVignetteWorker::FilterVignetteWorker()
{
    setPreset(FilterWorkerPreset::lowMidHigh());
}

QImage FilterVignetteWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                     int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Vignette");
    request.setImages(source, result);
    runKernelRows(&request, parameters, true, progressFrom, progressTo);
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
