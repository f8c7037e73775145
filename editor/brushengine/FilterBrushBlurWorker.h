#pragma once

#include "editor/filter/FilterWorker.h"

// Softens an Alpha8 stroke mask: {"radius": double} pixels with the separable "BlurAlpha8"
// kernel; the result has the mask's size and format.
class FilterBrushBlurWorker : public FilterWorker {
public:
    FilterBrushBlurWorker();
    ~FilterBrushBlurWorker() override;

    QImage prepareSource(const QImage& source) override;
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
