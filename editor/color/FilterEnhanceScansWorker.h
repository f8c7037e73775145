#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

// Cleans up photographed or scanned pages: colour and black-and-white documents are divided by
// an estimate of the paper's local brightness (the paper turns white, the lighting flat) and
// lightened; text is binarised with the ink keeping its colour on white; remove shadows
// clusters each block's colours into a shadow map and divides the photo by it. The paper
// estimate of the documents is cached by "amount" and size, so strength and shadow changes
// only rerun the blends and the final mix.
class FilterEnhanceScansWorker : public FilterWorker {
public:
    // How shadow removal samples a photo: the reduction of the clustering copy, the block stride
    // (blocks are stride + 1 wide) and the sample counts per block and for the reference colour.
    struct ShadowLayout {
        double factor = 1;
        int stride = 5;
        int localSamples = 8;
        int globalSamples = 0;
    };
    static ShadowLayout shadowLayout(const QSize& size, int blockSize);

    FilterEnhanceScansWorker();
    ~FilterEnhanceScansWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The "Blend" kernel of the source over the pattern with the given mode at full opacity.
    QImage blendWithPattern(const QImage& source, const QImage& pattern, const QString& blendMode, int progressFrom,
                            int progressTo);
    // The negative, through the "Lut" kernel.
    QImage invert(const QImage& image, int progressFrom, int progressTo);
    // The grey negative of the local paper brightness: the eroded negative of the source.
    QImage prepareBackground(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage removeShadows(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);

    // How often the paper estimate was computed rather than taken from the cache.
    int backgroundRuns() const { return m_backgroundRuns; }

private:
    QImage enhanceDocument(const QImage& source, const QVariantMap& parameters, bool grey, int progressFrom,
                           int progressTo);
    QImage enhanceText(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage grayScale(const QImage& source, int progressFrom, int progressTo);
    QImage removeShadowsFrom(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    // A cancelled run, or one whose GPU step failed and is redone on the CPU, keeps no stage.
    bool runFailed() const;

    FilterCache m_cache;
    int m_gpuErrorsAtStart = 0;
    int m_backgroundRuns = 0;
};
