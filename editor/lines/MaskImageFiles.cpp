/*
 * Finds the picture beside a mask file and turns it into two images whose opacity follows its
 * brightness, one straight and one negated.
 */
#include "editor/lines/MaskImageFiles.h"

#include <QFileInfo>
#include <QImageReader>

QString maskThumbnailPath(const QString& maskPath)
{
    if (maskPath.isEmpty())
        return maskPath;
    const QFileInfo info(maskPath);
    // Just the last suffix is dropped: "a.b.mask" looks for "a.b.png".
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char* ext : {".png", ".jpg"}) {
        const QString candidate = stem + QLatin1String(ext);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // The last choice is returned without a check, so an absent picture shows up as a failed read
    // in loadMaskImages().
    return stem + QStringLiteral(".svg");
}

void loadMaskImages(const QString& maskPath, QImage& mask, QImage& inverted)
{
    // The mask's own picture; the placed, tiled and stamped forms of the mask file come from
    // the mask builder.
    QImageReader reader(maskThumbnailPath(maskPath));
    QImage grey = reader.read().convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) {
        mask = QImage();
        inverted = QImage();
        return;
    }
    QImage negative = grey.copy();
    negative.invertPixels(QImage::InvertRgb);
    mask = grey.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Level 255 stays opaque and level 0 becomes fully transparent.
    mask.setAlphaChannel(grey);
    inverted = negative.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    inverted.setAlphaChannel(negative);
}
