/*
 * Paints circular light shapes around a given centre by filling concentric circles with radial
 * gradients built from an element's attributes. Sizes derive from half the shorter side of the
 * base, though soft edges may carry a shape beyond it. Attributes become radii first, then
 * gradient stops placed as fractions of the outermost radius. The glowring stacks its bands
 * through one shared helper, while the ring is painted whole and then has its gap erased by a
 * conical mask, so those two steps must stay in that order.
 */
#include "editor/render/LightGlowPainters.h"

#include "common/pickers/CoGradientPolyEngine.h"
#include "editor/render/LightChromaticPainters.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightRasterHelpers.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned char Spectrum[100][3] = {
        {163, 0, 206}, {157, 0, 210}, {150, 0, 215}, {141, 0, 219}, {133, 0, 223}, {125, 0, 227}, {116, 0, 230},
        {107, 0, 233}, {98, 12, 236},  {88, 24, 239},  {78, 35, 241},  {68, 46, 243},  {58, 57, 245},  {48, 67, 246},
        {37, 77, 247},  {25, 87, 248},  {13, 97, 249},  {2, 106, 249},  {0, 115, 249},  {0, 124, 248},  {0, 132, 248},
        {0, 140, 247},  {0, 149, 245},  {0, 156, 244},  {0, 163, 242},  {0, 170, 240},  {0, 177, 237},  {0, 183, 235},
        {0, 189, 231},  {0, 195, 228},  {0, 200, 224},  {0, 205, 221},  {0, 210, 216},  {0, 215, 212},  {0, 219, 207},
        {0, 223, 202},  {0, 227, 196},  {0, 230, 191},  {2, 234, 185},  {13, 236, 178}, {25, 239, 172}, {36, 241, 165},
        {47, 243, 158}, {58, 245, 150}, {69, 246, 143}, {79, 247, 134}, {89, 248, 126}, {98, 249, 118}, {108, 249, 109},
        {116, 249, 99}, {125, 248, 90}, {133, 248, 80}, {142, 246, 70}, {149, 245, 60}, {157, 243, 49}, {164, 241, 38},
        {171, 239, 26}, {178, 237, 15}, {184, 233, 3},  {190, 231, 0},  {196, 227, 0},  {202, 223, 0},  {207, 220, 0},
        {211, 216, 0},  {215, 211, 0},  {220, 206, 0},  {223, 201, 0},  {227, 196, 0},  {230, 190, 0},  {234, 184, 0},
        {236, 178, 0},  {239, 171, 0},  {241, 164, 0},  {244, 156, 0},  {245, 149, 0},  {247, 141, 0},  {247, 133, 0},
        {248, 125, 0},  {249, 116, 0},  {249, 107, 1},  {249, 98, 12},  {248, 88, 24},  {247, 78, 35},  {246, 68, 46},
        {245, 58, 57},  {243, 47, 68},  {241, 36, 78},  {239, 25, 87},  {236, 13, 97},  {233, 2, 106},  {230, 0, 115},
        {227, 0, 124},  {223, 0, 133},  {219, 0, 141},  {215, 0, 149},  {210, 0, 156},  {205, 0, 163},  {200, 0, 170},
        {195, 0, 177},  {189, 0, 183}};

double real(const QVariantMap& map, const char* key, double defaultValue)
{
    return lightAttrReal(QLatin1String(key), map, defaultValue);
}

QColor color(const QVariantMap& map, const char* key)
{
    return lightAttrColor(QLatin1String(key), map, Qt::white);
}

bool flag(const QVariantMap& map, const char* key)
{
    // Text needs its own test because QVariant::toBool takes nearly any non-empty string as true.
    // Here "no" and "TRUE" are false, " true " and "2" are true, and a missing key is false.
    const QVariant value = map.value(QLatin1String(key));
    if (value.type() == QVariant::String)
        return value.toString().trimmed() == QLatin1String("true") || value.toString().trimmed().toInt() != 0;
    return value.toBool();
}

double unitOf(const QSize& base)
{
    return std::min(base.width(), base.height());
}

void fillCircle(QPainter* painter, const QPointF& centre, double radius, const QBrush& brush)
{
    const double r = lightLength(radius);
    if (r <= 0)
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawEllipse(centre, r, r);
}

