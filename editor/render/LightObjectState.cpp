/*
 * Works out where, how large, at what angle, how opaque and in which colours each copy of a preset
 * object is drawn. LightAxis::read() condenses the photo size, the point parameters and the
 * preset's defaults, and LightObjectState::read() merges that with one object's map. The remaining
 * methods then answer for the current copyIndex, with transform() building on position() and
 * angle(). They draw random values from one generator through rng(), so the order and number of
 * calls decide what a seed produces. sampleBackground() overwrites shift fields that finishImage()
 * reads, so it has to run first.
 */
#include "editor/render/LightObjectState.h"

#include "common/graphics/HsvColor.h"
#include "editor/filter/ColorUtil.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightRenderCache.h"

#include <QEasingCurve>
#include <QStringList>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Positive degrees turn clockwise on screen, because y grows downwards.
QPointF rotated(const QPointF& p, double degrees)
{
    return QTransform().rotate(degrees).map(p);
}

// The list must hold at least two items; callers check the size first.
QPointF pairOf(const QVariantList& list, double scale)
{
    return QPointF(lightValueReal(list.at(0), 0) * scale, lightValueReal(list.at(1), 0) * scale);
}

// NaN becomes 0 and the rest is clamped to the int range before the cast, since converting an
// out-of-range double to int is undefined.
int truncated(double value)
{
    if (!(value == value))
        return 0;
    return int(qBound(-2147483648.0, std::trunc(value), 2147483647.0));
}

// A missing key reads as 0, not as a neutral value. For "scale" and "aspectratio", where 100 is
// neutral, that would collapse the picture, so the request has to carry both.
int requestInt(const QVariantMap& parameters, const char* key)
{
    return int(qBound(-2147483648.0, std::round(lightValueReal(parameters.value(QLatin1String(key)), 0)), 2147483647.0));
}

} // namespace

// Values with fewer than two items give (0, 0), which callers cannot tell from a real point at the
// top left corner.
QPointF lightPointValue(const QVariant& value)
{
    if (value.canConvert<QPointF>() && (value.type() == QVariant::PointF || value.type() == QVariant::Point))
        return value.toPointF();
    const QVariantList list = lightValueList(value);
    if (list.size() >= 2)
        return QPointF(lightValueReal(list.at(0), 0), lightValueReal(list.at(1), 0));
    return QPointF();
}

void LightAxis::read(const QSize& photoSize, const LightPreset& preset, const QVariantMap& parameters)
{
    // Set before the defaults are read, because those may themselves refer to defines.
    defines = preset.defines;
    const QVariantMap& d = preset.defaults;
    rotateType = lightDefText(d, defines, QStringLiteral("rotate-type"), QStringLiteral("fix"));
    opacity = lightDefReal(d, defines, QStringLiteral("opacity"), 1);
    angleHead = lightDefReal(d, defines, QStringLiteral("angle-head"), 0);
    rotate = lightDefReal(d, defines, QStringLiteral("rotate"), 0);
    // applyLightScale() multiplies into its argument, so the scale has to start at 1 or a second
    // read() would compound it.
    scale = QPointF(1, 1);
    applyLightScale(d, defines, &scale);

    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    const QPointF h = lightPointValue(points.value(QStringLiteral("headerpos")));
    const QPointF c = lightPointValue(points.value(QStringLiteral("centerpos")));
    const double w = photoSize.width(), hp = photoSize.height();
    const double half = std::sqrt(w * w / 4 + hp * hp / 4);
    // Axis length in pixels over half the photo's diagonal. On an 800 x 600 photo half the
    // diagonal is 500, so a light point at (1, 0.5) with its centre at (0.5, 0.5) gives 400 / 500
    // = 0.8. An empty photo gives 0 instead of a division by zero.
    axisLengthRatio = half > 0 ? std::hypot(w * (h.x() - c.x()), hp * (h.y() - c.y())) / half : 0;
    // Distance to the nearer vertical and horizontal edge as a fraction of the photo. The smaller
    // one is kept and turns negative when the point lies outside on that axis: x = -0.1 with y =
    // 0.5 gives -0.1.
    const double ex = qMin(std::fabs(1 - h.x()), std::fabs(h.x()));
    const double ey = qMin(std::fabs(1 - h.y()), std::fabs(h.y()));
    if (ex < ey)
        edgeDistance = (h.x() < 0 || h.x() > 1) ? -ex : ex;
    else
        edgeDistance = (h.y() < 0 || h.y() > 1) ? -ey : ey;
}

