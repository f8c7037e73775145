#pragma once

#include "editor/filter/FilterWorker.h"

// Extends the photo downwards with a mirrored copy that fades out, optionally tilts the whole
// picture in perspective, and fills the uncovered canvas with the background brush.
class FilterReflectionWorker : public FilterWorker {
public:
    FilterReflectionWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
