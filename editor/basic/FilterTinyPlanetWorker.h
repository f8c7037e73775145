#pragma once

#include "editor/filter/FilterWorker.h"

// Wraps a photo around its bottom edge (or, flipped, its top edge) with the "TinyPlanet" kernel.
// Without mirroring, the columns cut off the right edge are first blended into the left edge,
// so the planet shows no seam where the photo's ends meet.
class FilterTinyPlanetWorker : public FilterWorker {
public:
    FilterTinyPlanetWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
