#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ReplaceImage" action: the picture "backgroundImage" in place of the photo,
// as it is ("type" 0), stretched to the photo's frame (2) or cover-scaled into it (any other).
class FilterReplaceImageWorker : public FilterWorker {
public:
    FilterReplaceImageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
