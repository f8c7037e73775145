#pragma once

#include "editor/filter/FilterWorker.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightRenderCache.h"

#include <QString>

#include <atomic>
#include <memory>

class FilterWorkerController;

// Renders a light preset (".len" at "path") over the photo with the light engine. The preset
// is read again only when the path changes; element pictures and finished copies stay cached
// across renders of one preset, photo size and seed.
class FilterLensFlareWorker : public FilterWorker {
public:
    FilterLensFlareWorker();
    ~FilterLensFlareWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
    // Empties the processed-image cache only; callers use it while no render runs.
    void dropTintCaches();
    // The same, done by the next render before it starts, so a render in flight keeps its caches.
    void dropTintCachesBeforeNextRun() { m_dropTintCaches = true; }

    const LightRenderCache& cache() const { return m_cache; }
    // The softening blur of an element picture over the whole of it, on the controller's threads.
    QImage blurElement(const QImage& picture, double radius);
    // The same pixels, blurring only the part that differs from the corner's ground and the
    // blur's reach around it.
    QImage softenElement(const QImage& picture, double radius);

private:
    QImage finishElement(const QImage& picture, const QVariantMap& attributes);
    // In the testing mode: the render's time and each freshly painted element's, in white.
    void drawLightTimings(QImage* result, int totalMilliseconds) const;

    LightRenderCache m_cache;
    LightPreset m_preset;
    std::atomic<bool> m_dropTintCaches{false};
    // The element kernels' threads when the worker is given no controller.
    std::unique_ptr<FilterWorkerController> m_ownController;
};
