#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "3Dlut" macro step. This form hands back its source unchanged.
class Filter3DlutWorker : public FilterWorker {
public:
    Filter3DlutWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
