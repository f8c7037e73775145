#pragma once

#include "editor/filter/FilterWorker.h"

// Box blur: a square moving average of "radius" pixels, rows then columns (kernel "BoxBlur").
class FilterBoxblurWorker : public FilterWorker {
public:
    FilterBoxblurWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
};
