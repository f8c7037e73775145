#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Denoise" macro step. This form hands back its source unchanged.
class FilterDenoiseWorker : public FilterWorker {
public:
    FilterDenoiseWorker(int noiseType, int target);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }

    int noiseType() const { return m_noiseType; }
    int target() const { return m_target; }

private:
    int m_noiseType;
    int m_target;
};
