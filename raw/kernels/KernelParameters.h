#pragma once

#include "imageworker/ImagePointer.h"

#include <QVariant>
#include <QVariantMap>

// Buffers travel in a band map as void pointers; a value of any other type reads as null.
template <typename T>
inline T* kernelPointer(const QVariantMap* band, const char* key)
{
    return variantPointer<T>(band->value(QLatin1String(key)));
}
