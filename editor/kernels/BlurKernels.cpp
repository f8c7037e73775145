#include "BlurKernels.h"

#include "filter/FilterThreadWorkerReq.h"
#include "kernels/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// The line filters work on several lines at once: a block of rows (row pass) or columns
// (column pass) is gathered into one buffer, position after position, with the channels of all
// lines side by side ("lanes"), so the inner loops run over contiguous lanes.
namespace {

enum class Family { Blur, BlurGray, Alpha8, Gaussian };

constexpr int kRowGroup = 8;     // rows per block in the row pass
constexpr int kColumnGroup = 16; // columns per block in the column pass

template <typename T>
void gatherRows(std::vector<T>& q, const uchar* base, qsizetype stride, int ch, int rows, int n, int padL, int padR)
{
    const int lanes = rows * ch;
    const int positions = n + padL + padR;
    q.resize(size_t(positions) * lanes);
    for (int r = 0; r < rows; ++r) {
        const uchar* row = base + r * stride;
        T* out = q.data() + r * ch;
        for (int j = 0; j < positions; ++j) {
            const uchar* p = row + std::clamp(j - padL, 0, n - 1) * ch;
            T* o = out + qsizetype(j) * lanes;
            for (int c = 0; c < ch; ++c)
                o[c] = T(p[c]);
        }
    }
}

template <typename T>
void gatherColumns(std::vector<T>& q, const uchar* base, qsizetype stride, int ch, int x0, int cols, int n, int padL,
                   int padR)
{
    const int lanes = cols * ch;
    const int positions = n + padL + padR;
    q.resize(size_t(positions) * lanes);
    for (int j = 0; j < positions; ++j) {
        const uchar* row = base + std::clamp(j - padL, 0, n - 1) * stride + qsizetype(x0) * ch;
        T* o = q.data() + qsizetype(j) * lanes;
        for (int i = 0; i < lanes; ++i)
            o[i] = T(row[i]);
    }
}

// Running triangle filter: weights r + 1 - |k| over 2d + 1 taps (see Blur).
template <typename Acc>
void triangleLines(const int* q, int lanes, int n, int d, float c, float norm, int* out)
{
    std::vector<Acc> S(lanes, 0), T(lanes, 0), A(lanes, 0), B(lanes, 0);
    auto p = [&](int j) { return q + qsizetype(j + d) * lanes; };
    for (int k = -d; k <= d; ++k) {
        const int* pk = p(k);
        const Acc w = Acc(d + 1 - std::abs(k));
        for (int l = 0; l < lanes; ++l) {
            S[l] += w * pk[l];
            T[l] += pk[l];
            if (k >= 1)
                A[l] += pk[l];
            else
                B[l] += pk[l];
        }
    }
    {
        const int* pk = p(d + 1);
        for (int l = 0; l < lanes; ++l)
            A[l] += pk[l];
    }
    for (int x = 0; x < n; ++x) {
        int* o = out + qsizetype(x) * lanes;
        for (int l = 0; l < lanes; ++l)
            o[l] = int(std::floor((float(S[l]) - float(T[l]) * c) / norm + 0.5f));
        if (x == n - 1)
            break;
        const int* in1 = p(x + d + 1);
        const int* in2 = p(x + d + 2);
        const int* leaving = p(x - d);
        const int* next = p(x + 1);
        for (int l = 0; l < lanes; ++l) {
            S[l] += A[l] - B[l];
            T[l] += in1[l] - leaving[l];
            A[l] += in2[l] - next[l];
            B[l] += next[l] - leaving[l];
        }
    }
}

// Direct Gaussian window sum; all values are integers below 2^24, so float sums are exact.
void gaussianDirect(const float* q, int lanes, int n, int e, const std::vector<float>& v, int* out)
{
    const int tile = std::max(1, 4096 / lanes);
    std::vector<float> acc(size_t(tile) * lanes);
    for (int x0 = 0; x0 < n; x0 += tile) {
        const int count = std::min(tile, n - x0) * lanes;
        float* a = acc.data();
        const float* centre = q + qsizetype(x0 + e) * lanes;
        const float vc = v[e];
        for (int i = 0; i < count; ++i)
            a[i] = vc * centre[i];
        for (int j = 0; j < e; ++j) {
            const float w = v[j];
            if (w == 0)
                continue;
            const float* left = q + qsizetype(x0 + j) * lanes;
            const float* right = q + qsizetype(x0 + 2 * e - j) * lanes;
            for (int i = 0; i < count; ++i)
                a[i] += w * (left[i] + right[i]);
        }
        int* o = out + qsizetype(x0) * lanes;
        for (int i = 0; i < count; ++i)
            o[i] = int(a[i]);
    }
}

// The same sums updated from one position to the next through the places where the integer
// weights change: exact, and cheaper than the window when the weights are few and flat.
void gaussianIncremental(const int* q, int lanes, int n, int e, const std::vector<int>& v,
                         const std::vector<std::pair<int, int>>& changes, int* out)
{
    std::vector<int> S(lanes, 0);
    for (int j = 0; j <= 2 * e; ++j) {
        if (v[j] == 0)
            continue;
        const int* pj = q + qsizetype(j) * lanes;
        for (int l = 0; l < lanes; ++l)
            S[l] += v[j] * pj[l];
    }
    for (int x = 0; x < n; ++x) {
        int* o = out + qsizetype(x) * lanes;
        std::memcpy(o, S.data(), sizeof(int) * lanes);
        if (x == n - 1)
            break;
        for (const auto& change : changes) {
            const int* pj = q + qsizetype(x + change.first) * lanes;
            const int cj = change.second;
            int* s = S.data();
            for (int l = 0; l < lanes; ++l)
                s[l] += cj * pj[l];
        }
    }
}

int sharpenChannel(int o, int b, float f, int threshold)
{
    if (threshold == 0 || std::abs(o - b) * 2 >= threshold) {
        const int v = int(float(o) + float(o - b) * f);
        return std::clamp(v, 0, 255);
    }
    return o;
}

struct Settings {
    Family family;
    int pass = 1;
    float radius = 0;
    bool sharpen = false;
    int threshold = 0;
    float amount = 0;
    const uchar* lut = nullptr;
    // triangle
    int d = 0;
    float c = 0;
    float norm = 1;
    // gaussian
    int e = 0;
    std::vector<int> weights;
    std::vector<float> weightsF;
    std::vector<std::pair<int, int>> changes;
    bool incremental = false;
};

// Writes one filtered pixel (v: the filtered channels in memory order b, g, r, a).
inline void packPixel(const Settings& s, const int* v, const uchar* source, uchar* out)
{
    switch (s.family) {
    case Family::Alpha8: {
        int x = v[0];
        if (s.pass != 1 && s.lut)
            out[0] = s.lut[std::clamp(x, 0, 255)];
        else
            out[0] = uchar(std::min(x, 255));
        return;
    }
    case Family::Blur: {
        int ch[4] = {v[0], v[1], v[2], v[3]};
        if (s.pass != 1 && s.sharpen) {
            for (int c = 0; c < 4; ++c)
                ch[c] = sharpenChannel(source[c], ch[c], s.amount, s.threshold);
        }
        const int a = std::min(ch[3], 255);
        out[0] = uchar(std::min(ch[0], a));
        out[1] = uchar(std::min(ch[1], a));
        out[2] = uchar(std::min(ch[2], a));
        out[3] = uchar(a);
        return;
    }
    case Family::BlurGray: {
        int g = v[2];
        int a = v[3];
        if (s.pass != 1 && s.sharpen) {
            g = sharpenChannel(source[2], g, s.amount, s.threshold);
            a = sharpenChannel(source[3], a, s.amount, s.threshold);
        }
        a = std::min(a, 255);
        g = std::min(g, a);
        out[0] = out[1] = out[2] = uchar(g);
        out[3] = uchar(a);
        return;
    }
    case Family::Gaussian: {
        int ch[4];
        for (int c = 0; c < 4; ++c)
            ch[c] = v[c] < 261120 ? (v[c] >> 10) : 255;
        if (s.pass != 1 && s.sharpen) {
            for (int c = 0; c < 3; ++c)
                ch[c] = sharpenChannel(source[c], ch[c], s.amount, s.threshold);
        }
        const int a = ch[3];
        out[0] = uchar(std::min(ch[0], a));
        out[1] = uchar(std::min(ch[1], a));
        out[2] = uchar(std::min(ch[2], a));
        out[3] = uchar(a);
        return;
    }
    }
}

void prepareGaussian(Settings& s)
{
    const QVector<int> w = gaussianBlurWeights(s.radius);
    s.e = (w.size() - 1) / 2;
    s.weights.assign(w.begin(), w.end());
    s.weightsF.assign(w.begin(), w.end());
    int directTaps = 0;
    for (int j = 0; j <= s.e; ++j)
        directTaps += s.weights[j] != 0;
    for (int j = 0; j <= 2 * s.e + 1; ++j) {
        const int before = j > 0 ? s.weights[j - 1] : 0;
        const int here = j <= 2 * s.e ? s.weights[j] : 0;
        if (before != here)
            s.changes.emplace_back(j, before - here);
    }
    s.incremental = int(s.changes.size()) < directTaps;
}

// Filters a gathered block of lines into out (n positions x lanes).
void filterLines(const Settings& s, std::vector<int>& qi, std::vector<float>& qf, int lanes, int n, int* out)
{
    if (s.family == Family::Gaussian) {
        if (s.incremental)
            gaussianIncremental(qi.data(), lanes, n, s.e, s.weights, s.changes, out);
        else
            gaussianDirect(qf.data(), lanes, n, s.e, s.weightsF, out);
        return;
    }
    const double peak = 255.0 * double(s.d + 1) * double(s.d + 1) * 2;
    if (peak < 2147483647.0)
        triangleLines<int>(qi.data(), lanes, n, s.d, s.c, s.norm, out);
    else
        triangleLines<qint64>(qi.data(), lanes, n, s.d, s.c, s.norm, out);
}

void runSeparable(Family family, FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    Settings s;
    s.family = family;
    s.pass = band.value(QStringLiteral("pass")).toInt();
    s.radius = band.value(QStringLiteral("radius")).toFloat();
    if (family != Family::Alpha8) {
        s.sharpen = band.value(QStringLiteral("sharpen")).toBool();
        s.threshold = band.value(QStringLiteral("threshold")).toInt();
        s.amount = float(band.value(QStringLiteral("amount")).toInt()) / 100.0f;
    } else {
        s.lut = static_cast<const uchar*>(qvariant_cast<void*>(band.value(QStringLiteral("lut"))));
    }
    const bool rows = s.pass == 1;
    const int width = std::min(req->srcWidth, req->dstWidth);
    const int height = std::min(req->srcHeight, req->dstHeight);
    const int limit = rows ? height : width;
    const int start = std::max(0, band.value(rows ? QStringLiteral("startY") : QStringLiteral("startX")).toInt());
    const int end = std::min(limit, band.value(rows ? QStringLiteral("endY") : QStringLiteral("endX")).toInt());
    if (start >= end || !req->srcBits || !req->dstBits)
        return;
    const bool polls = family != Family::Gaussian;
    const int ch = family == Family::Alpha8 ? 1 : 4;
    const qsizetype srcStride = family == Family::Alpha8 ? req->srcBytesPerLine : qsizetype(req->srcWidth) * 4;
    const qsizetype dstStride = family == Family::Alpha8 ? req->dstBytesPerLine : qsizetype(req->dstWidth) * 4;
    const uchar* src = req->srcBits;
    uchar* dst = req->dstBits;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);