// Maps one random draw into minimum..maximum, bent by the shape. A disabled range returns before
// touching the generator, so enabling one shifts the values of all later draws in the render.
double LightRange::sample(double copyPosition, double defaultValue, LightRandom* random) const
{
    if (!enabled)
        return defaultValue;
    const int r = random->next();
    // More than one step limits the draw to evenly spaced values with both ends included: with 3
    // steps a draw of 7 gives 7 % 3 = 1, hence 0.5. Otherwise the full 0..32767 draw is scaled to
    // 0..1.
    const double base = steps > 1 ? double(r % steps) / (steps - 1) : r / 32767.0;
    double shaped = base;
    // The quad shape pulls values towards the minimum and the two "right" shapes towards the
    // maximum; "center" gathers them around the middle and "both" at the two ends. An unknown
    // shape leaves the draw as it is.
    if (shape == QLatin1String("leftQuad"))
        shaped = base * base;
    else if (shape == QLatin1String("right"))
        shaped = std::cbrt(base);
    else if (shape == QLatin1String("rightQuad"))
        shaped = std::sqrt(base);
    else if (shape == QLatin1String("center"))
        shaped = QEasingCurve(QEasingCurve::OutInQuart).valueForProgress(base);
    else if (shape == QLatin1String("both"))
        shaped = QEasingCurve(QEasingCurve::InOutQuart).valueForProgress(base);
    else if (shape == QLatin1String("uniform"))
        shaped = copyPosition;
    // The weight mixes the plain draw with the shaped one. For 10..20 with "leftQuad", a draw of
    // 0.5 and weight 0.5, the mix is 0.25 + 0.125 = 0.375 and the result 13.75.
    return minimum + (maximum - minimum) * ((1 - weight) * base + weight * shaped);
}

// Item order is minimum, maximum, shape, weight or mode, steps. The range stays disabled unless at
// least the first two are present.
void readLightRange(const QVariantMap& map, const QVariantMap& defines, const QString& key, LightRange* range)
{
    if (!map.contains(key))
        return;
    const QVariantList list = lightDefList(map, defines, key);
    if (list.size() < 2)
        return;
    range->minimum = lightValueReal(list.at(0), 0);
    range->maximum = lightValueReal(list.at(1), 0);
    if (list.size() > 2)
        range->shape = list.at(2).toString();
    if (list.size() > 3) {
        // The fourth item has two meanings, told apart by type: a number is the weight, text is
        // the mode that position() checks for "ignore".
        const QVariant item = list.at(3);
        if (item.type() == QVariant::Double || item.type() == QVariant::Int || item.type() == QVariant::LongLong)
            range->weight = qBound(0.0, item.toDouble(), 1.0);
        else
            range->mode = item.toString();
    }
    if (list.size() > 4)
        range->steps = truncated(lightValueReal(list.at(4), 0));
    range->enabled = true;
}

