#pragma once

#include "image/PngChunks.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QSize>

// Caps that keep the picture targets near a thousand runs a second: small inputs and small
// decoded pictures. They leave the decoders' own limits to the decoders.
namespace Fuzz {

constexpr int MaxImageInputBytes = 64 * 1024;
constexpr qint64 MaxFullDecodePixels = 512 * 512;

// False when the header announces a picture larger than the cap at the scale it is decoded at.
inline bool announcedSizeFits(const QByteArray& bytes, qint64 maxPixels)
{
    // The program refuses these before libpng sees them; asking Qt here would not.
    if (!IMG::pngChunksFit(bytes, true))
        return true;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return true;
    return qint64(size.width()) * qint64(size.height()) <= maxPixels;
}

} // namespace Fuzz
