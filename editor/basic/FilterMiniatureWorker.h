#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QVariantMap>

#include <memory>

class FilterMaskWorker;

// The miniature (tilt-shift) look: extra contrast over the whole photo, a lens blur outside the
// focus shape and a soft ramp between them. "mode" picks the stages: "contrast", "lensblur"
// (on an image that already has its contrast), anything else all of them with the blend.
class FilterMiniatureWorker : public FilterWorker {
public:
    FilterMiniatureWorker();
    ~FilterMiniatureWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Overlay strength and contrast of the contrast step for a "contrast" value (-100..100).
    static int overlayAlpha(double contrast);
    static int contrastBoost(double contrast);
    // The reduction factor of the blur step for a source of that size (1: no reduction).
    static int reductionFactor(const QSize& size);
    // The lens blur radius on the (reduced) image for a source of that size.
    static double blurRadius(const QSize& size, double amount);

private:
    QImage contrastStep(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage blurStep(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage scaled(const QImage& source, const QSize& size, int progressFrom, int progressTo);

    std::unique_ptr<FilterMaskWorker> m_maskWorker;
};
