#pragma once

#include "editor/filter/FilterWorker.h"

// A rotated dot screen per colour channel (FilterNewsprintEngine).
class FilterNewsprintWorker : public FilterWorker {
public:
    FilterNewsprintWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
