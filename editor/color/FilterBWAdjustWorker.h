#pragma once

#include "editor/filter/FilterWorker.h"

// Black and white: six colour weights ("red" .. "magenta", percent) decide how light each hue
// turns grey; "tint" with "color" then tints the grey. Runs the "BWAdjust" kernel. The preset
// levels are five ready-made weight sets, level 0 the default.
class FilterBWAdjustWorker : public FilterWorker {
public:
    FilterBWAdjustWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
};
