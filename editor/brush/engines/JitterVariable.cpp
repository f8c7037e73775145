/*
 * Parses a brush's "jitter-" strings into value lists and draws from them to move, turn, scale and
 * colour each dab. setParameters fills the lists; the other methods read them, and an empty list
 * leaves that kind of variation out. Random numbers are taken from the shared source in a fixed
 * order, so adding, dropping or moving a draw changes the results that follow from the same
 * sequence. reachMargin, maxValue and minValue draw nothing: they look only at the extremes of the
 * lists.
 */
#include "editor/brush/engines/JitterVariable.h"

#include "editor/brush/engines/BrushDrawRandom.h"
#include "editor/filter/ColorUtil.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The entries follow the order of the Slot enum, because setParameters looks a slot's key up by
// its number; a new slot needs the same place in both.
const char* const kKeys[JitterVariable::SlotCount] = {
    "jitter-color", "jitter-angletype", "jitter-angle", "jitter-opacity", "jitter-colortype",
    "jitter-userhue", "jitter-hue", "jitter-saturation", "jitter-lightness", "jitter-scale",
    "jitter-position", "jitter-position-x", "jitter-position-y", "jitter-count", "jitter-imageorder",
};

int toIntPart(const QString& s)
{
    bool ok = false;
    // Only whole numbers parse, so "12.5" becomes 0 here, not 12.
    const int v = s.toInt(&ok, 10);
    return ok ? v : 0;
}

double toRealPart(const QString& s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int clampByte(int v)
{
    return std::max(0, std::min(255, v));
}

// A real that may be huge or NaN, truncated to an int without overflow.
int truncInt(double v)
{
    // NaN is the one value that differs from itself, and min and max give no dependable answer for
    // it.
    if (!(v == v))
        return 0;
    // Limited before the cast, since converting a double outside the range of int is undefined:
    // 1e12 gives 2147483647.
    return int(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(v))));
}

} // namespace

JitterVariable::JitterVariable(BrushDrawRandom* random, QObject* parent)
    : QObject(parent)
    , m_random(random)
{
}

void JitterVariable::setParameters(const QVariantMap& jitterParams)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        QVariantList& l = m_lists[slot];
        // Cleared before the key is looked up, so that a key absent from the new map does not keep
        // the values set before.
        l.clear();
        const QString key = QLatin1String(kKeys[slot]);
        if (!jitterParams.contains(key))
            continue;
        // The separator is a comma with a space: in a numeric slot "1,2" stays one part and reads
        // as 0.
        const QStringList parts = jitterParams.value(key).toString().split(QStringLiteral(", "));
        if (slot == Color) {
            // Less than two whole colours leave nothing to blend between, so the slot stays empty.
            if (parts.size() < 6)
                continue;
            // Three parts make a colour and an incomplete rest is dropped: eight parts give two
            // colours.
            for (int i = 0; i + 2 < parts.size(); i += 3) {
                // Out-of-range channels are limited rather than giving an invalid colour.
                l.append(QColor(clampByte(toIntPart(parts[i])), clampByte(toIntPart(parts[i + 1])),
                                clampByte(toIntPart(parts[i + 2])), 255));
            }
        } else if (slot == AngleType || slot == ColorType) {
            for (const QString& p : parts)
                l.append(p);
        } else if (slot >= Scale && slot <= PositionY) {
            for (const QString& p : parts)
                l.append(toRealPart(p));
        } else {
            for (const QString& p : parts)
                l.append(toIntPart(p));
        }
    }
}

double JitterVariable::draw()
{
    return m_random->next() / 32767.0;
}

