#pragma once

#include "common/pickers/Lut.h"
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/Lut3D.h"

#include <QHash>
#include <QString>

class FilterHDRWorker;
class FilterHighlightShadowWorker;
class FilterMagicColorWorker;
class FilterWorkerSet;

// The worker of the basic colour actions: one-click looks, self-blends, clarity, contrast
// masking, curve files, the automatic corrections and the combined colour adjustment ("Color").
// The colour type (0..8) picks the preset levels offered for the worker.
class FilterColorWorker : public FilterWorker {
public:
    FilterColorWorker();
    ~FilterColorWorker() override;

    int colorType() const { return m_colorType; }
    void setColorType(int type);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    // Automatic corrections; clip is the percentage of samples allowed to saturate at each end.
    QImage autoContrast(const QImage& source, float clip, int from, int to);
    QImage autoLevel(const QImage& source, float clip, int from, int to);
    Lut autoLevelLut(const QImage& source, float clip, int from, int to);
    QImage autoColor(const QImage& source, float clip, int from, int to);

    // The two groups of the "Color" mode: stages that need the whole photo (cached between
    // calls), and per-pixel stages that are baked into a 3D table through an identity HALD.
    QImage runImageStages(const QImage& source, const QVariantMap& parameters, int from, int to);
    QImage runPointStages(const QImage& source, const QVariantMap& parameters, int from, int to);
    QImage runPointStagesByHald(const QImage& image, const QVariantMap& parameters, int from, int to);

    // How often a stage was computed rather than taken from the cache (the image stages by their
    // cache names, "hald" for the point stages of a HALD pass, "lut3d" for the photo pass).
    int runCount(const QString& stage) const { return m_runCounts.value(stage); }

    // The named colour workers of the basic editing actions ("Color", "Clarity", "AutoContrast",
    // "AutoLevel", "Brighten", "Darken", "Deepen", "Decolor"), each of its colour type.
    static void insertBasicWorkers(FilterWorkerSet* set);

private:
    QImage runKernel(const QString& name, const QImage& source, const QVariantMap& parameters, int from, int to);
    void runKernelInPlace(const QString& name, QImage& image, const QVariantMap& parameters, int from, int to);
    QImage runMatrix(const QImage& source, const ColorMatrix& matrix, int from, int to);
    QImage runLut(const QImage& source, const Lut& lut, int from, int to);
    void runLutInPlace(QImage& image, const Lut& lut, int from, int to);

    QImage sepia(const QImage& source, int from, int to);
    QImage bandicoot(const QImage& source, int from, int to);
    QImage grayScale(const QImage& source, int from, int to);
    QImage negative(const QImage& source, int from, int to);
    QImage blackAndWhite(const QImage& source, int contrast, int from, int to);
    QImage saturation(const QImage& source, int amount, int from, int to);
    QImage selfBlend(const QImage& source, const QVariantMap& parameters, int from, int to);
    QImage sharpen(const QImage& source, const QVariantMap& parameters, int from, int to);
    QImage contrastMasking(const QImage& source, const QVariantMap& parameters, int from, int to);
    QImage curveFile(const QImage& source, const QString& path, int from, int to);
    QImage colorFilter(const QImage& source, const QString& filter, int from, int to);

    FilterHighlightShadowWorker* m_highlightShadow;
    FilterMagicColorWorker* m_magicColor;
    FilterHDRWorker* m_hdr;
    int m_colorType = 0;
    FilterCache m_cache;
    // The table baked from the point stages; kept so each call reuses its memory.
    Lut3D m_haldTable;
    QHash<QString, int> m_runCounts;
};
