#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "FilmGrain" macro step. This form hands back its source unchanged.
class FilterFilmGrainWorker : public FilterWorker {
public:
    FilterFilmGrainWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
    // One combo "amount": nothing, then the grain levels 1 to 3.
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;
};
