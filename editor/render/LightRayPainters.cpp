/*
 * Draws star, stripe, fan and sparkle shapes around a centre, mostly as lines stroked with a
 * gradient that fades towards the ends. Attributes are read through small helpers that replace or
 * limit bad values before they reach loops, table sizes or the painter. The random shapes take
 * their numbers from the passed generator in a fixed order, so adding, removing or swapping a draw
 * changes every number after it. Painting the same picture again needs the generator in the same
 * starting state.
 */
#include "editor/render/LightRayPainters.h"

#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightRasterHelpers.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Degrees added to a random turn: the first row for even passes, the second for odd ones. The
// second row is the first turned by 36.
constexpr double Spikes[2][4] = {{0, 18, 81, 99}, {36, 54, 117, 135}};

double real(const QVariantMap& map, const char* key, double defaultValue)
{
    const double v = lightAttrReal(QLatin1String(key), map, defaultValue);
    return std::isfinite(v) ? v : defaultValue;
}

int count(const QVariantMap& map, const char* key, int defaultValue, int most)
{
    // The upper limit bounds loops and allocations; a count of 0 draws nothing.
    return std::clamp(lightAttrInt(QLatin1String(key), map, defaultValue), 0, most);
}

QColor color(const QVariantMap& map, const char* key)
{
    return lightAttrColor(QLatin1String(key), map, Qt::white);
}

double imageScale(const QVariantMap& map)
{
    const double s = real(map, "imageScale", 1);
    return s > 0 ? std::min(s, 1e3) : 1.0;
}

// "random" reseeds the render's generator, as an unsigned value.
void reseed(const QVariantMap& map, LightRandom& random)
{
    // Without the key the generator runs on from its current state, so the result then depends on
    // what drew from it before.
    if (map.contains(QStringLiteral("random")))
        random.seed(quint32(lightAttrInt(QStringLiteral("random"), map, 0)));
}

// With y pointing down, positive angles turn clockwise on screen: (0, 10) by 90 degrees becomes
// (-10, 0), from below the centre to its left.
QPointF rotated(double degrees, const QPointF& v)
{
    const double a = degrees * M_PI / 180;
    return QPointF(v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a));
}

