#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Fisheye" macro step: the kernel "Circle" over the rows, in the mode the
// action's "type" names ("fisheye" bulges).
class FilterFisheyeWorker : public FilterWorker {
public:
    FilterFisheyeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
