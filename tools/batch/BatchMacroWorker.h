#pragma once

#include "tools/batch/BatchWorker.h"

#include <QSize>
#include <QVariantList>

class FilterMaskWorker;
class FilterScaleWorker;
class FilterWorkerSet;

// Plays recorded editor macros on each file: resizes it, replays the filter steps (with their
// masks) and writes the result through the base save road.
class BatchMacroWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchMacroWorker();
    ~BatchMacroWorker() override;

    // The macro catalogue's workers by macro id; null until the catalogue is installed.
    static void setCatalogueWorkerSet(FilterWorkerSet* set);
    static FilterWorkerSet* catalogueWorkerSet();

protected:
    int outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                     QString& extension) override;
    int processImage(IMG::Image& image, const QVariantMap& parameters) override;

private:
    void loadMacros(const QVariantMap& parameters);

    FilterScaleWorker* m_scaleWorker = nullptr;
    FilterMaskWorker* m_maskWorker = nullptr;
    QVariantList m_macros;
    QSize m_referenceSize;
    bool m_loaded = false;
};
