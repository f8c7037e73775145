#pragma once

#include "editor/filter/FilterWorker.h"

// Tilts the photo about its vertical or horizontal axis by warping it into a quadrilateral,
// optionally with a margin, a rotation about the top-left corner and a crop to the window
// inside the warped picture. "p_mode" 0 moves the far edge in (the picture shrinks), any other
// value moves the near edge out (it grows).
class FilterPerspectiveWorker : public FilterWorker {
public:
    FilterPerspectiveWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
