#pragma once

#include "editor/filter/FilterWorker.h"

// Darkens, lightens, dodges or burns the picture towards its edges.
class FilterVignetteWorker : public FilterWorker {
public:
    FilterVignetteWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;
};
