#pragma once

#include "editor/filter/FilterWorker.h"

// The blur radius of a bloom "radius" on a width x height picture (presets are for a shorter
// side of 960 pixels).
double bloomRadius(int width, int height, int radius);

// A glow: a blurred copy with raised contrast, with the source blended over it.
class FilterBloomWorker : public FilterWorker {
public:
    FilterBloomWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;
};