    int pad = 0;
    if (family == Family::Gaussian) {
        if (std::ceil(double(s.radius)) >= 1) {
            prepareGaussian(s);
            pad = s.e;
        }
    } else {
        s.d = int(std::ceil(double(s.radius)));
        if (s.d > 0) {
            s.c = float(s.d - double(s.radius));
            s.norm = float((s.d + 1) * (s.d + 1)) - float(2 * s.d + 1) * s.c;
            pad = s.d;
        }
    }
    const int group = rows ? kRowGroup : kColumnGroup;

    if (pad == 0) {
        // No blur: the band is copied.
        for (int i = start; i < end; i += group) {
            const int count = std::min(group, end - i);
            if (rows) {
                for (int y = i; y < i + count; ++y)
                    std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(width) * ch);
            } else {
                for (int y = 0; y < height; ++y)
                    std::memcpy(dst + y * dstStride + qsizetype(i) * ch, src + y * srcStride + qsizetype(i) * ch,
                                size_t(count) * ch);
            }
            worker->stepProgress(count);
            if (polls && worker->isCanceled())
                return;
        }
        return;
    }

    const bool useFloat = family == Family::Gaussian && !s.incremental;
    std::vector<int> qi;
    std::vector<float> qf;
    std::vector<int> out;
    const int padR = family == Family::Gaussian ? pad : pad + 1;
    for (int i = start; i < end; i += group) {
        const int count = std::min(group, end - i);
        const int lanes = count * ch;
        const int n = rows ? width : height;
        if (rows) {
            if (useFloat)
                gatherRows(qf, src + i * srcStride, srcStride, ch, count, n, pad, padR);
            else
                gatherRows(qi, src + i * srcStride, srcStride, ch, count, n, pad, padR);
        } else {
            if (useFloat)
                gatherColumns(qf, dst, dstStride, ch, i, count, n, pad, padR);
            else
                gatherColumns(qi, dst, dstStride, ch, i, count, n, pad, padR);
        }
        out.resize(size_t(n) * lanes);
        filterLines(s, qi, qf, lanes, n, out.data());
        if (rows) {
            for (int r = 0; r < count; ++r) {
                uchar* o = dst + (i + r) * dstStride;
                const uchar* so = src + (i + r) * srcStride;
                for (int x = 0; x < n; ++x)
                    packPixel(s, out.data() + qsizetype(x) * lanes + r * ch, so + x * ch, o + x * ch);
            }
        } else {
            for (int y = 0; y < n; ++y) {
                uchar* o = dst + y * dstStride + qsizetype(i) * ch;
                const uchar* so = src + y * srcStride + qsizetype(i) * ch;
                const int* v = out.data() + qsizetype(y) * lanes;
                for (int b = 0; b < count; ++b)
                    packPixel(s, v + b * ch, so + b * ch, o + b * ch);
            }
        }
        worker->stepProgress(count);
        if (polls && worker->isCanceled())
            return;
    }
}

} // namespace

QVector<int> gaussianBlurWeights(float radius)
{
    const int e = int(std::ceil(double(radius)));
    if (e <= 0)
        return {1024};
    const float sigma = float(double(radius) / 3.0);
    const float m = float(1.0 / (2.0 * double(sigma) * double(sigma)));
    const float q = float(1.0 / (std::sqrt(2.0 * M_PI) * double(sigma)));
    std::vector<float> g(size_t(2 * e + 1));
    float sum = 0;
    for (int k = -e; k <= e; ++k) {
        const float product = float(k * k) * m;
        const float value = float(std::exp(-double(product)) * double(q));
        g[size_t(k + e)] = value;
        sum += value;
    }
    QVector<int> weights(2 * e + 1);
    for (int i = 0; i < 2 * e + 1; ++i)
        weights[i] = int(g[size_t(i)] / sum * 1024.0f);
    return weights;
}

void kernelBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::Blur, request, band, worker);
}

void kernelBlurGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::BlurGray, request, band, worker);
}

void kernelBlurAlpha8(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::Alpha8, request, band, worker);
}

void kernelGaussianBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::Gaussian, request, band, worker);
}
