#pragma once

#include "editor/filter/FilterWorker.h"

#include <array>

// Softens an Alpha8 stroke mask: {"radius": double} pixels with the separable "BlurAlpha8"
// kernel, the blurred values mapped through an in-out cubic contrast table in the column pass so
// that the edge falls off steeply in the middle and flat at its ends. The result has the mask's
// size and format; any other format comes back unchanged.
class FilterBrushBlurWorker : public FilterWorker {
public:
    FilterBrushBlurWorker();
    ~FilterBrushBlurWorker() override;

    QImage prepareSource(const QImage& source) override;
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    static std::array<uchar, 256> contrastTable();
};
