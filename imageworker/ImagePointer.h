#pragma once

#include <QImage>
#include <QMetaType>
#include <QVariant>

// Images travel in parameter maps as pointers held in void-pointer variants. Only that exact
// type is taken: a number stored under the same key (a macro or project file can hold one) must
// never become an address.
inline const QImage* imagePointerValue(const QVariant& value)
{
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<const QImage*>(value.value<void*>());
}

inline QVariant imagePointerVariant(const QImage* image)
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(image)));
}
