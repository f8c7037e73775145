/*
 * Measures how far each pixel's Lab colour lies from one reference colour and, for a flood fill,
 * marks the pixels whose distance is under a limit. The kernel reads its inputs from the band and
 * either writes plain distances or hands rows to a flood pass. A flood row is worked out pixel by
 * pixel or, when the pass has blocks, through LabFloodBlocks, which sorts similar colours into
 * blocks and remembers one answer or table for each. Blocks are decided when first met and shared
 * between threads through atomics, so build has to succeed before a pass uses them.
 */
#include "editor/kernels/LabDistanceKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/ColorSpaceKernels.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DMX_LABDISTANCE_AVX2 1
#else
#define DMX_LABDISTANCE_AVX2 0
#endif

using namespace KernelRows;

namespace {

#if DMX_LABDISTANCE_AVX2
bool hasAvx2()
{
    // The processor is asked once; a function-local static is initialised safely even when several
    // bands arrive together.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// The CIE76 distance of four triples at a time in double precision, in deltaE76's order of
// operations; returns the pixels done.
__attribute__((target("avx2"))) int distance76Avx2(const float* lab, int width, const LabFloodPass& pass, float* out)
{
    const __m256d L0 = _mm256_set1_pd(double(pass.L0)), a0 = _mm256_set1_pd(double(pass.a0)),
                  b0 = _mm256_set1_pd(double(pass.b0));
    // This mask clears the sign bit, which is fabs for four floats at once.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    int x = 0;
    // Only whole groups of four are done: a width of 10 handles 0 to 7 and returns 8, and the
    // caller finishes 8 and 9. The last float read is p[11], still inside the row.
    for (; x + 4 <= width; x += 4) {
        const float* p = lab + 3 * x;
        const __m256d dL = _mm256_sub_pd(L0, _mm256_cvtps_pd(_mm_setr_ps(p[0], p[3], p[6], p[9])));
        const __m256d da = _mm256_sub_pd(a0, _mm256_cvtps_pd(_mm_setr_ps(p[1], p[4], p[7], p[10])));
        const __m256d db = _mm256_sub_pd(b0, _mm256_cvtps_pd(_mm_setr_ps(p[2], p[5], p[8], p[11])));
        // The squares are added in this order because floating-point sums depend on it; another
        // order could differ from the scalar loop in the last bit.
        const __m256d sum =
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dL, dL), _mm256_mul_pd(da, da)), _mm256_mul_pd(db, db));
        _mm_storeu_ps(out + x, _mm_and_ps(_mm256_cvtpd_ps(_mm256_sqrt_pd(sum)), magnitude));
    }
    return x;
}
#endif

void distanceRow(const float* lab, int width, const LabFloodPass& pass, float* out)
{
    int x = 0;
    // The vector code knows only the plain Euclidean formula, so these three types go entirely
    // through deltaE below.
    if (pass.type != ColorUtil::DeltaE94 && pass.type != ColorUtil::DeltaE2000 && pass.type != ColorUtil::DeltaECmc) {
#if DMX_LABDISTANCE_AVX2
        if (hasAvx2())
            x = distance76Avx2(lab, width, pass, out);
#endif
    }
    for (; x < width; ++x) {
        const float* p = lab + 3 * x;
        out[x] = float(std::fabs(ColorUtil::deltaE(pass.type, pass.L0, pass.a0, pass.b0, p[0], p[1], p[2])));
    }
}

// The top five bits of each channel form a 15-bit number, and alpha is ignored. 0xff123456 has
// channels 18, 52 and 86, so its block is 2 * 1024 + 6 * 32 + 10 = 2250.
int blockOf(quint32 p)
{
    return int(((p >> 9) & 0x7c00) | ((p >> 6) & 0x3e0) | ((p >> 3) & 0x1f));
}

// A colour's place in its block's table.
int placeOf(quint32 p)
{
    // The low three bits of each channel, in the order in which decide fills a table. 0xff123456
    // gives 2 * 64 + 4 * 8 + 6 = 166.
    return int(((p >> 10) & 0x1c0) | ((p >> 5) & 0x38) | (p & 7));
}

