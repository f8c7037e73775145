#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Swim" macro step: "Underwater" unless "type" is 0, then Perlin "Swim".
class FilterSwimWorker : public FilterWorker {
public:
    FilterSwimWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
