/*
 * Holds one process-wide renderer pointer and forwards picture requests to it.
 */
#include "common/graphics/BrushShapeImage.h"

#include <atomic>

namespace {
std::atomic<BrushShapeRenderer> g_renderer{nullptr};
}

void setBrushShapeRenderer(BrushShapeRenderer renderer)
{
    g_renderer.store(renderer);
}

BrushShapeRenderer brushShapeRenderer()
{
    return g_renderer.load();
}

QImage brushShapeImage(const QString& shape, float radius, float angle)
{
    // One load serves both test and call, so a concurrent store cannot come between.
    const BrushShapeRenderer renderer = g_renderer.load();
    return renderer ? renderer(shape, radius, angle) : QImage();
}
