#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "BorderLine" action: a solid or dashed line along the photo's edges, inset by
// "inside", with rounded corners and round or square ends, filled with a CoBrush at an opacity.
// The canvas keeps its size. Paints on the calling thread.
class FilterBorderLineWorker : public FilterWorker {
public:
    FilterBorderLineWorker();

    // The widest line (a) and the deepest inset (d) for a photo of the given size.
    static int maximumThickness(int width, int height);
    static int maximumInset(int width, int height);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
