#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Matte" action: the photo on a canvas grown by margins (as the margin filter
// does), laid at an opacity over a matte that covers the whole canvas: the picture
// "backgroundImage" scaled to cover it, or the fill "backgroundBrush" when there is none.
class FilterMatteWorker : public FilterWorker {
public:
    FilterMatteWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