double JitterVariable::value(int slot, double fallback)
{
    const QVariantList& l = m_lists[slot];
    const int n = l.size();
    // A single entry is a constant and uses up no random number. An empty list does use one before
    // the fallback is returned, which is why callers that must leave the sequence alone test
    // isEmpty first.
    if (n == 1)
        return l[0].toDouble();
    const double r = draw();
    // The n entries divide 0..1 into n - 1 equal segments, and t weights the earlier entry of the
    // segment hit: {0, 10} with r = 0.25 gives 0 * 0.25 + 10 * 0.75 = 7.5.
    for (int i = 0; i + 1 < n; ++i) {
        const double lo = double(i) / (n - 1);
        const double hi = double(i + 1) / (n - 1);
        if (lo <= r && r <= hi) {
            const double t = (r - lo) / (hi - lo);
            return l[i].toDouble() * t + l[i + 1].toDouble() * (1.0 - t);
        }
    }
    return fallback;
}

// The entries are whole numbers but the interpolated result is not rounded; callers that need an
// int pass it through truncInt.
double JitterVariable::valueInt(int slot, double fallback)
{
    return value(slot, fallback);
}

double JitterVariable::valueReal(int slot, double fallback)
{
    return value(slot, fallback);
}

double JitterVariable::maxValue(int slot) const
{
    // An empty list returns this start value, so callers check isEmpty before they use the result.
    double m = -10000000.0;
    for (const QVariant& v : m_lists[slot])
        m = std::max(m, v.toDouble());
    return m;
}

double JitterVariable::minValue(int slot) const
{
    double m = 10000000.0;
    for (const QVariant& v : m_lists[slot])
        m = std::min(m, v.toDouble());
    return m;
}

QPointF JitterVariable::jitterPosition(const QPointF& point, const QSizeF& size)
{
    double dx = 0.0, dy = 0.0;
    // Position overrides the two single-axis lists and is drawn from twice, so that x and y vary
    // independently.
    if (!isEmpty(Position)) {
        dx = valueReal(Position, 0);
        dy = valueReal(Position, 0);
    } else {
        if (!isEmpty(PositionX))
            dx = valueReal(PositionX, 0);
        if (!isEmpty(PositionY))
            dy = valueReal(PositionY, 0);
    }
    // An offset of 1 means half the size: a width of 40 with dx = 0.5 moves the point by 10.
    return QPointF(dx == 0.0 ? point.x() : point.x() + size.width() * dx * 0.5,
                   dy == 0.0 ? point.y() : point.y() + size.height() * dy * 0.5);
}

QPointF JitterVariable::applyTransform(QPainter* painter, const QPointF& point, const QSizeF& size, double baseAngle)
{
    const QPointF c = jitterPosition(point, size);
    // QTransform applies the step added last first: a picture drawn at the origin is centred on
    // it, then scaled, turned about its own centre and moved to c.
    QTransform t;
    t.translate(c.x(), c.y());
    double a = baseAngle;
    if (!isEmpty(Angle))
        a += valueInt(Angle, 0);
    if (a != 0.0)
        t.rotate(a);
    if (!isEmpty(Scale)) {
        const double k = valueReal(Scale, 1);
        if (k != 1.0)
            t.scale(k, k);
    }
    t.translate(-size.width() / 2.0, -size.height() / 2.0);
    // This replaces the painter's transform and does not combine with it, so a caller that needs
    // the old one has to save it.
    painter->setTransform(t);
    return c;
}

