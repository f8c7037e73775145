/*
 * Keeps the settings of an object's effects, moves them to and from a QVariantMap and derives
 * lengths from those given in percent. The kind that reset stores picks some of the defaults and
 * the factors for those lengths, so it has to be set before load or an update method runs. The
 * effects use different map keys, so they can share one flat map. The update methods take the
 * current reference length and rectangle, store the derived offsets and radii beside the settings
 * and report whether they moved. Loading alone leaves those derived values as they were, so an
 * update has to follow it.
 */
#include "editor/objects/EditorObjectVariable.h"

#include "editor/objects/ObjectMapValues.h"

#include <algorithm>
#include <cmath>

using namespace ObjectMapValues;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Past this many halvings an effect image would be a few pixels of a meaningless object.
constexpr int kMaxHalvings = 24;

CoBrush solidBrush(const QColor& color)
{
    return CoBrush(color, QString(), 255);
}

// The fallback applies only when the key is absent. A key with empty text still goes through
// fromString.
CoBrush brushFrom(const QVariantMap& map, const QString& key, const QColor& fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return solidBrush(fallback);
    CoBrush brush;
    brush.fromString(it.value().toString());
    return brush;
}

// Stored as an unsigned ARGB number, so the alpha is kept. Opaque black is 4278190080, which would
// not fit a signed 32-bit int.
QVariant colorValue(const QColor& color)
{
    return QVariant(uint(color.rgba()));
}

// A flipped box is a rectangle with a negative width, so callers must pass it without normalizing
// it first. A width of zero does not count as mirrored.
bool mirroredX(const QRectF& rect)
{
    return rect.left() > rect.right();
}

bool mirroredY(const QRectF& rect)
{
    return rect.top() > rect.bottom();
}

// qFuzzyCompare is relative, so a coordinate of exactly 0 matches nothing but 0. Even a tiny
// rounding rest beside it counts as a move.
bool samePoint(const QPointF& a, const QPointF& b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y());
}

// Compares two derived lengths; the stored -1 of a reset never equals a computed value.
bool sameReal(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

} // namespace

EditorObjectVariable::~EditorObjectVariable() = default;

// A kind of 0 means keep the present one, which lets an effect go back to its defaults without the
// caller knowing the kind.
void EditorObjectVariable::reset(int newKind)
{
    if (newKind != 0)
        kind = newKind;
}

// Halves the longer side until it is at most 3000 and returns the matching power of two. A box of
// 10000 by 4000 goes 5000, 2500 and gives 4, while a side of exactly 3000 gives 1. The absolute
// values make mirrored boxes count by their real extent. The cap on halvings also keeps the shift,
// and the doubling done by the overrides, within an int.
int EditorObjectVariable::renderDivisor(const QRectF& rect) const
{
    double side = std::max(std::abs(rect.width()), std::abs(rect.height()));
    int halvings = 0;
    while (side > 3000.0 && halvings < kMaxHalvings) {
        side /= 2.0;
        ++halvings;
    }
    return 1 << halvings;
}

// Outline

int EditorObjectOutlineVar::defaultWidth(int kind)
{
    // These percentages are not comparable between kinds, because effectiveWidth scales them by a
    // factor of its own per kind. The 50 of kind 2 comes to 0.75 of the reference, the 5 of kind 4
    // to 0.005 and the 25 of kind 1 to 0.075.
    if (kind == 2 || kind == 3)
        return 50;
    if (kind == 4)
        return 5;
    return 25;
}

void EditorObjectOutlineVar::reset(int newKind)
{
    // Has to run first, since the default width below is looked up by the kind stored here.
    EditorObjectVariable::reset(newKind);
    enabled = false;
    type = 0;
    brush = solidBrush(QColor(0, 0, 0));
    width = defaultWidth(kind);
}

void EditorObjectOutlineVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("outlineEnabled"), enabled);
    map.insert(QStringLiteral("outlineBrush"), brush.toString());
    map.insert(QStringLiteral("outlineWidth"), width);
    // load reads the type back under the same condition. For other kinds it leaves the member
    // untouched, so there the value from reset stays.
    if (kind == 1)
        map.insert(QStringLiteral("outlineType"), type);
}

