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

// A JPEG's decode work, counted per block per scan at what libjpeg can spend there whatever the
// data, in steps of about 2.8 ns here (a Huffman code read from zero bits, the dearest step; an
// arithmetic decision takes 2.2 ns). Data cannot bound it: a run of likely arithmetic decisions
// costs almost no bits, and once a restart interval's data ends libjpeg decodes the rest of that
// block from zero bits, where a Huffman table whose shortest code is a coefficient makes every
// coefficient of the band a step; one-block intervals holding only their markers (two bytes a
// block) do that in every block. So every progressive AC scan, first or refinement, Huffman or
// arithmetic, costs its band in each block it visits, and every block visited costs three steps
// more; a DC scan costs a step a block besides (11 ns a block measured). A sequential scan is read to
// each block's end and the block transformed at once: 76 steps (211 ns a block measured from
// zero bits, where a real 64 MP baseline takes 66 ns). Ss and Se are the scan's band.
constexpr quint64 JpegBlockVisitWork = 3;
constexpr quint64 jpegBlockWork(int ss, int se, bool progressive)
{
    if (!progressive)
        return 76; // whatever band a sequential scan states, it is read whole
    if (ss == 0)
        return JpegBlockVisitWork + 1;
    return JpegBlockVisitWork + (se >= ss ? quint64(se - ss + 1) : 1);
}
// Each restart interval a scan holds: its marker read, the decoder's state reset (19 ns measured).
constexpr quint64 JpegRestartWork = 8;
// Each scan, whatever it holds: its header read, its tables made ready (350 ns measured).
constexpr quint64 JpegScanWork = 128;
// The restart intervals of mcus MCUs at interval MCUs each (0: no restarts).
constexpr quint64 jpegRestarts(quint64 mcus, unsigned interval)
{
    return interval == 0 ? 0 : (mcus + interval - 1) / interval;
}

// The work of libjpeg's default progression (jpeg_simple_progression, which cjpeg -progressive
// and jpegtran -progressive write) of a picture of RealPhotoPixels in four components at full
// size (CMYK or YCCK), Huffman or arithmetic alike: the costliest default progression at that
// size, so a decode of no more work than this is a real photo's. Each component has a block for
// each 64 pixels and six scans: DC first (4 steps), 1-5 (8), 6-63 (61), 1-63 refined (66), DC
// refined (4), 1-63 refined (66): 209 steps a block, in 18 scans (the DC ones interleave the
// components), about 2.4 s at most here. An RGB
// picture takes three quarters of it, 4:4:4 YCbCr (its own ten scans) 59%, 2 x 2 subsampled
// YCbCr a third, a sequential one 36%.
constexpr quint64 RealPhotoJpegWork = 4 * (RealPhotoPixels / 64) * (4 + 8 + 61 + 66 + 4 + 66) + 18 * JpegScanWork;
// No JPEG decode is let do more: an eighth more than a real photo's work, about 2.7 s at most
// here. A 2 x 2 subsampled default progression of 128 MP and a 2 x 2 subsampled sequential one
// of 500 MP (scaled down) stay within it; one of 256 MP progressive, a baseline of 700 MP, and
// a hundred refinement scans of a 4096 x 4096 picture do not.
constexpr quint64 MaxJpegWork = RealPhotoJpegWork + RealPhotoJpegWork / 8;
// The JPEG decoder's own count of its work (its progress monitor) stops past this: it counts
// whole rows of blocks, past the picture's edge too, and the restart intervals of each row, and
// a thirty-second more than the walk's ceiling is room for that. At the dearest step it stops
// within 3 s here.
constexpr quint64 MaxJpegDecoderWork = MaxJpegWork + MaxJpegWork / 32;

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
