/*
 * Derives a line spacing and width from the photo's shorter side, sets up one pen and covers the
 * target with one or two families of parallel lines. The entry point passes drawLines to the
 * shared renderer, which gets the two size limits with it. The family functions draw with whatever
 * pen the painter holds, so the pen must be set before they are called. Slanted lines that come
 * out almost upright are handed on to the vertical family.
 */
#include "editor/lines/FilterLinesWorker.h"

#include "common/widgets/DashPattern.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePatternRender.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// These values are positions in the Lines list of LineEffectTypes, so both must keep the same
// order. The switch below leaves GridSlash to its default branch, which is also where an unknown
// name ends up.
enum Type { Horz = 0, Vert, Grid, Backslash, Slash, GridSlash };

} // namespace

FilterLinesWorker::FilterLinesWorker() = default;

QImage FilterLinesWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    return LinePatternRender::render(image, parameters, FullSizeLimit, HalfSizeLimit, &drawLines);
}

void FilterLinesWorker::drawLines(QImage& target, const QVariantMap& parameters, bool reduced)
{
    using namespace LinePatternRender;
    const int w = target.width();
    const int h = target.height();
    QPainter painter;
    const QBrush brush = beginFill(painter, target, parameters, reduced);
    if (!painter.isActive())
        return;

    const int shorter = std::min(w, h);
    // Shorter sides under 10 pixels give 0 steps, and density then has no effect.
    const int steps = std::min(shorter / 10, 100);
    const double d = wholeValue(parameters, QStringLiteral("density"), 0, 100) / 100.0;
    const double t = wholeValue(parameters, QStringLiteral("thickness"), 0, 100) / 100.0;
    // With a shorter side of 800 and density 50, steps is 80 and the spacing 800 / (0.5 * 80 + 3),
    // about 18.6 pixels. The 3 keeps the divisor above 0: density 0 gives a third of the shorter
    // side.
    const double spacing = shorter / (d * steps + 3);
    // At thickness 100 a line is as wide as the spacing and neighbours touch. At 0 the pen width
    // is 0, which Qt draws as a one-pixel line.
    const double lineWidth = spacing * t;

    QPen pen(brush, lineWidth, Qt::SolidLine);
    if (parameters.value(QStringLiteral("cap")).toString() == QLatin1String("square")) {
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    applyDashPattern(pen, parameters.value(QStringLiteral("pattern")).toString());
    painter.setPen(pen);

    const double a = wholeValue(parameters, QStringLiteral("angle"), -90, 90) * Pi / 180;
    switch (LineEffectTypes::indexOf(LineEffectTypes::Lines, parameters.value(QStringLiteral("type")).toString())) {
    case Horz:
        drawHorizontalLines(painter, w, h, spacing, lineWidth);
        break;
    case Vert:
        drawVerticalLines(painter, w, h, spacing, lineWidth);
        break;
    case Grid:
        drawHorizontalLines(painter, w, h, spacing, lineWidth);
        drawVerticalLines(painter, w, h, spacing, lineWidth);
        break;
    // At angle 45 theta is -45 degrees and the lines fall to the right; Slash gets -135 degrees,
    // at right angles to it, and climbs. At angle 0 the two are horizontal and vertical.
    case Backslash:
        drawSlantedLines(painter, w, h, spacing, lineWidth, -a);
        break;
    case Slash:
        drawSlantedLines(painter, w, h, spacing, lineWidth, -Pi / 2 - a);
        break;
    default:
        drawSlantedLines(painter, w, h, spacing, lineWidth, -Pi / 2 - a);
        drawSlantedLines(painter, w, h, spacing, lineWidth, -a);
        break;
    }
}

void FilterLinesWorker::drawHorizontalLines(QPainter& painter, int width, int height, double spacing, double lineWidth)
{
    // Half of what whole spacings leave over: the margins above and below match.
    const double offset = (height - std::trunc(height / spacing) * spacing) / 2;
    // The added half width lets in a line centred on the far edge when the height is a whole
    // number of spacings. Spacing must be above 0, or the loop would not end.
    for (double y = 0; y < height + lineWidth / 2; y += spacing)
        painter.drawLine(QLineF(0, y + offset, width, y + offset));
}

void FilterLinesWorker::drawVerticalLines(QPainter& painter, int width, int height, double spacing, double lineWidth)
{
    // A width of 100 with spacing 30 leaves 10 over, so the offset is 5 and the lines stand at 5,
    // 35, 65 and 95.
    const double offset = (width - std::trunc(width / spacing) * spacing) / 2;
    for (int i = 0; i * spacing < width + lineWidth / 2; ++i)
        painter.drawLine(QLineF(i * spacing + offset, 0, i * spacing + offset, height));
}

void FilterLinesWorker::drawSlantedLines(QPainter& painter, int width, int height, double spacing, double lineWidth,
                                         double theta)
{
    // Near 90 degrees the tangent grows without bound and the cosine nears 0, so rise and step
    // below would be useless. The remainder can land just above 0 or just below Pi, hence the test
    // at both ends.
    const double turns = std::fmod(std::abs(theta - Pi / 2), Pi);
    if (turns <= 0.001 || Pi - turns <= 0.001) {
        drawVerticalLines(painter, width, height, spacing, lineWidth);
        return;
    }
    // The middle line runs through the image's centre and past both side edges by a line width.
    const double reach = width / 2 + lineWidth;
    // Image y grows downwards, so a positive rise puts the left end lower and the line climbs to
    // the right.
    const double rise = std::tan(theta) * reach;
    const double middle = height / 2;
    const double left = -lineWidth;
    const double right = width + lineWidth;
    painter.drawLine(QLineF(left, middle + rise, right, middle - rise));
    // The vertical step that makes the perpendicular spacing one spacing.
    const double step = std::abs(spacing / std::cos(theta));
    // At 60 degrees a spacing of 10 makes a step of 20. The pairs lie symmetrically about the
    // middle line, so once both ends of the upper one are above the top, the lower one has left
    // the bottom too.
    for (double m = step; middle + rise - m >= 0 || middle - rise - m >= 0; m += step) {
        painter.drawLine(QLineF(left, middle + rise - m, right, middle - rise - m));
        painter.drawLine(QLineF(left, middle + rise + m, right, middle - rise + m));
    }
}
