#pragma once

#include "editor/filter/FilterWorker.h"

// Gradient map: each pixel takes the colour the ramp "gradientColor" holds at the pixel's
// luminance (reversed with "reverse"), blended onto the picture in "blend" at "alpha" percent.
// The ramp is sampled once into a 256-entry table that the "GradientMap" kernel looks up.
class FilterGradientMapWorker : public FilterWorker {
public:
    FilterGradientMapWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The 256 packed ARGB entries the kernel maps luminance 0..255 to.
    static QVector<quint32> colorTable(const QVariantMap& parameters);
};
