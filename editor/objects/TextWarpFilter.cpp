/*
 * Bends text by mapping one point at a time: each warp takes a position, with 0 to 1 spanning the
 * text both ways, plus an amount and an option in hundredths, and returns the moved position. The
 * warps work from their arguments alone and keep no state, so points can be mapped in any order. A
 * caller picks a warp from the shared catalogue, by name through the lookup, and reads its labels
 * and defaults from the same object. Small helpers in the unnamed namespace supply the mirroring,
 * easing and profile curves that several warps have in common. Results may leave the 0 to 1 range.
 */
#include "editor/objects/TextWarpFilter.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// Looks the key up on each call, so a label follows the translators installed at that moment; a
// key without a translation comes back unchanged.
QString translated(const char* key)
{
    return QCoreApplication::translate("TextWarpFilter", key);
}

// The amount's mirror: a negative amount runs the effect from the right.
double mirrored(double x, int amount)
{
    // At x = 0.2 an amount of -50 gives 0.8, while zero counts as positive and leaves x alone.
    return amount < 0 ? 1.0 - x : x;
}

// The in-quad easing of |amount| / 100.
double eased(int amount)
{
    // Converting to double before taking the absolute value keeps even the smallest int from
    // overflowing. The square drops the sign (50 and -50 both give 0.25), so callers bring the
    // direction back through mirrored(), tent() or a sign of their own.
    const double a = std::abs(double(amount)) / 100.0;
    return a * a;
}

// A tent that is 1 at the option's place and 0 at both ends; inverted for a negative amount.
double tent(double x, int amount, int option)
{
    // The clamp keeps p off 0 and 1, as either would make one of the two divisions below divide by
    // zero. With option 25, x = 0.625 lies on the falling side: 1 - 0.375 / 0.75 = 0.5.
    const double p = std::max(std::min(double(option) / 100.0, 0.999), 0.001);
    double t = x <= p ? 1.0 - std::abs(x - p) / p : 1.0 - std::abs(x - p) / (1.0 - p);
    if (amount < 0)
        t = 1.0 - t;
    return t;
}

// The bow factor of ArcLower, ArcUpper and Bulge: full at the centre, 1 - k at the ends.
double bow(double x, int amount)
{
    // For a negative amount the ends stay at 1 and the centre shrinks to 1 + k. Amount 100 gives
    // 0.1 at the ends and 1 at the centre, -100 the reverse; subtracting max(k, 0) is what holds
    // the factor at 1 or below for x within 0 to 1.
    const double k = double(amount) * 0.9 / 100.0;
    return (1.0 - 4.0 * (x - 0.5) * (x - 0.5)) * k + 1.0 - std::max(k, 0.0);
}

} // namespace

QString TextWarpFilter::amountLabel() const
{
    return translated("amount");
}

QString TextWarpFilter::optionLabel() const
{
    // The empty label goes with the warps whose formula ignores the option.
    return QString();
}

// The list is built on the first call, and all callers share the same instances, so none may
// delete them.
const QList<TextWarpFilter*>& TextWarpFilter::catalogue()
{
    // Lives as long as the process; the instances are never destroyed.
    static const QList<TextWarpFilter*>* warps = new QList<TextWarpFilter*>{
        new TextWarpArchFilter,          new TextWarpArcFilter,           new TextWarpArcLowerFilter,
        new TextWarpArcUpperFilter,      new TextWarpCircularFilter,      new TextWarpBulgeFilter,
        new TextWarpInflateFilter,       new TextWarpSqueezeFilter,       new TextWarpFlagFilter,
        new TextWarpFishFilter,          new TextWarpRiseFilter,          new TextWarpPrismFilter,
        new TextWarpGradientUpperFilter, new TextWarpGradientUpper2Filter, new TextWarpGradientLowerFilter,
        new TextWarpGradientLower2Filter, new TextWarpDivergeAFilter,     new TextWarpDivergeBFilter,
        new TextWarpDivergeCFilter,
    };
    return *warps;
}

// Returns the first exact, case-sensitive match, or null when there is none. It compares name(),
// not the translated title, so the result doesn't depend on the language.
TextWarpFilter* TextWarpFilter::find(const QList<TextWarpFilter*>& warps, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (TextWarpFilter* warp : warps) {
        // Null entries in the caller's list are skipped.
        if (warp && warp->name() == name)
            return warp;
    }
    return nullptr;
}

