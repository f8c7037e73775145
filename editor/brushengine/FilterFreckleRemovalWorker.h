#pragma once

#include "editor/filter/FilterWorker.h"

class FilterInpaintWorker;
class FilterSimpleWorker;
class FilterThresholdWorker;

// Finds the dark spots inside the brushed area with an adaptive threshold and inpaints only
// those, leaving the rest of the stroke as it was; "viewThreshold" shows the detection instead.
class FilterFreckleRemovalWorker : public FilterWorker {
public:
    FilterFreckleRemovalWorker();
    ~FilterFreckleRemovalWorker() override;

    QImage process(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The adaptive threshold's map for a detail level on a photo of photoSize and a stroke rect.
    static QVariantMap thresholdParameters(int detail, const QSize& photoSize, const QRect& stroke);

private:
    FilterInpaintWorker* m_inpaint = nullptr;
    FilterThresholdWorker* m_threshold = nullptr;
    FilterSimpleWorker* m_erode = nullptr;
};
