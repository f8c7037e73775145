#pragma once

#include "editor/filter/FilterWorker.h"

// Rotates by a small "angle" and crops (or, with "keepOriginalSize", zooms) so that no empty
// corners show.
class FilterStraightenWorker : public FilterWorker {
public:
    FilterStraightenWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The zoom that hides the corners of a w x h picture turned by angle degrees; at least 1.
    static double zoomFor(int w, int h, double angle);
};
