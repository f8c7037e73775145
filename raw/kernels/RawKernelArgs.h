#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "raw/kernels/KernelParameters.h"

// What every raw kernel body takes: its band map (the caller's parameters with "startN" and
// "endN") and the request's mutex, under which bands merge results they share.
using RawKernelBody = void (*)(const QVariantMap& band, QMutex* merge);

namespace RawKernelArgs {

template <typename T>
inline T* pointer(const QVariantMap& p, const char* key)
{
    return kernelPointer<T>(&p, key);
}

inline int integer(const QVariantMap& p, const char* key)
{
    return p.value(QLatin1String(key)).toInt();
}

inline float real(const QVariantMap& p, const char* key)
{
    return p.value(QLatin1String(key)).toFloat();
}

inline bool flag(const QVariantMap& p, const char* key)
{
    return p.value(QLatin1String(key)).toBool();
}

// Colour index 0..3 of (row, col) from the filter pattern word.
inline int fc(unsigned filters, int row, int col)
{
    return int((filters >> (4 * (unsigned(row) % 8u) + 2 * (unsigned(col) % 2u))) & 3u);
}

inline QVariant voidPointer(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

} // namespace RawKernelArgs
