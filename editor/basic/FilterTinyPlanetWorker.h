#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "TinyPlanet" macro step. This form hands back its source unchanged.
class FilterTinyPlanetWorker : public FilterWorker {
public:
    FilterTinyPlanetWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
