#pragma once

#include "editor/filter/FilterWorkerController.h"
#include "image/Holder.h"
#include "imageworker/ThreadUtil.h"

#include <QColor>
#include <QImage>
#include <QVariantMap>

// Set-up shared by the targets that run filters or load editor objects.
namespace Fuzz {

// Every character of a text is a glyph outline laid out, warped and mapped several times a load:
// a long text is many inputs' work (113 distorted characters took 300 ms). The seeds' texts are
// 8 characters long, so texts longer than this are left out.
inline bool textTooLong(const QVariantMap& map)
{
    return map.value(QStringLiteral("text")).toString().size() > 16;
}

// The small picture filter steps run on: every pixel different.
inline QImage stepPicture()
{
    QImage image(20, 14, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(x * 12, y * 18, (x * y) & 255, 255);
    }
    return image;
}

// The photo a magnifier object looks at, made once.
inline IMG::Holder* glassPhoto()
{
    static IMG::Holder* const photo = [] {
        auto* holder = new IMG::Holder;
        QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40, 120, 200));
        holder->setImage(image);
        return holder;
    }();
    return photo;
}

// The image bands a kernel run is split into, set once for the process. One for the objects:
// outlines start a pool of band threads per call, and on these small objects starting them
// costs more than the work. Two for light elements: a wall is still drawn in strips on a second
// thread, while on every core the instrumented code contended for the coverage tables.
inline void useImageBands(int count)
{
    static const bool once = (ThreadUtil::setImageWorkerThreadCount(count), true);
    Q_UNUSED(once)
}

// One thread for the filter kernels, set before the shared controller is made. Every compare of
// instrumented code is recorded in tables all threads write, so kernels on 15 threads ran many
// times slower than on one, on pictures this small.
inline void useOneFilterThread()
{
    static const bool once = (FilterWorkerController::setDefaultThreadCount(1), true);
    Q_UNUSED(once)
}

} // namespace Fuzz