// Name, title key, amount and option label keys (null: the base's) and the two defaults (-1:
// the base's).
#define DMX_TEXT_WARP_INFO(Class, Name, TitleKey, AmountKey, OptionKey, DefaultAmount, DefaultOption)               \
    QString Class::name() const { return QStringLiteral(Name); }                                                    \
    QString Class::title() const { return translated(TitleKey); }                                                   \
    QString Class::amountLabel() const                                                                              \
    {                                                                                                               \
        const char* key = AmountKey;                                                                                \
        return key ? translated(key) : TextWarpFilter::amountLabel();                                               \
    }                                                                                                               \
    QString Class::optionLabel() const                                                                              \
    {                                                                                                               \
        const char* key = OptionKey;                                                                                \
        return key ? translated(key) : TextWarpFilter::optionLabel();                                               \
    }                                                                                                               \
    int Class::defaultAmount() const { return DefaultAmount < 0 ? TextWarpFilter::defaultAmount() : DefaultAmount; } \
    int Class::defaultOption() const { return DefaultOption < 0 ? TextWarpFilter::defaultOption() : DefaultOption; }

// The name is the lookup key and may differ from the class name: TextWarpDivergeAFilter answers to
// "Amplify1". As a negative default means the base's, this table can't give a warp a negative
// default of its own. A warp listed here also needs its entry in catalogue() to be found there.
DMX_TEXT_WARP_INFO(TextWarpArchFilter, "Arch", "filteroption/warp.arch", nullptr, "filteroption/innerradius", -1, 100)
DMX_TEXT_WARP_INFO(TextWarpArcFilter, "Arc", "filteroption/warp.arc", nullptr, "filteroption/innerradius", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpArcLowerFilter, "ArcLower", "filteroption/warp.arclower", nullptr, nullptr, -1, -1)
DMX_TEXT_WARP_INFO(TextWarpArcUpperFilter, "ArcUpper", "filteroption/warp.arcupper", nullptr, nullptr, -1, -1)
DMX_TEXT_WARP_INFO(TextWarpCircularFilter, "Circular", "object/circle", "angle", "filteroption/innerradius", 10, -1)
DMX_TEXT_WARP_INFO(TextWarpBulgeFilter, "Bulge", "filteroption/warp.bulge", nullptr, nullptr, -1, -1)
DMX_TEXT_WARP_INFO(TextWarpInflateFilter, "Inflate", "filteroption/warp.inflate", nullptr, "round", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpSqueezeFilter, "Squeeze", "filteroption/warp.squeeze", nullptr, "round", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpFlagFilter, "Flag", "filteroption/warp.flag", nullptr, nullptr, -1, -1)
DMX_TEXT_WARP_INFO(TextWarpFishFilter, "Fish", "filteroption/warp.fish", nullptr, nullptr, -1, -1)
DMX_TEXT_WARP_INFO(TextWarpRiseFilter, "Rise", "filteroption/warp.rise", nullptr, "level", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpPrismFilter, "Prism", "filteroption/warp.prism", nullptr, "offset", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpGradientUpperFilter, "GradientUpper", "filteroption/warp.gradientupper", nullptr, nullptr,
                   -1, -1)
DMX_TEXT_WARP_INFO(TextWarpGradientUpper2Filter, "GradientUpper2", "filteroption/warp.gradientupper2", nullptr,
                   "offset", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpGradientLowerFilter, "GradientLower", "filteroption/warp.gradientlower", nullptr, nullptr,
                   -1, -1)
DMX_TEXT_WARP_INFO(TextWarpGradientLower2Filter, "GradientLower2", "filteroption/warp.gradientlower2", nullptr,
                   "offset", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpDivergeAFilter, "Amplify1", "filteroption/warp.amplify1", nullptr, "offset", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpDivergeBFilter, "Amplify2", "filteroption/warp.amplify2", nullptr, "offset", -1, -1)
DMX_TEXT_WARP_INFO(TextWarpDivergeCFilter, "Amplify3", "filteroption/warp.amplify3", nullptr, "offset", -1, -1)

#undef DMX_TEXT_WARP_INFO

QPointF TextWarpArchFilter::warp(double x, double y, int amount, int option) const
{
    if (amount == 0)
        return QPointF(x, y);
    const double e = double(amount) / 100.0;
    // f is 2 at the centre and 0 at both ends, so the ends stay put.
    const double f = 2.0 - 8.0 * (x - 0.5) * (x - 0.5);
    const double g = (double(option) / 100.0) * e * f;
    // The edge y = 0 moves by the full f * e and y = 1 by the option's share of it. Amount 50 with
    // option 50 moves them by 1 and 0.5 at the centre; option 100 shifts the whole column evenly.
    // For a negative amount the two edges swap roles.
    if (amount > 0)
        return QPointF(x, y - ((1.0 - y) * f * e + g * y));
    return QPointF(x, y - ((1.0 - y) * g + f * e * y));
}

