#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Bokeh" macro step. This form hands back its source unchanged.
class FilterBokehblurWorker : public FilterWorker {
public:
    FilterBokehblurWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
