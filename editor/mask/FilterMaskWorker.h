#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QVariant>
#include <QVariantMap>

// Limits a filter's result to a mask: the filtered pixels where the mask is opaque, the
// unfiltered source where it is transparent, their mixture in between.
class FilterMaskWorker : public FilterWorker {
public:
    FilterMaskWorker();

    // parameters: "parameters" (the mask description) and "sourceImagePtr" (the unfiltered
    // source: a page's MaskSource record as maskSourceVariant makes it, or a picture as
    // imagePointerVariant makes it); without a source the filtered image comes back unchanged.
    QImage process(const QImage& filtered, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    // The same outside the filter controller, on the image worker pool, without progress.
    QImage applyMask(const QImage& filtered, const QVariant& maskMap);
    QImage blendThroughMask(const QImage& source, const QImage& filtered, const QVariantMap& description,
                            int progressFrom, int progressTo, bool onImageWorker);
};