void EditorObjectOutlineVar::load(const QVariantMap& map)
{
    enabled = toBool(map, QStringLiteral("outlineEnabled"), false);
    // Older files keep a plain colour; it wins over the fill text.
    if (map.contains(QStringLiteral("outlineColor")))
        brush = solidBrush(toColor(map, QStringLiteral("outlineColor"), QColor(0, 0, 0)));
    else
        brush = brushFrom(map, QStringLiteral("outlineBrush"), QColor(0, 0, 0));
    width = toInt(map, QStringLiteral("outlineWidth"), defaultWidth(kind));
    if (kind == 1) {
        // The boolean key wins when both are present: true becomes type 1 and false type 0. save
        // writes only the numeric key.
        if (map.contains(QStringLiteral("outlineOnly")))
            type = map.value(QStringLiteral("outlineOnly")).toBool() ? 1 : 0;
        else
            type = toInt(map, QStringLiteral("outlineType"), 0);
    }
}

// Gives 0 for a disabled outline and for a kind without a factor, so callers can use the result
// without checking enabled. For kind 1 with a reference of 200 and a width of 25 it is 0.3 * 200 *
// 25 / 100 = 15.
double EditorObjectOutlineVar::effectiveWidth(double reference) const
{
    if (kind == 0 || !enabled)
        return 0.0;
    double factor = 0.0;
    if (kind == 1)
        factor = 0.3;
    else if (kind == 2 || kind == 3)
        factor = 1.5;
    else if (kind == 4)
        factor = 0.1;
    else if (kind == 5)
        factor = 0.6;
    return factor * reference * width / 100.0;
}

// The shorter side is the reference, taken without its sign because a mirrored box has negative
// extents. A size of 400 by -100 gives a reference of 100.
double EditorObjectOutlineVar::effectiveWidth(const QSizeF& size) const
{
    return effectiveWidth(std::min(std::abs(size.width()), std::abs(size.height())));
}

// Long shadow

void EditorObjectLongshadowVar::reset(int newKind)
{
    // Only settings are reset below. The derived offset keeps its last value until updateOffset
    // compares it with the new one.
    EditorObjectVariable::reset(newKind);
    type = 0;
    angle = 45;
    perspective = 0;
    length = 100;
    brush = solidBrush(QColor(0, 0, 0));
    gradient = CoGradientData();
    opacityBrush = solidBrush(QColor(0, 0, 0));
    opacityCurve.clear();
}

void EditorObjectLongshadowVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("longShadowType"), type);
    map.insert(QStringLiteral("longShadowAngle"), angle);
    map.insert(QStringLiteral("longShadowPerspective"), perspective);
    map.insert(QStringLiteral("longShadowLength"), length);
    map.insert(QStringLiteral("longShadowBrush"), brush.toString());
    map.insert(QStringLiteral("longShadowGradient"), gradient.toString());
    map.insert(QStringLiteral("longShadowOpacityBrush"), opacityBrush.toString());
    map.insert(QStringLiteral("longShadowOpacityCurve"), opacityCurve);
}

void EditorObjectLongshadowVar::load(const QVariantMap& map)
{
    type = toInt(map, QStringLiteral("longShadowType"), 0);
    angle = toInt(map, QStringLiteral("longShadowAngle"), 45);
    perspective = toInt(map, QStringLiteral("longShadowPerspective"), 0);
    length = toInt(map, QStringLiteral("longShadowLength"), 100);
    brush = brushFrom(map, QStringLiteral("longShadowBrush"), QColor(0, 0, 0));
    // Cleared first, so that a map without the key gives the default gradient and not the one held
    // before the load.
    gradient = CoGradientData();
    if (map.contains(QStringLiteral("longShadowGradient")))
        gradient.fromString(map.value(QStringLiteral("longShadowGradient")).toString());
    opacityBrush = brushFrom(map, QStringLiteral("longShadowOpacityBrush"), QColor(0, 0, 0));
    // A missing key yields an empty string, the same state that reset leaves.
    opacityCurve = map.value(QStringLiteral("longShadowOpacityCurve")).toString();
}

