#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

// Worker of the colour replacement page: recolours the pixels whose L*a*b* colour lies within
// a distance of the picked colour. The Lab table of the source (three floats per pixel) is the
// costly part; it is kept in the cache, keyed by the source size, so that moving a slider only
// reruns the replacement.
class FilterColorReplacementWorker : public FilterWorker {
public:
    FilterColorReplacementWorker();
    ~FilterColorReplacementWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // How many times the Lab table was computed (for tests of the cache).
    int labRuns() const { return m_labRuns; }

private:
    FilterCache m_cache;
    const float* m_labTable = nullptr;
    int m_labRuns = 0;
};