QPointF TextWarpArcFilter::warp(double x, double y, int amount, int option) const
{
    // Needed, not just a shortcut: a zero amount makes phi zero, and h / sin(phi) below would
    // divide by zero.
    if (amount == 0)
        return QPointF(x, y);
    // Squared in 64 bits: any stored int squares without overflow.
    const long long squared = static_cast<long long>(option) * option;
    // Grows with the square of the option and stops at 20, reached at 100. Option 50 gives e = 5
    // and h = 3.
    const double e = std::max(std::min(double(squared) / 500.0, 20.0), 0.0);
    const double h = (e + 1.0) * 0.5;
    // 101, not 100: the half angle stays below a right angle, so tan stays finite.
    const double phi = -(double(amount) / 101.0) * kPi * 0.5;
    const double theta = (x - 0.5) * 2.0 * phi;
    // The line y = 0.5 becomes an arc whose ends land at 0.5 - h and 0.5 + h across and at 0 down,
    // whatever the amount; h = 3 makes it 6 wide. Other heights run on concentric arcs.
    const double radius = h / std::sin(phi) + y - 0.5;
    return QPointF(std::sin(theta) * radius + 0.5, std::cos(theta) * radius - h / std::tan(phi));
}

QPointF TextWarpArcLowerFilter::warp(double x, double y, int amount, int) const
{
    // Scales from y = 0, so that edge stays straight and the edge y = 1 takes the bow.
    return QPointF(x, bow(x, amount) * y);
}

QPointF TextWarpArcUpperFilter::warp(double x, double y, int amount, int) const
{
    // The mirror of ArcLower: distances are scaled from y = 1, which stays straight.
    return QPointF(x, 1.0 - bow(x, amount) * (1.0 - y));
}

QPointF TextWarpCircularFilter::warp(double x, double y, int amount, int option) const
{
    // Amount 0 spreads x over a full turn and 100 over half a turn; 10 leaves 0.95 of one.
    // Mirroring decides which end stays fixed: x = 0 for positive amounts, x = 1 for negative
    // ones.
    const double theta = (x - (double(amount) / 200.0) * mirrored(x, amount) - 0.25) * 2.0 * kPi;
    // y = 0 lies on the unit circle around the origin, and y = 1 on an inner circle of radius
    // option / 110: option 55 gives 0.5, and option 0 shrinks it to a point.
    const double r = (110.0 - double(option)) * y / 110.0;
    return QPointF(std::sin(theta) * (1.0 - r), std::cos(theta) * (r - 1.0));
}

QPointF TextWarpBulgeFilter::warp(double x, double y, int amount, int) const
{
    // Scales about the middle line, so both edges bow: with amount 100 they close to 0.45 and 0.55
    // at the ends.
    return QPointF(x, bow(x, amount) * (y - 0.5) + 0.5);
}

QPointF TextWarpInflateFilter::warp(double x, double y, int amount, int option) const
{
    const double k = double(amount) * 0.4 / 100.0;
    const double g = (double(option) * 0.4 / 100.0) * double(amount) / 100.0;
    // Both factors use the incoming x and y, so neither direction feeds on the other's result. At
    // amount 100 the width is full at mid-height and 0.6 at the edges; option 0 makes g zero and
    // leaves the height alone.
    const double across = (1.0 - std::max(k, 0.0) + (1.0 - 4.0 * (y - 0.5) * (y - 0.5)) * k) * (x - 0.5) + 0.5;
    const double down = (1.0 - std::max(g, 0.0) + (1.0 - 4.0 * (x - 0.5) * (x - 0.5)) * g) * (y - 0.5) + 0.5;
    return QPointF(across, down);
}

QPointF TextWarpSqueezeFilter::warp(double x, double y, int amount, int option) const
{
    const double k = double(amount) * 0.4 / 100.0;
    const double g = (double(option) * 0.4 / 100.0) * double(amount) / 100.0;
    // Inflate's width profile turned round: amount 100 narrows mid-height to 0.6 and keeps the
    // edges full. The vertical part is the same as there.
    const double across = (1.0 - std::max(k, 0.0) + 4.0 * (y - 0.5) * (y - 0.5) * k) * (x - 0.5) + 0.5;
    const double down = (1.0 - std::max(g, 0.0) + (1.0 - 4.0 * (x - 0.5) * (x - 0.5)) * g) * (y - 0.5) + 0.5;
    return QPointF(across, down);
}

