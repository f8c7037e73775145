#include "editor/kernels/WeightedMedianKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <array>

using KernelRows::pointer;

namespace {

// The window of one column: counts per value and the balance of each value against the cut
// (+count at or below it, -count above it). The plane is its own guidance, so only the
// diagonal of the joint histogram is ever non-zero and one count per value suffices. The values
// whose balance is non-zero are kept in a ring (head kHead), so the weighted balance of a row
// visits only the values present in the window.
struct ColumnWindow {
    static constexpr int kHead = 256;
    std::array<int, 256> count{};
    std::array<int, 256> balance{};
    std::array<int, 257> next{};
    std::array<int, 257> prev{};
    int cut = -1;

    ColumnWindow()
    {
        next[kHead] = prev[kHead] = kHead;
    }
    void changeBalance(int f, int delta)
    {
        const int old = balance[f];
        balance[f] = old + delta;
        if (old == 0 && balance[f] != 0) {
            next[f] = next[kHead];
            prev[f] = kHead;
            prev[next[kHead]] = f;
            next[kHead] = f;
        } else if (old != 0 && balance[f] == 0) {
            next[prev[f]] = next[f];
            prev[next[f]] = prev[f];
        }
    }
    void add(int v)
    {
        ++count[v];
        changeBalance(v, v > cut ? -1 : 1);
    }
    void remove(int v)
    {
        --count[v];
        changeBalance(v, v > cut ? 1 : -1);
    }
    float weighted(const float* w) const
    {
        float sum = 0;
        for (int f = next[kHead]; f != kHead; f = next[f])
            sum += float(balance[f]) * w[f];
        return sum;
    }
    // Tracks the cut from where the previous row left it; the walk stays inside 0..255 for any
    // weights, so zero or negative tables give a value, never a step outside the tables.
    int median(const float* w)
    {
        float b = weighted(w);
        if (b >= 0) {
            while (cut > 0) {
                const float d = 2.0f * float(count[cut]) * w[cut];
                changeBalance(cut, -2 * count[cut]);
                --cut;
                b -= d;
                if (b < 0)
                    return cut + 1;
            }
            return 0;
        }
        while (cut != 255) {
            const int up = cut + 1;
            const float d = 2.0f * float(count[up]) * w[up];
            changeBalance(up, 2 * count[up]);
            cut = up;
            b += d;
            if (b >= 0)
                break;
        }
        return std::max(cut, 0);
    }
};

} // namespace

void kernelWeightedMedian(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const uchar>(band, "src");
    auto* dst = pointer<uchar>(band, "dst");
    const auto* wMap = pointer<const float>(band, "wMap");
    const int W = req->srcWidth, H = req->srcHeight;
    if (!src || !dst || !wMap || W <= 0 || H <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    const int end = std::min(band.value(QStringLiteral("endX")).toInt(), W);
    if (start >= end)
        return;
    const int r = std::clamp(band.value(QStringLiteral("radius")).toInt(), 0, std::max(W, H));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int c = start; c < end; ++c) {
        ColumnWindow window;
        const int c0 = std::max(0, c - r), c1 = std::min(c + r, W - 1);
        for (int y = 0; y <= std::min(r, H - 1); ++y)
            for (int x = c0; x <= c1; ++x)
                window.add(src[qsizetype(y) * W + x]);
        for (int y = 0; y < H; ++y) {
            const int g = src[qsizetype(y) * W + c];
            dst[qsizetype(y) * W + c] = uchar(window.median(wMap + g * 256));
            if (y + r + 1 < H)
                for (int x = c0; x <= c1; ++x)
                    window.add(src[qsizetype(y + r + 1) * W + x]);
            if (y - r >= 0)
                for (int x = c0; x <= c1; ++x)
                    window.remove(src[qsizetype(y - r) * W + x]);
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}
