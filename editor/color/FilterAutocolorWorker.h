#pragma once

#include "editor/filter/FilterWorker.h"

class WeightedStepPlan;

// Worker of the "AutoColor" action: removes a colour cast without picking. "mode" "awb" shifts
// the mean a and b in Lab, "yuv" removes the mean chroma of near-grey pixels; "threshold"
// (0..100) sets their strength. "autolevel" and "autocontrast" stretch the result afterwards.
// The histogram modes ("gray", "retinex", "qm", "awbps", "awbxyz") run no white balance yet.
class FilterAutocolorWorker : public FilterWorker {
public:
    FilterAutocolorWorker();
    ~FilterAutocolorWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;

private:
    bool labShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
    bool chromaShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan);
};