QPointF TextWarpFlagFilter::warp(double x, double y, int amount, int) const
{
    // One full wave across the width, the same shift at each height; amount 50 moves x = 0.25 by
    // 0.5.
    return QPointF(x, std::sin(2.0 * kPi * x) * double(amount) / 100.0 + y);
}

QPointF TextWarpFishFilter::warp(double x, double y, int amount, int) const
{
    // Scales the distance from y = 0.5 by 1 + 0.8 * sine * amount / 100. The sine crosses zero at
    // x = 1/12, 1/2 and 11/12, and the 0.8 keeps the factor at 0.2 or more for amounts within 100
    // either way, so the text doesn't flip over.
    return QPointF(x, y - std::sin(2.4 * kPi * x - 0.6283185307179586) * 0.8 * double(amount) / 100.0 * (0.5 - y));
}

QPointF TextWarpRiseFilter::warp(double x, double y, int amount, int option) const
{
    const double s = amount < 0 ? -1.0 : 1.0;
    // An S-curve centred on x = 0.5, steeper with a larger option. Option 0 makes e = 1
    // everywhere, which shifts the text evenly instead of sloping it.
    const double e = std::exp(-(2.0 * double(option) / 100.0) * (12.0 * x - 6.0));
    return QPointF(x, y - eased(amount) * 4.0 * s / (1.0 + e));
}

QPointF TextWarpPrismFilter::warp(double x, double y, int amount, int option) const
{
    const double p = std::max(std::min(double(option) / 100.0, 1.0), 0.0);
    const double u = mirrored(x, amount);
    // Flat up to the fold at p. The stretch beyond it starts from zero at u = p, so the outline
    // doesn't jump there.
    if (u < p)
        return QPointF(x, y);
    return QPointF(x, y - (0.5 - y) * eased(amount) * 7.0 * (u - p));
}

QPointF TextWarpGradientUpperFilter::warp(double x, double y, int amount, int) const
{
    // y = 1 stays fixed while y = 0 moves away: amount 50 at x = 1 takes it to -2.5, making the
    // column 3.5 high.
    return QPointF(x, y - (1.0 - y) * eased(amount) * 10.0 * mirrored(x, amount));
}

QPointF TextWarpGradientUpper2Filter::warp(double x, double y, int amount, int option) const
{
    // The tent puts the peak at the option's place; a negative amount stretches the ends instead
    // and leaves that place alone.
    return QPointF(x, y - (1.0 - y) * eased(amount) * 10.0 * tent(x, amount, option));
}

QPointF TextWarpGradientLowerFilter::warp(double x, double y, int amount, int) const
{
    // The counterpart of GradientUpper: y = 0 stays fixed and the growth goes to the y = 1 side.
    return QPointF(x, eased(amount) * 10.0 * mirrored(x, amount) * y + y);
}

QPointF TextWarpGradientLower2Filter::warp(double x, double y, int amount, int option) const
{
    return QPointF(x, eased(amount) * 10.0 * tent(x, amount, option) * y + y);
}

QPointF TextWarpDivergeAFilter::warp(double x, double y, int amount, int option) const
{
    // The option sets the height that stays fixed; distances from it grow by 1 + 10 * eased * u,
    // so option 0 or 100 pins one edge.
    return QPointF(x, y - (double(option) / 100.0 - y) * eased(amount) * 10.0 * mirrored(x, amount));
}

QPointF TextWarpDivergeBFilter::warp(double x, double y, int amount, int option) const
{
    const double u = mirrored(x, amount);
    // Dividing by exp(6) makes the factor 10 at u = 1, as in DivergeA, but it is only about 0.5
    // halfway, so the growth gathers at the far end. At u = 0 a small rest of about 0.025 remains.
    return QPointF(x, y - (double(option) / 100.0 - y) * eased(amount) * (10.0 * std::exp(6.0 * u) / std::exp(6.0)));
}

QPointF TextWarpDivergeCFilter::warp(double x, double y, int amount, int option) const
{
    const double u = mirrored(x, amount);
    // The opposite profile to DivergeB: the arc tangent rises early, to about 8.35 of 10 halfway,
    // then levels off, and it starts from exactly 0.
    return QPointF(x,
                   y - (double(option) / 100.0 - y) * eased(amount) * (10.0 * std::atan(4.0 * u) / std::atan(4.0)));
}
