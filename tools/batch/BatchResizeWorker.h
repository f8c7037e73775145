#pragma once

#include "tools/batch/BatchWorker.h"

#include <QSize>

class FilterScaleWorker;

// Writes a resized copy of each file through the base save road.
class BatchResizeWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchResizeWorker();
    ~BatchResizeWorker() override;

    // The output size of a resize parameter map for a source size; fill is set when the
    // "size" axis crops to the box instead of stretching.
    static QSize targetSize(const QVariantMap& parameters, const QSize& sourceSize, bool* fill);

protected:
    int processImage(IMG::Image& image, const QVariantMap& parameters) override;

private:
    FilterScaleWorker* m_scaleWorker = nullptr;
};
