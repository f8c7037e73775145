#pragma once

#include <QVariant>
#include <QVariantMap>

// Buffers travel in a band map as void pointers; a value of any other type reads as null.
template <typename T>
inline T* kernelPointer(const QVariantMap* band, const char* key)
{
    const QVariant value = band->value(QLatin1String(key));
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<T*>(value.value<void*>());
}
