#include "SmoothScale.h"

#include "kernels/FilterThreadWorker.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

void buildAxis(ScaleInfo::Axis& axis, int s, int d)
{
    axis.offset.resize(d + 1);
    axis.index.clear();
    axis.weight.clear();
    if (d < s) {
        axis.shift = 14;
        const int one = 1 << 14;
        const double scale = double(s) / d;
        for (int i = 0; i < d; ++i) {
            axis.offset[i] = axis.index.size();
            const double start = i * scale;
            const double end = std::min((i + 1) * scale, double(s));
            const int first = int(std::floor(start));
            const int last = std::min(s - 1, int(std::ceil(end)) - 1);
            double acc = 0;
            int given = 0;
            for (int j = first; j <= last; ++j) {
                const double w = std::min(end, double(j + 1)) - std::max(start, double(j));
                if (w <= 0)
                    continue;
                acc += w / (end - start);
                const int upto = j == last ? one : std::min(one, int(std::lround(acc * one)));
                axis.index.append(j);
                axis.weight.append(upto - given);
                given = upto;
            }
            if (axis.offset[i] == axis.index.size()) {
                axis.index.append(std::min(first, s - 1));
                axis.weight.append(one);
            }
        }
    } else {
        axis.shift = 8;
        for (int i = 0; i < d; ++i) {
            axis.offset[i] = axis.index.size();
            double pos = (i + 0.5) * s / d - 0.5;
            if (pos < 0)
                pos = 0;
            int j = int(std::floor(pos));
            double f = pos - j;
            if (j >= s - 1) {
                j = s - 1;
                f = 0;
            }
            const int wf = int(f * 256);
            axis.index.append(j);
            axis.weight.append(256 - wf);
            if (wf > 0) {
                axis.index.append(j + 1);
                axis.weight.append(wf);
            }
        }
    }
    axis.offset[d] = axis.index.size();
}

} // namespace

ScaleInfo* calcScaleInfo(const QImage& source, int dstWidth, int dstHeight)
{
    if (source.isNull() || source.depth() != 32 || dstWidth < 1 || dstHeight < 1)
        return nullptr;
    auto* info = new (std::nothrow) ScaleInfo;
    if (!info)
        return nullptr;
    try {
        info->bits = source.constBits();
        info->bytesPerLine = source.bytesPerLine();
        info->srcWidth = source.width();
        info->srcHeight = source.height();
        info->dstWidth = dstWidth;
        info->dstHeight = dstHeight;
        buildAxis(info->x, info->srcWidth, dstWidth);
        buildAxis(info->y, info->srcHeight, dstHeight);
    } catch (const std::bad_alloc&) {
        delete info;
        return nullptr;
    }
    return info;
}

void freeScaleInfo(ScaleInfo* info)
{
    delete info;
}

void smoothScaleRows(const ScaleInfo* info, quint32* dest, int dxx, int dyy, int, int, int dw, int dh, int dow,
                     int sow, int firstRow, int endRow, FilterThreadWorker* context)
{
    if (!info || !dest)
        return;
    const int sw = info->srcWidth;
    const int width = std::min(dw, info->dstWidth);
    const int height = std::min(dh, info->dstHeight);
    const int rowBytes = sow > 0 ? sow * 4 : info->bytesPerLine;
    const int vShift = info->y.shift - 8;
    const int hShift = info->x.shift + 8;
    std::vector<int> column(size_t(sw) * 4);
    for (int y = std::max(0, firstRow); y < std::min(endRow, height); ++y) {
        // Vertical sums of every source column, kept with 8 fractional bits.
        std::fill(column.begin(), column.end(), 0);
        for (int t = info->y.offset[y]; t < info->y.offset[y + 1]; ++t) {
            const uchar* row = info->bits + qsizetype(info->y.index[t]) * rowBytes;
            const int w = info->y.weight[t];
            int* acc = column.data();
            for (int i = 0; i < sw * 4; ++i)
                acc[i] += w * row[i];
        }
        if (vShift > 0) {
            for (int& v : column)
                v >>= vShift;
        }
        uchar* out = reinterpret_cast<uchar*>(dest + qsizetype(y + dyy) * dow + dxx);
        for (int x = 0; x < width; ++x) {
            int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
            for (int t = info->x.offset[x]; t < info->x.offset[x + 1]; ++t) {
                const int* p = column.data() + info->x.index[t] * 4;
                const int w = info->x.weight[t];
                c0 += w * p[0];
                c1 += w * p[1];
                c2 += w * p[2];
                c3 += w * p[3];
            }
            out[x * 4 + 0] = uchar(c0 >> hShift);
            out[x * 4 + 1] = uchar(c1 >> hShift);
            out[x * 4 + 2] = uchar(c2 >> hShift);
            out[x * 4 + 3] = uchar(c3 >> hShift);
        }
        if (context) {
            context->stepProgress(1);
            if (context->isCanceled())
                return;
        }
    }
}
