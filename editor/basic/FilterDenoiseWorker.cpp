#include "editor/basic/FilterDenoiseWorker.h"

#include "editor/filter/FilterBatchParameter.h"

#include <QCoreApplication>

FilterDenoiseWorker::FilterDenoiseWorker(int noiseType, int target)
    : m_noiseType(noiseType)
    , m_target(target)
{
}

QImage FilterDenoiseWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}

QList<FilterBatchParameter*> FilterDenoiseWorker::batchParameters()
{
    const char* key = m_target == 2 ? "filteroption/colornoisereduction" : "filteroption/luminancenoisereduction";
    return {new FilterBatchSliderParameter(QStringLiteral("amount"),
                                           QCoreApplication::translate("FilterDenoiseWorker", key), 0, 50, 100, 0)};
}

ActionProperty FilterDenoiseWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    int amount = 0;
    if (!parameters.isEmpty()) {
        if (const auto* slider = dynamic_cast<const FilterBatchSliderParameter*>(parameters.first()))
            amount = slider->value();
    }
    ActionProperty property;
    property[QStringLiteral("noiseType")] = m_noiseType;
    property[QStringLiteral("target")] = m_target;
    property[QStringLiteral("amount")] = amount;
    return property;
}
