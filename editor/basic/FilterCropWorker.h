#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Crop" macro step. This form hands back its source unchanged.
class FilterCropWorker : public FilterWorker {
public:
    explicit FilterCropWorker(bool onlyPositiveRatios = false);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }

    bool onlyPositiveRatios() const { return m_onlyPositiveRatios; }

private:
    bool m_onlyPositiveRatios;
};
