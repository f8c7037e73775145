#pragma once

#include "editor/filter/FilterWorker.h"

// Noise reduction, and the editor's engine for median and edge-preserving blurs: one worker with
// ten modes picked per call by the parameter "type" (a missing one is 0). The constructor's mode
// chooses the preset table and is the type that batch runs carry; the target says which batch
// stage the worker serves (1 luminance, 2 colour, 0 none).
class FilterDenoiseWorker : public FilterWorker {
public:
    static constexpr int NonLocalMeansNoise = 0;
    static constexpr int BilateralNoise = 1;
    static constexpr int TrigBilateralNoise = 2;
    static constexpr int MedianBlurNoise = 4;
    static constexpr int WeightedMedianNoise = 5;
    static constexpr int MedianNoise = 6;
    static constexpr int DiamondMedianNoise = 7;
    static constexpr int FastBilateralNoise = 8;
    static constexpr int WaveletNoise = 9;

    FilterDenoiseWorker(int noiseType, int target);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant&) override {}
    // "radius" and "amount", both the current level's value.
    ActionProperty presetProperty() override;
    // One slider "amount" 0 to 100, titled by the noise the worker targets.
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    int noiseType() const { return m_noiseType; }
    int target() const { return m_target; }

    // The weighted median's sigma and window radius for an amount.
    static float weightedMedianSigma(float amount);
    static int weightedMedianRadius(float sigma);
    // The wavelet's noise gate of a level (0 to 4).
    static float waveletGate(int level);

private:
    QImage nonLocalMeans(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage bilateralGrid(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage trigBilateral(const QImage& source, const QVariantMap& parameters);
    QImage medianBlur(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage weightedMedian(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage histogramMedian(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage diamondMedian(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage waveletYcc(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    // The shrinkage of the three planes of the YCC buffer; false when cancelled.
    bool shrinkYcc(const QImage& source, float* ycc, const QVariantMap& parameters, int progressFrom,
                   int progressTo);

    int m_noiseType;
    int m_target;
};
