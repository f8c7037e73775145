#include "imageworker/ShadowKernels.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientPolyEngine.h"

#include <QGradient>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct ShadowCaster {
    uchar value;
    int x;
};

template <typename T>
T* pointerParam(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(band.value(QLatin1String(key)).value<void*>());
}

// Newer pixels take over from casters that are not brighter by more than the tolerance;
// casters further back than the length are gone. The rest keep their order.
void maintainCasters(std::vector<ShadowCaster>& casters, int x, uchar v, int tolerance, float length)
{
    if (casters.empty())
        return;
    const bool takesOver = v != 0;
    casters.erase(std::remove_if(casters.begin(), casters.end(),
                                 [&](const ShadowCaster& c) {
                                     return (takesOver && int(c.value) <= int(v) + tolerance) ||
                                            float(x - c.x) >= length;
                                 }),
                  casters.end());
}

// The normal blend of ColorUtil::blendPixel: the base moved towards top by opacity percent,
// keeping the base's alpha.
quint32 blendNormal(quint32 base, quint32 top, int opacity)
{
    if (opacity <= 0)
        return base;
    const int ba = int(base >> 24), br = int((base >> 16) & 0xff), bg = int((base >> 8) & 0xff), bb = int(base & 0xff);
    const int ta = int(top >> 24), tr = int((top >> 16) & 0xff), tg = int((top >> 8) & 0xff), tb = int(top & 0xff);
    int p = opacity;
    if (ba != 0 && ta != 255)
        p = ta * p / ba;
    int r = tr, g = tg, b = tb;
    if (p < 100) {
        r = br + (tr - br) * p / 100;
        g = bg + (tg - bg) * p / 100;
        b = bb + (tb - bb) * p / 100;
    }
    return (quint32(ba) << 24) | (quint32(r & 0xff) << 16) | (quint32(g & 0xff) << 8) | quint32(b & 0xff);
}

// qRound(a / 255.0) of every alpha product a = alpha * value, and of a * 0.2 (a pixel's own
// share), as tables: the same doubles, without a division a pixel.
struct ShareAlphas {
    uchar whole[255 * 255 + 1];
    uchar fifth[255 * 255 + 1];
    ShareAlphas()
    {
        for (int a = 0; a <= 255 * 255; ++a) {
            whole[a] = uchar(qRound(double(a) / 255.0));
            fifth[a] = uchar(qRound(double(a) * 0.2 / 255.0));
        }
    }
};

const ShareAlphas& shareAlphas()
{
    static const ShareAlphas tables;
    return tables;
}

bool validImages(const QImage* src, const QImage* dst, int depth)
{
    // A shared destination would have every band detach it; the callers make their own.
    return src && dst && !src->isNull() && src->depth() == 8 && dst->depth() == depth && dst->size() == src->size() &&
           dst->isDetached();
}

// The band's rows of src left to right: pixel(casters, x, v, length) sees the casters still
// reaching x (it adds v's own) and gives dst's value there.
template <typename Out, typename Pixel>
void castShadowRows(const QImage& src, QImage& dst, const QVariantMap& band, Pixel pixel)
{
    const float length = band.value(QStringLiteral("length")).toFloat();
    const int tolerance = band.value(QStringLiteral("tolerance")).toInt();
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(src.height(), band.value(QStringLiteral("endN")).toInt());
    const int w = src.width();
    std::vector<ShadowCaster> casters;
    for (int y = start; y < end; ++y) {
        const uchar* in = src.constScanLine(y);
        // Rows from the first byte: scanLine() from every band would count a detach each time.
        auto* out = reinterpret_cast<Out*>(const_cast<uchar*>(static_cast<const QImage&>(dst).constBits()) +
                                           qsizetype(y) * dst.bytesPerLine());
        casters.clear();
        for (int x = 0; x < w; ++x) {
            const uchar v = in[x];
            // A pixel within the tolerance of white takes over from every caster.
            if (v != 0 && int(v) + tolerance >= 255)
                casters.clear();
            else
                maintainCasters(casters, x, v, tolerance, length);
            out[x] = pixel(casters, x, v, length);
        }
    }
}

} // namespace

void imageKernelDirectionShadow(const QVariantMap& band)
{
    const auto* src = pointerParam<QImage>(band, "src");
    auto* dst = pointerParam<QImage>(band, "dst");
    const auto* lut = pointerParam<uchar>(band, "lutdata");
    if (!validImages(src, dst, 8) || !lut)
        return;
    castShadowRows<uchar>(*src, *dst, band, [&](std::vector<ShadowCaster>& casters, int x, uchar v, float length) {
        double s = 0.0;
        for (const ShadowCaster& c : casters)
            s = std::max(s, (1.0 - (x - c.x) / double(length)) * c.value);
        if (v != 0) {
            casters.push_back({v, x});
            if (s != 0.0)
                s = std::max(s, 0.2 * v);
        }
        if (casters.empty())
            return uchar(0);
        const int i = std::clamp(qRound(s), 0, 255);
        return uchar(255 - lut[255 - i]);
    });
}

void imageKernelDirectionGradientShadow(const QVariantMap& band)
{
    const auto* src = pointerParam<QImage>(band, "src");
    auto* dst = pointerParam<QImage>(band, "dst");
    if (!validImages(src, dst, 32))
        return;
    const QVariant gv = band.value(QStringLiteral("gradient"));
    const QGradient gradient = gv.canConvert<QGradient>() ? gv.value<QGradient>() : QGradient();
    const auto engine = std::make_unique<CoGradientPolyEngine::FilterLinearGradient>(gradient);
    engine->prepare();
    // A caster's colour depends only on its whole distance back, below the length and the
    // width: one table of them per band.
    const float length = band.value(QStringLiteral("length")).toFloat();
    const int reach = length > 0 ? int(std::min<double>(std::ceil(double(length)), double(src->width()))) : 0;
    std::vector<QRgb> colours(size_t(reach) + 1);
    for (int d = 0; d <= reach; ++d)
        colours[size_t(d)] = engine->colorAt(float(d) / length).rgba();
    const ShareAlphas& alphas = shareAlphas();
    castShadowRows<quint32>(*src, *dst, band, [&](std::vector<ShadowCaster>& casters, int x, uchar v, float) {
        if (v != 0)
            casters.push_back({v, x});
        quint32 acc = 0;
        const int count = int(casters.size());
        for (int j = 0; j < count; ++j) {
            const int d = x - casters[j].x;
            const QRgb colour = d <= reach ? colours[size_t(d)] : engine->colorAt(float(d) / length).rgba();
            const int a = qAlpha(colour) * int(casters[j].value);
            const uchar share = v != 0 && j == count - 1 ? alphas.fifth[a] : alphas.whole[a];
            const quint32 p = (quint32(share) << 24) | (colour & 0xffffff);
            acc = j == 0 ? p : blendNormal(acc, p, int(casters[j].value) * 100 / 255);
        }
        return acc;
    });
}
