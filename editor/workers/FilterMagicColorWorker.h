#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

#include <vector>

// One-slider colour and contrast enhancement from two dehaze passes: a normal pass by
// "amountDrk" that removes haze and deepens colours, then a brightening pass by "amountBrt"
// that runs the same recovery on the inverted picture and so lifts dark areas. "tolerance" is
// the transmission floor, "skintones" protects skin hues, "smooth" and "cutoff" shape the
// darkest-channel maps. The maps and the dehazed picture are cached stages, so moving one
// slider reruns only what it changes.
class FilterMagicColorWorker : public FilterWorker {
public:
    FilterMagicColorWorker();
    ~FilterMagicColorWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;

    // Airlight of the normal (0) or inverse (1) map.
    int airlight(int index) const { return m_airlight[index == 0 ? 0 : 1]; }
    // How often each stage was computed rather than taken from the cache.
    int normalMapRuns() const { return m_normalMapRuns; }
    int dehazeRuns() const { return m_dehazeRuns; }
    int inverseMapRuns() const { return m_inverseMapRuns; }
    int brightenRuns() const { return m_brightenRuns; }

private:
    // The darkest-channel map of image (of its inverse with the flag) into the normal or the
    // inverse map, with that map's airlight.
    void computeDarkMap(bool inverse, const QImage& image, const QVariantMap& parameters, int from, int to);
    QImage enhance(const QImage& source, const QVariantMap& parameters, int from, int to);
    // The recovery of input by a map; a map without airlight has no haze and keeps the input.
    QImage recover(const QImage& input, const QImage& map, int airlight, const QVariantMap& parameters,
                   int amount, bool inverse, int from, int to);
    // A cancelled run, or one whose GPU step failed and is redone on the CPU, keeps no stage.
    bool runFailed() const;

    FilterCache m_cache;
    QImage m_normalMap;
    QImage m_inverseMap;
    int m_airlight[2] = {0, 0};
    int m_gpuErrorsAtStart = 0;
    int m_normalMapRuns = 0;
    int m_dehazeRuns = 0;
    int m_inverseMapRuns = 0;
    int m_brightenRuns = 0;
};
