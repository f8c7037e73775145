#pragma once

#include "editor/filter/FilterWorker.h"

// Resizes an image to an exact pixel size. "interpolation" picks the road: empty for the smooth
// scale, "sharper" for the smooth scale followed by sharpening, "lanczos" for a one-thread
// Lanczos-3 scale that supersamples where it shrinks, anything else for the "Scale" kernel.
class FilterScaleWorker : public FilterWorker {
public:
    FilterScaleWorker();
    ~FilterScaleWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    // The smooth scale ("scaleMode" "fill" first crops the centre to the target's aspect ratio).
    QImage scaleImage(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo);
    // Stops between rows at a cancel; rows not reached stay transparent.
    QImage scaleLanczos(const QImage& image, const QSize& size);
};