// Evaluates a curve stored as a flat list x0, y0, x1, y1 and so on, linear between points and
// constant beyond both ends. "0,1,1,3" at x = 0.25 gives 1 + 2 * 0.25 = 1.5. An odd last item is
// ignored.
double lightAniValue(const QVariantMap& map, const QVariantMap& defines, const QString& key, double x,
                     double defaultValue)
{
    const QVariantList list = lightDefList(map, defines, key);
    const int pairs = list.size() / 2;
    if (list.size() < 2)
        return defaultValue;
    QVector<double> xs(pairs), ys(pairs);
    for (int i = 0; i < pairs; ++i) {
        xs[i] = lightValueReal(list.at(2 * i), 0);
        ys[i] = lightValueReal(list.at(2 * i + 1), 0);
    }
    // A curve defined only from zero upwards is mirrored for negative x, which occurs when
    // edgeDistance is the coordinate of a light point outside the photo.
    if (xs.first() >= 0 && x < 0)
        x = -x;
    if (x <= xs.first())
        return ys.first();
    for (int i = 0; i + 1 < pairs; ++i) {
        // The strict lower bound means xs[i + 1] is greater than xs[i] here, so repeated x values
        // cannot cause a division by zero.
        if (x > xs[i] && x <= xs[i + 1])
            return ys[i] + (ys[i + 1] - ys[i]) * (x - xs[i]) / (xs[i + 1] - xs[i]);
    }
    if (x >= xs.last())
        return ys.last();
    return defaultValue;
}

// Multiplies the entry into the scale instead of replacing it, so defaults and object values
// combine. The result tells whether the key exists, not whether the scale changed.
bool applyLightScale(const QVariantMap& map, const QVariantMap& defines, QPointF* scale)
{
    const auto it = map.constFind(QStringLiteral("scale"));
    if (it == map.constEnd())
        return false;
    const QVariant value = it.value();
    if (value.type() == QVariant::List) {
        const QVariantList list = value.toList();
        if (list.size() == 1) {
            *scale *= lightValueReal(list.at(0), 0);
        } else if (list.size() >= 2) {
            scale->rx() *= lightValueReal(list.at(0), 0);
            scale->ry() *= lightValueReal(list.at(1), 0);
        }
        return true;
    }
    // Text may be one factor, an "x,y" pair or a reference to a define, which lightDefText()
    // resolves to text first. A part that is not a number counts as 0.
    if (value.type() == QVariant::String) {
        const QStringList parts = lightDefText(map, defines, QStringLiteral("scale"), QString()).split(QLatin1Char(','));
        if (parts.size() == 1) {
            *scale *= parts.at(0).trimmed().toDouble();
        } else {
            scale->rx() *= parts.at(0).trimmed().toDouble();
            scale->ry() *= parts.at(1).trimmed().toDouble();
        }
        return true;
    }
    *scale *= lightValueReal(value, 0);
    return true;
}

