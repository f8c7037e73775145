#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

class QImage;

// A lit grey relief of the photo's dark structures (an adaptive threshold of it), painted over
// the photo at the chosen opacity.
class FilterLightEmbossWorker : public FilterWorker {
public:
    FilterLightEmbossWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
