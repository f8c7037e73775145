#include "editor/pagebase/StoredPageValues.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

int storedSliderValue(const QVariant& value, int minimum, int maximum)
{
    double v = value.toDouble();
    if (!std::isfinite(v))
        v = 0;
    // Clamped before the conversion, which a huge value would overflow.
    return int(std::lround(std::clamp(v, double(minimum), double(maximum))));
}

QVariantMap storedCentreMap(const QVariant& value)
{
    const QString key = QStringLiteral("centerpos");
    const QVariantMap map = value.toMap();
    if (!map.contains(key) || !map.value(key).canConvert<QPointF>())
        return QVariantMap();
    const QPointF c = map.value(key).toPointF();
    if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
        return QVariantMap();
    return {{key, QPointF(std::clamp(c.x(), 0.0, 1.0), std::clamp(c.y(), 0.0, 1.0))}};
}
