#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Denoise" macro step and of the brushes' median and bilateral blurs. The median
// noise type (6) runs the colour median, type 1 the bilateral grid, types 7 and 8 the diamond
// median; the other types hand back their source unchanged.
class FilterDenoiseWorker : public FilterWorker {
public:
    static constexpr int BilateralNoise = 1;
    static constexpr int MedianNoise = 6;
    static constexpr int DiamondMedianNoise = 7;
    static constexpr int FastBilateralNoise = 8;

    FilterDenoiseWorker(int noiseType, int target);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override
    {
        return m_noiseType != BilateralNoise && m_noiseType != MedianNoise && m_noiseType != DiamondMedianNoise &&
               m_noiseType != FastBilateralNoise;
    }
    // "radius" and "amount", both the current level's value.
    ActionProperty presetProperty() override;
    // One slider "amount" 0 to 100, titled by the noise the worker targets.
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    int noiseType() const { return m_noiseType; }
    int target() const { return m_target; }

private:
    QImage bilateralGrid(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage diamondMedian(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);

    int m_noiseType;
    int m_target;
};
