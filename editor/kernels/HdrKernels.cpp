#include "editor/kernels/HdrKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

template <typename T>
T* pointerValue(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

// One smoothing step in 8.8 fixed point; 32-bit unsigned on purpose, as the decay is 16-bit.
inline quint32 blurStep(quint32 t, quint32 a, quint32 f, uchar& p)
{
    t = (t * a + quint32(p) * 256u * f) >> 16;
    p = uchar(t >> 8);
    return t;
}

void blurLine(uchar* data, qsizetype n, qsizetype stride, quint32 a)
{
    if (n <= 0)
        return;
    const quint32 f = 65535u - a;
    quint32 t = quint32(data[0]) * 256u;
    for (qsizetype i = 1; i < n; ++i)
        t = blurStep(t, a, f, data[i * stride]);
    for (qsizetype i = n - 1; i >= 1; --i)
        t = blurStep(t, a, f, data[i * stride]);
}

// Whole division by 1..256 as a multiply: exact for numerators below 2^24, as
// n * (2^40 / d + 1) / 2^40 exceeds n / d by less than the gap to the next whole number.
struct Reciprocals {
    quint64 m[257];
    Reciprocals()
    {
        m[0] = 0; // a zero divisor gives 0, as a grey or black pixel's saturation is 0
        for (int d = 1; d <= 256; ++d)
            m[d] = (quint64(1) << 40) / quint64(d) + 1;
    }
    unsigned divide(unsigned n, unsigned d) const { return unsigned((quint64(n) * m[d]) >> 40); }
    // Truncated toward zero, as the / operator does.
    int divideSigned(int n, int d) const
    {
        return n < 0 ? -int(divide(unsigned(-n), unsigned(d))) : int(divide(unsigned(n), unsigned(d)));
    }
};

const Reciprocals& reciprocals()
{
    static const Reciprocals table;
    return table;
}

} // namespace

