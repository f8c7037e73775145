#include "editor/kernels/WarpKernel.h"

#include "editor/kernels/WarpMeshEngine.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <QMutexLocker>

#if defined(__GNUC__) && defined(__x86_64__)
#include "editor/kernels/WarpEdgeBlendAvx2.h"
#define DMX_WARP_FIELD_VECTOR 1
#else
#define DMX_WARP_FIELD_VECTOR 0
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

using namespace KernelRows;

namespace {

#if DMX_WARP_FIELD_VECTOR
bool fieldHasAvx2();

// Eight cells of a plane divided by their weights, limited to 0 .. 255 (NaN to 0) and rounded.
__attribute__((target("avx2"))) inline __m256i levels8(const float* plane, __m256 wt)
{
    const __m256 v = _mm256_max_ps(_mm256_div_ps(_mm256_loadu_ps(plane), wt), _mm256_setzero_ps());
    return _mm256_cvtps_epi32(_mm256_min_ps(v, _mm256_set1_ps(255.0f)));
}

// Eight, then four cells a step with the divisions of the plain loop: max with 0 first turns NaN
// into 0, the conversion rounds to the nearest (ties to even) as nearbyint does, the 32-bit
// minimum limits the colours by alpha, and a cell of weight 0 keeps its word. Returns the first
// cell left.
__attribute__((target("avx2"))) int normaliseCellsAvx2(const float* cells, quint32* out, int w2)
{
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
    const float* planes[5];
    for (int k = 0; k < 5; ++k)
        planes[k] = cells + WarpMeshEngine::cellAt(w2, 0, 0, k);
    int x = 0;
    // Eight cells a step while eight fit, with the same steps lane by lane.
    const __m256 zero8 = _mm256_setzero_ps();
    for (; x + 7 < w2; x += 8) {
        const __m256 wt = _mm256_loadu_ps(planes[WarpMeshEngine::Weight] + x);
        const __m256 reached = _mm256_cmp_ps(wt, zero8, _CMP_NEQ_UQ);
        const int any = _mm256_movemask_ps(reached);
        if (!any)
            continue;
        const __m256i a = levels8(planes[WarpMeshEngine::Alpha] + x, wt);
        const __m256i r = _mm256_min_epi32(levels8(planes[WarpMeshEngine::Red] + x, wt), a);
        const __m256i g = _mm256_min_epi32(levels8(planes[WarpMeshEngine::Green] + x, wt), a);
        const __m256i b = _mm256_min_epi32(levels8(planes[WarpMeshEngine::Blue] + x, wt), a);
        const __m256i words = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                                              _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        auto* at = reinterpret_cast<__m256i*>(out + x);
        if (any == 0xff)
            _mm256_storeu_si256(at, words);
        else
            _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), words, _mm256_castps_si256(reached)));
    }
    for (; x + 3 < w2; x += 4) {
        const __m128 wt = _mm_loadu_ps(planes[WarpMeshEngine::Weight] + x);
        const __m128 reached = _mm_cmpneq_ps(wt, zero);
        const int any = _mm_movemask_ps(reached);
        if (!any)
            continue;
        auto level = [&](int k) {
            return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_div_ps(_mm_loadu_ps(planes[k] + x), wt), zero), top));
        };
        const __m128i a = level(WarpMeshEngine::Alpha);
        const __m128i r = _mm_min_epi32(level(WarpMeshEngine::Red), a);
        const __m128i g = _mm_min_epi32(level(WarpMeshEngine::Green), a);
        const __m128i b = _mm_min_epi32(level(WarpMeshEngine::Blue), a);
        const __m128i words = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                           _mm_or_si128(_mm_slli_epi32(g, 8), b));
        auto* at = reinterpret_cast<__m128i*>(out + x);
        if (any == 0xf)
            _mm_storeu_si128(at, words);
        else
            _mm_storeu_si128(at, _mm_blendv_epi8(_mm_loadu_si128(at), words, _mm_castps_si128(reached)));
    }
    return x;
}
#endif

