#pragma once

#include "editor/filter/FilterWorker.h"

// Repaints the photo as sprayed strokes, crosshatch, or square and circular dabs, each mark in
// the colour at its centre. Serves the "Strokes" page and macros.
class FilterStrokesWorker : public FilterWorker {
public:
    FilterStrokesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
