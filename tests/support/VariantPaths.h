#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace TestSupport {

// Calls take(path, value) for each value in a stored step that keep() picks, its path
// ("outer/inner") as the macro ranges name it: a list on the way stands for each of its entries.
template <typename Keep, typename Take>
void forEachValue(const QVariant& value, const QString& path, Keep keep, Take take)
{
    if (keep(value)) {
        take(path, value);
    } else if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            forEachValue(it.value(), path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key(), keep, take);
    } else if (value.type() == QVariant::List) {
        for (const QVariant& entry : value.toList())
            forEachValue(entry, path, keep, take);
    }
}

// The paths of the values in a stored step that keep() picks.
template <typename Keep>
void valuePaths(const QVariant& value, const QString& path, Keep keep, QStringList* out)
{
    forEachValue(value, path, keep, [out](const QString& at, const QVariant&) { out->append(at); });
}

} // namespace TestSupport
