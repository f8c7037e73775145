#pragma once

#include <QImage>
#include <QString>

// The picture that belongs to a mask file: the same folder and complete base name with ".png",
// else ".jpg", else ".svg". An empty path stays empty.
QString maskThumbnailPath(const QString& maskPath);

// The mask as a grey-level image and as its negative, each carrying its grey level as alpha
// (light keeps, dark cuts). Both null when nothing could be loaded.
void loadMaskImages(const QString& maskPath, QImage& mask, QImage& inverted);
