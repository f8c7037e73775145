#pragma once

#include "editor/filter/FilterWorker.h"

#include <QGradient>
#include <QSize>

#include <memory>

namespace CoGradientPolyEngine {
class FilterGradient;
}

// Gradient fill: a colour ramp ("gradientColor") with its own opacity ramp ("gradientOpacity")
// laid over the picture in one of four shapes ("style"), turned by "angle", sized by "scale"
// percent, centred on "pointparameters"/"centerpos", and blended in "blend" at "alpha" percent
// by the "GradientFill" kernel. Each call builds its two renderers and drops them again.
class FilterGradientFillWorker : public FilterWorker {
public:
    FilterGradientFillWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // A renderer of the stored shape for the ramp over a picture of that size, set up and prepared
    // from the parameters (stored values kept inside the page's ranges).
    static std::unique_ptr<CoGradientPolyEngine::FilterGradient> renderer(const QGradient& ramp, const QSize& size,
                                                                          const QVariantMap& parameters);
};