// Stores the shadow's end offset and returns true only if it moved, so the caller can tell whether
// anything built from it is out of date. The perspective, brushes and curve play no part, so
// changes to them are not reported here. Unlike the drop shadow, the offset takes no account of
// the item's rotation.
bool EditorObjectLongshadowVar::updateOffset(double reference, const QRectF& rect)
{
    double factor = 0.0;
    if (kind == 1)
        factor = 0.4;
    else if (kind >= 2 && kind <= 4)
        factor = 0.1;
    else if (kind == 5)
        factor = 0.5;
    const double l = factor * reference * length / 100.0;
    // With y pointing down, angle 0 falls straight down and 90 to the right. For kind 1, a
    // reference of 100, length 100 and angle 45, l is 40 and the offset about (28.3, 28.3). A
    // mirrored axis turns the sign of its part.
    const double phi = (90.0 - angle) * kPi / 180.0;
    const QPointF next((mirroredX(rect) ? -1.0 : 1.0) * l * std::cos(phi),
                       (mirroredY(rect) ? -1.0 : 1.0) * l * std::sin(phi));
    if (samePoint(next, offset))
        return false;
    offset = next;
    return true;
}

// Drop and outer shadow

int EditorObjectShadowVar::defaultDropLength(int kind)
{
    if (kind == 2 || kind == 3)
        return 7;
    if (kind >= 4 && kind <= 7)
        return 15;
    return 25;
}

int EditorObjectShadowVar::defaultOuterLength(int kind)
{
    if (kind == 2 || kind == 3)
        return 30;
    if (kind == 4)
        return 10;
    return 25;
}

int EditorObjectShadowVar::defaultOuterRadius(int kind)
{
    return kind >= 2 && kind <= 4 ? 30 : 25;
}

void EditorObjectShadowVar::reset(int newKind)
{
    EditorObjectVariable::reset(newKind);
    mode = 0;
    dropAngle = 45;
    dropLength = defaultDropLength(kind);
    dropRadius = 0;
    dropColor = QColor(0, 0, 0);
    outerColor = QColor(235, 101, 160);
    outerLength = defaultOuterLength(kind);
    outerRadius = defaultOuterRadius(kind);
    // The -1 values make the next updateGeometry store fresh lengths, and report a change if a
    // shadow mode is on by then, even when the settings come out the same as before the reset.
    dropRadiusEffective = -1.0;
    outerLengthEffective = -1.0;
    outerRadiusEffective = -1.0;
}

// A blurred shadow is rendered at half resolution or less, as the blur hides the lost detail. With
// a longer side of 4000 the base gives 2 and the result is 4. A sharp shadow, or none, stays at 1
// whatever the size of the box.
int EditorObjectShadowVar::renderDivisor(const QRectF& rect) const
{
    const bool blurred = (mode == 1 && dropRadius > 0) || (mode == 2 && outerRadius > 0);
    if (!blurred)
        return 1;
    return 2 * EditorObjectVariable::renderDivisor(rect);
}

// The mode is not among these keys, and load does not touch it either, so it has to be carried
// separately.
void EditorObjectShadowVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("dropShadowAngle"), dropAngle);
    map.insert(QStringLiteral("dropShadowLength"), dropLength);
    map.insert(QStringLiteral("dropShadowRadius"), dropRadius);
    map.insert(QStringLiteral("dropShadowColor"), colorValue(dropColor));
    map.insert(QStringLiteral("outerShadowLength"), outerLength);
    map.insert(QStringLiteral("outerShadowRadius"), outerRadius);
    map.insert(QStringLiteral("outerShadowColor"), colorValue(outerColor));
}

void EditorObjectShadowVar::load(const QVariantMap& map)
{
    dropAngle = toInt(map, QStringLiteral("dropShadowAngle"), 45);
    dropLength = toInt(map, QStringLiteral("dropShadowLength"), defaultDropLength(kind));
    dropRadius = toInt(map, QStringLiteral("dropShadowRadius"), 0);
    dropColor = toColor(map, QStringLiteral("dropShadowColor"), QColor(0, 0, 0));
    outerLength = toInt(map, QStringLiteral("outerShadowLength"), defaultOuterLength(kind));
    outerRadius = toInt(map, QStringLiteral("outerShadowRadius"), defaultOuterRadius(kind));
    outerColor = toColor(map, QStringLiteral("outerShadowColor"), QColor(235, 101, 160));
}

