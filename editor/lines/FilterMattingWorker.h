#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

class QImage;

// The photo's foreground matte from the matting model; the parameters do not change it.
class FilterMattingWorker : public FilterWorker {
public:
    FilterMattingWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