// The pivots fx, fy, fz of ColorUtil::rgbToLab for one colour.
void pivots(int r, int g, int b, double* f)
{
    const double* rgb = ColorUtil::pivotRgbTable();
    const double* xyz = ColorUtil::pivotXyzTable();
    const double R = rgb[r], G = rgb[g], B = rgb[b];
    const double v[3] = {float(0.4124 * R + 0.3576 * G + 0.1805 * B) / 95.047 * 1000.0,
                         float(0.2126 * R + 0.7152 * G + 0.0722 * B) / 100.0 * 1000.0,
                         float(0.0193 * R + 0.1192 * G + 0.9505 * B) / 108.883 * 1000.0};
    for (int i = 0; i < 3; ++i) {
        const double t = v[i] > 0.0 ? std::min(v[i], 1000.0) : 0.0;
        // The cap at 999 keeps k + 1 within the table: t = 1000 gives k = 999 and a fraction of 1,
        // which lands on entry 1000.
        const int k = std::min(int(t), 999);
        f[i] = xyz[k] + (xyz[k + 1] - xyz[k]) * (t - k);
    }
}

// Pixels of blocks that answer alike take the block's answer; the rest are gathered and worked out.
void floodPassRowCells(const LabFloodPass& pass, int y, float* labRow, float* distance, quint32* gathered, int* at)
{
    const int w = pass.width;
    const auto* in = reinterpret_cast<const quint32*>(pass.pixels + y * pass.pixelStride);
    const uchar* m = pass.mask + y * pass.maskStride;
    uchar* f = pass.flags + qsizetype(y) * w;
    float* d = pass.distances ? pass.distances + qsizetype(y) * w : nullptr;
    constexpr uchar kBoth = LabFloodPass::kFloodPassFloat | LabFloodPass::kFloodPassDouble;
    LabFloodBlocks& blocks = *pass.blocks;
    int n = 0;
    for (int x = 0; x < w; ++x) {
        const quint32 p = in[x];
        const int block = blockOf(p);
        // The acquire pairs with the release at the end of decide, so a thread that sees kTable
        // also sees the finished slot and table.
        uchar c = blocks.kind[size_t(block)].load(std::memory_order_acquire);
        if (c >= LabFloodBlocks::kUndecided)
            c = blocks.decide(block, pass);
        if (c == LabFloodBlocks::kWorkedOut) {
            gathered[n] = p;
            at[n++] = x;
            continue;
        }
        // A block that passes or fails as a whole reports distance 0, not a measured one.
        uchar answer = c == LabFloodBlocks::kPasses ? kBoth : 0;
        float distance = 0.0f;
        if (c == LabFloodBlocks::kTable) {
            // Slot 3 and place 166 give entry 3 * 512 + 166 = 1702. When the pass wants distances,
            // the blocks must have been built graded, or there is no distance table to read.
            const size_t i = size_t(blocks.slot[size_t(block)]) * 512 + size_t(placeOf(p));
            answer = blocks.flags[i];
            if (d)
                distance = blocks.distances[i];
        }
        // Flat areas repeat one pixel: the run takes its answer.
        int end = x + 1;
        while (end < w && in[end] == p)
            ++end;
        // The mask is still tested for each pixel, since a run of equal colours may cross its
        // edge.
        for (int k = x; k < end; ++k)
            f[k] = m[k] ? answer : 0;
        if (d)
            std::fill(d + x, d + end, distance);
        x = end - 1;
    }
    if (n == 0)
        return;
    // The blocks were chosen from the pixels, so a Lab table given as well has to describe those
    // same pixels.
    if (pass.lab) {
        const float* row = pass.lab + qsizetype(y) * w * 3;
        for (int i = 0; i < n; ++i)
            std::memcpy(labRow + 3 * i, row + 3 * at[i], 3 * sizeof(float));
    } else {
        rgbRowToLab(gathered, labRow, n);
    }
    distanceRow(labRow, n, pass, distance);
    // The limit is tested as float and as double because rounding can separate them: with an upper
    // of 0.7, a distance of 0.7f fails the float test but passes the double one, as 0.7f lies just
    // below 0.7.
    const float upperF = float(pass.upper);
    for (int i = 0; i < n; ++i) {
        const int x = at[i];
        const bool inside = m[x] != 0;
        f[x] = uchar((inside && distance[i] < upperF ? LabFloodPass::kFloodPassFloat : 0)
                     | (inside && double(distance[i]) < pass.upper ? LabFloodPass::kFloodPassDouble : 0));
        if (d)
            d[x] = distance[i];
    }
}

