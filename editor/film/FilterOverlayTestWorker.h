#pragma once

#include "editor/filter/FilterWorker.h"

// The "Overlaytest" stack: every map of "overlayList" ("path", "opacity", "blend", "stretch")
// is a picture fitted to the photo and blended over what lies below it, the first lowest.
// "reverse" puts the first layer underneath the photo instead; "transform" is applied to
// every layer picture first.
class FilterOverlayTestWorker : public FilterWorker {
public:
    FilterOverlayTestWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The picture cut about its centre to the aspect ratio of size (w/h); as it is when the
    // ratios are the same.
    static QImage cropToAspect(const QImage& picture, const QSize& size);
};
