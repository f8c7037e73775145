/*
 * Holds the fixed name lists of the line effects and converts between a name and its position. The
 * lists are built on first use and then live until the program ends, so the returned references
 * stay valid. Positions carry meaning: drawing code picks its figure by index, so reordering a
 * list changes what stored names draw, and appending to one changes the fallback for unknown
 * names.
 */
#include "editor/lines/LineEffectTypes.h"

namespace LineEffectTypes {

const QStringList& names(Effect effect)
{
    static const QStringList speedLines = {QStringLiteral("uniform"), QStringLiteral("randomLow"), QStringLiteral("randomHigh"),
                                           QStringLiteral("randomHigh3x"), QStringLiteral("stars")};
    static const QStringList concentric = {QStringLiteral("circle"), QStringLiteral("circleRotate"), QStringLiteral("square"),
                                           QStringLiteral("squareRotate90"), QStringLiteral("squareRotate180")};
    // The order matches the Type enum in the lines worker, which switches on these positions.
    static const QStringList lines = {QStringLiteral("horz"),      QStringLiteral("vert"),  QStringLiteral("grid"),
                                      QStringLiteral("backslash"), QStringLiteral("slash"), QStringLiteral("gridslash")};
    static const QStringList collage = {
        QStringLiteral("circle"), QStringLiteral("circle_in_circle"), QStringLiteral("triangle_in_circle"),
        QStringLiteral("triangle_in_triangle_in_circle"), QStringLiteral("circle_in_triangle_in_circle"),
        QStringLiteral("triangle_line"), QStringLiteral("triangle_in_triangle_line"), QStringLiteral("aperture"),
        QStringLiteral("star_in_circle"), QStringLiteral("six_circles"), QStringLiteral("eight_circles"),
        QStringLiteral("circles_and_triangles_in_circle"), QStringLiteral("star_in_star_in_circle"),
        QStringLiteral("convex_box_in_box"), QStringLiteral("concave_box_in_box"),
        QStringLiteral("six_direction_triangles"), QStringLiteral("boxes_in_hexagon"), QStringLiteral("four_boxes"),
        QStringLiteral("triangles_in_hexagon"), QStringLiteral("full_triangles")};
    switch (effect) {
    case RadialSpeedLines:
        return speedLines;
    case Concentric:
        return concentric;
    case Lines:
        return lines;
    // Leaving the switch here lets the function return a list for a value outside the enum too.
    case GeometricCollage:
        break;
    }
    return collage;
}

int indexOf(Effect effect, const QString& name)
{
    const QStringList& list = names(effect);
    const int index = list.indexOf(name);
    // Matching is case-sensitive: "Horz" is not found among the six line names and gives 5, the
    // same as "gridslash".
    return index >= 0 ? index : list.size() - 1;
}

QString nameAt(Effect effect, int index)
{
    // An index below 0 or past the end gives an empty string instead of an invalid access, for
    // example index 6 for Lines.
    return names(effect).value(index);
}

const QStringList& resizeFractions()
{
    static const QStringList fractions = {QStringLiteral("1/2"), QStringLiteral("1/3"), QStringLiteral("2/3"),
                                          QStringLiteral("1/4"), QStringLiteral("3/4"), QStringLiteral("1/5")};
    return fractions;
}

} // namespace LineEffectTypes
