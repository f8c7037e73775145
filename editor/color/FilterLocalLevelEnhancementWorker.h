#pragma once

#include "editor/filter/FilterWorker.h"

// Stretches each pixel's luminance between the dark and bright clip points of its own
// neighbourhood: "threshold" per cent clipped at each end, "radius" the window's half side.
// Presets low, mid and high set the threshold.
class FilterLocalLevelEnhancementWorker : public FilterWorker {
public:
    FilterLocalLevelEnhancementWorker();
    ~FilterLocalLevelEnhancementWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
};
