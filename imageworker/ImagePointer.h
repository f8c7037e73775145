#pragma once

#include <QImage>
#include <QMetaType>
#include <QVariant>

// Buffers travel in parameter maps as pointers held in void-pointer variants. Only that exact
// type is taken: a number or text stored under the same key (a macro or project file can hold
// one) must never become an address.
template <typename T>
inline T* variantPointer(const QVariant& value)
{
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<T*>(value.value<void*>());
}

// The value a band map carries for a buffer: what variantPointer reads back.
inline QVariant pointerVariant(const void* pointer)
{
    return QVariant::fromValue(const_cast<void*>(pointer));
}

inline const QImage* imagePointerValue(const QVariant& value)
{
    return variantPointer<const QImage>(value);
}

inline QVariant imagePointerVariant(const QImage* image)
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(image)));
}
