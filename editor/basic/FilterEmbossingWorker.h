#pragma once

#include "editor/filter/FilterWorker.h"

// Turns the picture into a grey relief: "amount" / 10 is the relief's gain, "bias" shifts its
// mid grey 128. The result is premultiplied, of the source's size.
class FilterEmbossingWorker : public FilterWorker {
public:
    FilterEmbossingWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