// One canvas row (its five planes) into the image: each cell whose weight is not 0 becomes its
// colour planes divided by the weight, rounded into 0..255, colours limited by alpha. Rounded, not
// cut: the single-precision sums of an even colour come out a hair either side of it, and cut, an
// opaque picture would get pixels of alpha 254.
void normaliseRow(const float* cells, quint32* out, int w2)
{
    int x = 0;
#if DMX_WARP_FIELD_VECTOR
    if (fieldHasAvx2())
        x = normaliseCellsAvx2(cells, out, w2);
#endif
    const float* weights = cells + WarpMeshEngine::cellAt(w2, 0, 0, WarpMeshEngine::Weight);
    // The vector road's steps in single precision: NaN and below 0 give 0, above 255 gives 255.
    auto level = [&](int plane, float wt) {
        const float v = cells[WarpMeshEngine::cellAt(w2, x, 0, plane)] / wt;
        return v > 0 ? int(std::nearbyint(v < 255.0f ? v : 255.0f)) : 0;
    };
    for (; x < w2; ++x) {
        const float wt = weights[x];
        if (wt == 0)
            continue;
        out[x] = argbLimited(level(WarpMeshEngine::Alpha, wt), level(WarpMeshEngine::Red, wt),
                             level(WarpMeshEngine::Green, wt), level(WarpMeshEngine::Blue, wt));
    }
}

// One row of the field: the edge tables' entries the row blends and where it writes.
struct FieldRow {
    int w, y;
    bool rows, cols;
    double ty, lx, ly0, rx, ry;
    const QPointF* top;
    const QPointF* bottom;
    double* rowX;
    double* rowY;
    // x / (w - 1) of every column when the engine keeps them, else null for the division.
    const double* fraction;
};

#if DMX_WARP_FIELD_VECTOR
// Columns x .. of a row four at a time while four fit before end, with the sums of the written-out
// loop in calc (zero plus each blend, the same products); the extremes skip NaN as its tests do.
// Returns the first column left for the loop.
__attribute__((target("avx2"))) int fieldColumnsAvx2(const FieldRow& f, int x, int end, double* leftmost,
                                                     double* rightmost, double* lowest, double* highest)
{
    if (f.w <= 1 || x + 3 >= end)
        return x;
    const __m256d lanes = _mm256_setr_pd(0, 1, 2, 3), zero = _mm256_setzero_pd();
    const __m256d span = _mm256_set1_pd(f.w - 1.0), ys = _mm256_set1_pd(double(f.y));
    const WarpEdgeBlend4 blend = warpEdgeBlend4(f);
    __m256d lo = _mm256_set1_pd(*lowest), hi = _mm256_set1_pd(*highest);
    __m256d left = _mm256_set1_pd(*leftmost), right = _mm256_set1_pd(*rightmost);
    for (; x + 3 < end; x += 4) {
        const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), lanes);
        __m256d ddx, ddy;
        const __m256d t = !f.rows ? zero : f.fraction ? _mm256_loadu_pd(f.fraction + x) : _mm256_div_pd(xs, span);
        warpBlendColumns4(f, blend, x, t, ddx, ddy);
        _mm256_storeu_pd(f.rowX + x, ddx);
        _mm256_storeu_pd(f.rowY + x, ddy);
        const __m256d px = _mm256_add_pd(xs, ddx), py = _mm256_add_pd(ys, ddy);
        // min(a, b) gives b when a is NaN: the extreme stays.
        left = _mm256_min_pd(px, left);
        right = _mm256_max_pd(px, right);
        lo = _mm256_min_pd(py, lo);
        hi = _mm256_max_pd(py, hi);
    }
    alignas(32) double l[4], r[4], a[4], b[4];
    _mm256_store_pd(l, left);
    _mm256_store_pd(r, right);
    _mm256_store_pd(a, lo);
    _mm256_store_pd(b, hi);
    for (int k = 0; k < 4; ++k) {
        *leftmost = std::min(*leftmost, l[k]);
        *rightmost = std::max(*rightmost, r[k]);
        *lowest = std::min(*lowest, a[k]);
        *highest = std::max(*highest, b[k]);
    }
    return x;
}

bool fieldHasAvx2()
{
    return WarpMeshEngine::vectorRoads();
}
#endif

