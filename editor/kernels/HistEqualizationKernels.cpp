#include "HistEqualizationKernels.h"

#include "editor/color/FilterHistogramEqualizationEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBins = 128;

struct ColumnBand {
    int start = 0;
    int end = 0;
};

ColumnBand columnBand(const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    ColumnBand b;
    b.start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    b.end = std::min(band.value(QStringLiteral("endX")).toInt(), req->srcWidth);
    return b;
}

// Columns are done in tiles walked row by row, so each row of a tile is one run of memory
// instead of one cache line and one page per pixel. Progress and the cancel poll follow each
// tile; a cancel already set before a tile lets only its first column run, as a column walk would.
constexpr int kTileColumns = 128;
// "calc" keeps an engine per column of its tile: fewer, so their histograms stay in the first cache.
constexpr int kCalcTileColumns = 32;

template <class Tile>
void forEachColumnTile(const ColumnBand& b, FilterThreadWorker* worker, int columns, Tile&& tile)
{
    for (int x = b.start; x < b.end;) {
        const int last = worker->isCanceled() ? x + 1 : std::min(x + columns, b.end);
        tile(x, last);
        worker->stepProgress(last - x);
        if (worker->isCanceled())
            return;
        x = last;
    }
}

void prehist(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b,
             FilterThreadWorker* worker)
{
    auto* lightness = static_cast<qint16*>(qvariant_cast<void*>(band.value(QStringLiteral("srcdata"))));
    if (!lightness || !req->srcBits)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachColumnTile(b, worker, kTileColumns, [&](int x0, int x1) {
        for (int y = 0; y < h; ++y) {
            for (int x = x0; x < x1; ++x) {
                const quint32 p = src[qsizetype(y) * w + x];
                const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), bl = int(p & 0xff);
                lightness[qsizetype(y) * w + x] = qint16((std::max({r, g, bl}) + std::min({r, g, bl}) + 1) / 2);
            }
        }
    });
}

// One table cell, truncate(fraction x 10000) per bin. The table is far larger than any cache
// and is read only by the next phase, so aligned cells are streamed past the cache.
void storeCell(const float* mapping, quint16* cell)
{
#if defined(__SSE2__)
    if ((reinterpret_cast<quintptr>(cell) & 15) == 0) {
        const __m128 scale = _mm_set1_ps(10000.0f);
        // quint16 keeps the low 16 bits: sign-extend them so the saturation of packs never bites.
        auto low16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
        for (int k = 0; k < kBins; k += 8) {
            const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(mapping + k), scale));
            const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(mapping + k + 4), scale));
            _mm_stream_si128(reinterpret_cast<__m128i*>(cell + k), _mm_packs_epi32(low16(a), low16(b)));
        }
        return;
    }
#endif
    for (int k = 0; k < kBins; ++k)
        cell[k] = quint16(int(mapping[k] * 10000.0f));
}

void calc(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b, FilterThreadWorker* worker)
{
    const auto* lightness = static_cast<const qint16*>(qvariant_cast<void*>(band.value(QStringLiteral("srcdata"))));
    auto* table = static_cast<quint16*>(qvariant_cast<void*>(band.value(QStringLiteral("histdata"))));
    const int w = req->srcWidth, h = req->srcHeight;
    if (!lightness || !table || w <= 0 || h <= 0)
        return;
    // One engine per column of a tile: each still slides down its own column from row 0.
    std::vector<FilterHistogramEqualizationEngine> engines(kCalcTileColumns);
    const float clip = band.value(QStringLiteral("cliplevel")).toFloat();
    const int window = band.value(QStringLiteral("windowsize")).toInt();
    for (auto& engine : engines)
        engine.setup(kBins, clip, window);
    float mapping[4][kBins];
    float* const outs[4] = {mapping[0], mapping[1], mapping[2], mapping[3]};
    forEachColumnTile(b, worker, kCalcTileColumns, [&](int x0, int x1) {
        for (int y = 0; y < h; ++y) {
            int x = x0;
            // Four neighbouring columns' mappings at once: their running sums overlap.
            for (; x + 4 <= x1; x += 4) {
                const FilterHistogramEqualizationEngine* four[4];
                for (int j = 0; j < 4; ++j) {
                    engines[size_t(x + j - x0)].moveWindow(lightness, x + j, y, w, h);
                    four[j] = &engines[size_t(x + j - x0)];
                }
                FilterHistogramEqualizationEngine::mappings4(four, outs);
                for (int j = 0; j < 4; ++j)
                    storeCell(mapping[j], table + (qsizetype(y) * w + x + j) * kBins);
            }
            for (; x < x1; ++x) {
                engines[size_t(x - x0)].computeMapping(lightness, mapping[0], x, y, w, h);
                storeCell(mapping[0], table + (qsizetype(y) * w + x) * kBins);
            }
        }
    });
#if defined(__SSE2__)
    // The streamed cells must be visible before the band reports its end.
    _mm_sfence();
#endif
}

constexpr int kLevelTableSize = 10240;

// ColorUtil::hslToRgb with its arithmetic unchanged, inlined into the pixel loop: the levels'
// fractions come from a table of the same quotients, and hues below a turn skip the modulo.
class HslToRgb {
public:
    HslToRgb()
    {
        for (int i = 0; i < 256; ++i)
            m_unit[i] = i / 255.0f;
    }