// Derives the values of both shadow modes on each call but reports a change, and marks the image
// dirty, only for the mode in use. Switching the mode or changing a colour is therefore not
// reported by itself. A kind without a factor gets a length of 0.
bool EditorObjectShadowVar::updateGeometry(double reference, const QRectF& rect, int rotation,
                                           double strokeReference)
{
    bool changed = false;
    double a = 0.0;
    if (kind == 1)
        a = 0.4;
    else if (kind >= 2 && kind <= 4)
        a = 0.1;
    else if (kind == 5 || kind == 6)
        a = 0.3;
    const double l = a * reference * dropLength / 100.0;
    // Less the item's rotation, so the shadow falls the same way on the canvas.
    const double phi = (90.0 - dropAngle - rotation) * kPi / 180.0;
    // The offset is in the item's own axes. With dropAngle 45 and a rotation of 45, phi is 0 and
    // the offset is (l, 0), which the item's clockwise turn brings back to the lower right, where
    // an unrotated item's shadow falls.
    const QPointF offset((mirroredX(rect) ? -1.0 : 1.0) * l * std::cos(phi),
                         (mirroredY(rect) ? -1.0 : 1.0) * l * std::sin(phi));
    const double b = kind == 1 ? 0.4 : (kind >= 2 && kind <= 6 ? 0.1 : 0.0);
    const double radius = b * reference * dropRadius / 100.0;
    // Offset and radius are stored together when either differs. Differences within the fuzzy
    // tolerance are dropped, so rounding noise does not cause a new rendering.
    if (!samePoint(offset, dropOffset) || !sameReal(radius, dropRadiusEffective)) {
        dropOffset = offset;
        dropRadiusEffective = radius;
        changed = changed || mode == 1;
    }

    double length = 0.0;
    // For these kinds the spread follows the stroke and not the general reference: a
    // strokeReference of 20 with outerLength 30 gives 6. The blur radius below still uses the
    // general reference.
    if (kind == 2 || kind == 3) {
        length = strokeReference * outerLength / 100.0;
    } else {
        double c = 0.0;
        if (kind == 1)
            c = 0.3;
        else if (kind == 4)
            c = 0.05;
        else if (kind == 5)
            c = 0.6;
        length = c * reference * outerLength / 100.0;
    }
    double d = 0.0;
    if (kind == 1 || kind == 5)
        d = 0.4;
    else if (kind >= 2 && kind <= 4)
        d = 0.1;
    const double outer = d * reference * outerRadius / 100.0;
    if (!sameReal(outer, outerRadiusEffective) || !sameReal(length, outerLengthEffective)) {
        outerRadiusEffective = outer;
        outerLengthEffective = length;
        changed = changed || mode == 2;
    }
    // The flag is only raised here, never cleared, so a later call that finds nothing new does not
    // cancel a pending rendering.
    if (changed)
        image.dirty = true;
    return changed;
}

// Inner glow

void EditorObjectInnerglowVar::reset(int newKind)
{
    EditorObjectVariable::reset(newKind);
    enabled = false;
    length = 25;
    radius = 25;
    color = QColor(235, 101, 160);
}

// Without a blur the edge is sharp and would show a reduced resolution, so a radius of 0 renders
// at full size even for large boxes.
int EditorObjectInnerglowVar::renderDivisor(const QRectF& rect) const
{
    if (radius == 0)
        return 1;
    return 2 * EditorObjectVariable::renderDivisor(rect);
}

void EditorObjectInnerglowVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("innerGlow"), enabled);
    map.insert(QStringLiteral("innerGlowLength"), length);
    map.insert(QStringLiteral("innerGlowRadius"), radius);
    map.insert(QStringLiteral("innerGlowColor"), colorValue(color));
}

// The fallback values repeat those of reset. Both places have to change together, or an object
// read from a map without these keys would differ from a newly reset one.
void EditorObjectInnerglowVar::load(const QVariantMap& map)
{
    enabled = toBool(map, QStringLiteral("innerGlow"), false);
    length = toInt(map, QStringLiteral("innerGlowLength"), 25);
    radius = toInt(map, QStringLiteral("innerGlowRadius"), 25);
    color = toColor(map, QStringLiteral("innerGlowColor"), QColor(235, 101, 160));
}

