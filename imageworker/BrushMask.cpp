#include "imageworker/BrushMask.h"

#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <cmath>

namespace {

// Larger dabs than this are no brush the editor offers; refusing them keeps a bad radius from
// asking for gigabytes.
constexpr int kMaxDabSide = 8192;

// Angles run clockwise from straight up.
QPointF onCircle(double cx, double cy, double radius, double degrees)
{
    const double t = qDegreesToRadians(degrees);
    return QPointF(cx + radius * std::sin(t), cy - radius * std::cos(t));
}

QPolygonF regularPolygon(double c, double radius, int corners, double firstAngle)
{
    QPolygonF polygon;
    for (int k = 0; k < corners; ++k)
        polygon << onCircle(c, c, radius, firstAngle + 360.0 * k / corners);
    return polygon;
}

QPolygonF star(double c, double radius, double angle)
{
    const double inner = radius * std::sin(0.31415927) * std::sqrt(2.0);
    QPolygonF polygon;
    for (int k = 0; k < 5; ++k) {
        polygon << onCircle(c, c, radius, 72.0 * k - 36.0 + angle);
        polygon << onCircle(c, c, inner, 72.0 * k + angle);
    }
    return polygon;
}

// The rectangle spanned by two points on the circle, as the ellipse and rectangle tips are built.
QRectF cornerRect(double c, double radius, double angleA, double angleB)
{
    return QRectF(onCircle(c, c, radius, angleA), onCircle(c, c, radius, angleB)).normalized();
}

} // namespace

QImage makeBrushDab(const QString& shape, float radius, float angle)
{
    const int code = shape.toInt(nullptr, 10);
    const bool known = code == 0 || code == 1 || code == 2 || (code >= 3 && code <= 7) || code == 14;
    if (!known || !std::isfinite(radius) || !std::isfinite(angle) || radius <= 0.0f
        || radius * 2.0f > float(kMaxDabSide))
        return QImage();
    const int base = int(std::floor(2.0 * double(radius)));
    const int side = code == 14 ? base + 1 : base;
    if (side <= 0)
        return QImage();
    const double c = base * 0.5;
    const double r = radius;

    QImage dab(side, side, QImage::Format_Alpha8);
    dab.fill(0);
    QPainter painter(&dab);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    switch (code) {
    case 0:
        painter.drawEllipse(QPointF(c, c), r, r);
        break;
    case 1:
        painter.drawPolygon(star(c, r, angle));
        break;
    case 2: {
        painter.setPen(QPen());
        painter.translate(side * 0.5, side * 0.5);
        painter.rotate(double(angle) + 135.0);
        painter.translate(-side * 0.5, -side * 0.5);
        painter.drawEllipse(cornerRect(c, r, -85.0, 95.0));
        break;
    }
    case 4:
        painter.drawPolygon(regularPolygon(c, r, 4, double(angle) + 45.0));
        break;
    case 14: {
        const double phi = 90.0 - qRadiansToDegrees(std::atan(5.0 / 3.0));
        painter.setPen(QPen());
        painter.translate(side * 0.5, side * 0.5);
        painter.rotate(double(angle) + 90.0);
        painter.translate(-side * 0.5, -side * 0.5);
        painter.drawRect(cornerRect(c, r, phi - 90.0, phi + 90.0));
        break;
    }
    default: // 3, 5, 6, 7
        painter.drawPolygon(regularPolygon(c, r, code, angle));
        break;
    }
    painter.end();
    return dab;
}
