#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Level" macro step. This form hands back its source unchanged.
class FilterLevelWorker : public FilterWorker {
public:
    FilterLevelWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
