#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "SmartBlur" macro step. This form hands back its source unchanged.
class FilterSmartBlurWorker : public FilterWorker {
public:
    FilterSmartBlurWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
