#pragma once

#include "editor/filter/FilterScaleWorker.h"

#include <QList>

// Resizes the photo to "size" (the scale worker's process) and offers one-click levels: standard
// long sides in pixels, or fractions of the current size.
class FilterResizeWorker : public FilterScaleWorker {
public:
    // The largest side a resize makes, as the resize page's size editor allows.
    static const int MaximumSide = 20000;

    explicit FilterResizeWorker(bool pixelMode);

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void setImageSize(const QSize& size) override;
    ActionProperty presetProperty() override;

    bool pixelMode() const { return m_pixelMode; }
    // Kept for the callers that asked by number: 1 for pixel levels, 0 for ratios.
    int sizePresets() const { return m_pixelMode ? 1 : 0; }

    static QList<int> pixelSizes();
    static QStringList ratioTexts();
    static float ratioFactor(int index);
    // Whether "size" can be made: both sides at least one pixel.
    static bool isValidSize(const QSize& size) { return size.width() >= 1 && size.height() >= 1; }

private:
    bool m_pixelMode;
};
