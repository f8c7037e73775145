/*
 * Collects wedges or streaks in one path around the origin, moves the path to the chosen centre
 * and fills it in a single call. The shared renderer receives the drawing function together with
 * the size limits. Random numbers are drawn in a fixed order, even where the jitter factor is 0,
 * so adding, removing or reordering a draw changes the picture a stored seed gives.
 */
#include "editor/lines/FilterRadialSpeedLinesWorker.h"

#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePatternRender.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Reals in [0, 1) from two successive 32-bit outputs, the first as the low half, so a seed gives
// the same figure on every platform.
class SeededReals {
public:
    explicit SeededReals(quint32 seed)
    {
        m_engine.seed(seed);
    }
    double unit()
    {
        // Two separate statements fix the order of the draws, which a single expression would
        // leave open. Outputs 0 and 2147483648 give 0.5.
        const double a = m_engine();
        const double b = m_engine();
        const double u = (a + b * 4294967296.0) / 18446744073709551616.0;
        // Rounding can reach 1; the range stays half-open.
        return u < 1.0 ? u : std::nextafter(1.0, 0.0);
    }
    double signedUnit() { return -1.0 + unit() * 2.0; }

private:
    std::mt19937 m_engine;
};

QPointF polar(double radius, double angle)
{
    return QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

// The stored seed as the generator takes it, unsigned 32-bit; a number no integer can hold reads 0.
quint32 seedOf(const QVariant& value)
{
    const double v = value.toDouble();
    if (!std::isfinite(v) || std::abs(v) >= 9.0e18)
        return 0;
    // The bound above keeps the value inside 64 bits; the cast then wraps modulo 2^32, so -1
    // becomes 4294967295.
    return quint32(value.toLongLong());
}

} // namespace

FilterRadialSpeedLinesWorker::FilterRadialSpeedLinesWorker() = default;

QImage FilterRadialSpeedLinesWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    return LinePatternRender::render(image, parameters, FullSizeLimit, HalfSizeLimit, &drawSpeedLines);
}

void FilterRadialSpeedLinesWorker::drawSpeedLines(QImage& target, const QVariantMap& parameters, bool reduced)
{
    using namespace LinePatternRender;
    const int w = target.width();
    const int h = target.height();
    QPainter painter;
    const QBrush brush = beginFill(painter, target, parameters, reduced);
    if (!painter.isActive())
        return;

    const QPointF c = centre(parameters, w, h);
    const double d = wholeValue(parameters, QStringLiteral("density"), 0, 100) / 100.0;
    const double t = wholeValue(parameters, QStringLiteral("thickness"), 0, 100) / 100.0;
    const double r = wholeValue(parameters, QStringLiteral("innerRadius"), 0, 100) / 100.0;
    // Density 0 gives 4 rays 90 degrees apart, density 50 gives 54 rays about 6.7 degrees apart.
    const int n = 4 + int(std::trunc(d * 100));
    const double spread = 360.0 / n;
    // Ray widths are in degrees. The cap of 15 keeps a few rays from becoming broad sectors: 4
    // rays at thickness 100 are 15 degrees wide, not 90.
    const double rayWidth = t * std::min(spread, 15.0);
    const double inner = (std::min(w, h) / 2) * r;
    const double reach = farthestCorner(c, w, h);

    const QString typeName = parameters.value(QStringLiteral("type")).toString();
    // The numbers tested below are positions in the speed line list, and an unknown name selects
    // its last entry, the stars.
    const int type = LineEffectTypes::indexOf(LineEffectTypes::RadialSpeedLines, typeName);
    // Jitter of the angle (A) and of the width and start radius (B) by type.
    const double angleJitter = type >= 2 ? 1.0 : 0.0;
    // For a ray width of 10 degrees, 0.5 varies it between 7.5 and 12.5, and 1.0 between 5 and 15.
    const double sizeJitter = type == 0 ? 0.0 : (type == 1 ? 0.5 : 1.0);
    const bool stars = type == 4;

    SeededReals random(seedOf(parameters.value(QStringLiteral("seed"))));
    const double degree = Pi / 180.0;
    QPainterPath path;
    if (!stars) {
        const int passes = type == 3 ? 3 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // Each pass turns by its own part of one spread, so the three passes of type 3 do not
            // simply repeat the same rays.
            const double rotation = random.unit() * spread;
            for (int k = 0; k < n; ++k) {
                // Full jitter moves a ray by at most half a spread either way, so it stays within
                // its own slot.
                const double theta = k * spread + rotation + random.signedUnit() * (spread / 2) * angleJitter;
                double width = rayWidth + random.signedUnit() * (rayWidth / 2) * sizeJitter;
                // The floor of 0.2 degrees keeps rays visible at thickness 0.
                if (width <= 0.2)
                    width = 0.2;
                const double start = inner + random.signedUnit() * (inner / 2) * sizeJitter;
                path.moveTo(polar(start, theta * degree));
                // The straight edge between the two outer corners cuts inside their circle. The
                // factor 1.2 keeps it beyond the farthest corner even for the widest ray, 22.5
                // degrees.
                path.lineTo(polar(1.2 * reach, (theta - width / 2) * degree));
                path.lineTo(polar(1.2 * reach, (theta + width / 2) * degree));
                path.closeSubpath();
            }
        }
    } else {
        const int count = 3 * n;
        const int hundredth = std::min(w, h) / 100;
        int made = 0;
        // Places outside the picture are drawn again and do not count, so when the tries run out
        // there are fewer streaks than asked for.
        for (int tries = 0; made < count && tries < MaxStarCandidates; ++tries) {
            const double phi = random.unit() * 2 * Pi;
            const double rho = inner + random.unit() * (reach - inner);
            const QPointF p = polar(rho, phi);
            const QPointF at = c + p;
            if (at.x() < 0 || at.x() >= w || at.y() < 0 || at.y() >= h)
                continue;
            ++made;
            const double a = (rho - inner) / 2;
            // Streaks grow with distance: with a shorter side of 1000, inner 100 and rho 500, a is
            // 200 and the length runs from 210 up to 410.
            const double length = hundredth + a + random.unit() * a;
            const double tau = t + random.signedUnit() * 0.2 * t;
            // Half the angle the streak spans at its far end, where its half width is a fortieth
            // of the length times tau: 10 pixels for length 400 and tau 1.
            const double alpha = std::atan((length / 40) * tau / (length + rho));
            const double q = 1.015 * length + rho;
            path.moveTo(p);
            path.lineTo(polar(length + rho, phi + alpha));
            // Control points 1.5 percent of the length farther out round off the far end; the
            // inner end stays a sharp point.
            path.cubicTo(polar(q, phi + alpha), polar(q, phi - alpha), polar(length + rho, phi - alpha));
            path.closeSubpath();
        }
    }
    path.translate(c);
    // The rule must be set before simplified() merges the shapes, since the default odd-even rule
    // would leave holes where two overlap.
    path.setFillRule(Qt::WindingFill);
    // One fill of the merged outline: where shapes overlap the fill is laid once.
    painter.fillPath(path.simplified(), brush);
}
