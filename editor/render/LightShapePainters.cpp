/*
 * Paints polygon, iris and gradient elements around a given centre, with settings read from an
 * attribute map. The polygon and the iris turn a point a quarter of the base height above the
 * centre into their corners, then round the corners or bend the sides. The gradient element reads
 * its stops from a file in the preset's folder and lays its list entries over one another, so
 * their order matters. The painter's state is shared with the caller: paintIris ends with Screen
 * mode and no pen or brush, and paintGradient leaves the mode of the last entry it drew.
 */
#include "editor/render/LightShapePainters.h"

#include "common/pickers/CoGradientPolyEngine.h"
#include "common/fs/ContainedPath.h"
#include "common/pickers/GrdParser.h"
#include "editor/filter/ColorUtil.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightRasterHelpers.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// With y growing downwards, a positive angle turns clockwise on screen: (0, -1) turned by 90
// becomes (1, 0), so up goes to the right.
QPointF rotated(double degrees, const QPointF& v)
{
    const double a = degrees * M_PI / 180;
    return QPointF(v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a));
}

double finiteOr(double value, double fallback)
{
    // NaN and both infinities are replaced, since they would spread to every coordinate worked out
    // from them.
    return std::isfinite(value) ? value : fallback;
}

// A side count a shape can be drawn with: 0 when there is nothing to draw.
int sidesOf(const QVariantMap& attributes, int defaultValue)
{
    const int sides = lightAttrInt(QStringLiteral("sides"), attributes, defaultValue);
    return sides < 1 ? 0 : qMin(sides, MaxShapeSides);
}

