#include "imageworker/RotateKernels.h"

#include <QImage>
#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
T* pointerParam(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(band.value(QLatin1String(key)).value<void*>());
}

// The turn and both anchors of a band; false when they are no finite numbers.
struct Turn {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    QPointF src, dst;
    int start = 0, end = 0;
};

bool readTurn(const QVariantMap& band, int height, Turn* turn)
{
    QTransform t;
    t.rotate(band.value(QStringLiteral("angle")).toInt());
    turn->m11 = t.m11();
    turn->m12 = t.m12();
    turn->m21 = t.m21();
    turn->m22 = t.m22();
    turn->src = band.value(QStringLiteral("srcPos")).toPointF();
    turn->dst = band.value(QStringLiteral("dstPos")).toPointF();
    turn->start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    turn->end = std::min(height, band.value(QStringLiteral("endN")).toInt());
    const double anchors[] = {turn->src.x(), turn->src.y(), turn->dst.x(), turn->dst.y()};
    // Far-off anchors would overflow the pixel index; nothing of the source lies there anyway.
    for (double a : anchors) {
        if (!std::isfinite(a) || std::abs(a) > 1e8)
            return false;
    }
    return true;
}

// Calls pixel(row, x, sx, sy) with the destination row and the source point of every pixel of
// the band. The destination was detached by the caller, so its rows are taken from constBits:
// a scanLine() call from every band would detach (and count) the one shared image each time.
template <typename Pixel>
void forEachTurnedPixel(const Turn& turn, QImage& dst, Pixel pixel)
{
    uchar* bits = const_cast<uchar*>(static_cast<const QImage&>(dst).constBits());
    const qsizetype stride = dst.bytesPerLine();
    const int width = dst.width();
    for (int y = turn.start; y < turn.end; ++y) {
        uchar* row = bits + qsizetype(y) * stride;
        const double dy = y - turn.dst.y();
        for (int x = 0; x < width; ++x) {
            const double dx = x - turn.dst.x();
            pixel(row, x, turn.src.x() + turn.m11 * dx + turn.m21 * dy, turn.src.y() + turn.m12 * dx + turn.m22 * dy);
        }
    }
}

// Bilinear weights of the four neighbours of (sx, sy) and their top-left pixel.
struct Neighbours {
    long long x0, y0;
    double w00, w10, w01, w11;
};

Neighbours neighboursOf(double sx, double sy)
{
    const double fx0 = std::floor(sx), fy0 = std::floor(sy);
    const double fx = sx - fx0, fy = sy - fy0;
    return {static_cast<long long>(fx0), static_cast<long long>(fy0), (1 - fx) * (1 - fy), fx * (1 - fy),
            (1 - fx) * fy, fx * fy};
}

// A source read through its first byte and pitch: all four neighbours inside takes no checks.
struct SourceView {
    const uchar* bits;
    qsizetype stride;
    long long width, height;
    explicit SourceView(const QImage& image)
        : bits(image.constBits())
        , stride(image.bytesPerLine())
        , width(image.width())
        , height(image.height())
    {
    }
    bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool squareInside(long long x, long long y) const { return x >= 0 && y >= 0 && x + 1 < width && y + 1 < height; }
    // Wholly outside: no neighbour can be inside.
    bool squareOutside(long long x, long long y) const { return x < -1 || y < -1 || x >= width || y >= height; }
    const uchar* row(long long y) const { return bits + qsizetype(y) * stride; }
};

} // namespace

