#pragma once

#include <QtGlobal>

namespace IMG {

// No decoder allocates a picture of more pixels than this (about 1 GiB at 32 bits a pixel);
// larger headers are refused before any pixel memory is taken.
constexpr quint64 MaxDecodePixels = quint64(1) << 28;

// Working memory the JPEG decoder may take besides the picture and the coefficient buffers of a
// real picture of its stated size and layout (jpegCoefficientBytes).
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
// data, in steps of JpegStepNanoseconds (a Huffman code read from zero bits, the dearest step; an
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
// The work of one row of MCUs of a scan (libjpeg's iMCU row) as libjpeg goes through it: its
// blocks at the scan's band and its restart intervals, counted in each row apart (an interval
// running on past a row's end counts again in the next). The header walk and the decoder's own
// count both count a scan as its rows, past the picture's edge too, so they agree.
constexpr quint64 jpegRowWork(quint64 rowBlocks, quint64 rowMcus, int ss, int se, bool progressive, unsigned interval)
{
    return rowBlocks * jpegBlockWork(ss, se, progressive) + jpegRestarts(rowMcus, interval) * JpegRestartWork;
}

// The dearest step, measured here (bench_decode_ceilings prints it again: a Huffman progressive
// picture whose every block is read from zero bits, its time over its count).
constexpr double JpegStepNanoseconds = 2.8;
// How far a JPEG's count may pass that of the dearest real script of its stated size and layout
// (jpegStatedWork): 3 s of the dearest step, about 1.07e9 steps.
constexpr quint64 JpegSlackWork = quint64(3e9 / JpegStepNanoseconds);

// A JPEG's frame as its header states it: what its allowance is reckoned from.
struct JpegFrameShape {
    quint64 width = 0, height = 0;
    int components = 0;     // 1 .. 4
    int h[4] = {}, v[4] = {}; // sampling factors, 1 .. 4
    bool progressive = false;
    bool arithmetic = false;