QPen gradientStroke(const QGradient& gradient, double width)
{
    return QPen(QBrush(gradient), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// A ray through the centre: alpha 0, k, the dip, k, 0 along it.
void drawRay(QPainter* painter, const QPointF& s, const QPointF& e, const QColor& c, int k, int dip, double width)
{
    QLinearGradient gradient(s, e);
    gradient.setColorAt(0, withLightAlpha(c, 0));
    gradient.setColorAt(0.45, withLightAlpha(c, k));
    gradient.setColorAt(0.5, withLightAlpha(c, dip));
    gradient.setColorAt(0.55, withLightAlpha(c, k));
    gradient.setColorAt(1, withLightAlpha(c, 0));
    painter->setPen(gradientStroke(gradient, width));
    painter->drawLine(s, e);
}

double fraction(int v)
{
    // A draw of 32767 maps to exactly 1, and 0 to 0.
    return v / 32767.0;
}

} // namespace

void paintSpikeball(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                    LightRandom& random)
{
    const int passes = count(attributes, "count", 1, MaxSpikePasses);
    const QVariant anamorphicValue = attributes.value(QStringLiteral("anamorphic"));
    // Text is compared by hand because QVariant::toBool takes most non-empty strings as true; here
    // any text but "true" means false.
    const bool anamorphic = anamorphicValue.type() == QVariant::String
                                    ? anamorphicValue.toString().trimmed() == QLatin1String("true")
                                    : anamorphicValue.toBool();
    const double brightness = real(attributes, "brightness", 1);
    const QColor c = color(attributes, "color");
    const QEasingCurve easing(QEasingCurve::OutInQuint);
    const double width = imageScale(attributes);
    const double h = base.height();
    double t = 0;
    for (int p = 0; p < passes; ++p) {
        // Passes go in pairs that share one turn, so an odd pass fills in between the spikes of
        // the even pass before it.
        if (p % 2 == 0)
            t = random.next() * 180.0 / 32767;
        for (double a : Spikes[p % 2]) {
            // Two separate statements fix the order of the draws, length first and then
            // brightness.
            const int v = random.next();
            const int u = random.next();
            double angle = t + a;
            if (anamorphic) {
                // The easing is flat in the middle of each half turn, so averaging with it draws
                // spikes towards the horizontal. For 45 degrees, b is about 87.2 and the result
                // about 66.1.
                const double b = angle >= 0 && angle <= 180 ? easing.valueForProgress(angle / 180) * 180
                                                            : easing.valueForProgress((angle - 180) / 180) * 180 + 180;
                angle = (angle + b) / 2;
            }
            // A draw of 0 gives the full half height and 32767 gives length 0; the same vector
            // turned by 180 degrees makes the other end.
            const QPointF vector(0, fraction(v) * (h / 2) - h / 2);
            const QPointF s = centre + rotated(angle, vector);
            const QPointF e = centre + rotated(angle + 180, vector);
            // Brightness 5 spans alpha 20 to 255, brightness 1 only 4 to 51; larger results are
            // limited to 255 below.
            const double k = brightness / 5 * (fraction(u) * 235 + 20);
            drawRay(painter, s, e, c, int(std::clamp(k, 0.0, 255.0)), int(std::clamp(k * 0.5, 0.0, 255.0)), width);
        }
    }
}

void paintStarfilter(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    const int arms = count(attributes, "count", 1, MaxStarArms);
    const int lines = count(attributes, "width", 1, MaxStarLines);
    const QColor c = color(attributes, "color");
    // Brightness 1 gives 235 / 5 + 20 = 67, and 5 gives the full 255.
    const int e = int(std::clamp(real(attributes, "brightness", 1) / 5 * 235 + 20, 0.0, 255.0));
    painter->setPen(QPen(c, 1));
    const double width = imageScale(attributes);
    for (int i = 0; i < arms; ++i) {
        for (int j = 0; j < lines; ++j) {
            // Arms share the circle evenly, 90 degrees apart for four, and each further line of an
            // arm is turned by just over one degree. With no arms the loop is not entered, so the
            // division never sees 0.
            const double phi = j * 1.153125 + i * 360.0 / arms;
            const QPointF tip = centre + rotated(phi, QPointF(0, base.height() / 2.0));
            QLinearGradient gradient(tip, centre);
            // The gradient starts at the tip: the outer three quarters stay transparent and the
            // glow rises over the inner quarter.
            gradient.setColorAt(0, withLightAlpha(c, 0));
            gradient.setColorAt(0.75, withLightAlpha(c, 0));
            gradient.setColorAt(0.95, withLightAlpha(c, e));
            gradient.setColorAt(1, withLightAlpha(c, e));
            painter->setPen(gradientStroke(gradient, width));
            painter->drawLine(tip, centre);
        }
    }
}

void paintStripe(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    const double w = base.width();
    const double softness = real(attributes, "softness", 20);
    const double length = std::clamp(real(attributes, "length", 1), -1e3, 1e3);
    const QColor outer = color(attributes, "outercolor"), inner = color(attributes, "centercolor");
    // Read from the last call to the first: move the centre to the origin, scale, move back. The
    // disc is thus squeezed about its own centre instead of drifting.
    QTransform t;
    t.translate(centre.x(), centre.y());
    // The half width cancels out, leaving softness / 750. Softness 20 gives about 0.027, so a disc
    // of radius 750 becomes 20 pixels high on either side of the centre.
    t.scale(length, std::clamp(((w / 2) / 15 * softness / 50) / (w / 2), -1e3, 1e3));
    t.translate(-centre.x(), -centre.y());
    // Replaces whatever transform the painter had, and the reset below leaves the identity, so a
    // caller's own transform does not survive this function.
    painter->setTransform(t);
    QRadialGradient glow(centre, w / 2);
    glow.setColorAt(0, outer);
    glow.setColorAt(1, withLightAlpha(outer, 2));
    painter->setPen(Qt::NoPen);
    painter->setBrush(glow);
    painter->drawEllipse(centre, w / 2, w / 2);
    painter->resetTransform();
    // The streak reaches 60 percent of the stretched half width: 300 pixels each way for a width
    // of 1000 and length 1.
    const double c = (w / 2) * length * 0.6;
    const QPointF from(centre.x() - c, centre.y()), to(centre.x() + c, centre.y());
    QLinearGradient streak(from, to);
    streak.setColorAt(0.2, withLightAlpha(inner, 2));
    streak.setColorAt(0.5, inner);
    streak.setColorAt(0.8, withLightAlpha(inner, 2));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(gradientStroke(streak, imageScale(attributes) * 0.4));
    // The stroke is thin and fades outwards; repeating it on the same line builds up its strength.
    for (int i = 0; i < 8; ++i)
        painter->drawLine(from, to);
}

void paintRandomfan(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                    LightRandom& random)
{
    const int fans = count(attributes, "count", 1, MaxFans);
    // The upper bound is the ray formula below solved for MaxFanRays, so no fan exceeds that many
    // rays.
    const double density = std::clamp(real(attributes, "density", 0), -1.0, (MaxFanRays - 20) / 60.0);
    const double brightness = real(attributes, "brightness", 1);
    const double spread = std::clamp(real(attributes, "spread", 1), -1e3, 1e3);
    const QColor c = color(attributes, "color");
    const double width = imageScale(attributes) * 1.8;
    const double h = base.height();
    reseed(attributes, random);
    // Seeds for all fans are drawn first, so a fan's shape depends on its own seed and not on how
    // many numbers earlier fans used.
    std::vector<quint32> seeds(static_cast<size_t>(fans));
    for (quint32& s : seeds)
        s = quint32(random.next());
    // 20 + 60 density rounded down to an even number, at least none.
    const int d = std::max(0, (20 - int(std::trunc(-60 * density))) / 2 * 2);
    // For density 0.25 the formula gives 35, evened to 34 rays, so n is 17. The length pairing
    // below needs an even d.
    const int n = d / 2;
    for (int f = 0; f < fans; ++f) {
        random.seed(seeds[size_t(f)]);
        const double g = random.next() * 180.0 / 32767;
        const double q = fraction(random.next());
        // The opening angle runs from 10 degrees to 10 + 25 * spread, so up to 35 for spread 1.
        const double wf = 10 + random.next() * (spread * 25) / 32767;
        std::array<double, 80> a{}, b{};
        std::array<double, 20> cb{};
        // Runs 80 times whatever the ray count, so density does not alter which numbers are drawn.
        for (int j = 0; j < 80; ++j) {
            a[size_t(j)] = fraction(random.next());
            b[size_t(j)] = fraction(random.next());
            if (j < 20)
                cb[size_t(j)] = fraction(random.next());
        }
        // Rays past the 80 angle and length draws and the 20 brightness draws take them again
        // from the start.
        const int sorted = std::min(d, 80);
        std::sort(a.begin(), a.begin() + sorted);
        std::sort(b.begin(), b.begin() + sorted);
        std::vector<double> lengths(size_t(d), 0.0);
        for (int k = 0; k < n; ++k) {
            // Deals the sorted lengths alternately to the two ends, leaving the longest in the
            // middle. Six rays get a0, a2, a4, a5, a3, a1; with the angles sorted as well, the fan
            // tapers to both sides.
            lengths[size_t(k)] = a[size_t((2 * k) % 80)];
            lengths[size_t(d - 1 - k)] = a[size_t((2 * k + 1) % 80)];
        }
        for (int k = 0; k < d; ++k) {
            const double phi = wf * b[size_t(k % 80)] + g;
            const double half = (h / 2) * q * lengths[size_t(k)];
            const QPointF s = centre + rotated(phi, QPointF(0, -half));
            const QPointF e = centre + rotated(phi + 180, QPointF(0, -half));
            const double raw = (cb[size_t(k % 20)] * 235 + 20) * brightness;
            // The product can overflow for an extreme brightness, and a value that is not finite
            // must not be converted to int.
            const int kk = std::isfinite(raw) ? int(std::clamp(std::trunc(raw), 0.0, 255.0)) : 0;
            drawRay(painter, s, e, c, kk, kk / 3, width);
        }
    }
}

void paintSparkle(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                  LightRandom& random)
{
    const int n = count(attributes, "count", 1, MaxSparkleCount);
    reseed(attributes, random);
    // Each count stands for 40 sparkles of three draws: angle, distance and alpha.
    std::vector<int> table(size_t(n) * 120);
    for (int& v : table)
        v = random.next();
    const QColor c = color(attributes, "color");
    const double r = std::min(base.width(), base.height()) / 2.0;
    const double f = std::clamp(real(attributes, "length", 1), -1e3, 1e3) * 0.2;
    const double width = imageScale(attributes) * 1.4 * std::clamp(real(attributes, "width", 1), 0.0, MaxSparkleWidth);
    const QEasingCurve easing(QEasingCurve::InQuint);
    for (int s = 0; s < n * 40; ++s) {
        const int a0 = table[size_t(3 * s)], a1 = table[size_t(3 * s + 1)], a2 = table[size_t(3 * s + 2)];
        // The fifth-power easing crowds sparkles near the centre: a fraction of 0.5 lands at
        // 0.03125 of the radius.
        const double distance = easing.valueForProgress(fraction(a1)) * r;
        const int alpha = int(fraction(a2) * 192 + 63);
        // Each sparkle has a twin of the same distance and alpha on the opposite side of the
        // centre.
        for (int j = 0; j < 2; ++j) {
            const double theta = j * 180 + a0 * 360.0 / 32767;
            const QPointF p = rotated(theta, QPointF(0, distance));
            // The line lies along the radius and grows with distance: for length 1, f is 0.2, so
            // it runs from 0.8 to 1.2 times the sparkle's distance.
            const QPointF from = centre + p * (1 - f), to = centre + p * (1 + f);
            QLinearGradient gradient(from, to);
            gradient.setColorAt(0, withLightAlpha(c, 0));
            gradient.setColorAt(0.5, withLightAlpha(c, alpha));
            gradient.setColorAt(1, withLightAlpha(c, 0));
            painter->setPen(gradientStroke(gradient, width));
            painter->drawLine(from, to);
        }
    }
}
