/*
 * Each reader looks up one key in an object's value map and gives back either a usable value or
 * the caller's fallback. The integer, real and colour readers share one conversion step that turns
 * a stored number into a finite double, and each then narrows that double to its own type. The
 * rectangle, point and size readers let QVariant unpack the value and then test its coordinates.
 * Nothing is kept between calls.
 */
#include "editor/objects/ObjectMapValues.h"

#include <cmath>
#include <limits>

namespace ObjectMapValues {

namespace {

bool finite(double v)
{
    return std::isfinite(v);
}

// A number in a double, whatever variant type carried it; false for anything that is not one.
bool number(const QVariant& value, double* out)
{
    bool ok = false;
    double v = 0.0;
    switch (int(value.type())) {
    case QMetaType::Bool:
        v = value.toBool() ? 1.0 : 0.0;
        ok = true;
        break;
    case QMetaType::Int:
        v = value.toInt();
        ok = true;
        break;
    case QMetaType::UInt:
        v = value.toUInt();
        ok = true;
        break;
    case QMetaType::LongLong:
        v = double(value.toLongLong());
        ok = true;
        break;
    case QMetaType::ULongLong:
        v = double(value.toULongLong());
        ok = true;
        break;
    default:
        v = value.toDouble(&ok);
        break;
    }
    // Text such as "inf" converts with ok set, so the finite test is needed as well. The output is
    // written only on success.
    if (!ok || !finite(v))
        return false;
    *out = v;
    return true;
}

} // namespace

int toInt(const QVariantMap& map, const QString& key, int fallback)
{
    const auto it = map.constFind(key);
    double v = 0.0;
    if (it == map.constEnd() || !number(it.value(), &v))
        return fallback;
    // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested before the cast
    // because casting a double outside int's range is undefined; 3e9 gives 2147483647.
    v = std::trunc(v);
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(v);
}

double toReal(const QVariantMap& map, const QString& key, double fallback)
{
    const auto it = map.constFind(key);
    double v = 0.0;
    if (it == map.constEnd() || !number(it.value(), &v))
        return fallback;
    return v;
}

bool toBool(const QVariantMap& map, const QString& key, bool fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    return it.value().toBool();
}

QColor toColor(const QVariantMap& map, const QString& key, const QColor& fallback)
{
    const auto it = map.constFind(key);
    double v = 0.0;
    if (it == map.constEnd() || !number(it.value(), &v))
        return fallback;
    // A colour is the low 32 bits of the number, as an unsigned value would carry it.
    const qint64 whole = v < -9.0e18 || v > 9.0e18 ? 0 : qint64(v);
    // -1 from a signed value and 4294967295 from an unsigned one both end as 0xFFFFFFFF, opaque
    // white. Numbers beyond 9e18 either way became 0 above, which keeps the cast inside qint64's
    // range.
    return QColor::fromRgba(QRgb(quint32(quint64(whole) & 0xFFFFFFFFu)));
}

QRectF toRect(const QVariantMap& map, const QString& key, const QRectF& fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    const QRectF r = it.value().toRectF();
    // Only finiteness is tested: a negative width or height passes through unchanged.
    if (!finite(r.x()) || !finite(r.y()) || !finite(r.width()) || !finite(r.height()))
        return fallback;
    return r;
}

QPointF toPoint(const QVariantMap& map, const QString& key, const QPointF& fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    const QPointF p = it.value().toPointF();
    if (!finite(p.x()) || !finite(p.y()))
        return fallback;
    return p;
}

QSizeF toSize(const QVariantMap& map, const QString& key, const QSizeF& fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    const QSizeF s = it.value().toSizeF();
    if (!finite(s.width()) || !finite(s.height()))
        return fallback;
    return s;
}

} // namespace ObjectMapValues
