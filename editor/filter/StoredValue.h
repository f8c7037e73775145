#pragma once

#include <QLatin1String>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

// Readers of the numbers a stored action holds. Actions come back from macros, projects and
// presets, so a value may be missing, text, NaN or far outside the page's range: a missing
// or unreadable value gives the fallback, NaN and infinities read as 0, and the rest is kept
// inside [low, high] before it becomes an int.
namespace StoredValue {

inline double real(const QVariantMap& parameters, const char* key, double fallback, double low, double high)
{
    const auto it = parameters.constFind(QLatin1String(key));
    if (it == parameters.constEnd())
        return fallback;
    bool ok = false;
    const double v = it.value().toDouble(&ok);
    if (!ok)
        return fallback;
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0, low, high);
}

// Truncated toward zero, like the kernels read a percentage.
inline int integer(const QVariantMap& parameters, const char* key, int fallback, int low, int high)
{
    return int(real(parameters, key, fallback, low, high));
}

// One value as a slider's integer: truncated, and kept within ±1e9; what is no finite number
// keeps the fallback.
inline int truncated(const QVariant& value, int fallback)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return int(std::clamp(v, -1e9, 1e9));
}

// One value as a control's integer within [low, high], rounded to the nearest; NaN and
// infinities read as 0, and the value is bounded before it is rounded.
inline int rounded(const QVariant& value, int low, int high)
{
    const double v = value.toDouble();
    return int(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, double(low), double(high))));
}

} // namespace StoredValue
