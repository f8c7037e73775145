#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "TypeMask" macro step. This form hands back its source unchanged.
class FilterTypemaskWorker : public FilterWorker {
public:
    FilterTypemaskWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