    void operator()(int h, int s, int l, int* r, int* g, int* b) const
    {
        if (h < 0 || s == 0 || l == 0 || unsigned(s) > 255u || unsigned(l) > 255u) {
            ColorUtil::hslToRgb(h, s, l, r, g, b);
            return;
        }
        if (h >= 360)
            h %= 360;
        const float L = m_unit[l];
        const float S = m_unit[s];
        const float m2 = L <= 0.5f ? L * (1.0f + S) : L + S - L * S;
        const float m1 = 2.0f * L - m2;
        *r = channel(m1, m2, float(h + 120));
        *g = channel(m1, m2, float(h));
        *b = channel(m1, m2, float(h - 120));
    }

private:
    static int channel(float m1, float m2, float x)
    {
        if (x < 0.0f)
            x += 360.0f;
        else if (x > 360.0f)
            x -= 360.0f;
        float v;
        if (x < 60.0f)
            v = m1 + (m2 - m1) * x / 60.0f;
        else if (x < 180.0f)
            v = m2;
        else if (x < 240.0f)
            v = m1 + (m2 - m1) * (240.0f - x) / 60.0f;
        else
            v = m1;
        return int(qBound(0.0f, v * 255.0f, 255.0f));
    }

    float m_unit[256];
};

// A stored mapping value as a lightness level; a value past 10000 would leave the range.
int mappedLevel(int m)
{
    const float fraction = float(double(m) / 10000.0);
    return std::clamp(int(std::round(fraction * 255.0f)), 0, 255);
}

void apply(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b,
           FilterThreadWorker* worker)
{
    const auto* table = static_cast<const quint16*>(qvariant_cast<void*>(band.value(QStringLiteral("histdata"))));
    const int wr = band.value(QStringLiteral("srcdatawidth")).toInt();
    const int hr = band.value(QStringLiteral("srcdataheight")).toInt();
    const int saturation = band.value(QStringLiteral("saturation")).toInt();
    const int w = req->srcWidth, h = req->srcHeight;
    if (!table || !req->srcBits || !req->dstBits || wr <= 0 || hr <= 0 || req->dstWidth != w || req->dstHeight != h)
        return;
    const float sx = float(wr) / float(w), sy = float(hr) / float(h);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    // The mapped lightness of every stored value up to a little past 10000, the top of the range.
    std::vector<uchar> levelOf(kLevelTableSize);
    for (int m = 0; m < kLevelTableSize; ++m)
        levelOf[size_t(m)] = uchar(mappedLevel(m));
    const HslToRgb toRgb;
    int cellColumn[kTileColumns];
    forEachColumnTile(b, worker, kTileColumns, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            cellColumn[x - x0] = std::min(int(float(x) * sx), wr - 1);
        int fetchedRow = -1;
        for (int y = 0; y < h; ++y) {
            const int gy = std::min(int(float(y) * sy), hr - 1);
            const quint16* cells = table + qsizetype(gy) * wr * kBins;
            // The table is read once from memory: on reaching a cell row, ask for the tile's
            // cells of the next one, which the rows after these read.
            if (gy != fetchedRow && gy + 1 < hr) {
                fetchedRow = gy;
                const quint16* next = cells + qsizetype(wr) * kBins;
                const quint16* from = next + qsizetype(cellColumn[0]) * kBins;
                const quint16* to = next + qsizetype(cellColumn[x1 - x0 - 1] + 1) * kBins;
                for (const quint16* q = from; q < to; q += 32)
                    __builtin_prefetch(q);
            }
            const quint32* in = src + qsizetype(y) * w;
            quint32* out = dst + qsizetype(y) * w;
            for (int x = x0; x < x1; ++x) {
                const quint32 p = in[x];
                int hue, sat, light;
                ColorUtil::rgbToHsl(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &hue, &sat, &light);
                const int bin = std::min(int(float(light) * 0.5f), kBins - 1);
                const int m = cells[qsizetype(cellColumn[x - x0]) * kBins + bin];
                const int mapped = m < kLevelTableSize ? levelOf[size_t(m)] : mappedLevel(m);
                if (saturation != 0)
                    sat = std::clamp(int(float(sat) * float(saturation) / 100.0f + float(sat)), 0, 255);
                int r, g, bl;
                toRgb(hue, sat, mapped, &r, &g, &bl);
                const quint32 a = p >> 24;
                out[x] = (a << 24) | (std::min(quint32(std::clamp(r, 0, 255)), a) << 16) |
                         (std::min(quint32(std::clamp(g, 0, 255)), a) << 8) |
                         std::min(quint32(std::clamp(bl, 0, 255)), a);
            }
        }
    });
}

} // namespace

void kernelHistEqualization(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const ColumnBand b = columnBand(req, band);
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    if (b.start >= b.end)
        return;
    const QString mode = band.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("prehist"))
        prehist(req, band, b, worker);
    else if (mode == QLatin1String("calc"))
        calc(req, band, b, worker);
    else if (mode == QLatin1String("apply"))
        apply(req, band, b, worker);
}

void kernelHistEqualizationCPU(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const ColumnBand b = columnBand(req, band);
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    if (b.start < b.end && band.value(QStringLiteral("mode")).toString() == QLatin1String("calc"))
        calc(req, band, b, worker);
}
