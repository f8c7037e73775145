#pragma once

#include <QVariantMap>
#include <QtGlobal>

#include <vector>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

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
    int width = 0;
    int height = 0;
    int type = 1;
    float L0 = 0, a0 = 0, b0 = 0;
    double upper = 0;
    // From LabFloodBlocks, or null: each pixel's distance worked out.
    const struct LabFloodBlocks* blocks = nullptr;
};

// For CIE76 (and the types read as it) on 32-bit pixels, the answers by colour in 8 x 8 x 8
// blocks of RGB levels (32768 blocks, red the slowest): a block whose L*a*b* bounds lie wholly
// under or over the limit (with a margin far above rounding) answers for all its colours; up to
// kMaxTables of the others have each colour's answer (and distance) worked out once; the pixels
// of any further block are worked out one by one. With graded set only blocks wholly below
// lower pass as a block (their grade is 0, their stored distance 0).
struct LabFloodBlocks {
    static constexpr uchar kWorkedOut = 0, kFails = 1, kPasses = 2, kTable = 3;
    static constexpr int kMaxTables = 2048;
    std::vector<uchar> kind = std::vector<uchar>(32768);
    std::vector<int> slot = std::vector<int>(32768, -1);
    std::vector<uchar> flags;     // 512 a table: the pass bits of each colour
    std::vector<float> distances; // 512 a table, when graded

    // False for the other distance types.
    bool build(const LabFloodPass& pass, double lower, bool graded);
};

// Rows start..end of a pass on the calling thread.
void labFloodPassRows(const LabFloodPass& pass, int start, int end);
// The same in row bands: "floodPass" points at the LabFloodPass.
void kernelLabFloodPass(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
