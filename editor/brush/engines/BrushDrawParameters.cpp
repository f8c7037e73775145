/*
 * Turns a loosely typed parameter map into the struct and back, and derives two numbers from it.
 * fromMap() passes its numbers through readers that replace unusable values with 0, so a map that
 * lacks a key overrides the struct's own default. toMap() writes the same keys, so a map it made
 * reads back through fromMap().
 */
#include "editor/brush/engines/BrushDrawParameters.h"

#include <cmath>

namespace {

// Saved maps may hold anything; a real that does not fit an int reads as 0.
int readInt(const QVariantMap& map, const char* key)
{
    // Reals and strings take the double path, so 12.7 and "12.7" both truncate to 12; QVariant's
    // own integer conversion would round the first and reject the second.
    const QVariant v = map.value(QLatin1String(key));
    if (v.type() == QVariant::Double || v.type() == QVariant::String) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // The range is tested before the cast, because casting a double that does not fit an int
        // is undefined.
        if (!ok || !std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
            return 0;
        return int(d);
    }
    bool ok = false;
    // Read as 64 bits first, so an integer beyond int is seen and becomes 0 instead of wrapping.
    const qlonglong l = v.toLongLong(&ok);
    if (!ok || l > 2147483647LL || l < -2147483648LL)
        return 0;
    return int(l);
}

double readReal(const QVariantMap& map, const char* key)
{
    const double d = map.value(QLatin1String(key)).toDouble();
    return std::isfinite(d) ? d : 0.0;
}

QColor readColor(const QVariantMap& map)
{
    const QVariant v = map.value(QStringLiteral("color"));
    if (v.canConvert<QColor>())
        return v.value<QColor>();
    return QColor();
}

} // namespace

BrushDrawParameters BrushDrawParameters::fromMap(const QVariantMap& map)
{
    BrushDrawParameters p;
    p.mode = readInt(map, "mode");
    p.internalParam = map.value(QStringLiteral("internalParam")).toMap();
    p.drawmode = readInt(map, "drawmode");
    p.strength = readReal(map, "strength");
    p.amount = readInt(map, "amount");
    p.amountMin = readInt(map, "amountMin");
    p.amountMax = readInt(map, "amountMax");
    p.useSpacing = map.value(QStringLiteral("useSpacing")).toBool();
    p.spacing = readInt(map, "spacing");
    p.spaceMin = readReal(map, "spaceMin");
    p.spaceMax = readReal(map, "spaceMax");
    p.angle = readInt(map, "angle");
    p.aspect = readInt(map, "aspect");
    p.color = readColor(map);
    p.path = map.value(QStringLiteral("path")).toString();
    p.radiusMax = readInt(map, "radiusMax");
    p.radius = readInt(map, "radius");
    p.orgRadius = readInt(map, "orgRadius");
    p.maskType = readInt(map, "maskType");
    p.opacity = readInt(map, "opacity");
    p.blendMode = readInt(map, "blendMode");
    p.hueRange = readInt(map, "hueRange");
    p.jitterParams = map.value(QStringLiteral("jitterParams")).toMap();
    return p;
}

QVariantMap BrushDrawParameters::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("mode"), mode);
    m.insert(QStringLiteral("internalParam"), internalParam);
    m.insert(QStringLiteral("drawmode"), drawmode);
    m.insert(QStringLiteral("strength"), strength);
    m.insert(QStringLiteral("amount"), amount);
    m.insert(QStringLiteral("amountMin"), amountMin);
    m.insert(QStringLiteral("amountMax"), amountMax);
    m.insert(QStringLiteral("useSpacing"), useSpacing);
    m.insert(QStringLiteral("spacing"), spacing);
    m.insert(QStringLiteral("spaceMin"), spaceMin);
    m.insert(QStringLiteral("spaceMax"), spaceMax);
    m.insert(QStringLiteral("angle"), angle);
    m.insert(QStringLiteral("aspect"), aspect);
    m.insert(QStringLiteral("color"), color);
    m.insert(QStringLiteral("path"), path);
    m.insert(QStringLiteral("radiusMax"), radiusMax);
    m.insert(QStringLiteral("radius"), radius);
    m.insert(QStringLiteral("orgRadius"), orgRadius);
    m.insert(QStringLiteral("maskType"), maskType);
    m.insert(QStringLiteral("opacity"), opacity);
    m.insert(QStringLiteral("blendMode"), blendMode);
    m.insert(QStringLiteral("hueRange"), hueRange);
    m.insert(QStringLiteral("jitterParams"), jitterParams);
    return m;
}

double BrushDrawParameters::interval() const
{
    // Spacing 1 gives radius * spaceMin and spacing 100 gives radius * spaceMax, linear between.
    // With radius 25, spacing 2 and limits 0.01 and 2.0 the factor is 0.01 + 1.99 / 99, about
    // 0.0301, so the interval is about 0.75 pixels.
    const double d = double(radius) * (spaceMin + (spaceMax - spaceMin) * (double(spacing) - 1.0) / 99.0);
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

double BrushDrawParameters::strengthFor(int amount, int amountMin, int amountMax)
{
    // Amounts 1 to 100 map linearly onto the two percentages: 50 between 1 and 100 gives (1 + 99 *
    // 49 / 99) / 100 = 0.5. Converting to double before subtracting keeps extreme limits from
    // overflowing int; amounts outside 1 to 100 extrapolate.
    return (amountMin + (double(amountMax) - amountMin) * (double(amount) - 1.0) / 99.0) / 100.0;
}
