#pragma once

#include <QGradient>
#include <QImage>
#include <QPointF>
#include <QString>

class Lut;

// Direction shadows: every non-black pixel of a grey picture trails along one direction over a
// length, fading with the distance. The picture is turned by the angle into a working canvas
// (trails then run towards increasing x, into ceil(length) extra columns on the right), the
// trail kernel runs there, and the image forms turn the canvas back into the source's frame.
// 0 degrees trails to the right, 90 degrees downwards.

// Grey trails read through the curve preset (an ".acv" path; none or unreadable is identity).
QImage directionShadowImage(const QImage& source, double length, double angle, const QString& curvePath);
QImage directionShadowCanvas(const QImage& source, double length, double angle, const QString& curvePath);
// The same canvas read through a table made elsewhere (the objects' stored point curves).
QImage directionShadowCanvas(const QImage& source, double length, double angle, const Lut& lut);
// The canvas forms draw nothing (a null image) for a length that is negative, infinite or no
// number, and for a canvas above IMG::MaxDecodePixels.
// Trails coloured along their length by the gradient, their alpha scaled by the casting grey.
QImage directionGradientShadowImage(const QImage& source, double length, double angle, const QGradient& gradient);
QImage directionGradientShadowCanvas(const QImage& source, double length, double angle, const QGradient& gradient);

// The working canvas of a source for a length and angle.
struct DirectionShadowGeometry {
    int paddedWidth = 0;  // P.width: the turned source's box plus 2
    int paddedHeight = 0; // P.height
    int trailColumns = 0; // ceil(length)
    QSize canvasSize() const { return QSize(paddedWidth + trailColumns, paddedHeight); }
    QPointF canvasCentre() const { return QPointF(paddedWidth / 2, paddedHeight / 2); }
};
DirectionShadowGeometry directionShadowGeometry(const QSize& source, double length, double angle);

// Kernel wrappers over the image worker pool; each runs over the destination's rows.
void rotateImage(const QImage& source, QImage& destination, const QPointF& sourcePos, const QPointF& destinationPos,
                 int angle);
void rotateImageGray(const QImage& source, QImage& destination, const QPointF& sourcePos,
                     const QPointF& destinationPos, int angle);
QImage applyDirectionShadow(const QImage& source, float length, const uchar* table);
QImage applyDirectionGradientShadow(const QImage& source, float length, const QGradient& gradient);