// One row; labRow and distance are scratch rows of the picture's width.
void floodPassRow(const LabFloodPass& pass, int y, float* labRow, float* distance)
{
    const int w = pass.width;
    const float* lab = pass.lab ? pass.lab + qsizetype(y) * w * 3 : labRow;
    if (!pass.lab)
        rgbRowToLab(reinterpret_cast<const quint32*>(pass.pixels + y * pass.pixelStride), labRow, w);
    float* d = pass.distances ? pass.distances + qsizetype(y) * w : distance;
    distanceRow(lab, w, pass, d);
    const uchar* m = pass.mask + y * pass.maskStride;
    uchar* f = pass.flags + qsizetype(y) * w;
    const float upperF = float(pass.upper);
    const double upper = pass.upper;
    for (int x = 0; x < w; ++x) {
        const bool in = m[x] != 0;
        f[x] = uchar((in && d[x] < upperF ? LabFloodPass::kFloodPassFloat : 0)
                     | (in && double(d[x]) < upper ? LabFloodPass::kFloodPassDouble : 0));
    }
}

} // namespace

bool LabFloodBlocks::build(const LabFloodPass& pass, double lower, bool graded)
{
    // The bounds in decide hold for straight-line distance in Lab only, so other formulas get no
    // blocks and the caller must do without them.
    if (pass.type == ColorUtil::DeltaE94 || pass.type == ColorUtil::DeltaE2000 || pass.type == ColorUtil::DeltaECmc)
        return false;
    // Far above the rounding of the floats on the way (a few millionths of a unit).
    constexpr double kMargin = 0.01;
    // Graded blocks pass whole only below lower, so distances between the limits stay real. With
    // lower 4 and upper 10, a block passes under 3.99 and fails above 10.01; ungraded, it passes
    // under 9.99.
    m_passBelow = (graded ? lower : pass.upper) - kMargin;
    m_failAbove = pass.upper + kMargin;
    m_graded = graded;
    m_tables.store(0);
    kind.reset(new std::atomic<uchar>[32768]);
    for (int i = 0; i < 32768; ++i)
        kind[size_t(i)].store(kUndecided, std::memory_order_relaxed);
    slot.reset(new int[32768]);
    flags.reset(new uchar[size_t(kMaxTables) * 512]);
    distances.reset(graded ? new float[size_t(kMaxTables) * 512] : nullptr);
    return true;
}

uchar LabFloodBlocks::decide(int i, const LabFloodPass& pass)
{
    uchar seen = kUndecided;
    // One thread wins the exchange and decides the block. Another that arrives meanwhile gets
    // kWorkedOut and computes its own pixels instead of waiting.
    if (!kind[size_t(i)].compare_exchange_strong(seen, kDeciding, std::memory_order_acq_rel))
        return seen == kDeciding ? kWorkedOut : seen;
    // Block 2250 gives r = 16, g = 48 and b = 80, and it spans seven more steps in each channel.
    const int r = (i >> 10) << 3, g = ((i >> 5) & 31) << 3, b = (i & 31) << 3;
    const double ref[3] = {pass.L0, pass.a0, pass.b0};
    // Each pivot grows with every channel, so the block's pivots lie between its corners'.
    double lo[3], hi[3];
    pivots(r, g, b, lo);
    pivots(r + 7, g + 7, b + 7, hi);
    // The smallest a pairs the low fx with the high fy. This may widen the true range but never
    // narrows it, so a whole-block answer stays valid.
    const double low[3] = {std::max(0.0, 116.0 * lo[1] - 16.0), 500.0 * (lo[0] - hi[1]), 200.0 * (lo[1] - hi[2])};
    const double high[3] = {std::max(0.0, 116.0 * hi[1] - 16.0), 500.0 * (hi[0] - lo[1]), 200.0 * (hi[1] - lo[2])};
    double nearest = 0, farthest = 0;
    for (int c = 0; c < 3; ++c) {
        const double below = low[c] - ref[c], above = ref[c] - high[c];
        // For a range of 20 to 30, a reference of 35 has nearest 5 and farthest 15; a reference of
        // 25 has 0 and 5.
        const double n = below > 0 ? below : above > 0 ? above : 0.0;
        const double far = std::max(std::fabs(ref[c] - low[c]), std::fabs(ref[c] - high[c]));
        nearest += n * n;
        farthest += far * far;
    }
    uchar answer = kWorkedOut;
    if (std::sqrt(nearest) > m_failAbove) {
        answer = kFails;
    } else if (std::sqrt(farthest) < m_passBelow) {
        answer = kPasses;
    } else {
        // Each caller draws a different number. Once the tables run out, the block stays
        // kWorkedOut.
        const int table = m_tables.fetch_add(1, std::memory_order_relaxed);
        if (table < kMaxTables) {
            // The block's colours worked out as its pixels would be.
            quint32 colours[512];
            float lab[512 * 3], distance[512];
            for (int k = 0; k < 512; ++k)
                colours[k] = 0xff000000u | quint32(r + (k >> 6)) << 16 | quint32(g + ((k >> 3) & 7)) << 8
                             | quint32(b + (k & 7));
            rgbRowToLab(colours, lab, 512);
            distanceRow(lab, 512, pass, distance);
            const float upperF = float(pass.upper);
            uchar* f = flags.get() + size_t(table) * 512;
            for (int k = 0; k < 512; ++k)
                f[k] = uchar((distance[k] < upperF ? LabFloodPass::kFloodPassFloat : 0)
                             | (double(distance[k]) < pass.upper ? LabFloodPass::kFloodPassDouble : 0));
            if (m_graded)
                std::memcpy(distances.get() + size_t(table) * 512, distance, sizeof distance);
            slot[size_t(i)] = table;
            answer = kTable;
        }
    }
    // Must come last: it publishes the slot and table written above.
    kind[size_t(i)].store(answer, std::memory_order_release);
    return answer;
}