// Expects a freshly constructed state: absent keys often leave the member's initial value in
// place. Returns false for a hidden object, whose remaining fields are then not filled.
bool LightObjectState::read(const QVariantMap& map, const QVariantMap& defines, const LightAxis& axis)
{
    if (map.contains(QStringLiteral("view")) && !lightValueBool(map.value(QStringLiteral("view"))))
        return false;
    // Chosen before any "-ani" curve is read, because those curves are evaluated at this
    // coordinate.
    axisCoordinate = axis.axisLengthRatio;
    if (map.value(QStringLiteral("coordinate")).toString() == QLatin1String("reflect")) {
        reflect = true;
        axisCoordinate = axis.edgeDistance;
    }
    edgeGlare = lightValueBool(map.value(QStringLiteral("edgeglare")));

    QVariantList list = lightDefList(map, defines, QStringLiteral("center"));
    if (list.size() >= 2)
        centre = pairOf(list, 1);
    // The factor 960 cancels the divisor in sizeFactor(), so offsets are fractions of the photo's
    // shorter side: 0.5 becomes 480 and, on a 1920 x 1080 photo, 480 * 1.125 = 540 pixels.
    list = lightDefList(map, defines, QStringLiteral("offset"));
    if (list.size() >= 2)
        offset = pairOf(list, 960);
    list = lightDefList(map, defines, QStringLiteral("drawoffset"));
    if (list.size() >= 2)
        drawOffset = pairOf(list, 960);
    list = lightDefList(map, defines, QStringLiteral("clip"));
    if (list.size() >= 2) {
        clip = true;
        clipSize = QSizeF(lightValueReal(list.at(0), 0), lightValueReal(list.at(1), 0));
        feather = list.size() > 2 ? lightValueReal(list.at(2), 0) : 0;
        // Only an explicit fourth item other than "rect" selects the ellipse; without it the clip
        // is a rectangle.
        clipEllipse = list.size() > 3 && list.at(3).toString() != QLatin1String("rect");
    }
    if (map.contains(QStringLiteral("tint"))) {
        tinted = true;
        tintColor = lightDefColor(map, defines, QStringLiteral("tint"), Qt::white);
    }

    // Clamped at both ends, so a negative or huge number cannot reach the copy table or the
    // drawing count.
    number = qBound(0, truncated(lightDefReal(map, defines, QStringLiteral("number"), 1)), MaxLightCopies);
    // The word "background" leaves the shift open for sampleBackground(), which takes it from a
    // photo pixel later.
    const auto shift = [&](const char* key, int* value, bool* fromBackground) {
        const QString name = QLatin1String(key);
        if (lightDefText(map, defines, name, QString()) == QLatin1String("background"))
            *fromBackground = true;
        else
            *value = truncated(lightDefReal(map, defines, name, 0));
    };
    shift("hue", &hueShift, &hueFromBackground);
    shift("saturation", &saturationShift, &saturationFromBackground);
    shift("lightness", &lightnessShift, &lightnessFromBackground);
    brightness = lightDefReal(map, defines, QStringLiteral("brightness"), 0);
    opacityCurve = lightAniValue(map, defines, QStringLiteral("opacity-ani"), axisCoordinate, 1);

    // Has to precede the scale product below, which includes stretchFactor; without "stretch" the
    // factor stays 1.
    if (lightValueBool(map.value(QStringLiteral("stretch")))) {
        stretch = true;
        stretchFactor = std::fabs(axis.axisLengthRatio);
    }
    file = lightDefText(map, defines, QStringLiteral("file"), QString());
    rotateType = lightDefText(map, defines, QStringLiteral("rotate-type"), axis.rotateType);
    rotateSpeed = lightDefReal(map, defines, QStringLiteral("rotate-speed"), 1);
    anchorSpeed = lightDefReal(map, defines, QStringLiteral("anchor-speed"), 1);
    blend = lightDefText(map, defines, QStringLiteral("blend"), QString());

    list = lightDefList(map, defines, QStringLiteral("pos"));
    if (!list.isEmpty())
        posCommon = lightValueReal(list.at(0), 1);
    if (list.size() > 1)
        posX = lightValueReal(list.at(1), 1);
    if (list.size() > 2)
        posY = lightValueReal(list.at(2), 1);
    list = lightDefList(map, defines, QStringLiteral("fixedpos"));
    if (list.size() >= 2) {
        fixed = true;
        fixedPos = pairOf(list, 1);
    }

    // The axis default scale is multiplied by the object's own, while opacity and rotate below
    // replace their defaults. A default scale of 2 with an object scale of 0.5 gives 1, but a
    // default opacity of 0.5 with an object opacity of 0.8 gives 0.8.
    scale = axis.scale;
    applyLightScale(map, defines, &scale);
    scale *= stretchFactor;
    scale *= lightAniValue(map, defines, QStringLiteral("scale-ani"), axisCoordinate, 1);
    scale.rx() *= lightDefReal(map, defines, QStringLiteral("scalex"), 1);
    scale.ry() *= lightDefReal(map, defines, QStringLiteral("scaley"), 1);
    scale.rx() *= lightAniValue(map, defines, QStringLiteral("scalex-ani"), axisCoordinate, 1);
    scale.ry() *= lightAniValue(map, defines, QStringLiteral("scaley-ani"), axisCoordinate, 1);

    opacity = lightDefReal(map, defines, QStringLiteral("opacity"), axis.opacity);
    rotation = lightDefReal(map, defines, QStringLiteral("rotate"), axis.rotate)
        + lightAniValue(map, defines, QStringLiteral("rotate-ani"), axisCoordinate, 0);
    angleHead = axis.angleHead;

    readLightRange(map, defines, QStringLiteral("scale-range"), &scaleRange);
    readLightRange(map, defines, QStringLiteral("opacity-range"), &opacityRange);
    readLightRange(map, defines, QStringLiteral("pos-range"), &posRange);
    readLightRange(map, defines, QStringLiteral("posx-range"), &posxRange);
    readLightRange(map, defines, QStringLiteral("posy-range"), &posyRange);
    readLightRange(map, defines, QStringLiteral("posangle-range"), &posangleRange);
    readLightRange(map, defines, QStringLiteral("hue-range"), &hueRange);
    readLightRange(map, defines, QStringLiteral("saturation-range"), &saturationRange);
    readLightRange(map, defines, QStringLiteral("lightness-range"), &lightnessRange);
    readLightRange(map, defines, QStringLiteral("rotate-range"), &rotateRange);
    readLightRange(map, defines, QStringLiteral("offsetx-range"), &offsetxRange);
    readLightRange(map, defines, QStringLiteral("offsety-range"), &offsetyRange);
    return true;
}