// The pixels a sector of the disc can touch: directions within half a turn's fraction of the
// left, a few pixels wider for the disc's antialiased rim; invalid when it is the whole disc.
QRect gapBounds(const QPointF& centre, double radius, double fraction)
{
    // The fraction is half the gap in turns, so phi is the angle from the left to either edge. The
    // negated test also catches NaN.
    const double phi = 2 * M_PI * fraction;
    if (!(phi < M_PI) || !std::isfinite(radius))
        return QRect();
    // Up to a quarter turn the centre is the sector's rightmost point; beyond that its edges reach
    // past the centre. With radius 100, a fraction of 0.125 gives right 0 and half about 70.7,
    // while 1/3 gives 50 and 100.
    const double right = phi <= M_PI / 2 ? 0 : -radius * std::cos(phi);
    const double half = phi >= M_PI / 2 ? radius : radius * std::sin(phi);
    const double margin = 3;
    const double left = std::floor(centre.x() - radius - margin), top = std::floor(centre.y() - half - margin);
    const double x1 = std::ceil(centre.x() + right + margin), y1 = std::ceil(centre.y() + half + margin);
    if (!(x1 - left < 1e6 && y1 - top < 1e6))
        return QRect();
    return QRect(QPoint(int(left), int(top)), QPoint(int(x1), int(y1)));
}

} // namespace

QColor ringSpectrumColor(int i)
{
    const auto& e = Spectrum[std::clamp(i, 0, 99)];
    return QColor(e[0], e[1], e[2]);
}

void paintGlowball(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    painter->setPen(Qt::NoPen);
    const double m = unitOf(base);
    const double ramp = lightAttrInt(QStringLiteral("ramp"), attributes, 500);
    const double glowScale = real(attributes, "glowscale", 1);
    // The widest disc goes first so that the smaller ones land on top. On an 800 x 600 base the
    // radii are 300, 168.75 and 150; rampscale and curve shape the outer one alone.
    drawRampedDisc(painter, centre, m / 2, color(attributes, "outercolor"), ramp, real(attributes, "rampscale", 1),
                   real(attributes, "curve", 0.5));
    drawRampedDisc(painter, centre, m * 0.28125, color(attributes, "innercolor"), ramp, glowScale, 0.5);
    drawRampedDisc(painter, centre, m * 0.25, Qt::white, ramp, glowScale, 0.5);
}

void drawRingBand(QPainter* painter, const QColor& c, const QPointF& centre, double x, double a, double k, double q)
{
    if (lightLength(a) <= 0)
        return;
    QRadialGradient gradient(centre, a);
    const QEasingCurve in(QEasingCurve::InQuart), out(QEasingCurve::OutQuart);
    // b0 is the alpha at both rims and b0 + p, which is q * 51, the alpha at the middle. With k =
    // 500 and q = 1 the rims get 0.75^4 * 51, about 16, and the middle about 51; k = 0 gives a
    // flat band.
    const double b0 = in.valueForProgress(1 - k / 2000) * 255 * q / 5;
    const double p = q * 255 / 5 - b0;
    if (x >= 0)
        setLightStop(&gradient, 0, withLightAlpha(c, 0));
    const double u = x / a;
    setLightStop(&gradient, u - 0.0001, withLightAlpha(c, 0));
    const double v = (u + 1) / 2;
    for (int i = 0; i <= 50; ++i)
        setLightStop(&gradient, u + (v - u) * i / 50, withLightAlpha(c, int(in.valueForProgress(i / 50.0) * p + b0)));
    // 1 - OutQuart(t) equals (1 - t)^4, so this half mirrors the rising one. It ends at position
    // 1, since v is midway between u and 1, and the circle's edge cuts the band off at b0.
    for (int i = 0; i <= 50; ++i)
        setLightStop(&gradient, v + (v - u) * i / 50,
                     withLightAlpha(c, int((1 - out.valueForProgress(i / 50.0)) * p + b0)));
    fillCircle(painter, centre, a, gradient);
}

