#pragma once

#include "editor/filter/FilterWorker.h"

// Keeps the cut-out tab's blurred mask in step with a brush stroke: only the area of the sharp
// mask the stroke changed ("maskRect") is blurred again and written into the blurred mask behind
// "blurImage" (a QImage*, changed in place). The result is always a null image.
class FilterCutoutBrushWorker : public FilterWorker {
public:
    FilterCutoutBrushWorker();
    ~FilterCutoutBrushWorker() override;

    QImage prepareSource(const QImage& source) override;
    QImage process(const QImage& source, const QVariantMap& request, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
};