namespace {

// Scratch rows of the picture's width for one band.
struct PassScratch {
    std::vector<float> lab, distance;
    std::vector<quint32> gathered;
    std::vector<int> at;
    explicit PassScratch(int w)
        : lab(size_t(w) * 3), distance(size_t(w)), gathered(size_t(w)), at(size_t(w))
    {
    }
    void row(const LabFloodPass& pass, int y)
    {
        if (pass.out)
            std::memcpy(pass.out + y * pass.outStride, pass.mask + y * pass.maskStride, size_t(pass.width));
        // Blocks are looked up by pixel colour, so a pass with only a Lab table takes the plain
        // road.
        if (pass.blocks && pass.pixels)
            floodPassRowCells(pass, y, lab.data(), distance.data(), gathered.data(), at.data());
        else
            floodPassRow(pass, y, lab.data(), distance.data());
    }
};

} // namespace

void labFloodPassRows(const LabFloodPass& pass, int start, int end)
{
    // Each call owns its scratch rows, so bands over separate rows can run side by side.
    PassScratch scratch(pass.width);
    for (int y = std::max(0, start); y < std::min(end, pass.height); ++y)
        scratch.row(pass, y);
}

void kernelLabDistance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* lab = pointer<const float>(band, "labTable");
    auto* distances = pointer<float>(band, "dTable");
    const auto* flood = pointer<const LabFloodPass>(band, "floodPass");
    if ((!flood && (!lab || !distances)) || !rows(req, band, false, &start, &end))
        return;
    const int type = band.value(QStringLiteral("type")).toInt();
    const quint32 colour = band.value(QStringLiteral("color")).toUInt();
    float L0, a0, b0;
    ColorUtil::rgbToLab(red(colour), green(colour), blue(colour), &L0, &a0, &b0);
    const int w = req->srcWidth;
    if (flood) {
        // The flood fill's road: the same distances, with each pixel's test against the fill's
        // limit made as its row passes. Without a Lab table the rows convert their own pixels.
        LabFloodPass pass = *flood;
        pass.lab = lab;
        pass.distances = distances;
        pass.type = type;
        pass.L0 = L0;
        pass.a0 = a0;
        pass.b0 = b0;
        // Rows are addressed as y times the width, so a pass of another width would read and write
        // the wrong places.
        if (!pass.flags || !pass.mask || (!pass.lab && !pass.pixels) || pass.width != w)
            return;
        PassScratch scratch(w);
        forEachRowIndex(req, start, std::min(end, pass.height), worker, [&](int y) { scratch.row(pass, y); });
        return;
    }
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32*) {
        // With w = 100, pixel 5 of row 2 is entry 205, and its triple starts at float 615.
        const qsizetype first = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float* p = lab + (first + x) * 3;
            // The reference is the first triple: CIE94 and CMC weight by its chroma.
            distances[first + x] = float(std::fabs(ColorUtil::deltaE(type, L0, a0, b0, p[0], p[1], p[2])));
        }
    });
}
