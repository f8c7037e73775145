#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// The editor's cache of downscaled pictures, as far as the thumbnail cells use it. It lives in
// its own namespace so it cannot clash with the editor library's class of the same name.
namespace Browser {

class ScaledImageCache {
public:
    ScaledImageCache() = default;

    // Level floor(log2(1/scale)) for 0 < scale < 1, else 0; a new level empties the cache.
    void setScale(double scale);
    int level() const { return m_level; }

    // At a level above 0: the cached copy of key, or, with create, a copy of source scaled to
    // ceil(size / 2^level); null at level 0 or when nothing is cached and create is off.
    QImage image(const QString& key, const QImage& source, bool create);

private:
    int m_level = 0;
    QHash<QString, QImage> m_images;
};

} // namespace Browser
