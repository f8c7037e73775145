#include "editor/filter/FilterBlurWorker.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <QCoreApplication>

#include <algorithm>

FilterBlurWorker::FilterBlurWorker()
{
    auto* preset = new FilterWorkerPreset;
    for (int value = 1; value <= 7; ++value)
        preset->addLevel(value, QStringLiteral("%1").arg(value));
    preset->setDefaultLevel(2);
    setPreset(preset);
}

FilterBlurWorker::~FilterBlurWorker() = default;

float FilterBlurWorker::presetRadius(const QSize& imageSize, float factor)
{
    const int shorter = std::min(imageSize.width(), imageSize.height());
    // Single precision in this order, as the stored presets were made.
    const float c = float(shorter) * factor / 960.0f * 10.0f;
    float radius = float(int(c)) / 10.0f;
    if (shorter < 960)
        radius = std::max(radius, 0.1f);
    return radius;
}

QImage FilterBlurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    // Callers that run the worker directly may hand over another format; the kernel reads 4-byte pixels.
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    runBlurKernel(source, result, parameters.value(QStringLiteral("radius")), progressFrom, progressTo);
    return result;
}

ActionProperty FilterBlurWorker::presetProperty()
{
    const int value = preset() ? preset()->currentValue() : 0;
    ActionProperty property;
    property[QStringLiteral("radius")] = QVariant(presetRadius(imageSize(), float(value)));
    return property;
}

QList<FilterBatchParameter*> FilterBlurWorker::batchParameters()
{
    const QString title =
        QCoreApplication::translate("FilterBlurWorker", "filter/blur") + QStringLiteral(" (px)");
    return {new FilterBatchSliderParameter(QStringLiteral("amount"), title, 0, -1, 300, 0)};
}

ActionProperty FilterBlurWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    // The slider gives pixels of the picture at hand, so it is not scaled by the image size.
    int radius = 0;
    if (!parameters.isEmpty()) {
        if (const auto* slider = dynamic_cast<const FilterBatchSliderParameter*>(parameters.first()))
            radius = slider->value();
    }
    ActionProperty property;
    property[QStringLiteral("radius")] = radius;
    return property;
}
