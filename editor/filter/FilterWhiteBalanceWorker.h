#pragma once

#include "editor/filter/FilterWorker.h"

// Makes the picked "color" neutral through the white balance engine.
class FilterWhiteBalanceWorker : public FilterWorker {
public:
    FilterWhiteBalanceWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