void kernelHDRCopy(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int srcBytes = band.value(QStringLiteral("srcbytes")).toInt();
    const int dstBytes = band.value(QStringLiteral("dstbytes")).toInt();
    const auto* src = pointerValue<const uchar>(band, "src");
    auto* dst = pointerValue<uchar>(band, "dst");
    if (!src || !dst || srcBytes < 3 || dstBytes < 3)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        const uchar* p = src + qsizetype(r) * width * srcBytes;
        uchar* q = dst + qsizetype(r) * width * dstBytes;
        for (int x = 0; x < width; ++x, p += srcBytes, q += dstBytes) {
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRSaturation(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    auto* image = pointerValue<uchar>(band, "image");
    const auto* saved = pointerValue<const uchar>(band, "srcimage");
    if (!image || !saved)
        return;
    // Beyond -100..100 the new saturation leaves 0..255 and the bytes below would wrap.
    const int saturation = std::clamp(band.value(QStringLiteral("saturation")).toInt(), -100, 100);
    const unsigned L = unsigned(saturation > 0 ? saturation : saturation + 100);
    const unsigned D = 100 - L;
    const Reciprocals& r = reciprocals();
    // A raised saturation depends on V and S alone: one table of the formula per band.
    std::vector<uchar> raised;
    if (saturation > 0) {
        raised.resize(256 * 256);
        for (int v = 0; v < 256; ++v)
            for (int sv = 0; sv < 256; ++sv) {
                const double sn = std::floor((1.0 - v / 255.0) * ((255.0 - sv) * 0.5) * L / 100.0 + sv + 0.5);
                raised[size_t(v * 256 + sv)] = uchar(std::clamp(int(sn), 0, 255));
            }
    }
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // Progress moves at most one value within a run of this many pixels, so stepping a run at
    // once reports the same values as stepping each pixel.
    const int span = std::max(end - start, 1), levels = std::max(req->progressTo - req->progressFrom, 1);
    const int run = std::clamp(span / levels, 1, 4096);
    for (int k0 = start; k0 < end; k0 += run) {
        const int k1 = std::min(end, k0 + run);
        uchar* p = image + qsizetype(k0) * 4;
        const uchar* o = saved + qsizetype(k0) * 3;
        for (int k = k0; k < k1; ++k, p += 4, o += 3) {
            const unsigned omax = std::max({o[0], o[1], o[2]});
            const unsigned omin = std::min({o[0], o[1], o[2]});
            const unsigned so = r.divide((omax - omin) * 255u, omax);
            const int p0 = p[0], p1 = p[1], p2 = p[2];
            const int v = std::max({p0, p1, p2});
            const int c = v - std::min({p0, p1, p2});
            const unsigned s = r.divide(unsigned(c) * 255u, unsigned(v));
            // Hue without branches: neighbours pick their largest channel at random in a photo.
            const int num = v == p0 ? p1 - p2 : v == p1 ? p2 - p0 : p0 - p1;
            const int base = v == p0 ? 0 : v == p1 ? 8192 : 16384;
            const int mag = int(r.divide(unsigned(std::abs(num)) * 4096u, unsigned(c)));
            int h = base + (num < 0 ? -mag : mag);
            h += h < 0 ? 24576 : 0;
            h = c != 0 ? h : 0;
            unsigned sat;
            if (saturation > 0) {
                sat = raised[size_t(v * 256) + s];
            } else {
                // floor(N / 100 + 0.5) of a whole N is (N + 50) / 100.
                const unsigned first = (L * s + so * D + 50) / 100;
                const unsigned scaled = r.divide(first * omax, unsigned(v + 1));
                const unsigned second = (scaled * D + L * first + 50) / 100;
                sat = std::min(unsigned(v) > omax ? second : first, 255u);
            }
            if (sat == 0) {
                // An unsaturated colour is its value in every channel.
                p[0] = p[1] = p[2] = uchar(v);
                continue;
            }
            const int si = int(sat);
            const int f = (h >> 4) & 255;
            // V, t, p and q, placed by the hue's sector.
            const int value[4] = {v, (v * (65535 - (255 - f) * si)) >> 16, (v * (255 - si)) >> 8,
                                  (v * (65535 - f * si)) >> 16};
            static constexpr uchar place[6][3] = {{0, 1, 2}, {3, 0, 2}, {2, 0, 1}, {2, 3, 0}, {1, 2, 0}, {0, 2, 3}};
            const uchar* order = place[h >> 12];
            p[0] = uchar(value[order[0]]);
            p[1] = uchar(value[order[1]]);
            p[2] = uchar(value[order[2]]);
        }
        worker->stepProgress(k1 - k0);
    }
}

void kernelHDRMean(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt();
    const auto* src = pointerValue<const uchar>(band, "src");
    auto* dst = pointerValue<uchar>(band, "dst");
    if (!src || !dst || bytes < 3)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        const uchar* p = src + qsizetype(r) * width * bytes;
        uchar* m = dst + qsizetype(r) * width;
        for (int x = 0; x < width; ++x, p += bytes)
            m[x] = uchar(std::floor((double(p[0]) + double(p[1]) + double(p[2])) / 3.0 + 0.5));
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* data = pointerValue<uchar>(band, "data");
    const quint32 a = band.value(QStringLiteral("a")).toUInt();
    const int width = std::max(0, int(req->srcWidth));
    const int height = std::max(0, int(req->srcHeight));
    if (!data || a >= 65536u)
        return;
    const bool rows = band.value(QStringLiteral("pass")).toInt() == 1;
    const int start = std::max(0, band.value(rows ? QStringLiteral("startY") : QStringLiteral("startX")).toInt());
    const int end = std::min(rows ? height : width,
                             band.value(rows ? QStringLiteral("endY") : QStringLiteral("endX")).toInt());
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int i = start; i < end; ++i) {
        if (rows)
            blurLine(data + qsizetype(i) * width, width, 1, a);
        else
            blurLine(data + i, height, width, a);
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRLookup(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt() == 3 ? 3 : 4;
    auto* image = pointerValue<uchar>(band, "image");
    const auto* mean = pointerValue<const uchar>(band, "blurimage");
    const auto* table = pointerValue<const uchar>(band, "table");
    if (!image || !mean || !table)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        uchar* p = image + qsizetype(r) * width * bytes;
        const uchar* m = mean + qsizetype(r) * width;
        for (int x = 0; x < width; ++x, p += bytes) {
            const uchar* row = table + m[x];
            p[0] = row[int(p[0]) << 8];
            p[1] = row[int(p[1]) << 8];
            p[2] = row[int(p[2]) << 8];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}
