#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Replaces the background loader's file reading; called on the loader's thread.
// Deleted through this type by the worker that owns it, hence the virtual destructor.
class CoImageLoaderDelegate {
public:
    virtual ~CoImageLoaderDelegate() = default;
    virtual QImage image(const QString& path, const QSize& size, int aspectMode) = 0;
};
