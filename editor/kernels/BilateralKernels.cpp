#include "editor/kernels/BilateralKernels.h"

#include "editor/kernels/MinMaxElement.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/BilateralGrid.h"
#include "editor/filter/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Params {
    int width = 0;
    int height = 0;
    int pos = 0;
    std::vector<double>* src = nullptr;
    double spaceSigma = 0;
    double rangeSigma = 0;
    BilateralGrid* data = nullptr;
};

bool usableGrid(const BilateralGrid* grid)
{
    return grid && grid->cells && grid->sizeX > 0 && grid->sizeY > 0 && grid->sizeZ > 0;
}

bool usablePlane(const Params& p)
{
    return p.src && p.width > 0 && p.height > 0 && p.src->size() >= size_t(p.width) * size_t(p.height);
}

bool usableSigmas(const Params& p)
{
    return p.spaceSigma > 0 && p.rangeSigma > 0 && std::isfinite(p.spaceSigma) && std::isfinite(p.rangeSigma);
}

// Integer part of a grid coordinate, shifted past the empty low border and kept inside the axis.
inline int splatCell(double coordinate, int size)
{
    if (!(coordinate > -2.0)) // also catches not-a-number
        return 0;
    const double cell = std::trunc(coordinate) + 2.0;
    return cell >= size - 1 ? size - 1 : int(cell);
}

inline int sliceLower(double coordinate, int size)
{
    if (!(coordinate > 0.0))
        return 0;
    return coordinate >= size - 1 ? size - 1 : int(coordinate);
}

inline qsizetype cellIndex(const BilateralGrid& g, int x, int y, int z)
{
    return (qsizetype(x) * g.sizeY + y) * g.sizeZ + z;
}

void extract(const FilterThreadWorkerReq* req, const QVariantMap& band, const Params& p, FilterThreadWorker* worker)
{
    if (!req->srcBits || !usablePlane(p) || p.pos < 0 || p.pos > 3)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), p.height);
    if (start >= end)
        return;
    double* plane = p.src->data();
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const uchar* in = req->srcBits + qsizetype(y) * p.width * 4 + p.pos;
        double* out = plane + qsizetype(y) * p.width;
        for (int x = 0; x < p.width; ++x)
            out[x] = in[x * 4] / 255.0;
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

