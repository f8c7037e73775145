#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

// Black and white by one threshold on the luma (Otsu's when "threshold" is -1) or, in adaptive
// mode, by comparing each pixel with a blurred grey copy of its neighbourhood. The prepared
// grey image is cached by "blur", "median" and size, so only the thresholding reruns when the
// threshold, radius or delta changes.
class FilterThresholdWorker : public FilterWorker {
public:
    FilterThresholdWorker();
    ~FilterThresholdWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;

    // Grey conversion, contrast lift, then a 3x3 median or a blur; "blur" and "median" keys.
    QImage prepareGray(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    // White where a pixel is brighter than its blurred neighbourhood minus "delta".
    QImage adaptiveThreshold(const QImage& input, QImage output, const QVariantMap& parameters, int progressFrom,
                             int progressTo);
    // The luma level that best splits the image's histogram in two.
    int otsuThreshold(const QImage& input, int progressFrom, int progressTo);

    // How often the grey stage was computed rather than taken from the cache.
    int prepareRuns() const { return m_prepareRuns; }

private:
    FilterCache m_cache;
    int m_prepareRuns = 0;
};
