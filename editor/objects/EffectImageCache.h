#pragma once

#include <QImage>
#include <QSizeF>
#include <QVariant>

// One rendered effect image with what it was rendered for; rebuilt when painting finds it
// missing, dirty, of another size or of another key.
struct EffectImageCache {
    bool dirty = false;
    QSizeF size;
    QImage image;
    QVariant key;

    bool needsUpdate(const QSizeF& size, const QVariant& key = QVariant()) const;
    void store(const QImage& image, const QSizeF& size, const QVariant& key = QVariant());
    // Frees the image (an effect switched off).
    void clear();
};
