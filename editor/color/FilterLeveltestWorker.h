#pragma once

#include "editor/filter/FilterWorker.h"

// Level test: adds one signed "amount" to the red, green and blue channels of every pixel
// through the "Leveltest" kernel; the alpha stays and no colour passes it.
class FilterLeveltestWorker : public FilterWorker {
public:
    FilterLeveltestWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