void paintGlowring(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    painter->setPen(Qt::NoPen);
    const double ro = unitOf(base) / 2 * real(attributes, "ringtaper", 20) / 100;
    const double ri = ro - ro * real(attributes, "ring", 1) / 40;
    const double q = real(attributes, "ringcolor", 1);
    const double ramp = lightAttrInt(QStringLiteral("ramp"), attributes, 500);
    // Not finite compares false, so nothing is drawn for it either.
    if (!(lightLength(ro) > 0) || !(q >= 0.05) || !std::isfinite(ri) || !std::isfinite(q))
        return;
    const double f = ro - ri;
    // g is the share of the ring's width that the red band takes: 0.5 at q = 0.05, 0.96 at 0.34
    // where both branches meet, and 1 at 5. Trimming h from each side keeps the band centred in
    // the ring.
    const double g = q < 0.34 ? (q - 0.05) * 0.46 / 0.29 + 0.5 : (q - 0.34) * 0.04 / 4.66 + 0.96;
    const double h = (f - g * f) / 2;
    drawRingBand(painter, QColor(255, 0, 0), centre, ri + h, ro - h, ramp, q);
    if (q < 0.34)
        return;
    // The yellow band lies inside the red one and takes 0.5 of its share at q = 0.34, 0.9 at 2 and
    // 0.94 at 5. The branches agree at 2, so the width does not jump there.
    const double e = q < 2 ? g * 0.4 * (q - 0.34) / 1.66 : g * 0.04 * (q - 2) / 3;
    const double g2 = q < 2 ? e + g * 0.5 : e + g * 0.9;
    const double m2 = (f - g2 * f) / 2;
    drawRingBand(painter, QColor(255, 255, 0), centre, ri + m2, ro - m2, ramp, q);
    if (q < 2)
        return;
    // White takes 0.5 of the yellow share at q = 2 and 0.85 at 5. For q = 3, g is about 0.983, g2
    // 0.898 and v 0.554.
    const double v = g2 * 0.35 * (q - 2) / 3 + g2 * 0.5;
    const double margin = (f - v * f) / 2;
    drawRingBand(painter, QColor(255, 255, 255), centre, ri + margin, ro - margin, ramp, q);
}

void paintDisc(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    const double r = unitOf(base) / 2;
    int o = lightAttrInt(QStringLiteral("centeroffset"), attributes, 1);
    if (o <= 0)
        o = 1;
    const double f = (o - 1) / 100.0;
    const double g = r * f;
    const double insideRamp = real(attributes, "insideramp", 0);
    const double middleRamp = real(attributes, "middleramp", 0);
    const double outside = real(attributes, "outside", 0.5);
    // The radii build outwards: clear up to g, full alpha from h to l, clear again at e. With r =
    // 300 and the defaults, h and l are 3 and e is 153. The added 0.01 keeps h apart from g when
    // there is no inside ramp.
    const double h = (insideRamp + 0.01) * r + g;
    const double l = r * middleRamp + h;
    const double e = r * outside + l;
    if (!(lightLength(e) > 0))
        return;
    const QColor c = color(attributes, "color");
    QRadialGradient gradient(centre, e);
    // Without a hole or an inside ramp this stop is left out, and the gradient pads the centre
    // with the opaque colour of its first stop.
    if (f != 0 || insideRamp != 0)
        setLightStop(&gradient, g / e, withLightAlpha(c, 0));
    setLightStop(&gradient, h / e, withLightAlpha(c, 255));
    if (middleRamp != 0)
        setLightStop(&gradient, l / e, withLightAlpha(c, 255));
    if (outside != 0)
        setLightStop(&gradient, 1, withLightAlpha(c, 0));
    fillCircle(painter, centre, e, gradient);
}

void paintFadering(QPainter* painter, const QVariantMap&, const QSize& base, const QPointF& centre)
{
    const double r = unitOf(base) / 2;
    if (!(r > 0))
        return;
    QRadialGradient gradient(centre, r);
    // The first stop is clear and pads inwards, so nothing shows inside 0.86 of the radius. With r
    // = 300 the light lies between 258 and 300 and its alpha peaks at 291.
    gradient.setColorAt(0.86, QColor(0, 0, 242, 0));
    gradient.setColorAt(0.89, QColor(0, 0, 242, 33));
    gradient.setColorAt(0.92, QColor(133, 133, 242, 109));
    gradient.setColorAt(0.93, QColor(242, 170, 131, 132));
    gradient.setColorAt(0.97, QColor(242, 159, 11, 247));
    gradient.setColorAt(0.99, QColor(242, 41, 0, 198));
    gradient.setColorAt(1.0, QColor(242, 41, 0, 0));
    fillCircle(painter, centre, r, gradient);
}