// The centre of the circle through three points; false when they lie on one line.
bool circumcentre(const QPointF& a, const QPointF& b, const QPointF& c, QPointF* centre)
{
    // d is four times the signed area of the triangle, so near zero the points are in line and the
    // divisions below would blow up. For (0,0), (2,0), (0,2) it is 8 and the centre is (1, 1).
    const double d = 2 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    if (std::abs(d) < 1e-9)
        return false;
    const double a2 = a.x() * a.x() + a.y() * a.y(), b2 = b.x() * b.x() + b.y() * b.y(),
                 c2 = c.x() * c.x() + c.y() * c.y();
    *centre = QPointF((a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d,
                      (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d);
    return true;
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

double irisRoundnessFactor(int sides)
{
    static constexpr double Factors[20] = {1, 1, 1.25, 1, 0.85, 0.65, 0.5, 0.45, 0.4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (sides < 0 || sides >= 20)
        return 1;
    const double f = Factors[sides];
    // The zeros from 9 sides on and the 1.25 for 2 sides all come out as 1, so the factor falls to
    // 0.4 at 8 sides and is 1 again at 9.
    return f <= 0 || f > 1 ? 1 : f;
}

void paintSinglepoly(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    const int sides = sidesOf(attributes, 5);
    if (sides == 0)
        return;
    const double l = qBound(0.0, finiteOr(lightAttrReal(QStringLiteral("softness"), attributes, 0), 0) / 100, 1.0);
    const QPointF top(0, -base.height() / 4.0);
    // The remainder wraps i + 1 and i + 2 round to the first corners, which the last sides need.
    const auto vertex = [&](int i) { return centre + rotated((i % sides) * 360.0 / sides, top); };
    QPainterPath path;
    for (int i = 0; i < sides; ++i) {
        const QPointF v = vertex(i), a = vertex(i + 1), b = vertex(i + 2);
        // The side from v to a runs straight to s, then a curve with a as its control point ends
        // at e on the next side. With softness 25 and sides of 100, s is 75 along this side and e
        // is 25 along the next. Softness 0 puts both on a, a sharp corner.
        const QPointF s = v + (a - v) * (1 - l);
        const QPointF e = a + (b - a) * l;
        if (i == 0)
            path.moveTo(s);
        else
            path.lineTo(s);
        path.quadTo(a, e);
    }
    painter->fillPath(path, lightAttrColor(QStringLiteral("color"), attributes, Qt::white));
}

void paintIris(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    const int sides = sidesOf(attributes, 3);
    if (sides == 0)
        return;
    const double angle = finiteOr(lightAttrReal(QStringLiteral("angle"), attributes, 0), 0);
    double s = 0.25;
    if (attributes.contains(QStringLiteral("softness")))
        s = finiteOr(lightAttrReal(QStringLiteral("softness"), attributes, 25), 25) / 100;
    s = qBound(0.0, s, 1.0);
    // Beyond +-100 the sides would fold over the centre; huge values would only cost time.
    const int roundness = qBound(-100, lightAttrInt(QStringLiteral("roundness"), attributes, 0), 100);
    double f = irisRoundnessFactor(sides);
    // At full inward roundness a triangle's control points would lie half a side inwards, past the
    // centre at about 0.29 of a side. Halving makes it a quarter, short of the centre.
    if (roundness < 0 && sides == 3)
        f /= 2;
    // Positive values bow the sides outwards, negative ones inwards. Six sides with roundness 50
    // give 0.5 * 0.5 = 0.25.
    const double a = roundness / 100.0 * f;
    const QColor color = lightAttrColor(QStringLiteral("color"), attributes, Qt::white);

    const QPointF top(0, -base.height() / 4.0);
    QVector<QPointF> v(sides);
    for (int i = 0; i < sides; ++i) {
        const double u = i * 360.0 / sides + angle;
        // An even count is turned by half a step, so at angle 0 it has a flat side on top: four
        // sides make an upright square. An odd count has a corner on top.
        v[i] = centre + rotated(sides % 2 ? u : u + 180.0 / sides, top);
    }

    QTransform transform;
    bool scaled = false;
    for (const char* key : {"lengthx", "lengthy"}) {
        if (!attributes.contains(QLatin1String(key)))
            continue;
        const double k = qBound(-100.0, finiteOr(lightAttrReal(QLatin1String(key), attributes, 1), 1), 100.0);
        // The steps act on points in reverse order: the centre moves to the origin, the scale is
        // applied, and the centre moves back. The shape thus stretches in place, and a negative
        // length mirrors it.
        transform.translate(centre.x(), centre.y());
        if (key[6] == 'x')
            transform.scale(k, 1);
        else
            transform.scale(1, k);
        transform.translate(-centre.x(), -centre.y());
        scaled = true;
    }
    // This replaces the painter's transform and stays set after the function returns.
    if (scaled)
        painter->setTransform(transform);

    QVector<QPointF> mids(sides), controls(sides);
    QPainterPath outline(v[0]);
    for (int j = 0; j < sides; ++j) {
        const QPointF p = v[j], q = v[(j + 1) % sides];
        mids[j] = (p + q) / 2;
        // The apex lies half a side outwards from the middle of the side. For p (0,0) and q (2,0)
        // it is (1,-1); with a = 0.5 the control point is (1,-0.5) and the curve peaks at
        // (1,-0.25).
        const QPointF apex = p + M_SQRT2 * rotated(-45, mids[j] - p);
        controls[j] = mids[j] + a * (apex - mids[j]);
        outline.quadTo(controls[j], q);
    }

    // Source replaces pixels, alpha included, so overlapping strokes of neighbouring wedges do not
    // add up to brighter seams.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (s == 0) {
        painter->setPen(QPen(color, 1));
        painter->setBrush(color);
        painter->drawPath(outline);
    } else {
        for (int j = 0; j < sides; ++j) {
            const QPointF p = v[j], q = v[(j + 1) % sides];
            QPainterPath wedge(centre);
            wedge.lineTo(p);
            wedge.quadTo(controls[j], q);
            wedge.lineTo(centre);
            wedge.setFillRule(Qt::WindingFill);
            wedge = wedge.simplified();

            QGradient gradient;
            // This is the point of the quadratic curve at its halfway parameter. A circle through
            // it and both corners follows the bent side closely enough to shape the fade.
            const QPointF middle = (mids[j] + controls[j]) / 2;
            QPointF o;
            if (a == 0 || !circumcentre(p, q, middle, &o)) {
                // A straight side fades along the line from the centre: with s = 0.25 it is opaque
                // up to 75% of the way and transparent at the side.
                QLinearGradient linear(centre, mids[j]);
                setLightStop(&linear, 1 - s, withAlpha(color, 255));
                setLightStop(&linear, 1, withAlpha(color, 0));
                gradient = linear;
            } else {
                const double rho = QLineF(o, p).length();
                const double delta = QLineF(middle, centre).length();
                if (a > 0) {
                    // For an outward bow the circle's centre is on the inner side. With rho 200,
                    // delta 100 and s 0.25, the fade is 25 wide and starts at 1 - 25 / 200 =
                    // 0.875.
                    QRadialGradient radial(o, rho);
                    setLightStop(&radial, qBound(0.0, 1 - delta * s / rho, 1.0), withAlpha(color, 255));
                    setLightStop(&radial, 1, withAlpha(color, 0));
                    gradient = radial;
                } else {
                    // For an inward bow the circle's centre is outside the shape, so the stops
                    // swap: transparent up to rho, then opaque delta * s further in. The same
                    // numbers give a radius of 225 and a first stop near 0.889.
                    QRadialGradient radial(o, rho + delta * s);
                    setLightStop(&radial, qBound(0.0, 1 - delta * s / (rho + delta * s), 1.0), withAlpha(color, 0));
                    setLightStop(&radial, 1, withAlpha(color, 255));
                    gradient = radial;
                }
            }
            painter->setPen(QPen(QBrush(gradient), 3));
            painter->setBrush(gradient);
            painter->drawPath(wedge);
        }
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    painter->setCompositionMode(QPainter::CompositionMode_Screen);
}

void paintGradient(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    using namespace CoGradientPolyEngine;
    const double w = base.width(), h = base.height();
    // Half the diagonal of the base: 800 x 600 gives 500, so a radial gradient centred on it just
    // reaches the corners.
    const double rd = std::sqrt(h * h / 4 + w * w / 4);
    // The name comes from the preset: it stays inside the preset's folder, and only a regular
    // file of a gradient's size is read (a pipe or device would block or never end).
    const QString path = FS::containedPath(attributes.value(QStringLiteral("rootPath")).toString(),
                                           attributes.value(QStringLiteral("gradient")).toString());
    QByteArray bytes;
    if (path.isEmpty() || !readLightFileBytes(path, MaxGradientFileSize, &bytes))
        return;
    GrdParser parser(bytes);
    if (!parser.parse() || parser.count() == 0)
        return;
    const int count = parser.count();

    // Kept so that an entry without a blend does not inherit the mode of the entry before it.
    const QPainter::CompositionMode entryMode = painter->compositionMode();
    const QVariantList list = attributes.value(QStringLiteral("list")).toList();
    for (int e = 0; e < qMin(list.size(), MaxGradientEntries); ++e) {
        const QVariantMap entry = list.at(e).toMap();
        const int k = lightAttrInt(QStringLiteral("index"), entry, 0);
        if (k < 0 || k >= count)
            continue;
        QString name;
        vSliderHandle colorStops, opacityStops;
        if (!parser.gradient(k, name, colorStops, opacityStops))
            continue;
        const QGradientStops stops = smoothGradientStops(normalizeGradientStops(
                mergeGradients(gradientFromHandles(colorStops), gradientFromHandles(opacityStops)).stops()));
        // Qt fills a gradient without stops from black to white, so such an entry is left out.
        if (stops.isEmpty())
            continue;

        const double scale = finiteOr(lightRefReal(attributes, entry, QStringLiteral("scale"), 1), 1);
        const double angle = finiteOr(lightRefReal(attributes, entry, QStringLiteral("angle"), 0), 0);
        const QString type = entry.value(QStringLiteral("type")).toString();
        QGradient gradient;
        if (type == QLatin1String("radial")) {
            gradient = QRadialGradient(centre, rd);
        } else if (type == QLatin1String("conical")) {
            gradient = QConicalGradient(centre, angle);
        } else if (type == QLatin1String("linear")) {
            QPointF p = rotated(angle, QPointF(-rd, 0));
            // Clamping keeps the ends within the base. At 800 x 600 and angle 0, (-500, 0) becomes
            // (-400, 0) and the gradient spans exactly the width.
            p = QPointF(qBound(-w / 2, p.x(), w / 2), qBound(-h / 2, p.y(), h / 2));
            gradient = QLinearGradient(centre + p, centre - p);
        } else {
            // No shape to fill.
            continue;
        }
        gradient.setStops(stops);

        // A mask takes precedence over a blend. DestinationIn keeps what is already painted in
        // proportion to this gradient's alpha, so it cuts the entries before it, not those after.
        if (lightValueBool(entry.value(QStringLiteral("mask"), false)))
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
        else if (entry.contains(QStringLiteral("blend")))
            painter->setCompositionMode(QPainter::CompositionMode(
                    ColorUtil::compositionModeFromName(entry.value(QStringLiteral("blend")).toString())));
        else
            painter->setCompositionMode(entryMode);

        const QTransform saved = painter->transform();
        // A scale of 0 would flatten the fill to nothing, so it is drawn unscaled, like 1.
        if (scale != 0 && scale != 1) {
            QTransform t;
            t.translate(centre.x(), centre.y());
            t.scale(scale, scale);
            t.translate(-centre.x(), -centre.y());
            painter->setTransform(t);
        }
        // The rectangle is 16 times the base so that a shrunken gradient still covers it: at scale
        // 0.125 it spans twice the base. A mask needs this, as pixels outside the fill would stay
        // uncut.
        painter->fillRect(QRectF(centre.x() - 8 * w, centre.y() - 8 * h, 16 * w, 16 * h), QBrush(gradient));
        painter->setTransform(saved);
    }
}