void calc(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = e->size().width(), h = e->size().height();
    double* dx = e->dx();
    double* dy = e->dy();
    if (!e->hasField() || w <= 0 || h <= 0)
        return;
    // A field blended from the tables where it is read keeps only the extents: each row is
    // written into a scratch row with the same sums.
    std::vector<double> scratch(dx ? 0 : size_t(2) * size_t(w));
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;
    // Tables of the wrong length count as absent.
    const bool rows = e->right.size() == size_t(h) && e->left.size() == size_t(h);
    const bool cols = e->bottom.size() == size_t(w) && e->top.size() == size_t(w);
    int ox = 0, oy = 0;
    const QPointF* leftRows = rows ? e->left.data() : nullptr;
    const QPointF* rightRows = rows ? e->right.data() : nullptr;
    const QPointF* topCols = cols ? e->top.data() : nullptr;
    const QPointF* bottomCols = cols ? e->bottom.data() : nullptr;
    const bool extents = e->rowTop.size() == size_t(h) && e->rowBottom.size() == size_t(h);
    const int blockCount = e->blockCount();
    const bool blocks = extents && e->blockTop.size() == size_t(h) * size_t(blockCount) &&
                        e->blockBottom.size() == e->blockTop.size();
    // The same quotients as the division, found once.
    const double* fraction = e->columnFractions();
    auto fieldRowAt = [&](int y) {
        // A single row or column has no blend across it: the first edge alone applies.
        const double ty = h > 1 ? y / (h - 1.0) : 0.0;
        const double lx = rows ? leftRows[y].x() : 0, ly0 = rows ? leftRows[y].y() : 0;
        const double rx = rows ? rightRows[y].x() : 0, ry = rows ? rightRows[y].y() : 0;
        double* rowX = dx ? dx + qsizetype(y) * w : scratch.data();
        double* rowY = dy ? dy + qsizetype(y) * w : scratch.data() + w;
        const FieldRow row{w, y, rows, cols, ty, lx, ly0, rx, ry, topCols, bottomCols, rowX, rowY, fraction};
        // toInt never decreases, so the row's overshoot follows from its extreme positions.
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -lowest;
        double leftmost = lowest, rightmost = -lowest;
        float* blockTops = blocks ? e->blockTop.data() + qsizetype(y) * blockCount : nullptr;
        float* blockBottoms = blocks ? e->blockBottom.data() + qsizetype(y) * blockCount : nullptr;
        for (int b = 0, x = 0; x < w; ++b) {
            // Each block's extent as the row's, from its own columns.
            double blockLowest = std::numeric_limits<double>::infinity();
            double blockHighest = -blockLowest;
            const int blockEnd = std::min(w, x + WarpMeshEngine::BlockColumns);
#if DMX_WARP_FIELD_VECTOR
            if (fieldHasAvx2())
                x = fieldColumnsAvx2(row, x, blockEnd, &leftmost, &rightmost, &blockLowest, &blockHighest);
#endif
            for (; x < blockEnd; ++x) {
                // Every pixel starts at zero; the field is written, never read first, so its fresh
                // pages are not mapped to the shared zero page and then copied.
                double ddx = 0, ddy = 0;
                if (rows) {
                    const double t = fraction ? fraction[x] : w > 1 ? x / (w - 1.0) : 0.0;
                    ddx += rx * t + (1 - t) * lx;
                    ddy += (1 - t) * ly0 + ry * t;
                }
                if (cols) {
                    ddx += bottomCols[x].x() * ty + (1 - ty) * topCols[x].x();
                    ddy += bottomCols[x].y() * ty + (1 - ty) * topCols[x].y();
                }
                rowX[x] = ddx;
                rowY[x] = ddy;
                const double px = x + ddx, py = y + ddy;
                if (px < leftmost)
                    leftmost = px;
                if (px > rightmost)
                    rightmost = px;
                if (py < blockLowest)
                    blockLowest = py;
                if (py > blockHighest)
                    blockHighest = py;
            }
            if (blockLowest < lowest)
                lowest = blockLowest;
            if (blockHighest > highest)
                highest = blockHighest;
            if (blocks) {
                // A block without a finite position reaches no canvas row.
                blockTops[b] = float(std::floor(blockLowest));
                blockBottoms[b] = float(std::ceil(blockHighest));
            }
        }
        if (leftmost <= rightmost)
            ox = std::max({ox, -SampleCoords::toInt(leftmost), SampleCoords::toInt(rightmost) - w});
        if (lowest <= highest)
            oy = std::max({oy, -SampleCoords::toInt(lowest), SampleCoords::toInt(highest) - h});
        if (extents && lowest <= highest) {
            e->rowTop[size_t(y)] = float(std::floor(lowest));
            e->rowBottom[size_t(y)] = float(std::ceil(highest));
        }
    };
    // Each row is written on its own and the margins are maxima, so with several bands at work
    // each takes runs of rows from the request's counter: a band held up on a busy machine does
    // not hold up the others.
    const bool shared = req->activeBands > 1 && req->bands.size() >= req->activeBands;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (!shared) {
        for (int y = start; y < end; ++y) {
            fieldRowAt(y);
            worker->stepProgress(1);
        }
    } else {
        int first = start, last = end;
        for (int i = 0; i < req->activeBands; ++i) {
            const QVariantMap& other = req->bands.at(i);
            first = std::min(first, std::max(0, other.value(QStringLiteral("startY")).toInt()));
            last = std::max(last, std::min(h, other.value(QStringLiteral("endY")).toInt()));
        }
        takeRowRuns(
                last, end - start, worker, [&] { return first + req->rowsTaken.take(kSharedRowRun); },
                [&](int from, int to) {
                    for (int y = from; y < to; ++y)
                        fieldRowAt(y);
                });
    }
    QMutexLocker locker(&e->lock);
    e->marginX = std::max(e->marginX, double(ox));
    e->marginY = std::max(e->marginY, double(oy));
}

