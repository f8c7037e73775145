#pragma once

#include "editor/filter/FilterWorker.h"

// Frosted glass ("type" 0) scatters the pixels by a noise field; stained glass ("type" 1) cuts
// the photo into flat cells. Serves both pages, macros and the frosted-glass filter objects.
class FilterGlassWorker : public FilterWorker {
public:
    FilterGlassWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