    constexpr bool valid() const { return components >= 1 && components <= 4 && width > 0 && height > 0; }
    constexpr quint64 hOf(int c) const { return quint64(h[c] < 1 ? 1 : h[c]); }
    constexpr quint64 vOf(int c) const { return quint64(v[c] < 1 ? 1 : v[c]); }
    constexpr quint64 hMax() const
    {
        quint64 most = 1;
        for (int c = 0; c < components; ++c)
            most = hOf(c) > most ? hOf(c) : most;
        return most;
    }
    constexpr quint64 vMax() const
    {
        quint64 most = 1;
        for (int c = 0; c < components; ++c)
            most = vOf(c) > most ? vOf(c) : most;
        return most;
    }
    // Rows of MCUs (libjpeg's iMCU rows), and MCUs a row in a scan of several components.
    constexpr quint64 rows() const { return (height + 8 * vMax() - 1) / (8 * vMax()); }
    constexpr quint64 mcusPerRow() const { return (width + 8 * hMax() - 1) / (8 * hMax()); }
    // What a figure for the stated size comes to for one of MaxDecodePixels at the most.
    constexpr quint64 atDecodeLimit(quint64 figure) const
    {
        const quint64 pixels = width * height;
        return pixels > MaxDecodePixels ? quint64(double(figure) * (double(MaxDecodePixels) / double(pixels))) : figure;
    }
};

// The scan scripts real encoders and jpegtran write code each coefficient in a few passes: libjpeg's
// default progression (jpeg_simple_progression, which cjpeg -progressive, jpegtran -progressive,
// PIL's progressive and ImageMagick's plane interlace write) in two or three (DC first and
// refined once, AC first at Al 2 in the bands 1-5 and 6-63, refined twice over 1-63), mozjpeg's
// search and the scripts given to jpegtran -scans in up to four (a first pass at Al 3 and three
// refinement steps); each band of a pass may be split again, in scans of one component each, and
// a restart may come at any interval, down to every MCU, each restart costing its marker. The
// dearest of those a picture of a shape can have, as the decoder counts it:
constexpr int JpegRealPasses = 4;         // each coefficient's first pass and three refinements
constexpr unsigned JpegRealInterval = 1;  // a restart at every MCU
// One pass over every component of the band ss..se (DC: 0..0; AC bands are split in two, 1-5 and
// 6-63, as libjpeg's default splits its first pass): the dearer of a scan of each component apart
// (each of its blocks an MCU, so a restart a block) and, for DC and sequential passes, one scan of
// all components (a restart an MCU, the MCUs' blocks past the edge too).
constexpr quint64 jpegRealPassWork(const JpegFrameShape& s, int ss, int se)
{
    const quint64 rows = s.rows(), mcus = s.mcusPerRow();
    quint64 apart = 0, mcuBlocks = 0;
    for (int c = 0; c < s.components; ++c) {
        const quint64 h = s.hOf(c), v = s.vOf(c);
        const quint64 own = (s.width * h + 8 * s.hMax() - 1) / (8 * s.hMax());
        apart += JpegScanWork + rows * jpegRowWork(own * v, own * v, ss, se, s.progressive, JpegRealInterval);
        mcuBlocks += h * v;
    }
    if ((s.progressive && ss != 0) || s.components == 1)
        return apart;
    const quint64 together
        = JpegScanWork + rows * jpegRowWork(mcus * mcuBlocks, mcus, ss, se, s.progressive, JpegRealInterval);
    return apart > together ? apart : together;
}

// The work of the dearest real script of this shape, as the decoder counts it (rows of MCUs, past
// the edge too), at most that of one of MaxDecodePixels (only a scaled decode of a larger one
// runs, and it still reads every block). A sequential picture is one pass at 76 a block; a
// progressive one JpegRealPasses passes of DC and of AC in two bands. A component's block costs in
// its scans of itself alone, with a restart in each: a sequential pass 84, a progressive pass 12
// for DC and 85 for AC (63 and two visits of 3 and 8), 388 over four passes, where libjpeg's
// default script costs 209 without restarts. Arithmetic coding is counted alike: the count is in
// dearest steps, and an arithmetic decision costs less. Over a pixel, and at the decode limit
// (256 MP) at the dearest step: 4:4:4 progressive 1164/64 (13.7 s), CMYK progressive 1552/64
// (18.2 s), 4:2:0 progressive 2328/256 (6.8 s), a 4:4:4 baseline 252/64 (3.0 s), a 4:2:0 one
// 504/256 (1.5 s).
constexpr quint64 jpegStatedWork(const JpegFrameShape& s)
{
    if (!s.valid())
        return 0;
    quint64 work = 0;
    if (!s.progressive) {
        work = jpegRealPassWork(s, 0, 63);
    } else {
        const quint64 pass = jpegRealPassWork(s, 0, 0) + jpegRealPassWork(s, 1, 5) + jpegRealPassWork(s, 6, 63);
        work = quint64(JpegRealPasses) * pass;
    }
    return s.atDecodeLimit(work);
}

// The coefficient buffers libjpeg keeps for a picture of this shape coded in several scans: 64
// coefficients of two bytes for each block of each component, its rows and columns of blocks
// rounded up to whole MCUs; at most those of a picture of MaxDecodePixels (a larger one is only
// decoded scaled, but its buffers are whole). A progressive 4:4:4 picture at the decode limit
// takes 1.6 GB, a CMYK one 2.1 GB.
constexpr quint64 jpegCoefficientBytes(const JpegFrameShape& s)
{
    if (!s.valid())
        return 0;
    quint64 blocks = 0;
    for (int c = 0; c < s.components; ++c)
        blocks += s.rows() * s.vOf(c) * s.mcusPerRow() * s.hOf(c);
    return s.atDecodeLimit(blocks) * 64 * 2;
}

// What a JPEG's decode may count, from its header on (the walk) and while it decodes (the
// decoder's own count): the dearest real script of its stated size and layout, and JpegSlackWork
// more. Every real JPEG up to the decode limit opens, whoever wrote it and in whatever script
// (bench_decode_ceilings keeps cjpeg's, jpegtran's, PIL's and ImageMagick's below 0.9 of theirs,
// refinement scripts and restarts at every MCU too), while a forged one stops within about 3 s
// more than the dearest real one of its size would take.
constexpr quint64 jpegWorkAllowance(const JpegFrameShape& s)
{
    return jpegStatedWork(s) + JpegSlackWork;
}

// The work of a real photo of about 64 MP in four components at full size (CMYK or YCCK) in the
// default progression, the costliest layout at that size: a decode of no more work than this
// (and no more than RealPhotoBytes of picture) opens whatever its data.
constexpr quint64 RealPhotoJpegWork = 4 * (RealPhotoPixels / 64) * (4 + 8 + 61 + 66 + 4 + 66) + 18 * JpegScanWork;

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
