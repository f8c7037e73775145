#pragma once

#include <QtGlobal>

namespace IMG {

// No decoder allocates a picture of more pixels than this (about 1 GiB at 32 bits a pixel);
// larger headers are refused before any pixel memory is taken.
constexpr quint64 MaxDecodePixels = quint64(1) << 28;

// Working memory the JPEG decoder may take besides the picture (coefficient buffers of
// progressive files).
constexpr quint64 MaxDecoderWorkMemory = quint64(1) << 30;

// Encoded bytes larger than this are not searched for metadata.
constexpr quint64 MaxMetadataBytes = quint64(1) << 29;

inline bool exceedsDecodeLimit(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || quint64(width) * quint64(height) > MaxDecodePixels;
}

} // namespace IMG
