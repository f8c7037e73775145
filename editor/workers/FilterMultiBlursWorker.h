#pragma once

#include "editor/filter/FilterWorker.h"

#include <memory>

class FilterBlurWorker;
class FilterDenoiseWorker;
class FilterLensblurWorker;

// One worker for the blur brush's four methods: "blurtype" 0 blur, 1 lens blur, 2 median,
// 3 bilateral picks the sub-worker, which gets the same map, range and controller.
class FilterMultiBlursWorker : public FilterWorker {
public:
    FilterMultiBlursWorker();
    ~FilterMultiBlursWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

private:
    std::unique_ptr<FilterBlurWorker> m_blur;
    std::unique_ptr<FilterLensblurWorker> m_lensBlur;
    std::unique_ptr<FilterDenoiseWorker> m_median;
    std::unique_ptr<FilterDenoiseWorker> m_bilateral;
};
