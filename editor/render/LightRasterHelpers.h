#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QGradientStops>
#include <QPointF>
#include <QVector>

#include <functional>

class QGradient;
class QImage;
class QPainter;
class QRect;
class QSize;

// Drawing helpers the light element painters share.

// The alpha fall-off of a soft disc: a Bezier easing whose curve c bends it (0 is linear); c is
// limited to -0.5..0.5, where the easing stays a function.
QEasingCurve softDiscEasing(double curve);
// The 101 stops of a soft disc: alpha int(E(1 - i/100) * colour alpha) at i/100.
QGradientStops softDiscStops(const QColor& color, double curve);
// The stops of a ramped disc: alpha int(E(1 - (ramp/500) (i/100)) * 255), the colour's own alpha
// replaced.
QGradientStops rampedDiscStops(const QColor& color, double ramp, double curve);
void drawSoftDisc(QPainter* painter, const QPointF& centre, double radius, const QColor& color, double curve);
void drawRampedDisc(QPainter* painter, const QPointF& centre, double radius, const QColor& color, double ramp,
                    double scale, double curve);

// The stops sorted and clipped to 0..1, with blended colours at the cut ends.
QGradientStops normalizeGradientStops(const QGradientStops& stops);
// 301 stops at k/300 through a monotone cubic of every channel; fewer than two stops come back.
QGradientStops smoothGradientStops(const QGradientStops& stops);

// A monotone cubic interpolant through knots in increasing order (a knot not above the one
// before it is passed over); it never overshoots the values of neighbouring knots.
class MonotoneCubic {
public:
    MonotoneCubic(const QVector<double>& x, const QVector<double>& y);
    double value(double x) const;

private:
    QVector<double> m_x, m_y, m_c1, m_c2, m_c3;
};

// Sets a stop as QGradient::setColorAt does, passing over positions that are not finite.
void setLightStop(QGradient* gradient, double position, const QColor& color);
// A colour with its alpha truncated and limited to 0..255.
QColor withLightAlpha(QColor color, double alpha);
// A length a painter may draw with: not finite or not above 0 gives 0, and no more than a
// million pixels.
double lightLength(double value);

// The rows of a picture of this size, drawn at origin in the painter's coordinates, that can
// reach the painter's clip (with a few rows' margin for smooth sampling), full width; the whole
// picture when the painter has no clip. Painters that build large pictures make only these.
QRect lightClippedRows(const QPainter* painter, const QPointF& origin, const QSize& size);

// A copy of the area (inside the picture) of a 32-bit picture, made in row bands, with the
// picture's resolution, offset and texts; what QImage::copy gives.
QImage copyLightPixels(const QImage& image, const QRect& area);

// Runs paint over the image in row strips on the band threads, each strip on a painter of its
// own clipped to its rows, so every pixel is the one a single painter gives; whole, a small
// image or a single band thread paints it with one painter.
void paintLightInStrips(QImage* image, bool whole, const std::function<void(QPainter*, const QRect& rows)>& paint);
