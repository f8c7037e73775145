#pragma once

#include "editor/filter/FilterWorker.h"

// Blends the picture, blurred first by "blur" (0..100, scaled by the shorter side against
// 960), with itself in the blend mode "blend" at "alpha" percent. With "hardmix" this is the
// "Posterization" step: every channel goes to 0 or 255 and is mixed back by the amount.
class FilterBlendImageWorker : public FilterWorker {
public:
    FilterBlendImageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The blur radius for a picture of the size and a blur step n (already whole).
    static double blurRadius(const QSize& size, int n);
};
