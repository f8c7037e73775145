#include "common/pickers/CoGradientPolyEngine.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CoGradientPolyEngine {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTurn = 6.283185307179586;

// A smoothness outside 0..1 would carry a blend past its stops; channels stay in range.
double unit(double v)
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

} // namespace

FilterGradient::FilterGradient(const QGradient& source) : gradient(source)
{
    easing.setType(QEasingCurve::InOutQuad);
    easing.setPeriod(1.0);
    if (gradient.stops().isEmpty())
        gradient.setStops({{0.0, QColor(0, 0, 0, 255)}, {1.0, QColor(255, 255, 255, 255)}});
    stops = gradient.stops();
    stopCount = stops.size();
    firstPos = stops.first().first;
    firstColor = stops.first().second;
    lastPos = stops.last().first;
    lastColor = stops.last().second;
}

FilterGradient::~FilterGradient() = default;

void FilterGradient::setRect(const QPointF& start, const QPointF& end)
{
    startPoint = start;
    endPoint = end;
    rect = QRectF(start, end);
    lengthSquared = rect.width() * rect.width() + rect.height() * rect.height();
    length = std::sqrt(lengthSquared);
    center = rect.center();
    radius = std::min(rect.width(), rect.height());
}

void FilterGradient::setAngle(double degrees)
{
    angle = degrees;
}

void FilterGradient::setScale(double percent)
{
    scale = percent;
}

void FilterGradient::setCenter(const QPointF& fractions)
{
    centerPos = fractions;
}

void FilterGradient::prepareOffset()
{
    offset = QPointF(rect.width() * (centerPos.x() - 0.5), rect.height() * (centerPos.y() - 0.5));
}

int FilterGradient::segmentAt(double t, double* u) const
{
    for (int i = 0; i + 1 < stopCount; ++i) {
        const double a = stops.at(i).first, b = stops.at(i + 1).first;
        if (a < t && t <= b) {
            *u = b == a ? 1.0 : (t - a) / (b - a);
            return i;
        }
    }
    return -1;
}

QColor FilterGradient::colorAt(double t) const
{
    if (stopCount <= 0)
        return QColor(255, 255, 255, 255);
    if (stopCount == 1 || t <= firstPos)
        return firstColor;
    if (t >= lastPos)
        return lastColor;
    double u = 0;
    const int i = segmentAt(t, &u);
    if (i < 0)
        return QColor(255, 255, 255, 255);
    const QColor& prev = stops.at(i).second;
    const QColor& next = stops.at(i + 1).second;
    if (stops.at(i).first == stops.at(i + 1).first)
        return next;
    const double e = easing.valueForProgress(u);
    const double w = e * smoothness + u * (1.0 - smoothness);
    return QColor::fromRgbF(unit(prev.redF() * (1.0 - w) + next.redF() * w),
                            unit(prev.greenF() * (1.0 - w) + next.greenF() * w),
                            unit(prev.blueF() * (1.0 - w) + next.blueF() * w), 1.0);
}

int FilterGradient::alphaAtPosition(double t) const
{
    if (stopCount <= 0)
        return 255;
    if (stopCount == 1 || t <= firstPos)
        return firstColor.alpha();
    if (t >= lastPos)
        return lastColor.alpha();
    double u = 0;
    const int i = segmentAt(t, &u);
    if (i < 0)
        return 255;
    if (stops.at(i).first == stops.at(i + 1).first)
        return stops.at(i + 1).second.alpha();
    const double e = easing.valueForProgress(u);
    // The easing bends the opacity ramp a third as much as the colour ramp.
    const double w = u * (1.0 - smoothness) + smoothness * (u + (e - u) / 3.0);
    const double a = stops.at(i).second.alphaF() * (1.0 - w) + stops.at(i + 1).second.alphaF() * w;
    return qRound(unit(a) * 255.0);
}