// Restarts the generator and draws one value per copy into the table; a count of zero or less
// means the object's own number. When random points to the render's generator, this reseeds it for
// everyone sharing it.
void LightObjectState::seedCopies(quint32 seed, int count)
{
    if (count <= 0)
        count = number;
    randomTable.reset();
    if (count <= 0)
        return;
    randomTable = std::make_shared<QVector<int>>(count);
    rng()->seed(seed);
    for (int& value : *randomTable)
        value = rng()->next();
}

// An index outside the table, or a table not yet filled, yields 0.
int LightObjectState::copySeed(int i) const
{
    if (!randomTable || i < 0 || i >= randomTable->size())
        return 0;
    return randomTable->at(i);
}

// Runs from 0 for the first copy to 1 for the last: index 2 of 5 gives 0.5. A single copy sits at
// 1, which also avoids dividing by zero.
double LightObjectState::copyPosition() const
{
    return number >= 2 ? double(copyIndex) / (number - 1) : 1.0;
}

// Scales preset units to photo pixels. A 1920 x 1080 photo gives 1920 / 1024 = 1.875 for
// "gradient" and 1080 / 960 = 1.125 normally, while a file name starting with "$" keeps its own
// size unless the type is "fix".
double LightObjectState::sizeFactor(const QSize& photoSize, const QString& text) const
{
    const double w = photoSize.width(), h = photoSize.height();
    if (text == QLatin1String("gradient"))
        return qMax(w, h) / 1024;
    if (file.startsWith(QLatin1Char('$')) && text != QLatin1String("fix"))
        return 1;
    return qMin(w, h) / 960;
}

// Returns the copy's anchor in photo pixels. Each call draws afresh from the enabled ranges, so
// calling it twice for one copy gives two different places and moves the generator on.
QPointF LightObjectState::position(const QSize& photoSize, const QVariantMap& parameters, const QString& scaletype)
{
    const double w = photoSize.width(), hp = photoSize.height();
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    QPointF h = lightPointValue(points.value(QStringLiteral("headerpos")));
    const QPointF c = lightPointValue(points.value(QStringLiteral("centerpos")));
    QPointF d = h - c;
    const double a = lightValueReal(parameters.value(QStringLiteral("anchorAngle")), 0);
    const double size = sizeFactor(photoSize, scaletype);
    const double pos = copyPosition();
    // Drawn before the early return, so a fixed object consumes this value too.
    const double g = posangleRange.sample(pos, 0, rng());
    // Measured from the axis centre in half photo sizes, towards the top left when positive: with
    // the centre at 0.5, a fixed x of 1 lands on the left edge and -1 on the right.
    if (fixed)
        return QPointF(w * (c.x() - fixedPos.x() / 2), hp * (c.y() - fixedPos.y() / 2));
    const double m = posRange.sample(pos, 0, rng()) + posCommon;
    const double v = posxRange.sample(pos, 0, rng()) + posX;
    const double u = posyRange.sample(pos, 0, rng()) + posY;
    if (anchorSpeed != 1 || a != 0) {
        // t is the axis heading, 0 when it points up. The turn leaves it at t * anchorSpeed + a,
        // so an axis pointing right (90) at speed 0.5 turns by -45 and ends at 45.
        const double t = std::atan2(d.y(), d.x()) * 180 / Pi + 90;
        d = rotated(d, t * anchorSpeed - t + a);
        // h must follow d, because the sum below relies on c - h being exactly -d.
        h = c + d;
    }
    const bool ignore = posangleRange.mode == QLatin1String("ignore");
    if (posangleRange.enabled && !ignore) {
        d = rotated(d, g);
        h = c + d;
    }
    const double ox = offsetxRange.sample(pos, 0, rng());
    const double oy = offsetyRange.sample(pos, 0, rng());
    // The terms reduce to c + d * (m + v - 1) in photo fractions, plus the offsets. With the
    // defaults m = v = 1 the copy sits on the light point, m = 0 puts it on the centre and m = -1
    // mirrors it to the opposite side.
    QPointF p(w / 2 + w * (d.x() * m + c.x() - h.x() + d.x() * v + c.x() - 0.5) + (ox * 960 + offset.x()) * size,
              hp / 2 + hp * (d.y() * m + c.y() - h.y() + d.y() * u + c.y() - 0.5) + (oy * 960 + offset.y()) * size);
    // In this mode the finished pixel position, offsets included, is turned around the centre.
    // Otherwise only the axis was turned above and the offsets kept their direction.
    if (posangleRange.enabled && ignore) {
        const QPointF pivot(w * c.x(), hp * c.y());
        p = pivot + rotated(p - pivot, g);
    }
    return p;
}

