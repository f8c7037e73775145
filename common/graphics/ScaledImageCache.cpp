/*
 * Draws zoomed-out images from reduced copies. setScale() picks the level, image() makes a copy
 * per key on demand, and drawImage() maps the source rectangle onto it or falls back to the full
 * image.
 */
#include "common/graphics/ScaledImageCache.h"

#include <QPainter>

#include <cmath>

bool ScaledImageCache::setScale(double scale)
{
    int level = 0;
    // Rounding down keeps the copy at or above the displayed resolution: scale 0.3 gives level 1,
    // factor 0.5.
    if (scale > 0.0 && scale < 1.0)
        level = int(std::floor(std::log2(1.0 / scale)));
    if (level == m_level)
        return false;
    m_level = level;
    m_images.clear();
    return true;
}

double ScaledImageCache::factor() const
{
    return m_level > 0 ? 1.0 / double(1 << qMin(m_level, 30)) : 0.0;
}

QImage ScaledImageCache::image(const QString& key, const QImage& source, bool create)
{
    if (m_level <= 0)
        return QImage();
    auto it = m_images.constFind(key);
    // A hit ignores source, so after a picture changes its key must be removed first.
    if (it != m_images.constEnd())
        return it.value();
    if (!create || source.isNull())
        return QImage();
    const double f = factor();
    const int w = qMax(1, int(std::ceil(source.width() * f)));
    const int h = qMax(1, int(std::ceil(source.height() * f)));
    QImage scaled = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.insert(key, scaled);
    return scaled;
}

QImage* ScaledImageCache::cachedImage(const QString& key)
{
    if (m_level <= 0)
        return nullptr;
    auto it = m_images.find(key);
    // Points into the hash: it dangles once the entry is removed or the level changes.
    return it == m_images.end() ? nullptr : &it.value();
}

void ScaledImageCache::drawImage(QPainter* painter, const QRectF& target, const QImage& source,
                                 const QRectF& sourceRect, const QString& key)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Read before the hint is forced on: without smoothing no new copy is made, though an existing
    // one is still used.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    const QImage cached = image(key, source, smooth);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!cached.isNull()) {
        const double f = factor();
        // Copy sides are rounded up; half the excess centres the rectangle: 5 pixels at 0.25 give
        // 2, shifted by 0.375.
        const QRectF src(sourceRect.left() * f + (cached.width() - source.width() * f) / 2.0,
                         sourceRect.top() * f + (cached.height() - source.height() * f) / 2.0,
                         sourceRect.width() * f, sourceRect.height() * f);
        painter->drawImage(target, cached, src);
    } else {
        painter->drawImage(target, source, sourceRect);
    }
    painter->restore();
}
