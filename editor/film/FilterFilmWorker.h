#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Film", "Light" macro steps. This form hands back its source unchanged.
class FilterFilmWorker : public FilterWorker {
public:
    FilterFilmWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