// Gives degrees, clockwise. For "rotate" objects the axis heading is added, times rotateSpeed: a
// light point right above the centre adds 0, one level with it to the right adds 90.
double LightObjectState::angle(const QSize& photoSize, const QVariantMap& parameters)
{
    double b = rotateRange.sample(copyPosition(), 0, rng()) + rotation + angleHead;
    if (rotateType == QLatin1String("rotate")) {
        const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
        const QPointF h = lightPointValue(points.value(QStringLiteral("headerpos")));
        const QPointF c = lightPointValue(points.value(QStringLiteral("centerpos")));
        const double dy = h.y() - c.y(), dx = h.x() - c.x();
        double phi = 0;
        // The aspect ratio turns photo fractions into true pixel proportions before the
        // arctangent. That covers only half a circle, so 180 is added below for a light point
        // under the centre.
        if (dy != 0 && photoSize.height() > 0)
            phi = std::atan(dx * (double(photoSize.width()) / photoSize.height()) / dy) * 180 / Pi;
        else if (dy == 0)
            phi = dx < 0 ? 90 : (dx > 0 ? -90 : 0);
        b -= (dy > 0 ? phi + 180 : phi) * rotateSpeed;
    }
    return b + lightValueReal(parameters.value(QStringLiteral("anchorAngle")), 0);
}

// Each call on QTransform acts before the earlier ones, so the picture is first shifted to its
// centre, then stretched, rotated and finally moved into place. read() does not set pictureSize;
// it has to hold the picture's size by now.
QTransform LightObjectState::transform(const QSize& photoSize, const QVariantMap& parameters, const QString& scaletype)
{
    const double d = sizeFactor(photoSize, scaletype);
    QTransform t;
    t.translate(0, 0);
    // position(), angle() and scaleRange draw in this order; swapping them changes the picture a
    // seed produces.
    const QPointF p = position(photoSize, parameters, scaletype);
    t.translate(p.x(), p.y());
    double e = angle(photoSize, parameters);
    const int userAngle = requestInt(parameters, "angle");
    if (userAngle != 0 && (rotateType == QLatin1String("fixuser") || rotateType == QLatin1String("rotate")))
        e += userAngle;
    if (e != 0)
        t.rotate(e);
    const double k = scaleRange.sample(copyPosition(), 1, rng());
    double sx, sy;
    // A stretched object takes its size from the axis length already in scale and ignores the
    // user's scale. The random factor k enters x here and y in the scale call below, once for
    // each.
    if (stretch) {
        sx = d * scale.x() * k;
        sy = d * scale.y();
    } else {
        const double user = requestInt(parameters, "scale") / 100.0;
        sx = user * scale.x() * d * k;
        sy = user * scale.y() * d;
    }
    t.scale(sx, sy * k);
    const int aspect = requestInt(parameters, "aspectratio");
    if (aspect != 100)
        t.scale(aspect / 100.0, 1);
    // centre is the pivot as an offset from the picture's middle in picture sizes: (0, 0) pivots
    // on the middle, while x = 0.5 on a 200 pixel wide picture shifts by -200, pivoting on the
    // right edge.
    t.translate((-0.5 - centre.x()) * pictureSize.width(), (-0.5 - centre.y()) * pictureSize.height());
    return t;
}

