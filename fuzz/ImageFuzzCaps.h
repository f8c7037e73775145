#pragma once

#include "image/PngChunks.h"
#include "image/project/ProjectImage.h"

#include <QByteArray>
#include <QSize>

// Caps that keep the picture targets near a thousand runs a second: small inputs and small
// decoded pictures. They leave the decoders' own limits to the decoders.
namespace Fuzz {

constexpr int MaxImageInputBytes = 64 * 1024;
constexpr qint64 MaxFullDecodePixels = 512 * 512;

// How a picture is asked for: at full size, or at a reduced size (a box or a pixel budget).
enum class DecodeScale { Full, Reduced };

// False when the header announces a picture larger than the cap at the scale it is decoded at.
// Only JPEG decodes a reduced size directly (down to an eighth of each side); every other format
// decodes at full size first and is scaled afterwards.
inline bool announcedSizeFits(const QByteArray& bytes, qint64 maxPixels, DecodeScale scale = DecodeScale::Full)
{
    // The program refuses these before libpng sees them; asking Qt here would not.
    if (!IMG::pngChunksFit(bytes, true))
        return true;
    // The program's own size query: its raw picture form as well as every Qt format.
    const QSize size = IMG::imageSizeFromBytes(bytes);
    if (!size.isValid())
        return true;
    const bool jpeg = bytes.startsWith("\xff\xd8");
    const qint64 cap = scale == DecodeScale::Reduced && jpeg ? 64 * maxPixels : maxPixels;
    return qint64(size.width()) * qint64(size.height()) <= cap;
}

} // namespace Fuzz
