#include "imageworker/EmbossKernels.h"

#include "common/graphics/HsvColor.h"
#include "imageworker/ImageSamplers.h"

#include <QImage>

#include <algorithm>
#include <cstring>

void imageKernelEmbossLightApply(const QVariantMap& band)
{
    const auto* light = static_cast<const QImage*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<QImage*>(band.value(QStringLiteral("dst")).value<void*>());
    const auto* map = static_cast<const int*>(band.value(QStringLiteral("brightMap")).value<void*>());
    if (!light || !dst || !map || light->isNull() || dst->isNull() || light->depth() != 8 || dst->depth() != 32)
        return;
    const bool sameSize = light->size() == dst->size();
    // A light map wider than the image has no integer ratio; it is read one to one then.
    const int k = sameSize || light->width() == 0 ? 1 : std::max(1, dst->width() / light->width());
    const int width = std::min(band.value(QStringLiteral("width")).toInt(), dst->width());
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dst->height(), band.value(QStringLiteral("endN")).toInt());
    for (int y = start; y < end; ++y) {
        auto* px = reinterpret_cast<quint32*>(dst->scanLine(y));
        const uchar* row = sameSize ? light->constScanLine(y) : nullptr;
        for (int x = 0; x < width; ++x) {
            const quint32 c = px[x];
            const int a = int(c >> 24);
            int h, s, v;
            ColorUtil::rgbToHsv(int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff), &h, &s, &v);
            const int m = row ? row[x]
                              : sampleBilinearGray(*light, light->width(), light->height(), float(x) / k,
                                                   float(y) / k, BorderMode::Fill, 0);
            const int nv = std::clamp(map[v] + m - 128, 0, 255);
            int r, g, b;
            ColorUtil::hsvToRgb(h, s, nv, &r, &g, &b);
            if (a != 255) {
                r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
            }
            px[x] = (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
}

void imageKernelEmbossBoxblur(const QVariantMap& band)
{
    const auto* src = static_cast<const uchar*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<uchar*>(band.value(QStringLiteral("dst")).value<void*>());
    const unsigned int box = band.value(QStringLiteral("dx")).toUInt();
    if (!src || !dst || box == 0)
        return;
    const int width = band.value(QStringLiteral("width")).toInt();
    const int left = band.value(QStringLiteral("dxLeft")).toInt();
    const int right = band.value(QStringLiteral("dxRight")).toInt();
    const qint64 stride = band.value(QStringLiteral("stride")).toInt();
    const qint64 lineStride = band.value(QStringLiteral("strideLine")).toInt();
    const int maxKernel = std::min(band.value(QStringLiteral("maxKernelSize")).toInt(), width);
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(band.value(QStringLiteral("height")).toInt(), band.value(QStringLiteral("endN")).toInt());
    auto cell = [](const uchar* p) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const float divisor = float(box);
    for (int n = start; n < end; ++n) {
        const qint64 base = n * lineStride;
        float sum = 0;
        for (int i = 0; i < maxKernel; ++i)
            sum += cell(src + base + stride * i);
        for (int x = 0; x < width; ++x) {
            const float out = sum / divisor;
            std::memcpy(dst + base + stride * x, &out, sizeof out);
            if (x >= left)
                sum -= cell(src + base + stride * (x - left));
            if (qint64(x) + right < width)
                sum += cell(src + base + stride * (x + right));
        }
    }
}

void imageKernelEmbossBlend(const QVariantMap& band)
{
    const auto* src = static_cast<const uchar*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<QImage*>(band.value(QStringLiteral("dst")).value<void*>());
    if (!src || !dst || dst->isNull() || dst->depth() != 32)
        return;
    const int width = std::min(band.value(QStringLiteral("width")).toInt(), dst->width());
    const quint32 shadow = band.value(QStringLiteral("shadow")).toUInt();
    const quint32 highlight = band.value(QStringLiteral("highlight")).toUInt();
    const bool lightOnly = band.value(QStringLiteral("lightOnly")).toBool();
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dst->height(), band.value(QStringLiteral("endN")).toInt());
    const int sr = int((shadow >> 16) & 0xff), sg = int((shadow >> 8) & 0xff), sb = int(shadow & 0xff);
    const int hr = int((highlight >> 16) & 0xff), hg = int((highlight >> 8) & 0xff), hb = int(highlight & 0xff);
    const int stride = band.value(QStringLiteral("width")).toInt();
    for (int y = start; y < end; ++y) {
        auto* px = reinterpret_cast<quint32*>(dst->scanLine(y));
        const uchar* cells = src + qint64(y) * stride * 4;
        for (int x = 0; x < width; ++x) {
            const int q = cells[qint64(x) * 4];
            if (lightOnly) {
                px[x] = 0xff000000u | (quint32(q) << 16) | (quint32(q) << 8) | quint32(q);
                continue;
            }
            // The normal-mode blend of two opaque colours at the intensity's percentage.
            const int t = (q * 100 * 2 + 255) / (255 * 2);
            const int r = sr + (hr - sr) * t / 100;
            const int g = sg + (hg - sg) * t / 100;
            const int b = sb + (hb - sb) * t / 100;
            px[x] = 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
}