// The product is not clamped to 0..1, and each call consumes a draw when opacityRange is enabled.
double LightObjectState::copyOpacity()
{
    return opacity * opacityCurve * opacityRange.sample(copyPosition(), 1, rng());
}

void LightObjectState::sampleBackground(const QImage& photo, const QPointF& point)
{
    if (!(hueFromBackground || saturationFromBackground || lightnessFromBackground) || photo.isNull())
        return;
    // Brings a point outside the photo back in by reflection: with size 100, -30 reads column 30
    // and 120 reads 200 - 120 - 1 = 79. The bound keeps the conversion to qint64 defined.
    const auto fold = [](double value, int size) {
        qint64 c = qint64(std::fabs(qBound(-1e15, value, 1e15)));
        if (c >= size)
            c = (2 * qint64(size) - c % (2 * qint64(size)) - 1) % size;
        return int(c);
    };
    const QRgb pixel = photo.pixel(fold(point.x(), photo.width()), fold(point.y(), photo.height()));
    int h, s, v;
    ColorUtil::rgbToHsv(qRed(pixel), qGreen(pixel), qBlue(pixel), &h, &s, &v);
    // Steps of ten let nearby colours share one cache key in finishImage(): hues 210 to 219 all
    // become 210. Lightness is taken relative to 200, so v = 255 gives 50.
    if (hueFromBackground)
        hueShift = (h / 10) * 10;
    if (saturationFromBackground)
        saturationShift = (s / 10) * 10;
    if (lightnessFromBackground)
        lightnessShift = ((v - 200) / 10) * 10;
}

// An object without a clip returns an empty region, so check clip or hardClip() before using it.
QRegion LightObjectState::clipRegion(const QSize& photoSize) const
{
    if (!clip)
        return QRegion();
    const double w = photoSize.width(), h = photoSize.height();
    const int left = truncated((w - w * clipSize.width()) / 2);
    const int top = truncated((h - h * clipSize.height()) / 2);
    // The width is derived from the truncated margin to keep the region centred: 1000 pixels at
    // 0.6 leave 200 on each side and 600 between.
    const QRect rect(left, top, photoSize.width() - 2 * left, photoSize.height() - 2 * top);
    return QRegion(rect, clipEllipse ? QRegion::Ellipse : QRegion::Rectangle);
}

// Fades the layer towards an ellipse centred on it, whatever clipEllipse says. A zero feather or
// half axis returns early, as both end up in divisors.
void LightObjectState::featherLayer(QImage* layer) const
{
    const double w = layer->width(), h = layer->height();
    const double a = w * clipSize.width() / 2, b = h * clipSize.height() / 2;
    if (feather == 0 || a == 0 || b == 0)
        return;
    // Only the alpha byte is rewritten below, which needs colours that are not premultiplied.
    if (layer->format() != QImage::Format_ARGB32)
        *layer = layer->convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < layer->height(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(layer->scanLine(row));
        const double y = row - h / 2;
        for (int column = 0; column < layer->width(); ++column) {
            const QRgb p = line[column];
            if (qAlpha(p) == 0 || (p & 0xffffffu) == 0)
                continue;
            const double x = column - w / 2;
            const double theta = std::atan2(y, x);
            // Distance from the centre to the ellipse in this pixel's direction. Alpha falls
            // linearly over the outer feather share of it: with r = 100 and feather 0.2, a pixel
            // at 90 with alpha 200 gets 200 * 10 / 20 = 100.
            const double r = a * b / std::sqrt(std::pow(a * std::sin(theta), 2) + std::pow(b * std::cos(theta), 2));
            const double l = std::sqrt(x * x + y * y);
            if (l >= r)
                line[column] = p & 0xffffffu;
            else if (l > r - r * feather)
                line[column] = (p & 0xffffffu) | (quint32(qBound(0, int(qAlpha(p) * (r - l) / (r * feather)), 255)) << 24);
        }
    }
}

