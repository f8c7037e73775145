#include "kernels/ColorKernels.h"

#include "filter/ColorMatrix.h"
#include "filter/FilterThreadWorkerReq.h"
#include "kernels/FilterThreadWorker.h"
#include "kernels/GpuPath.h"

#include <algorithm>

namespace {

bool rowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), std::min(req->srcHeight, req->dstHeight));
    return *start < *end && req->srcBits && req->dstBits;
}

// Truncates toward zero and clamps; bounded before the conversion so that huge or NaN weights
// never reach an out-of-range int conversion.
inline int channel(float v)
{
    return v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0;
}

inline quint32 pack(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8) |
           quint32(std::min(b, a));
}

enum class MatrixForm { Diagonal, DiagonalOffset, EqualRows, General };

MatrixForm classify(const ColorMatrix& cm)
{
    const auto& m = cm.m;
    const bool alphaKept = m[3][0] == 0.0f && m[3][1] == 0.0f && m[3][2] == 0.0f && m[3][3] == 1.0f && m[3][4] == 0.0f;
    const bool noAlphaWeight = m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f;
    if (alphaKept && noAlphaWeight) {
        bool diagonal = true;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j && m[i][j] != 0.0f)
                    diagonal = false;
        if (diagonal)
            return (m[0][4] == 0.0f && m[1][4] == 0.0f && m[2][4] == 0.0f) ? MatrixForm::Diagonal
                                                                          : MatrixForm::DiagonalOffset;
        bool equal = true;
        for (int j = 0; j < 5; ++j)
            if (m[1][j] != m[0][j] || m[2][j] != m[0][j])
                equal = false;
        if (equal)
            return MatrixForm::EqualRows;
    }
    return MatrixForm::General;
}

} // namespace

void kernelColorMatrix(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (req->gpu) {
        gpuRunUnavailable(req, worker);
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const QVariant value = band.value(QStringLiteral("matrix"));
    const ColorMatrix cm = value.canConvert<ColorMatrix>() ? value.value<ColorMatrix>() : ColorMatrix();
    const auto& m = cm.m;
    const MatrixForm form = classify(cm);
    const int width = std::min(req->srcWidth, req->dstWidth);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // The cheaper forms drop only terms that are exactly zero, so every form gives the general
    // form's pixels.
    for (int y = start; y < end; ++y) {
        if (worker->isCanceled())
            return;
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const float A = float(p >> 24), R = float((p >> 16) & 0xff), G = float((p >> 8) & 0xff),
                        B = float(p & 0xff);
            switch (form) {
            case MatrixForm::Diagonal:
                out[x] = pack(int(p >> 24), channel(m[0][0] * R), channel(m[1][1] * G), channel(m[2][2] * B));
                break;
            case MatrixForm::DiagonalOffset:
                out[x] = pack(int(p >> 24), channel(m[0][0] * R + m[0][4]), channel(m[1][1] * G + m[1][4]),
                              channel(m[2][2] * B + m[2][4]));
                break;
            case MatrixForm::EqualRows: {
                const int v = channel(m[0][0] * R + m[0][1] * G + m[0][2] * B + m[0][4]);
                out[x] = pack(int(p >> 24), v, v, v);
                break;
            }
            case MatrixForm::General: {
                const int a = channel(m[3][0] * R + m[3][1] * G + m[3][2] * B + m[3][3] * A + m[3][4]);
                out[x] = pack(a, channel(m[0][0] * R + m[0][1] * G + m[0][2] * B + m[0][3] * A + m[0][4]),
                              channel(m[1][0] * R + m[1][1] * G + m[1][2] * B + m[1][3] * A + m[1][4]),
                              channel(m[2][0] * R + m[2][1] * G + m[2][2] * B + m[2][3] * A + m[2][4]));
                break;
            }
            }
        }
        worker->stepProgress(1);
    }
}
