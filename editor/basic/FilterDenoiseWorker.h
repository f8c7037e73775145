#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Denoise" macro step. This form hands back its source unchanged.
class FilterDenoiseWorker : public FilterWorker {
public:
    FilterDenoiseWorker(int noiseType, int target);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
    // One slider "amount" 0 to 100, titled by the noise the worker targets.
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    int noiseType() const { return m_noiseType; }
    int target() const { return m_target; }

private:
    int m_noiseType;
    int m_target;
};
