#pragma once

#include "editor/filter/FilterWorker.h"

// "Custom" requests: undo, redo, restore and the tool's own work for tools with an engine of
// their own, passed on through the tool's command().
class BrushCustomWorker : public FilterWorker {
public:
    BrushCustomWorker();
    ~BrushCustomWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
