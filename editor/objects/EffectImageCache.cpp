/*
 * Decides whether a rendered effect image can be reused, by size, key and dirty mark; store
 * records all of them and ends the dirty state.
 */
#include "editor/objects/EffectImageCache.h"

bool EffectImageCache::needsUpdate(const QSizeF& newSize, const QVariant& newKey) const
{
    if (image.isNull())
        return true;
    if (!qFuzzyCompare(newSize.width(), size.width()) || !qFuzzyCompare(newSize.height(), size.height()))
        return true;
    // Without a valid key the keys are not compared.
    if (newKey.isValid() && newKey != key)
        return true;
    return dirty;
}

void EffectImageCache::store(const QImage& newImage, const QSizeF& newSize, const QVariant& newKey)
{
    image = newImage;
    size = newSize;
    key = newKey;
    dirty = false;
}

void EffectImageCache::clear()
{
    image = QImage();
}
