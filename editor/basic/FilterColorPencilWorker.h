#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ColorPencil" macro step. This form hands back its source unchanged.
class FilterColorPencilWorker : public FilterWorker {
public:
    FilterColorPencilWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
