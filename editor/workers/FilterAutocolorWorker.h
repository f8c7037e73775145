#pragma once

#include "editor/filter/FilterWorker.h"

class Histogram;
class WeightedStepPlan;

// Worker of the "AutoColor" action: removes a colour cast without picking. "mode" "awb" shifts
// the mean a and b in Lab, "yuv" removes the mean chroma of near-grey pixels; "threshold"
// (0..100) sets their strength. The histogram modes correct each channel from the source's
// counts: "gray" (grey world), "retinex" (white patch), "qm" (quadratic mapping onto green),
// "awbps" (clip points and per-channel gamma) and "awbxyz" (high-percentile gains with
// colour-temperature offsets). "autolevel" and "autocontrast" stretch the result afterwards.
class FilterAutocolorWorker : public FilterWorker {
public:
    FilterAutocolorWorker();
    ~FilterAutocolorWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;

private:
    bool labShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
    bool chromaShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);

    // The histogram modes: each counts the source first (step "hist"), then corrects (step "awb").
    void countSource(const QImage& source, Histogram* histogram, WeightedStepPlan& plan);
    bool grayWorld(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
    bool whitePatch(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
    bool quadraticMapping(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
    bool clipAndGamma(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
    bool percentileGains(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
};
