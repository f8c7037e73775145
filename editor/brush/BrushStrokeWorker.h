#pragma once

#include "editor/filter/FilterWorker.h"

// "Stroke" requests: rasterises the request's paths into the context's stroke masks and writes
// the changed rectangle back into the request's own map ("rect").
class BrushStrokeWorker : public FilterWorker {
public:
    BrushStrokeWorker();
    ~BrushStrokeWorker() override;

    QImage prepareSource(const QImage& source) override;
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
