#include "editor/kernels/ColorSpaceKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>

namespace {

// Side buffers are required; a band without one writes nothing.
bool rowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, bool needsDestination, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = band.value(QStringLiteral("endY")).toInt();
    *end = std::min(*end, needsDestination ? std::min(req->srcHeight, req->dstHeight) : req->srcHeight);
    return *start < *end && req->srcBits && (!needsDestination || req->dstBits) && req->srcWidth > 0;
}

float* floatBuffer(const QVariantMap& band, const char* key)
{
    return static_cast<float*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

template <class Row>
void forEachRow(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker, Row&& row)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        row(src + qsizetype(y) * req->srcWidth, y);
        worker->stepProgress(1);
    }
}

quint32* destinationRow(const FilterThreadWorkerReq* req, int y)
{
    return reinterpret_cast<quint32*>(req->dstBits) + qsizetype(y) * req->dstWidth;
}

// The sRGB to Lab conversion of ColorUtil::rgbToLab with its per-channel products laid out in
// tables, so a pixel costs three sums, three divisions and three table reads; the operations
// and their order are the same, so are the floats.
class LabTables {
public:
    LabTables()
    {
        static const double kWeights[3][3] = {
            {0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            const double linear = (c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92) * 100.0;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    weighted[row][col][i] = kWeights[row][col] * linear;
        }
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0;
            pivot[i] = t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0;
        }
    }

    double weighted[3][3][256];
    double pivot[1001];

    double f(double v) const
    {
        if (!(v > 0.0))
            return pivot[0];
        if (v >= 1000.0)
            return pivot[1000];
        const int k = int(v);
        const double d = v - k;
        return d == 0.0 ? pivot[k] : pivot[k] + (pivot[k + 1] - pivot[k]) * d;
    }

    void lab(int r, int g, int b, float* out) const
    {
        const float X = float(weighted[0][0][r] + weighted[0][1][g] + weighted[0][2][b]);
        const float Y = float(weighted[1][0][r] + weighted[1][1][g] + weighted[1][2][b]);
        const float Z = float(weighted[2][0][r] + weighted[2][1][g] + weighted[2][2][b]);
        const double fx = f(X / 95.047 * 1000.0);
        const double fy = f(Y / 100.0 * 1000.0);
        const double fz = f(Z / 108.883 * 1000.0);
        out[0] = float(std::max(0.0, 116.0 * fy - 16.0));
        out[1] = float(500.0 * (fx - fy));
        out[2] = float(200.0 * (fy - fz));
    }
};

const LabTables& labTables()
{
    static const LabTables tables;
    return tables;
}

} // namespace

void kernelRgb2LAB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* lab = floatBuffer(band, "labTable");
    int start, end;
    if (!lab || !rowBand(req, band, false, &start, &end))
        return;
    const LabTables& tables = labTables();
    const int width = req->srcWidth;
    forEachRow(req, start, end, worker, [&](const quint32* in, int y) {
        float* out = lab + qsizetype(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            const quint32 p = in[x];
            tables.lab((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, out);
        }
    });
}

void kernelLAB2Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* lab = floatBuffer(band, "labTable");
    int start, end;
    if (!lab || !rowBand(req, band, true, &start, &end))
        return;
    const int width = std::min(req->srcWidth, req->dstWidth);
    forEachRow(req, start, end, worker, [&](const quint32* in, int y) {
        const float* l = lab + qsizetype(y) * req->srcWidth * 3;
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < width; ++x, l += 3) {
            int r, g, b;
            ColorUtil::labToRgb(l[0], l[1], l[2], &r, &g, &b);
            out[x] = (in[x] & 0xff000000u) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    });
}

void kernelRgb2YCC(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* ycc = floatBuffer(band, "ycc");
    int start, end;
    if (!ycc || !rowBand(req, band, false, &start, &end))
        return;
    const int width = req->srcWidth;
    const qsizetype plane = qsizetype(width) * req->srcHeight;
    forEachRow(req, start, end, worker, [&](const quint32* in, int y) {
        float* Y = ycc + qsizetype(y) * width;
        float* Cb = Y + plane;
        float* Cr = Cb + plane;
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const double r = float(((p >> 16) & 0xff) / 255.0);
            const double g = float(((p >> 8) & 0xff) / 255.0);
            const double b = float((p & 0xff) / 255.0);
            Y[x] = float(0.299 * r + 0.587 * g + 0.114 * b);
            Cb[x] = float(0.5 * b - (0.1687 * r + 0.3313 * g) + 0.5);
            Cr[x] = float(0.5 * r - 0.4187 * g - 0.0813 * b + 0.5);
        }
    });
}

void kernelRgb2YUV601(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* yuv = floatBuffer(band, "yuv");
    int start, end;
    if (!yuv || !rowBand(req, band, false, &start, &end))
        return;
    const int width = req->srcWidth;
    forEachRow(req, start, end, worker, [&](const quint32* in, int y) {
        float* out = yuv + qsizetype(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            const quint32 p = in[x];
            ColorUtil::rgbToYuvFloat((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, out, out + 1, out + 2);
        }
    });
}

void kernelRgb2YUV(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, true, &start, &end))
        return;
    const bool lumaOnly = band.value(QStringLiteral("yonly")).toBool();
    const int width = std::min(req->srcWidth, req->dstWidth);
    forEachRow(req, start, end, worker, [&](const quint32* in, int y) {
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            int Y, cb, cr;
            ColorUtil::rgbToYuv((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &Y, &cb, &cr);
            if (lumaOnly)
                cb = cr = Y;
            out[x] = (p & 0xff000000u) | (quint32(Y) << 16) | (quint32(cb) << 8) | quint32(cr);
        }
    });
}

void kernelRgb2HSV(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, true, &start, &end))
        return;
    const bool valueOnly = band.value(QStringLiteral("vonly")).toBool();
    const int width = std::min(req->srcWidth, req->dstWidth);
    forEachRow(req, start, end, worker, [&](const quint32* in, int y) {
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (valueOnly) {
                const quint32 v = quint32(ColorUtil::luminance(r, g, b));
                out[x] = (p & 0xff000000u) | (v << 16) | (v << 8) | v;
                continue;
            }
            int h, s, v;
            ColorUtil::rgbToHsv(r, g, b, &h, &s, &v);
            // Hue -1 (grey) .. 359 spread over the byte; halves away from zero.
            const quint32 code = quint32(std::round(float(h + 1) / 361.0f * 255.0f));
            out[x] = (p & 0xff000000u) | (code << 16) | (quint32(s) << 8) | quint32(v);
        }
    });
}
