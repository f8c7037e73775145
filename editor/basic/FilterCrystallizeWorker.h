#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Crystallize" macro step. This form hands back its source unchanged.
class FilterCrystallizeWorker : public FilterWorker {
public:
    FilterCrystallizeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
