#pragma once

#include "editor/color/FilterLutWorker.h"

class Level;

// Worker of the "Level" step: the levels ("level") as one lookup table through the "Lut" kernel.
class FilterLevelWorker : public FilterLutWorker {
public:
    FilterLevelWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The level a parameter holds: a Level, a variant that converts to one, else the default.
    static Level levelFrom(const QVariant& value);
};
