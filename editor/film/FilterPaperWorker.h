#pragma once

#include "editor/filter/FilterWorker.h"

// The "Paper" filter: a paper picture ("path") stretched to the photo, whose red level raises
// or lowers the photo's luminance about its neutral level "base" (0 .. 255), scaled by
// "amount" (1 .. 100; 20 moves the luminance by the texel's own ratio to base).
class FilterPaperWorker : public FilterWorker {
public:
    FilterPaperWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
