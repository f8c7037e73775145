#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QVariantMap>

class FilterLensFlareWorker;
class Lut;

// The one worker behind every film and light layer: applies the single layer that the map's
// "mode" names ("Film", "Duotone", "LightLeak", "Overlay", "Texture", "Dirt", "Mask", "3dlut",
// or one of the light modes, which go whole to a lens-flare worker kept from the first one
// on). Any other mode hands back a copy of the source.
class FilterFilmWorker : public FilterWorker {
public:
    FilterFilmWorker();
    ~FilterFilmWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The lens-flare worker of the light modes; null until the first light layer.
    FilterLensFlareWorker* lightWorker() const { return m_lightWorker; }

    // The RGB and HSL look tables of a "Film" or "Duotone" map; false (identity tables) when
    // the map names no look.
    static bool loadLookLuts(const QVariantMap& parameters, Lut* rgb, Lut* hsl);
    // Whether a look's "path" beginning with "@" names a look drawn here ("@Cinema", by its
    // case); any other such name would fall to a curve file that is not there.
    static bool drawsLook(const QString& path);

private:
    QImage applyCurveLook(const QImage& image, const QVariantMap& parameters, bool grayscale, int progressFrom,
                          int progressTo);
    QImage applyLightLeak(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage applyOverlay(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage applyDirt(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage applyMask(const QImage& image, const QVariantMap& parameters);
    QImage apply3dLut(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage blendLayer(const QImage& image, const QImage& layer, const QVariantMap& layerMap, int progressFrom,
                      int progressTo);
    void runHistogram(const QImage& image, void* histogram, int progressFrom, int progressTo);

    FilterLensFlareWorker* m_lightWorker = nullptr;
};
