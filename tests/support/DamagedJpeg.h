#pragma once
// Damaged copies of a good JPEG for the tests of the roads that must say a file is damaged.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace DamagedJpeg {

// A picture full of detail, which no coder shrinks much.
inline QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * x + y * 5) & 255, (x ^ y) * 3 & 255));
    return image;
}

// A JPEG full of detail, so its scan data is most of the file and a cut lands inside it.
inline QByteArray goodJpeg(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pattern(width, height).save(&buffer, "JPEG", 90);
    return bytes;
}

// The first part of the file, as a copy that stopped early leaves it.
inline QByteArray cut(const QByteArray& good, double kept)
{
    return good.left(int(good.size() * kept));
}

// The whole file with a restart marker written over the middle of its scan data (which uses no
// restart markers): the decoder meets the marker mid-picture, and the file still ends properly.
inline QByteArray markerInScan(const QByteArray& good)
{
    const int sos = good.lastIndexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0 || sos + 4 > good.size())
        return QByteArray();
    const int length = (uchar(good[sos + 2]) << 8) | uchar(good[sos + 3]);
    const int start = sos + 2 + length;
    const int end = good.size() - 2;
    if (end - start < 16)
        return QByteArray();
    QByteArray damaged = good;
    const int middle = start + (end - start) / 2;
    damaged[middle] = char(0xFF);
    damaged[middle + 1] = char(0xD7);
    return damaged;
}

// The whole file with a second frame header before its end: the picture is decoded, then the
// decoder stops with a fatal error.
inline QByteArray fatalAfterPicture(const QByteArray& good)
{
    if (good.size() < 4 || !good.endsWith(QByteArray("\xFF\xD9", 2)))
        return QByteArray();
    QByteArray damaged = good;
    damaged.insert(good.size() - 2, QByteArray("\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13));
    return damaged;
}

} // namespace DamagedJpeg