// Neighbouring image columns round to the same grid column, so a grid column belongs to the band
// holding its first image column; that band adds all of its image columns in the order one band
// would, which keeps the sums exact and free of races for any band count.
void splat(const FilterThreadWorkerReq* req, const QVariantMap& band, const Params& p, FilterThreadWorker* worker)
{
    if (!usablePlane(p) || !usableGrid(p.data) || !usableSigmas(p))
        return;
    const int start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    const int end = std::min(band.value(QStringLiteral("endX")).toInt(), p.width);
    if (start >= end)
        return;
    const BilateralGrid& g = *p.data;
    const double s = p.spaceSigma, r = p.rangeSigma;
    const double base = band.value(QStringLiteral("base_min")).toDouble();
    auto gridColumn = [&](int x) { return splatCell(x / s + 0.5, g.sizeX); };

    int first = start;
    if (start > 0) {
        const int previous = gridColumn(start - 1);
        while (first < end && gridColumn(first) == previous)
            ++first;
    }
    int last = end;
    if (first < end) {
        const int lastColumn = gridColumn(end - 1);
        while (last < p.width && gridColumn(last) == lastColumn)
            ++last;
    }

    // The row cells depend only on y: computed once per band, not once per pixel.
    std::vector<int> rowCell(size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        rowCell[size_t(y)] = splatCell(y / s + 0.5, g.sizeY);

    const double* plane = p.src->data();
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // One grid column's image columns and one grid row's image rows at a time: a cell still gets
    // its pixels column by column, top to bottom, while the reads stay within a small tile.
    // Cancelling is seen after each grid column.
    for (int x0 = first; x0 < last;) {
        const int gx = gridColumn(x0);
        int x1 = x0 + 1;
        while (x1 < last && gridColumn(x1) == gx)
            ++x1;
        for (int y0 = 0; y0 < p.height;) {
            const int gy = rowCell[size_t(y0)];
            int y1 = y0 + 1;
            while (y1 < p.height && rowCell[size_t(y1)] == gy)
                ++y1;
            BilateralCell* column = g.cells + cellIndex(g, gx, gy, 0);
            for (int x = x0; x < x1; ++x) {
                for (int y = y0; y < y1; ++y) {
                    const double v = plane[qsizetype(y) * p.width + x];
                    BilateralCell& cell = column[splatCell((v - base) / r + 0.5, g.sizeZ)];
                    cell.sum += v;
                    cell.weight += 1;
                }
            }
            y0 = y1;
        }
        worker->stepProgress(std::max(0, std::min(x1, end) - x0));
        if (worker->isCanceled())
            return;
        x0 = x1;
    }
}

void blur(const FilterThreadWorkerReq* req, const QVariantMap& band, const Params& p, FilterThreadWorker* worker)
{
    const auto* buffer = static_cast<const BilateralGrid*>(qvariant_cast<void*>(band.value(QStringLiteral("buffer"))));
    if (!usableGrid(p.data) || !usableGrid(buffer) || buffer->sizeX != p.data->sizeX ||
        buffer->sizeY != p.data->sizeY || buffer->sizeZ != p.data->sizeZ || buffer->cells == p.data->cells)
        return;
    const BilateralGrid& g = *p.data;
    const int axis = band.value(QStringLiteral("dim")).toInt() / 2;
    if (axis < 0 || axis > 2)
        return;
    const qsizetype stride = axis == 0 ? qsizetype(g.sizeY) * g.sizeZ : axis == 1 ? g.sizeZ : 1;
    const int heightEnd = std::min(band.value(QStringLiteral("small_height")).toInt(), g.sizeY) - 1;
    const int depthEnd = std::min(band.value(QStringLiteral("small_depth")).toInt(), g.sizeZ) - 1;
    const int start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    const int end = std::min(band.value(QStringLiteral("endX")).toInt(), g.sizeX - 2);
    if (start >= end)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int c = start; c < end; ++c) {
        const int x = c + 1;
        for (int y = 1; y < heightEnd; ++y) {
            for (int z = 1; z < depthEnd; ++z) {
                const qsizetype i = cellIndex(g, x, y, z);
                const BilateralCell& lo = buffer->cells[i - stride];
                const BilateralCell& mid = buffer->cells[i];
                const BilateralCell& hi = buffer->cells[i + stride];
                g.cells[i].sum = (lo.sum + 2 * mid.sum + hi.sum) * 0.25;
                g.cells[i].weight = (lo.weight + 2 * mid.weight + hi.weight) * 0.25;
            }
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

void slice(FilterThreadWorkerReq* req, const QVariantMap& band, const Params& p, FilterThreadWorker* worker)
{
    if (!req->srcBits || !req->dstBits || req->dstWidth != p.width || req->dstHeight < p.height ||
        !usablePlane(p) || !usableGrid(p.data) || !usableSigmas(p) || p.pos < 0 || p.pos > 3)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    const int end = std::min(band.value(QStringLiteral("endX")).toInt(), p.width);
    if (start >= end)
        return;
    const BilateralGrid& g = *p.data;
    const double s = p.spaceSigma, r = p.rangeSigma;
    // The callers pass the plane's minimum; finding it again in every band reads the whole plane.
    double base = 0;
    if (band.contains(QStringLiteral("base_min"))) {
        base = band.value(QStringLiteral("base_min")).toDouble();
    } else {
        double top = 0, range = 0;
        minMaxElement(*p.src, &base, &top, &range);
    }
    const double* plane = p.src->data();

    struct Axis {
        int lower, upper;
        float fraction;
    };
    auto axis = [](double coordinate, int size) {
        Axis a;
        a.lower = sliceLower(coordinate, size);
        a.upper = std::min(a.lower + 1, size - 1);
        a.fraction = float(coordinate - a.lower);
        return a;
    };

    std::vector<Axis> columns(size_t(end - start));
    for (int x = start; x < end; ++x)
        columns[size_t(x - start)] = axis(x / s + 2, g.sizeX);
    std::vector<Axis> rows(size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        rows[size_t(y)] = axis(y / s + 2, g.sizeY);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // Strips of columns walked row by row, so the plane and the pixels are read along their rows.
    // The first strip is one column wide: a cancelled band still stops after its first column.
    constexpr int kStrip = 64;
    for (int x0 = start, x1 = start + 1; x0 < end; x0 = x1, x1 = std::min(end, x1 + kStrip)) {
        for (int y = 0; y < p.height; ++y) {
            const Axis& ay = rows[size_t(y)];
            for (int x = x0; x < x1; ++x) {
                const Axis& ax = columns[size_t(x - start)];
                const qsizetype pixel = qsizetype(y) * p.width + x;
                const Axis az = axis((plane[pixel] - base) / r + 2, g.sizeZ);
                double sums = 0, counts = 0;
                for (int cx = 0; cx < 2; ++cx) {
                    const float wx = cx ? ax.fraction : 1.0f - ax.fraction;
                    for (int cy = 0; cy < 2; ++cy) {
                        const float wxy = wx * (cy ? ay.fraction : 1.0f - ay.fraction);
                        for (int cz = 0; cz < 2; ++cz) {
                            const float w = wxy * (cz ? az.fraction : 1.0f - az.fraction);
                            const BilateralCell& cell = g.cells[cellIndex(g, cx ? ax.upper : ax.lower,
                                                                          cy ? ay.upper : ay.lower,
                                                                          cz ? az.upper : az.lower)];
                            sums += w * cell.sum;
                            counts += w * cell.weight;
                        }
                    }
                }
                const double value = counts != 0 ? sums / counts * 255.0 : 0.0;
                const uchar byte = !(value >= 1.0) ? 0 : value > 255.0 ? 255 : uchar(int(value));
                uchar* out = req->dstBits + pixel * 4;
                out[p.pos] = byte;
                out[3] = req->srcBits[pixel * 4 + 3];
            }
        }
        worker->stepProgress(x1 - x0);
        if (worker->isCanceled())
            return;
    }
}

} // namespace

void kernelBilateral(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    Params p;
    p.width = req->srcWidth;
    p.height = req->srcHeight;
    p.pos = band.value(QStringLiteral("pos")).toInt();
    p.src = static_cast<std::vector<double>*>(qvariant_cast<void*>(band.value(QStringLiteral("src"))));
    p.spaceSigma = band.value(QStringLiteral("space_sigma")).toDouble();
    p.rangeSigma = band.value(QStringLiteral("range_sigma")).toDouble();
    p.data = static_cast<BilateralGrid*>(qvariant_cast<void*>(band.value(QStringLiteral("data"))));
    switch (band.value(QStringLiteral("type")).toInt()) {
    case 1:
        extract(req, band, p, worker);
        break;
    case 2:
        splat(req, band, p, worker);
        break;
    case 3:
        blur(req, band, p, worker);
        break;
    case 4:
        slice(req, band, p, worker);
        break;
    default:
        break;
    }
}
