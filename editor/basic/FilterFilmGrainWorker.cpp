#include "editor/basic/FilterFilmGrainWorker.h"

#include "editor/filter/FilterBatchParameter.h"

#include <QCoreApplication>

FilterFilmGrainWorker::FilterFilmGrainWorker() = default;

QImage FilterFilmGrainWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}

QList<FilterBatchParameter*> FilterFilmGrainWorker::batchParameters()
{
    const QList<FilterBatchComboParameter::Item> items{
        {QString(), 0},
        {QCoreApplication::translate("FilterFilmGrainWorker", "option/low"), 1},
        {QCoreApplication::translate("FilterFilmGrainWorker", "option/mid"), 2},
        {QCoreApplication::translate("FilterFilmGrainWorker", "option/high"), 3}};
    return {new FilterBatchComboParameter(QStringLiteral("amount"),
                                          QCoreApplication::translate("FilterFilmGrainWorker", "filter/filmgrain"),
                                          items)};
}

ActionProperty FilterFilmGrainWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    int level = 0;
    if (!parameters.isEmpty()) {
        if (const auto* combo = dynamic_cast<const FilterBatchComboParameter*>(parameters.first()))
            level = combo->currentData().toInt();
    }
    ActionProperty property;
    property[QStringLiteral("level")] = level;
    return property;
}
