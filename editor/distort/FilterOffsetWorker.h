#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Offset" action: shifts the photo by "X", "Y" (pixels, or percent of its width
// and height with "offsetPercent") with wrap-around; the canvas keeps its size.
class FilterOffsetWorker : public FilterWorker {
public:
    FilterOffsetWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
