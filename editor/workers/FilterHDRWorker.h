#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

class FilterHistogramEqualizationWorker;
class FilterTonemapWorker;

// The HDR look as cached stages: "hist" (type 0) or "hdr" + "vibrance", then an optional
// "tonemap" operator and the "brightness" curve. A change to one control re-runs only the
// stages after it.
class FilterHDRWorker : public FilterWorker {
public:
    FilterHDRWorker();
    ~FilterHDRWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    // The stretch and local-contrast stage on a copy of the source.
    QImage processHdrStage(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    // Radius in pixels of a page radius (1/1024 of the shorter side).
    static float stageRadius(int radius, const QSize& size);
    static int presetRadius(int level);

private:
    FilterHistogramEqualizationWorker* m_histogramWorker = nullptr;
    FilterTonemapWorker* m_vibranceWorker = nullptr;
    FilterTonemapWorker* m_tonemapWorker = nullptr;
    FilterCache m_cache;
};
