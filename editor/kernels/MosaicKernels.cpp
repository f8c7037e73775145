#include "editor/kernels/MosaicKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using KernelRows::forEachRow;
using KernelRows::pointer;
using KernelRows::rowBand;

// The tile image as the worker describes it; false when it cannot be used.
struct Tiles {
    quint32* pixels = nullptr;
    int width = 0;
    int height = 0;
    int cell = 0;

    qint64 count() const { return qint64(width) * height; }
    // Tile rows past the image's last one repeat it, so no row reads beyond the tile image.
    const quint32* row(int y) const { return pixels + qint64(std::min(y / cell, height - 1)) * width; }
};

bool readTiles(const QVariantMap& band, Tiles* tiles)
{
    tiles->pixels = pointer<quint32>(band, "tileimage");
    tiles->width = band.value(QStringLiteral("tilewidth")).toInt();
    tiles->height = band.value(QStringLiteral("tileheight")).toInt();
    tiles->cell = band.value(QStringLiteral("cellwidth")).toInt();
    return tiles->pixels && tiles->width >= 1 && tiles->height >= 1 && tiles->cell >= 1;
}

// Per-channel sums of the pixels counted for one tile.
struct CellSum {
    qint64 a = 0, r = 0, g = 0, b = 0, n = 0;

    void add(quint32 p)
    {
        a += p >> 24;
        r += (p >> 16) & 0xff;
        g += (p >> 8) & 0xff;
        b += p & 0xff;
        ++n;
    }
    void addRun(const quint32* p, int count)
    {
        quint32 sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = 0; i < count; ++i) {
            sa += p[i] >> 24;
            sr += (p[i] >> 16) & 0xff;
            sg += (p[i] >> 8) & 0xff;
            sb += p[i] & 0xff;
        }
        a += sa, r += sr, g += sg, b += sb, n += count;
    }
    // An empty cell keeps what its tile held.
    void store(quint32* tile) const
    {
        if (n == 0)
            return;
        *tile = KernelRows::argbLimited(int(a / n), int(r / n), int(g / n), int(b / n));
    }
};

// The averaging pass over the band's tiles; cell(n, src, sum) adds the source pixels of tile n.
template <class Cell>
void averageTiles(const FilterThreadWorkerReq* req, const QVariantMap& band, const Tiles& tiles,
                  FilterThreadWorker* worker, Cell&& cell)
{
    const qint64 start = std::max<qint64>(0, band.value(QStringLiteral("startN")).toInt());
    const qint64 end = std::min<qint64>(band.value(QStringLiteral("endN")).toInt(), tiles.count());
    if (start >= end)
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    worker->initProgress(int(start), int(end), req->progressFrom, req->progressTo);
    for (qint64 n = start; n < end; ++n) {
        CellSum sum;
        cell(n, src, sum);
        sum.store(tiles.pixels + n);
        worker->stepProgress(1);
    }
}

// The shear period in rows, or 0 when the rate gives none (a rate of 0 or above the cell).
int shearPeriod(int cell, float rate)
{
    const float period = float(cell) / rate;
    if (!(rate > 0.0f) || !(period >= 1.0f))
        return 0;
    return period >= float(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(period);
}

} // namespace

void kernelMosaic(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    Tiles tiles;
    if ((type != 0 && type != 1) || !readTiles(band, &tiles) || !req->srcBits || req->srcWidth <= 0)
        return;
    const int c = tiles.cell, tw = tiles.width;
    const int w = req->srcWidth, h = req->srcHeight;
    const int offset = band.value(QStringLiteral("offsetX")).toInt() % c;
    // The shift is the remainder of a whole cell, also for a negative offset.
    const int f = offset < 0 ? offset + c : offset;
    if (type == 0) {
        averageTiles(req, band, tiles, worker, [&](qint64 n, const quint32* src, CellSum& sum) {
            const qint64 top = n / tw * c, left = n % tw * c - f;
            const qint64 x0 = std::max<qint64>(0, left), x1 = std::min<qint64>(w, left + c);
            const qint64 y1 = std::min<qint64>(h, top + c);
            for (qint64 y = top; y < y1 && x0 < x1; ++y)
                sum.addRun(src + y * w + x0, int(x1 - x0));
        });
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int width = KernelRows::rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        const quint32* tileRow = tiles.row(y);
        // Runs of one cell each; cells past the tile row come back mirrored.
        int x = 0;
        for (qint64 k = 0; x < width; ++k) {
            const int next = int(std::min<qint64>(width, (k + 1) * c - f));
            const quint32 colour = tileRow[k < tw ? k : tw - k % tw - 1];
            std::fill(out + x, out + next, colour);
            x = next;
        }
    });
}

void kernelMosaicTriangle(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    Tiles tiles;
    if ((type != 0 && type != 1) || !readTiles(band, &tiles) || !req->srcBits || req->srcWidth <= 0)
        return;
    const int c = tiles.cell, tw = tiles.width;
    const float rate = band.value(QStringLiteral("rate")).toFloat();
    const int direction = band.value(QStringLiteral("direction")).toInt();
    const int period = shearPeriod(c, rate);
    if (period == 0)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto shift = [&](int y) { return float(qint64(y % period) * direction) * rate; };
    if (type == 0) {
        averageTiles(req, band, tiles, worker, [&](qint64 n, const quint32* src, CellSum& sum) {
            const qint64 top = n / tw * c;
            const qint64 left = n % tw * c - (direction > 0 ? c : 0);
            const qint64 y1 = std::min<qint64>(h, top + c);
            for (qint64 y = top; y < y1; ++y) {
                const float s = shift(int(y));
                const quint32* line = src + y * w;
                for (int j = 0; j < c; ++j) {
                    const float column = std::trunc(float(left + j) + s);
                    if (column >= 0 && column < w)
                        sum.add(line[int(column)]);
                }
            }
        });
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int m = direction >= 1 ? c : 0;
    const int width = req->dstWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        const quint32* tileRow = tiles.row(y);
        const float s = shift(y);
        for (int x = 0; x < width; ++x) {
            float v = std::fabs((float(x) - s + float(m)) / float(c));
            if (v >= tw)
                v = float(2 * qint64(tw)) - v - 1;
            // Points beyond the mirrored row keep to its first or last tile.
            out[x] = tileRow[v > 0 ? int(std::min(v, float(tw - 1))) : 0];
        }
    });
}
