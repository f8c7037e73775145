#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

#include <QMutex>

class FilterPerspectiveWorker;

// Corrects lens geometry: an optional colour fringe step, the radial (barrel/pincushion)
// distortion and the keystone and rotation through the perspective worker. The corrected
// picture is cached under every parameter except the background, so a new fill only repaints.
class FilterLensCorrectionWorker : public FilterWorker {
public:
    FilterLensCorrectionWorker();
    ~FilterLensCorrectionWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // True when a corrected picture for these parameters and this size is held.
    bool hasCachedImage(const QVariantMap& parameters, const QSize& size) const;

private:
    FilterPerspectiveWorker* m_perspective = nullptr;
    FilterCache m_cache;
    mutable QMutex m_cacheMutex;
};
