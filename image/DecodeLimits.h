#pragma once

#include <QtGlobal>

namespace IMG {

// No decoder allocates a picture of more pixels than this (about 1 GiB at 32 bits a pixel);
// larger headers are refused before any pixel memory is taken.
constexpr quint64 MaxDecodePixels = quint64(1) << 28;

// Working memory the JPEG decoder may take besides the picture (coefficient buffers of
// progressive files).
constexpr quint64 MaxDecoderWorkMemory = quint64(1) << 30;

// A progressive JPEG's decoder passes over every block of the components of each scan, whatever
// the scan codes (a scan of end-of-band runs costs as much time as a full one). Real files have at
// most a few dozen scans; the blocks of all scans together stay within 32 passes over a picture
// at the decode limit (a default progression of a colour picture makes 14).
constexpr int MaxJpegScans = 100;
constexpr quint64 MaxJpegScanBlocks = MaxDecodePixels / 2;

// Segments (markers with a length) a JPEG may hold: real files have a few dozen, a profile or
// metadata split over many a few hundred. libjpeg appends each segment it keeps to the end of a
// list it walks from the start, so its time grows with the square of their count.
constexpr int MaxJpegSegments = 4096;

// The best ratio of deflate (a 258-byte match in two bits): past the real-photo allowance below,
// a coding without a least cost of its own must hold at least its stored samples over this.
constexpr quint64 DeflateBestRatio = 1032;

// A decode that costs no more than a real photo of about 64 MP opens whatever its data: its
// decoded memory stays within RealPhotoBytes (and a JPEG's work within a default progression at
// that size). Only past that must the coded data hold the least its coding can spend.
constexpr quint64 RealPhotoPixels = quint64(64) << 20;
constexpr quint64 RealPhotoBytes = RealPhotoPixels * 4;

// Tiles a HEIF grid may have: libheif sets up a decoder for each (about 1.5 ms apiece), and a
// real photo at the decode limit in tiles of 512 x 512 has 1,024 of them.
constexpr quint64 MaxHeifTiles = MaxDecodePixels / (512 * 512);

// Encoded bytes larger than this are not searched for metadata.
constexpr quint64 MaxMetadataBytes = quint64(1) << 29;

inline bool exceedsDecodeLimit(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || quint64(width) * quint64(height) > MaxDecodePixels;
}

} // namespace IMG
