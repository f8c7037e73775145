#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// Blurs of alpha masks and images, and the transparent margin of an image.

// Tent blur with a fractional radius, rows then columns; the table (may be null) maps the
// result of the column pass. Only Alpha8 masks are blurred.
void blurAlpha8(QImage& mask, float radius, const uchar* table);
// pass 1 blurs along rows, pass 2 along columns; source and destination may be one image.
void blurAlpha8Pass(const QImage& source, QImage& destination, float radius, const uchar* table, int pass);
void blurImage(QImage& image, float radius);
void drawBlurredImage(QPainter* painter, const QImage& image, float radius);

// The smallest rectangle holding every pixel that is not fully transparent; the whole image
// when there is none or the format carries no alpha.
// The image itself when it is premultiplied ARGB32 already, else a converted copy: the kernels
// read 4-byte premultiplied pixels.
QImage premultipliedArgb(const QImage& image);
QRect opaqueBoundingRect(const QImage& image);
QImage trimTransparent(const QImage& image);
bool hasTransparentBorder(const QImage& image);
