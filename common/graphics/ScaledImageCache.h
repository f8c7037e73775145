#pragma once

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Power-of-two downscaled copies of images, keyed by name, so a large image shown zoomed out is
// drawn from a copy of about the displayed resolution. Level 0 keeps nothing.
class ScaledImageCache {
public:
    ScaledImageCache() = default;

    // Level floor(log2(1/scale)) for 0 < scale < 1, else 0; a new level drops every copy.
    bool setScale(double scale);
    int level() const { return m_level; }
    double factor() const;

    QImage image(const QString& key, const QImage& source, bool create);
    QImage* cachedImage(const QString& key);
    void remove(const QString& key) { m_images.remove(key); }
    void clear() { m_images.clear(); }
    bool contains(const QString& key) const { return m_images.contains(key); }

    void drawImage(QPainter* painter, const QRectF& target, const QImage& source, const QRectF& sourceRect,
                   const QString& key);

private:
    int m_level = 0;
    QHash<QString, QImage> m_images;
};