QImage LightObjectState::finishImage(const QImage& picture, int brightnessBase, bool tintOn, quint32 tintValue,
                                     LightRenderCache* cache, bool fresh)
{
    const int e = brightnessBase + truncated(100 * brightness);
    if (picture.isNull())
        return picture;
    const double pos = copyPosition();
    // Drawn before the early return and the cache lookup, so the generator advances equally
    // whether or not the picture is cached.
    const int hs = truncated(hueShift + hueRange.sample(pos, 0, rng()));
    const int ss = truncated(saturationShift + saturationRange.sample(pos, 0, rng()));
    const int ls = truncated(lightnessShift + lightnessRange.sample(pos, 0, rng()));
    bool hasTint = false;
    quint32 tint = 0;
    // A tint passed by the caller takes precedence over the object's own.
    if (tintOn) {
        hasTint = true;
        tint = tintValue;
    } else if (tinted) {
        hasTint = true;
        tint = tintColor.rgb() | 0xff000000u;
    }
    if (hs == 0 && ss == 0 && ls == 0 && e == 0 && !hasTint)
        return picture;
    // The key holds the final numbers, so copies with equal shifts share one picture. Picture 3
    // with a hue shift of 20 and nothing else gives "3:14-0-0-0"; negative values print as their
    // unsigned 32-bit form.
    QString key = QString::asprintf("%x:%x-%x-%x-%x", quint32(pictureNumber), quint32(hs), quint32(ss), quint32(ls),
                                    quint32(e));
    if (hasTint)
        key += QString::asprintf("-%x", tint);
    QImage image;
    // fresh skips the lookup only; the new result is still stored below.
    if (cache && !fresh && cache->lookupProcessed(key, &image))
        return image;
    image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < image.height(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const QRgb p = line[column];
            const int alpha = qAlpha(p);
            // Transparent and pure black pixels pass through without shift or tint.
            if (alpha == 0 || (p & 0xffffffu) == 0)
                continue;
            int h, s, v;
            ColorUtil::rgbToHsv(qRed(p), qGreen(p), qBlue(p), &h, &s, &v);
            // A negative hue marks a colour without one and is kept. The double modulo wraps both
            // ways: 10 shifted by -30 becomes 340.
            if (h >= 0)
                h = ((h + hs) % 360 + 360) % 360;
            s += ss;
            v += ls;
            // Brightness is a percentage applied after the lightness shift: e = 20 turns v = 100
            // into 120. Reflecting objects skip it.
            if (!reflect)
                v = truncated((100.0 + e) * v / 100);
            v = qBound(0, v, 255);
            s = qBound(0, s, 255);
            int r, g, b;
            ColorUtil::hsvToRgb(h, s, v, &r, &g, &b);
            r = qMin(r, 255), g = qMin(g, 255), b = qMin(b, 255);
            const quint32 shifted = (quint32(alpha) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
            if (hasTint) {
                // The tint colours a grey made from the final v, so the hue and saturation shifts
                // reach the result only through the shifted pixel it is blended with.
                const quint32 grey = (quint32(alpha) << 24) | (quint32(v) << 16) | (quint32(v) << 8) | quint32(v);
                const quint32 t = ColorUtil::blendPixel(grey, tint, ColorUtil::Color, 100);
                line[column] = ColorUtil::blendPixel(shifted, t, ColorUtil::Normal, 50);
            } else {
                line[column] = shifted;
            }
        }
    }
    if (cache)
        cache->storeProcessed(key, image);
    return image;
}
