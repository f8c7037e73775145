#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace TestSupport {

// A blue 4096 x 4096 picture at 16 bits a sample: as a PNG, a good quarter second to decode in the
// sanitizer build. A few lighter columns keep the data from being one flat run.
inline QImage slowBluePicture()
{
    const int side = 4096;
    QImage picture(side, side, QImage::Format_RGBA64);
    quint32 seed = 1;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(picture.scanLine(y));
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = QRgba64::fromRgba64(0, 0, (x & 63) == 0 ? quint16(0xff00 | (seed >> 24)) : 0xffff, 0xffff);
        }
    }
    return picture;
}

// slowBluePicture() as a PNG's bytes.
inline QByteArray slowBluePng()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    slowBluePicture().save(&buffer, "PNG", 50);
    return bytes;
}

} // namespace TestSupport
