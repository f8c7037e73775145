#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Triangles" macro step. This form hands back its source unchanged.
class FilterTrianglesWorker : public FilterWorker {
public:
    FilterTrianglesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