// Splats reach cells around their displaced position, so rows of different bands meet in one
// cell, and the label rule makes the sums depend on order. So each band owns a strip of canvas
// rows instead of source rows: it visits the source rows in order and adds only to its strip,
// which gives every cell the sums of one splat after another for any band count.
// Whether displaced rows lo .. hi can reach canvas rows first .. last: a splat box is cut
// towards zero and rounded up, so one more row on each side.
bool rowsOverlap(float lo, float hi, double marginY, int first, int last)
{
    return !(lo == lo) || !(hi == hi) || (hi + marginY + 1 >= first && lo + marginY - 1 <= last);
}

// Whether source row y can reach canvas rows first .. last: its splat boxes span its
// neighbours' rows too. Without recorded extents every row may.
bool sourceRowReaches(const WarpMeshEngine* e, int h, int y, int first, int last)
{
    if (e->rowTop.size() != size_t(h) || e->rowBottom.size() != size_t(h))
        return true;
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (int r = std::max(0, y - 1); r <= std::min(h - 1, y + 1); ++r) {
        const float t = e->rowTop[size_t(r)], b = e->rowBottom[size_t(r)];
        if (!(t == t) || !(b == b))
            return true;
        lo = std::min(lo, t);
        hi = std::max(hi, b);
    }
    return rowsOverlap(lo, hi, e->marginY, first, last);
}

void calcImage(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = e->size().width(), h = e->size().height();
    const int h2 = e->canvasSize().height();
    if (!e->hasField() || !e->cells() || !req->srcBits || req->srcWidth != w || req->srcHeight != h)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;
    // This band's place among the bands of the request, by the order of their rows.
    int index = 0, count = 0;
    for (const QVariantMap& other : req->bands) {
        const int s = std::max(0, other.value(QStringLiteral("startY")).toInt());
        const int t = std::min(other.value(QStringLiteral("endY")).toInt(), h);
        if (s >= t)
            continue;
        if (s < start)
            ++index;
        ++count;
    }
    count = std::max(count, index + 1);
    const int firstRow = int(qint64(h2) * index / count);
    const int lastRow = int(qint64(h2) * (index + 1) / count) - 1;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    const int order = band.value(QStringLiteral("order")).toInt();
    const int mapType = band.value(QStringLiteral("maptype")).toInt();
    const int minX = std::max(0, band.value(QStringLiteral("minX")).toInt());
    const int maxX = std::min(w - 1, band.value(QStringLiteral("maxX")).toInt());
    const int minY = band.value(QStringLiteral("minY")).toInt();
    const int maxY = band.value(QStringLiteral("maxY")).toInt();
    const bool layers = e->layerMap.size() == size_t(qsizetype(w) * h);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    for (int y = 0; y < h && firstRow <= lastRow; ++y) {
        if (sourceRowReaches(e, h, y, firstRow, lastRow)) {
            if (order == -1)
                e->splatRow(src, y, 0, w - 1, nullptr, order, mapType, firstRow, lastRow);
            else if (layers && y >= minY && y <= maxY)
                e->splatRow(src, y, minX, maxX, e->layerMap.data() + qsizetype(y) * w, order, mapType, firstRow,
                            lastRow);
        }
        if (y >= start && y < end)
            worker->stepProgress(1);
    }
}