// Inner shadow

void EditorObjectInnershadowVar::reset(int newKind)
{
    EditorObjectVariable::reset(newKind);
    enabled = false;
    radius = 25;
    color = QColor(0, 0, 0);
    angle = 45;
    offset = 25;
}

// At least 2 even with a radius of 0, unlike the inner glow, which goes to full size then.
int EditorObjectInnershadowVar::renderDivisor(const QRectF& rect) const
{
    return 2 * EditorObjectVariable::renderDivisor(rect);
}

void EditorObjectInnershadowVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("innerShadow"), enabled);
    map.insert(QStringLiteral("innerShadowRadius"), radius);
    map.insert(QStringLiteral("innerShadowColor"), colorValue(color));
    map.insert(QStringLiteral("innerShadowAngle"), angle);
    map.insert(QStringLiteral("innerShadowOffset"), offset);
}

void EditorObjectInnershadowVar::load(const QVariantMap& map)
{
    enabled = toBool(map, QStringLiteral("innerShadow"), false);
    radius = toInt(map, QStringLiteral("innerShadowRadius"), 25);
    color = toColor(map, QStringLiteral("innerShadowColor"), QColor(0, 0, 0));
    angle = toInt(map, QStringLiteral("innerShadowAngle"), 45);
    offset = toInt(map, QStringLiteral("innerShadowOffset"), 25);
}

// Emboss

void EditorObjectEmbossVar::reset(int newKind)
{
    // None of the defaults below depends on the kind, but the base call is still needed to record
    // it.
    EditorObjectVariable::reset(newKind);
    enabled = false;
    length = 25;
    angle = 45;
    brightness = 0;
    softness = 0;
    opacity = 50;
}

void EditorObjectEmbossVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("emboss"), enabled);
    map.insert(QStringLiteral("embossLength"), length);
    map.insert(QStringLiteral("embossAngle"), angle);
    map.insert(QStringLiteral("embossBrightness"), brightness);
    map.insert(QStringLiteral("embossSoftness"), softness);
    map.insert(QStringLiteral("embossOpacity"), opacity);
}

void EditorObjectEmbossVar::load(const QVariantMap& map)
{
    enabled = toBool(map, QStringLiteral("emboss"), false);
    length = toInt(map, QStringLiteral("embossLength"), 25);
    angle = toInt(map, QStringLiteral("embossAngle"), 45);
    brightness = toInt(map, QStringLiteral("embossBrightness"), 0);
    softness = toInt(map, QStringLiteral("embossSoftness"), 0);
    opacity = toInt(map, QStringLiteral("embossOpacity"), 50);
}

// Background box

void EditorObjectBackgroundVar::reset(int newKind)
{
    EditorObjectVariable::reset(newKind);
    enabled = false;
    brush = solidBrush(QColor(46, 56, 72));
    marginLeft = 20;
    marginTop = 20;
    marginRight = 20;
    marginBottom = 20;
}

void EditorObjectBackgroundVar::save(QVariantMap& map) const
{
    map.insert(QStringLiteral("useBackground"), enabled);
    map.insert(QStringLiteral("backgroundBrush"), brush.toString());
    // The margin keys carry no prefix naming the background, so no other value in the same map may
    // use these names.
    map.insert(QStringLiteral("marginLeft"), marginLeft);
    map.insert(QStringLiteral("marginTop"), marginTop);
    map.insert(QStringLiteral("marginRight"), marginRight);
    map.insert(QStringLiteral("marginBottom"), marginBottom);
}

void EditorObjectBackgroundVar::load(const QVariantMap& map)
{
    enabled = toBool(map, QStringLiteral("useBackground"), false);
    // The fallback colour matches the one in reset and applies only if the map has no brush at
    // all.
    brush = brushFrom(map, QStringLiteral("backgroundBrush"), QColor(46, 56, 72));
    marginLeft = toInt(map, QStringLiteral("marginLeft"), 20);
    marginTop = toInt(map, QStringLiteral("marginTop"), 20);
    marginRight = toInt(map, QStringLiteral("marginRight"), 20);
    marginBottom = toInt(map, QStringLiteral("marginBottom"), 20);
}
