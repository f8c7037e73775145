#pragma once

#include "editor/filter/FilterWorker.h"

// Dark edges on white: "type" 0 runs the colour Sobel kernel, 1 the thinned Canny-style edges
// of FilterCannyEdgeWorker; "amount" scales the gradient by amount / 50.
class FilterEdgeWorker : public FilterWorker {
public:
    FilterEdgeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
