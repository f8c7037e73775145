#pragma once

#include "editor/filter/FilterWorker.h"

#include <QSize>
#include <QString>

// Worker that renders a light preset (".len" at "path") over the photo. This form keeps the
// caches' keys and hands back its source unchanged until the light engine is written.
class FilterLensFlareWorker : public FilterWorker {
public:
    FilterLensFlareWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    // Empties the processed-image cache only; callers use it while no render runs.
    void dropTintCaches();
    bool isPlaceholder() const override { return true; }

private:
    QString m_path;
    QSize m_size;
    int m_seed = 0;
};