void imageKernelRotateImageGray(const QVariantMap& band)
{
    const auto* src = pointerParam<QImage>(band, "src");
    auto* dst = pointerParam<QImage>(band, "dst");
    // A shared destination would have every band detach it; the caller detaches it first.
    if (!src || !dst || src->isNull() || dst->isNull() || src->depth() != 8 || dst->depth() != 8 || !dst->isDetached())
        return;
    Turn turn;
    if (!readTurn(band, dst->height(), &turn))
        return;
    const SourceView view(*src);
    const auto value = [&view](long long x, long long y) -> double {
        return view.inside(x, y) ? view.row(y)[x] : 0.0;
    };
    forEachTurnedPixel(turn, *dst, [&](uchar* row, int x, double sx, double sy) {
        const Neighbours n = neighboursOf(sx, sy);
        double v;
        if (view.squareInside(n.x0, n.y0)) {
            const uchar* a = view.row(n.y0) + n.x0;
            const uchar* b = a + view.stride;
            v = n.w00 * a[0] + n.w10 * a[1] + n.w01 * b[0] + n.w11 * b[1];
        } else if (view.squareOutside(n.x0, n.y0)) {
            v = 0.0;
        } else {
            v = n.w00 * value(n.x0, n.y0) + n.w10 * value(n.x0 + 1, n.y0) + n.w01 * value(n.x0, n.y0 + 1) +
                n.w11 * value(n.x0 + 1, n.y0 + 1);
        }
        row[x] = uchar(std::clamp(std::lround(v), 0L, 255L));
    });
}

void imageKernelRotateImage(const QVariantMap& band)
{
    const auto* src = pointerParam<QImage>(band, "src");
    auto* dst = pointerParam<QImage>(band, "dst");
    if (!src || !dst || src->isNull() || dst->isNull() || src->depth() != 32 || dst->depth() != 32 ||
        !dst->isDetached())
        return;
    Turn turn;
    if (!readTurn(band, dst->height(), &turn))
        return;
    const bool srcPremultiplied = src->format() == QImage::Format_ARGB32_Premultiplied;
    const bool dstPremultiplied = dst->format() == QImage::Format_ARGB32_Premultiplied;
    const bool srcOpaque = src->format() == QImage::Format_RGB32;
    const SourceView view(*src);
    // Samples blend in premultiplied form; outside the source is opaque black.
    const auto pixelAt = [&](long long x, long long y) -> QRgb {
        if (!view.inside(x, y))
            return 0xff000000u;
        const QRgb p = reinterpret_cast<const QRgb*>(view.row(y))[x];
        if (srcOpaque)
            return p | 0xff000000u;
        return srcPremultiplied ? p : qPremultiply(p);
    };
    forEachTurnedPixel(turn, *dst, [&](uchar* row, int x, double sx, double sy) {
        const Neighbours n = neighboursOf(sx, sy);
        const QRgb p00 = pixelAt(n.x0, n.y0), p10 = pixelAt(n.x0 + 1, n.y0), p01 = pixelAt(n.x0, n.y0 + 1),
                   p11 = pixelAt(n.x0 + 1, n.y0 + 1);
        int s[4];
        for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;
            const double v = n.w00 * ((p00 >> shift) & 0xff) + n.w10 * ((p10 >> shift) & 0xff) +
                             n.w01 * ((p01 >> shift) & 0xff) + n.w11 * ((p11 >> shift) & 0xff);
            s[c] = int(std::clamp(std::lround(v), 0L, 255L));
        }
        QRgb* out = reinterpret_cast<QRgb*>(row) + x;
        const int sa = s[3];
        QRgb result;
        if (sa == 255) {
            result = qRgba(s[2], s[1], s[0], 255);
        } else {
            const QRgb d = dstPremultiplied ? *out : qPremultiply(*out);
            const int inv = 255 - sa;
            int r[4];
            for (int c = 0; c < 4; ++c)
                r[c] = std::min(255, s[c] + (int((d >> (8 * c)) & 0xff) * inv + 127) / 255);
            // Colour never exceeds alpha in premultiplied form.
            for (int c = 0; c < 3; ++c)
                r[c] = std::min(r[c], r[3]);
            result = qRgba(r[2], r[1], r[0], r[3]);
        }
        *out = dstPremultiplied ? result : qUnpremultiply(result);
    });
}
