#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Lightbeam" macro step. This form hands back its source unchanged.
class FilterLightbeamWorker : public FilterWorker {
public:
    FilterLightbeamWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
