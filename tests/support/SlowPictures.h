#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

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

// slowBluePng() whose image data stops halfway, its chunks whole and an end chunk after them:
// the decode runs through half the rows, then fails (libpng finds too little image data), which
// no reader takes as a picture cut short.
inline QByteArray slowBluePngWithHalfItsData()
{
    const QByteArray png = slowBluePng();
    qint64 total = 0;
    for (int at = 8; at + 12 <= png.size();) {
        const qint64 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            total += length;
        at += int(12 + length);
    }
    QByteArray out = png.left(8);
    qint64 kept = 0;
    for (int at = 8; at + 12 <= png.size();) {
        const qint64 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IEND" || (type == "IDAT" && kept >= total / 2))
            break;
        if (type == "IDAT")
            kept += length;
        out += png.mid(at, int(12 + length));
        at += int(12 + length);
    }
    static const char end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', char(0xae), 0x42, 0x60, char(0x82)};
    return out + QByteArray(end, sizeof end);
}

} // namespace TestSupport
