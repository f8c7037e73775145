#pragma once

#include "common/widgets/CoImageLoaderDelegate.h"

// Texture thumbnails: an unscaled crop of the texture's top-left corner, so the list shows the
// texture at its own pixel scale. Runs on the loader's thread and touches only its arguments.
class TextureImageLoaderDelegate : public CoImageLoaderDelegate {
public:
    QImage image(const QString& path, const QSize& size, int aspectMode) override { return load(path, size, aspectMode); }
    // Aspect mode 1 or 2 fits the crop's size to the picture's aspect; 0 takes size as it is.
    // Parts of the crop beyond the picture are zero pixels.
    static QImage load(const QString& path, const QSize& size, int aspectMode);
};