QColor JitterVariable::jitterColor(const QColor& base)
{
    // Drawn ahead of the branches, even for those that do not use it, so each call begins by
    // taking one number.
    const double r0 = draw();
    const bool userHue = !isEmpty(UserHue) && m_lists[UserHue].first().toInt() == 1;
    double h = 0.0;
    if (userHue) {
        const double r1 = draw();
        // Spreads evenly over plus and minus the hue range: a range of 30 with r1 = 0.25 gives
        // 22.5 - 7.5 = 15.
        h = m_hueRange * (1.0 - r1) - m_hueRange * r1;
    } else if (!isEmpty(Hue)) {
        h = valueInt(Hue, 0);
    } else {
        // With a colour list the result is a blend of two neighbouring entries and the base colour
        // plays no part, except that fewer than two entries give a transparent colour.
        const QVariantList& colours = m_lists[Color];
        const int n = colours.size();
        if (n < 2)
            return QColor(0, 0, 0, 0);
        for (int i = 0; i + 1 < n; ++i) {
            const double lo = double(i) / (n - 1);
            const double hi = double(i + 1) / (n - 1);
            if (lo <= r0 && r0 <= hi) {
                const double t = (r0 - lo) / (hi - lo);
                const QColor a = colours[i].value<QColor>();
                const QColor b = colours[i + 1].value<QColor>();
                const int alpha = clampByte(truncInt(valueInt(Opacity, 255)));
                return QColor(clampByte(int(a.red() * t + b.red() * (1.0 - t))),
                              clampByte(int(a.green() * t + b.green() * (1.0 - t))),
                              clampByte(int(a.blue() * t + b.blue() * (1.0 - t))), alpha);
            }
        }
        return QColor(0, 0, 0, 0);
    }
    // Saturation, lightness and opacity are drawn in this order, and an empty list still takes its
    // number from the sequence.
    double s = valueInt(Saturation, 0);
    double l = valueInt(Lightness, 0);
    const double a = valueInt(Opacity, 255);
    const bool absolute = !isEmpty(ColorType) && m_lists[ColorType].first().toString() == QLatin1String("absolute");
    // Unless the type is "absolute", the drawn values are shifts of the base colour: hue wraps
    // round by one turn (10 with -20 gives 350), saturation and lightness stop at 0 and 255.
    if (!absolute) {
        int H = 0, S = 0, L = 0;
        ColorUtil::rgbToHsl(base.red(), base.green(), base.blue(), &H, &S, &L);
        h += H;
        if (h < 0)
            h += 360;
        if (h >= 360)
            h -= 360;
        s = S + s;
        s = s > 0 ? std::min(255.0, s) : 0.0;
        l = L + l;
        l = l > 0 ? std::min(255.0, l) : 0.0;
    }
    int R = 0, G = 0, B = 0;
    ColorUtil::hslToRgb(truncInt(h), truncInt(s), truncInt(l), &R, &G, &B);
    return QColor(clampByte(R), clampByte(G), clampByte(B), clampByte(truncInt(a)));
}

// Draws nothing and works from the largest scale and offset in the lists: radius 30 without jitter
// gives int(20.5) = 20, and a position list reaching 0.5 adds int(15.5) = 15. A scale below 1 does
// not shrink the margin.
int JitterVariable::reachMargin(int radius) const
{
    double k = 1.0;
    if (!isEmpty(Scale))
        k = std::max(1.0, maxValue(Scale));
    const int base = truncInt(2.0 * radius * k / 3.0 + 0.5);
    double e = 0.0;
    // Both ends count because offsets may be negative; use it on filled lists only, as an empty
    // one would yield the huge start values.
    auto spread = [this](int slot) { return std::max(std::abs(maxValue(slot)), std::abs(minValue(slot))); };
    if (!isEmpty(Position)) {
        e = spread(Position);
    } else {
        if (!isEmpty(PositionX))
            e = std::max(e, spread(PositionX));
        if (!isEmpty(PositionY))
            e = std::max(e, spread(PositionY));
    }
    return e > 0.0 ? truncInt(double(base) + std::trunc(radius * e + 0.5)) : base;
}

bool JitterVariable::isFollow() const
{
    return !isEmpty(AngleType) && m_lists[AngleType].first().toString() == QLatin1String("follow");
}

int JitterVariable::imageOrder()
{
    return isEmpty(ImageOrder) ? 0 : truncInt(valueInt(ImageOrder, 0));
}

bool JitterVariable::hasColourJitter() const
{
    return !isEmpty(UserHue) || !isEmpty(Color) || !isEmpty(Hue);
}

bool JitterVariable::hasJitter()
{
    // imageOrder() may take a random number, so this method is not const; it is asked only when
    // the lists tested before it are all empty.
    return !isEmpty(UserHue) || !isEmpty(Color) || !isEmpty(Hue) || !isEmpty(Angle) || !isEmpty(Scale) ||
           imageOrder() != 0 || isFollow() || !isEmpty(Opacity);
}
