#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the direction blur: type 0 trails the photo's grey along the angle coloured from red
// to white, any other type trails it in grey through the chosen curve preset.
class FilterDirectionBlurWorker : public FilterWorker {
public:
    FilterDirectionBlurWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
