#pragma once

#include <QVariantMap>
#include <QtGlobal>

#include <atomic>
#include <memory>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// "LabDistance": "dTable" gets each pixel's distance ("type") from "color" in "labTable". Given
// "floodPass" (a LabFloodPass) it is the flood fill's road: the pass's flags are filled too, its
// distances go to "dTable" when set, and without "labTable" the rows convert their own pixels.
// The kernel's "color" and "type" override the pass's reference and type. With the pass's
// blocks, a pixel whose block answers as a whole gets distance 0 (the fill grades it 0 or
// leaves it), every other pixel its distance.
void kernelLabDistance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// What a flood fill needs to know of each pixel before it starts, one byte a pixel: whether the
// pixel passes, its mask byte non-zero and its distance from the reference (the distance of
// "type", as a float) under the limit compared in single precision (kFloodPassFloat) and in
// double precision (kFloodPassDouble). Distances come from the Lab table when one is given, else
// from the pixels; they are stored as well when distances is set.
struct LabFloodPass {
    static constexpr uchar kFloodPassFloat = 1;
    static constexpr uchar kFloodPassDouble = 2;

    const uchar* pixels = nullptr; // 32-bit rows
    qsizetype pixelStride = 0;
    const float* lab = nullptr; // three floats a pixel, rows of width pixels
    const uchar* mask = nullptr;
    qsizetype maskStride = 0;
    uchar* flags = nullptr; // width bytes a row
    float* distances = nullptr;
    // When set, each row of the mask is copied here as its row passes (the fill's starting mask).
    uchar* out = nullptr;
    qsizetype outStride = 0;
    int width = 0;
    int height = 0;
    int type = 1;
    float L0 = 0, a0 = 0, b0 = 0;
    double upper = 0;
    // From LabFloodBlocks, or null: each pixel's distance worked out.
    struct LabFloodBlocks* blocks = nullptr;
};

// For CIE76 (and the types read as it) on 32-bit pixels, the answers by colour in 8 x 8 x 8
// blocks of RGB levels (32768 blocks, red the slowest), each decided the first time a pixel of
// it is met: a block whose L*a*b* bounds lie wholly under or over the limit (with a margin far
// above rounding) answers for all its colours; up to kMaxTables of the others have each colour's
// answer (and distance) worked out once; the pixels of any further block, or of a block another
// band is deciding, are worked out one by one. With graded set only blocks wholly below lower
// pass as a block (their grade is 0, their stored distance 0). Bands may share one.
struct LabFloodBlocks {
    static constexpr uchar kWorkedOut = 0, kFails = 1, kPasses = 2, kTable = 3, kUndecided = 4, kDeciding = 5;
    static constexpr int kMaxTables = 2048;
    std::unique_ptr<std::atomic<uchar>[]> kind;
    std::unique_ptr<int[]> slot;
    std::unique_ptr<uchar[]> flags;     // 512 a table: the pass bits of each colour
    std::unique_ptr<float[]> distances; // 512 a table, when graded

    // False for the other distance types.
    bool build(const LabFloodPass& pass, double lower, bool graded);
    // The block's kind, deciding it when no band has (kWorkedOut while another band decides it).
    uchar decide(int block, const LabFloodPass& pass);

private:
    std::atomic<int> m_tables{0};
    double m_passBelow = 0, m_failAbove = 0;
    bool m_graded = false;
};

// Rows start..end of a pass on the calling thread, as "LabDistance" does them in bands.
void labFloodPassRows(const LabFloodPass& pass, int start, int end);
