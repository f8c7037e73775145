/*
 * Draws concentric rings, nested squares or a rosette of circles as one stroked path. process()
 * passes drawConcentric() as a callback to the shared pattern renderer, which supplies the target
 * and parameters. The shapes are built around the origin, moved to the chosen centre and stroked
 * with the page's fill.
 */
#include "editor/lines/FilterConcentricWorker.h"

#include "common/widgets/DashPattern.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePatternRender.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// The order must match the LineEffectTypes::Concentric list, whose index is compared with these
// values.
enum Type { Circle = 0, CircleRotate, Square, SquareRotate90, SquareRotate180 };

// The radius runs from centre to corner, so the sides lie at radius / sqrt(2): 100 puts them about
// 70.7 away. The turn is in radians.
void addSquare(QPainterPath& path, double radius, double turn)
{
    for (int i = 0; i < 4; ++i) {
        const double angle = turn + Pi / 4 + i * (Pi / 2);
        const QPointF corner(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
}

} // namespace

FilterConcentricWorker::FilterConcentricWorker() = default;

QImage FilterConcentricWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    return LinePatternRender::render(image, parameters, FullSizeLimit, HalfSizeLimit, &drawConcentric);
}

void FilterConcentricWorker::drawConcentric(QImage& target, const QVariantMap& parameters, bool reduced)
{
    using namespace LinePatternRender;
    const int w = target.width();
    const int h = target.height();
    QPainter painter;
    const QBrush brush = beginFill(painter, target, parameters, reduced);
    if (!painter.isActive())
        return;

    const QPointF c = centre(parameters, w, h);
    // Density counts rings along the longer side: 800x600 at 20 gives a spacing of 40, and
    // thickness 25 then gives a stroke of 10.
    const double density = wholeValue(parameters, QStringLiteral("density"), 0, 100) / 100.0 * 100.0;
    const double t = wholeValue(parameters, QStringLiteral("thickness"), 0, 100) / 100.0;
    const double g = wholeValue(parameters, QStringLiteral("outerRadius"), 0, 100) / 100.0;
    const double inner = (std::min(w, h) / 2) * (wholeValue(parameters, QStringLiteral("innerRadius"), 0, 100) / 100.0);
    const double reach = farthestCorner(c, w, h);
    // Without a density there is one ring, at the inner radius.
    const double spacing = density > 0 ? std::max(w, h) / density : HUGE_VAL;
    const double strokeWidth = density > 0 ? spacing * t : 0.0;
    const int type =
        LineEffectTypes::indexOf(LineEffectTypes::Concentric, parameters.value(QStringLiteral("type")).toString());

    QPainterPath path;
    if (type == CircleRotate) {
        // Density 20 gives 19 circles. Densities 0 and 1 give none, so the division in the loop
        // never meets zero.
        const long circles = std::lround(density - 1);
        // Each circle touches the inner ring from outside: with inner 150 and rc 255 the centres
        // lie 105 out, and the circles span 150 to 360.
        const double rc = (reach - inner) * g * 0.6 + inner;
        path.addEllipse(QPointF(0, 0), inner, inner);
        for (long j = 0; j < circles; ++j) {
            const double a = 2 * Pi * j / circles;
            path.addEllipse(QPointF((rc - inner) * std::cos(a), (rc - inner) * std::sin(a)), rc, rc);
        }
    } else {
        // Squares need the larger limit because their sides lie closer than their corners; at
        // sqrt(2) * reach the sides are exactly reach away.
        const double limit = type == Circle ? reach : std::sqrt(2 * reach * reach);
        const double outer = (limit - inner) * g + inner;
        if (outer >= inner) {
            int k = 0;
            // An infinite spacing ends the loop after the first ring.
            for (double r = inner; r <= outer; r += spacing, ++k) {
                if (type == Circle) {
                    path.addEllipse(QPointF(0, 0), r, r);
                    continue;
                }
                // At density 20 each further square turns by 4.5 or 9 degrees; other types stay
                // upright.
                double turn = 0;
                if (type == SquareRotate90 && density > 0)
                    turn = k * (Pi / 2) / density;
                else if (type == SquareRotate180 && density > 0)
                    turn = k * Pi / density;
                addSquare(path, r, turn);
            }
        }
    }
    path.translate(c);

    QPen pen(brush, strokeWidth, Qt::SolidLine);
    const bool round = type == Circle || type == CircleRotate;
    pen.setCapStyle(round ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
    applyDashPattern(pen, parameters.value(QStringLiteral("pattern")).toString());
    // Overlapping rings of the rosette are merged first, so each is stroked along its visible
    // outline only.
    painter.strokePath(path.simplified(), pen);
}
