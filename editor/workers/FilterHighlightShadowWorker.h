#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

// Highlights and shadows: a blurred, inverted luminance mask weights how far each pixel's
// lightness is pushed up ("shadowAlpha") or down ("highlightAlpha"); "whiteAmount" and
// "blackAmount" then stretch the ends of the range. The blurred mask is cached by radius and
// size, so a change of the amounts alone reruns only the tone step.
class FilterHighlightShadowWorker : public FilterWorker {
public:
    FilterHighlightShadowWorker();
    ~FilterHighlightShadowWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    ActionProperty presetProperty() override;

    // 2: the preset levels drive "highlightAlpha"; anything else "shadowAlpha".
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    // round(min(w, h) / 720 x (blurAmount x 5 / 100 + 2.5)), halves away from zero.
    static int radiusFor(const QSize& size, int blurAmount);
    // How often the mask and blur stages ran rather than came from the cache.
    int maskRuns() const { return m_maskRuns; }

private:
    FilterCache m_cache;
    int m_mode = 0;
    int m_maskRuns = 0;
};