void FilterLinearGradient::prepare()
{
    prepareOffset();
    const double w = rect.width(), h = rect.height();
    const double s = std::sin(angle * kDegree), c = std::cos(angle * kDegree);
    // A rectangle without width has no line: the positions become NaN and render white.
    const double k = w != 0.0 ? (1.0 - std::abs(s * std::abs(h - w) / w)) * scale / 100.0
                              : std::numeric_limits<double>::quiet_NaN();
    const QPointF mid = rect.center();
    const double a = (rect.left() - mid.x()) * k, b = (rect.right() - mid.x()) * k;
    startPoint = QPointF(mid.x() + c * a, mid.y() + s * a);
    endPoint = QPointF(mid.x() + c * b, mid.y() + s * b);
    const QPointF d = endPoint - startPoint;
    lengthSquared = d.x() * d.x() + d.y() * d.y();
    length = std::sqrt(lengthSquared);
}

double FilterLinearGradient::linearPosition(int x, int y) const
{
    const double sx = startPoint.x() + offset.x(), sy = startPoint.y() + offset.y();
    const double ex = endPoint.x() + offset.x(), ey = endPoint.y() + offset.y();
    const double d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
    const double e2 = (x - ex) * (x - ex) + (y - ey) * (y - ey);
    // The start point itself; a line without length has no positions at all.
    if (d2 == 0.0)
        return length != 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    const double d = std::sqrt(d2);
    // The projection of the pixel onto the line, from the law of cosines.
    const double g = (d2 + lengthSquared - e2) * d / (2.0 * std::sqrt(lengthSquared) * d);
    return g / length;
}

double FilterLinearGradient::position(int x, int y) const
{
    const double t = linearPosition(x, y);
    return reverse ? 1.0 - t : t;
}

double FilterReflectGradient::position(int x, int y) const
{
    double t = linearPosition(x, y);
    if (t < 0.0)
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    const double folded = t <= 0.5 ? 2.0 * t : 2.0 * (1.0 - t);
    return reverse ? 1.0 - folded : folded;
}

void FilterRadialGradient::prepare()
{
    prepareOffset();
    center += offset;
    radius = scale * radius / 100.0;
}

double FilterRadialGradient::position(int x, int y) const
{
    const double dx = x - center.x(), dy = y - center.y();
    const double r = std::sqrt(dy * dy + dx * dx) / radius;
    const double t = std::min(r, 1.0);
    return reverse ? 1.0 - t : t;
}

void FilterAngleGradient::prepare()
{
    prepareOffset();
    center += offset;
}

double FilterAngleGradient::position(int x, int y) const
{
    const double cx = center.x(), cy = center.y();
    const double y0 = startPoint.y();
    const double dc2 = (y - cy) * (y - cy) + (x - cx) * (x - cx);
    const double k = std::abs(cy) < 0.0001 ? 1.0 : 0.0;
    const double c = cy + k;
    const double dr2 = (y - y0 + k) * (y - y0 + k) + (x - cx) * (x - cx);
    double phi = 0.0;
    if (dc2 != 0.0) {
        // Rounding can carry the cosine a hair past +-1, which acos would turn into NaN.
        const double cosine = (c * c + dc2 - dr2) / (2.0 * std::sqrt(dc2) * c);
        phi = std::acos(std::clamp(cosine, -1.0, 1.0));
    }
    if (cx > x)
        phi = kTurn - phi;
    phi -= angle * kDegree;
    if (phi < 0.0)
        phi += kTurn;
    double t = phi / kTurn;
    if (reverse)
        t = 1.0 - t;
    return (t - 0.5) * 100.0 / scale + 0.5;
}

void FilterGradientMap::prepare()
{
    length = rect.width();
}

double FilterGradientMap::position(int x, int) const
{
    const double t = (x - startPoint.x()) / length;
    return reverse ? 1.0 - t : t;
}

} // namespace CoGradientPolyEngine
