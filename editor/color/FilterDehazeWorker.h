#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

class FilterHighlightShadowWorker;
class WeightedStepPlan;

// Removes haze with a dark-channel estimate: a smoothed map of each pixel's darkest channel,
// its brightest value as the airlight, then each pixel pushed away from the airlight by its
// transmission; optionally the shadows are lightened afterwards. The haze map and the dehazed
// image are cached so slider moves rerun only what changed.
class FilterDehazeWorker : public FilterWorker {
public:
    FilterDehazeWorker();
    ~FilterDehazeWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;

    int airlight() const { return m_airlight; }
    // Runs of the haze map so far (for checking the cache).
    int hazeMapRuns() const { return m_hazeMapRuns; }
    int recoveryRuns() const { return m_recoveryRuns; }

private:
    void computeHazeMap(const QImage& source, const QVariantMap& key, int from, int to);
    QImage recover(const QImage& source, const QVariantMap& parameters, int from, int to);
    // A cancelled run, or one whose GPU step failed and is redone on the CPU, keeps no stage.
    bool runFailed() const;

    FilterHighlightShadowWorker* m_shadowWorker;
    FilterCache m_cache;
    QImage m_hazeMap;
    int m_airlight = 0;
    int m_gpuErrorsAtStart = 0;
    int m_hazeMapRuns = 0;
    int m_recoveryRuns = 0;
};
