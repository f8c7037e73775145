#pragma once

#include <QImage>
#include <QString>

class QPainter;

// Mask files: an ".ini" description beside a picture of the same base name.

// The picture of a mask file: same base name, ".png", else ".jpg", else ".svg".
QString maskThumbnailPath(const QString& path);

// The mask picture: the picture itself (an SVG rendered within 2048 x 2048), or the picture
// tiled or stamped as the description says; null when nothing could be loaded.
QImage buildMaskImage(const QString& path);

// Stamps the picture at each "x,y[,angle[,sx,sy]]" placement, separated by ";".
void drawMaskPlacements(QPainter* painter, const QImage& picture, const QString& placements);

// The mask as a grey-level image and as its negative, each carrying its grey level as alpha
// (light keeps, dark cuts); both null when nothing could be loaded.
void loadMaskImages(const QString& path, QImage& mask, QImage& inverted);
