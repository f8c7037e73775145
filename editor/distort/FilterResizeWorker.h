#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Resize" macro step. This form hands back its source unchanged.
class FilterResizeWorker : public FilterWorker {
public:
    explicit FilterResizeWorker(int sizePresets);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }

    int sizePresets() const { return m_sizePresets; }

private:
    int m_sizePresets;
};
