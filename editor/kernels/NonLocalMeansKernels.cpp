#include "editor/kernels/NonLocalMeansKernels.h"

#include "editor/basic/NlmParameters.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kLutEntries = 30000;

template <class T>
T* pointer(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

} // namespace

// Each pixel adds its weighted mean patch into the rows around it. A band owns the accumulation
// rows of its own band and adds into nothing else; it therefore also weighs the pixels up to one
// patch radius above and below it and keeps only their adds into its rows. Every cell then gets
// its adds in the order a single band gives them: exact and race-free for any band count.
void kernelNLM(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<const float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const float* lut = pointer<const float>(band, "buf_lut");
    float* count = pointer<float>(band, "buf_count");
    const int ch = band.value(QStringLiteral("ch")).toInt();
    const int w = req->srcWidth, h = req->srcHeight;
    if (!src || !dst || !lut || !count || ch < 1 || ch > 3 || w <= 0 || h <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;

    const float sigma = float(band.value(QStringLiteral("amount")).toInt());
    const NlmParameters np = nlmParameters(sigma, ch);
    const int P = np.patchRadius, S = np.searchRadius;
    const int pw = 2 * P + 1;
    const int m = pw * pw;
    const int n = ch * m;
    const float hh = np.factor * sigma;
    const float norm = hh * hh * float(n);
    const float bias = 2.0f * float(n) * sigma * sigma;
    const qsizetype planeSize = qsizetype(w) * h;

    std::vector<float> acc(static_cast<size_t>(n));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    const int yFirst = std::max(0, start - P), yLast = std::min(h, end + P);
    for (int y = yFirst; y < yLast; ++y) {
        for (int x = 0; x < w; ++x) {
            const int p = std::min({P, x, y, w - 1 - x, h - 1 - y});
            // Rows y - p .. y + p take this pixel's adds; skip it when none of them is ours.
            const int rowFrom = std::max(y - p, start), rowTo = std::min(y + p, end - 1);
            if (rowFrom > rowTo)
                continue;
            const int iFrom = std::max(x - S, p), iTo = std::min(x + S, w - 1 - p);
            const int jFrom = std::max(y - S, p), jTo = std::min(y + S, h - 1 - p);
            std::fill(acc.begin(), acc.end(), 0.0f);
            float wmax = 0, total = 0;
            for (int j = jFrom; j <= jTo; ++j) {
                for (int i = iFrom; i <= iTo; ++i) {
                    if (i == x && j == y)
                        continue;
                    float d = 0;
                    for (int c = 0; c < ch; ++c) {
                        const float* plane = src + c * planeSize;
                        for (int dy = -p; dy <= p; ++dy) {
                            const float* a = plane + qsizetype(y + dy) * w + x;
                            const float* b = plane + qsizetype(j + dy) * w + i;
                            for (int dx = -p; dx <= p; ++dx) {
                                const float diff = a[dx] - b[dx];
                                d += diff * diff;
                            }
                        }
                    }
                    const float dp = std::max(d - bias, 0.0f) / norm;
                    // Not-a-number (sigma 0 on equal patches) fails this test as well.
                    if (!(dp < 29.0f))
                        continue;
                    const float z = dp * 1000.0f;
                    const int q = std::min(int(z), kLutEntries - 2);
                    const float weight = lut[q] + (lut[q + 1] - lut[q]) * (z - float(q));
                    wmax = std::max(wmax, weight);
                    total += weight;
                    for (int c = 0; c < ch; ++c) {
                        const float* plane = src + c * planeSize;
                        float* block = acc.data() + c * m;
                        for (int dy = -p; dy <= p; ++dy) {
                            const float* b = plane + qsizetype(j + dy) * w + i;
                            float* a = block + (P + dy) * pw + P;
                            for (int dx = -p; dx <= p; ++dx)
                                a[dx] += weight * b[dx];
                        }
                    }
                }
            }
            // The pixel's own patch weighs as much as its most similar neighbour.
            for (int c = 0; c < ch; ++c) {
                const float* plane = src + c * planeSize;
                float* block = acc.data() + c * m;
                for (int dy = -p; dy <= p; ++dy) {
                    const float* b = plane + qsizetype(y + dy) * w + x;
                    float* a = block + (P + dy) * pw + P;
                    for (int dx = -p; dx <= p; ++dx)
                        a[dx] += wmax * b[dx];
                }
            }
            total += wmax;
            if (!(total > 1e-8f))
                continue;
            for (int yy = rowFrom; yy <= rowTo; ++yy) {
                const int dy = yy - y;
                float* countRow = count + qsizetype(yy) * w + x;
                for (int dx = -p; dx <= p; ++dx)
                    countRow[dx] += 1;
                for (int c = 0; c < ch; ++c) {
                    float* out = dst + c * planeSize + qsizetype(yy) * w + x;
                    const float* a = acc.data() + c * m + (P + dy) * pw + P;
                    for (int dx = -p; dx <= p; ++dx)
                        out[dx] += a[dx] / total;
                }
            }
        }
        if (y >= start && y < end)
            worker->stepProgress(1);
    }
}
