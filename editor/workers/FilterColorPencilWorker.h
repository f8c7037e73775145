#pragma once

#include "editor/filter/FilterWorker.h"

// A pencil sketch: the photo colour-dodged by its eroded negative.
class FilterColorPencilWorker : public FilterWorker {
public:
    FilterColorPencilWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
