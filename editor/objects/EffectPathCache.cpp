/*
 * Decides whether cached paths can be reused; a null rectangle leaves the decision to the dirty
 * mark.
 */
#include "editor/objects/EffectPathCache.h"

bool EffectPathCache::needsUpdate(const QRectF& newRect) const
{
    if (!newRect.isNull() && newRect != rect)
        return true;
    return dirty;
}

void EffectPathCache::store(const QVector<QPainterPath>& newPaths, const QRectF& newRect)
{
    paths = newPaths;
    rect = newRect;
    dirty = false;
}
