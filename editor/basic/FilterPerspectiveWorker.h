#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Perspective" macro step. This form hands back its source unchanged.
class FilterPerspectiveWorker : public FilterWorker {
public:
    FilterPerspectiveWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