void apply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = req->dstWidth;
    if (!req->dstBits || !e->cells() || e->canvasSize() != QSize(w, req->dstHeight))
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    const float* cells = e->cells();
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        normaliseRow(cells + 5 * qsizetype(y) * w, dst + qsizetype(y) * w, w);
        worker->stepProgress(1);
    }
}

// The splat passes and "apply" for the band's canvas rows at once, a strip of rows at a time in a
// small buffer instead of the whole canvas: the buffer stays in the caches, and no canvas pages
// are faulted in, written back and read again. Each cell still receives the splats of pass after
// pass, source row after row, column after column, so the sums are those of the separate passes.
void splatApply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = e->size().width(), h = e->size().height();
    const int w2 = e->canvasSize().width(), h2 = e->canvasSize().height();
    if (!e->hasField() || !req->srcBits || req->srcWidth != w || req->srcHeight != h || !req->dstBits ||
        req->dstWidth != w2 || req->dstHeight != h2 || w <= 0 || h <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h2);
    if (start >= end)
        return;
    struct Pass {
        int order, label, minX, maxX, minY, maxY;
    };
    std::vector<Pass> passes;
    // The layer of a pixel from the layer map, else from the fold-free ranges row by row.
    const bool layerMap = e->layerMap.size() == size_t(qsizetype(w) * h);
    const bool layers = layerMap || e->hasFoldFreeRanges();
    std::vector<uchar> layerBytes(layerMap ? 0 : size_t(w));
    auto layerOf = [&](int y, int c0, int c1) -> const uchar* {
        if (layerMap)
            return e->layerMap.data() + qsizetype(y) * w;
        e->layerRow(y, c0, c1, layerBytes.data() + c0);
        return layerBytes.data();
    };
    for (const QVariant& item : band.value(QStringLiteral("passes")).toList()) {
        const QVariantMap m = item.toMap();
        Pass p{m.value(QStringLiteral("order")).toInt(), m.value(QStringLiteral("maptype")).toInt(),
               std::max(0, m.value(QStringLiteral("minX")).toInt()), std::min(w - 1, m.value(QStringLiteral("maxX")).toInt()),
               std::max(0, m.value(QStringLiteral("minY")).toInt()), std::min(h - 1, m.value(QStringLiteral("maxY")).toInt())};
        // As in "calcImage": every pixel for order -1, else those of the layer inside the box.
        if (p.order == -1) {
            p.minX = p.minY = 0;
            p.maxX = w - 1;
            p.maxY = h - 1;
        } else if (!layers) {
            continue;
        }
        passes.push_back(p);
    }
    // The first pass needs no labels when every later label differs from its label and from 0: it
    // adds into a clear strip, and a later label overwrites what it finds at 0 (the first pass's
    // sums, which it would overwrite anyway, or a cell never reached, which holds zeros).
    bool firstWithoutLabels = !passes.empty();
    for (size_t i = 1; i < passes.size(); ++i)
        firstWithoutLabels = firstWithoutLabels && uchar(passes[i].label) != uchar(passes[0].label) &&
                             uchar(passes[i].label) != 0;
    using LabelRule = WarpMeshEngine::LabelRule;
    auto ruleOf = [&](size_t i) {
        return !firstWithoutLabels ? LabelRule::Keep : i == 0 ? LabelRule::None : LabelRule::ZeroCovers;
    };
    const bool extents = e->rowTop.size() == size_t(h) && e->rowBottom.size() == size_t(h);
    const int blockCount = e->blockCount();
    const bool blocks = extents && e->blockTop.size() == size_t(h) * size_t(blockCount) &&
                        e->blockBottom.size() == e->blockTop.size();
    // A pixel's box spans its neighbours' rows and columns too: the extent a block's pixels can
    // reach is that of the three by three blocks around it (not a number if one is unknown),
    // found once per source row the band visits.
    const size_t reachCount = blocks ? size_t(h) * size_t(blockCount) : 0;
    const std::unique_ptr<float[]> reachTop(new (std::nothrow) float[reachCount]);
    const std::unique_ptr<float[]> reachBottom(new (std::nothrow) float[reachCount]);
    std::vector<uchar> reachKnown(blocks ? size_t(h) : 0);
    if (reachCount && (!reachTop || !reachBottom))
        return;
    auto blockReaches = [&](int y, int block, int first, int last) {
        float* tops = reachTop.get() + qsizetype(y) * blockCount;
        float* bottoms = reachBottom.get() + qsizetype(y) * blockCount;
        if (!reachKnown[size_t(y)]) {
            reachKnown[size_t(y)] = 1;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            for (int c = 0; c < blockCount; ++c) {
                float lo = std::numeric_limits<float>::infinity(), hi = -lo;
                for (int r = std::max(0, y - 1); r <= std::min(h - 1, y + 1); ++r) {
                    const float* t = e->blockTop.data() + qsizetype(r) * blockCount;
                    const float* b = e->blockBottom.data() + qsizetype(r) * blockCount;
                    for (int k = std::max(0, c - 1); k <= std::min(blockCount - 1, c + 1); ++k) {
                        if (!(t[k] == t[k]) || !(b[k] == b[k]))
                            lo = hi = nan;
                        if (!(lo == lo))
                            continue;
                        lo = std::min(lo, t[k]);
                        hi = std::max(hi, b[k]);
                    }
                }
                tops[c] = lo;
                bottoms[c] = hi;
            }
        }
        return rowsOverlap(tops[block], bottoms[block], e->marginY, first, last);
    };

    WarpMeshEngine::PositionRows positions;
    // Sixty-four rows: a source row whose splats cross a strip's edge has its boxes found and its
    // pixels visited once per strip, and with fewer edges that work falls more than the taller
    // buffer costs in the caches.
    constexpr int stripRows = 64;
    const size_t stripCells = size_t(stripRows) * size_t(w2);
    // Zeroed blocks that may fail without throwing: a band without room leaves its rows clear.
    // Each band thread keeps its strip for the next run: fresh blocks cost a fault per page, and
    // a page read before it is written (the splats add to what they find) is mapped to the shared
    // zero page and copied on the first write, with a TLB flush on every processor running the
    // program. The strip loop below leaves every row it used clear again, so a kept strip is clean.
    // A strip of a picture wider than keptWidth is not kept.
    constexpr size_t keptWidth = 16384;
    struct Strip {
        std::unique_ptr<float, void (*)(void*)> cells{nullptr, std::free};
        std::unique_ptr<uchar, void (*)(void*)> labels{nullptr, std::free};
        size_t count = 0;
    };
    thread_local Strip kept;
    Strip fresh;
    Strip& strip = stripCells <= size_t(stripRows) * keptWidth ? kept : fresh;
    if (strip.count < stripCells || !strip.cells || !strip.labels) {
        strip.cells.reset(static_cast<float*>(WarpMeshEngine::allocateZeroed(5 * stripCells, sizeof(float))));
        strip.labels.reset(static_cast<uchar*>(WarpMeshEngine::allocateZeroed(stripCells, 1)));
        strip.count = stripCells;
    }
    float* const cells = strip.cells.get();
    uchar* const labels = strip.labels.get();
    if (!cells || !labels)
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // Shared strips: every band takes strips of the whole canvas in turn; each strip's cells get
    // the same sums whichever band lays it down. The band's progress counts the rows it did, up to
    // its own rows, and the rest when no strip is left.
    const bool shared = band.value(QStringLiteral("sharedStrips")).toBool();
    int reported = 0;
    // Shared strips end in quarter strips, about two a band, so the bands finish close together.
    // The sums of a cell do not depend on where strips are cut.
    constexpr int quarterRows = stripRows / 4;
    const int bands = std::max(1, int(req->bands.size()));
    const int fullStrips = (h2 - std::min(h2, 2 * bands * quarterRows)) / stripRows;
    auto sharedStripAt = [&](qint64 k) {
        const qint64 first =
                k < fullStrips ? k * stripRows : qint64(fullStrips) * stripRows + (k - fullStrips) * quarterRows;
        return int(std::min<qint64>(first, h2));
    };
    // The strip from row `from` of the band's own rows, or the next shared strip; its end row
    // (one past) goes into stripEnd.
    int stripEnd = 0;
    auto stripFrom = [&](int from) {
        if (!shared) {
            stripEnd = std::min(end, from + stripRows);
            return from;
        }
        const qint64 k = e->stripsTaken.fetch_add(1);
        stripEnd = sharedStripAt(k + 1);
        return sharedStripAt(k);
    };
    for (int first = stripFrom(start); first < stripEnd; first = stripFrom(first + stripRows)) {
        const int last = stripEnd - 1;
        for (size_t i = 0; i < passes.size(); ++i) {
            const Pass& p = passes[i];
            const LabelRule rule = ruleOf(i);
            for (int y = p.minY; y <= p.maxY; ++y) {
                if (!sourceRowReaches(e, h, y, first, last))
                    continue;
                if (!blocks) {
                    const uchar* layer = p.order == -1 ? nullptr : layerOf(y, p.minX, p.maxX);
                    e->splatRowInto(cells, labels, first, src, y, p.minX, p.maxX, layer, p.order,
                                    p.label, first, last, rule, &positions);
                    continue;
                }
                // Runs of neighbouring blocks that reach the strip, each in one row splat.
                const int lastBlock = p.maxX / WarpMeshEngine::BlockColumns;
                for (int b = p.minX / WarpMeshEngine::BlockColumns; b <= lastBlock; ++b) {
                    if (!blockReaches(y, b, first, last))
                        continue;
                    int runEnd = b;
                    while (runEnd < lastBlock && blockReaches(y, runEnd + 1, first, last))
                        ++runEnd;
                    const int colFirst = std::max(p.minX, b * WarpMeshEngine::BlockColumns);
                    const int colLast = std::min(p.maxX, (runEnd + 1) * WarpMeshEngine::BlockColumns - 1);
                    const uchar* layer = p.order == -1 ? nullptr : layerOf(y, colFirst, colLast);
                    e->splatRowInto(cells, labels, first, src, y, colFirst, colLast, layer, p.order,
                                    p.label, first, last, rule, &positions);
                    b = runEnd;
                }
            }
        }
        // As "apply"; each row is cleared for the next strip while it is still in the cache.
        for (int y = first; y <= last; ++y) {
            float* rowCells = cells + 5 * qsizetype(y - first) * w2;
            normaliseRow(rowCells, dst + qsizetype(y) * w2, w2);
            std::fill(rowCells, rowCells + 5 * qsizetype(w2), 0.0f);
        }
        std::fill(labels, labels + qsizetype(last - first + 1) * w2, uchar(0));
        const int rows = std::min(last - first + 1, end - start - reported);
        reported += rows;
        if (rows > 0)
            worker->stepProgress(rows);
    }
    if (end - start > reported)
        worker->stepProgress(end - start - reported);
}

// Ranges of "count" items, "grain" at a time, through the function at "body": each band takes
// the next range from the request's counter until none is left.
void ranges(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* body = SampleCoords::pointer<const std::function<void(int, int)>>(band, "body");
    const int count = band.value(QStringLiteral("count")).toInt();
    const int grain = std::max(1, band.value(QStringLiteral("grain")).toInt());
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::max(start, band.value(QStringLiteral("endY")).toInt());
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (body && *body)
        for (int from = req->rowsTaken.take(grain); from < count; from = req->rowsTaken.take(grain))
            (*body)(from, std::min(count, from + grain));
    if (end > start)
        worker->stepProgress(end - start);
}

} // namespace

void kernelWarp(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const QString func = band.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("ranges")) {
        ranges(req, band, worker);
        return;
    }
    auto* engine = SampleCoords::pointer<WarpMeshEngine>(band, "engine");
    if (!engine)
        return;
    if (func == QLatin1String("calc"))
        calc(req, band, worker, engine);
    else if (func == QLatin1String("calcImage"))
        calcImage(req, band, worker, engine);
    else if (func == QLatin1String("apply"))
        apply(req, band, worker, engine);
    else if (func == QLatin1String("splatApply"))
        splatApply(req, band, worker, engine);
}
