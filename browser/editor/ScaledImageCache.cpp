/*
 * Holds copies for one level at a time: setScale picks the level and image fills the cache on
 * demand.
 */
#include "ScaledImageCache.h"

#include <cmath>

namespace Browser {

void ScaledImageCache::setScale(double scale)
{
    int level = 0;
    // A scale of 0.3 gives 1 / 0.3 = 3.33, whose log2 is 1.73, so level 1.
    if (scale > 0.0 && scale < 1.0)
        level = int(std::floor(std::log2(1.0 / scale)));
    if (level != m_level) {
        m_level = level;
        m_images.clear();
    }
}

QImage ScaledImageCache::image(const QString& key, const QImage& source, bool create)
{
    if (m_level <= 0)
        return QImage();
    const auto it = m_images.constFind(key);
    if (it != m_images.constEnd())
        return it.value();
    if (!create || source.isNull())
        return QImage();
    const double d = std::pow(2.0, m_level);
    // Sizes are rounded up: 5 pixels at level 2 become ceil(5 / 4) = 2.
    const int w = qMax(1, int(std::ceil(source.width() / d)));
    const int h = qMax(1, int(std::ceil(source.height() / d)));
    const QImage scaled = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.insert(key, scaled);
    return scaled;
}

} // namespace Browser
