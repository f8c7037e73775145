#pragma once

#include "editor/filter/FilterWorker.h"

// Lens blur: the mean over a disc of "radius" pixels (kernel "LensBlur").
class FilterLensblurWorker : public FilterWorker {
public:
    FilterLensblurWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
};
