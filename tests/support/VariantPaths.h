#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace TestSupport {

// The paths ("outer/inner") of the values in a stored step that keep() picks, as the macro
// ranges name them: a list on the way stands for each of its entries.
template <typename Keep>
void valuePaths(const QVariant& value, const QString& path, Keep keep, QStringList* out)
{
    if (keep(value)) {
        out->append(path);
    } else if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            valuePaths(it.value(), path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key(), keep, out);
    } else if (value.type() == QVariant::List) {
        for (const QVariant& entry : value.toList())
            valuePaths(entry, path, keep, out);
    }
}

} // namespace TestSupport
