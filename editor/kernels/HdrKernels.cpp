#include "editor/kernels/HdrKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>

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
    const int L = saturation > 0 ? saturation : saturation + 100;
    const int D = 100 - L;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int k = start; k < end; ++k) {
        uchar* p = image + qsizetype(k) * 4;
        const uchar* o = saved + qsizetype(k) * 3;
        const unsigned omax = std::max({o[0], o[1], o[2]});
        const unsigned omin = std::min({o[0], o[1], o[2]});
        const unsigned so = omax == 0 ? 0u : (omax - omin) * 255u / omax;
        const int p0 = p[0], p1 = p[1], p2 = p[2];
        const int v = std::max({p0, p1, p2});
        const int c = v - std::min({p0, p1, p2});
        const unsigned s = v == 0 ? 0u : unsigned(c) * 255u / unsigned(v);
        int h = 0;
        if (v != 0 && c != 0) {
            if (v == p0)
                h = ((p1 - p2) * 4096 / c + 24576) % 24576;
            else if (v == p1)
                h = (p2 - p0) * 4096 / c + 8192;
            else
                h = (p0 - p1) * 4096 / c + 16384;
        }
        double sn;
        if (saturation > 0) {
            sn = std::floor((1.0 - v / 255.0) * ((255.0 - s) * 0.5) * L / 100.0 + s + 0.5);
        } else {
            sn = std::floor(((100.0 - D) * s + double(so) * D) / 100.0 + 0.5);
            if (unsigned(v) > omax) {
                const unsigned scaled = unsigned(sn) * omax / unsigned(v + 1);
                sn = std::floor((double(scaled) * D + L * sn) / 100.0 + 0.5);
            }
        }
        const int sat = std::clamp(int(sn), 0, 255);
        if (sat == 0) {
            // An unsaturated colour is its value in every channel.
            p[0] = p[1] = p[2] = uchar(v);
        } else {
            const int f = (h >> 4) & 255;
            const int pp = (v * (255 - sat)) >> 8;
            const int qq = (v * (65535 - f * sat)) >> 16;
            const int tt = (v * (65535 - (255 - f) * sat)) >> 16;
            int b0 = v, b1 = tt, b2 = pp;
            switch ((h >> 12) % 6) {
            case 0: b0 = v, b1 = tt, b2 = pp; break;
            case 1: b0 = qq, b1 = v, b2 = pp; break;
            case 2: b0 = pp, b1 = v, b2 = tt; break;
            case 3: b0 = pp, b1 = qq, b2 = v; break;
            case 4: b0 = tt, b1 = pp, b2 = v; break;
            default: b0 = v, b1 = pp, b2 = qq; break;
            }
            p[0] = uchar(b0);
            p[1] = uchar(b1);
            p[2] = uchar(b2);
        }
        worker->stepProgress(1);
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
