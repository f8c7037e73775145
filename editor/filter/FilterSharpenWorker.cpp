/*
 * Sharpens by running the "Blur" kernel over the rows and then the columns of a source and result
 * pair. The settings come either from the caller or from a preset of seven levels, which
 * presetProperty turns into the same "radius", "threshold" and "amount" keys that process reads.
 */
#include "editor/filter/FilterSharpenWorker.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterBlurWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <QCoreApplication>

namespace {

struct SharpenLevel {
    float radiusFactor;
    int threshold;
    int amount;
};

// Indexed by the level's value (0 to 6).
constexpr SharpenLevel kLevels[] = {
    {1.0f, 0, 42}, {2.0f, 0, 42}, {3.0f, 0, 42}, {4.0f, 0, 68}, {4.5f, 0, 73}, {5.5f, 6, 83}, {7.0f, 10, 100},
};

} // namespace

FilterSharpenWorker::FilterSharpenWorker()
{
    auto* preset = new FilterWorkerPreset;
    // Values run from 0 to 6 because they index kLevels, while the labels run from 1 to 7: the
    // default value 2 is shown as "3" and selects factor 3.0, threshold 0 and amount 42.
    for (int value = 0; value <= 6; ++value)
        preset->addLevel(value, QStringLiteral("%1").arg(value + 1));
    preset->setDefaultLevel(2);
    setPreset(preset);
}

FilterSharpenWorker::~FilterSharpenWorker() = default;

QImage FilterSharpenWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    // The request keeps raw pointers into the pixels of source and result, so both images must
    // stay alive and must not be reassigned until the kernel run is over.
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blur");
    request.setImages(source, result);
    // Missing keys go on as invalid values, which the kernel reads as 0.
    const QVariantMap band{{QStringLiteral("radius"), parameters.value(QStringLiteral("radius"))},
                           {QStringLiteral("sharpen"), true},
                           {QStringLiteral("threshold"), parameters.value(QStringLiteral("threshold"))},
                           {QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))}};
    runKernelRowsThenColumns(&request, band, true, progressFrom, progressTo);
    return result;
}

ActionProperty FilterSharpenWorker::presetProperty()
{
    // Without a preset, or with a value outside the table, the weakest level 0 is used, which
    // keeps the index into kLevels in range.
    int value = preset() ? preset()->currentValue() : 0;
    if (value < 0 || value > 6)
        value = 0;
    const SharpenLevel& level = kLevels[value];
    ActionProperty property;
    property[QStringLiteral("radius")] = QVariant(FilterBlurWorker::presetRadius(imageSize(), level.radiusFactor));
    property[QStringLiteral("threshold")] = level.threshold;
    property[QStringLiteral("amount")] = level.amount;
    return property;
}

QList<FilterBatchParameter*> FilterSharpenWorker::batchParameters()
{
    return {presetBatchParameter(QCoreApplication::translate("FilterSharpenWorker", "filter/sharpen"))};
}

ActionProperty FilterSharpenWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    return presetFromBatchParameters(parameters);
}
