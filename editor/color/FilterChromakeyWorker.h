#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

// Worker of the chroma key page: makes the pixels of a key colour transparent, either by a hue
// range (brightness range for keys without a usable hue) or by a L*a*b* distance from the key.
// The Lab table of the source is the costly part; it is kept in the cache, keyed by the source
// size, so that changing the tolerance, feathering or key only reruns the distance kernel.
class FilterChromakeyWorker : public FilterWorker {
public:
    FilterChromakeyWorker();
    ~FilterChromakeyWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The kernel of the hue road for a key colour (ARGB).
    static QString hueKernelFor(quint32 key);
    // How many times the Lab table was computed (for tests of the cache).
    int labRuns() const { return m_labRuns; }

private:
    FilterCache m_cache;
    const float* m_labTable = nullptr;
    int m_labRuns = 0;
};
