#pragma once

#include "editor/filter/FilterWorker.h"

// Flat cells: one random seed per square of the grid, every pixel takes the colour at its nearest seed.
class FilterCrystallizeWorker : public FilterWorker {
public:
    FilterCrystallizeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