void paintRing(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    const double radius = unitOf(base) / 2;
    const double t = real(attributes, "thickness", 0.5);
    const double inside = std::max(0.01, real(attributes, "inside", 0.25));
    const double outside = std::max(0.01, real(attributes, "outside", 0.25));
    const double arc = real(attributes, "arc", 0);
    const double padding = real(attributes, "padding", 0);
    const bool reverse = flag(attributes, "reverse");
    // Half the outer soft edge lies beyond the nominal radius, so the circle grows and positions
    // are rescaled by r. With radius 300 and the defaults, outer is 318.75, r about 0.941 and u
    // about 0.471.
    const double outer = radius * t * 0.5 * outside + radius;
    if (!(lightLength(outer) > 0) || !std::isfinite(t))
        return;
    const double r = radius / outer;
    const double u = (1 - t) * r;
    // These two serve only as lists of stops: colour runs from u to r, and alpha has soft edges
    // centred on u and r. Their stops fall in different places, so they are merged before the
    // fill.
    QLinearGradient colors, opacity;
    if (flag(attributes, "gradient")) {
        const QColor a = color(attributes, "innercolor"), b = color(attributes, "outercolor");
        setLightStop(&colors, u, reverse ? b : a);
        setLightStop(&colors, u + r * t, reverse ? a : b);
    } else {
        for (int i = 0; i < 100; ++i)
            setLightStop(&colors, u + (i / 99.0) * t * r, ringSpectrumColor(reverse ? i : 99 - i));
    }
    const double s1 = t * 0.5 * inside * r, s2 = t * 0.5 * outside * r;
    setLightStop(&opacity, u - s1, QColor(0, 0, 0, 0));
    setLightStop(&opacity, u + s1, QColor(0, 0, 0, 255));
    setLightStop(&opacity, r - s2, QColor(0, 0, 0, 255));
    setLightStop(&opacity, std::min(1.0, r + s2), QColor(0, 0, 0, 0));
    QRadialGradient ring(centre, outer);
    ring.setStops(CoGradientPolyEngine::mergeGradients(colors, opacity).stops());
    fillCircle(painter, centre, outer, ring);
    if (arc == 0 || !std::isfinite(arc))
        return;
    // The gap: a conical mask whose middle (position 0.5) lies on the left.
    QConicalGradient mask(centre, 0);
    // Positions are fractions of a turn starting from the right, so an arc of 0.25 erases 0.375 to
    // 0.625.
    const double b = arc / 2, c0 = 0.5 - b, c1 = 0.5 + b;
    if (padding == 0) {
        setLightStop(&mask, c0 - 0.0001, QColor(0, 0, 0, 0));
        setLightStop(&mask, c0, QColor(0, 0, 0, 255));
        setLightStop(&mask, c1, QColor(0, 0, 0, 255));
        setLightStop(&mask, c1 + 0.0001, QColor(0, 0, 0, 0));
    } else {
        // w is the width of each soft edge, measured inwards from c0 and c1. With arc 0.25 a
        // padding of 0.5 gives 0.0625, leaving a full cut from 0.4375 to 0.5625; at 1 or -1 w
        // equals b and the edges meet in the middle.
        const double w = padding > 0 ? b * padding : b * ((1 - arc) * (padding + 1) - padding);
        const QEasingCurve in(QEasingCurve::InQuad), out(QEasingCurve::OutQuad);
        for (int i = 0; i <= 50; ++i)
            setLightStop(&mask, c0 + i * w / 50, QColor(0, 0, 0, int(in.valueForProgress(i / 50.0) * 255)));
        for (int i = 0; i <= 50; ++i)
            setLightStop(&mask, c1 - w + i * w / 50, QColor(0, 0, 0, int((1 - out.valueForProgress(i / 50.0)) * 255)));
    }
    // From here the source's alpha erases what is already painted, so the mask's black is never
    // seen and the ring must be down first.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // The mask is clear outside its stops: with the gap's stops inside [c0, c1], only the wedge
    // about the left (and the gradient table's rounding, a few thousandths of a turn) is cut.
    const QRect wedge = padding >= 0 && padding <= 1 && arc > 0 && arc < 1 && painter->transform().isIdentity()
            ? gapBounds(centre, outer, b + 3.0 / 1024)
            : QRect();
    if (wedge.isValid()) {
        // Over the wedge the cut is our own (the conical brush's angle per pixel is the ring's
        // longest step), with Qt's own fill where that cannot hold.
        if (cutLightConicalDisc(painter, centre, outer, mask.stops(), wedge))
            return;
        painter->save();
        painter->setClipRect(wedge, Qt::IntersectClip);
        fillCircle(painter, centre, outer, mask);
        painter->restore();
    } else {
        fillCircle(painter, centre, outer, mask);
    }
}
