#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Touches every value of a variant tree the way a consumer would: lists and maps are walked,
// every leaf is turned into text.
namespace Fuzz {

inline void walk(const QVariant& value, int depth = 0)
{
    if (depth > 64)
        return;
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            walk(it.value(), depth + 1);
    } else if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            walk(item, depth + 1);
    } else {
        (void)value.toString();
    }
}

inline void walk(const QVariantMap& map)
{
    walk(QVariant(map));
}

} // namespace Fuzz
