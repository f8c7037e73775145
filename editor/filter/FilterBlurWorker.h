#pragma once

#include "editor/filter/FilterWorker.h"

// Blurs an image by a radius in pixels with the two-pass "Blur" kernel.
class FilterBlurWorker : public FilterWorker {
public:
    FilterBlurWorker();
    ~FilterBlurWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    // A preset factor turned into a radius for the image size the presets are for: scaled by
    // the shorter side against 960, truncated to one decimal, at least 0.1 below 960.
    static float presetRadius(const QSize& imageSize, float factor);
};
