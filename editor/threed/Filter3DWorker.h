#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "3DObject", "3DPlane" macro steps. This form hands back its source unchanged.
class Filter3DWorker : public FilterWorker {
public:
    Filter3DWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
