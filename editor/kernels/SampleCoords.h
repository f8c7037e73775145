#pragma once

// Guards shared by the displacement kernels: parameters and sample positions that come from
// outside (or from a degenerate geometry) must stay inside what the samplers and ints can hold.
#include "imageworker/ImagePointer.h"

#include <QPointF>
#include <QVariantMap>

#include <cmath>

namespace SampleCoords {

// A position the samplers can floor into an int; NaN reads as 0.
inline float safe(double v)
{
    if (!(v == v))
        return 0.0f;
    return float(std::fmax(-1.0e7, std::fmin(1.0e7, v)));
}

// Truncates toward zero into a range far beyond any image; NaN reads as 0.
inline int toInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::fmax(-1.0e8, std::fmin(1.0e8, v)));
}

// The centre of "pointparameters"/"centerpos" in pixels, each component truncated.
inline void centre(const QVariantMap& band, int width, int height, int* cx, int* cy)
{
    const QPointF c = band.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    *cx = toInt(double(width) * c.x());
    *cy = toInt(double(height) * c.y());
}

// A pointer parameter: only a real pointer variant counts; numbers and texts read as null.
template <class T>
T* pointer(const QVariantMap& band, const char* key)
{
    return variantPointer<T>(band.value(QLatin1String(key)));
}

} // namespace SampleCoords
