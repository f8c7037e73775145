#pragma once

#include "editor/filter/FilterWorker.h"

// Darkens highlights and lightens shadows by "highlightAlpha" and "shadowAlpha" (0..100).
// This form returns a copy of the image; its own cache is empty.
class FilterHighlightShadowWorker : public FilterWorker {
public:
    FilterHighlightShadowWorker();
    ~FilterHighlightShadowWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
};
