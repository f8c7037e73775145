#pragma once

#include <QtGlobal>

namespace IMG {

// No decoder allocates a picture of more pixels than this (about 1 GiB at 32 bits a pixel);
// larger headers are refused before any pixel memory is taken.
constexpr quint64 MaxDecodePixels = quint64(1) << 28;

// Working memory the JPEG decoder may take besides the picture (coefficient buffers of
// progressive files).
constexpr quint64 MaxDecoderWorkMemory = quint64(1) << 30;

// Real files have at most a few dozen scans.
constexpr int MaxJpegScans = 100;

// Segments (markers with a length) a JPEG may hold: real files have a few dozen, a profile or
// metadata split over many a few hundred. libjpeg appends each segment it keeps to the end of a
// list it walks from the start, so its time grows with the square of their count.
constexpr int MaxJpegSegments = 4096;

// The best ratio of deflate (a 258-byte match in two bits): deflate-coded data must hold at least
// its stored samples over this, and past the real-photo allowance below so must a coding the
// bound does not know.
constexpr quint64 DeflateBestRatio = 1032;

// A decode that costs no more than a real photo of about 64 MP opens whatever its data: its
// decoded memory stays within RealPhotoBytes (and a JPEG's work within a default progression at
// that size). Only past that must the coded data hold the least its coding can spend.
constexpr quint64 RealPhotoPixels = quint64(64) << 20;
constexpr quint64 RealPhotoBytes = RealPhotoPixels * 4;

// A JPEG's decode work, counted per block per scan by what the entropy decoder does whatever the
// data, in arithmetic decisions (about 2.2 ns each here). Arithmetic scans decide on every
// coefficient of their band: a run of likely decisions costs almost no bits, so their data says
// nothing of their cost. A Huffman refinement scan walks its band in every block, end-of-band
// runs included, at a quarter of a decision a coefficient (0.36 ns measured). A Huffman first AC
// scan passes a block of an end-of-band run at one step, its other coefficients paid for by its
// bits; DC scans cost a step a block. A sequential scan is read to each block's end and each block
// transformed at once: a full band when arithmetic, half of one when Huffman, whose bits pay for
// its coefficients (a 64 MP baseline takes 66 ns a block here). Ss, Se and Ah are the scan's band
// and approximation.
constexpr quint64 jpegBlockWork(int ss, int se, int ah, bool arithmetic, bool progressive)
{
    if (!progressive)
        return arithmetic ? 64 : 32; // whatever band a sequential scan states, it is read whole
    if (ss == 0)
        return 1;
    const quint64 band = se >= ss ? quint64(se - ss + 1) : 1;
    if (arithmetic)
        return band;
    return ah > 0 ? (band + 3) / 4 : 1;
}

// The work of libjpeg's default progression (jpeg_simple_progression) of a picture of
// RealPhotoPixels in four components at full size (CMYK or YCCK), arithmetic-coded (the costlier
// coding): the costliest default progression at that size, so a decode of no more work than this
// is a real photo's. Each component has a block for each 64 pixels and six scans: DC first, 1-5,
// 6-63, 1-63 refined, DC refined, 1-63 refined. That is 191 steps a block. An RGB picture takes
// three quarters of it, 4:4:4 YCbCr (its own ten scans) 59%, 2 x 2 subsampled YCbCr a third.
constexpr quint64 RealPhotoJpegWork = 4 * (RealPhotoPixels / 64) * (1 + 5 + 58 + 63 + 1 + 63);
// No JPEG decode is let do more: a quarter more than a real photo's work, about 2 s of arithmetic
// decisions here. An arithmetic 2 x 2 subsampled default progression of 128 MP, a Huffman one
// (45.5 steps a Y block) at the decode limit and a 2 x 2 subsampled baseline (48) of 700 MP scaled
// down stay within it; a hundred arithmetic refinement scans of a 4096 x 4096 picture and a
// baseline of 65500 x 65500 do not.
constexpr quint64 MaxJpegWork = RealPhotoJpegWork + RealPhotoJpegWork / 4;
// The JPEG decoder's own count of its work (its progress monitor) stops past this: it counts
// whole rows of blocks, past the picture's edge too, and an eighth more than the walk's ceiling
// is room for that.
constexpr quint64 MaxJpegDecoderWork = MaxJpegWork + MaxJpegWork / 8;

// Tiles a HEIF grid may have: libheif sets up a decoder for each (about 1.5 ms apiece), and a
// real photo at the decode limit in tiles of 512 x 512 has 1,024 of them.
constexpr quint64 MaxHeifTiles = MaxDecodePixels / (512 * 512);

// What a HEIF decode may read past the coded extents its item boxes name, counted as often as
// they are named: libheif reads a grid's or an overlay's own description again as it decodes.
constexpr quint64 HeifReadSlack = quint64(1) << 16;

// Encoded bytes larger than this are not searched for metadata.
constexpr quint64 MaxMetadataBytes = quint64(1) << 29;

inline bool exceedsDecodeLimit(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || quint64(width) * quint64(height) > MaxDecodePixels;
}

} // namespace IMG
