#pragma once

#include "editor/filter/FilterWorker.h"

// Opacity: scales every pixel's four premultiplied channels by "opacity" percent through the
// "Opacity" kernel, so the whole picture grows more transparent.
class FilterOpacityWorker : public FilterWorker {
public:
    FilterOpacityWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
