#pragma once

#include "editor/filter/FilterWorker.h"

// Sharpens an image with an unsharp mask: the "Blur" kernel with its sharpening switch on.
class FilterSharpenWorker : public FilterWorker {
public:
    FilterSharpenWorker();
    ~FilterSharpenWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;
};
